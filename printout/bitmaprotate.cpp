/*
 * Turns a picture by any angle into a new 24-bit BGR picture with the source's resolution.
 * RotateBitmap converts the input and folds the angle into [0, 360). Near-exact multiples of 90
 * degrees go to a lossless pixel shuffle. All other angles go to a bilinear resampler that fills
 * the uncovered corners with a given colour. Every failure, including an allocation that yields a
 * null image, is thrown as BitmapError.
 */
#include "printout/bitmaprotate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace vimago {

namespace {

QImage newResult(int width, int height, const QImage& like)
{
    // Every result is three bytes per pixel, which both turn routines rely on when they index with
    // 3 * x and copy three bytes.
    QImage result(width, height, QImage::Format_BGR888);
    if (result.isNull())
        throw BitmapError("RotateBitmap: not enough memory for the turned picture");
    result.setDotsPerMeterX(like.dotsPerMeterX());
    result.setDotsPerMeterY(like.dotsPerMeterY());
    return result;
}

// quarters 1: 90 degrees counter-clockwise, 2: half a turn, 3: 270 degrees.
QImage quarterTurns(const QImage& src, int quarters)
{
    const int w = src.width();
    const int h = src.height();
    // A half turn keeps the width and height; one or three quarters swap them.
    const bool swap = quarters != 2;
    QImage dst = newResult(swap ? h : w, swap ? w : h, src);
    // Blocks of rows and columns, so that the writes of a turn stay within the caches.
    constexpr int kBlock = 64;
    for (int by = 0; by < h; by += kBlock) {
        const int ey = std::min(h, by + kBlock);
        for (int bx = 0; bx < w; bx += kBlock) {
            const int ex = std::min(w, bx + kBlock);
            for (int y = by; y < ey; ++y) {
                const uchar* s = src.constScanLine(y);
                for (int x = bx; x < ex; ++x) {
                    int dx, dy;
                    // Example, w = 4, h = 2, one quarter: the top-right source pixel (3, 0) goes
                    // to (0, 0), the top-left of the 2 by 4 result.
                    if (quarters == 1) {
                        dx = y;
                        dy = w - 1 - x;
                    } else if (quarters == 2) {
                        dx = w - 1 - x;
                        dy = h - 1 - y;
                    } else {
                        dx = h - 1 - y;
                        dy = x;
                    }
                    // qsizetype keeps the byte offsets from overflowing int on very wide rows.
                    std::memcpy(dst.scanLine(dy) + 3 * qsizetype(dx), s + 3 * qsizetype(x), 3);
                }
            }
        }
    }
    return dst;
}

// The side of the turned picture's bounding box, without a pixel for rounding noise.
int boundingSide(double v)
{
    // Example: 112.0000001 gives 112, not 113; the floor of 1 keeps a degenerate result non-empty.
    return std::max(1, int(std::ceil(v - 1e-6)));
}

QImage anyAngle(const QImage& src, double radians, TColor corner)
{
    const int w = src.width();
    const int h = src.height();
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    // Example, 100 by 50 at 30 degrees: outW = 86.6 + 25 = 111.6 and outH = 50 + 43.3 = 93.3, so
    // the result is 112 by 94.
    const double outW = std::abs(w * c) + std::abs(h * s);
    const double outH = std::abs(w * s) + std::abs(h * c);
    // Written negated so that a NaN size throws as well.
    if (!(outW < 65536 && outH < 65536))
        throw BitmapError("RotateBitmap: the turned picture would be too large");
    QImage dst = newResult(boundingSide(outW), boundingSide(outH), src);
    const int dw = dst.width();
    const int dh = dst.height();

    std::uint8_t fill[3];
    ColorToBytes(corner, fill);  // red, green, blue
    // ColorToBytes yields red first, while the result stores blue first.
    const uchar cornerBgr[3] = {fill[2], fill[1], fill[0]};

    // A result pixel centre (X, Y) maps back to the source by the clockwise turn about both
    // centres; positions are in source pixel-centre coordinates.
    const double halfW = w / 2.0 - 0.5;
    const double halfH = h / 2.0 - 0.5;
    const uchar* bits = src.constBits();
    const qsizetype stride = src.bytesPerLine();
    for (int Y = 0; Y < dh; ++Y) {
        uchar* d = dst.scanLine(Y);
        // Offsets of the result pixel centre from the result centre; each step in X then adds (c,
        // s) to the source position, so only a row's first pixel needs the full turn.
        const double ry = Y + 0.5 - dh / 2.0;
        const double rx0 = 0.5 - dw / 2.0;
        double sx = rx0 * c - ry * s + halfW;
        double sy = rx0 * s + ry * c + halfH;
        for (int X = 0; X < dw; ++X, sx += c, sy += s, d += 3) {
            // Inside means within half a pixel of the outer pixel centres, so the edge pixels are
            // covered fully; the negation also sends NaN positions to the corner colour.
            if (!(sx >= -0.5 && sx <= w - 0.5 && sy >= -0.5 && sy <= h - 0.5)) {
                std::memcpy(d, cornerBgr, 3);
                continue;
            }
            // Clamping folds that half-pixel rim onto the edge pixels, and the min below keeps x1
            // and y1 on the picture at the last column and row.
            const double cx = std::clamp(sx, 0.0, double(w - 1));
            const double cy = std::clamp(sy, 0.0, double(h - 1));
            const int x0 = int(cx);
            const int y0 = int(cy);
            const int x1 = std::min(x0 + 1, w - 1);
            const int y1 = std::min(y0 + 1, h - 1);
            // Weights in 256ths: fx = 128 is halfway between columns x0 and x1.
            const int fx = int((cx - x0) * 256);
            const int fy = int((cy - y0) * 256);
            const uchar* r0 = bits + stride * y0;
            const uchar* r1 = bits + stride * y1;
            for (int k = 0; k < 3; ++k) {
                const int top = r0[3 * x0 + k] * (256 - fx) + r0[3 * x1 + k] * fx;
                const int bottom = r1[3 * x0 + k] * (256 - fx) + r1[3 * x1 + k] * fx;
                // The two weights multiply to 65536, so adding 32768 and shifting by 16 rounds to
                // nearest. Example: 0 and 255 with fx = 128, fy = 0 give top = 32640 and (32640 *
                // 256 + 32768) >> 16 = 128.
                d[k] = uchar((top * (256 - fy) + bottom * fy + (1 << 15)) >> 16);
            }
        }
    }
    return dst;
}

}  // namespace

QImage RotateBitmap(const QImage& picture, double degrees, TColor corner)
{
    if (picture.isNull())
        throw BitmapError("RotateBitmap: there is no picture to turn");
    if (!std::isfinite(degrees))
        throw BitmapError("RotateBitmap: the angle is not a number");
    const QImage src = picture.format() == QImage::Format_BGR888
                           ? picture
                           : picture.convertToFormat(QImage::Format_BGR888);
    if (src.isNull())
        throw BitmapError("RotateBitmap: not enough memory for the turned picture");
    // fmod keeps the sign, so -90 stays -90 and then becomes 270, three quarter turns.
    double a = std::fmod(degrees, 360.0);
    if (a < 0)
        a += 360.0;
    const double quarters = a / 90.0;
    const double whole = std::round(quarters);
    // Within 1e-9 of a quarter, about 1e-7 degree, counts as exact; 359.9999999999 rounds to 4
    // quarters, q = 0, and becomes a plain copy.
    if (std::abs(quarters - whole) < 1e-9) {
        const int q = int(whole) % 4;
        if (q == 0) {
            // copy() gives pixels not shared with the input, like the new pictures of the turn
            // routines.
            QImage copy = src.copy();
            if (copy.isNull())
                throw BitmapError("RotateBitmap: not enough memory for the turned picture");
            return copy;
        }
        return quarterTurns(src, q);
    }
    return anyAngle(src, a * std::numbers::pi / 180.0, corner);
}

}  // namespace vimago
