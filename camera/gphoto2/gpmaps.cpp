/*
 * Translates between libgphoto2 widget texts and the library's numeric property codes.
 * propertyMaps ties each property ID to a value kind and the widget names it may have. codeOfText
 * reads a widget's text as a code, either through a name table (English labels matched
 * case-insensitively, or libgphoto2's own translation of them) or by parsing numbers and fractions
 * and snapping them to the nearest nominal stop. textOfCode goes the other way, preferring the
 * widget's own choice that reads as the code. The lens-drive helpers turn a drive parameter into
 * the label, text or range amount a focus widget takes.
 */
#include "camera/gphoto2/gpmaps.h"

#include "camera/library/edscommands.h"

#include <libintl.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

namespace gp2 {

namespace {

// A widget label and its code. A table may list several labels for one code; named returns the
// code of the first label that matches.
struct Named {
    const char* text;
    uint32_t code;
};

// Nominal values and their codes, the library's third stops first: a text that reads as two
// codes (Canon EOS's "4.5" of a third and of a half stop) takes the third stop.
struct Stop {
    // Compared by log ratio in nearest, so every value must be positive.
    double value;
    uint32_t code;
};

// f-numbers: third stops from 1.0 (code 0x08) to 91 (0x70), then the half stops (+4 a stop).
const Stop kApertures[] = {
    {1.0, 0x08}, {1.1, 0x0B}, {1.2, 0x0D}, {1.4, 0x10}, {1.6, 0x13}, {1.8, 0x15}, {2.0, 0x18},
    {2.2, 0x1B}, {2.5, 0x1D}, {2.8, 0x20}, {3.2, 0x23}, {3.5, 0x25}, {4.0, 0x28}, {4.5, 0x2B},
    {5.0, 0x2D}, {5.6, 0x30}, {6.3, 0x33}, {7.1, 0x35}, {8.0, 0x38}, {9.0, 0x3B}, {10, 0x3D},
    {11, 0x40}, {13, 0x43}, {14, 0x45}, {16, 0x48}, {18, 0x4B}, {20, 0x4D}, {22, 0x50}, {25, 0x53},
    {29, 0x55}, {32, 0x58}, {36, 0x5B}, {40, 0x5D}, {45, 0x60}, {51, 0x63}, {57, 0x65}, {64, 0x68},
    {72, 0x6B}, {81, 0x6D}, {91, 0x70},
    {1.2, 0x0C}, {1.8, 0x14}, {2.5, 0x1C}, {3.5, 0x24}, {4.5, 0x2C}, {6.7, 0x34}, {9.5, 0x3C},
    {13, 0x44}, {19, 0x4C}, {27, 0x54}, {38, 0x5C}, {54, 0x64}, {76, 0x6C},
    {1.7, 0x14}, {2.4, 0x1C}, {3.3, 0x24}, {4.8, 0x2C}};  // Nikon's names of four half stops
// Seconds: third stops from 30 s (code 0x10) to 1/16000 (0xA8), then the half stops to 1/8000.
const Stop kShutter[] = {
    {30, 0x10}, {25, 0x13}, {20, 0x15}, {15, 0x18}, {13, 0x1B}, {10, 0x1D}, {8, 0x20}, {6, 0x23},
    {5, 0x25}, {4, 0x28}, {3.2, 0x2B}, {2.5, 0x2D}, {2, 0x30}, {1.6, 0x33}, {1.3, 0x35}, {1, 0x38},
    {0.8, 0x3B}, {0.6, 0x3D}, {0.5, 0x40}, {0.4, 0x43}, {0.3, 0x45}, {1 / 4., 0x48},
    {1 / 5., 0x4B}, {1 / 6., 0x4D}, {1 / 8., 0x50}, {1 / 10., 0x53}, {1 / 13., 0x55},
    {1 / 15., 0x58}, {1 / 20., 0x5B}, {1 / 25., 0x5D}, {1 / 30., 0x60}, {1 / 40., 0x63},
    {1 / 50., 0x65}, {1 / 60., 0x68}, {1 / 80., 0x6B}, {1 / 100., 0x6D}, {1 / 125., 0x70},
    {1 / 160., 0x73}, {1 / 200., 0x75}, {1 / 250., 0x78}, {1 / 320., 0x7B}, {1 / 400., 0x7D},
    {1 / 500., 0x80}, {1 / 640., 0x83}, {1 / 800., 0x85}, {1 / 1000., 0x88}, {1 / 1250., 0x8B},
    {1 / 1600., 0x8D}, {1 / 2000., 0x90}, {1 / 2500., 0x93}, {1 / 3200., 0x95}, {1 / 4000., 0x98},
    {1 / 5000., 0x9B}, {1 / 6400., 0x9D}, {1 / 8000., 0xA0}, {1 / 10000., 0xA3},
    {1 / 12800., 0xA5}, {1 / 16000., 0xA8},
    {20, 0x14}, {10, 0x1C}, {6, 0x24}, {3, 0x2C}, {1.5, 0x34}, {0.7, 0x3C}, {0.3, 0x44},
    {1 / 6., 0x4C}, {1 / 10., 0x54}, {1 / 20., 0x5C}, {1 / 45., 0x64}, {1 / 90., 0x6C},
    {1 / 180., 0x74}, {1 / 350., 0x7C}, {1 / 750., 0x84}, {1 / 1500., 0x8C}, {1 / 3000., 0x94},
    {1 / 6000., 0x9C},
    {1 / 3., 0x45}};  // the exact 1/3 s a body may give for the nominal 0.3 s
// ISO speeds: third stops from 50 (code 0x40) to 80000, then the whole stops to 819200 and
// Canon's low speeds.
const Stop kIsos[] = {
    {50, 0x40}, {64, 0x43}, {80, 0x45}, {100, 0x48}, {125, 0x4B}, {160, 0x4D}, {200, 0x50},
    {250, 0x53}, {320, 0x55}, {400, 0x58}, {500, 0x5B}, {640, 0x5D}, {800, 0x60}, {1000, 0x63},
    {1250, 0x65}, {1600, 0x68}, {2000, 0x6B}, {2500, 0x6D}, {3200, 0x70}, {4000, 0x73},
    {5000, 0x75}, {6400, 0x78}, {8000, 0x7B}, {10000, 0x7D}, {12800, 0x80}, {16000, 0x83},
    {20000, 0x85}, {25600, 0x88}, {32000, 0x8B}, {40000, 0x8D}, {51200, 0x90}, {64000, 0x93},
    {80000, 0x95}, {102400, 0x98}, {204800, 0xA0}, {409600, 0xA8}, {819200, 0xB0},
    {6, 0x28}, {12, 0x30}, {25, 0x38}};
// Texts for kShutter's entries at the same index, up to the half stop 1/6000. ownText walks only
// this many entries, so the final exact 1/3 s entry never gives a text and code 0x45 reads back as
// "0.3".
const char* const kShutterTexts[] = {
    "30", "25", "20", "15", "13", "10", "8", "6", "5", "4", "3.2", "2.5", "2", "1.6", "1.3", "1",
    "0.8", "0.6", "0.5", "0.4", "0.3", "1/4", "1/5", "1/6", "1/8", "1/10", "1/13", "1/15", "1/20",
    "1/25", "1/30", "1/40", "1/50", "1/60", "1/80", "1/100", "1/125", "1/160", "1/200", "1/250",
    "1/320", "1/400", "1/500", "1/640", "1/800", "1/1000", "1/1250", "1/1600", "1/2000", "1/2500",
    "1/3200", "1/4000", "1/5000", "1/6400", "1/8000", "1/10000", "1/12800", "1/16000",
    "20", "10", "6", "3", "1.5", "0.7", "0.3", "1/6", "1/10", "1/20", "1/45", "1/90", "1/180",
    "1/350", "1/750", "1/1500", "1/3000", "1/6000"};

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
    {"Custom Whitebalance: PC-3", 12}, {"Manual 2", 15}, {"Manual 3", 16}, {"Manual 4", 18},
    {"Manual 5", 19}, {"Custom Whitebalance: PC-4", 20}, {"Custom Whitebalance: PC-5", 21},
    {"AWB White", 23},
    {"Automatic", 0}, {"Shade", 8}, {"Custom", 6}, {"Preset", 6}};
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
    {"One Shot", 0}, {"AI Servo", 1}, {"AI Focus", 2}, {"Manual", 3},
    {"AF-S", 0}, {"AF-C", 1}, {"AF-A", 2}};
const std::vector<Named> kSaveTo = {{"Internal RAM", kEdsSaveTo_Host},
                                    {"Memory card", kEdsSaveTo_Camera}};
const std::vector<Named> kEvfOutputs = {
    {"Off", 0}, {"TFT", kEdsEvfOutputDevice_TFT}, {"PC", kEdsEvfOutputDevice_PC},
    {"TFT + PC", kEdsEvfOutputDevice_TFT | kEdsEvfOutputDevice_PC}};
const std::vector<Named> kEvfModes = {{"0", 0}, {"1", 1}};
// The levels the callers tell apart: 80 normal, 49 half, 9 low, 0xFF on mains.
const std::vector<Named> kBatteryTexts = {{"Full", 80}, {"Low", 9}, {"AC", 0xFF}};

// The cast to unsigned char keeps isspace defined for bytes above 0x7F, such as those of UTF-8
// translations.
std::string trimmed(std::string_view text)
{
    size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1])))
        --e;
    return std::string(text.substr(b, e - b));
}

// Folds case only for single-byte letters; texts of different length never match.
bool equalNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x))
                   == std::tolower(static_cast<unsigned char>(y));
           });
}

// libgphoto2 translates its labels in its own text domain with the process's locale (a Polish
// desktop's "Wewnętrzny RAM" for "Internal RAM"): a widget text is the English label or its
// translation there, looked up the same way, so the process's locale is left as it is.
constexpr const char* kGphoto2Domain = "libgphoto2-6";

// The trimmed English label matches case-insensitively. A translation counts only when the domain
// has one (dgettext returns a different string), and then it must match exactly, case included.
bool isLabel(std::string_view text, const char* label)
{
    const std::string t = trimmed(text);
    if (equalNoCase(t, label))
        return true;
    const char* translated = dgettext(kGphoto2Domain, label);
    return std::strcmp(translated, label) != 0 && t == trimmed(translated);
}

// Linear search where the first matching entry wins; a text no label matches, including an empty
// one, gives nullopt.
std::optional<uint32_t> named(const std::vector<Named>& table, std::string_view text)
{
    for (const Named& n : table)
        if (isLabel(text, n.text))
            return n.code;
    return std::nullopt;
}

// A plain decimal number, the whole text: "5.6", "-0.3", "+2"; the decimal mark a point or a
// comma, as libgphoto2 prints its numbers in the process's numeric locale ("f/5,6").
std::optional<double> decimal(std::string_view text)
{
    // Only one leading '+' is dropped. A second '+', more than one separator ("1.234,5"), trailing
    // text or an exponent (fixed format) all give nullopt. For example, " 5,6 " reads as 5.6, and
    // "-0.3" keeps its sign because from_chars accepts a leading minus.
    std::string t = trimmed(text);
    if (!t.empty() && t[0] == '+')
        t.erase(0, 1);
    if (t.empty() || t[0] == '+' || std::count(t.begin(), t.end(), ',') + std::count(t.begin(), t.end(), '.') > 1)
        return std::nullopt;
    std::replace(t.begin(), t.end(), ',', '.');
    double v = 0;
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::fixed);
    if (error != std::errc() || end != t.data() + t.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// A number with `decimals` digits after a point, whatever the numeric locale.
std::string decimalText(double v, int decimals)
{
    // to_chars ignores the locale, so 5.6 with one decimal gives "5.6".
    char buf[32];
    const auto [end, error] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    return error == std::errc() ? std::string(buf, end) : std::string();
}

// "1/125", "+1 1/3", "-2/3", "2.5", "0.0100s" (a trailing unit "s" allowed).
std::optional<double> number(std::string_view text)
{
    // A trailing 's' or 'S' is cut first, so "0.0100s" reads as the plain decimal 0.01. Otherwise
    // the text must be an optional sign, an optional non-negative whole part followed by a space,
    // and a fraction: "+1 1/3" gives 1.333 and "-2/3" gives -0.667. A zero or negative
    // denominator, a negative numerator or no slash gives nullopt.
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

// The code of the nominal value nearest to v, within `tolerance` (a ratio); the first of equals.
template <size_t N>
std::optional<uint32_t> nearest(const Stop (&stops)[N], double v, double tolerance)
{
    // Zero, negative and NaN values never match.
    if (!(v > 0))
        return std::nullopt;
    std::optional<uint32_t> best;
    // Distance is |log(v / value)|, so a tolerance of 1.04 admits values within 4% either way; the
    // 1e-9 lets a value exactly at the tolerance still match.
    double bestDistance = std::log(tolerance) + 1e-9;
    for (const Stop& s : stops) {
        const double d = std::fabs(std::log(v / s.value));
        // A later stop must be closer by more than 1e-9 to replace the best, so the first of
        // equals wins. For example, 4.5 matches both 0x2B and 0x2C at distance 0 and gives the
        // third stop 0x2B.
        if (d < bestDistance - 1e-9) {
            best = s.code;
            bestDistance = d;
        }
    }
    return best;
}

std::optional<uint32_t> exposureCompCode(double ev)
{
    // Splits |ev| into whole stops and a fraction snapped to 0, 1/3, 1/2 or 2/3 (step 0, 3, 4 or 5
    // eighths). The +0.09 in floor lets 0.95 round up to one whole stop with a fraction of -0.05.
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
    // The code is 8 per stop plus the step, with negatives as the byte's two's complement. For
    // example, -1.333 gives whole 1, step 3, code 11, and 0x100 - 11 = 0xF5. More than five whole
    // stops give nullopt.
    const uint32_t code = 8u * uint32_t(whole) + step;
    return ev < 0 ? (0x100u - code) & 0xFFu : code;
}

// size: 0 large, 1 medium, 2 small; compression: 2 normal, 3 fine; type 1 JPEG, 6 RAW.
std::optional<uint32_t> jpegPart(std::string_view text)
{
    // Accepts only the exact, case-sensitive English forms "<Large|Medium|Small> <Fine|Normal>
    // JPEG". For example, "Large Fine JPEG" packs to 0x13 and "Small Normal JPEG" to 0x212.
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
    // "RAW + Small Normal JPEG" puts the JPEG part 0x212 in the low half, giving 0x00640212. A
    // JPEG alone is shifted up, so "Large Fine JPEG" gives 0x0013FF0F. A translated or any other
    // text gives nullopt.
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
    // Labels are tried first. Otherwise a percentage from 0 to 100 collapses to one of three
    // levels: "72%" gives 80, "40%" gives 49, and "25%" gives 9, since only values above 25 count
    // as half.
    if (const auto n = named(kBatteryTexts, text))
        return n;
    std::string t = trimmed(text);
    if (t.empty() || t.back() != '%')
        return std::nullopt;
    t.pop_back();
    const auto v = decimal(t);
    if (!v || *v < 0 || *v > 100)
        return std::nullopt;
    return *v > 50 ? 80u : *v > 25 ? 49u : 9u;
}

// nullptr sends codeOfText and ownText to their numeric handling.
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
    // With a table, the first entry carrying the code wins, so AE mode 0 writes "P", not
    // "Program".
    if (const std::vector<Named>* table = tableOf(value)) {
        for (const Named& n : *table)
            if (n.code == code)
                return std::string(n.text);
        return std::nullopt;
    }
    switch (value) {
    case Value::Aperture:
        // The first entry with the code wins, so 0x14 writes the half stop 1.8 rather than Nikon's
        // 1.7. Values below 10 get one decimal ("5.6"), others none ("11").
        for (const Stop& s : kApertures)
            if (s.code == code)
                return decimalText(s.value, s.value < 10 ? 1 : 0);
        return std::nullopt;
    case Value::ShutterSpeed:
        // Codes 0x0C and 4 both write "bulb", while codeOfText reads bulb back as 0x0C.
        if (code == 0x0C || code == 4)
            return std::string("bulb");
        for (size_t k = 0; k < std::size(kShutterTexts); ++k)
            if (kShutter[k].code == code)
                return std::string(kShutterTexts[k]);
        return std::nullopt;
    case Value::Iso:
        if (code == 0)
            return std::string("Auto");
        for (const Stop& s : kIsos)
            if (s.code == code)
                return decimalText(s.value, 0);
        return std::nullopt;
    case Value::ExposureComp: {
        // The low byte, read as signed, gives eighths of a stop. For example, 0xF5 = -11 gives one
        // whole stop and step 3, "-1 1/3". Below one stop the leading space is dropped, so 3 gives
        // "+1/3". Higher bits, or a step other than 0, 3, 4 or 5, give nullopt.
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
    // Shift codes hold a signed value, so 0xFFFFFFFD writes "-3".
    case Value::Shift:
        return std::to_string(int32_t(code));
    default:
        return std::nullopt;
    }
}

}  // namespace

// Built once on first use. Each entry ties a property ID to its value kind and the widget names it
// may appear under; only the white balance shift has a second name list, for its second axis.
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
        // Nikon's exact fractions ("1/3000") before the generic exposure time's four decimals
        // ("0.0003s", 1/3000 and 1/3200 alike); Canon EOS bodies have the first only
        {kEdsPropID_Tv, Value::ShutterSpeed, {"shutterspeed2", "shutterspeed"}},
        {kEdsPropID_ExposureCompensation, Value::ExposureComp, {"exposurecompensation"}},
        {kEdsPropID_AvailableShots, Value::Number, {"availableshots"}},
        {kEdsPropID_Evf_OutputDevice, Value::EvfOutput, {"output"}},
        {kEdsPropID_Evf_Mode, Value::EvfMode, {"evfmode"}},
        {kEdsPropID_Evf_Zoom, Value::Zoom, {"eoszoom"}},
    };
    return maps;
}

// The returned pointer points into the static maps and stays valid; an unmapped ID gives nullptr.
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
        // After the prefix, the number must lie within 4% of a nominal f-number. "f/5,6" gives 5.6
        // and code 0x30, while "f/5.9" is 5.4% off 5.6 and 6.8% off 6.3, so it gives nullopt.
        std::string t = trimmed(text);
        if (t.rfind("f/", 0) == 0 || t.rfind("F/", 0) == 0)
            t = t.substr(2);
        const auto v = decimal(t);
        return v ? nearest(kApertures, *v, 1.04) : std::nullopt;
    }
    case Value::ShutterSpeed: {
        // Bulb is checked before parsing. Under the 9% tolerance, "1/3000" matches its exact half
        // stop 0x94, while the four-decimal "0.0003s" lies 4.2% from 1/3200 and 11% from 1/3000,
        // so it gives 0x95.
        if (isLabel(text, "bulb") || isLabel(text, "Bulb"))
            return 0x0Cu;
        const auto v = number(text);
        return v ? nearest(kShutter, *v, 1.09) : std::nullopt;
    }
    case Value::Iso: {
        // Numbers must be within 3% of a nominal speed; for example, "3200" gives 0x70.
        if (isLabel(text, "Auto"))
            return 0u;
        const auto v = decimal(text);
        return v ? nearest(kIsos, *v, 1.03) : std::nullopt;
    }
    case Value::ExposureComp: {
        const auto v = number(text);
        return v ? exposureCompCode(*v) : std::nullopt;
    }
    case Value::ImageQuality: return qualityCode(text);
    case Value::Battery: return battery(text);
    case Value::Zoom:
    case Value::Number: {
        // A whole number in the uint32 range; fractions and negatives give nullopt.
        const auto v = decimal(text);
        if (!v || *v < 0 || *v > 4294967295.0 || *v != std::floor(*v))
            return std::nullopt;
        return uint32_t(*v);
    }
    case Value::Shift: {
        // A signed 32-bit whole number stored as its two's complement; for example, "-3" gives
        // 0xFFFFFFFD.
        const auto v = decimal(text);
        if (!v || *v < -2147483648.0 || *v > 2147483647.0 || *v != std::floor(*v))
            return std::nullopt;
        return uint32_t(int32_t(*v));
    }
    default: return std::nullopt;
    }
}

// Returns 0 for the battery and all bits set for every other kind.
uint32_t unknownCode(Value value)
{
    return value == Value::Battery ? 0u : 0xFFFFFFFFu;
}

std::optional<std::string> textOfCode(Value value, uint32_t code,
                                      const std::vector<std::string>& choices)
{
    // Without choices, the own text is written as is. With choices, the widget's own string,
    // untrimmed and in its own case, is returned; a code that no choice reads as gives nullopt.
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

std::optional<double> decimalOf(std::string_view text)
{
    return decimal(text);
}

std::optional<std::string> lensDriveText(int32_t param)
{
    // The form a text widget takes, direction then step, such as "Far 2"; a parameter lensDriveOf
    // rejects gives nullopt.
    const auto drive = edsobj::lensDriveOf(param);
    if (!drive)
        return std::nullopt;
    return std::string(drive->farther ? "Far " : "Near ") + std::to_string(drive->lensStep);
}

std::optional<std::string> lensDriveChoice(int32_t param, const std::vector<std::string>& choices)
{
    // Tries the requested step first, then each smaller one. For example, a widget offering only
    // "Near 1" and "Near 2" takes "Near 2" for a step-3 request.
    const auto drive = edsobj::lensDriveOf(param);
    if (!drive)
        return std::nullopt;
    // libgphoto2 reads the value back against its own translation of the label.
    for (int step = drive->lensStep; step >= 1; --step) {
        const std::string label = std::string(drive->farther ? "Far " : "Near ") + std::to_string(step);
        for (const std::string& c : choices)
            if (isLabel(c, label.c_str()))
                return c;
    }
    return std::nullopt;
}

std::optional<float> lensDriveAmount(int32_t param, float min, float max, float increment)
{
    const auto drive = edsobj::lensDriveOf(param);
    if (!drive)
        return std::nullopt;
    // Motor pulses of a Nikon body's drive: a fine, a middle and a coarse step of the lens.
    static constexpr float kPulses[] = {10, 100, 1000};
    // lensStep picks 10, 100 or 1000 pulses. With an increment, the amount is rounded to a
    // multiple of it and kept at least one increment, so 100 with increment 3 becomes 33 × 3 = 99.
    float amount = kPulses[drive->lensStep - 1];
    if (increment > 0)
        amount = std::max(increment, std::round(amount / increment) * increment);
    // An empty or NaN range gives nullopt. After clamping, a value that lost its direction (a near
    // drive on a range starting at 0) also gives nullopt.
    if (!(min <= max))
        return std::nullopt;
    const float v = std::clamp(drive->farther ? amount : -amount, min, max);
    if (drive->farther ? !(v > 0) : !(v < 0))
        return std::nullopt;
    return v;
}

}  // namespace gp2
