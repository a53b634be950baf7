// The libgphoto2 camera library's value tables: the library's codes and libgphoto2's widget
// texts, both ways, for the Canon EOS texts and the virtual camera's.
#ifdef VIMAGO_HAVE_GPHOTO2
#include "camera/gphoto2/gpmaps.h"

#include <gtest/gtest.h>

using namespace gp2;

namespace {

// One row of the table below: the value kind, the widget text, and the code that text must read
// as, or nullopt when codeOfText must refuse the text.
struct Case {
    Value value;
    const char* text;
    std::optional<uint32_t> code;
};

// Indexes the names by the enum's integer, so the array must follow the order of Value and cover
// every value the table uses, or a failure trace is labelled with the wrong name.
const char* nameOf(Value v)
{
    static const char* names[] = {"Aperture", "ShutterSpeed", "Iso", "ExposureComp", "AEMode",
                                  "WhiteBalance", "PictureStyle", "ImageQuality", "DriveMode",
                                  "Metering", "AFMode", "SaveTo", "EvfOutput", "EvfMode", "Zoom",
                                  "Battery", "Number", "Shift", "Text", "DateTime"};
    return names[int(v)];
}

// Text -> code, and for a known code the text given back among the same choices.
TEST(Gphoto2Maps, WidgetTextsAndCodesBothWays)
{
    // Each kind lists accepted texts in both spellings where the two cameras differ, and at least
    // one text that must be refused. Different texts can share a code ("5.6" and "f/5.6" both read
    // as 0x30, "1/100" and "0.0100s" both as 0x6D, "75%" and "100%" both as 80), so text to code
    // is many to one.
    const Case cases[] = {
        // aperture: Canon EOS "5.6", the virtual camera's "f/5.6"
        {Value::Aperture, "5.6", 0x30}, {Value::Aperture, "f/5.6", 0x30},
        {Value::Aperture, "f/2.8", 0x20}, {Value::Aperture, "1.0", 0x08},
        {Value::Aperture, "f/22", 0x50}, {Value::Aperture, "91", 0x70},
        {Value::Aperture, "f/5.3", std::nullopt}, {Value::Aperture, "f/", std::nullopt},
        {Value::Aperture, "wide", std::nullopt},
        // shutter speed: Canon EOS texts and the virtual camera's seconds
        {Value::ShutterSpeed, "30", 0x10}, {Value::ShutterSpeed, "20", 0x15},
        {Value::ShutterSpeed, "25", 0x13}, {Value::ShutterSpeed, "1/100", 0x6D},
        {Value::ShutterSpeed, "1/4000", 0x98}, {Value::ShutterSpeed, "1/16000", 0xA8},
        {Value::ShutterSpeed, "bulb", 0x0C}, {Value::ShutterSpeed, "0.3", 0x45},
        {Value::ShutterSpeed, "1.0000s", 0x38}, {Value::ShutterSpeed, "0.0100s", 0x6D},
        {Value::ShutterSpeed, "0.0012s", 0x85}, {Value::ShutterSpeed, "0.0001s", 0xA3},
        {Value::ShutterSpeed, "auto", std::nullopt}, {Value::ShutterSpeed, "1/0", std::nullopt},
        // ISO
        {Value::Iso, "Auto", 0x00}, {Value::Iso, "100", 0x48}, {Value::Iso, "3200", 0x70},
        {Value::Iso, "6400", 0x78}, {Value::Iso, "25600", 0x88}, {Value::Iso, "150", std::nullopt},
        // exposure compensation: Canon's "+1 1/3", the virtual camera's halves
        {Value::ExposureComp, "0", 0x00}, {Value::ExposureComp, "+1 1/3", 0x0B},
        {Value::ExposureComp, "-1/3", 0xFD}, {Value::ExposureComp, "+2/3", 0x05},
        {Value::ExposureComp, "-3", 0xE8}, {Value::ExposureComp, "2.5", 0x14},
        {Value::ExposureComp, "-0.5", 0xFC}, {Value::ExposureComp, "0.3", 0x03},
        {Value::ExposureComp, "-1.6", 0xF3}, {Value::ExposureComp, "0.2", std::nullopt},
        // the Canon EOS tables
        {Value::AEMode, "P", 0}, {Value::AEMode, "TV", 1}, {Value::AEMode, "AV", 2},
        {Value::AEMode, "Manual", 3}, {Value::AEMode, "Green", 9}, {Value::AEMode, "Flash Off", 15},
        {Value::AEMode, "Movie", std::nullopt},
        {Value::WhiteBalance, "Auto", 0}, {Value::WhiteBalance, "Daylight", 1},
        {Value::WhiteBalance, "Shadow", 8}, {Value::WhiteBalance, "Color Temperature", 9},
        {Value::WhiteBalance, "Custom Whitebalance: PC-2", 11},
        {Value::WhiteBalance, "AWB White", std::nullopt},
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
        {Value::Number, "312", 312}, {Value::Number, "-1", std::nullopt},
        {Value::Number, "", std::nullopt},
        // white balance shift steps, Canon EOS's "-9" .. "9"
        {Value::Shift, "-9", uint32_t(-9)}, {Value::Shift, "0", 0}, {Value::Shift, "+3", 3},
        {Value::Shift, "9", 9}, {Value::Shift, "1.5", std::nullopt}, {Value::Shift, "A3", std::nullopt},
    };
    // Every case checks text to code; only the cases that have a code go on to the round trip.
    for (const Case& c : cases) {
        // Labels a failure with its kind and text, e.g. Aperture "f/5.6", since all rows run in
        // one loop and the line number alone cannot tell which row failed.
        SCOPED_TRACE(std::string(nameOf(c.value)) + " \"" + c.text + "\"");
        EXPECT_EQ(codeOfText(c.value, c.text), c.code);
        // A refused text has no code to write back, so the round trip is skipped for it.
        if (!c.code)
            continue;
        // Written to a widget offering this text among others, the code picks this text back.
        const std::vector<std::string> choices = {"some other text", c.text};
        // The decoy comes first, so a textOfCode that just returned the first choice would fail
        // the check below unless the decoy happened to read as the same code.
        const auto back = textOfCode(c.value, *c.code, choices);
        // ASSERT rather than EXPECT, because the next line dereferences the optional and an empty
        // one must stop the test first.
        ASSERT_TRUE(back.has_value());
        // The returned text is judged by the code it reads as, not compared with c.text, so any
        // offered spelling of the same code passes.
        EXPECT_EQ(codeOfText(c.value, *back), c.code);
    }
}

// A code no choice reads as has no text; a widget without choices gets the table's own text.
TEST(Gphoto2Maps, CodesWithoutAText)
{
    // Only three apertures are offered: 0x30 finds "f/5.6" among them, while 0x50, whose texts are
    // not offered, gets no text rather than one outside the widget's choices.
    const std::vector<std::string> nikonApertures = {"f/2.8", "f/4", "f/5.6"};
    EXPECT_EQ(textOfCode(Value::Aperture, 0x30, nikonApertures), std::optional<std::string>("f/5.6"));
    EXPECT_EQ(textOfCode(Value::Aperture, 0x50, nikonApertures), std::nullopt);  // f/22
    const std::vector<std::string> seconds = {"1.0000s", "0.0100s", "0.0012s"};
    EXPECT_EQ(textOfCode(Value::ShutterSpeed, 0x6D, seconds), std::optional<std::string>("0.0100s"));
    // 0x10 reads as "30" in the table, but only decimal seconds are offered and none of them reads
    // as 0x10, so nothing is returned.
    EXPECT_EQ(textOfCode(Value::ShutterSpeed, 0x10, seconds), std::nullopt);
    // without choices: the Canon EOS text
    EXPECT_EQ(textOfCode(Value::Aperture, 0x30, {}), std::optional<std::string>("5.6"));
    // With an empty choice list the table's own Canon EOS spelling comes back: "22", without the
    // "f/" prefix of the virtual camera.
    EXPECT_EQ(textOfCode(Value::Aperture, 0x50, {}), std::optional<std::string>("22"));
    EXPECT_EQ(textOfCode(Value::ShutterSpeed, 0x6D, {}), std::optional<std::string>("1/100"));
    // Code 4 reads back as "bulb" although the text "bulb" itself reads as 0x0C, so more than one
    // code has that text and the way back is not the inverse of the way in.
    EXPECT_EQ(textOfCode(Value::ShutterSpeed, 4, {}), std::optional<std::string>("bulb"));
    // As these pairs show, a negative step's code and its positive twin add up to 0x100: 0xF5 for
    // "-1 1/3" against 0x0B for "+1 1/3", and 0xFD for "-1/3" against 0x03 for "+1/3".
    EXPECT_EQ(textOfCode(Value::ExposureComp, 0xF5, {}), std::optional<std::string>("-1 1/3"));
    EXPECT_EQ(textOfCode(Value::ExposureComp, 0x03, {}), std::optional<std::string>("+1/3"));
    // 0x07 is not among the table's steps, so even without choices to match there is no text.
    EXPECT_EQ(textOfCode(Value::ExposureComp, 0x07, {}), std::nullopt);
    EXPECT_EQ(textOfCode(Value::Iso, 0, {}), std::optional<std::string>("Auto"));
    // White balance 7 has no entry either, though codes on both sides of it (1, 8, 9) do.
    EXPECT_EQ(textOfCode(Value::WhiteBalance, 7, {}), std::nullopt);
    EXPECT_EQ(textOfCode(Value::AEMode, 3, {}), std::optional<std::string>("Manual"));
    // the Canon text is preferred to the generic one of the same code
    EXPECT_EQ(textOfCode(Value::AEMode, 3, {"M", "Manual"}), std::optional<std::string>("Manual"));
    // The line above shows the Canon "Manual" winning over "M" for code 3; when "Manual" is not
    // offered, the generic "M" is chosen rather than nothing.
    EXPECT_EQ(textOfCode(Value::AEMode, 3, {"P", "M"}), std::optional<std::string>("M"));
}

// Near steps are 1 to 3 and far steps the same numbers with 0x8000 added. 0x8000 alone has no
// text, and neither does 0x10001, whose low 16 bits equal the near step 1, so the whole value is
// checked and not just its low word.
TEST(Gphoto2Maps, LensDriveTexts)
{
    const std::pair<int32_t, const char*> cases[] = {
        {1, "Near 1"}, {2, "Near 2"}, {3, "Near 3"},
        {0x8001, "Far 1"}, {0x8002, "Far 2"}, {0x8003, "Far 3"}};
    for (const auto& [param, text] : cases)
        EXPECT_EQ(lensDriveText(param), std::optional<std::string>(text)) << param;
    for (int32_t bad : {0, 4, 0x8000, 0x8004, 0x10001})
        EXPECT_EQ(lensDriveText(bad), std::nullopt) << bad;
}

// Every property with widgets names the Canon EOS widget first.
TEST(Gphoto2Maps, PropertiesAndTheirWidgets)
{
    // Each property's first widget is its Canon EOS name; a map can list further names after it,
    // as the aperture's "f-number" below shows.
    const std::pair<EdsPropertyID, const char*> firsts[] = {
        {kEdsPropID_Av, "aperture"}, {kEdsPropID_Tv, "shutterspeed"}, {kEdsPropID_ISOSpeed, "iso"},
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
        // EXPECT_STREQ compares the characters, since widgets holds C strings whose pointers need
        // not equal these literals.
        EXPECT_STREQ(map->widgets.front(), widget);
    }
    // The last widget name is the alternative these two properties carry besides the Canon one.
    EXPECT_EQ(std::string(propertyMap(kEdsPropID_Av)->widgets.back()), "f-number");
    EXPECT_EQ(std::string(propertyMap(kEdsPropID_FirmwareVersion)->widgets.back()), "deviceversion");
    // the shift's second value, green-magenta
    ASSERT_FALSE(propertyMap(kEdsPropID_WhiteBalanceShift)->second.empty());
    EXPECT_STREQ(propertyMap(kEdsPropID_WhiteBalanceShift)->second.front(), "whitebalanceadjustb");
    // A property with a single value leaves its second list empty.
    EXPECT_TRUE(propertyMap(kEdsPropID_Av)->second.empty());
    // A property with no libgphoto2 widget has no map at all: propertyMap gives nullptr rather
    // than an empty map.
    for (EdsPropertyID none : {kEdsPropID_FocusInfo, kEdsPropID_Evf_Histogram,
                               kEdsPropID_Evf_AFMode, kEdsPropID_Evf_DepthOfFieldPreview})
        EXPECT_EQ(propertyMap(none), nullptr) << none;
}

}  // namespace

#endif  // VIMAGO_HAVE_GPHOTO2
