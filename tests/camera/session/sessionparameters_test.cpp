// Reading and writing the shooting parameters as one record.
#include "tests/camera/session/sessiontest.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

using namespace vimago;
using namespace vimago::test;

namespace {

// "0x405 0x38": the property and first word of every parameter write in the call log.
std::vector<std::string> writesIn(const std::vector<std::string>& lines)
{
    // Keeps, in call order, the text between the call name and " = " of every EdsSetPropertyData
    // line: "EdsSetPropertyData 0x405 0x38 = 0x00000000" gives "0x405 0x38". Lines of other calls
    // are skipped.
    std::vector<std::string> writes;
    const std::string prefix = "EdsSetPropertyData ";
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0)
            writes.push_back(line.substr(prefix.size(), line.find(" = ") - prefix.size()));
    return writes;
}

// One entry of writesIn: "0x405 0x30".
std::string w(uint32_t id, uint32_t code)
{
    // Upper-case hex without padding matches the log, so w(0x405, 0x30) gives "0x405 0x30"; 32
    // bytes hold two eight-digit words with room to spare.
    char text[32];
    std::snprintf(text, sizeof text, "0x%X 0x%X", id, code);
    return text;
}

TEST_F(CameraSession, WritingParametersSkipsUnusedFieldsAndValuesWithoutCode)
{
    struct Case {
        const char* name;
        std::function<void(RemoteParametersType&)> set;
        std::vector<std::string> writes;
    };
    // Each case sets a few fields on an all-zero record and lists, in order, the writes
    // SetRemoteParameters must make. An empty list means nothing is written, because the fields
    // are 0 or their values have no code.
    const Case cases[] = {
        {"every field 0", [](RemoteParametersType&) {}, {}},
        {"Fine without size", [](RemoteParametersType& p) { p.CompQuality = RemoteFormatQualityFine; }, {}},
        {"RAW without size",
         [](RemoteParametersType& p) { p.CompQuality = RemoteFormatQualityRAW; },
         {"0x100 0x640F0F"}},
        {"Fine Large",
         [](RemoteParametersType& p) {
             p.CompQuality = RemoteFormatQualityFine;
             p.ImageSize = RemoteFormatSizeLarge;
         },
         {"0x100 0x13FF0F"}},
        {"Kelvin 5555",
         [](RemoteParametersType& p) {
             p.WhiteBalanceSetting = RemoteFormatWBKelvin;
             p.WhiteBalanceKelvin = 5555;
         },
         {"0x106 0x9", "0x107 0x157C"}},
        {"Kelvin value without Kelvin balance",
         [](RemoteParametersType& p) {
             p.WhiteBalanceSetting = RemoteFormatWBShade;
             p.WhiteBalanceKelvin = 5555;
         },
         {"0x106 0x8"}},
        {"custom balance has no code",
         [](RemoteParametersType& p) { p.WhiteBalanceSetting = RemoteFormatWBCustom; }, {}},
        {"exposure in order",
         [](RemoteParametersType& p) {
             p.ExposureCompensation = RemoteFormatExposureComp033Minus;
             p.Tv = RemoteFormatTV1_125;
             p.Av = RemoteFormatAV5_6;
         },
         {w(0x405, AvToCode(RemoteFormatAV5_6)), w(0x406, TvToCode(RemoteFormatTV1_125)), "0x407 0xFD"}},
        {"shift sign-extended",
         [](RemoteParametersType& p) {
             p.WBShiftEnabled = 1;
             p.WBShiftAmberBlue = -3;
             p.WBShiftGreenMagenta = 2;
         },
         {"0x108 0xFFFFFFFD"}},
        {"AF, drive, metering, colour space, ISO",
         [](RemoteParametersType& p) {
             p.ISO = RemoteFormatISO100;
             p.ColorSpace = RemoteFormatColorSpaceAdobeRGB;
             p.MLWeiMode = RemoteFormatMLWeiCenterWeighted;  // no code
             p.DriveMode = RemoteFormatDriveModeSilentSingleShooting;
             p.AFMode = RemoteFormatAFModeAIServo;
         },
         {"0x404 0x1", "0x401 0x0", "0x10D 0x2", "0x402 0x48"}},
        {"ISO 6400 has no code", [](RemoteParametersType& p) { p.ISO = RemoteFormatISO6400; }, {}},
        {"photo effects", [](RemoteParametersType& p) { p.PhotoEffect = RemoteFormatPhotoEffectBW; },
         {"0x10F 0x5"}},
        {"vivid has no code",
         [](RemoteParametersType& p) { p.PhotoEffect = RemoteFormatPhotoEffectVivid; }, {}},
        {"never written fields",
         [](RemoteParametersType& p) {
             p.StrobeSetting = RemoteFormatFlashOn;
             p.StrobeCompSetting = RemoteFormatFlashComp0;
             p.AFDistance = RemoteFormatAFDistAuto;
             p.AFFocusingPOint = RemoteFormatAFFocusingPointMultipleAuto;
             p.AFAssistLight = RemoteFormatAFLightOn;
             p.ContrastLevel = p.ColorGain = p.SharpnessLevel = RemoteFormatLevelHigh;
             p.Beep = RemoteFormatBeepOn;
         },
         {}},
    };
    // The first body is given a 0x10F property, so the photo effect cases have something to write
    // to.
    start("[Camera1]\nProp.0x10F=0\nAccept.0x10F=0,5\n");
    connect(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemoteParametersType p;
        // Zeroing the whole record leaves every field 0, except those the case sets.
        std::memset(&p, 0, sizeof p);
        c.set(p);
        clearLog();
        session.SetRemoteParameters(p);
        EXPECT_EQ(writesIn(log()), c.writes);
        // The body type is asked only for an image quality that is written.
        EXPECT_EQ(calls("EdsGetDeviceInfo").size(), c.writes.size() == 1 && c.writes[0].rfind("0x100", 0) == 0 ? 1u : 0u);
    }
    // No case needed a retry, so the pause function was never called.
    EXPECT_TRUE(waits.empty());
}

TEST_F(CameraSession, PictureStyleIsWrittenAsEightWords)
{
    start();
    connect(0);
    RemoteParametersType p;
    std::memset(&p, 0, sizeof p);
    p.PictureStyleEnabled = 1;
    // Style 5 goes out as 0x86 on 0x114.
    p.PictureStyle = 5;  // Monochrome
    p.Contrast = -2;
    p.Sharpness = 3;
    p.MonochromeFilter = 2;
    p.MonochromeFilterUsed = 1;
    p.Saturation = 4;  // not used by this style
    clearLog();
    session.SetRemoteParameters(p);
    // The 0x115 record is logged by its first word, here contrast -2 as 0xFFFFFFFE.
    EXPECT_EQ(writesIn(log()), (std::vector<std::string>{"0x114 0x86", "0x115 0xFFFFFFFE"}));
    // The eight words stored by the simulator are read back, so the whole record can be checked
    // and not only its first word.
    uint32_t words[8] = {};
    ASSERT_EQ(eds().EdsGetPropertyData(session.Camera(), kEdsPropID_PictureStyleDesc, 0, sizeof words, words), 0u);
    // Contrast -2 and sharpness 3 fill words 0 and 1. Saturation 4 is not used by this style, so
    // word 2 holds 0x7FFFFFFF, as does word 3. Filter 2 fills word 4.
    const uint32_t expected[8] = {0xFFFFFFFE, 3, 0x7FFFFFFF, 0x7FFFFFFF, 2, 0xFFFFFFFF, 0, 0};
    EXPECT_TRUE(std::equal(words, words + 8, expected));

    // Fine detail has no code of its own: Standard's.
    p.PictureStyle = 13;
    // Marking saturation and colour tone as used puts saturation 4 into word 2 and tone -1, as
    // 0xFFFFFFFF, into word 3.
    p.SaturationUsed = p.ColorToneUsed = 1;
    p.ColorTone = -1;
    clearLog();
    session.SetRemoteParameters(p);
    EXPECT_EQ(writesIn(log()), (std::vector<std::string>{"0x114 0x81", "0x115 0xFFFFFFFE"}));
    ASSERT_EQ(eds().EdsGetPropertyData(session.Camera(), kEdsPropID_PictureStyleDesc, 0, sizeof words, words), 0u);
    EXPECT_EQ(words[2], 4u);
    EXPECT_EQ(words[3], 0xFFFFFFFFu);
}

// A busy camera is asked again for up to five seconds; a value the body refuses (not offered,
// not supported) is dropped at once, without a pause.
TEST_F(CameraSession, BusyWritesAreRetriedForFiveSecondsRefusedOnesDroppedAtOnce)
{
    struct Case {
        const char* code;
        int failures;  // 0: always
        size_t attempts;
        int waits;
    };
    // Each case gives the fault code, how many 0x405 writes fail, the tries expected and the 100
    // ms pauses expected. Three failures give four tries and three pauses, and fifty failures give
    // fifty-one tries. A body busy on every try is tried 51 times with 50 pauses, 5 s of waiting.
    // The three refused codes get one try and no pause.
    const Case cases[] = {{"0x81", 3, 4, 3}, {"0x81", 50, 51, 50}, {"0x81", 0, 51, 50},
                          {"0x201C", 0, 1, 0}, {"0x7", 0, 1, 0}, {"0x50", 0, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.failures));
        waits.clear();
        // The fault hits only writes of 0x405, the aperture, so the shutter write that follows is
        // untouched.
        start("[Faults]\nEdsSetPropertyData.0x405=" + QByteArray(c.code) + ","
              + QByteArray::number(c.failures) + "\n");
        connect(0);
        RemoteParametersType p;
        std::memset(&p, 0, sizeof p);
        p.Av = RemoteFormatAV5_6;
        p.Tv = RemoteFormatTV1_60;
        clearLog();
        EXPECT_EQ(camError([&] { session.SetRemoteParameters(p); }), QString());
        EXPECT_EQ(calls("EdsSetPropertyData 0x405").size(), c.attempts);
        EXPECT_EQ(waitsOf(100), c.waits);
        EXPECT_EQ(int(waits.size()), c.waits);
        // The next field follows whatever became of this one.
        EXPECT_EQ(writesIn(calls("EdsSetPropertyData 0x406")),
                  std::vector<std::string>{w(0x406, TvToCode(RemoteFormatTV1_60))});
        // Whenever no write succeeded, the aperture keeps 0x38. That covers the always-busy case
        // and every refused code, all of which have failures 0.
        EXPECT_EQ(cameraWord(kEdsPropID_Av), c.failures == 0 ? 0x38u : AvToCode(RemoteFormatAV5_6));
        // TearDown before the next case lets start build a fresh simulator with that case's fault.
        TearDown();
    }
}

// The five seconds are the clock's, from the first try: a body busy for a while is asked until
// it takes the value, and one that stays busy is given up once five seconds have passed, however
// long each answer and pause took (here each pause takes three times its time, as on a library
// that waits for every answer), not after fifty pauses.
TEST_F(CameraSession, BusyWritesAreRetriedForFiveSecondsByTheClock)
{
    struct Case {
        const char* name;
        const char* fault;
        int slower;  // how many times its time each pause takes
        bool taken;
    };
    // The first body is busy for the 1.5 s its name gives and then takes the value at normal pause
    // speed. The second stays busy while each pause sleeps three times its length.
    const Case cases[] = {{"busy for 1.5 s", "0x81,0,0,1500", 1, true},
                          {"busy for good, the pauses slow", "0x81,0", 3, false}};
    using Clock = std::chrono::steady_clock;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start("[Faults]\nEdsSetPropertyData.0x405=" + QByteArray(c.fault) + "\n");
        // The wait function both records each pause and really sleeps, scaled by the case's
        // factor, so the time spent is real clock time.
        session.SetWaitFunction([this, slower = c.slower](int ms) {
            waits.push_back(ms);
            std::this_thread::sleep_for(std::chrono::milliseconds(ms * slower));
        });
        connect(0);
        RemoteParametersType p;
        std::memset(&p, 0, sizeof p);
        p.Av = RemoteFormatAV5_6;
        clearLog();
        const Clock::time_point begun = Clock::now();
        EXPECT_EQ(camError([&] { session.SetRemoteParameters(p); }), QString());
        const auto took = Clock::now() - begun;
        const size_t attempts = calls("EdsSetPropertyData 0x405").size();
        EXPECT_EQ(cameraWord(kEdsPropID_Av), c.taken ? AvToCode(RemoteFormatAV5_6) : 0x38u);
        if (c.taken) {
            // Taking the value needs at least the 1.5 s of busy time and a second try.
            EXPECT_GE(took, std::chrono::milliseconds(1500));
            EXPECT_GE(attempts, 2u);
        } else {
            // Giving up waits the full five seconds, counted from the first try.
            EXPECT_GE(took, std::chrono::seconds(5));
            // Each pause took at least 300 ms: no more than 17 of them fit in five seconds.
            EXPECT_LE(attempts, 18u);
            EXPECT_GE(attempts, 2u);
        }
        // There is one pause between each two tries and none after the last, so there is always
        // one pause fewer than tries.
        EXPECT_EQ(int(waits.size()), int(attempts) - 1);
        waits.clear();
        TearDown();
    }
}

TEST_F(CameraSession, LiveViewBodiesGetTheWhiteBalanceTwice)
{
    start();
    connect(0);
    RemoteCapabilitiesType caps;
    // Once remote mode is open on the first body, a daylight balance goes to 0x106 and again to
    // 0x502.
    session.OpenRemoteMode(ReleaseModeOnlyToPC, caps, QString(), false);
    RemoteParametersType p;
    std::memset(&p, 0, sizeof p);
    p.WhiteBalanceSetting = RemoteFormatWBDaylight;
    clearLog();
    session.SetRemoteParameters(p);
    EXPECT_EQ(writesIn(log()), (std::vector<std::string>{"0x106 0x1", "0x502 0x1"}));
}

TEST_F(CameraSession, ReadingParametersDecodesEveryProperty)
{
    // The first body holds a value for every property that is read. The second makes 0x402, 0x114
    // and 0x115 unreadable with "none" and holds a daylight balance.
    start("[Simulator]\nCameras=2\n"
          "[Camera1]\nProp.0x100=0x00640013\nProp.0x400=2\nProp.0x405=0x30\nProp.0x406=0x60\n"
          "Prop.0x407=0xF8\nProp.0x106=9\nProp.0x107=5600\nProp.0x108=-3,2\nProp.0x404=3\n"
          "Prop.0x401=0x11\nProp.0x403=5\nProp.0x10D=2\nProp.0x402=0x50\nProp.0x114=0x86\n"
          "Prop.0x115=-2,4,0x7FFFFFFF,1,0xFFFFFFFF,3,0,0\nProp.0x10F=5\n"
          "[Camera2]\nProp.0x106=1\nProp.0x107=5600\nProp.0x108=0x7FFFFFFF,0\nProp.0x402=none\n"
          "Prop.0x114=none\nProp.0x115=none\nProp.0x100=0x00130000\nSubType=0\n");
    connect(0);
    RemoteParametersType p;
    // Filling the record with 0x5A exposes any field the read leaves alone, since every field must
    // come back overwritten.
    std::memset(&p, 0x5A, sizeof p);
    session.GetRemoteParameters(p);
    EXPECT_EQ(p.CompQuality, RemoteFormatQualityRAW);
    EXPECT_EQ(p.CompQualityPic2RAW, RemoteFormatQualityFine);
    EXPECT_EQ(p.ImageSize, RemoteFormatSizeLarge);
    EXPECT_EQ(p.ImageSizePic2RAW, RemoteFormatSizeLarge);
    EXPECT_EQ(p.ImageMode, RemoteFormatShootingModeAV);
    EXPECT_EQ(p.Av, AvFromCode(0x30));
    EXPECT_EQ(p.Tv, TvFromCode(0x60));
    EXPECT_EQ(p.ExposureCompensation, RemoteFormatExposureComp100Minus);
    EXPECT_EQ(p.WhiteBalanceSetting, RemoteFormatWBKelvin);
    EXPECT_EQ(p.WhiteBalanceKelvin, 5600);
    // 0x108 holding -3,2 reads as shift enabled, with amber-blue -3 and green-magenta 2.
    EXPECT_EQ(p.WBShiftEnabled, 1);
    EXPECT_EQ(p.WBShiftAmberBlue, -3);
    EXPECT_EQ(p.WBShiftGreenMagenta, 2);
    EXPECT_EQ(p.AFMode, RemoteFormatAFModeManual);
    EXPECT_EQ(p.DriveMode, RemoteFormatDriveMode2SecSelfTimer);
    EXPECT_EQ(p.MLWeiMode, RemoteFormatMLWeiCenterwWeightedAveraging);
    EXPECT_EQ(p.ColorSpace, RemoteFormatColorSpaceAdobeRGB);
    EXPECT_EQ(p.ISO, ISOFromCode(0x50));
    // The 0x115 words map as follows: contrast -2 and sharpness 4 come first. Then 0x7FFFFFFF
    // marks saturation unused, 1 is a used colour tone and 0xFFFFFFFF marks the filter unused.
    // Last, 3 is a used monochrome tone.
    EXPECT_EQ(p.PictureStyleEnabled, 1);
    EXPECT_EQ(p.PictureStyle, 5);
    EXPECT_EQ(p.Contrast, -2);
    EXPECT_EQ(p.Sharpness, 4);
    EXPECT_EQ(p.SaturationUsed, 0);
    EXPECT_EQ(p.Saturation, 0);
    EXPECT_EQ(p.ColorToneUsed, 1);
    EXPECT_EQ(p.ColorTone, 1);
    EXPECT_EQ(p.MonochromeFilterUsed, 0);
    EXPECT_EQ(p.MonochromeToneUsed, 1);
    EXPECT_EQ(p.MonochromeTone, 3);
    EXPECT_EQ(p.PhotoEffect, RemoteFormatPhotoEffectBW);
    const uint8_t neverRead[] = {p.StrobeSetting, p.StrobeCompSetting, p.AFDistance,
                                 p.AFFocusingPOint, p.AFAssistLight, p.ContrastLevel,
                                 p.ColorGain, p.SharpnessLevel, p.Beep,
                                 p.Reserved1[0], p.Reserved1[1], p.Reserved2[0],
                                 p.Reserved2[1], p.Reserved2[2]};
    // Fields without a property are cleared to 0, not left as the 0x5A filler.
    for (uint8_t v : neverRead)
        EXPECT_EQ(v, 0);

    // Unreadable properties leave their fields 0; the temperature is read only for Kelvin.
    session.Disconnect();
    session.Connect(1);
    clearLog();
    std::memset(&p, 0x5A, sizeof p);
    session.GetRemoteParameters(p);
    // The second body's 0x00130000 reads as Fine Large.
    EXPECT_EQ(p.CompQuality, RemoteFormatQualityFine);
    EXPECT_EQ(p.ImageSize, RemoteFormatSizeLarge);
    EXPECT_EQ(p.WhiteBalanceSetting, RemoteFormatWBDaylight);
    // With a daylight balance the temperature stays 0 and 0x107 is never read, although the body
    // holds 5600.
    EXPECT_EQ(p.WhiteBalanceKelvin, 0);
    EXPECT_TRUE(calls("EdsGetPropertyData 0x107").empty());
    // A shift of 0x7FFFFFFF,0 reads as no shift: the enabled flag and both amounts are 0.
    EXPECT_EQ(p.WBShiftEnabled + p.WBShiftAmberBlue + p.WBShiftGreenMagenta, 0);
    // An unreadable ISO gives NotUsed, and unreadable picture style properties leave the style off
    // and 0.
    EXPECT_EQ(p.ISO, RemoteFormatISONotUsed);
    EXPECT_EQ(p.PictureStyleEnabled, 0);
    EXPECT_EQ(p.PictureStyle, 0);
    EXPECT_EQ(p.PhotoEffect, RemoteFormatPhotoEffectOff);
}

}  // namespace
