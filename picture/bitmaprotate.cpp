#include "picture/bitmaprotate.h"
#include "picture/rowbands.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace vimago {

namespace {

QImage newResult(int width, int height, const QImage& like)
{
    QImage result(width, height, QImage::Format_BGR888);
    if (result.isNull())
        throw BitmapError("RotateBitmap: not enough memory for the turned picture");
    result.setDotsPerMeterX(like.dotsPerMeterX());
    result.setDotsPerMeterY(like.dotsPerMeterY());
    return result;
}

// quarters 1: 90 degrees counter-clockwise, 2: half a turn, 3: 270 degrees; into a 24-bit
// picture of the turned size.
void turnInto(const QImage& src, QImage& dst, int quarters)
{
    const int w = src.width();
    const int h = src.height();
    const uchar* const sbits = src.constBits();
    const qsizetype sstride = src.bytesPerLine();
    uchar* const dbits = dst.bits();
    const qsizetype dstride = dst.bytesPerLine();
    // Where source pixel (x, y) lands, as a start and a step per x.
    qsizetype origin = 0, stepX = 0, stepY = 0;
    if (quarters == 1) {  // (x, y) -> (y, w - 1 - x)
        origin = (w - 1) * dstride;
        stepX = -dstride;
        stepY = 3;
    } else if (quarters == 2) {  // (x, y) -> (w - 1 - x, h - 1 - y)
        origin = (h - 1) * dstride + 3 * qsizetype(w - 1);
        stepX = -3;
        stepY = -dstride;
    } else {  // (x, y) -> (h - 1 - y, x)
        origin = 3 * qsizetype(h - 1);
        stepX = dstride;
        stepY = -3;
    }
    // Square blocks, so that the rows written by a turn stay within the caches.
    constexpr int kBlock = 64;
    // Bands of source rows write apart from each other, so they may run side by side.
    forRowBands(h, 3LL * w * h, [&](int firstRow, int endRow) {
        // Copies: a byte stored through a pointer may alias what the band holds by reference,
        // which would then be read again for every pixel.
        const qsizetype dx = stepX, dy = stepY, ss = sstride;
        const int width = w;
        const uchar* const pixels = sbits;
        uchar* const start = dbits + origin;
        for (int by = firstRow; by < endRow; by += kBlock) {
            const int ey = std::min(endRow, by + kBlock);
            for (int bx = 0; bx < width; bx += kBlock) {
                const int ex = std::min(width, bx + kBlock);
                for (int y = by; y < ey; ++y) {
                    const uchar* s = pixels + y * ss + 3 * qsizetype(bx);
                    uchar* d = start + y * dy + bx * dx;
                    for (int x = bx; x < ex; ++x, s += 3, d += dx) {
                        d[0] = s[0];
                        d[1] = s[1];
                        d[2] = s[2];
                    }
                }
            }
        }
    });
}

QImage quarterTurns(const QImage& src, int quarters)
{
    const bool swap = quarters != 2;
    QImage dst = newResult(swap ? src.height() : src.width(), swap ? src.width() : src.height(), src);
    turnInto(src, dst, quarters);
    return dst;
}

// The side of the turned picture's bounding box, without a pixel for rounding noise.
int boundingSide(double v)
{
    return std::max(1, int(std::ceil(v - 1e-6)));
}

QImage anyAngle(const QImage& src, double radians, TColor corner)
{
    const int w = src.width();
    const int h = src.height();
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    const double outW = std::abs(w * c) + std::abs(h * s);
    const double outH = std::abs(w * s) + std::abs(h * c);
    if (!(outW < 65536 && outH < 65536))
        throw BitmapError("RotateBitmap: the turned picture would be too large");
    QImage dst = newResult(boundingSide(outW), boundingSide(outH), src);
    const int dw = dst.width();
    const int dh = dst.height();

    std::uint8_t fill[3];
    ColorToBytes(corner, fill);  // red, green, blue
    const uchar cornerBgr[3] = {fill[2], fill[1], fill[0]};

    // A result pixel centre (X, Y) maps back to the source by the clockwise turn about both
    // centres; positions are in source pixel-centre coordinates, linear in X along a row.
    const double halfW = w / 2.0 - 0.5;
    const double halfH = h / 2.0 - 0.5;
    const uchar* bits = src.constBits();
    const qsizetype stride = src.bytesPerLine();
    constexpr double kOne = 65536.0;  // positions in 16.16 fixed point along a row
    const qint64 stepX = std::llround(c * kOne);
    const qint64 stepY = std::llround(s * kOne);
    const qint64 maxX = qint64(w - 1) << 16;
    const qint64 maxY = qint64(h - 1) << 16;
    // The X range of a row where a + b X stays within [lo, hi].
    auto within = [](double a, double b, double lo, double hi, double& from, double& to) {
        if (std::abs(b) < 1e-12) {
            if (a < lo || a > hi)
                from = 1, to = 0;
            return;
        }
        double p = (lo - a) / b, q = (hi - a) / b;
        if (p > q)
            std::swap(p, q);
        from = std::max(from, p);
        to = std::min(to, q);
    };
    uchar* const dbits = dst.bits();
    const qsizetype dstride = dst.bytesPerLine();
    forRowBands(dh, 3LL * dw * dh, [&](int firstRow, int endRow) {
        for (int Y = firstRow; Y < endRow; ++Y) {
            uchar* row = dbits + Y * dstride;
            const double ry = Y + 0.5 - dh / 2.0;
            const double rx0 = 0.5 - dw / 2.0;
            const double sx0 = rx0 * c - ry * s + halfW;
            const double sy0 = rx0 * s + ry * c + halfH;
            double from = 0, to = dw - 1;
            within(sx0, c, -0.5, w - 0.5, from, to);
            within(sy0, s, -0.5, h - 0.5, from, to);
            const int first = from <= to ? std::clamp(int(std::ceil(from)), 0, dw) : dw;
            const int end = from <= to ? std::clamp(int(std::floor(to)) + 1, first, dw) : dw;
            for (int X = 0; X < first; ++X)
                std::memcpy(row + 3 * qsizetype(X), cornerBgr, 3);
            for (int X = end; X < dw; ++X)
                std::memcpy(row + 3 * qsizetype(X), cornerBgr, 3);
            qint64 fxPos = std::llround((sx0 + first * c) * kOne);
            qint64 fyPos = std::llround((sy0 + first * s) * kOne);
            uchar* d = row + 3 * qsizetype(first);
            for (int X = first; X < end; ++X, fxPos += stepX, fyPos += stepY, d += 3) {
                const qint64 px = std::clamp<qint64>(fxPos, 0, maxX);
                const qint64 py = std::clamp<qint64>(fyPos, 0, maxY);
                const int x0 = int(px >> 16), y0 = int(py >> 16);
                const int fx = int(px & 0xFFFF) >> 8, fy = int(py & 0xFFFF) >> 8;
                const int x1 = std::min(x0 + 1, w - 1);
                const uchar* r0 = bits + stride * y0;
                const uchar* r1 = y0 + 1 < h ? r0 + stride : r0;
                const uchar* a0 = r0 + 3 * x0;
                const uchar* a1 = r0 + 3 * x1;
                const uchar* b0 = r1 + 3 * x0;
                const uchar* b1 = r1 + 3 * x1;
                for (int k = 0; k < 3; ++k) {
                    const int top = a0[k] * (256 - fx) + a1[k] * fx;
                    const int bottom = b0[k] * (256 - fx) + b1[k] * fx;
                    d[k] = uchar((top * (256 - fy) + bottom * fy + (1 << 15)) >> 16);
                }
            }
        }
    });
    return dst;
}

}  // namespace

void QuarterTurnInto(const QImage& picture, QImage& turned, bool left)
{
    if (picture.depth() != 24 || turned.depth() != 24 || turned.width() != picture.height() ||
        turned.height() != picture.width())
        throw BitmapError("QuarterTurnInto: the pictures are not 24-bit of the turned sizes");
    turnInto(picture, turned, left ? 1 : 3);
}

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
    double a = std::fmod(degrees, 360.0);
    if (a < 0)
        a += 360.0;
    const double quarters = a / 90.0;
    const double whole = std::round(quarters);
    if (std::abs(quarters - whole) < 1e-9) {
        const int q = int(whole) % 4;
        if (q == 0) {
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
