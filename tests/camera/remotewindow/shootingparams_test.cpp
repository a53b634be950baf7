// The shooting-parameter controls as plain state: lists, showing and building records, locks.
#include "camera/remotewindow/shootingparams.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vimago;
using namespace vimago::shootingparams;

namespace {

// A filled control set kept together with the value table it was filled from, because
// DialogToParameters needs both.
struct Filled {
    CameraRemoteParamType values;
    ShootingParamControls c;
};

// An empty capability record leaves both dialog buttons disabled, as the capability test shows for
// zero flags.
Filled filled(const RemoteCapabilitiesType& caps = RemoteCapabilitiesType{})
{
    Filled f;
    FillParameterCombos(f.values, f.c, caps);
    return f;
}

// Every control enabled, as a camera read that locks nothing leaves them.
void enableAll(ShootingParamControls& c)
{
    for (ParamControlState& s : c.params)
        s.enabled = true;
}

bool isList(int p)
{
    // Loops that select items use this to skip check-box parameters such as the AF light and the
    // beep.
    return shootingParamInfo(p).kind != ParamControlKind::CheckBox;
}

}  // namespace

TEST(ShootingParamLists, FillingGivesEveryListAllValuesAndTheQualityListNoRaw)
{
    Filled f = filled();
    struct Case {
        int param;
        int items;
        const char* first;
        const char* last;
    };
    // Each row gives the list's length and its first and last texts; Quality has only 4 items and
    // no RAW, while the second picture's quality list ends with RAW.
    const Case cases[] = {
        {kParamQuality, 4, "Economy", "Super Fine"},
        {kParamQualityPic2, 5, "Economy", "RAW"},
        {kParamSize, 6, "Large", "Medium3"},
        {kParamFlash, 7, "Off", "on+red eye"},
        {kParamFlashComp, 13, "+2.00", "-2.00"},
        {kParamImageMode, 44, "Auto", "Candlelight Portraits"},
        {kParamDriveMode, 14, "Single frame", "Silent LS continuous"},
        {kParamMetering, 6, "Center-weighted", "Center-weighted averaging"},
        {kParamAFMode, 4, "One-shot AF", "Manual focus"},
        {kParamAFDistance, 12, "Manual", "Super Macro OCM"},
        {kParamAFFocusingPoint, 7, "Center focus point, manual", "Multiple focus points, left"},
        {kParamWhiteBalance, 16, "Auto", "PCSet3"},
        {kParamContrast, 3, "Low", "High"},
        {kParamColorSpace, 2, "sRGB", "AdobeRGB"},
        {kParamISO, 27, "Auto", "409600"},
        {kParamExpComp, 31, "+5.00", "-5.00"},
        {kParamAv, 40, "1.0", "91"},
        {kParamTv, 59, "Bulb", "1/16000"},
        {kParamPhotoEffect, 6, "Off", "Black and White"},
    };
    for (const Case& k : cases) {
        const ParamControlState& s = f.c[k.param];
        ASSERT_EQ(s.items.size(), k.items) << shootingParamInfo(k.param).control;
        EXPECT_EQ(s.items.first(), QString::fromUtf8(k.first));
        EXPECT_EQ(s.items.last(), QString::fromUtf8(k.last));
        // Filling leaves every list without a selection.
        EXPECT_EQ(s.itemIndex, -1);
    }
    // Item i of every list holds value i + 1, and shows that value's text.
    for (int p = 0; p < kShootingParamCount; ++p) {
        const auto& v = f.values.values[size_t(p)];
        // The value table always has the full count, but the items list may be shorter, for
        // example Quality, whose RAW value has no item; that is why the text check is guarded by
        // the items size.
        ASSERT_EQ(int(v.size()), shootingParamInfo(p).count) << shootingParamInfo(p).control;
        for (int i = 0; i < int(v.size()); ++i) {
            EXPECT_EQ(v[size_t(i)], i + 1);
            if (i < f.c[p].items.size()) {
                EXPECT_EQ(f.c[p].items[i], shootingParamText(p, i + 1));
            }
        }
    }
}

TEST(ShootingParamLists, FilledListsAreEnabledExceptTheSecondPictureWhileNoRawIsChosen)
{
    Filled f = filled();
    for (int p = 0; p < kShootingParamCount; ++p) {
        // Only the two second-picture lists start disabled, because no RAW quality is selected
        // right after filling.
        const bool second = p == kParamQualityPic2 || p == kParamSizePic2;
        EXPECT_EQ(f.c[p].enabled, !second) << shootingParamInfo(p).control;
    }
}

TEST(ShootingParamLists, ItemsTheMainWindowSelectsByPosition)
{
    Filled f = filled();
    struct Case {
        int param;
        int item;
        const char* text;
    };
    // Items are zero-based and item i holds value i + 1: Quality item 2 is "Fine", value 3,
    // matching the log test's CompQuality = 3 for Fine.
    const Case cases[] = {
        {kParamTv, kTvItem1_60, "1/60"},          {kParamTv, kTvItem1_125, "1/125"},
        {kParamWhiteBalance, 5, "Flash"},         {kParamQuality, 2, "Fine"},
        {kParamAFMode, 3, "Manual focus"},        {kParamImageMode, 1, "Manual mode"},
        {kParamTv, 1, "30\""},                    {kParamTv, 11, "3\"2"},
        {kParamTv, 15, "1\"3"},                   {kParamAv, 16, "6.4"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(f.c[k.param].items.value(k.item), QString::fromUtf8(k.text)) << k.text;
}

TEST(ShootingParamLists, DialogButtonsFollowWhatTheCameraSupports)
{
    // Covers all four combinations of the two capability flags; a button is enabled only when its
    // flag is exactly 1.
    for (int style = 0; style < 2; ++style) {
        for (int shift = 0; shift < 2; ++shift) {
            RemoteCapabilitiesType caps{};
            caps.PictureStyleSupported = uint8_t(style);
            caps.WBShiftSupported = uint8_t(shift);
            Filled f = filled(caps);
            EXPECT_EQ(f.c.pictureStyleButtonEnabled, style == 1);
            EXPECT_EQ(f.c.whiteBalanceShiftButtonEnabled, shift == 1);
        }
    }
}

TEST(ShootingParamRecords, EveryValueShownAndReadBackIsTheSameValue)
{
    Filled f = filled();
    enableAll(f.c);
    // Each value is shown in the lists and then built back; with every control enabled, no lock
    // zeroes it on the way.
    for (int p = 0; p < kShootingParamCount; ++p) {
        for (int v = 1; v <= shootingParamInfo(p).count; ++v) {
            RemoteParametersType r{};
            setRecordValue(r, p, uint8_t(v));
            ParametersToDialog(f.c, r);
            int expected = v;
            if (p == kParamFlash && v == RemoteFormatFlashAutoRedEye)
                expected = RemoteFormatFlashRedEye;  // the first value with that text
            if (p == kParamQuality && v == RemoteFormatQualityRAW)
                expected = 0;  // no item
            const RemoteParametersType back = DialogToParameters(f.values, f.c);
            EXPECT_EQ(recordValue(back, p), expected) << shootingParamInfo(p).control << " " << v;
        }
    }
}

TEST(ShootingParamRecords, ValuesWithoutAnItemLeaveTheListWithoutSelection)
{
    Filled f = filled();
    // Items are selected first, so the test shows that ParametersToDialog clears selections rather
    // than leaving them as they were.
    f.c[kParamWhiteBalance].select(3);
    f.c[kParamTv].select(10);
    f.c[kParamQuality].select(1);
    RemoteParametersType r{};
    r.WhiteBalanceSetting = RemoteFormatWBNotUsed;
    r.Tv = RemoteFormatTVType(200);  // beyond the list
    r.CompQuality = RemoteFormatQualityRAW;
    ParametersToDialog(f.c, r);
    for (int p : {kParamWhiteBalance, kParamTv, kParamQuality}) {
        EXPECT_EQ(f.c[p].itemIndex, -1) << shootingParamInfo(p).control;
        EXPECT_EQ(f.c[p].text, QString());
    }
    // Built again, white balance 0 is what the camera component leaves unchanged.
    EXPECT_EQ(DialogToParameters(f.values, f.c).WhiteBalanceSetting, RemoteFormatWBNotUsed);
}

TEST(ShootingParamRecords, ShowingSetsCheckBoxesKelvinAndTheDialogsValues)
{
    Filled f = filled();
    RemoteParametersType r{};
    r.AFAssistLight = RemoteFormatAFLightOn;
    r.Beep = RemoteFormatBeepOff;
    r.WhiteBalanceKelvin = 5600;
    r.WBShiftEnabled = 1;
    r.WBShiftAmberBlue = -3;
    r.WBShiftGreenMagenta = 4;
    r.PictureStyleEnabled = 1;
    r.PictureStyle = 2;
    ParametersToDialog(f.c, r);
    EXPECT_TRUE(f.c[kParamAFLight].checked);
    EXPECT_FALSE(f.c[kParamBeep].checked);
    // The Kelvin value appears as decimal text in its edit, while the shift pair and the picture
    // style go into the dialogs' values.
    EXPECT_EQ(f.c.kelvinText, QStringLiteral("5600"));
    EXPECT_EQ(f.c.whiteBalanceShift, (WhiteBalanceShiftValues{-3, 4}));
    EXPECT_EQ(f.c.pictureStyle.pictureStyle, 2);
}

TEST(ShootingParamRecords, DisabledListsGiveZeroButTheFiveTheFlashFixes)
{
    Filled f = filled();
    // Every list gets item 0 and every control is disabled; the record still carries 1, item 0's
    // value, for the five parameters the flash fixes, and 0 for all the others.
    for (int p = 0; p < kShootingParamCount; ++p) {
        if (isList(p))
            f.c[p].select(0);
        f.c[p].enabled = false;
    }
    const RemoteParametersType r = DialogToParameters(f.values, f.c);
    for (int p = 0; p < kShootingParamCount; ++p) {
        const bool kept = p == kParamImageMode || p == kParamWhiteBalance || p == kParamISO
            || p == kParamAv || p == kParamTv;
        EXPECT_EQ(recordValue(r, p), kept ? 1 : 0) << shootingParamInfo(p).control;
    }
}

TEST(ShootingParamRecords, CheckBoxesGiveZeroWhenDisabledOneWhenCheckedTwoWhenNot)
{
    struct Case {
        bool enabled;
        bool checked;
        int value;
    };
    // A disabled box gives 0 whatever it shows, otherwise checked gives 1 and unchecked 2; Beep
    // off is 2, which is why it shows as unchecked in the next test and is logged as 2.
    const Case cases[] = {{false, true, 0}, {false, false, 0}, {true, true, 1}, {true, false, 2}};
    for (const Case& k : cases) {
        Filled f = filled();
        for (int p : {kParamAFLight, kParamBeep}) {
            f.c[p].enabled = k.enabled;
            f.c[p].checked = k.checked;
        }
        const RemoteParametersType r = DialogToParameters(f.values, f.c);
        EXPECT_EQ(r.AFAssistLight, k.value);
        EXPECT_EQ(r.Beep, k.value);
    }
}

TEST(ShootingParamRecords, KelvinIsTakenOnlyWhileTheWhiteBalanceListShowsKelvin)
{
    struct Case {
        int item;           // -1: the text below is typed
        const char* typed;
        const char* kelvin;
        int expected;       // -1: the conversion error
        int whiteBalance;
    };
    // Item 12 is the Kelvin entry. Leading spaces are accepted, but trailing spaces, letters or
    // empty text make both builders raise EConvertError. Any other item ignores the text and sends
    // Kelvin 0. Typed text selects no item, so the white balance is NotUsed while 4000 still goes
    // in.
    const Case cases[] = {
        {12, nullptr, "5600", 5600, RemoteFormatWBKelvin},
        {12, nullptr, " 3200", 3200, RemoteFormatWBKelvin},
        {12, nullptr, "3200 ", -1, 0},  // nothing may follow the number
        {12, nullptr, "abc", -1, 0},
        {12, nullptr, "", -1, 0},
        {0, nullptr, "abc", 0, RemoteFormatWBAuto},
        {-1, "Kelvin", "4000", 4000, RemoteFormatWBNotUsed},  // typed text selects no item
    };
    for (const Case& k : cases) {
        Filled f = filled();
        f.c[kParamWhiteBalance].select(k.item);
        if (k.typed)
            f.c[kParamWhiteBalance].text = QString::fromLatin1(k.typed);
        f.c.kelvinText = QString::fromLatin1(k.kelvin);
        if (k.expected < 0) {
            EXPECT_THROW(DialogToParameters(f.values, f.c), EConvertError) << k.kelvin;
            EXPECT_THROW(DialogToTvParameters(f.values, f.c), EConvertError) << k.kelvin;
            continue;
        }
        const RemoteParametersType r = DialogToParameters(f.values, f.c);
        EXPECT_EQ(r.WhiteBalanceKelvin, k.expected) << k.kelvin;
        EXPECT_EQ(r.WhiteBalanceSetting, k.whiteBalance) << k.kelvin;
        EXPECT_EQ(DialogToTvParameters(f.values, f.c).WhiteBalanceKelvin, k.expected);
    }
}

TEST(ShootingParamRecords, DialogValuesGoInByTheButtonsState)
{
    // With the buttons off only the two enabled flags drop to 0; the shift pair and the style
    // number are copied either way.
    for (bool enabled : {false, true}) {
        Filled f = filled();
        f.c.whiteBalanceShiftButtonEnabled = enabled;
        f.c.pictureStyleButtonEnabled = enabled;
        f.c.whiteBalanceShift = {5, -2};
        f.c.pictureStyle.pictureStyle = 3;
        const RemoteParametersType r = DialogToParameters(f.values, f.c);
        EXPECT_EQ(r.WBShiftEnabled, enabled ? 1 : 0);
        EXPECT_EQ(r.WBShiftAmberBlue, 5);
        EXPECT_EQ(r.WBShiftGreenMagenta, -2);
        EXPECT_EQ(r.PictureStyleEnabled, enabled ? 1 : 0);
        EXPECT_EQ(r.PictureStyle, 3);
    }
}

TEST(ShootingParamRecords, TvRecordCarriesTheShutterSpeedAndTheStyleDescriptionOnly)
{
    Filled f = filled();
    enableAll(f.c);
    // Every list is selected and enabled, yet the Tv record must equal a zeroed record holding
    // only Tv and the style description; memcmp compares every byte, so both records start from
    // {}.
    for (int p = 0; p < kShootingParamCount; ++p)
        if (isList(p))
            f.c[p].select(1);
    f.c[kParamTv].select(kTvItem1_125);
    // Disabling Tv does not keep its value out of the Tv record.
    f.c[kParamTv].enabled = false;
    f.c.whiteBalanceShiftButtonEnabled = f.c.pictureStyleButtonEnabled = true;
    f.c.whiteBalanceShift = {5, -2};
    f.c.pictureStyle.pictureStyle = 3;
    f.c.pictureStyle.contrast = -2;
    const RemoteParametersType r = DialogToTvParameters(f.values, f.c);

    RemoteParametersType expected{};
    expected.Tv = RemoteFormatTV1_125;
    f.c.pictureStyle.toTvParameters(expected);
    EXPECT_EQ(std::memcmp(&r, &expected, sizeof r), 0);
    EXPECT_EQ(r.Contrast, -2);
    // The picture-style values go in, but the enabled flag stays 0, unlike in the full record.
    EXPECT_EQ(r.PictureStyleEnabled, 0);
    EXPECT_EQ(r.WhiteBalanceSetting, 0);
}

TEST(ShootingParamControlsRules, SecondPictureListsFollowATypedRawQuality)
{
    Filled f = filled();
    // The second-picture lists get selections first; a typed RAW with no selected item still
    // counts as RAW quality, so they stay enabled and keep them.
    f.c[kParamQualityPic2].select(2);
    f.c[kParamSizePic2].select(1);
    f.c[kParamQuality].clearSelection();
    f.c[kParamQuality].text = QStringLiteral("RAW");
    ComboBoxQualityChange(f.c);
    for (int p : {kParamQualityPic2, kParamSizePic2}) {
        EXPECT_TRUE(f.c[p].enabled);
        EXPECT_NE(f.c[p].itemIndex, -1) << "an enabled list keeps its selection";
    }
    // Item 2 ("Fine") is not RAW, so both second-picture lists are disabled and emptied.
    f.c[kParamQuality].select(2);
    ComboBoxQualityChange(f.c);
    for (int p : {kParamQualityPic2, kParamSizePic2}) {
        EXPECT_FALSE(f.c[p].enabled);
        EXPECT_EQ(f.c[p].itemIndex, -1);
        EXPECT_EQ(f.c[p].text, QString());
    }
    // Lists never filled are left alone.
    ShootingParamControls empty;
    empty[kParamQuality].text = QStringLiteral("RAW");
    ComboBoxQualityChange(empty);
    EXPECT_FALSE(empty[kParamQualityPic2].enabled);
}

TEST(ShootingParamControlsRules, KelvinEditIsOpenOnlyForKelvin)
{
    Filled f = filled();
    // Only item 12, Kelvin, opens the edit; item 0 and no selection close it.
    for (int item : {12, 0, -1}) {
        f.c[kParamWhiteBalance].select(item);
        ComboBoxWhiteBalanceChange(f.c);
        EXPECT_EQ(f.c.kelvinEnabled, item == 12);
    }
    f.c.kelvinText = QStringLiteral("52x");
    // The edit's change handler checks the text itself and raises on "52x".
    EXPECT_THROW(EditWhiteBalanceKelvinChange(f.c), EConvertError);
    f.c.kelvinText = QStringLiteral("5200");
    EXPECT_NO_THROW(EditWhiteBalanceKelvinChange(f.c));
}

TEST(ShootingParamControlsRules, ShootingModeLocksTheValuesItSetsItself)
{
    struct Case {
        RemoteFormatShootingModeType mode;
        bool expComp, av, tv, iso;
    };
    // Each row shows which of exposure compensation, Av, Tv and ISO stay enabled: Auto and ADep
    // leave only exposure compensation, Manual locks only exposure compensation, and Portrait and
    // NotUsed lock none of the four.
    const Case cases[] = {
        {RemoteFormatShootingModeAuto, true, false, false, false},
        {RemoteFormatShootingModeADep, true, false, false, false},
        {RemoteFormatShootingModeManual, false, true, true, true},
        {RemoteFormatShootingModeProgram, true, false, false, true},
        {RemoteFormatShootingModeTV, true, false, true, true},
        {RemoteFormatShootingModeAV, true, true, false, true},
        {RemoteFormatShootingModePortrait, true, true, true, true},
        {RemoteFormatShootingModeNotUsed, true, true, true, true},
    };
    for (const Case& k : cases) {
        Filled f = filled();
        // The three lists start disabled so that an enabled result proves ApplyLocks turned them
        // on rather than leaving them on.
        f.c[kParamExpComp].enabled = f.c[kParamAv].enabled = f.c[kParamTv].enabled = false;
        ApplyLocks(f.c, k.mode, false, {});
        EXPECT_EQ(f.c[kParamExpComp].enabled, k.expComp) << int(k.mode);
        EXPECT_EQ(f.c[kParamAv].enabled, k.av) << int(k.mode);
        EXPECT_EQ(f.c[kParamTv].enabled, k.tv) << int(k.mode);
        EXPECT_EQ(f.c[kParamISO].enabled, k.iso) << int(k.mode);
        EXPECT_TRUE(f.c[kParamImageMode].enabled);
    }
}

TEST(ShootingParamControlsRules, IsoLockedByAutoStaysLockedInManual)
{
    Filled f = filled();
    ApplyLocks(f.c, RemoteFormatShootingModeAuto, false, {});
    // Manual frees Av and Tv and locks exposure compensation, but the ISO lock from Auto is state
    // kept between calls; only filling the lists again clears it, as the camera test shows.
    ApplyLocks(f.c, RemoteFormatShootingModeManual, false, {});
    EXPECT_TRUE(f.c[kParamAv].enabled);
    EXPECT_TRUE(f.c[kParamTv].enabled);
    EXPECT_FALSE(f.c[kParamISO].enabled);
    EXPECT_FALSE(f.c[kParamExpComp].enabled);
}

TEST(ShootingParamControlsRules, FlashFixesTheShutterSpeedAndTheDeviceLocksItsValues)
{
    struct Case {
        const char* name;
        bool newerEOS;
        FlashLighting flash;
        bool otherFlash;
        const char* tv;  // null: untouched
        bool modeOn, tvOn, isoOn, avOn, wbOn, otherFlashOn;
    };
    // Without a flash nothing is locked, and a newer dial body locks only the mode list. A flash
    // device forces Tv to 1/125, or to 1/60 with the LED, and locks all five lists and the
    // other-flash box. The other flash forces the same speeds but leaves ISO, Av and white balance
    // free. The view control follows the other-flash box, being disabled and unchecked with it.
    const Case cases[] = {
        {"no flash", false, {}, false, nullptr, true, true, true, true, true, true},
        {"dial body", true, {}, false, nullptr, false, true, true, true, true, true},
        {"device", false, {true, false}, false, "1/125", false, false, false, false, false, false},
        {"LED device", false, {true, true}, false, "1/60", false, false, false, false, false, false},
        {"other flash", false, {}, true, "1/125", false, false, true, true, true, true},
        {"other flash, LED", false, {false, true}, true, "1/60", false, false, true, true, true, true},
    };
    for (const Case& k : cases) {
        Filled f = filled();
        // Item 0 shows "Bulb", so that text means no speed was forced.
        f.c[kParamTv].select(0);
        f.c.otherFlash.checked = k.otherFlash;
        f.c.viewControl = {{}, -1, {}, true, true};
        ApplyLocks(f.c, RemoteFormatShootingModeManual, k.newerEOS, k.flash);
        EXPECT_EQ(f.c[kParamTv].text, k.tv ? QString::fromUtf8(k.tv) : QStringLiteral("Bulb"))
            << k.name;
        EXPECT_EQ(f.c[kParamImageMode].enabled, k.modeOn) << k.name;
        EXPECT_EQ(f.c[kParamTv].enabled, k.tvOn) << k.name;
        EXPECT_EQ(f.c[kParamISO].enabled, k.isoOn) << k.name;
        EXPECT_EQ(f.c[kParamAv].enabled, k.avOn) << k.name;
        EXPECT_EQ(f.c[kParamWhiteBalance].enabled, k.wbOn) << k.name;
        EXPECT_EQ(f.c.otherFlash.enabled, k.otherFlashOn) << k.name;
        EXPECT_EQ(f.c.viewControl.enabled, k.otherFlashOn) << k.name;
        EXPECT_EQ(f.c.viewControl.checked, k.otherFlashOn) << k.name;
    }
}

TEST(ShootingParamLog, OneLinePerFieldInTheLogsOrderSignedWhereTheFieldIs)
{
    RemoteParametersType r{};
    r.CompQuality = RemoteFormatQualityFine;
    r.WhiteBalanceKelvin = -5600;
    r.WBShiftAmberBlue = -3;
    r.Contrast = -4;
    r.ContrastLevel = RemoteFormatLevelHigh;
    r.SharpnessLevel = RemoteFormatLevelLow;
    r.Sharpness = 200;
    r.MonochromeFilter = 250;  // unsigned
    r.Beep = RemoteFormatBeepOff;
    r.PictureStyle = 7;  // not logged
    const QStringList lines = LogLines(r);
    // One header line plus 39 field lines; Contrast and Sharpness each appear twice, first from
    // the Contrast and Sharpness fields (-4, 200), and later from ContrastLevel and SharpnessLevel
    // (3, 1).
    ASSERT_EQ(lines.size(), 40);
    EXPECT_EQ(lines[0], QStringLiteral("Logs remote parameters"));
    EXPECT_EQ(lines[1], QStringLiteral("CompQuality          = 3"));
    EXPECT_EQ(lines[15], QStringLiteral("WhiteBalanceKelvin   = -5600"));
    EXPECT_EQ(lines[17], QStringLiteral("WBShiftAmberBlue     = -3"));
    EXPECT_EQ(lines[20], QStringLiteral("Contrast             = -4"));
    EXPECT_EQ(lines[21], QStringLiteral("Sharpness            = 200"));
    EXPECT_EQ(lines[26], QStringLiteral("MonochromeFilter     = 250"));
    EXPECT_EQ(lines[31], QStringLiteral("Contrast             = 3"));
    EXPECT_EQ(lines[33], QStringLiteral("Sharpness            = 1"));
    EXPECT_EQ(lines[39], QStringLiteral("Beep                 = 2"));
    QStringList names;
    // Names are padded so that "= " starts at column 21, e.g. the 11-character "CompQuality" is
    // followed by 10 spaces, so the first 21 characters trimmed give the name.
    for (const QString& line : lines.mid(1))
        names << line.left(21).trimmed();
    EXPECT_EQ(names.join(QLatin1Char(',')),
              QStringLiteral("CompQuality,CompQualityPic2RAW,ImageSize,ImageSizePic2RAW,"
                             "StrobeSetting,StrobeCompSetting,DriveMode,ImageMode,MLWeiMode,"
                             "AFMode,AFDistance,AFFocusingPOint,AFAssistLight,"
                             "WhiteBalanceSetting,WhiteBalanceKelvin,WBShiftEnabled,"
                             "WBShiftAmberBlue,WBShiftGreenMagenta,PictureStyleEnabled,Contrast,"
                             "Sharpness,Saturation,SaturationUsed,ColorTone,ColorToneUsed,"
                             "MonochromeFilter,MonochromeFilterUsed,MonochromeTone,"
                             "MonochromeToneUsed,PhotoEffect,Contrast,ColorGain,Sharpness,"
                             "ColorSpace,ISO,Av,Tv,ExposureCompensation,Beep"));
    for (const QString& line : lines.mid(1))
        EXPECT_EQ(line.mid(21, 2), QStringLiteral("= ")) << line.toStdString();
}

