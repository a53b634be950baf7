/*
 * Golden tests for the conversions between the program's camera enumerations and the camera's
 * codes. For stepped values, each enumeration value from 1 must map to a table code and back.
 * Other cases pin how codes between, beyond or outside the tables read back, which bits of a word
 * count, the fallback codes for values without a camera code, the packing of the image quality
 * word for both body generations, and the byte layout of the parameter and capability records.
 */
#include "camera/binding/camdefines.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vimago;

namespace {

// Golden camera codes, by enumeration value from 1.
const std::vector<uint32_t> kAvCodes = {
    0x08, 0x0B, 0x0D, 0x10, 0x13, 0x15, 0x18, 0x1B, 0x1D, 0x20, 0x23, 0x25, 0x28, 0x2B,
    0x2D, 0x30, 0x33, 0x35, 0x38, 0x3B, 0x3D, 0x40, 0x43, 0x45, 0x48, 0x4B, 0x4D, 0x50,
    0x53, 0x55, 0x58, 0x5B, 0x5D, 0x60, 0x63, 0x65, 0x68, 0x6B, 0x6D, 0x70};
// The tables give the codes in enumeration order; index i holds the code for value i + 1.
const std::vector<uint32_t> kTvCodes = {
    0x04, 0x10, 0x13, 0x15, 0x18, 0x1B, 0x1D, 0x20, 0x23, 0x25, 0x28, 0x2B, 0x2D, 0x30,
    0x33, 0x35, 0x38, 0x3B, 0x3D, 0x40, 0x43, 0x45, 0x48, 0x4B, 0x4D, 0x50, 0x53, 0x55,
    0x58, 0x5B, 0x5D, 0x60, 0x63, 0x65, 0x68, 0x6B, 0x6D, 0x70, 0x73, 0x75, 0x78, 0x7B,
    0x7D, 0x80, 0x83, 0x85, 0x88, 0x8B, 0x8D, 0x90, 0x93, 0x95, 0x98, 0x9B, 0x9D, 0xA0,
    0xA3, 0xA5, 0xA8};
const std::vector<uint32_t> kIsoCodes = {
    0x00, 0x40, 0x43, 0x45, 0x48, 0x4B, 0x4D, 0x50, 0x53, 0x55, 0x58, 0x5B, 0x5D, 0x60,
    0x63, 0x65, 0x68, 0x6B, 0x6D, 0x70};  // Auto, then ISO 50 to 3200
const std::vector<uint32_t> kExposureCodes = {
    0x28, 0x25, 0x23, 0x20, 0x1D, 0x1B, 0x18, 0x15, 0x13, 0x10, 0x0D, 0x0B, 0x08, 0x05,
    0x03, 0x00, 0xFD, 0xFB, 0xF8, 0xF5, 0xF3, 0xF0, 0xED, 0xEB, 0xE8, 0xE5, 0xE3, 0xE0,
    0xDD, 0xDB, 0xD8};

TEST(CodeTables, ThirdStopTablesBothWays)
{
    // The count minus one equals the table length, so every value from 1 to count - 1 is checked.
    // Value 0 is not in the table.
    ASSERT_EQ(kAvCodes.size(), size_t(kAVCount - 1));
    for (size_t i = 0; i < kAvCodes.size(); ++i) {
        const auto v = RemoteFormatAVType(i + 1);
        EXPECT_EQ(AvToCode(v), kAvCodes[i]) << int(v);
        EXPECT_EQ(AvFromCode(kAvCodes[i]), v);
    }
    ASSERT_EQ(kTvCodes.size(), size_t(kTVCount - 1));
    for (size_t i = 0; i < kTvCodes.size(); ++i) {
        const auto v = RemoteFormatTVType(i + 1);
        EXPECT_EQ(TvToCode(v), kTvCodes[i]) << int(v);
        EXPECT_EQ(TvFromCode(kTvCodes[i]), v);
    }
    // No length is asserted for ISO. Values after the table's 20 entries are checked below to have
    // no code.
    for (size_t i = 0; i < kIsoCodes.size(); ++i) {
        const auto v = RemoteFormatISOType(i + 1);
        EXPECT_EQ(ISOToCode(v), kIsoCodes[i]) << int(v);
        EXPECT_EQ(ISOFromCode(kIsoCodes[i]), v);
    }
    ASSERT_EQ(kExposureCodes.size(), size_t(kExposureCompCount - 1));
    for (size_t i = 0; i < kExposureCodes.size(); ++i) {
        const auto v = RemoteFormatExposureCompType(i + 1);
        EXPECT_EQ(ExposureCompToCode(v), kExposureCodes[i]) << int(v);
        EXPECT_EQ(ExposureCompFromCode(kExposureCodes[i]), v);
    }
}

TEST(CodeTables, ReadingCodesBetweenAndBeyondTheSteps)
{
    struct Case {
        uint32_t code;
        int av, tv;
    };
    // Codes 0x00 and 0x03 lie below both tables' first entries (0x08 and 0x04) and read as 0. A
    // code past the last aperture entry, such as 0xFF beyond 0x70, reads the same as 0x70.
    const Case cases[] = {
        {0x00, 0, 0},
        {0x03, 0, 0},
        {0x04, 0, RemoteFormatTVBulb},
        {0x07, 0, RemoteFormatTVBulb},
        {0x08, RemoteFormatAV1_0, RemoteFormatTVBulb},
        {0x0C, RemoteFormatAV1_1, RemoteFormatTVBulb},  // the camera's usual bulb code
        {0x0F, RemoteFormatAV1_2, RemoteFormatTVBulb},
        {0x14, RemoteFormatAV1_6, RemoteFormatTV25sec},
        {0x15, RemoteFormatAV1_8, RemoteFormatTV20sec},
        {0x70, RemoteFormatAV91_0, RemoteFormatTV1_125},
        {0xFF, RemoteFormatAV91_0, RemoteFormatTV1_16000},
        {0x10015, RemoteFormatAV1_8, RemoteFormatTV20sec},  // only the low 16 bits count
    };
    for (const Case& c : cases) {
        EXPECT_EQ(int(AvFromCode(c.code)), c.av) << std::hex << c.code;
        EXPECT_EQ(int(TvFromCode(c.code)), c.tv) << std::hex << c.code;
    }
    EXPECT_EQ(TvToCode(RemoteFormatTVBulb), 4u);
    EXPECT_EQ(TvToCode(RemoteFormatTV20sec), 0x15u);
    EXPECT_EQ(AvToCode(RemoteFormatAVNotUsed), kAvNoCode);
    EXPECT_EQ(TvToCode(RemoteFormatTVNotUsed), kTvNoCode);
    // ISO and exposure compensation need exact codes.
    EXPECT_EQ(ISOFromCode(0x49), RemoteFormatISONotUsed);
    // ISO reads only the low byte: 0x148 reads as 0x48.
    EXPECT_EQ(ISOFromCode(0x148), RemoteFormatISO100);  // low byte
    for (int v = RemoteFormatISO6400; v < kISOCount; ++v)
        EXPECT_EQ(ISOToCode(RemoteFormatISOType(v)), kISONoCode);
    // Exposure compensation does not drop the high bits: 0xFFFFFFFD is not read as the table's
    // 0xFD. Code 0x01 falls between the table's 0x00 and 0x03 and has no value.
    EXPECT_EQ(ExposureCompFromCode(0xFFFFFFFDu), RemoteFormatExposureCompNotUsed);
    EXPECT_EQ(ExposureCompFromCode(0x01), RemoteFormatExposureCompNotUsed);
    // The no-code words read as no value.
    for (uint32_t word : {kISONoCode, 0xFFFFFFFFu})
        EXPECT_EQ(ISOFromCode(word), RemoteFormatISONotUsed) << std::hex << word;
    for (uint32_t word : {kExposureCompNoCode, 0xFFFFFFFFu})
        EXPECT_EQ(ExposureCompFromCode(word), RemoteFormatExposureCompNotUsed) << std::hex << word;
}

TEST(CodeTables, ExactTables)
{
    struct Pair {
        int value;
        int32_t code;
    };
    // Pairs of enumeration value and camera code. Codes 7 and 8 are absent, and enumeration values
    // do not follow code order.
    const std::vector<Pair> ae = {{16, 0}, {17, 1}, {18, 2}, {2, 3}, {21, 4}, {19, 5}, {20, 6},
                                  {1, 9},  {6, 10}, {4, 11}, {9, 12}, {3, 13}, {11, 14}, {23, 15}};
    for (const Pair& p : ae) {
        EXPECT_EQ(AEModeToCode(RemoteFormatShootingModeType(p.value)), p.code);
        EXPECT_EQ(int(AEModeFromCode(uint32_t(p.code))), p.value);
    }
    EXPECT_EQ(AEModeToCode(RemoteFormatShootingModeSport), kAEModeNoCode);
    // Only the low byte of the shooting mode word counts: 0x109 reads as code 9.
    EXPECT_EQ(AEModeFromCode(0x109), RemoteFormatShootingModeAuto);  // low byte

    const std::vector<Pair> wb = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5},
                                  {7, 6}, {12, 8}, {13, 9}, {14, 10}, {15, 11}, {16, 12}};
    for (const Pair& p : wb) {
        EXPECT_EQ(WhiteBalanceToCode(RemoteFormatWBType(p.value)), p.code);
        EXPECT_EQ(int(WhiteBalanceFromCode(uint32_t(p.code))), p.value);
    }
    for (auto v : {RemoteFormatWBCustom, RemoteFormatWBCustom1, RemoteFormatWBCustom2,
                   RemoteFormatWBBW, RemoteFormatWBNotUsed})
        EXPECT_EQ(WhiteBalanceToCode(v), -10);
    EXPECT_EQ(WhiteBalanceFromCode(0xFFFFFFFFu), RemoteFormatWBNotUsed);
    // Code 7 lies in the gap between 6 and 8 of the table, so it reads as no value.
    EXPECT_EQ(WhiteBalanceFromCode(7), RemoteFormatWBNotUsed);

    const std::vector<Pair> drive = {{1, 0}, {2, 1}, {3, 2}, {4, 4}, {5, 5}, {6, 0x10}, {7, 0x11}};
    for (const Pair& p : drive) {
        EXPECT_EQ(DriveModeToCode(RemoteFormatDriveModeType(p.value)), uint32_t(p.code));
        EXPECT_EQ(int(DriveModeFromCode(uint32_t(p.code))), p.value);
    }
    // Values 8 .. 14 all map to code 0, the same code as value 1. Reading code 0 gives value 1, as
    // the loop above checks.
    for (int v = 8; v <= 14; ++v)
        EXPECT_EQ(DriveModeToCode(RemoteFormatDriveModeType(v)), 0u);
    EXPECT_EQ(DriveModeToCode(RemoteFormatDriveModeSilentSingleShooting), 0u);
    EXPECT_EQ(DriveModeFromCode(3), RemoteFormatDriveModeNotUsed);

    EXPECT_EQ(AFModeToCode(RemoteFormatAFModeManual), 3);
    EXPECT_EQ(AFModeFromCode(1), RemoteFormatAFModeAIServo);
    EXPECT_EQ(AFModeToCode(RemoteFormatAFModeNotUsed), -1);
    EXPECT_EQ(ColorSpaceToCode(RemoteFormatColorSpaceAdobeRGB), 2);
    EXPECT_EQ(ColorSpaceFromCode(1), RemoteFormatColorSpaceSRGB);
    EXPECT_EQ(ColorSpaceFromCode(0), RemoteFormatColorSpaceNotUsed);
    EXPECT_EQ(MeteringToCode(RemoteFormatMLWeiEvaluative), 3);
    EXPECT_EQ(MeteringToCode(RemoteFormatMLWeiCenterWeighted), -1);
    EXPECT_EQ(MeteringToCode(RemoteFormatMLWeiAveraging), -1);
    EXPECT_EQ(MeteringFromCode(5), RemoteFormatMLWeiCenterwWeightedAveraging);
    EXPECT_EQ(PhotoEffectToCode(RemoteFormatPhotoEffectBW), 5u);
    EXPECT_EQ(PhotoEffectToCode(RemoteFormatPhotoEffectSepia), 99u);
    EXPECT_EQ(PhotoEffectFromCode(0x100), RemoteFormatPhotoEffectOff);
}

TEST(CodeTables, PictureStyles)
{
    // Index 13 repeats 0x81, the code of index 0. The reverse loop therefore stops at 13, since
    // 0x81 reads back as 0.
    const uint32_t codes[] = {0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x21,
                              0x22, 0x23, 0x41, 0x42, 0x43, 0x87, 0x81};
    for (uint8_t i = 0; i < 14; ++i)
        EXPECT_EQ(PictureStyleToCode(i), codes[i]) << int(i);
    for (uint8_t i = 0; i < 13; ++i)
        EXPECT_EQ(PictureStyleFromCode(codes[i]), i);
    // Styles past the table, up to 255, fall back to 0x81. An unknown code such as 0x88 reads as
    // style 0.
    EXPECT_EQ(PictureStyleToCode(14), 0x81u);
    EXPECT_EQ(PictureStyleToCode(255), 0x81u);
    EXPECT_EQ(PictureStyleFromCode(0x88), 0);
}

TEST(CodeTables, LiveViewAndCommandCodes)
{
    // Only indices 2 and 3 map to non-zero codes. Reading codes 0 and 7, which are outside those,
    // gives 1.
    const uint32_t afTo[] = {0, 0, 1, 2, 0, 0, 0};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(EvfAFModeToCode(i), afTo[i]) << i;
    EXPECT_EQ(EvfAFModeFromCode(1), 2);
    EXPECT_EQ(EvfAFModeFromCode(2), 3);
    EXPECT_EQ(EvfAFModeFromCode(0), 1);
    EXPECT_EQ(EvfAFModeFromCode(7), 1);
    EXPECT_EQ(EvfZoomCode(0), 1u);
    EXPECT_EQ(EvfZoomCode(1), 5u);
    EXPECT_EQ(EvfZoomCode(2), 10u);
    // Zoom indices past 2 fall back to the code of index 0.
    EXPECT_EQ(EvfZoomCode(3), 1u);
    // Indices 0 and 7 share the code 1.
    const uint32_t lens[] = {1, 1, 2, 3, 0x8001, 0x8002, 0x8003, 1};
    for (int s = 0; s < 8; ++s)
        EXPECT_EQ(DriveLensCode(s), lens[s]) << s;
    // Indices 0 and 5 both give code 0.
    const uint32_t shutter[] = {0, 1, 3, 0x10001, 0x10003, 0};
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ(ShutterButtonCode(s), shutter[s]) << s;
}

TEST(ImageQuality, PackedWords)
{
    const auto F = RemoteFormatQualityFine, R = RemoteFormatQualityRAW, N = RemoteFormatQualityNotUsed;
    const auto L = RemoteFormatSizeLarge, Z = RemoteFormatSizeNotUsed;
    struct Case {
        ImageQualityFields fields;
        bool newer;
        uint32_t code;
    };
    // The generation flag changes only the low 16 bits when no second picture is set: 0xFF0F on a
    // newer body against 0x0000 on an older one, for the same fields. The RAW cases show the high
    // half differs by generation too: 0x0064 against 0x0024.
    const Case cases[] = {
        {{F, N, L, Z}, true, 0x0013FF0F},
        {{F, N, L, Z}, false, 0x00130000},
        {{R, F, Z, L}, true, 0x00640013},
        {{R, F, L, L}, false, 0x00240013},  // the main size is never packed for RAW
        {{R, N, Z, Z}, true, 0x00640F0F},
        {{R, N, Z, Z}, false, 0x00240000},
        {{RemoteFormatQualityEconomy, N, L, Z}, false, 0x001F0000},
        {{RemoteFormatQualityNormal, N, RemoteFormatSizeMedium3, Z}, true, 0x0F12FF0F},
        {{RemoteFormatQualitySuperfine, N, RemoteFormatSizeMedium2, Z}, false, 0x06150000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PackImageQuality(c.fields, c.newer), c.code) << std::hex << c.code;
}

TEST(ImageQuality, UnpackedWords)
{
    const auto F = RemoteFormatQualityFine, R = RemoteFormatQualityRAW, N = RemoteFormatQualityNotUsed;
    const auto S = RemoteFormatQualitySuperfine;
    const auto L = RemoteFormatSizeLarge, Z = RemoteFormatSizeNotUsed;
    struct Case {
        uint32_t code;
        bool newer;
        ImageQualityFields fields;
    };
    // Unpacking is not the exact inverse of packing. {R, N, Z, Z} packs to 0x00640F0F, which
    // unpacks with a Large main size. {R, F, Z, L} packs to 0x00640013, which unpacks as {R, F, L,
    // L}.
    const Case cases[] = {
        {0x0013FF0F, true, {F, N, L, Z}},
        {0x00640013, true, {R, F, L, L}},
        {0x00640F0F, true, {R, N, L, Z}},
        {0x00100000, true, {S, N, L, Z}},   // a newer body's compression 0 is Superfine
        {0x00100000, false, {N, N, L, Z}},
        {0x00240010, true, {R, S, L, L}},   // so is the second picture's
        {0x00240010, false, {R, N, L, L}},
        {0x02120000, false, {RemoteFormatQualityNormal, N, RemoteFormatSizeSmall, Z}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnpackImageQuality(c.code, c.newer), c.fields) << std::hex << c.code;
}

TEST(Records, LayoutsAndEventWords)
{
    EXPECT_EQ(sizeof(RemoteParametersType), 48u);
    EXPECT_EQ(sizeof(RemoteCapabilitiesType), 360u);
    // Bytes 5..359 of the capabilities are the probe cache's payload: 355 bytes.
    EXPECT_EQ(sizeof(RemoteCapabilitiesType) - offsetof(RemoteCapabilitiesType, CompQuality), 355u);
    RemoteParametersType p{};
    p.WhiteBalanceKelvin = 0x01020304;
    p.Beep = RemoteFormatBeepOff;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&p);
    // WhiteBalanceKelvin sits at bytes 16 .. 19. Its lowest byte, 0x04, comes first.
    EXPECT_EQ(bytes[16], 0x04);  // little-endian, at byte 16
    EXPECT_EQ(bytes[19], 0x01);
    EXPECT_EQ(bytes[44], RemoteFormatBeepOff);

    const EventCallbackType e{3, 13};
    // The first field goes in the low byte and the event code in the high byte: {3, 13} becomes
    // 0x0D03. fromWord(0x0B01) reverses this to severity 1 and event code 11.
    EXPECT_EQ(e.toWord(), 0x0D03);
    EXPECT_EQ(EventCallbackType::fromWord(0x0B01).EventCode, 11);
    EXPECT_EQ(EventCallbackType::fromWord(0x0B01).Severity, 1);
}

}  // namespace
