// The libgphoto2 camera library's value tables: the library's codes and libgphoto2's widget
// texts, both ways, for the Canon EOS texts and the virtual camera's.
#ifdef VIMAGO_HAVE_GPHOTO2
#include "camera/gphoto2/gpmaps.h"

#include <gphoto2/gphoto2-widget.h>
#include <gtest/gtest.h>
#include <libintl.h>

#include <algorithm>
#include <clocale>
#include <cstring>

using namespace gp2;

namespace {

// One table row: a value kind, a widget text, and the code that text must read as; an empty code
// means codeOfText must reject the text, and the row then skips the round trip below.
struct Case {
    Value value;
    const char* text;
    std::optional<uint32_t> code;
};

const char* nameOf(Value v)
{
    // Indexed by the enumerator's integer value, so these names must stay in the same order as
    // Value's enumerators, twenty in all.
    static const char* names[] = {"Aperture", "ShutterSpeed", "Iso", "ExposureComp", "AEMode",
                                  "WhiteBalance", "PictureStyle", "ImageQuality", "DriveMode",
                                  "Metering", "AFMode", "SaveTo", "EvfOutput", "EvfMode", "Zoom",
                                  "Battery", "Number", "Shift", "Text", "DateTime"};
    // Only used to label failures; a Value beyond the twentieth name would index past the array.
    return names[int(v)];
}

// Text -> code, and for a known code the text given back among the same choices.
TEST(Gphoto2Maps, WidgetTextsAndCodesBothWays)
{
    // Rows cover both spellings of one setting: for example "5.6", "f/5.6" and "f/5,6" must all
    // read as 0x30, while near misses such as "f/5.3", "f/5,6,7" or "1/1100" must read as nothing.
    const Case cases[] = {
        // aperture: Canon EOS "5.6", the virtual camera's "f/5.6"
        {Value::Aperture, "5.6", 0x30}, {Value::Aperture, "f/5.6", 0x30},
        {Value::Aperture, "f/2.8", 0x20}, {Value::Aperture, "1.0", 0x08},
        {Value::Aperture, "f/22", 0x50}, {Value::Aperture, "91", 0x70},
        {Value::Aperture, "f/5.3", std::nullopt}, {Value::Aperture, "f/", std::nullopt},
        // half stops: Canon EOS's and Nikon's names; a comma as libgphoto2 prints in Polish
        {Value::Aperture, "6.7", 0x34}, {Value::Aperture, "9.5", 0x3C}, {Value::Aperture, "19", 0x4C},
        {Value::Aperture, "f/4.8", 0x2C}, {Value::Aperture, "f/3.3", 0x24},
        {Value::Aperture, "f/5,6", 0x30}, {Value::Aperture, "f/6,7", 0x34},
        {Value::Aperture, "f/5,6,7", std::nullopt},
        {Value::Aperture, "wide", std::nullopt},
        // shutter speed: Canon EOS texts and the virtual camera's seconds
        {Value::ShutterSpeed, "30", 0x10}, {Value::ShutterSpeed, "20", 0x15},
        {Value::ShutterSpeed, "25", 0x13}, {Value::ShutterSpeed, "1/100", 0x6D},
        {Value::ShutterSpeed, "1/4000", 0x98}, {Value::ShutterSpeed, "1/16000", 0xA8},
        {Value::ShutterSpeed, "bulb", 0x0C}, {Value::ShutterSpeed, "0.3", 0x45},
        {Value::ShutterSpeed, "1.0000s", 0x38}, {Value::ShutterSpeed, "0.0100s", 0x6D},
        {Value::ShutterSpeed, "0.0012s", 0x85}, {Value::ShutterSpeed, "0.0001s", 0xA3},
        {Value::ShutterSpeed, "auto", std::nullopt}, {Value::ShutterSpeed, "1/0", std::nullopt},
        // half stops, never their third-stop neighbours
        {Value::ShutterSpeed, "1/90", 0x6C}, {Value::ShutterSpeed, "1/45", 0x64},
        {Value::ShutterSpeed, "1/750", 0x84}, {Value::ShutterSpeed, "1/800", 0x85},
        {Value::ShutterSpeed, "1/3000", 0x94}, {Value::ShutterSpeed, "1/3200", 0x95},
        {Value::ShutterSpeed, "1/6000", 0x9C}, {Value::ShutterSpeed, "0.7", 0x3C},
        {Value::ShutterSpeed, "0.3333s", 0x45}, {Value::ShutterSpeed, "0,0100s", 0x6D},
        {Value::ShutterSpeed, "0,0013s", 0x84}, {Value::ShutterSpeed, "1/1100", std::nullopt},
        // ISO
        {Value::Iso, "Auto", 0x00}, {Value::Iso, "100", 0x48}, {Value::Iso, "3200", 0x70},
        {Value::Iso, "6400", 0x78}, {Value::Iso, "25600", 0x88}, {Value::Iso, "150", std::nullopt},
        {Value::Iso, "32000", 0x8B}, {Value::Iso, "51200", 0x90}, {Value::Iso, "102400", 0x98},
        {Value::Iso, "409600", 0xA8}, {Value::Iso, "819200", 0xB0}, {Value::Iso, "140", std::nullopt},
        {Value::Iso, "1100", std::nullopt}, {Value::Iso, "150000", std::nullopt},
        // exposure compensation: Canon's "+1 1/3", the virtual camera's halves
        {Value::ExposureComp, "0", 0x00}, {Value::ExposureComp, "+1 1/3", 0x0B},
        {Value::ExposureComp, "-1/3", 0xFD}, {Value::ExposureComp, "+2/3", 0x05},
        {Value::ExposureComp, "-3", 0xE8}, {Value::ExposureComp, "2.5", 0x14},
        {Value::ExposureComp, "-0.5", 0xFC}, {Value::ExposureComp, "0.3", 0x03},
        {Value::ExposureComp, "-1.6", 0xF3}, {Value::ExposureComp, "0.2", std::nullopt},
        {Value::ExposureComp, "-2,5", 0xEC}, {Value::ExposureComp, "-0,333", 0xFD},
        // the Canon EOS tables
        {Value::AEMode, "P", 0}, {Value::AEMode, "TV", 1}, {Value::AEMode, "AV", 2},
        {Value::AEMode, "Manual", 3}, {Value::AEMode, "Green", 9}, {Value::AEMode, "Flash Off", 15},
        {Value::AEMode, "Movie", std::nullopt},
        {Value::WhiteBalance, "Auto", 0}, {Value::WhiteBalance, "Daylight", 1},
        {Value::WhiteBalance, "Shadow", 8}, {Value::WhiteBalance, "Color Temperature", 9},
        {Value::WhiteBalance, "Custom Whitebalance: PC-2", 11},
        {Value::WhiteBalance, "AWB White", 23}, {Value::WhiteBalance, "Manual 2", 15},
        {Value::WhiteBalance, "Custom Whitebalance: PC-5", 21}, {Value::WhiteBalance, "Preset", 6},
        {Value::WhiteBalance, "Natural light auto", std::nullopt}, {Value::WhiteBalance, "Unknown 7", std::nullopt},
        {Value::PictureStyle, "Standard", 0x81}, {Value::PictureStyle, "Monochrome", 0x86},
        {Value::PictureStyle, "Fine detail", 0x88}, {Value::PictureStyle, "User defined 2", 0x22},
        {Value::PictureStyle, "Vivid", std::nullopt},
        {Value::ImageQuality, "Large Fine JPEG", 0x0013FF0F},
        {Value::ImageQuality, "Small Normal JPEG", 0x0212FF0F},
        {Value::ImageQuality, "RAW", 0x00640F0F},
        {Value::ImageQuality, "RAW + Large Fine JPEG", 0x00640013},
        {Value::ImageQuality, "RAW + Medium Normal JPEG", 0x00640112},
        {Value::ImageQuality, "mRAW", std::nullopt}, {Value::ImageQuality, "Tiny JPEG", std::nullopt},
        {Value::DriveMode, "Single", 0}, {Value::DriveMode, "Continuous", 1},
        {Value::DriveMode, "Timer 10 sec", 0x10}, {Value::DriveMode, "Timer 2 sec", 0x11},
        {Value::DriveMode, "Bracketing", std::nullopt},
        {Value::Metering, "Spot", 1}, {Value::Metering, "Evaluative", 3},
        {Value::Metering, "Partial", 4}, {Value::Metering, "Center-weighted average", 5},
        {Value::Metering, "Average", std::nullopt},
        {Value::AFMode, "One Shot", 0}, {Value::AFMode, "AI Servo", 1},
        {Value::AFMode, "AI Focus", 2}, {Value::AFMode, "Manual", 3},
        {Value::AFMode, "Tracking", std::nullopt},
        {Value::SaveTo, "Internal RAM", kEdsSaveTo_Host}, {Value::SaveTo, "Memory card", kEdsSaveTo_Camera},
        {Value::SaveTo, "Both", std::nullopt},
        {Value::EvfOutput, "Off", 0}, {Value::EvfOutput, "TFT", 1}, {Value::EvfOutput, "PC", 2},
        {Value::EvfOutput, "TFT + PC", 3}, {Value::EvfOutput, "TV", std::nullopt},
        {Value::EvfMode, "1", 1}, {Value::EvfMode, "0", 0}, {Value::EvfMode, "2", std::nullopt},
        {Value::Zoom, "5", 5}, {Value::Zoom, "x5", std::nullopt},
        // battery: the virtual camera's "50%", Canon EOS's levels; the callers' three levels
        {Value::Battery, "50%", 49}, {Value::Battery, "100%", 80}, {Value::Battery, "75%", 80},
        {Value::Battery, "25%", 9}, {Value::Battery, "Low", 9}, {Value::Battery, "Full", 80},
        {Value::Battery, "Unknown value", std::nullopt}, {Value::Battery, "150%", std::nullopt},
        {Value::Battery, "50,0%", 49},
        {Value::Number, "312", 312}, {Value::Number, "-1", std::nullopt},
        {Value::Number, "", std::nullopt},
        // white balance shift steps, Canon EOS's "-9" .. "9"
        {Value::Shift, "-9", uint32_t(-9)}, {Value::Shift, "0", 0}, {Value::Shift, "+3", 3},
        {Value::Shift, "9", 9}, {Value::Shift, "1.5", std::nullopt}, {Value::Shift, "A3", std::nullopt},
    };
    // Each row runs independently; EXPECT keeps going after a mismatch, so one run reports every
    // failing text.
    for (const Case& c : cases) {
        // Labels any failure with the kind and text, e.g. `ShutterSpeed "1/90"`, because the loop
        // body alone cannot tell the rows apart.
        SCOPED_TRACE(std::string(nameOf(c.value)) + " \"" + c.text + "\"");
        // Both sides are optionals, so a text expected to be unknown passes only when codeOfText
        // returns no code at all.
        EXPECT_EQ(codeOfText(c.value, c.text), c.code);
        if (!c.code)
            continue;
        // Written to a widget offering this text among others, the code picks this text back.
        const std::vector<std::string> choices = {"some other text", c.text};
        // The decoy choice comes first, so textOfCode must pick the choice by its code rather than
        // by its position; for "1/800" the code 0x85 must return "1/800", not the decoy.
        const auto back = textOfCode(c.value, *c.code, choices);
        ASSERT_TRUE(back.has_value());
        // Codes are compared rather than strings, so the check passes for any returned choice that
        // reads back as the same code.
        EXPECT_EQ(codeOfText(c.value, *back), c.code);
    }
}

// A code no choice reads as has no text; a widget without choices gets the table's own text.
TEST(Gphoto2Maps, CodesWithoutAText)
{
    const std::vector<std::string> nikonApertures = {"f/2.8", "f/4", "f/5.6"};
    // Only the offered choices can be returned, in their own spelling: 0x30 finds "f/5.6", while
    // 0x50, which the table gives as 22, has no choice here and yields nothing.
    EXPECT_EQ(textOfCode(Value::Aperture, 0x30, nikonApertures), std::optional<std::string>("f/5.6"));
    EXPECT_EQ(textOfCode(Value::Aperture, 0x50, nikonApertures), std::nullopt);  // f/22
    // These second counts mirror the virtual camera's shutter texts; 0x10 reads as "30" in the
    // table, and no choice here reads as it.
    const std::vector<std::string> seconds = {"1.0000s", "0.0100s", "0.0012s"};
    EXPECT_EQ(textOfCode(Value::ShutterSpeed, 0x6D, seconds), std::optional<std::string>("0.0100s"));
    EXPECT_EQ(textOfCode(Value::ShutterSpeed, 0x10, seconds), std::nullopt);
    // without choices: the Canon EOS text
    EXPECT_EQ(textOfCode(Value::Aperture, 0x30, {}), std::optional<std::string>("5.6"));
    EXPECT_EQ(textOfCode(Value::Aperture, 0x50, {}), std::optional<std::string>("22"));
    EXPECT_EQ(textOfCode(Value::ShutterSpeed, 0x6D, {}), std::optional<std::string>("1/100"));
    // Code 4 also gives "bulb", while the text "bulb" reads as 0x0C, so text to code to text is
    // not one-to-one for every code.
    EXPECT_EQ(textOfCode(Value::ShutterSpeed, 4, {}), std::optional<std::string>("bulb"));
    // Negative compensation codes come out in the Canon form with a sign and a fraction; 0x07 lies
    // between table steps and has no text.
    EXPECT_EQ(textOfCode(Value::ExposureComp, 0xF5, {}), std::optional<std::string>("-1 1/3"));
    EXPECT_EQ(textOfCode(Value::ExposureComp, 0x03, {}), std::optional<std::string>("+1/3"));
    EXPECT_EQ(textOfCode(Value::ExposureComp, 0x07, {}), std::nullopt);
    EXPECT_EQ(textOfCode(Value::Iso, 0, {}), std::optional<std::string>("Auto"));
    // White balance 7 has no text, matching the rows where "Unknown 7" reads as nothing.
    EXPECT_EQ(textOfCode(Value::WhiteBalance, 7, {}), std::nullopt);
    EXPECT_EQ(textOfCode(Value::AEMode, 3, {}), std::optional<std::string>("Manual"));
    // the Canon text is preferred to the generic one of the same code
    EXPECT_EQ(textOfCode(Value::AEMode, 3, {"M", "Manual"}), std::optional<std::string>("Manual"));
    // The Canon text wins only when it is offered; with {"P", "M"} the generic "M" is the choice
    // that reads as 3, so it is returned.
    EXPECT_EQ(textOfCode(Value::AEMode, 3, {"P", "M"}), std::optional<std::string>("M"));
    // half stops have texts of their own; a point whatever the numeric locale
    EXPECT_EQ(textOfCode(Value::Aperture, 0x34, {}), std::optional<std::string>("6.7"));
    // Half-stop codes have their own texts, separate from their third-stop neighbours: 0x84 is
    // "1/750" and 0x85 is "1/800".
    EXPECT_EQ(textOfCode(Value::ShutterSpeed, 0x84, {}), std::optional<std::string>("1/750"));
    // Both neighbours are offered, and code 0x85 must still pick "1/800" exactly, not the half
    // stop "1/750" next to it.
    EXPECT_EQ(textOfCode(Value::ShutterSpeed, 0x85, {"1/750", "1/800"}), std::optional<std::string>("1/800"));
    EXPECT_EQ(textOfCode(Value::Iso, 0x90, {}), std::optional<std::string>("51200"));
    // what a text the table does not know reads as: for the battery no level, never mains
    EXPECT_EQ(unknownCode(Value::Battery), 0u);
    EXPECT_EQ(unknownCode(Value::WhiteBalance), 0xFFFFFFFFu);
    // A comma is accepted as the decimal separator, but a space used as a thousands separator
    // makes the whole text unreadable.
    EXPECT_EQ(decimalOf("5,6"), std::optional<double>(5.6));
    EXPECT_EQ(decimalOf("1 000"), std::nullopt);
}

// Nine parameters are checked: 1 to 3 and 0x8001 to 0x8003 map to "Near n" and "Far n"; the others
// bracket both ranges from either side.
TEST(Gphoto2Maps, LensDriveTexts)
{
    const std::pair<int32_t, const char*> cases[] = {
        {1, "Near 1"}, {2, "Near 2"}, {3, "Near 3"},
        {0x8001, "Far 1"}, {0x8002, "Far 2"}, {0x8003, "Far 3"}};
    for (const auto& [param, text] : cases)
        EXPECT_EQ(lensDriveText(param), std::optional<std::string>(text)) << param;
    // 0x10001 shows that bits above the low sixteen are not ignored; if they were, it would read
    // as "Near 1".
    for (int32_t bad : {0, 4, 0x8000, 0x8004, 0x10001})
        EXPECT_EQ(lensDriveText(bad), std::nullopt) << bad;
}

// Every property with widgets names the Canon EOS widget first; the shutter speed prefers
// Nikon's exact fractions, a widget no Canon EOS body has.
TEST(Gphoto2Maps, PropertiesAndTheirWidgets)
{
    // Each pair is a property and the widget name that must come first in its list; Tree::widgetOf
    // tries the names in that order.
    const std::pair<EdsPropertyID, const char*> firsts[] = {
        {kEdsPropID_Av, "aperture"}, {kEdsPropID_Tv, "shutterspeed2"}, {kEdsPropID_ISOSpeed, "iso"},
        {kEdsPropID_ExposureCompensation, "exposurecompensation"},
        {kEdsPropID_AEMode, "autoexposuremode"}, {kEdsPropID_WhiteBalance, "whitebalance"},
        {kEdsPropID_PictureStyle, "picturestyle"}, {kEdsPropID_ImageQuality, "imageformat"},
        {kEdsPropID_DriveMode, "drivemode"}, {kEdsPropID_MeteringMode, "meteringmode"},
        {kEdsPropID_AFMode, "focusmode"}, {kEdsPropID_OwnerName, "ownername"},
        {kEdsPropID_DateTime, "datetime"}, {kEdsPropID_BatteryLevel, "batterylevel"},
        {kEdsPropID_BodyIDEx, "eosserialnumber"}, {kEdsPropID_AvailableShots, "availableshots"},
        {kEdsPropID_SaveTo, "capturetarget"}, {kEdsPropID_Evf_OutputDevice, "output"},
        {kEdsPropID_Evf_Mode, "evfmode"}, {kEdsPropID_Evf_Zoom, "eoszoom"},
        {kEdsPropID_FirmwareVersion, "firmwareversion"},
        {kEdsPropID_WhiteBalanceShift, "whitebalanceadjusta"}};
    for (const auto& [id, widget] : firsts) {
        const PropertyMap* map = propertyMap(id);
        ASSERT_NE(map, nullptr) << id;
        // front() assumes a non-empty widget list, which the ASSERT above only partly guards: it
        // checks that the map exists, not that its list has entries.
        EXPECT_STREQ(map->widgets.front(), widget);
    }
    // The last names are the fallbacks for bodies without the Canon widget, e.g. the Canon tree
    // below has only "shutterspeed", which widgetOf reaches after "shutterspeed2" is not found.
    EXPECT_EQ(std::string(propertyMap(kEdsPropID_Av)->widgets.back()), "f-number");
    EXPECT_EQ(std::string(propertyMap(kEdsPropID_Tv)->widgets.back()), "shutterspeed");
    EXPECT_EQ(std::string(propertyMap(kEdsPropID_FirmwareVersion)->widgets.back()), "deviceversion");
    // the shift's second value, green-magenta
    ASSERT_FALSE(propertyMap(kEdsPropID_WhiteBalanceShift)->second.empty());
    EXPECT_STREQ(propertyMap(kEdsPropID_WhiteBalanceShift)->second.front(), "whitebalanceadjustb");
    EXPECT_TRUE(propertyMap(kEdsPropID_Av)->second.empty());
    // Properties with no widget mapping must return a null map, so callers have to test for null
    // before dereferencing.
    for (EdsPropertyID none : {kEdsPropID_FocusInfo, kEdsPropID_Evf_Histogram,
                               kEdsPropID_Evf_AFMode, kEdsPropID_Evf_DepthOfFieldPreview})
        EXPECT_EQ(propertyMap(none), nullptr) << none;
}

// ---- the settings of real bodies, as libgphoto2's widget tree holds them ----

// One setting as `gphoto2 --list-all-config` lists it: name, type, current value, choices.
struct Setting {
    const char* name;
    CameraWidgetType type;
    const char* current;
    // Defaults to empty for text widgets such as "batterylevel", which carry a value but no
    // choices.
    std::vector<const char*> choices = {};
};

// What the library reads of a property: the current value's code (none: the unknown code),
// and the codes of the choices in their order, each once.
struct Reading {
    EdsPropertyID id;
    // An empty value here means the current text is expected to read as the kind's unknownCode.
    std::optional<uint32_t> current;
    // Distinct codes in the order the choices first produce them; left empty where the widget has
    // no choices, as with the battery.
    std::vector<uint32_t> listed = {};
};

// A widget tree of the shape libgphoto2 builds, freed with the object.
class Tree {
public:
    // Builds a window root, one "Camera Settings" section under it, and one widget per setting
    // inside that section, so lookups must search below the root's direct children.
    explicit Tree(const std::vector<Setting>& settings)
    {
        gp_widget_new(GP_WIDGET_WINDOW, "Camera and Driver Configuration", &m_root);
        CameraWidget* section = nullptr;
        gp_widget_new(GP_WIDGET_SECTION, "Camera Settings", &section);
        gp_widget_append(m_root, section);
        for (const Setting& s : settings) {
            CameraWidget* w = nullptr;
            // The second argument of gp_widget_new is the widget's label; the name used for lookup
            // is set separately on the next line.
            gp_widget_new(s.type, s.name, &w);
            gp_widget_set_name(w, s.name);
            for (const char* c : s.choices)
                gp_widget_add_choice(w, c);
            // The value is set after the choices, in the same form as the choices themselves: a C
            // string.
            gp_widget_set_value(w, s.current);
            gp_widget_append(section, w);
        }
    }
    // Freeing the root also frees the section and every setting widget appended under it.
    ~Tree() { gp_widget_free(m_root); }
    // Copying is deleted so that two Tree objects never free the same root.
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    // The first of the property's widgets the body has, as the library looks for it.
    CameraWidget* widgetOf(const PropertyMap& map) const
    {
        // The first name the tree contains wins; for example, the Nikon tree has both
        // "shutterspeed2" and "shutterspeed", so Tv reads "1/90" from the former.
        for (const char* name : map.widgets) {
            CameraWidget* w = nullptr;
            if (gp_widget_get_child_by_name(m_root, name, &w) == GP_OK)
                return w;
        }
        // A null result tells the caller that the body has none of the property's widgets.
        return nullptr;
    }

private:
    CameraWidget* m_root = nullptr;
};

// Returns the choices in the widget's own order, which later sets the order of the listed codes.
std::vector<std::string> choicesOf(CameraWidget* w)
{
    std::vector<std::string> choices;
    for (int i = 0; i < gp_widget_count_choices(w); ++i) {
        const char* c = nullptr;
        gp_widget_get_choice(w, i, &c);
        choices.emplace_back(c);
    }
    return choices;
}

// Each reading from the body's tree; every listed code written back picks a choice of the
// widget that reads as that code again.
void expectReadings(const std::vector<Setting>& body, const std::vector<Reading>& readings)
{
    // A fresh tree is built for each call, so English and Polish runs never share widgets.
    const Tree tree(body);
    for (const Reading& r : readings) {
        SCOPED_TRACE("property 0x" + std::to_string(r.id));
        const PropertyMap* map = propertyMap(r.id);
        ASSERT_NE(map, nullptr);
        CameraWidget* w = tree.widgetOf(*map);
        ASSERT_NE(w, nullptr);
        const char* value = nullptr;
        ASSERT_EQ(gp_widget_get_value(w, &value), GP_OK);
        // Reads the widget's current text through the same codeOfText path that real reads use.
        const auto code = codeOfText(map->value, value);
        // Both sides fall back to unknownCode, so an empty expected code matches a text that reads
        // as nothing, or one that reads as exactly the unknown code.
        EXPECT_EQ(code.value_or(unknownCode(map->value)), r.current.value_or(unknownCode(map->value)))
            << "\"" << value << "\"";
        const std::vector<std::string> choices = choicesOf(w);
        // For example, the Canon white balance choices give Auto 0, AWB White 23, Daylight 1,
        // Shadow 8, Cloudy 2, Tungsten 3, Fluorescent 4, Flash 5 and Manual 6; "Unknown 7" is
        // skipped and Color Temperature gives 9, which matches the reading's list.
        std::vector<uint32_t> listed;
        // Unreadable choices are dropped, and a repeated code keeps only its first position, so
        // the comparison below checks order as well as content.
        for (const std::string& c : choices)
            if (const auto k = codeOfText(map->value, c); k && std::find(listed.begin(), listed.end(), *k) == listed.end())
                listed.push_back(*k);
        EXPECT_EQ(listed, r.listed);
        // Each listed code must map back to one of the widget's own choices that reads as the same
        // code, so writing any listed value selects a choice the body offers.
        for (uint32_t k : listed) {
            const auto text = textOfCode(map->value, k, choices);
            ASSERT_TRUE(text.has_value()) << k;
            EXPECT_NE(std::find(choices.begin(), choices.end(), *text), choices.end());
            EXPECT_EQ(codeOfText(map->value, *text), k) << *text;
        }
    }
}

// A Canon EOS 5D Mark III in half stops and a Nikon D750, their names and labels as libgphoto2
// 2.5.30 lists them ("Unknown 7" is its own text for white balance 7).
std::vector<Setting> canonEos(bool polish)
{
    // Picks the English or the Polish label; texts such as "Auto", "P", "A_DEP" or plain numbers
    // stay the same in both languages.
    const auto t = [polish](const char* en, const char* pl) { return polish ? pl : en; };
    return {
        {"capturetarget", GP_WIDGET_RADIO, t("Internal RAM", "Wewnętrzny RAM"),
         {t("Internal RAM", "Wewnętrzny RAM"), t("Memory card", "Karta pamięci")}},
        {"batterylevel", GP_WIDGET_TEXT, t("Low", "Niska")},
        {"whitebalance", GP_WIDGET_RADIO, t("AWB White", "Biel AWB"),
         {"Auto", t("AWB White", "Biel AWB"), t("Daylight", "Światło dzienne"), t("Shadow", "Cień"),
          t("Cloudy", "Pochmurno"), t("Tungsten", "Żarówka wolframowa"),
          t("Fluorescent", "Światło fluorescencyjne"), t("Flash", "Flesz"), t("Manual", "Ręczny"),
          "Unknown 7", t("Color Temperature", "Temperatura koloru")}},
        {"autoexposuremode", GP_WIDGET_RADIO, t("Manual", "Ręczny"),
         {"P", "TV", "AV", t("Manual", "Ręczny"), t("Bulb", "Żarówka"), "A_DEP"}},
        {"focusmode", GP_WIDGET_RADIO, t("AI Servo", "Serwo AI"),
         {t("One Shot", "Pojedyncze zdjęcie"), t("AI Servo", "Serwo AI"), "AI Focus", t("Manual", "Ręczny")}},
        {"meteringmode", GP_WIDGET_RADIO, t("Evaluative", "Szacowany"),
         {t("Spot", "Punkt"), t("Evaluative", "Szacowany"), t("Partial", "Częściowy"),
          t("Center-weighted average", "Średnia centralnie ważona")}},
        {"drivemode", GP_WIDGET_RADIO, t("Single", "Pojedyncze"),
         {t("Single", "Pojedyncze"), t("Continuous", "Ciągła"), t("Timer 10 sec", "Samowyzwalacz 10 s")}},
        {"aperture", GP_WIDGET_RADIO, "6.7", {"4", "4.5", "5.6", "6.7", "8", "9.5", "11"}},
        {"shutterspeed", GP_WIDGET_RADIO, "1/750",
         {"bulb", "1/500", "1/750", "1/1000", "1/1500", "1/2000", "1/3000", "1/4000"}},
        {"iso", GP_WIDGET_RADIO, "51200", {"Auto", "100", "200", "400", "25600", "51200", "102400"}},
        {"eosserialnumber", GP_WIDGET_TEXT, "082024001234"},
    };
}

// One set of readings serves both the English and the Polish Canon bodies; aperture, for example,
// reads "4" as 0x28, "4.5" as 0x2B and up to "11" as 0x40, with "6.7" as the current 0x34.
const std::vector<Reading> kCanonEosReadings = {
    {kEdsPropID_SaveTo, kEdsSaveTo_Host, {kEdsSaveTo_Host, kEdsSaveTo_Camera}},
    {kEdsPropID_BatteryLevel, 9},
    {kEdsPropID_WhiteBalance, 23, {0, 23, 1, 8, 2, 3, 4, 5, 6, 9}},
    {kEdsPropID_AEMode, 3, {0, 1, 2, 3, 4, 5}},
    {kEdsPropID_AFMode, 1, {0, 1, 2, 3}},
    {kEdsPropID_MeteringMode, 3, {1, 3, 4, 5}},
    {kEdsPropID_DriveMode, 0, {0, 1, 0x10}},
    {kEdsPropID_Av, 0x34, {0x28, 0x2B, 0x30, 0x34, 0x38, 0x3C, 0x40}},
    {kEdsPropID_Tv, 0x84, {0x0C, 0x80, 0x84, 0x88, 0x8C, 0x90, 0x94, 0x98}},
    {kEdsPropID_ISOSpeed, 0x90, {0, 0x48, 0x50, 0x58, 0x88, 0x90, 0x98}},
};

// The Nikon's numbers printed by libgphoto2 in the process's numeric locale.
std::vector<Setting> nikonDslr(bool polish)
{
    // Under Polish, the decimals carry a comma, as in "f/9,5" and "0,0111s", and must still give
    // the same codes as their English forms.
    const auto t = [polish](const char* en, const char* pl) { return polish ? pl : en; };
    return {
        {"capturetarget", GP_WIDGET_RADIO, t("Memory card", "Karta pamięci"),
         {t("Internal RAM", "Wewnętrzny RAM"), t("Memory card", "Karta pamięci")}},
        {"batterylevel", GP_WIDGET_TEXT, "100%"},
        {"whitebalance", GP_WIDGET_RADIO, t("Shade", "Cień"),
         {t("Automatic", "Automatyczny"), t("Daylight", "Światło dzienne"),
          t("Fluorescent", "Światło fluorescencyjne"), t("Tungsten", "Żarówka wolframowa"),
          t("Flash", "Flesz"), t("Cloudy", "Pochmurno"), t("Shade", "Cień"),
          t("Color Temperature", "Temperatura koloru"), t("Preset", "Predefiniowany"),
          t("Natural light auto", "Światło naturalne - automatyczny")}},
        {"expprogram", GP_WIDGET_RADIO, "A", {"M", "P", "A", "S", "Auto"}},
        {"focusmode", GP_WIDGET_RADIO, "AF-S", {t("Manual", "Ręczny"), "AF-S", "AF-C", "AF-A"}},
        {"exposuremetermode", GP_WIDGET_RADIO, t("Multi Spot", "Wielopunktowy"),
         {t("Center Weighted", "Centralnie ważony"), t("Multi Spot", "Wielopunktowy"),
          t("Center Spot", "Centralny punkt")}},
        {"capturemode", GP_WIDGET_RADIO, t("Single Shot", "Pojedyncze zdjęcie"),
         {t("Single Shot", "Pojedyncze zdjęcie"), t("Burst", "Seria"), t("Timer", "Samowyzwalacz")}},
        {"f-number", GP_WIDGET_RADIO, t("f/9.5", "f/9,5"),
         {"f/4", t("f/4.8", "f/4,8"), t("f/5.6", "f/5,6"), t("f/6.7", "f/6,7"), "f/8",
          t("f/9.5", "f/9,5"), "f/11"}},
        {"shutterspeed", GP_WIDGET_RADIO, t("0.0111s", "0,0111s"),
         {t("0.0222s", "0,0222s"), t("0.0111s", "0,0111s"), t("0.0013s", "0,0013s"),
          t("0.0007s", "0,0007s"), t("0.0003s", "0,0003s"), t("Bulb", "Żarówka")}},
        {"shutterspeed2", GP_WIDGET_RADIO, "1/90",
         {"1/45", "1/90", "1/750", "1/1500", "1/3000", t("Bulb", "Żarówka")}},
        {"iso", GP_WIDGET_RADIO, "12800", {"100", "140", "200", "12800", "25600", "51200"}},
        {"exposurecompensation", GP_WIDGET_RADIO, t("-0.333", "-0,333"),
         {t("-0.5", "-0,5"), t("-0.333", "-0,333"), "0", t("0.333", "0,333"), t("0.5", "0,5")}},
    };
}

// Tv comes from "shutterspeed2": "1/45" 0x64, "1/90" 0x6C, "1/750" 0x84, "1/1500" 0x8C, "1/3000"
// 0x94, then Bulb 0x0C; in ISO, "140" reads as nothing, so it is left out of the list.
const std::vector<Reading> kNikonReadings = {
    {kEdsPropID_SaveTo, kEdsSaveTo_Camera, {kEdsSaveTo_Host, kEdsSaveTo_Camera}},
    {kEdsPropID_BatteryLevel, 80},
    {kEdsPropID_WhiteBalance, 8, {0, 1, 4, 3, 5, 2, 8, 9, 6}},
    {kEdsPropID_AEMode, 2, {3, 0, 2, 1, 0x16}},
    {kEdsPropID_AFMode, 0, {3, 0, 1, 2}},
    {kEdsPropID_MeteringMode, 3, {5, 3, 1}},
    {kEdsPropID_DriveMode, 0, {0}},
    {kEdsPropID_Av, 0x3C, {0x28, 0x2C, 0x30, 0x34, 0x38, 0x3C, 0x40}},
    {kEdsPropID_Tv, 0x6C, {0x64, 0x6C, 0x84, 0x8C, 0x94, 0x0C}},
    {kEdsPropID_ISOSpeed, 0x80, {0x48, 0x50, 0x80, 0x88, 0x90}},
    {kEdsPropID_ExposureCompensation, 0xFD, {0xFC, 0xFD, 0x00, 0x03, 0x04}},
};

// English labels with point decimals; the Polish suite below must produce the same readings.
TEST(Gphoto2MapsRealBodies, CanonEosAndNikonSettings)
{
    expectReadings(canonEos(false), kCanonEosReadings);
    expectReadings(nikonDslr(false), kNikonReadings);
}

// Under LANG=pl_PL.UTF-8 (ctest sets it for this suite; the application took it at its start,
// numbers too), with libgphoto2's translations: the same codes from the Polish texts.
TEST(Gphoto2MapsRealBodiesPolishDesktop, CanonEosAndNikonSettings)
{
    // Querying with nullptr reports the current message locale without changing it, and the test
    // stops unless that locale starts with pl_PL.
    const char* messages = std::setlocale(LC_MESSAGES, nullptr);
    ASSERT_TRUE(messages && std::strncmp(messages, "pl_PL", 5) == 0)
        << "run under LANG=pl_PL.UTF-8, as ctest does (scripts/install-deps makes the locale)";
    // Checks one known translation in the libgphoto2-6 domain, so that a missing catalogue is
    // reported here rather than as wrong readings below.
    ASSERT_STREQ(dgettext("libgphoto2-6", "Internal RAM"), "Wewnętrzny RAM")
        << "libgphoto2's translations (libgphoto2-l10n) are not installed";
    // The Polish labels must give exactly the same readings as the English ones, from the same
    // reading tables.
    expectReadings(canonEos(true), kCanonEosReadings);
    expectReadings(nikonDslr(true), kNikonReadings);
}

}  // namespace

#endif  // VIMAGO_HAVE_GPHOTO2
