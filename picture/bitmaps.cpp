/*
 * Changes 24-bit BGR888 pictures, in place or into a second picture. It rotates and scales by two
 * pairs of points with nearest-pixel sampling, applies per-channel colour corrections through
 * lookup tables, changes saturation, resizes bilinearly in fixed point, and rounds lengths to
 * whole units. Each picture routine first checks the format with requireBgr888 and throws
 * BitmapError before any pixel is written. The pixel work is handed to forRowBands as row ranges
 * [first, end). The colour corrections build their 256-entry tables once and share applyTables.
 */
#include "picture/bitmaps.h"
#include "picture/rowbands.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

namespace vimago {

namespace {

// The fixed-point steps of the resize hold a coordinate times 32768 in 32 bits.
constexpr int kMaxBitmapSide = 65536;

// Throws for a null picture or any format other than BGR888, naming the routine in the message;
// every public picture routine calls it before reading pixels.
void requireBgr888(const QImage& picture, const char* routine)
{
    if (picture.isNull() || picture.format() != QImage::Format_BGR888)
        throw BitmapError(std::string(routine) + ": the picture is not a 24-bit picture");
}

// The resize computes (side - 1) * 32768 in an int, so a side of 65535 gives 2147450880, just
// below INT_MAX, while 65536 or more is refused.
void requireResizeLimit(const QImage& picture, const char* which)
{
    if (picture.width() >= kMaxBitmapSide || picture.height() >= kMaxBitmapSide)
        throw BitmapError(std::string("ResampleBilinear: the ") + which
                          + " picture is 65536 pixels or more in one direction");
}

std::uint8_t clampToByte(long long v)
{
    // Saturates instead of wrapping, so 300 gives 255 and -5 gives 0.
    return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Maps every blue, green and red byte of a 24-bit picture through its table.
void applyTables(QImage& picture, const std::uint8_t* red, const std::uint8_t* green,
                 const std::uint8_t* blue)
{
    // Four pixels are three 32-bit words (little-endian: B G R B | G R B G | R B G R); one
    // table per byte position holds the mapped byte already shifted into place.
    std::uint32_t shifted[12][256];
    // Byte j of a 12-byte group belongs to channel j % 3 (blue first, as in memory) and sits at
    // position j % 4 of its word: byte 5 is red, placed in word 1 at shift 8.
    const std::uint8_t* const channel[3] = {blue, green, red};
    for (int j = 0; j < 12; ++j)
        for (int v = 0; v < 256; ++v)
            shifted[j][v] = static_cast<std::uint32_t>(channel[j % 3][v]) << (8 * (j % 4));
    // The lambda below captures by value, so capturing this pointer instead of the array avoids
    // copying the 12288-byte table into it.
    const auto* t = shifted;

    const int width = picture.width();
    const int height = picture.height();
    uchar* base = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    // The amount of work is passed as a 64-bit byte count, so large pictures cannot overflow int
    // here.
    forRowBands(height, static_cast<long long>(width) * height * 3, [=](int first, int end) {
        for (int y = first; y < end; ++y) {
            uchar* p = base + stride * y;
            uchar* const rowEnd = p + static_cast<qsizetype>(width) * 3;
            // Whole groups of four pixels go through the word tables only on little-endian hosts;
            // the last one to three pixels of a row, or every pixel elsewhere, take the per-byte
            // loop below.
            if constexpr (std::endian::native == std::endian::little) {
                for (; rowEnd - p >= 12; p += 12) {
                    std::uint32_t w[3];
                    // memcpy reads the 12 bytes as words without casting the byte pointer to a
                    // word pointer.
                    std::memcpy(w, p, 12);
                    for (int i = 0; i < 3; ++i) {
                        const std::uint32_t v = w[i];
                        // Each table entry has only its own byte set, so OR-ing four entries
                        // rebuilds the word without overlap.
                        w[i] = t[4 * i][v & 255] | t[4 * i + 1][(v >> 8) & 255]
                               | t[4 * i + 2][(v >> 16) & 255] | t[4 * i + 3][v >> 24];
                    }
                    std::memcpy(p, w, 12);
                }
            }
            for (; p != rowEnd; p += 3) {
                p[0] = blue[p[0]];
                p[1] = green[p[1]];
                p[2] = red[p[2]];
            }
        }
    });
}

// Builds one table per channel from f(c, amount) and maps the picture through them.
template <class Fn>
void applyChannelFunction(QImage& picture, int amountR, int amountG, int amountB, Fn f)
{
    // The tables are built in red, green, blue order, matching the argument order of applyTables.
    std::uint8_t tables[3][256];
    const int amounts[3] = {amountR, amountG, amountB};
    for (int ch = 0; ch < 3; ++ch)
        for (int c = 0; c < 256; ++c)
            tables[ch][c] = clampToByte(f(static_cast<long long>(c), static_cast<long long>(amounts[ch])));
    applyTables(picture, tables[0], tables[1], tables[2]);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The small helpers

int ClampByte(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// Takes the low byte first: 0x00123456 gives 0x56, 0x34, 0x12.
void ColorToBytes(TColor color, std::uint8_t bytes[3])
{
    bytes[0] = static_cast<std::uint8_t>(color & 0xFF);
    bytes[1] = static_cast<std::uint8_t>((color >> 8) & 0xFF);
    bytes[2] = static_cast<std::uint8_t>((color >> 16) & 0xFF);
}

TColor MaskColor24(TColor color)
{
    // Drops the top byte and keeps the low 24 bits.
    return color & 0xFFFFFFu;
}

// ---------------------------------------------------------------------------------------------
// Points

double PointDistance(TRealPoint A, TRealPoint B)
{
    double dx = A.X - B.X;
    double dy = A.Y - B.Y;
    return std::sqrt(dx * dx + dy * dy);
}

// Returns the direction from A to B in radians in [0, 2π), from atan of dy/dx and corrected by
// quadrant. A=(0,0), B=(1,-1) gives -π/4 + 2π = 7π/4; B=(-1,1) gives π - π/4 = 3π/4. Equal points
// count as vertical and give 3π/2.
double PointDirection(TRealPoint A, TRealPoint B)
{
    constexpr double pi = std::numbers::pi;
    // A pair whose x values round to the same whole number counts as vertical.
    if (std::nearbyint(A.X) == std::nearbyint(B.X))
        return B.Y > A.Y ? pi / 2 : 3 * pi / 2;
    double dx = B.X - A.X;
    double dy = B.Y - A.Y;
    // dx is never 0 here, since equal x values round alike and were handled above.
    if (dx >= 0) {
        double t = std::atan(dy / dx);
        return t < 0 ? t + 2 * pi : t;
    }
    return pi - std::atan(dy / -dx);
}

// ---------------------------------------------------------------------------------------------
// Rotation by two point pairs

namespace {

// The x range [lo, hi) of one result row where 0 <= origin + x * step < limit, evaluated
// exactly as the copy loop evaluates it. Returns false when the estimate cannot be trusted
// (a step near zero or far-off coordinates); the caller then checks every pixel.
bool rowSpan(double origin, double step, double limit, int width, int& lo, int& hi)
{
    // The same expression as the copy loop, so the span agrees with the pixels actually copied.
    auto inside = [=](int x) {
        double t = origin + static_cast<double>(x) * step;
        return t >= 0 && t < limit;
    };
    // With no step every x has the same coordinate, so the whole row is either inside or outside.
    if (step == 0) {
        lo = 0;
        hi = inside(0) ? width : 0;
        return true;
    }
    // Below a step of 1e-6, or with coordinates beyond 2^20, the divisions below lose too much
    // precision to bound the span.
    constexpr double kFar = 1048576.0;
    double last = origin + static_cast<double>(width) * step;
    if (!(std::fabs(step) > 1e-6 && std::fabs(origin) < kFar && std::fabs(last) < kFar))
        return false;
    // These solve origin + x*step = 0 and = limit; a negative step yields them reversed. For
    // origin 10.5, step -1, limit 8: e0 = 10.5 and e1 = 2.5 are swapped, and the exact test leaves
    // x = 3..10.
    double e0 = -origin / step;
    double e1 = (limit - origin) / step;
    if (e0 > e1)
        std::swap(e0, e1);
    // Clamping before the int cast keeps far-off doubles from overflowing the conversion.
    auto clampX = [width](double v) {
        return static_cast<int>(std::clamp(v, -4.0, static_cast<double>(width) + 4.0));
    };
    // The estimates are within a tiny fraction of a pixel; two pixels of margin either side,
    // then the exact test decides.
    int a = std::clamp(clampX(std::floor(e0)) - 2, 0, width);
    int b = std::clamp(clampX(std::ceil(e1)) + 2, 0, width);
    // If a pixel just past the margin is still inside, the inside pixels do not form the single
    // interval that was estimated, so the row falls back to testing every pixel.
    if ((a > 0 && inside(a - 1)) || (b < width && inside(b)))
        return false;
    // The exact test trims the margin from both ends, which usually takes only a few steps.
    while (a < b && !inside(a))
        ++a;
    while (b > a && !inside(b - 1))
        --b;
    lo = a;
    hi = b;
    return true;
}

}  // namespace

// Maps each result pixel back into the source through the rotation and scale that carry the S1→S2
// segment onto T1→T2, then takes the nearest source pixel. Pixels that map outside the source are
// black. The picture is replaced only after the result is complete, so a throw leaves it
// unchanged.
void RotateByPoints(QImage& picture, TRealPoint T1, TRealPoint T2, TRealPoint S1, TRealPoint S2,
                    int width, int height)
{
    requireBgr888(picture, "RotateByPoints");
    double sourceDistance = PointDistance(S1, S2);
    if (!(sourceDistance > 0))
        throw BitmapError("RotateByPoints: the two source points are the same point");
    if (width < 0 || height < 0)
        throw BitmapError("RotateByPoints: the result size is negative");

    constexpr double pi = std::numbers::pi;
    // For S1=(0,0), S2=(10,0) (direction 0) and T1=(0,0), T2=(0,10) (direction π/2), degrees is
    // -90, which becomes 270; the scale is 10/10 = 1.
    double degrees = (PointDirection(S1, S2) - PointDirection(T1, T2)) * 180 / pi;
    if (degrees < 0)
        degrees += 360;
    // The angle and scale are rounded to float and widened back, so the mapping uses
    // single-precision values.
    const float alpha = static_cast<float>(degrees);
    const float scale = static_cast<float>(PointDistance(T1, T2) / sourceDistance);

    // A width or height of 0 keeps the source's size.
    const int resultWidth = width ? width : picture.width();
    const int resultHeight = height ? height : picture.height();
    QImage result(resultWidth, resultHeight, QImage::Format_BGR888);
    if (result.isNull())
        throw BitmapError("RotateByPoints: not enough memory for the result picture");
    // The result keeps the source's resolution.
    result.setDotsPerMeterX(picture.dotsPerMeterX());
    result.setDotsPerMeterY(picture.dotsPerMeterY());

    // Inverse map of a result pixel (x, y) to the source: with d = (x, y) - T1,
    //   source = S1 + (d.x cos a - d.y sin a, d.x sin a + d.y cos a) / k,
    // evaluated per row as origin + x * step; the nearest source pixel is floor(pos + 0.5).
    const double radians = static_cast<double>(alpha) * pi / 180;
    const double k = static_cast<double>(scale);
    const double stepX = std::cos(radians) / k;
    const double stepY = std::sin(radians) / k;
    // When T1 equals T2 the scale is 0 and the steps are infinite; every row then becomes black.
    const bool mapped = std::isfinite(stepX) && std::isfinite(stepY);

    const int sourceWidth = picture.width();
    const int sourceHeight = picture.height();
    const double limitX = sourceWidth;
    const double limitY = sourceHeight;
    const uchar* const sourceBits = picture.constBits();
    const qsizetype sourceStride = picture.bytesPerLine();
    uchar* const resultBits = result.bits();
    const qsizetype resultStride = result.bytesPerLine();

    // The int casts truncate. Because each origin already includes +0.5 and callers pass only
    // non-negative positions, truncation equals floor(pos + 0.5), the nearest pixel.
    auto copyPixel = [=](uchar* d, double px, double py) {
        const uchar* s = sourceBits + sourceStride * static_cast<int>(py)
                         + static_cast<qsizetype>(static_cast<int>(px)) * 3;
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
    };
    // The result is filled in tiles: a result row crosses hundreds of source rows, and a tile
    // keeps the source pixels it reads within the caches and the address translation buffer.
    constexpr int kTileRows = 32;
    constexpr int kTileColumns = 256;
    struct RowMap {
        double originX, originY;
        int lo, hi;  // the result pixels of the row that take a source pixel
    };
    auto band = [&, copyPixel](int first, int end) {
        RowMap rows[kTileRows];
        for (int y0 = first; y0 < end; y0 += kTileRows) {
            const int y1 = std::min(end, y0 + kTileRows);
            for (int y = y0; y < y1; ++y) {
                uchar* row = resultBits + resultStride * y;
                RowMap& m = rows[y - y0];
                // With lo equal to hi, a row that is wholly black or copied pixel by pixel is
                // skipped by the tile pass.
                m.lo = m.hi = 0;
                if (!mapped) {
                    // Clearing the whole stride also zeroes the row padding.
                    std::memset(row, 0, static_cast<size_t>(resultStride));  // opaque black
                    continue;
                }
                const double dy = y - T1.Y;
                // With d = (x - T1.X, y - T1.Y), the source x is S1.X + (d.x cos - d.y sin)/k.
                // Collecting the terms in x gives this origin plus x*stepX; the source y is built
                // the same way.
                m.originX = S1.X - T1.X * stepX - dy * stepY + 0.5;
                m.originY = S1.Y - T1.X * stepY + dy * stepX + 0.5;
                int loX, hiX, loY, hiY;
                if (rowSpan(m.originX, stepX, limitX, resultWidth, loX, hiX)
                    && rowSpan(m.originY, stepY, limitY, resultWidth, loY, hiY)) {
                    // The row copies only where both coordinates are inside: the intersection of
                    // the two spans. An empty intersection gives hi equal to lo.
                    m.lo = std::max(loX, loY);
                    m.hi = std::max(m.lo, std::min(hiX, hiY));
                    // Blackens the pixels and padding outside the span now; the span itself is
                    // filled in the tile pass below.
                    std::memset(row, 0, static_cast<size_t>(m.lo) * 3);
                    std::memset(row + static_cast<qsizetype>(m.hi) * 3, 0,
                                static_cast<size_t>(resultStride - static_cast<qsizetype>(m.hi) * 3));
                    continue;
                }
                // No trustworthy span: every pixel is tested.
                std::memset(row, 0, static_cast<size_t>(resultStride));
                // This fallback fills the row directly and leaves lo = hi = 0, so the tile pass
                // does nothing for it.
                for (int x = 0; x < resultWidth; ++x) {
                    const double px = m.originX + static_cast<double>(x) * stepX;
                    const double py = m.originY + static_cast<double>(x) * stepY;
                    if (px >= 0 && px < limitX && py >= 0 && py < limitY)
                        copyPixel(row + static_cast<qsizetype>(x) * 3, px, py);
                }
            }
            // The second pass walks 256-column strips across all rows of the tile, copying only
            // each row's [lo, hi).
            for (int c0 = 0; c0 < resultWidth; c0 += kTileColumns) {
                const int c1 = std::min(resultWidth, c0 + kTileColumns);
                for (int y = y0; y < y1; ++y) {
                    const RowMap& m = rows[y - y0];
                    const int lo = std::max(m.lo, c0), hi = std::min(m.hi, c1);
                    uchar* d = resultBits + resultStride * y + static_cast<qsizetype>(lo) * 3;
                    for (int x = lo; x < hi; ++x, d += 3)
                        copyPixel(d, m.originX + static_cast<double>(x) * stepX,
                                  m.originY + static_cast<double>(x) * stepY);
                }
            }
        }
    };
    forRowBands(resultHeight, static_cast<long long>(resultWidth) * resultHeight * 3, band);
    // Only here is the caller's picture replaced.
    picture = std::move(result);
}

// ---------------------------------------------------------------------------------------------
// Colour corrections

void BuildGammaTable(std::uint8_t table[256], double gamma)
{
    // The negated test also refuses NaN, for which every comparison is false.
    if (!(gamma > 0))
        throw BitmapError("BuildGammaTable: the gamma value must be above 0");
    // Entry i is 255 * (i/255)^(1/gamma), rounded half to even. With gamma 2, 64 maps to 255 *
    // sqrt(64/255) ≈ 127.75, giving 128; 0 and 255 map to themselves.
    const long double exponent = 1.0L / static_cast<long double>(gamma);
    // The caller's table is written only after every entry is computed, so a RoundingError leaves
    // it unchanged.
    std::uint8_t built[256];
    for (int i = 0; i < 256; ++i) {
        long double v = std::pow(static_cast<long double>(i) / 255.0L, exponent) * 255.0L;
        built[i] = static_cast<std::uint8_t>(RoundHalfEven(v));
    }
    std::memcpy(table, built, sizeof built);
}

void ApplyGamma(QImage& picture, double gammaR, double gammaG, double gammaB)
{
    requireBgr888(picture, "ApplyGamma");
    // All three values are checked before any table is built.
    if (!(gammaR > 0 && gammaG > 0 && gammaB > 0))
        throw BitmapError("ApplyGamma: the gamma values must be above 0");
    std::uint8_t red[256], green[256], blue[256];
    BuildGammaTable(red, gammaR);
    BuildGammaTable(green, gammaG);
    BuildGammaTable(blue, gammaB);
    applyTables(picture, red, green, blue);
}

void ApplyColorBalance(QImage& picture, int amountR, int amountG, int amountB)
{
    requireBgr888(picture, "ApplyColorBalance");
    // Adds the amount and saturates, so 200 + 80 gives 255.
    applyChannelFunction(picture, amountR, amountG, amountB,
                         [](long long c, long long a) { return c + a; });
}

void ApplyContrast(QImage& picture, int amountR, int amountG, int amountB)
{
    requireBgr888(picture, "ApplyContrast");
    applyChannelFunction(picture, amountR, amountG, amountB, [](long long c, long long a) {
        // Moves c away from 127 by a/255 of its distance, truncated: c=200, a=51 gives d =
        // 73*51/255 = 14, so 214. A negative a pulls c toward 127.
        long long d = (c > 127 ? c - 127 : 127 - c) * a / 255;  // pivot 127
        return c > 127 ? c + d : c - d;
    });
}

void ApplyBrightness(QImage& picture, int amountR, int amountG, int amountB)
{
    requireBgr888(picture, "ApplyBrightness");
    applyChannelFunction(picture, amountR, amountG, amountB, [](long long c, long long a) {
        // A positive a moves c toward 255 by a/255 of the remaining distance. A negative a scales
        // c toward 0: c=100, a=-51 gives 100 - 20 = 80.
        return a > 0 ? c + (255 - c) * a / 255 : c + c * a / 255;
    });
}

void ApplySaturation(QImage& picture, int amount)
{
    requireBgr888(picture, "ApplySaturation");
    // An amount of 0 gives k = 255, which leaves each pixel unchanged. An amount of -255 gives k =
    // 0, which turns each channel into the mean. Positive amounts push channels away from the
    // mean.
    const long long k = static_cast<long long>(amount) + 255;
    // result[m][c] = ClampByte(m + k * (c - m) div 255) for the pixel's mean m and a channel c.
    std::vector<std::uint8_t> table(256 * 256);
    // For example, m=100, c=160, amount 255 (k=510) gives 100 + 510*60/255 = 220.
    for (int m = 0; m < 256; ++m)
        for (int c = 0; c < 256; ++c)
            table[static_cast<size_t>(m * 256 + c)] = clampToByte(m + k * (c - m) / 255);

    const int width = picture.width();
    const int height = picture.height();
    uchar* base = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    const std::uint8_t* const result = table.data();
    forRowBands(height, static_cast<long long>(width) * height * 3, [=](int first, int end) {
        for (int y = first; y < end; ++y) {
            uchar* p = base + stride * y;
            uchar* const rowEnd = p + static_cast<qsizetype>(width) * 3;
            for (; p != rowEnd; p += 3) {
                const unsigned b = p[0], g = p[1], r = p[2];
                // The truncated mean of the three channels, at most 255, selects the table row.
                const std::uint8_t* row = result + (r + g + b) / 3 * 256;
                p[0] = row[b];
                p[1] = row[g];
                p[2] = row[r];
            }
        }
    });
}

// ---------------------------------------------------------------------------------------------
// Bilinear resize, 15 fraction bits

void ResampleBilinear(const QImage& source, QImage& destination)
{
    requireBgr888(source, "ResampleBilinear");
    if (destination.isNull() || destination.width() < 1 || destination.height() < 1)
        throw BitmapError("ResampleBilinear: the destination picture has no pixels");
    requireBgr888(destination, "ResampleBilinear");
    requireResizeLimit(source, "source");
    requireResizeLimit(destination, "destination");

    // Writing the destination must not change what is read.
    const QImage own = (&source == &destination) ? source.copy() : QImage();
    // When source and destination are one object, reading from a deep copy keeps rows already
    // written from being read back.
    const QImage& src = (&source == &destination) ? own : source;

    const int sw = src.width(), sh = src.height();
    const int dw = destination.width(), dh = destination.height();
    // Truncated steps keep every sample below the last source pixel, so ix + 1 stays within the
    // row. For sw=3 and dw=4 the step is 16384, and the columns sample at 0, 0.5, 1 and 1.5.
    const int stepX = ((sw - 1) * 32768) / dw;
    const int stepY = ((sh - 1) * 32768) / dh;

    // Per destination column: byte offsets of the left and right neighbours and the fraction.
    struct Column {
        int left;
        int right;
        int fx;
    };
    std::vector<Column> columns(static_cast<size_t>(dw));
    for (int x = 0; x < dw; ++x) {
        const int sx = x * stepX;
        const int ix = sx / 32768;
        // A one-pixel-wide source has no right neighbour, and its step is 0, so it reuses the same
        // column.
        const int ixRight = sw == 1 ? ix : ix + 1;
        columns[static_cast<size_t>(x)] = {ix * 3, ixRight * 3, sx % 32768};
    }

    const uchar* const srcBits = src.constBits();
    const qsizetype srcStride = src.bytesPerLine();
    uchar* const dstBits = destination.bits();
    const qsizetype dstStride = destination.bytesPerLine();
    const Column* const cols = columns.data();

    // About 12 units of work are counted for each destination pixel.
    forRowBands(dh, static_cast<long long>(dw) * dh * 12, [=](int first, int end) {
        for (int y = first; y < end; ++y) {
            const int sy = y * stepY;
            const int iy = sy / 32768;
            const int fy = sy % 32768;
            const uchar* upper = srcBits + srcStride * iy;
            // A one-row source reuses its only row as the lower neighbour.
            const uchar* lower = sh == 1 ? upper : upper + srcStride;
            uchar* d = dstBits + dstStride * y;
            // The four weights add up to exactly 32768, so an even area keeps its value after the
            // shift by 15. The largest sum, 255 * 32768, fits in an int.
            const int top = 32768 - fy;
            for (int x = 0; x < dw; ++x, d += 3) {
                const Column c = cols[x];
                // With fx = 16384 and fy = 0, wTR and wTL are both 16384 and the bottom weights
                // are 0: the mean of tl and tr.
                const int wTR = (c.fx * top) >> 15;
                const int wTL = top - wTR;
                const int wBR = (c.fx * fy) >> 15;
                const int wBL = fy - wBR;
                const uchar* tl = upper + c.left;
                const uchar* tr = upper + c.right;
                const uchar* bl = lower + c.left;
                const uchar* br = lower + c.right;
                for (int ch = 0; ch < 3; ++ch)
                    d[ch] = static_cast<uchar>(
                        (tl[ch] * wTL + tr[ch] * wTR + bl[ch] * wBL + br[ch] * wBR) >> 15);
            }
        }
    });
}

// ---------------------------------------------------------------------------------------------
// Lengths

namespace {

int toInt(long double x, const char* routine)
{
    const auto outOfRange = [routine] {
        return BitmapError(std::string(routine) + ": the length is out of range");
    };
    long long n = 0;
    try {
        // A RoundingError from the rounding, or a result outside int, becomes a BitmapError naming
        // the routine.
        n = RoundHalfEven(x);
    } catch (const RoundingError&) {
        throw outOfRange();
    }
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        throw outOfRange();
    return static_cast<int>(n);
}

}  // namespace

// Kind 1 scales by 18/5, so 10 gives 36. Kind 2 scales by 25.4 * 18/5, so 1 gives 91.44, which
// rounds to 91. Any other kind only rounds, half to even.
int MmToReportUnits(std::uint8_t unitKind, double length)
{
    const long double x = length;
    switch (unitKind) {
    case 1: return toInt(x / 5 * 18, "MmToReportUnits");
    case 2: return toInt(25.4L * x / 5 * 18, "MmToReportUnits");
    default: return toInt(x, "MmToReportUnits");
    }
}

// Kind 1 multiplies by 10 and kind 2 by 254, so 1 gives 254. Other kinds round half to even, so
// 2.5 gives 2.
int MmToTenths(std::uint8_t unitKind, double length)
{
    const long double x = length;
    switch (unitKind) {
    case 1: return toInt(x * 10, "MmToTenths");
    case 2: return toInt(25.4L * x * 10, "MmToTenths");
    default: return toInt(x, "MmToTenths");
    }
}

// Kind 1 gives dpi * length / 25.4, so 300 and 25.4 give 300. Kind 2 gives dpi * length, so 300
// and 1.5 give 450.
int MmToPixels(std::uint8_t unitKind, int dpi, double length)
{
    const long double x = length;
    const long double d = dpi;
    switch (unitKind) {
    case 1: return toInt(d * x / 25.4L, "MmToPixels");
    case 2: return toInt(d * x, "MmToPixels");
    default: return toInt(x, "MmToPixels");
    }
}

}  // namespace vimago
