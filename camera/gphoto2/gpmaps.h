#pragma once
// The camera library's property codes and libgphoto2's configuration widgets: which widgets
// stand for a property, and how a widget's text turns into the library's value and back.
// Pure functions, no libgphoto2 calls, so the tables are tested on their own. Labels match in
// English and as libgphoto2's translation gives them in the process's locale.
#include "camera/binding/edsdk.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gp2 {

enum class Value {
    Aperture,      // "f/5.6", "5.6"
    ShutterSpeed,  // "1/125", "30", "0.0100s", "bulb"
    Iso,           // "100", "Auto"
    ExposureComp,  // "+1 1/3", "-0.5", "0.3"
    AEMode,
    WhiteBalance,
    PictureStyle,
    ImageQuality,  // "RAW + Large Fine JPEG"
    DriveMode,
    Metering,
    AFMode,
    SaveTo,        // "Internal RAM" (the computer), "Memory card"
    EvfOutput,
    EvfMode,
    Zoom,
    Battery,       // "50%", "Low"
    Number,        // a whole number as text or in a range widget
    Shift,         // a signed step: "-9" .. "9"
    Text,          // the text itself
    DateTime,      // a date widget
};

struct PropertyMap {
    EdsPropertyID id;
    Value value;
    std::vector<const char*> widgets;  // the first the body has is used
    // a pair of values (the white balance shift): the second value's widgets, as `widgets`
    std::vector<const char*> second = {};
};

// The property's widgets, or nullptr for a property libgphoto2 does not offer.
const PropertyMap* propertyMap(EdsPropertyID id);
const std::vector<PropertyMap>& propertyMaps();

// The library's code of a widget text; none for a text the table does not know.
std::optional<uint32_t> codeOfText(Value value, std::string_view text);
// What a text the table does not know reads as: no value (0xFFFFFFFF), and for the battery,
// whose 0xFF is mains power, no level (0).
uint32_t unknownCode(Value value);
// The text that sets `code`: the choice of the widget that reads as the code, else (a widget
// without choices) the table's own text. None when no text gives the code.
std::optional<std::string> textOfCode(Value value, uint32_t code,
                                      const std::vector<std::string>& choices);

// A number in libgphoto2's text, with a point or a comma as the decimal mark ("5.6", "5,6").
std::optional<double> decimalOf(std::string_view text);

// Lens drive parameters of the drive-lens command: 1-3 near, 0x8001-0x8003 far, small to large.
// libgphoto2's English label of the step ("Near 1" .. "Far 3").
std::optional<std::string> lensDriveText(int32_t param);
// The choice of a drive widget with choices that drives the step: its label in English or as
// libgphoto2 translates it, the nearest smaller step of the same way where the body offers
// fewer steps. None for a bad parameter or a widget without the way.
std::optional<std::string> lensDriveChoice(int32_t param, const std::vector<std::string>& choices);
// The number a drive widget with a range takes for the step: negative towards the nearest
// distance, each step ten times the one before, within the range and on its increment.
std::optional<float> lensDriveAmount(int32_t param, float min, float max, float increment);

}  // namespace gp2
