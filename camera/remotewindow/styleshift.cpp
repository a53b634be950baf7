/*
 * Converts the picture-style and white-balance-shift window values to and from shooting-parameter
 * records. Every value passes through normalized before it goes into a record and again after it
 * is read from one. Spin values are clamped to their ranges, and list indices that the lists lack
 * become no selection. A record then stores a missing selection as 0.
 */
#include "camera/remotewindow/styleshift.h"

namespace vimago {
namespace {

// An index inside 0 to count - 1 stays as it is; anything else, such as 14 for the 14 styles,
// becomes -1.
int listIndex(int index, int count)
{
    return index >= 0 && index < count ? index : -1;
}

// A list without a selection gives 0.
uint8_t selected(int index)
{
    return index < 0 ? 0 : uint8_t(index);
}

}  // namespace

QStringList pictureStyleItems()
{
    return {QStringLiteral("Standard"), QStringLiteral("Portrait"),
            QStringLiteral("Landscape"), QStringLiteral("Neutral"),
            QStringLiteral("Faithful"), QStringLiteral("Monochrome"),
            QStringLiteral("User1"), QStringLiteral("User2"),
            QStringLiteral("User3"), QStringLiteral("PC1"),
            QStringLiteral("PC2"), QStringLiteral("PC3"),
            QStringLiteral("Auto"), QStringLiteral("Fine detail")};
}

QStringList monochromeFilterItems()
{
    return {QStringLiteral("None"), QStringLiteral("Yellow"), QStringLiteral("Orange"),
            QStringLiteral("Red"), QStringLiteral("Green")};
}

QStringList monochromeToneItems()
{
    return {QStringLiteral("None"), QStringLiteral("Sepia"), QStringLiteral("Blue"),
            QStringLiteral("Violet"), QStringLiteral("Green")};
}

PictureStyleValues PictureStyleValues::normalized() const
{
    PictureStyleValues v = *this;
    // The item lists are built anew only to get their counts.
    v.pictureStyle = listIndex(pictureStyle, int(pictureStyleItems().size()));
    v.contrast = kContrastRange.clamp(contrast);
    v.sharpness = kSharpnessRange.clamp(sharpness);
    v.saturation = kSaturationRange.clamp(saturation);
    v.colorTone = kColorToneRange.clamp(colorTone);
    v.monochromeFilter = listIndex(monochromeFilter, int(monochromeFilterItems().size()));
    v.monochromeTone = listIndex(monochromeTone, int(monochromeToneItems().size()));
    return v;
}

void PictureStyleValues::toParameters(RemoteParametersType& r, bool buttonEnabled) const
{
    // toTvParameters runs first because it sets the flag and the style to 0, and the two lines
    // after it then overwrite them.
    toTvParameters(r);
    r.PictureStyleEnabled = buttonEnabled ? 1 : 0;
    r.PictureStyle = selected(normalized().pictureStyle);
}

void PictureStyleValues::toTvParameters(RemoteParametersType& r) const
{
    const PictureStyleValues v = normalized();
    r.PictureStyleEnabled = 0;
    r.PictureStyle = 0;
    r.Contrast = int8_t(v.contrast);
    r.Sharpness = uint8_t(v.sharpness);
    r.Saturation = int8_t(v.saturation);
    // The used flags follow the monochrome box. With it checked, the filter and tone count and
    // saturation and color tone do not; without it, the reverse holds. All four values are written
    // either way.
    r.SaturationUsed = v.monochrome ? 0 : 1;
    r.ColorTone = int8_t(v.colorTone);
    r.ColorToneUsed = v.monochrome ? 0 : 1;
    r.MonochromeFilter = selected(v.monochromeFilter);
    r.MonochromeFilterUsed = v.monochrome ? 1 : 0;
    r.MonochromeTone = selected(v.monochromeTone);
    r.MonochromeToneUsed = v.monochrome ? 1 : 0;
}

void PictureStyleValues::showParameters(const RemoteParametersType& r)
{
    if (!r.PictureStyleEnabled)
        return;
    // Record values are taken as they come and clamped at the end, so a Contrast of 6 shows as 4
    // and a PictureStyle of 20 as no selection.
    pictureStyle = r.PictureStyle;
    contrast = r.Contrast;
    sharpness = r.Sharpness;
    // Monochrome counts as on only when both monochrome flags are set; one flag alone leaves the
    // box cleared.
    monochrome = r.MonochromeFilterUsed && r.MonochromeToneUsed;
    if (r.SaturationUsed)
        saturation = r.Saturation;
    if (r.ColorToneUsed)
        colorTone = r.ColorTone;
    if (r.MonochromeFilterUsed)
        monochromeFilter = r.MonochromeFilter;
    if (r.MonochromeToneUsed)
        monochromeTone = r.MonochromeTone;
    *this = normalized();
}

WhiteBalanceShiftValues WhiteBalanceShiftValues::normalized() const
{
    // Each position is clamped to -9 to 9, so 12 becomes 9 and -12 becomes -9.
    return {kWBShiftRange.clamp(amberBlue), kWBShiftRange.clamp(greenMagenta)};
}

void WhiteBalanceShiftValues::toParameters(RemoteParametersType& r, bool buttonEnabled) const
{
    const WhiteBalanceShiftValues v = normalized();
    r.WBShiftEnabled = buttonEnabled ? 1 : 0;
    r.WBShiftAmberBlue = int8_t(v.amberBlue);
    r.WBShiftGreenMagenta = int8_t(v.greenMagenta);
}

void WhiteBalanceShiftValues::showParameters(const RemoteParametersType& r)
{
    if (!r.WBShiftEnabled)
        return;
    // A shift read from the record is normalized below before it is kept, so -12 shows as -9.
    amberBlue = r.WBShiftAmberBlue;
    greenMagenta = r.WBShiftGreenMagenta;
    *this = normalized();
}

}  // namespace vimago
