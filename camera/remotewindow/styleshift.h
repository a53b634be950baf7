#pragma once
// What the picture-style and white-balance-shift windows hold, and how it goes into and comes
// out of a shooting-parameter record. The windows only show these values.
#include "camera/binding/camdefines.h"

#include <QStringList>

namespace vimago {

struct IntRange {
    int min;
    int max;
    int clamp(int v) const { return v < min ? min : (v > max ? max : v); }
};

inline constexpr IntRange kContrastRange{-4, 4};
inline constexpr IntRange kSharpnessRange{0, 7};
inline constexpr IntRange kSaturationRange{-4, 4};
inline constexpr IntRange kColorToneRange{-4, 4};
inline constexpr IntRange kWBShiftRange{-9, 9};

// The items of the three lists; an item's index is the value in the record.
QStringList pictureStyleItems();       // 14 styles, "Standard" to "Fine detail"
QStringList monochromeFilterItems();   // "None", "Yellow", "Orange", "Red", "Green"
QStringList monochromeToneItems();     // "None", "Sepia", "Blue", "Violet", "Green"

// The picture-style window's controls. A list index of -1 is a list without a selection.
struct PictureStyleValues {
    int pictureStyle = -1;
    int contrast = 0;
    int sharpness = 0;
    int saturation = 0;
    int colorTone = 0;
    bool monochrome = false;
    int monochromeFilter = -1;
    int monochromeTone = -1;

    bool operator==(const PictureStyleValues&) const = default;

    // "Enable monochrome" switches between the two descriptions.
    bool saturationAndToneEnabled() const { return !monochrome; }
    bool monochromeListsEnabled() const { return monochrome; }

    // Brings every value into what its control can show: spins are clamped to their range,
    // a list index the list does not have becomes no selection.
    PictureStyleValues normalized() const;

    // The full record: the enabled flag comes from the remote window's button.
    void toParameters(RemoteParametersType& r, bool buttonEnabled) const;
    // The shutter-speed-only record: the description alone, style and flag left at 0.
    void toTvParameters(RemoteParametersType& r) const;
    // A record read from the camera. Nothing changes unless PictureStyleEnabled is set, and
    // each value whose "used" flag is clear keeps what was shown.
    void showParameters(const RemoteParametersType& r);
};

// The white-balance-shift window's two track bars.
struct WhiteBalanceShiftValues {
    int amberBlue = 0;     // -9 "B" to 9 "A"
    int greenMagenta = 0;  // -9 "M" to 9 "G"

    bool operator==(const WhiteBalanceShiftValues&) const = default;

    WhiteBalanceShiftValues normalized() const;
    // The full record: the enabled flag comes from the remote window's button; the
    // positions go in either way. The shutter-speed-only record leaves all three at 0.
    void toParameters(RemoteParametersType& r, bool buttonEnabled) const;
    // Nothing changes unless WBShiftEnabled is set.
    void showParameters(const RemoteParametersType& r);
};

}  // namespace vimago
