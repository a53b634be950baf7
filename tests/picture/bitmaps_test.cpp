/*
 * Tests the picture routines of bitmaps.h: point direction and distance, colour and length
 * helpers, per-channel colour corrections, gamma, bilinear resampling, and turning a picture so
 * that two source points land on two target points. Pictures are 24-bit Format_BGR888 images, read
 * and written through pixel and setPixel, which keep blue first in memory. Random pictures fill
 * each row's padding with 0xAB, so paddingIntact can catch writes past the pixels. Most routines
 * are checked pixel by pixel against plain reference versions in this file (refContrast and its
 * siblings, referenceResize, referenceTurn, checkGeometry), and refused input must throw
 * BitmapError without changing the picture.
 */
#include "picture/bitmaps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>
#include <random>

using namespace vimago;

namespace {

constexpr double pi = std::numbers::pi;

// Channel values are held as int so they can be compared directly with the reference rules'
// results; the defaulted equality compares r, g and b member by member.
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

// GoogleTest finds this through argument-dependent lookup, so a failing EXPECT_EQ on Rgb values
// prints (r, g, b) instead of raw bytes.
void PrintTo(const Rgb& c, std::ostream* os)
{
    *os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// Format_BGR888 keeps three bytes per pixel in blue, green, red order with no alpha, so a pixel
// starts at x * 3 and red is its third byte: bytes 0x10, 0x20, 0x30 read as {0x30, 0x20, 0x10}.
Rgb pixel(const QImage& img, int x, int y)
{
    const uchar* p = img.constScanLine(y) + x * 3;
    return {p[2], p[1], p[0]};
}

// Inverse of pixel: writes blue first and red last. The cast keeps only the low byte, so callers
// pass values from 0 to 255.
void setPixel(QImage& img, int x, int y, Rgb c)
{
    uchar* p = img.scanLine(y) + x * 3;
    p[0] = static_cast<uchar>(c.b);
    p[1] = static_cast<uchar>(c.g);
    p[2] = static_cast<uchar>(c.r);
}

QImage filled(int w, int h, Rgb c)
{
    QImage img(w, h, QImage::Format_BGR888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            setPixel(img, x, y, c);
    return img;
}

// Random pixels; the bytes of each row's padding are set to 0xAB so that a routine touching
// them shows.
QImage randomPicture(int w, int h, unsigned seed)
{
    // A fixed seed gives the same picture on every run because std::mt19937 is fully specified;
    // the cast keeps only the low byte of each 32-bit draw.
    std::mt19937 rng(seed);
    QImage img(w, h, QImage::Format_BGR888);
    for (int y = 0; y < h; ++y) {
        uchar* row = img.scanLine(y);
        for (int i = 0; i < w * 3; ++i)
            row[i] = static_cast<uchar>(rng());
        // QImage rows are padded to a multiple of four bytes: a width of 37 gives 111 pixel bytes
        // and a bytesPerLine of 112, so each row has one marker byte.
        for (qsizetype i = w * 3; i < img.bytesPerLine(); ++i)
            row[i] = 0xAB;
    }
    return img;
}

// Meaningful only for pictures from randomPicture, whose padding was filled with 0xAB; any routine
// that writes past width * 3 in a row makes this false.
bool paddingIntact(const QImage& img)
{
    for (int y = 0; y < img.height(); ++y)
        for (qsizetype i = img.width() * 3; i < img.bytesPerLine(); ++i)
            if (img.constScanLine(y)[i] != 0xAB)
                return false;
    return true;
}

// First differing pixel as text, or empty when the pictures' pixels are equal.
std::string firstPixelDifference(const QImage& a, const QImage& b)
{
    // A size mismatch is reported before any pixel is read, so pictures of different shapes are
    // never indexed past their rows.
    if (a.size() != b.size())
        return "sizes differ";
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!(pixel(a, x, y) == pixel(b, x, y)))
                return "pixel " + std::to_string(x) + "," + std::to_string(y);
    return {};
}

TRealPoint P(double x, double y)
{
    return {x, y};
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TEST(PointRoutines, DirectionOfTheDocumentedPairs)
{
    // Directions run counter-clockwise from the positive x axis with y growing upward: (0, 5) is
    // pi/2 and (10, -10) is 7*pi/4. When the rounded x values are equal, the expected result is
    // pi/2 for a positive y difference and 3*pi/2 otherwise, which includes identical points.
    struct Case {
        TRealPoint a, b;
        double expected;
    } cases[] = {
        {P(0, 0), P(10, 0), 0},
        {P(0, 0), P(0, 5), pi / 2},
        {P(0, 0), P(0.3, -5), 3 * pi / 2},  // x values round to the same number: vertical
        {P(0, 0), P(-10, 0), pi},
        {P(0, 0), P(10, -10), 7 * pi / 4},
        {P(3, 3), P(3, 3), 3 * pi / 2},     // the same point
        {P(0.5, 0), P(-0.4, 9), pi / 2},    // 0.5 rounds to 0 (ties to even)
        {P(0, 0), P(-10, -10), 5 * pi / 4},
        {P(0, 0), P(-10, 10), 3 * pi / 4},
    };
    for (const Case& c : cases) {
        double d = PointDirection(c.a, c.b);
        // Every direction must also lie in [0, 2*pi), so a point down and to the right such as
        // (10, -10) must read 7*pi/4 and not -pi/4.
        EXPECT_NEAR(d, c.expected, 1e-12) << c.b.X << "," << c.b.Y;
        EXPECT_GE(d, 0);
        EXPECT_LT(d, 2 * pi);
    }
    // A 3-4-5 triangle: differences of 3 and 4 give exactly 5, and identical points give exactly
    // 0.
    EXPECT_DOUBLE_EQ(PointDistance(P(1, 2), P(4, 6)), 5.0);
    EXPECT_EQ(PointDistance(P(7, 7), P(7, 7)), 0.0);
}

TEST(ColourHelpers, BytesMaskAndClamp)
{
    std::uint8_t bytes[3];
    // 0xFF332211 splits into red 0x11, green 0x22 and blue 0x33, taken from the low byte upward;
    // the top byte is dropped.
    ColorToBytes(0xFF332211u, bytes);
    EXPECT_EQ(bytes[0], 0x11);  // red first
    EXPECT_EQ(bytes[1], 0x22);
    EXPECT_EQ(bytes[2], 0x33);
    EXPECT_EQ(MaskColor24(0xFF123456u), 0x123456u);
    // The inputs include INT_MIN and 100000 to show that ClampByte cuts to 0..255 and does not
    // wrap.
    const int in[] = {std::numeric_limits<int>::min(), -1, 0, 128, 255, 256, 100000};
    const int out[] = {0, 0, 0, 128, 255, 255, 255};
    for (size_t i = 0; i < std::size(in); ++i)
        EXPECT_EQ(ClampByte(in[i]), out[i]) << in[i];
}

TEST(LengthConversions, DocumentedValuesTiesAndExtendedPrecision)
{
    // With a first argument of 1 the length is in millimetres. 35 mm at 300 dpi is 35 / 25.4 * 300
    // = 413.39, giving 413, and 45 mm at 600 dpi is 1062.99, giving 1063. Report units are length
    // / 5 * 18, so 90 gives 324, and tenths are length * 10.
    EXPECT_EQ(MmToPixels(1, 300, 35.0), 413);
    EXPECT_EQ(MmToPixels(1, 600, 45.0), 1063);
    EXPECT_EQ(MmToReportUnits(1, 90.0), 324);
    EXPECT_EQ(MmToTenths(1, 150.0), 1500);

    // With a first argument of 2 the length is in inches: 1.5 * 300 = 450 pixels, and 1 inch is
    // 254 tenths.
    EXPECT_EQ(MmToPixels(2, 300, 1.5), 450);        // inches
    EXPECT_EQ(MmToTenths(2, 1.0), 254);
    EXPECT_EQ(MmToReportUnits(2, 1.0), 91);         // 25.4 / 5 * 18 = 91.44
    EXPECT_EQ(MmToPixels(0, 300, 12.5), 12);        // other kinds: the length itself
    // Rounding is ties to even here as well: 12.5 gives 12, 13.5 gives 14 and -2.5 gives -2.
    EXPECT_EQ(MmToTenths(7, 13.5), 14);
    EXPECT_EQ(MmToReportUnits(3, -2.5), -2);

    EXPECT_EQ(MmToTenths(1, 0.25), 2);              // 2.5 -> 2
    EXPECT_EQ(MmToTenths(1, 0.75), 8);              // 7.5 -> 8
    // 0.35 is stored a little below 0.35; in double arithmetic 0.35 * 10 becomes 3.5 and would
    // round to 4, in extended precision it stays below 3.5.
    EXPECT_EQ(MmToTenths(1, 0.35), 3);
}

TEST(LengthConversions, UnrepresentableResultsAreRefused)
{
    // 1e300 is far outside int, and NaN and infinity have no integer at all. 1e9 mm at 600 dpi is
    // about 2.36e10 pixels, which is above 2147483647.
    EXPECT_THROW(MmToPixels(1, 300, 1e300), BitmapError);
    EXPECT_THROW(MmToTenths(1, std::numeric_limits<double>::quiet_NaN()), BitmapError);
    EXPECT_THROW(MmToReportUnits(1, std::numeric_limits<double>::infinity()), BitmapError);
    EXPECT_THROW(MmToPixels(1, 600, 1e9), BitmapError);  // beyond a 32-bit integer
}

// ---------------------------------------------------------------------------------------------

TEST(Gamma, TablesAndChannels)
{
    std::uint8_t table[256];
    // An exponent of 1.0 must give the identity table, with each entry equal to its index.
    BuildGammaTable(table, 1.0);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(table[i], i);
    // With 2.0 each entry is 255 * (i / 255)^(1/2): entry 64 is sqrt(64 * 255) = 127.75, rounded
    // to 128, while 0 and 255 stay fixed.
    BuildGammaTable(table, 2.0);
    EXPECT_EQ(table[64], 128);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[255], 255);

    // Each channel through its own table: red is brightened, green and blue stay.
    QImage img = filled(3, 2, {64, 64, 64});
    // The three exponents are taken in red, green, blue order, as the one changed channel in each
    // result shows.
    ApplyGamma(img, 2.0, 1.0, 1.0);
    EXPECT_EQ(pixel(img, 2, 1), (Rgb{128, 64, 64}));
    img = filled(3, 2, {64, 64, 64});
    ApplyGamma(img, 1.0, 1.0, 2.0);
    EXPECT_EQ(pixel(img, 0, 0), (Rgb{64, 64, 128}));
}

namespace {

// The corrections written the plain way, one channel at a time.
using ChannelRule = std::function<int(int c, int amount)>;

// Moves a channel away from 127 by its distance scaled by a / 255; a negative amount pulls it
// toward 127 instead. For c = 200 and a = 255, d is 73, giving 273, which is cut to 255. The
// product uses long long so that int-limit amounts cannot overflow, and clamping to [-1, 256]
// keeps the value inside int while leaving the final cut to ClampByte.
int refContrast(int c, int a)
{
    long long d = std::llabs(127 - c) * a / 255;
    return ClampByte(static_cast<int>(std::clamp<long long>(c > 127 ? c + d : c - d, -1, 256)));
}

int refBrightness(int c, int a)
{
    // A positive amount moves the channel toward 255 by a / 255 of the room left; a negative
    // amount shrinks it toward 0 in proportion. For c = 100 and a = 50, the step is 155 * 50 / 255
    // = 30, giving 130. Integer division truncates toward zero.
    long long v = a > 0 ? c + (255LL - c) * a / 255 : c + static_cast<long long>(c) * a / 255;
    return ClampByte(static_cast<int>(std::clamp<long long>(v, -1, 256)));
}

int refBalance(int c, int a)
{
    // Balance adds the amount to the channel; the long long sum and the clamp keep amounts near
    // the int limits from overflowing before ClampByte.
    return ClampByte(static_cast<int>(std::clamp<long long>(static_cast<long long>(c) + a, -1, 256)));
}

// Runs one correction on a random picture and checks that the padding is untouched and that each
// channel of each pixel equals the rule, with each channel given its own amount.
void expectChannelRule(void (*apply)(QImage&, int, int, int), const ChannelRule& rule,
                       int aR, int aG, int aB)
{
    // The seed follows the red amount, so each row of amounts meets a different picture; a width
    // of 37 leaves one padding byte per row.
    const QImage before = randomPicture(37, 11, 7u + static_cast<unsigned>(aR));
    QImage img = before;
    apply(img, aR, aG, aB);
    ASSERT_TRUE(paddingIntact(img));
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            Rgb s = pixel(before, x, y);
            Rgb want{rule(s.r, aR), rule(s.g, aG), rule(s.b, aB)};
            ASSERT_EQ(pixel(img, x, y), want) << x << "," << y << " amounts " << aR << " " << aG
                                              << " " << aB;
        }
}

}  // namespace

TEST(ColourCorrections, DocumentedPixels)
{
    // Contrast 255 on a red of 200 adds |127 - 200| = 73, giving 273, which is cut to 255; a green
    // of 127 has no distance and stays; a blue of 0 drops by 127 and is cut to 0.
    QImage img = filled(2, 2, {200, 127, 0});
    ApplyContrast(img, 255, 255, 255);
    EXPECT_EQ(pixel(img, 1, 1), (Rgb{255, 127, 0}));

    // Brightness 50 on a green of 100 adds (255 - 100) * 50 / 255 = 30; -50 on a blue of 255 takes
    // 255 * 50 / 255 = 50 off; a red of 255 has no room left.
    img = filled(2, 2, {255, 100, 255});
    ApplyBrightness(img, 50, 50, -50);
    EXPECT_EQ(pixel(img, 0, 1), (Rgb{255, 130, 205}));

    // Saturation -255 gives a factor of 0, so each channel becomes the mean (255 + 0 + 0) / 3 =
    // 85.
    img = filled(2, 2, {255, 0, 0});
    ApplySaturation(img, -255);
    EXPECT_EQ(pixel(img, 1, 0), (Rgb{85, 85, 85}));

    // Balance only adds: 10 - 20 = -10 clips to 0, 250 + 10 clips to 255, and 128 + 5 = 133.
    img = filled(2, 2, {10, 250, 128});
    ApplyColorBalance(img, -20, 10, 5);
    EXPECT_EQ(pixel(img, 0, 0), (Rgb{0, 255, 133}));

    // Contrast pivots on 127: 127 and 128 move apart, not both the same way.
    img = filled(1, 2, {127, 128, 126});
    // 127 has a distance of 0 and stays; 128 and 126 have a distance of 1 and move one step apart,
    // to 129 and 125.
    ApplyContrast(img, 255, 255, 255);
    EXPECT_EQ(pixel(img, 0, 0), (Rgb{127, 129, 125}));
}

TEST(ColourCorrections, EveryPixelFollowsTheChannelRules)
{
    // The amounts include zero, values beyond plus and minus 255, and the int limits, where the
    // reference rules' long long arithmetic and clamping decide the result.
    const int amounts[][3] = {{0, 0, 0},       {127, -127, 40},  {-255, 255, 1},
                              {-1, 1, 254},    {300, -300, 77},  {std::numeric_limits<int>::max(), 0,
                                                                  std::numeric_limits<int>::min()}};
    for (const auto& a : amounts) {
        expectChannelRule(ApplyContrast, refContrast, a[0], a[1], a[2]);
        expectChannelRule(ApplyBrightness, refBrightness, a[0], a[1], a[2]);
        expectChannelRule(ApplyColorBalance, refBalance, a[0], a[1], a[2]);
    }
}

TEST(ColourCorrections, SaturationFollowsTheRule)
{
    for (int amount : {-255, -100, 0, 1, 128, 255, 1000, std::numeric_limits<int>::max() - 255,
                       std::numeric_limits<int>::min()}) {
        const QImage before = randomPicture(29, 13, 99);
        QImage img = before;
        ApplySaturation(img, amount);
        ASSERT_TRUE(paddingIntact(img));
        // k = amount + 255, computed in long long: an amount of -255 gives 0 (all grey) and 0
        // gives 255 (unchanged). At INT_MIN, k * (c - m) would overflow an int.
        const long long k = static_cast<long long>(amount) + 255;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                Rgb s = pixel(before, x, y);
                // m is the truncated integer mean: (10 + 20 + 31) / 3 = 20.
                int m = (s.r + s.g + s.b) / 3;
                auto ch = [&](int c) {
                    return static_cast<int>(std::clamp<long long>(m + k * (c - m) / 255, 0, 255));
                };
                ASSERT_EQ(pixel(img, x, y), (Rgb{ch(s.r), ch(s.g), ch(s.b)})) << amount;
            }
        // At an amount of 0 the factor k / 255 is 1, so the picture must come out byte for byte
        // unchanged.
        if (amount == 0) {
            EXPECT_EQ(firstPixelDifference(img, before), "");
        }
    }
}

TEST(ColourCorrections, LargePictureMatchesSmallPieces)
{
    // A picture big enough to be worked in several bands gives the same bytes as the rule.
    const QImage before = randomPicture(1503, 1201, 5);
    QImage img = before;
    ApplyGamma(img, 0.7, 1.3, 2.2);
    std::uint8_t r[256], g[256], b[256];
    // Each channel gets its own table, built as ApplyGamma is expected to build it, so any band
    // that skips or repeats rows shows up as a mismatched pixel.
    BuildGammaTable(r, 0.7);
    BuildGammaTable(g, 1.3);
    BuildGammaTable(b, 2.2);
    ASSERT_TRUE(paddingIntact(img));
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            Rgb s = pixel(before, x, y);
            ASSERT_EQ(pixel(img, x, y), (Rgb{r[s.r], g[s.g], b[s.b]})) << x << "," << y;
        }
}

// ---------------------------------------------------------------------------------------------

TEST(Limits, RefusedInputLeavesThePictureAsItWas)
{
    const QImage original = randomPicture(9, 7, 3);
    struct Case {
        const char* what;
        std::function<void(QImage&)> call;
    } cases[] = {
        {"gamma 0", [](QImage& i) { ApplyGamma(i, 1.0, 0.0, 1.0); }},
        {"gamma below 0", [](QImage& i) { ApplyGamma(i, 1.0, 1.0, -0.5); }},
        {"gamma NaN", [](QImage& i) { ApplyGamma(i, std::nan(""), 1.0, 1.0); }},
        {"rotation S1 = S2", [](QImage& i) { RotateByPoints(i, P(1, 1), P(5, 1), P(3, 3), P(3, 3)); }},
        {"rotation negative width", [](QImage& i) { RotateByPoints(i, P(1, 1), P(5, 1), P(1, 1), P(5, 2), -1, 0); }},
        {"rotation negative height", [](QImage& i) { RotateByPoints(i, P(1, 1), P(5, 1), P(1, 1), P(5, 2), 0, -3); }},
        {"resize into an empty destination", [](QImage& i) {
             // A default QImage is null, so there is no size to resize into.
             QImage none;
             ResampleBilinear(i, none);
         }},
    };
    // Each refused call must throw BitmapError and leave both the pixels and the 0xAB padding as
    // they were.
    for (const Case& c : cases) {
        QImage img = original;
        EXPECT_THROW(c.call(img), BitmapError) << c.what;
        EXPECT_EQ(firstPixelDifference(img, original), "") << c.what;
        EXPECT_TRUE(paddingIntact(img)) << c.what;
    }

    std::uint8_t table[256];
    // The table is filled with 7 beforehand, so a refused BuildGammaTable that still wrote entries
    // would show up in entry 200.
    std::memset(table, 7, sizeof table);
    EXPECT_THROW(BuildGammaTable(table, 0.0), BitmapError);
    EXPECT_EQ(table[200], 7);
}

TEST(Limits, OnlyTwentyFourBitPicturesAreAccepted)
{
    // Format_RGB32 has four bytes per pixel, and Format_RGB888 has the same size as BGR888 but
    // with red first; these and a null picture must each be refused by every routine, as a source
    // and as a destination.
    const QImage other(8, 8, QImage::Format_RGB32);
    const QImage rgb888(8, 8, QImage::Format_RGB888);
    for (const QImage& bad : {other, rgb888, QImage()}) {
        QImage img = bad;
        EXPECT_THROW(ApplyBrightness(img, 1, 1, 1), BitmapError);
        EXPECT_THROW(ApplyContrast(img, 1, 1, 1), BitmapError);
        EXPECT_THROW(ApplyColorBalance(img, 1, 1, 1), BitmapError);
        EXPECT_THROW(ApplySaturation(img, 1), BitmapError);
        EXPECT_THROW(ApplyGamma(img, 1, 1, 1), BitmapError);
        EXPECT_THROW(RotateByPoints(img, P(0, 0), P(4, 0), P(0, 0), P(4, 1)), BitmapError);
        QImage dest(4, 4, QImage::Format_BGR888);
        EXPECT_THROW(ResampleBilinear(img, dest), BitmapError);
        QImage good = randomPicture(5, 5, 1);
        QImage wrongDest = bad;
        EXPECT_THROW(ResampleBilinear(good, wrongDest), BitmapError);
        // A refused call must not have converted the picture to another format.
        EXPECT_EQ(img.format(), bad.format());
    }
}

TEST(Limits, ResizeSidesOf65536PixelsAreRefused)
{
    // A source 65536 columns wide and a destination 65536 rows high are both refused; the
    // destination, filled red beforehand, must keep its pixels.
    QImage wide(65536, 1, QImage::Format_BGR888);
    wide.fill(Qt::white);
    QImage dest(10, 1, QImage::Format_BGR888);
    dest.fill(Qt::red);
    const QImage destBefore = dest;
    EXPECT_THROW(ResampleBilinear(wide, dest), BitmapError);
    EXPECT_EQ(firstPixelDifference(dest, destBefore), "");

    QImage small = filled(3, 3, {1, 2, 3});
    QImage tall(1, 65536, QImage::Format_BGR888);
    EXPECT_THROW(ResampleBilinear(small, tall), BitmapError);

    // The limit is the resize's own: a correction takes the wide picture.
    EXPECT_NO_THROW(ApplyColorBalance(wide, -5, 0, 0));
    // White minus 5 gives a red of 250 in the last column, which shows that the whole row was
    // processed.
    EXPECT_EQ(pixel(wide, 65535, 0), (Rgb{250, 255, 255}));

    // Just below the limit it works.
    QImage edge(65535, 1, QImage::Format_BGR888);
    edge.fill(Qt::white);
    // 65535 columns still resize; a white source gives white everywhere, checked at the last
    // destination pixel.
    EXPECT_NO_THROW(ResampleBilinear(edge, dest));
    EXPECT_EQ(pixel(dest, 9, 0), (Rgb{255, 255, 255}));
}

// ---------------------------------------------------------------------------------------------

namespace {

// The resize written straight from its description: accumulated steps, four weights.
QImage referenceResize(const QImage& s, int dw, int dh)
{
    QImage d(dw, dh, QImage::Format_BGR888);
    const int sw = s.width(), sh = s.height();
    // Positions are fixed point with 32768 per source pixel: 2 columns into 4 give (1 * 32768) / 4
    // = 8192, so columns sample at 0, 1/4, 1/2 and 3/4 of the way. Because stepX * (dw - 1) stays
    // below (sw - 1) * 32768, ix + 1 never passes the last column.
    const int stepX = ((sw - 1) * 32768) / dw;
    const int stepY = ((sh - 1) * 32768) / dh;
    int sy = 0;
    for (int y = 0; y < dh; ++y, sy += stepY) {
        const int iy = sy / 32768, fy = sy % 32768;
        // A single-row source has a step of 0 and no row below it, so the same row serves as both
        // neighbours; the same holds for a single column at ix1.
        const int iy1 = sh == 1 ? iy : iy + 1;
        int sx = 0;
        for (int x = 0; x < dw; ++x, sx += stepX) {
            const int ix = sx / 32768, fx = sx % 32768;
            const int ix1 = sw == 1 ? ix : ix + 1;
            // The weights are split so they always sum to exactly 32768: wTL + wTR = 32768 - fy
            // and wBL + wBR = fy. The weighted sum over 32768 therefore never exceeds 255, and the
            // division truncates.
            const int wTR = (fx * (32768 - fy)) / 32768;
            const int wTL = (32768 - fy) - wTR;
            const int wBR = (fx * fy) / 32768;
            const int wBL = fy - wBR;
            for (int ch = 0; ch < 3; ++ch) {
                int v = s.constScanLine(iy)[ix * 3 + ch] * wTL + s.constScanLine(iy)[ix1 * 3 + ch] * wTR
                        + s.constScanLine(iy1)[ix * 3 + ch] * wBL + s.constScanLine(iy1)[ix1 * 3 + ch] * wBR;
                d.scanLine(y)[x * 3 + ch] = static_cast<uchar>(v / 32768);
            }
        }
    }
    return d;
}

}  // namespace

TEST(Resample, TwoByTwoToFourByFour)
{
    QImage src(2, 2, QImage::Format_BGR888);
    setPixel(src, 0, 0, {0, 0, 0});
    setPixel(src, 1, 0, {200, 100, 40});
    setPixel(src, 0, 1, {80, 80, 80});
    setPixel(src, 1, 1, {255, 255, 255});
    QImage dst(4, 4, QImage::Format_BGR888);
    // At (0, 1), fx = 0 and fy = 8192 put a weight of 8192 on the lower left pixel, so 80 * 8192 /
    // 32768 = 20. At (3, 0), fx = 24576 gives 200 * 3 / 4 = 150.
    ResampleBilinear(src, dst);
    // steps of 8192: the first column comes from the source's first column alone ...
    EXPECT_EQ(pixel(dst, 0, 0), (Rgb{0, 0, 0}));
    EXPECT_EQ(pixel(dst, 0, 1), (Rgb{20, 20, 20}));   // a quarter of the way down
    // ... and the last lies three quarters of the way to the second column.
    EXPECT_EQ(pixel(dst, 3, 0), (Rgb{150, 75, 30}));
    // (3, 3): fx = fy = 3/4; weights 1/16, 3/16, 3/16, 9/16
    EXPECT_EQ(pixel(dst, 3, 3), (Rgb{(200 * 3 + 80 * 3 + 255 * 9) / 16, (100 * 3 + 80 * 3 + 255 * 9) / 16,
                                     (40 * 3 + 80 * 3 + 255 * 9) / 16}));
}

TEST(Resample, MatchesThePlainAlgorithmForManyShapes)
{
    // The shapes cover single rows and columns, equal sizes, shrinking to one pixel, large
    // pictures and a 3 x 2 source stretched to 40000 columns.
    struct Case {
        int sw, sh, dw, dh;
    } cases[] = {
        {1, 1, 3, 3},     {1, 5, 4, 2},     {7, 1, 3, 9},      {5, 5, 5, 5},     {2, 3, 1, 1},
        {13, 17, 40, 7},  {640, 480, 413, 531}, {601, 400, 1181, 1772}, {3, 2, 40000, 1},
    };
    for (const Case& c : cases) {
        // The seed is derived from the source size, so each shape gets its own random picture.
        const QImage src = randomPicture(c.sw, c.sh, static_cast<unsigned>(c.sw * 131 + c.sh));
        QImage dst(c.dw, c.dh, QImage::Format_BGR888);
        ResampleBilinear(src, dst);
        EXPECT_EQ(firstPixelDifference(dst, referenceResize(src, c.dw, c.dh)), "")
            << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh;
    }
}

TEST(Resample, IntoItsOwnSourceReadsTheOriginal)
{
    QImage img = randomPicture(31, 19, 8);
    const QImage want = referenceResize(img, 31, 19);
    // Source and destination are the same object, so the result can match the reference only if
    // the routine reads the original pixels and not ones it has already written.
    ResampleBilinear(img, img);
    EXPECT_EQ(firstPixelDifference(img, want), "");

    // A destination sharing the source's pixels leaves the source as it was.
    const QImage src = randomPicture(12, 9, 4);
    const QImage keep = src.copy();
    // Copying a QImage shares its pixel data; writing into shared must detach it, so src must
    // still equal keep, which copy() made as a separate image.
    QImage shared = src;
    ResampleBilinear(src, shared);
    EXPECT_EQ(firstPixelDifference(src, keep), "");
}

// ---------------------------------------------------------------------------------------------

namespace {

// Two target points T and two source points S. A width or height of 0 keeps the source picture's
// size, as referenceTurn reads it.
struct Turn {
    TRealPoint t1, t2, s1, s2;
    int width = 0, height = 0;
};

// The inverse map evaluated pixel by pixel in the same arithmetic as the routine.
QImage referenceTurn(const QImage& src, const Turn& t)
{
    // The turn is the source direction minus the target direction in degrees, brought into [0,
    // 360) and then narrowed to float, which is the angle used from there on.
    double deg = (PointDirection(t.s1, t.s2) - PointDirection(t.t1, t.t2)) * 180 / pi;
    if (deg < 0)
        deg += 360;
    const float alpha = static_cast<float>(deg);
    // k is the target distance over the source distance; a and b are cos and sin divided by k,
    // which give the inverse map's rotation and shrink.
    const float k = static_cast<float>(PointDistance(t.t1, t.t2) / PointDistance(t.s1, t.s2));
    const double rad = static_cast<double>(alpha) * pi / 180;
    const double a = std::cos(rad) / static_cast<double>(k), b = std::sin(rad) / static_cast<double>(k);
    const int w = t.width ? t.width : src.width(), h = t.height ? t.height : src.height();
    QImage out(w, h, QImage::Format_BGR888);
    for (int y = 0; y < h; ++y) {
        const double dy = y - t.t1.Y;
        // ox and oy are the source position of column 0 in this row, so that px = S1.x + (x -
        // T1.x) * a - (y - T1.y) * b and py = S1.y + (x - T1.x) * b + (y - T1.y) * a. Adding 0.5
        // and truncating rounds to the nearest source pixel, and truncation equals floor because
        // negative positions are rejected first.
        const double ox = t.s1.X - t.t1.X * a - dy * b + 0.5;
        const double oy = t.s1.Y - t.t1.X * b + dy * a + 0.5;
        for (int x = 0; x < w; ++x) {
            const double px = ox + x * a, py = oy + x * b;
            // Positions outside the source give black.
            if (px >= 0 && px < src.width() && py >= 0 && py < src.height())
                setPixel(out, x, y, pixel(src, static_cast<int>(px), static_cast<int>(py)));
            else
                setPixel(out, x, y, {0, 0, 0});
        }
    }
    return out;
}

// Checks the turn against the geometric definition in long double: translate by -S1, turn,
// scale, translate by +T1, inverted. Pixels whose source position lies within a hair of a
// pixel boundary are left out (either neighbour is right there). Returns the pixels compared.
long long checkGeometry(const QImage& src, const QImage& out, const Turn& t)
{
    // Angle and scale pass through float as in referenceTurn, so only the map's own arithmetic,
    // done here in long double, differs.
    long double deg = (PointDirection(t.s1, t.s2) - PointDirection(t.t1, t.t2)) * 180 / pi;
    if (deg < 0)
        deg += 360;
    const long double alpha = static_cast<float>(deg) * std::numbers::pi_v<long double> / 180;
    const long double k = static_cast<float>(PointDistance(t.t1, t.t2) / PointDistance(t.s1, t.s2));
    const long double c = std::cos(alpha), s = std::sin(alpha);
    long long compared = 0;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            // forward: x' = k (x cos + y sin) + T1.x, y' = k (-x sin + y cos) + T1.y
            const long double u = (x - t.t1.X) / k, v = (y - t.t1.Y) / k;
            const long double sx = u * c - v * s + t.s1.X, sy = u * s + v * c + t.s1.Y;
            // fx and fy are the fractional parts after adding 0.5; close to 0 or 1 the rounded
            // pixel depends on the last bits, so such pixels are skipped.
            const long double fx = sx + 0.5L - std::floor(sx + 0.5L), fy = sy + 0.5L - std::floor(sy + 0.5L);
            if (fx < 1e-6L || fx > 1 - 1e-6L || fy < 1e-6L || fy > 1 - 1e-6L)
                continue;
            const long long ix = static_cast<long long>(std::floor(sx + 0.5L));
            const long long iy = static_cast<long long>(std::floor(sy + 0.5L));
            Rgb want{0, 0, 0};
            if (ix >= 0 && ix < src.width() && iy >= 0 && iy < src.height())
                want = pixel(src, static_cast<int>(ix), static_cast<int>(iy));
            EXPECT_EQ(pixel(out, x, y), want) << x << "," << y;
            // Stops at the first mismatch and returns -1, which fails the callers' count checks,
            // so the log does not fill with every later pixel.
            if (!(pixel(out, x, y) == want))
                return -1;
            ++compared;
        }
    return compared;
}

// Target points level with each other, through the middle of S1 and S2, the same distance apart.
Turn levelled(TRealPoint s1, TRealPoint s2)
{
    // half is half the distance between the sources, so the targets are just as far apart (scale
    // 1) and lie on the horizontal line through the midpoint.
    const double half = PointDistance(s1, s2) / 2;
    const double mx = (s1.X + s2.X) / 2, my = (s1.Y + s2.Y) / 2;
    return {P(mx - half, my), P(mx + half, my), s1, s2};
}

}  // namespace

TEST(Rotate, EyesComeOutLevelAndTheCornersBlack)
{
    QImage img = filled(300, 300, {255, 255, 255});
    // 3 x 3 markers on the two eyes
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            // The markers are 3 x 3, so the expected target positions still fall on them after
            // rounding.
            setPixel(img, 100 + dx, 200 + dy, {255, 0, 0});
            setPixel(img, 200 + dx, 210 + dy, {0, 0, 255});
        }
    const Turn t = levelled(P(100, 200), P(200, 210));
    // S1 to S2 goes 100 across and 10 down, and atan(10 / 100) is 5.71 degrees; the targets are
    // horizontal, so that is the whole turn.
    double deg = (PointDirection(t.s1, t.s2) - PointDirection(t.t1, t.t2)) * 180 / pi;
    EXPECT_NEAR(deg, 5.71, 0.01);

    QImage out = img;
    RotateByPoints(out, t.t1, t.t2, t.s1, t.s2);
    ASSERT_EQ(out.size(), img.size());
    ASSERT_EQ(out.format(), QImage::Format_BGR888);
    // Turned by 5.71 degrees about the eyes, each corner maps to a position outside the source and
    // must be black.
    for (auto [x, y] : {std::pair{0, 0}, {299, 0}, {0, 299}, {299, 299}})
        EXPECT_EQ(pixel(out, x, y), (Rgb{0, 0, 0})) << x << "," << y;
    EXPECT_EQ(pixel(out, 150, 150), (Rgb{255, 255, 255}));
    // half = sqrt(10100) / 2 = 50.25 and the midpoint is (150, 205), so the targets round to (100,
    // 205) and (200, 205), which must hold the red and blue markers.
    const int level = static_cast<int>(std::lround(t.t1.Y));
    EXPECT_EQ(pixel(out, static_cast<int>(std::lround(t.t1.X)), level), (Rgb{255, 0, 0}));
    EXPECT_EQ(pixel(out, static_cast<int>(std::lround(t.t2.X)), level), (Rgb{0, 0, 255}));
    // Of the 90000 pixels, more than 80000 must be far enough from a rounding boundary to be
    // checked, and each one checked must match.
    EXPECT_GT(checkGeometry(img, out, t), 80000);
}

TEST(Rotate, HalfTurnAboutTheCentreMirrorsBothWays)
{
    const QImage img = randomPicture(41, 27, 12);
    // Row 13 is the middle of 27 rows, and columns 0 and 40 are the ends of 41. Mapping right onto
    // left and left onto right is therefore a half turn about the centre: output (x, y) reads
    // source (40 - x, 26 - y).
    const TRealPoint left = P(0, 13), right = P(40, 13);
    QImage out = img;
    RotateByPoints(out, right, left, left, right);
    EXPECT_EQ(firstPixelDifference(out, img.mirrored(true, true)), "");
}

TEST(Rotate, MatchesTheDefinitionForManyTurns)
{
    const QImage img = randomPicture(97, 61, 21);
    const Turn turns[] = {
        levelled(P(10, 20), P(80, 27)),                       // small turn
        levelled(P(80, 27), P(10, 20)),                       // the other way round
        {P(5, 5), P(5, 45), P(10, 10), P(60, 10)},            // a quarter turn
        {P(10, 10), P(60, 10), P(10, 10), P(60, 10)},         // identity
        {P(12.3, 4.7), P(62.3, 4.7), P(10, 10), P(60, 10)},   // a shift only
        {P(0, 0), P(100, 30), P(20, 20), P(70, 35)},          // scale 2
        {P(3, 3), P(28, 10), P(10, 10), P(60, 24), 150, 40},  // scale 1/2 into another size
        {P(50, 30), P(20, 40), P(30, 20), P(80, 50), 33, 120},
    };
    for (const Turn& t : turns) {
        QImage out = img;
        // Each turn must match referenceTurn byte for byte and agree with the long double
        // definition on more than 1000 checked pixels; the last two turns also change the output
        // size.
        RotateByPoints(out, t.t1, t.t2, t.s1, t.s2, t.width, t.height);
        EXPECT_EQ(firstPixelDifference(out, referenceTurn(img, t)), "") << t.t1.X << "," << t.t1.Y;
        EXPECT_GT(checkGeometry(img, out, t), 1000) << t.t1.X << "," << t.t1.Y;
    }
    // Target points on top of each other shrink the picture to nothing: all black, no fault.
    QImage out = img;
    RotateByPoints(out, P(5, 5), P(5, 5), P(10, 10), P(60, 10));
    EXPECT_EQ(firstPixelDifference(out, filled(97, 61, {0, 0, 0})), "");
}

TEST(Rotate, LargePictureInBandsMatchesTheReference)
{
    // At 1203 x 907 the picture is worked in bands, and the output must still match the row-by-row
    // reference exactly.
    const QImage img = randomPicture(1203, 907, 77);
    const Turn t = levelled(P(400, 450), P(800, 410));
    QImage out = img;
    RotateByPoints(out, t.t1, t.t2, t.s1, t.s2);
    EXPECT_EQ(firstPixelDifference(out, referenceTurn(img, t)), "");
}
