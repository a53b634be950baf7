/*
 * Checks how the picture style and white balance shift values held by the remote window's controls
 * convert to and from the camera's RemoteParametersType record. No widgets are involved. Helpers
 * pack the twelve style fields and the three shift fields into int arrays, so a whole record
 * compares in one EXPECT_EQ. othersZero scans the raw bytes to show that a conversion writes
 * nothing outside its own field span. Each test runs table cases through toParameters or
 * toTvParameters (controls to record), through showParameters (record to controls), or through
 * both in turn.
 */
#include "camera/remotewindow/styleshift.h"

#include <gtest/gtest.h>

#include <array>

using namespace vimago;

namespace {

// PictureStyleEnabled, PictureStyle, Contrast, Sharpness, Saturation, SaturationUsed,
// ColorTone, ColorToneUsed, MonochromeFilter, MonochromeFilterUsed, MonochromeTone,
// MonochromeToneUsed.
using StyleFields = std::array<int, 12>;
// WBShiftEnabled, WBShiftAmberBlue, WBShiftGreenMagenta.
using ShiftFields = std::array<int, 3>;

// Widens each field to int in the StyleFields order, so a whole record compares against one brace
// list.
StyleFields styleFields(const RemoteParametersType& r)
{
    return {r.PictureStyleEnabled, r.PictureStyle,       r.Contrast,       r.Sharpness,
            r.Saturation,          r.SaturationUsed,     r.ColorTone,      r.ColorToneUsed,
            r.MonochromeFilter,    r.MonochromeFilterUsed, r.MonochromeTone, r.MonochromeToneUsed};
}

// Builds a record from a StyleFields list, leaving every other field zero from the
// value-initialised record. Contrast, Saturation and ColorTone go through int8_t and the rest
// through uint8_t, so -4 in f[2] stays -4 while 200 in f[3] becomes uint8_t(200).
RemoteParametersType styleRecord(const StyleFields& f)
{
    RemoteParametersType r{};
    r.PictureStyleEnabled = uint8_t(f[0]);
    r.PictureStyle = uint8_t(f[1]);
    r.Contrast = int8_t(f[2]);
    r.Sharpness = uint8_t(f[3]);
    r.Saturation = int8_t(f[4]);
    r.SaturationUsed = uint8_t(f[5]);
    r.ColorTone = int8_t(f[6]);
    r.ColorToneUsed = uint8_t(f[7]);
    r.MonochromeFilter = uint8_t(f[8]);
    r.MonochromeFilterUsed = uint8_t(f[9]);
    r.MonochromeTone = uint8_t(f[10]);
    r.MonochromeToneUsed = uint8_t(f[11]);
    return r;
}

ShiftFields shiftFields(const RemoteParametersType& r)
{
    return {r.WBShiftEnabled, r.WBShiftAmberBlue, r.WBShiftGreenMagenta};
}

// Every byte of the record outside the given fields.
bool othersZero(const RemoteParametersType& r, size_t from, size_t to)
{
    // from and to are byte offsets within the record. Bytes in the closed range [from, to] are
    // skipped, and every other byte must be zero.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&r);
    for (size_t i = 0; i < sizeof r; ++i) {
        if ((i < from || i > to) && bytes[i] != 0)
            return false;
    }
    return true;
}

// These are the byte spans for othersZero. The check relies on every style field lying between
// PictureStyleEnabled and MonochromeToneUsed, and every shift field between WBShiftEnabled and
// WBShiftGreenMagenta.
const size_t kStyleFirst = offsetof(RemoteParametersType, PictureStyleEnabled);
const size_t kStyleLast = offsetof(RemoteParametersType, MonochromeToneUsed);
const size_t kShiftFirst = offsetof(RemoteParametersType, WBShiftEnabled);
const size_t kShiftLast = offsetof(RemoteParametersType, WBShiftGreenMagenta);

}  // namespace

TEST(PictureStyleValues, ListsAndRanges)
{
    const QStringList styles = pictureStyleItems();
    // The list has 14 entries, indexes 0 to 13. The case tables below use 13 as the last valid
    // style and 14 as out of range.
    ASSERT_EQ(styles.size(), 14);
    EXPECT_EQ(styles.first(), "Standard");
    EXPECT_EQ(styles[5], "Monochrome");
    EXPECT_EQ(styles[12], "Auto");
    EXPECT_EQ(styles.last(), "Fine detail");
    // The index is what the code table knows: Monochrome is 0x86, Fine detail sends Standard's.
    EXPECT_EQ(PictureStyleToCode(5), 0x86u);
    EXPECT_EQ(PictureStyleToCode(13), PictureStyleToCode(0));
    EXPECT_EQ(monochromeFilterItems(),
              (QStringList{"None", "Yellow", "Orange", "Red", "Green"}));
    EXPECT_EQ(monochromeToneItems(), (QStringList{"None", "Sepia", "Blue", "Violet", "Green"}));
    EXPECT_EQ(kContrastRange.min, -4);
    EXPECT_EQ(kContrastRange.max, 4);
    EXPECT_EQ(kSharpnessRange.min, 0);
    EXPECT_EQ(kSharpnessRange.max, 7);
    EXPECT_EQ(kSaturationRange.min, -4);
    EXPECT_EQ(kColorToneRange.max, 4);
    EXPECT_EQ(kWBShiftRange.min, -9);
    EXPECT_EQ(kWBShiftRange.max, 9);

    // A default value has no style selected (-1) and monochrome off, so saturation and color tone
    // are live and the monochrome lists are not.
    const PictureStyleValues fresh;
    EXPECT_EQ(fresh.pictureStyle, -1);
    EXPECT_FALSE(fresh.monochrome);
    EXPECT_TRUE(fresh.saturationAndToneEnabled());
    EXPECT_FALSE(fresh.monochromeListsEnabled());
}

// Controls to the full record and to the shutter-speed-only record.
TEST(PictureStyleValues, ToRecord)
{
    // Starts from default values and applies one lambda's changes, so each case states only what
    // differs from a fresh window.
    const auto with = [](auto change) {
        PictureStyleValues v;
        change(v);
        return v;
    };
    // full is the expected style span of the full record. With button false, PictureStyleEnabled
    // goes out as 0 and the description is unchanged; the fresh window's style of -1 is sent as 0.
    const struct {
        const char* what;
        PictureStyleValues values;
        bool button;
        StyleFields full;
    } cases[] = {
        {"fresh window", {}, true, {1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0}},
        {"button disabled", {}, false, {0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0}},
        {"general description",
         with([](auto& v) {
             v.pictureStyle = 1;
             v.contrast = -4;
             v.sharpness = 7;
             v.saturation = 3;
             v.colorTone = -2;
             v.monochromeFilter = 3;  // kept by the list, not used
         }),
         true,
         {1, 1, -4, 7, 3, 1, -2, 1, 3, 0, 0, 0}},
        {"monochrome with both lists",
         with([](auto& v) {
             // With monochrome on, SaturationUsed and ColorToneUsed drop to 0 while Saturation
             // still carries 4, and both monochrome fields are marked used.
             v.pictureStyle = 5;
             v.contrast = 2;
             v.saturation = 4;
             v.monochrome = true;
             v.monochromeFilter = 2;
             v.monochromeTone = 1;
         }),
         true,
         {1, 5, 2, 0, 4, 0, 0, 0, 2, 1, 1, 1}},
        {"monochrome, lists without a selection",
         with([](auto& v) {
             // Lists left at no selection are still marked used, with their values written as 0.
             v.pictureStyle = 13;
             v.monochrome = true;
         }),
         true,
         {1, 13, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1}},
        {"values beyond what the controls hold",
         with([](auto& v) {
             // Out-of-range values are clamped: contrast 100 becomes 4, sharpness -1 becomes 0,
             // saturation -5 becomes -4 and color tone 5 becomes 4. Style 14 is sent as 0, the
             // same as no selection.
             v.pictureStyle = 14;
             v.contrast = 100;
             v.sharpness = -1;
             v.saturation = -5;
             v.colorTone = 5;
         }),
         true,
         {1, 0, 4, 0, -4, 1, 4, 1, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        RemoteParametersType full{};
        c.values.toParameters(full, c.button);
        EXPECT_EQ(styleFields(full), c.full) << c.what;
        EXPECT_TRUE(othersZero(full, kStyleFirst, kStyleLast)) << c.what;

        // The shutter-speed-only record: the description alone.
        RemoteParametersType tv{};
        c.values.toTvParameters(tv);
        StyleFields description = c.full;
        // The shutter-speed-only record differs from the full one only by clearing the first two
        // fields, so {1, 5, 2, ...} becomes {0, 0, 2, ...}.
        description[0] = description[1] = 0;
        EXPECT_EQ(styleFields(tv), description) << c.what;
        EXPECT_TRUE(othersZero(tv, kStyleFirst, kStyleLast)) << c.what;
    }
}

// A record read from the camera shown in the controls.
TEST(PictureStyleValues, ShowRecord)
{
    // These starting values make any field that showParameters leaves alone recognisable:
    // saturation -1, color tone 2, filter 4, tone 3.
    PictureStyleValues shown;
    shown.pictureStyle = 2;
    shown.contrast = 1;
    shown.sharpness = 3;
    shown.saturation = -1;
    shown.colorTone = 2;
    shown.monochromeFilter = 4;
    shown.monochromeTone = 3;

    // expected lists pictureStyle, contrast, sharpness, saturation, colorTone, monochrome,
    // monochromeFilter and monochromeTone. A field is read only when its Used flag is 1, and
    // monochrome turns on only when both monochrome flags are 1. In the last case sharpness 200
    // becomes 7 and saturation -128 becomes -4, while style 14, filter 5 and tone 255 become -1.
    const struct {
        const char* what;
        StyleFields record;
        PictureStyleValues expected;
    } cases[] = {
        {"picture style not enabled", {0, 5, 4, 7, 4, 1, 4, 1, 1, 1, 1, 1}, shown},
        {"general description", {1, 9, -3, 6, 4, 1, -4, 1, 0, 0, 0, 0},
         {9, -3, 6, 4, -4, false, 4, 3}},
        {"monochrome description", {1, 5, 0, 2, 0, 0, 0, 0, 1, 1, 2, 1},
         {5, 0, 2, -1, 2, true, 1, 2}},
        {"only the filter used: not monochrome", {1, 0, 0, 0, 0, 0, 0, 0, 3, 1, 0, 0},
         {0, 0, 0, -1, 2, false, 3, 3}},
        {"only the tone used", {1, 0, 0, 0, 3, 1, 0, 0, 0, 0, 4, 1},
         {0, 0, 0, 3, 2, false, 4, 4}},
        {"out of every range", {1, 14, 9, 200, -128, 1, 127, 1, 5, 1, 255, 1},
         {-1, 4, 7, -4, 4, true, -1, -1}},
    };
    for (const auto& c : cases) {
        // Each case starts from shown, so any field the record does not use must come out with its
        // shown value.
        PictureStyleValues v = shown;
        v.showParameters(styleRecord(c.record));
        EXPECT_EQ(v, c.expected) << c.what;
    }
}

// What the camera reported goes back unchanged when the operator changes nothing.
TEST(PictureStyleValues, CameraRecordsComeBackUnchanged)
{
    const StyleFields records[] = {
        {1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0},
        {1, 11, -4, 7, -4, 1, 4, 1, 0, 0, 0, 0},
        {1, 5, 4, 0, 0, 0, 0, 0, 4, 1, 4, 1},
        {1, 13, -1, 5, 2, 1, -3, 1, 0, 0, 0, 0},
    };
    // Every record holds in-range values with Used flags that match its monochrome state, so
    // showParameters followed by toParameters reproduces it field for field.
    for (const StyleFields& f : records) {
        PictureStyleValues v;
        v.showParameters(styleRecord(f));
        RemoteParametersType back{};
        v.toParameters(back, true);
        EXPECT_EQ(styleFields(back), f);
    }
}

TEST(WhiteBalanceShiftValues, ToAndFromRecord)
{
    // WhiteBalanceShiftValues is built as {amberBlue, greenMagenta}. In the last case -20 and 10
    // are clamped to -9 and 9.
    const struct {
        WhiteBalanceShiftValues values;
        bool button;
        ShiftFields record;
    } built[] = {
        {{0, 0}, true, {1, 0, 0}},
        {{-9, 9}, true, {1, -9, 9}},
        {{5, -3}, false, {0, 5, -3}},  // no camera support: never enabled
        {{-20, 10}, true, {1, -9, 9}},
    };
    for (const auto& c : built) {
        RemoteParametersType r{};
        c.values.toParameters(r, c.button);
        EXPECT_EQ(shiftFields(r), c.record) << c.values.amberBlue << " " << c.values.greenMagenta;
        EXPECT_TRUE(othersZero(r, kShiftFirst, kShiftLast));
    }

    const struct {
        ShiftFields record;
        WhiteBalanceShiftValues expected;
    } shown[] = {
        {{0, 7, 7}, {2, -4}},  // not enabled: the bars keep their places
        {{1, 0, 0}, {0, 0}},
        {{1, -9, 9}, {-9, 9}},
        {{1, 100, -100}, {9, -9}},
    };
    for (const auto& c : shown) {
        // Each case starts from {2, -4}. A record with WBShiftEnabled 0 leaves these in place,
        // while 100 and -100 clamp to 9 and -9.
        WhiteBalanceShiftValues v{2, -4};
        RemoteParametersType r{};
        r.WBShiftEnabled = uint8_t(c.record[0]);
        r.WBShiftAmberBlue = int8_t(c.record[1]);
        r.WBShiftGreenMagenta = int8_t(c.record[2]);
        v.showParameters(r);
        EXPECT_EQ(v, c.expected) << c.record[1];
    }
}
