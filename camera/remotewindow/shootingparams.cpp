/*
 * Describes each shooting parameter by a table row that ties one byte of the remote parameters
 * record to a control, its caption and its text list. It moves values between that record and the
 * controls' states. A value is a 1-based position in its text list, and the lists are filled with
 * values 1 through count, so item i stands for value i + 1. TShootingParams drives the flow
 * through its port: a camera read fills the controls, then the white-balance, second-picture and
 * lock rules run. A write builds a record from the controls and shows whatever the camera refused,
 * remembering each refusal until the lists are filled again.
 */
#include "camera/remotewindow/shootingparams.h"

#include "camera/component/camremote.h"
#include "common/langfile.h"
#include "platform/messages.h"

#include <QFileInfo>

#include <algorithm>

#include <cstddef>

namespace vimago {

namespace {

using K = ParamControlKind;

// Expands to the field's name and its byte offset in RemoteParametersType, which fill the first
// two members of a row.
#define FIELD(f) #f, offsetof(RemoteParametersType, f)

// In every text list, position n - 1 holds the text of value n; for example, Quality value 5 is
// "RAW".
const std::vector<const char*> kQualityTexts = {"Economy", "Normal", "Fine", "Super Fine", "RAW"};
const std::vector<const char*> kSizeTexts = {"Large",   "Medium",  "Small",
                                             "Medium1", "Medium2", "Medium3"};
const std::vector<const char*> kLevelTexts = {"Low", "Default", "High"};
// Check boxes have no texts, so shootingParamText gives "-" for any of their values.
const std::vector<const char*> kNoTexts;

// One parameter's description. count is how many values (1 to count) the parameter offers,
// labelName is null for check boxes, and texts gives the list's item texts.
struct RowSource {
    const char* field;
    size_t offset;
    const char* control;
    const char* caption;
    const char* labelName;
    int count;
    K kind;
    bool about;
    const std::vector<const char*>* texts;
};

const std::vector<const char*> kFlashTexts = {"Off",          "Auto",           "On",
                                              "auto+red eye", "auto+slow sync", "auto+red eye",
                                              "on+red eye"};
const std::vector<const char*> kFlashCompTexts = {"+2.00", "+1.66", "+1.33", "+1.00", "+0.66",
                                                  "+0.33", "0",     "-0.33", "-0.66", "-1.00",
                                                  "-1.33", "-1.66", "-2.00"};
const std::vector<const char*> kImageModeTexts = {
    "Auto", "Manual mode", "Far Scene", "Fast Shutter", "Slow Shutter", "Night Scene",
    "Gray Scene", "Sepia", "Portrait", "Sport", "Macro", "Black and White", "Pan Focus",
    "Vivid", "Neutral", "Program", "TV", "AV", "ADep", "MDep", "Bulb", "Manual2", "Flash Off",
    "Long Shutter", "Super Macro", "Foliage", "Indoor", "Fireworks", "Beach", "Underwater",
    "Snow", "Kids and pets", "Night snapshot", "Ditigal macro", "My colors", "Photo in movie",
    "Creative Auto", "Scene Intelligent Auto", "Night Portrait", "Backlit Scenes", "SCN",
    "Children", "Food", "Candlelight Portraits"};
const std::vector<const char*> kDriveModeTexts = {
    "Single frame", "Continous", "Video", "High speed continous", "Low speed continous",
    "10 sec self timer", "2 sec self timer", "Single silent shooting",
    "10 sec self timer plus continous shots", "14 fps high speed", "Silent single shooting",
    "Silent countin shooting", "Silent HS continuous", "Silent LS continuous"};
const std::vector<const char*> kMeteringTexts = {"Center-weighted", "Spot",    "Averaging",
                                                 "Evaluative",      "Partial",
                                                 "Center-weighted averaging"};
const std::vector<const char*> kAFModeTexts = {"One-shot AF", "AI Servo AF", "AI Focus AF",
                                               "Manual focus"};
const std::vector<const char*> kAFDistTexts = {
    "Manual", "Auto", "Unknown", "Zone Focus(Close up)", "Zone Focus(The shortest distance)",
    "Zone Focus(Short distance)", "Zone Focus(Medium distance)", "Zone Focus(Far distance)",
    "Pan Focus", "Super Macro", "Infinity", "Super Macro OCM"};
const std::vector<const char*> kAFPointTexts = {
    "Center focus point, manual",   "Center focus point, auto",
    "Multiple focus points, manual", "Multiple focus points, auto",
    "Multiple focus points, right",  "Multiple focus points, center",
    "Multiple focus points, left"};
const std::vector<const char*> kWBTexts = {
    "Auto",   "Daylight", "Cloudy",  "Tungsten", "Fluorscent", "Flash",  "Fluorescent light",
    "Custom", "Custom1",  "Custom2", "BW",       "Shade",      "Kelvin", "PCSet1",
    "PCSet2", "PCSet3"};
const std::vector<const char*> kColorSpaceTexts = {"sRGB", "AdobeRGB"};
const std::vector<const char*> kISOTexts = {
    "Auto", "50",   "64",   "80",   "100",   "125",   "160",    "200",    "250",
    "320",  "400",  "500",  "640",  "800",   "1000",  "1250",   "1600",   "2000",
    "2500", "3200", "6400", "12800", "25600", "51200", "102400", "204800", "409600"};
const std::vector<const char*> kExpCompTexts = {
    "+5.00", "+4.66", "+4.33", "+4.00", "+3.66", "+3.33", "+3.00", "+2.66", "+2.33", "+2.00",
    "+1.66", "+1.33", "+1.00", "+0.66", "+0.33", "0",     "-0.33", "-0.66", "-1.00", "-1.33",
    "-1.66", "-2.00", "-2.33", "-2.66", "-3.00", "-3.33", "-3.66", "-4.00", "-4.33", "-4.66",
    "-5.00"};
const std::vector<const char*> kAvTexts = {
    "1.0", "1.1", "1.2", "1.4", "1.6", "1.8", "2.0", "2.2", "2.5", "2.8", "3.2", "3.5", "4.0",
    "4.5", "5.0", "5.6", "6.4", "7.1", "8.0", "9.0", "10",  "11",  "13",  "14",  "16",  "18",
    "20",  "22",  "25",  "29",  "32",  "36",  "40",  "45",  "51",  "57",  "64",  "72",  "81",
    "91"};
// Whole seconds carry the seconds sign last, others between the seconds and the tenths.
const std::vector<const char*> kTvTexts = {
    "Bulb", "30\"", "25\"", "20\"", "15\"", "13\"", "10\"", "8\"", "6\"", "5\"", "4\"",
    "3\"2", "2\"5", "2\"", "1\"6", "1\"3", "1\"", "0\"8", "0\"6", "0\"5", "0\"4", "0\"3",
    "1/4", "1/5", "1/6", "1/8", "1/10", "1/13", "1/15", "1/20", "1/25", "1/30", "1/40",
    "1/50", "1/60", "1/80", "1/100", "1/125", "1/160", "1/200", "1/250", "1/320", "1/400",
    "1/500", "1/640", "1/800", "1/1000", "1/1250", "1/1600", "1/2000", "1/2500", "1/3200",
    "1/4000", "1/5000", "1/6400", "1/8000", "1/10000", "1/12800", "1/16000"};
const std::vector<const char*> kPhotoEffectTexts = {"Off",   "Vivid", "Neutral", "Low Sharpening",
                                                    "Sepia", "Black and White"};

// Indexed by parameter number, so the row order must follow the kParam constants. A list's count
// decides how many values it offers; a value past the end of its text list would show as "-".
const RowSource kRows[kShootingParamCount] = {
    {FIELD(CompQuality), "ComboBoxQuality", "Quality:", "LabelQuality", 5, K::EditableList, false,
     &kQualityTexts},
    {FIELD(CompQualityPic2RAW), "ComboBoxQualityPic2", "Quality pic 2 RAW:", "LabelQualityPic2", 5,
     K::EditableList, true, &kQualityTexts},
    {FIELD(ImageSize), "ComboBoxSize", "Size:", "LabelSize", 6, K::EditableList, false,
     &kSizeTexts},
    {FIELD(ImageSizePic2RAW), "ComboBoxSizePic2", "Size pic 2 RAW:", "LabelSizePic2", 6,
     K::EditableList, true, &kSizeTexts},
    {FIELD(StrobeSetting), "ComboBoxFlash", "Flash:", "LabelFlash", 7, K::EditableList, false,
     &kFlashTexts},
    {FIELD(StrobeCompSetting), "ComboBoxFlashComp", "Flash Compensation:", "LabelFlashComp", 13,
     K::EditableList, false, &kFlashCompTexts},
    {FIELD(ImageMode), "ComboBoxImageMode", "Image mode:", "LabelImageMode", 44, K::PickList,
     false, &kImageModeTexts},
    {FIELD(DriveMode), "ComboBoxDriveMode", "Drive Mode:", "LabelDriveMode", 14, K::EditableList,
     false, &kDriveModeTexts},
    {FIELD(MLWeiMode), "ComboBoxMeteringMode", "Metering Mode:", "LabelMeteringMode", 6,
     K::EditableList, false, &kMeteringTexts},
    {FIELD(AFMode), "ComboBoxAFMode", "AF Mode:", "LabelAFMode", 4, K::EditableList, false,
     &kAFModeTexts},
    {FIELD(AFDistance), "ComboBoxAFDistance", "Range of search for AF:", "LabelAFDistance", 12,
     K::EditableList, true, &kAFDistTexts},
    {FIELD(AFFocusingPOint), "ComboBoxAFFocusingPoint", "AF Focusing Point:",
     "LabelAFFocusingPoint", 7, K::EditableList, true, &kAFPointTexts},
    {FIELD(AFAssistLight), "CheckBoxAFLight", "&AF assist lamp", nullptr, 2, K::CheckBox, true,
     &kNoTexts},
    {FIELD(WhiteBalanceSetting), "ComboBoxWhiteBalance", "White balance:", "LabelWhiteBalance", 16,
     K::EditableList, false, &kWBTexts},
    {FIELD(ContrastLevel), "ComboBoxContrast", "Contrast:", "LabelContrast", 3, K::EditableList,
     true, &kLevelTexts},
    {FIELD(ColorGain), "ComboBoxColorGain", "Color Gain:", "LabelColorGain", 3, K::EditableList,
     true, &kLevelTexts},
    {FIELD(SharpnessLevel), "ComboBoxSharpness", "Sharpness:", "LabelSharpness", 3,
     K::EditableList, true, &kLevelTexts},
    {FIELD(ColorSpace), "ComboBoxColorSpace", "Colorspace:", "LabelColorSpace", 2,
     K::EditableList, false, &kColorSpaceTexts},
    {FIELD(ISO), "ComboBoxISO", "ISO:", "LabelISO", 27, K::EditableList, false, &kISOTexts},
    {FIELD(ExposureCompensation), "ComboBoxExpComp", "Exposure Compensation:", "LabelExpComp", 31,
     K::EditableList, false, &kExpCompTexts},
    {FIELD(Av), "ComboBoxAv", "Av:", "LabelAv", 40, K::PickList, false, &kAvTexts},
    {FIELD(Tv), "ComboBoxTv", "Tv:", "LabelTv", 59, K::PickList, false, &kTvTexts},
    {FIELD(PhotoEffect), "ComboBoxPhotoEffect", "Photo Effect:", "LabelPhotoEffect", 6,
     K::EditableList, true, &kPhotoEffectTexts},
    {FIELD(Beep), "CheckBoxBeep", "&Camera beep", nullptr, 2, K::CheckBox, true, &kNoTexts},
};

#undef FIELD

// The index is unchecked, so param must lie within the table.
const RowSource& row(int param)
{
    return kRows[size_t(param)];
}

// Every row that is not a check box counts as a list, pick lists included.
bool isList(int param)
{
    return row(param).kind != K::CheckBox;
}

const QString kRaw = QStringLiteral("RAW");
const QString kKelvin = QStringLiteral("Kelvin");

// The lists whose selection goes into a record even while they are disabled: what the main
// window and the flash device fix there is still meant to reach the camera.
bool readWhenDisabled(int param)
{
    // Image mode, white balance, ISO, Av and Tv are the lists that ApplyLocks and the flash
    // handler disable while setting their values.
    return param == kParamImageMode || param == kParamWhiteBalance || param == kParamISO
        || param == kParamAv || param == kParamTv;
}

int32_t kelvinOf(const ShootingParamControls& c)
{
    // The Kelvin edit is read only while "Kelvin" is the chosen white balance; for any other
    // choice the result is 0.
    return c[kParamWhiteBalance].text == kKelvin ? StrToInt(c.kelvinText) : 0;
}

QString paddedName(const char* name)
{
    // Pads the name to 21 characters and appends "= ". For example, "ISO" becomes "ISO" followed
    // by 18 spaces and "= ". Longer names are not cut.
    return QString::fromLatin1(name).leftJustified(21, QLatin1Char(' '))
        + QStringLiteral("= ");
}

}  // namespace

const ShootingParamInfo& shootingParamInfo(int param)
{
    // Built once, on the first call, from kRows. at() throws std::out_of_range for a parameter
    // outside the table.
    static const std::vector<ShootingParamInfo> infos = [] {
        std::vector<ShootingParamInfo> v;
        for (const RowSource& r : kRows)
            v.push_back({r.field, r.control, r.caption, r.labelName, r.count, r.kind, r.about});
        return v;
    }();
    return infos.at(size_t(param));
}

QString shootingParamText(int param, int value)
{
    const std::vector<const char*>& texts = *row(param).texts;
    // Values start at 1, so 0, negatives and anything past the list give "-". For example, ISO
    // value 5 gives "100".
    if (value < 1 || value > int(texts.size()))
        return QStringLiteral("-");
    return QString::fromUtf8(texts[size_t(value - 1)]);
}

uint8_t recordValue(const RemoteParametersType& r, int param)
{
    // Reads only the single byte at the field's offset.
    return reinterpret_cast<const uint8_t*>(&r)[row(param).offset];
}

void setRecordValue(RemoteParametersType& r, int param, uint8_t value)
{
    reinterpret_cast<uint8_t*>(&r)[row(param).offset] = value;
}

void CameraRemoteParamType::setAllValues()
{
    for (int p = 0; p < kShootingParamCount; ++p) {
        std::vector<uint8_t>& v = values[size_t(p)];
        v.clear();
        // Each parameter offers every value from 1 to its count; for example, AF Mode gets 1, 2, 3
        // and 4.
        for (int value = 1; value <= row(p).count; ++value)
            v.push_back(uint8_t(value));
    }
}

uint8_t CameraRemoteParamType::valueAt(int param, int itemIndex) const
{
    const std::vector<uint8_t>& v = values[size_t(param)];
    // An index outside the offered values, including -1 for no selection, gives 0.
    return itemIndex >= 0 && itemIndex < int(v.size()) ? v[size_t(itemIndex)] : 0;
}

void ParamControlState::select(int index)
{
    // Any index outside the items clears both the index and the text.
    if (index < 0 || index >= int(items.size())) {
        itemIndex = -1;
        text.clear();
    } else {
        itemIndex = index;
        text = items[index];
    }
}

namespace shootingparams {

void FillParameterCombos(CameraRemoteParamType& values, ShootingParamControls& c,
                         const RemoteCapabilitiesType& caps)
{
    values.setAllValues();
    for (int p = 0; p < kShootingParamCount; ++p) {
        ParamControlState& s = c[p];
        const std::vector<uint8_t>& v = values.values[size_t(p)];
        if (!isList(p)) {
            // A check box is usable only with more than one value, and its ticked state is left as
            // it was.
            s.enabled = v.size() > 1;
            continue;
        }
        s.enabled = false;
        s.items.clear();
        for (uint8_t value : v) {
            // For Quality, value 5 gives "RAW" and is skipped, so items 0 to 3 still stand for
            // values 1 to 4.
            const QString text = shootingParamText(p, value);
            // The main picture's quality list offers no RAW: its last value, so the
            // positions of the others still hold.
            if (p == kParamQuality && text == kRaw)
                continue;
            s.items.append(text);
        }
        // Refilled lists start with nothing chosen; the camera's values are selected later by
        // ParametersToDialog.
        s.clearSelection();
        s.enabled = !s.items.isEmpty();
    }
    c.pictureStyleButtonEnabled = caps.PictureStyleSupported != 0;
    c.whiteBalanceShiftButtonEnabled = caps.WBShiftSupported != 0;
    // Runs the second-picture rule on the freshly filled lists.
    ComboBoxQualityChange(c);
}

// The list's item of the value, by text: the first of two values with one text is the one
// shown. None for 0 or a text the list lacks.
void selectValue(ParamControlState& s, int param, uint8_t value)
{
    // Two values with the same text select the same item. For example, Flash value 6 gives
    // "auto+red eye", so item 3, which stands for value 4, is chosen.
    s.select(value == 0 ? -1 : int(s.items.indexOf(shootingParamText(param, value))));
}

void ParametersToDialog(ShootingParamControls& c, const RemoteParametersType& r)
{
    for (int p = 0; p < kShootingParamCount; ++p) {
        ParamControlState& s = c[p];
        const uint8_t value = recordValue(r, p);
        if (!isList(p)) {
            // Only 1 counts as ticked; 0 and 2 both leave the box unticked.
            s.checked = value == 1;
            continue;
        }
        selectValue(s, p, value);
    }
    // The Kelvin text is filled whatever white balance is chosen; kelvinOf only uses it while
    // "Kelvin" is selected.
    c.kelvinText = QString::number(r.WhiteBalanceKelvin);
    c.whiteBalanceShift.showParameters(r);
    c.pictureStyle.showParameters(r);
}

RemoteParametersType DialogToParameters(const CameraRemoteParamType& values,
                                        const ShootingParamControls& c)
{
    RemoteParametersType r{};
    for (int p = 0; p < kShootingParamCount; ++p) {
        const ParamControlState& s = c[p];
        if (!isList(p)) {
            // Disabled gives 0, ticked gives 1 and unticked gives 2, matching the read above,
            // where only 1 is ticked.
            setRecordValue(r, p, !s.enabled ? 0 : (s.checked ? 1 : 2));
            continue;
        }
        // A disabled list outside readWhenDisabled keeps 0 in the zeroed record. A list with no
        // selection also writes 0, because valueAt gives 0 for index -1.
        if (s.enabled || readWhenDisabled(p))
            setRecordValue(r, p, values.valueAt(p, s.itemIndex));
    }
    r.WhiteBalanceKelvin = kelvinOf(c);
    // The button flags decide whether the shift and style parts take effect.
    c.whiteBalanceShift.toParameters(r, c.whiteBalanceShiftButtonEnabled);
    c.pictureStyle.toParameters(r, c.pictureStyleButtonEnabled);
    return r;
}

RemoteParametersType DialogToTvParameters(const CameraRemoteParamType& values,
                                          const ShootingParamControls& c)
{
    RemoteParametersType r{};
    // Only Tv, the Kelvin value and the picture style's Tv part are set; every other byte stays 0.
    r.Tv = RemoteFormatTVType(values.valueAt(kParamTv, c[kParamTv].itemIndex));
    r.WhiteBalanceKelvin = kelvinOf(c);
    c.pictureStyle.toTvParameters(r);
    return r;
}

void ComboBoxWhiteBalanceChange(ShootingParamControls& c)
{
    // The Kelvin edit is usable exactly while "Kelvin" is the chosen white balance.
    c.kelvinEnabled = c[kParamWhiteBalance].text == kKelvin;
}

void ComboBoxQualityChange(ShootingParamControls& c)
{
    ParamControlState& quality2 = c[kParamQualityPic2];
    ParamControlState& size2 = c[kParamSizePic2];
    // Until the lists are filled there is nothing to enable or clear.
    if (quality2.items.isEmpty() || size2.items.isEmpty())
        return;
    // The second picture exists only beside a RAW picture.
    const bool raw = c[kParamQuality].text == kRaw;
    for (ParamControlState* s : {&quality2, &size2}) {
        s->enabled = raw;
        // Leaving RAW also empties the two lists, so DialogToParameters writes 0 for them.
        if (!raw)
            s->clearSelection();
    }
}

void EditWhiteBalanceKelvinChange(const ShootingParamControls& c)
{
    StrToInt(c.kelvinText);
}

void ApplyLocks(ShootingParamControls& c, RemoteFormatShootingModeType mode, bool newerEOS,
                const FlashLighting& flash)
{
    // The three exposure lists are released first, so changing mode drops the previous mode's
    // locks before the switch below applies the new ones.
    c[kParamExpComp].enabled = true;
    c[kParamAv].enabled = true;
    c[kParamTv].enabled = true;
    // What the shooting mode sets by itself. ISO is not enabled again here: once locked it
    // stays so until the lists are filled anew or the main window frees it.
    switch (mode) {
    case RemoteFormatShootingModeAuto:
    case RemoteFormatShootingModeADep:
        // Auto and ADep choose aperture, speed and ISO themselves.
        c[kParamAv].enabled = c[kParamTv].enabled = c[kParamISO].enabled = false;
        break;
    // In Manual only exposure compensation is locked.
    case RemoteFormatShootingModeManual: c[kParamExpComp].enabled = false; break;
    case RemoteFormatShootingModeProgram: c[kParamAv].enabled = c[kParamTv].enabled = false; break;
    case RemoteFormatShootingModeTV: c[kParamAv].enabled = false; break;
    case RemoteFormatShootingModeAV: c[kParamTv].enabled = false; break;
    default: break;
    }
    // The mode dial is the operator's on these bodies.
    if (newerEOS)
        c[kParamImageMode].enabled = false;
    // A flash fixes the shutter speed to what it synchronises with.
    if (flash.zarvDevice || c.otherFlash.checked) {
        c[kParamImageMode].enabled = false;
        // Tv is selected before it is disabled. Because Tv is read when disabled, the fixed speed
        // still goes to the camera: 1/60 with the LED device, otherwise 1/125.
        c[kParamTv].select(flash.zarvLED ? kTvItem1_60 : kTvItem1_125);
        c[kParamTv].enabled = false;
    }
    if (flash.zarvDevice) {
        // The flash device also takes over the other-flash box, the view control, ISO, aperture
        // and white balance.
        c.otherFlash.enabled = false;
        c.viewControl.enabled = false;
        c.viewControl.checked = false;
        c[kParamISO].enabled = false;
        c[kParamAv].enabled = false;
        c[kParamWhiteBalance].enabled = false;
    }
}

QStringList LogLines(const RemoteParametersType& r)
{
    // u and s differ only in their parameter type, so signed fields such as WBShiftAmberBlue print
    // with their sign.
    const auto u = [](const char* name, unsigned v) { return paddedName(name) + QString::number(v); };
    const auto s = [](const char* name, int v) { return paddedName(name) + QString::number(v); };
    // A heading line comes first, then one line per record field, in the record's order rather
    // than the table's.
    return {
        QStringLiteral("Logs remote parameters"),
        u("CompQuality", r.CompQuality),
        u("CompQualityPic2RAW", r.CompQualityPic2RAW),
        u("ImageSize", r.ImageSize),
        u("ImageSizePic2RAW", r.ImageSizePic2RAW),
        u("StrobeSetting", r.StrobeSetting),
        u("StrobeCompSetting", r.StrobeCompSetting),
        u("DriveMode", r.DriveMode),
        u("ImageMode", r.ImageMode),
        u("MLWeiMode", r.MLWeiMode),
        u("AFMode", r.AFMode),
        u("AFDistance", r.AFDistance),
        u("AFFocusingPOint", r.AFFocusingPOint),
        u("AFAssistLight", r.AFAssistLight),
        u("WhiteBalanceSetting", r.WhiteBalanceSetting),
        s("WhiteBalanceKelvin", r.WhiteBalanceKelvin),
        u("WBShiftEnabled", r.WBShiftEnabled),
        s("WBShiftAmberBlue", r.WBShiftAmberBlue),
        s("WBShiftGreenMagenta", r.WBShiftGreenMagenta),
        u("PictureStyleEnabled", r.PictureStyleEnabled),
        s("Contrast", r.Contrast),
        u("Sharpness", r.Sharpness),
        s("Saturation", r.Saturation),
        u("SaturationUsed", r.SaturationUsed),
        s("ColorTone", r.ColorTone),
        u("ColorToneUsed", r.ColorToneUsed),
        u("MonochromeFilter", r.MonochromeFilter),
        u("MonochromeFilterUsed", r.MonochromeFilterUsed),
        u("MonochromeTone", r.MonochromeTone),
        u("MonochromeToneUsed", r.MonochromeToneUsed),
        u("PhotoEffect", r.PhotoEffect),
        u("Contrast", r.ContrastLevel),
        u("ColorGain", r.ColorGain),
        u("Sharpness", r.SharpnessLevel),
        u("ColorSpace", r.ColorSpace),
        u("ISO", r.ISO),
        u("Av", r.Av),
        u("Tv", r.Tv),
        u("ExposureCompensation", r.ExposureCompensation),
        u("Beep", r.Beep),
    };
}

}  // namespace shootingparams

void ShootingParamsPort::Tell(const QString& text)
{
    // Shows a warning box with no title and a single OK button.
    messages().show(MsgKind::Warning, QString(), text, MsgButtons::Ok);
}

void TShootingParams::FillParameterCombos(ShootingParamControls& c,
                                          const RemoteCapabilitiesType& caps)
{
    // The lists are filled for a body just connected: what an earlier one refused is past.
    m_refused.clear();
    // Resets every list to all of the body's values, with nothing selected.
    shootingparams::FillParameterCombos(values, c, caps);
}

void TShootingParams::LogRemoteParameters(const RemoteParametersType& r)
{
    // Each line goes to the debug log separately.
    for (const QString& line : shootingparams::LogLines(r))
        m_port.WriteDebugLog(line);
}

void TShootingParams::ButtonGetCamSetClick(ShootingParamControls& c)
{
    // The record is zeroed before the camera read, so any field the read leaves untouched shows as
    // 0.
    RemoteParametersType r{};
    m_port.Camera().GetRemoteParameters(r);
    ShowCameraSettings(c, r);
}

void TShootingParams::ShowCameraSettings(ShootingParamControls& c, const RemoteParametersType& r)
{
    m_port.WriteDebugLog(QStringLiteral("Sets remote parameters to dialogue"));
    LogRemoteParameters(r);
    // Order matters here. The camera's values are selected first, so the Kelvin and second-picture
    // rules see the new white balance and quality. The locks then override what the selection
    // enabled, and the remembered refusals run last.
    shootingparams::ParametersToDialog(c, r);
    shootingparams::ComboBoxWhiteBalanceChange(c);
    shootingparams::ComboBoxQualityChange(c);
    shootingparams::ApplyLocks(c, r.ImageMode, m_port.NewerEOS(), m_port.Lighting());
    keepToRefusals(c, r);
}

RemoteParametersType TShootingParams::ParametersToWrite(const ShootingParamControls& c, bool tvOnly)
{
    // tvOnly builds the shutter-speed record; otherwise every parameter is collected.
    const RemoteParametersType r = tvOnly ? shootingparams::DialogToTvParameters(values, c)
                                          : shootingparams::DialogToParameters(values, c);
    m_port.WriteDebugLog(QStringLiteral("Sets remote parameters"));
    LogRemoteParameters(r);
    return r;
}

void TShootingParams::SetRemoteParameters(ShootingParamControls& c, bool tvOnly)
{
    // The camera answers with a record of the values it refused; showRefused then reads the camera
    // itself for the values it kept.
    showRefused(c, m_port.Camera().SetRemoteParameters(ParametersToWrite(c, tvOnly)));
}

bool TShootingParams::RefusedAList(const RemoteParametersType& refused)
{
    // Only lists count here; any nonzero list byte in the answer marks a refusal.
    for (int p = 0; p < kShootingParamCount; ++p)
        if (isList(p) && recordValue(refused, p) != 0)
            return true;
    return false;
}

void TShootingParams::showRefused(ShootingParamControls& c, const RemoteParametersType& refused,
                                  const RemoteParametersType* read)
{
    std::vector<int> lists;
    for (int p = 0; p < kShootingParamCount; ++p)
        if (isList(p) && recordValue(refused, p) != 0)
            lists.push_back(p);
    // When no list was refused, the camera is not read at all.
    if (lists.empty())
        return;
    RemoteParametersType body{};
    // A record the caller already read saves a second camera read.
    if (read)
        body = *read;
    else
        m_port.Camera().GetRemoteParameters(body);
    for (int p : lists) {
        const uint8_t wanted = recordValue(refused, p);
        // The control always returns to the body's value, whether or not this refusal was told
        // before.
        shootingparams::selectValue(c[p], p, recordValue(body, p));
        const std::pair<int, uint8_t> refusal{p, wanted};
        // Each (parameter, value) pair is told only once, until FillParameterCombos clears the
        // list for a new body.
        if (std::find(m_refused.begin(), m_refused.end(), refusal) != m_refused.end())
            continue;
        m_refused.push_back(refusal);
        QString name = QString::fromUtf8(row(p).caption);
        // For example, "Quality:" becomes "Quality" in the message.
        if (name.endsWith(QLatin1Char(':')))
            name.chop(1);
        m_port.Tell(MiscText(QString::fromUtf8("Aparat nie przyjął wartości %1 %2 i pozostaje przy %3."),
                             QStringLiteral("CameraRefusedValue"))
                        .arg(name, shootingParamText(p, wanted), shootingParamText(p, recordValue(body, p))));
    }
}

void TShootingParams::keepToRefusals(ShootingParamControls& c, const RemoteParametersType& body) const
{
    for (const auto& [p, wanted] : m_refused)
        if (c[p].itemIndex >= 0 && c[p].text == shootingParamText(p, wanted)
            && recordValue(body, p) != wanted)
            shootingparams::selectValue(c[p], p, recordValue(body, p));
}

void TShootingParams::ButtonSetCameraSettingsClick(ShootingParamControls& c)
{
    // Nothing is written before the remote process runs.
    if (!m_port.RemoteProcessStarted())
        return;
    if (m_port.ViewfinderActive()) {
        // The camera takes no settings while it streams live view. A failed write leaves
        // the live view stopped.
        m_port.Camera().StopViewfinder();
        m_port.SetViewfinderActive(false);
        // The write happens between stopping and restarting live view, and the view flag tracks
        // each step.
        SetRemoteParameters(c, false);
        m_port.Camera().StartViewfinder();
        m_port.SetViewfinderActive(true);
    } else {
        SetRemoteParameters(c, false);
    }
    // Show what the camera accepted.
    ButtonGetCamSetClick(c);
}

void TShootingParams::ButtonSaveParametersClick(ShootingParamControls& c)
{
    ButtonSetCameraSettingsClick(c);
    // The camera is written first, so the file is saved after the dialog's values were sent.
    m_port.Camera().SaveParametersToFile(m_port.ParameterFilePath());
}

void TShootingParams::ButtonLoadParametersClick(ShootingParamControls& c)
{
    const QString path = m_port.ParameterFilePath();
    if (!QFileInfo::exists(path)) {
        // With no file yet, one is made from the camera's current settings, which are also sent
        // back through the dialog, so the load below has a file to read.
        ButtonGetCamSetClick(c);
        ButtonSaveParametersClick(c);
    }
    m_port.Camera().LoadParametersFromFile(path);
    // The loaded settings are read into the controls, where the locks apply, and then sent back to
    // the camera from there.
    ButtonGetCamSetClick(c);
    ButtonSetCameraSettingsClick(c);
}

void TShootingParams::chkInnaLampaClick(ShootingParamControls& c)
{
    // The host learns the new state before any camera traffic.
    m_port.SetUseOtherFlash(c.otherFlash.checked);
    if (!c.otherFlash.checked) {
        otherFlashOff(c);
        return;
    }
    const bool newerEOS = m_port.NewerEOS();
    // Newer bodies must already be in Manual through their mode dial; the list cannot set it for
    // them.
    if (newerEOS && c[kParamImageMode].itemIndex != kImageModeItemManual) {
        messages().show(MsgKind::Plain, QString(),
                        QStringLiteral("Dla podłączonego aparatu nie można ustawić współpracy z "
                                       "inną lampą\r\njeśli nie zostanie on przed włączeniem "
                                       "ustawiony w tryb pracy M (Manual mode)"),
                        MsgButtons::Ok);
        // Unticking the box runs its handler for the unticked state.
        c.otherFlash.checked = false;
        m_port.SetUseOtherFlash(false);
        otherFlashOff(c);
        return;
    }
    if (!newerEOS)
        c[kParamImageMode].select(kImageModeItemManual);
    c[kParamImageMode].enabled = false;
    c[kParamTv].enabled = false;
    // The same fixed speed as in ApplyLocks: 1/60 with the LED device, otherwise 1/125.
    c[kParamTv].select(m_port.Lighting().zarvLED ? kTvItem1_60 : kTvItem1_125);
    // Writes the settings, then reads them back, where ApplyLocks keeps Tv locked because the box
    // is ticked.
    ButtonSetCameraSettingsClick(c);
    // Set last, so this state holds after the write and read-back above.
    c.viewControl.enabled = true;
}

void TShootingParams::otherFlashOff(ShootingParamControls& c)
{
    if (!m_port.NewerEOS())
        c[kParamImageMode].enabled = true;
    // The read-back runs ApplyLocks with the box unticked, which frees the shutter speed where the
    // mode allows.
    ButtonGetCamSetClick(c);
    c.viewControl.enabled = false;
    c.viewControl.checked = false;
}

}  // namespace vimago
