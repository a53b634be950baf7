#include "camera/gphoto2/gpmaps.h"

#include "camera/library/edscommands.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace gp2 {

namespace {

struct Named {
    const char* text;
    uint32_t code;
};

// Aperture, shutter-speed and ISO codes advance in thirds of a stop: +3, +2, +3 per third.
uint32_t third(uint32_t base, int k)
{
    static const uint32_t step[3] = {0, 3, 5};
    return base + 8u * uint32_t(k / 3) + step[k % 3];
}

const double kApertures[] = {1.0, 1.1, 1.2, 1.4, 1.6, 1.8, 2.0, 2.2, 2.5, 2.8, 3.2, 3.5, 4.0, 4.5,
                             5.0, 5.6, 6.3, 7.1, 8.0, 9.0, 10, 11, 13, 14, 16, 18, 20, 22, 25, 29,
                             32, 36, 40, 45, 51, 57, 64, 72, 81, 91};
// Seconds, from 30 s (code 0x10) to 1/16000.
const double kShutter[] = {30, 25, 20, 15, 13, 10, 8, 6, 5, 4, 3.2, 2.5, 2, 1.6, 1.3, 1, 0.8, 0.6,
                           0.5, 0.4, 0.3, 1 / 4., 1 / 5., 1 / 6., 1 / 8., 1 / 10., 1 / 13.,
                           1 / 15., 1 / 20., 1 / 25., 1 / 30., 1 / 40., 1 / 50., 1 / 60.,
                           1 / 80., 1 / 100., 1 / 125., 1 / 160., 1 / 200., 1 / 250., 1 / 320.,
                           1 / 400., 1 / 500., 1 / 640., 1 / 800., 1 / 1000., 1 / 1250.,
                           1 / 1600., 1 / 2000., 1 / 2500., 1 / 3200., 1 / 4000., 1 / 5000.,
                           1 / 6400., 1 / 8000., 1 / 10000., 1 / 12800., 1 / 16000.};
const int kIsos[] = {50,   64,   80,   100,  125,  160,  200,   250,   320,   400,
                     500,  640,  800,  1000, 1250, 1600, 2000,  2500,  3200,  4000,
                     5000, 6400, 8000, 10000, 12800, 16000, 20000, 25600};
const char* const kShutterTexts[] = {
    "30", "25", "20", "15", "13", "10", "8", "6", "5", "4", "3.2", "2.5", "2", "1.6", "1.3", "1",
    "0.8", "0.6", "0.5", "0.4", "0.3", "1/4", "1/5", "1/6", "1/8", "1/10", "1/13", "1/15", "1/20",
    "1/25", "1/30", "1/40", "1/50", "1/60", "1/80", "1/100", "1/125", "1/160", "1/200", "1/250",
    "1/320", "1/400", "1/500", "1/640", "1/800", "1/1000", "1/1250", "1/1600", "1/2000", "1/2500",
    "1/3200", "1/4000", "1/5000", "1/6400", "1/8000", "1/10000", "1/12800", "1/16000"};

// The Canon EOS widget texts of libgphoto2 first; a code may have more than one text (the
// generic PTP ones), the first is the one written to a widget without choices.
const std::vector<Named> kAEModes = {
    {"P", 0}, {"TV", 1}, {"AV", 2}, {"Manual", 3}, {"Bulb", 4}, {"A_DEP", 5}, {"DEP", 6},
    {"Custom", 7}, {"Lock", 8}, {"Green", 9}, {"Night Portrait", 10}, {"Sports", 11},
    {"Portrait", 12}, {"Landscape", 13}, {"Closeup", 14}, {"Flash Off", 15},
    {"Creative Auto", 0x13}, {"Auto", 0x16},
    // generic PTP exposure programs
    {"M", 3}, {"A", 2}, {"S", 1}, {"Program", 0}};
const std::vector<Named> kWhiteBalances = {
    {"Auto", 0}, {"Daylight", 1}, {"Cloudy", 2}, {"Tungsten", 3}, {"Fluorescent", 4},
    {"Flash", 5}, {"Manual", 6}, {"Shadow", 8}, {"Color Temperature", 9},
    {"Custom Whitebalance: PC-1", 10}, {"Custom Whitebalance: PC-2", 11},
    {"Custom Whitebalance: PC-3", 12},
    {"Automatic", 0}, {"Shade", 8}, {"Custom", 6}};
const std::vector<Named> kPictureStyles = {
    {"Standard", 0x81}, {"Portrait", 0x82}, {"Landscape", 0x83}, {"Neutral", 0x84},
    {"Faithful", 0x85}, {"Monochrome", 0x86}, {"Auto", 0x87}, {"Fine detail", 0x88},
    {"User defined 1", 0x21}, {"User defined 2", 0x22}, {"User defined 3", 0x23}};
const std::vector<Named> kDriveModes = {
    {"Single", 0}, {"Continuous", 1}, {"Video", 2}, {"Continuous high speed", 4},
    {"Continuous low speed", 5}, {"Single: Silent shooting", 6}, {"Continuous timer", 7},
    {"Timer 10 sec", 0x10}, {"Timer 2 sec", 0x11}, {"Super high speed continuous shooting", 0x12},
    {"Single silent", 0x13}, {"Continuous silent", 0x14}, {"Silent HS continuous", 0x15},
    {"Silent LS continuous", 0x16},
    {"Single Shot", 0}, {"Single Frame", 0}};
const std::vector<Named> kMeterings = {
    {"Spot", 1}, {"Evaluative", 3}, {"Partial", 4}, {"Center-weighted average", 5},
    {"Center Spot", 1}, {"Multi Spot", 3}, {"Center Weighted", 5}};
const std::vector<Named> kAFModes = {
    {"One Shot", 0}, {"AI Servo", 1}, {"AI Focus", 2}, {"Manual", 3}};
const std::vector<Named> kSaveTo = {{"Internal RAM", kEdsSaveTo_Host},
                                    {"Memory card", kEdsSaveTo_Camera}};
const std::vector<Named> kEvfOutputs = {
    {"Off", 0}, {"TFT", kEdsEvfOutputDevice_TFT}, {"PC", kEdsEvfOutputDevice_PC},
    {"TFT + PC", kEdsEvfOutputDevice_TFT | kEdsEvfOutputDevice_PC}};
const std::vector<Named> kEvfModes = {{"0", 0}, {"1", 1}};
// The levels the callers tell apart: 80 normal, 49 half, 9 low, 0xFF on mains.
const std::vector<Named> kBatteryTexts = {{"Full", 80}, {"Low", 9}, {"AC", 0xFF},
                                          {"Unknown value", 0}};

std::string trimmed(std::string_view text)
{
    size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1])))
        --e;
    return std::string(text.substr(b, e - b));
}

bool equalNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x))
                   == std::tolower(static_cast<unsigned char>(y));
           });
}

std::optional<uint32_t> named(const std::vector<Named>& table, std::string_view text)
{
    const std::string t = trimmed(text);
    for (const Named& n : table)
        if (equalNoCase(t, n.text))
            return n.code;
    return std::nullopt;
}

// A plain decimal number, the whole text: "5.6", "-0.3", "+2".
std::optional<double> decimal(std::string_view text)
{
    const std::string t = trimmed(text);
    if (t.empty())
        return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (end != t.c_str() + t.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// "1/125", "+1 1/3", "-2/3", "2.5", "0.0100s" (a trailing unit "s" allowed).
std::optional<double> number(std::string_view text)
{
    std::string t = trimmed(text);
    if (!t.empty() && (t.back() == 's' || t.back() == 'S'))
        t.pop_back();
    if (const auto v = decimal(t))
        return v;
    double sign = 1;
    std::string rest = trimmed(t);
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
        sign = rest[0] == '-' ? -1 : 1;
        rest = trimmed(rest.substr(1));
    }
    double whole = 0;
    const size_t space = rest.find(' ');
    if (space != std::string::npos) {
        const auto w = decimal(rest.substr(0, space));
        if (!w || *w < 0)
            return std::nullopt;
        whole = *w;
        rest = trimmed(rest.substr(space + 1));
    }
    const size_t slash = rest.find('/');
    if (slash == std::string::npos)
        return std::nullopt;
    const auto num = decimal(rest.substr(0, slash));
    const auto den = decimal(rest.substr(slash + 1));
    if (!num || !den || *den <= 0 || *num < 0)
        return std::nullopt;
    return sign * (whole + *num / *den);
}

// The index of the nominal value within `tolerance` (a ratio) of v.
template <typename T, size_t N>
std::optional<int> nearest(const T (&values)[N], double v, double tolerance)
{
    if (!(v > 0))
        return std::nullopt;
    for (size_t i = 0; i < N; ++i)
        if (std::fabs(std::log(v / double(values[i]))) <= std::log(tolerance))
            return int(i);
    return std::nullopt;
}

std::optional<uint32_t> exposureCompCode(double ev)
{
    const double a = std::fabs(ev);
    const double whole = std::floor(a + 0.09);
    const double frac = a - whole;
    uint32_t step = 0;
    if (std::fabs(frac) <= 0.09)
        step = 0;
    else if (std::fabs(frac - 1 / 3.) <= 0.09)
        step = 3;
    else if (std::fabs(frac - 0.5) <= 0.05)
        step = 4;
    else if (std::fabs(frac - 2 / 3.) <= 0.09)
        step = 5;
    else
        return std::nullopt;
    if (whole > 5)
        return std::nullopt;
    const uint32_t code = 8u * uint32_t(whole) + step;
    return ev < 0 ? (0x100u - code) & 0xFFu : code;
}

// size: 0 large, 1 medium, 2 small; compression: 2 normal, 3 fine; type 1 JPEG, 6 RAW.
std::optional<uint32_t> jpegPart(std::string_view text)
{
    const std::string t = trimmed(text);
    uint32_t size = 0;
    std::string rest;
    if (t.rfind("Large ", 0) == 0)
        size = 0, rest = t.substr(6);
    else if (t.rfind("Medium ", 0) == 0)
        size = 1, rest = t.substr(7);
    else if (t.rfind("Small ", 0) == 0)
        size = 2, rest = t.substr(6);
    else
        return std::nullopt;
    uint32_t compression = 0;
    if (rest == "Fine JPEG")
        compression = 3;
    else if (rest == "Normal JPEG")
        compression = 2;
    else
        return std::nullopt;
    return size << 8 | 1u << 4 | compression;
}

// The packed quality code of a newer body: main picture in the high 16 bits, the JPEG beside
// a RAW in the low 16 bits (0x0F0F / 0xFF0F: none).
std::optional<uint32_t> qualityCode(std::string_view text)
{
    const std::string t = trimmed(text);
    if (t == "RAW")
        return 0x00640F0Fu;
    const std::string rawPlus = "RAW + ";
    if (t.rfind(rawPlus, 0) == 0) {
        const auto jpeg = jpegPart(t.substr(rawPlus.size()));
        return jpeg ? std::optional<uint32_t>(0x00640000u | *jpeg) : std::nullopt;
    }
    const auto jpeg = jpegPart(t);
    return jpeg ? std::optional<uint32_t>(*jpeg << 16 | 0xFF0Fu) : std::nullopt;
}

std::optional<uint32_t> battery(std::string_view text)
{
    if (const auto n = named(kBatteryTexts, text))
        return *n ? n : std::nullopt;
    std::string t = trimmed(text);
    if (t.empty() || t.back() != '%')
        return std::nullopt;
    t.pop_back();
    const auto v = decimal(t);
    if (!v || *v < 0 || *v > 100)
        return std::nullopt;
    return *v > 50 ? 80u : *v > 25 ? 49u : 9u;
}

const std::vector<Named>* tableOf(Value value)
{
    switch (value) {
    case Value::AEMode: return &kAEModes;
    case Value::WhiteBalance: return &kWhiteBalances;
    case Value::PictureStyle: return &kPictureStyles;
    case Value::DriveMode: return &kDriveModes;
    case Value::Metering: return &kMeterings;
    case Value::AFMode: return &kAFModes;
    case Value::SaveTo: return &kSaveTo;
    case Value::EvfOutput: return &kEvfOutputs;
    case Value::EvfMode: return &kEvfModes;
    default: return nullptr;
    }
}

// The table's own text for a code, for a widget without choices.
std::optional<std::string> ownText(Value value, uint32_t code)
{
    if (const std::vector<Named>* table = tableOf(value)) {
        for (const Named& n : *table)
            if (n.code == code)
                return std::string(n.text);
        return std::nullopt;
    }
    switch (value) {
    case Value::Aperture:
        for (int k = 0; k < int(std::size(kApertures)); ++k)
            if (third(8, k) == code) {
                char buf[16];
                std::snprintf(buf, sizeof buf, kApertures[k] < 10 ? "%.1f" : "%.0f", kApertures[k]);
                return std::string(buf);
            }
        return std::nullopt;
    case Value::ShutterSpeed:
        if (code == 0x0C || code == 4)
            return std::string("bulb");
        for (int k = 0; k < int(std::size(kShutterTexts)); ++k)
            if (third(16, k) == code)
                return std::string(kShutterTexts[k]);
        return std::nullopt;
    case Value::Iso:
        if (code == 0)
            return std::string("Auto");
        for (int k = 0; k < int(std::size(kIsos)); ++k)
            if (third(0x40, k) == code)
                return std::to_string(kIsos[k]);
        return std::nullopt;
    case Value::ExposureComp: {
        const int8_t c = int8_t(code & 0xFF);
        if ((code & ~0xFFu) != 0)
            return std::nullopt;
        const int a = std::abs(int(c));
        const int step = a % 8;
        const char* part = step == 0 ? "" : step == 3 ? " 1/3" : step == 4 ? " 1/2" : step == 5 ? " 2/3" : nullptr;
        if (!part || a / 8 > 5)
            return std::nullopt;
        if (a == 0)
            return std::string("0");
        std::string t = c < 0 ? "-" : "+";
        if (a / 8 > 0)
            t += std::to_string(a / 8) + part;
        else
            t += std::string(part + 1);
        return t;
    }
    case Value::Zoom:
    case Value::Number:
        return std::to_string(code);
    case Value::Shift:
        return std::to_string(int32_t(code));
    default:
        return std::nullopt;
    }
}

}  // namespace

const std::vector<PropertyMap>& propertyMaps()
{
    static const std::vector<PropertyMap> maps = {
        {kEdsPropID_OwnerName, Value::Text, {"ownername", "artist"}},
        {kEdsPropID_DateTime, Value::DateTime, {"datetime"}},
        {kEdsPropID_BatteryLevel, Value::Battery, {"batterylevel"}},
        {kEdsPropID_SaveTo, Value::SaveTo, {"capturetarget"}},
        {kEdsPropID_BodyIDEx, Value::Text, {"eosserialnumber", "serialnumber"}},
        {kEdsPropID_FirmwareVersion, Value::Text, {"firmwareversion", "deviceversion"}},
        {kEdsPropID_ImageQuality, Value::ImageQuality, {"imageformat"}},
        {kEdsPropID_WhiteBalance, Value::WhiteBalance, {"whitebalance"}},
        {kEdsPropID_ColorTemperature, Value::Number, {"colortemperature"}},
        // amber-blue, then green-magenta: Canon EOS, then other bodies' names
        {kEdsPropID_WhiteBalanceShift, Value::Shift, {"whitebalanceadjusta", "whitebalanceadjustab"},
         {"whitebalanceadjustb", "whitebalanceadjustgm"}},
        {kEdsPropID_PictureStyle, Value::PictureStyle, {"picturestyle"}},
        {kEdsPropID_AEMode, Value::AEMode, {"autoexposuremode", "expprogram"}},
        {kEdsPropID_DriveMode, Value::DriveMode, {"drivemode", "capturemode"}},
        {kEdsPropID_ISOSpeed, Value::Iso, {"iso"}},
        {kEdsPropID_MeteringMode, Value::Metering, {"meteringmode", "exposuremetermode"}},
        {kEdsPropID_AFMode, Value::AFMode, {"focusmode"}},
        {kEdsPropID_Av, Value::Aperture, {"aperture", "f-number"}},
        {kEdsPropID_Tv, Value::ShutterSpeed, {"shutterspeed"}},
        {kEdsPropID_ExposureCompensation, Value::ExposureComp, {"exposurecompensation"}},
        {kEdsPropID_AvailableShots, Value::Number, {"availableshots"}},
        {kEdsPropID_Evf_OutputDevice, Value::EvfOutput, {"output"}},
        {kEdsPropID_Evf_Mode, Value::EvfMode, {"evfmode"}},
        {kEdsPropID_Evf_Zoom, Value::Zoom, {"eoszoom"}},
    };
    return maps;
}

const PropertyMap* propertyMap(EdsPropertyID id)
{
    for (const PropertyMap& m : propertyMaps())
        if (m.id == id)
            return &m;
    return nullptr;
}

std::optional<uint32_t> codeOfText(Value value, std::string_view text)
{
    if (const std::vector<Named>* table = tableOf(value))
        return named(*table, text);
    switch (value) {
    case Value::Aperture: {
        std::string t = trimmed(text);
        if (t.rfind("f/", 0) == 0 || t.rfind("F/", 0) == 0)
            t = t.substr(2);
        const auto v = decimal(t);
        const auto k = v ? nearest(kApertures, *v, 1.04) : std::nullopt;
        return k ? std::optional<uint32_t>(third(8, *k)) : std::nullopt;
    }
    case Value::ShutterSpeed: {
        if (equalNoCase(trimmed(text), "bulb"))
            return 0x0Cu;
        const auto v = number(text);
        const auto k = v ? nearest(kShutter, *v, 1.09) : std::nullopt;
        return k ? std::optional<uint32_t>(third(16, *k)) : std::nullopt;
    }
    case Value::Iso: {
        if (equalNoCase(trimmed(text), "Auto"))
            return 0u;
        const auto v = decimal(text);
        const auto k = v ? nearest(kIsos, *v, 1.03) : std::nullopt;
        return k ? std::optional<uint32_t>(third(0x40, *k)) : std::nullopt;
    }
    case Value::ExposureComp: {
        const auto v = number(text);
        return v ? exposureCompCode(*v) : std::nullopt;
    }
    case Value::ImageQuality: return qualityCode(text);
    case Value::Battery: return battery(text);
    case Value::Zoom:
    case Value::Number: {
        const auto v = decimal(text);
        if (!v || *v < 0 || *v > 4294967295.0 || *v != std::floor(*v))
            return std::nullopt;
        return uint32_t(*v);
    }
    case Value::Shift: {
        const auto v = decimal(text);
        if (!v || *v < -2147483648.0 || *v > 2147483647.0 || *v != std::floor(*v))
            return std::nullopt;
        return uint32_t(int32_t(*v));
    }
    default: return std::nullopt;
    }
}

std::optional<std::string> textOfCode(Value value, uint32_t code,
                                      const std::vector<std::string>& choices)
{
    if (choices.empty())
        return ownText(value, code);
    // The table's own text when the widget offers it, else any choice that reads as the code.
    if (const auto own = ownText(value, code))
        for (const std::string& c : choices)
            if (equalNoCase(trimmed(c), *own))
                return c;
    for (const std::string& c : choices)
        if (codeOfText(value, c) == code)
            return c;
    return std::nullopt;
}

std::optional<std::string> lensDriveText(int32_t param)
{
    const auto drive = edsobj::lensDriveOf(param);
    if (!drive)
        return std::nullopt;
    return std::string(drive->farther ? "Far " : "Near ") + std::to_string(drive->lensStep);
}

}  // namespace gp2
