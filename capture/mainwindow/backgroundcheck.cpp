/*
 * Image helpers for the background check: map the face frame from panel to photo pixels, grey
 * everything outside it, paint pixels whose colour lies in a range with a marker colour, and read
 * the colour under a view point with a 5 x 5 average. Both painting functions first force the
 * picture to 24-bit BGR so they can write scanline bytes directly, three per pixel.
 */
#include "capture/mainwindow/backgroundcheck.h"

#include "capture/mainwindow/photoarea.h"
#include "common/gradient.h"

#include <algorithm>
#include <cstdint>

namespace vimago {
namespace {

void ensure24(QImage& picture)
{
    // After this conversion each pixel is three bytes, blue first, with no padding between pixels;
    // the scanline loops below depend on that layout.
    if (picture.format() != QImage::Format_BGR888)
        picture = picture.convertToFormat(QImage::Format_BGR888);
}

void fillGrey(QImage& picture, QRect area)
{
    // Clipping keeps the raw row writes inside the image, and a band wholly outside the picture
    // writes nothing.
    area = area.intersected(picture.rect());
    if (area.isEmpty())
        return;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        std::uint8_t* row = picture.scanLine(y) + 3 * area.left();
        // The grey has the same value in every channel, so the bytes are filled without minding
        // their order.
        std::fill(row, row + 3 * area.width(), std::uint8_t(kSelectionGrey));
    }
}

// QRect from left, top, right and bottom with the right and bottom edges excluded.
QRect span(int left, int top, int right, int bottom)
{
    // Example: span(0, 0, pw, 0) has height 0, so a frame touching the top edge leaves no band
    // above it.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

}  // namespace

FrameInPhoto FrameRectInPhoto(QSize photo, const QRect& view, const QRect& frame)
{
    const QPoint topLeft = ViewToPhoto(frame.topLeft(), view, photo);
    // The end point is the corner just past the frame's last pixel, so x1 and y1 are where the
    // outside begins.
    const QPoint end = ViewToPhoto(
        QPoint(frame.left() + frame.width(), frame.top() + frame.height()), view, photo);
    return {topLeft.x(), topLeft.y(), end.x(), end.y()};
}

bool InBackgroundRange(int r, int g, int b, TColor from, TColor to)
{
    int loR, loG, loB, hiR, hiG, hiB;
    SplitColor(from, loR, loG, loB);
    SplitColor(to, hiR, hiG, hiB);
    // A channel whose from byte is above its to byte lets no pixel pass.
    return r >= loR && r <= hiR && g >= loG && g <= hiG && b >= loB && b <= hiB;
}

void GreyOutsideFrame(QImage& picture, const FrameInPhoto& f)
{
    ensure24(picture);
    const int pw = picture.width(), ph = picture.height();
    fillGrey(picture, span(0, 0, pw, f.y0));
    fillGrey(picture, span(0, f.y0, f.x0, ph));
    fillGrey(picture, span(f.x0, f.y1, pw, ph));
    fillGrey(picture, span(f.x1, f.y0, pw, ph));
}

int MarkBackgroundPixels(QImage& picture, const FrameInPhoto& f, TColor from, TColor to)
{
    ensure24(picture);
    // The frame may stick out of the photo; only pixels of the picture are looked at.
    const int left = std::max(f.x0, 0), right = std::min(f.x1, picture.width() - 1);
    const int top = std::max(f.y0, 0), bottom = std::min(f.y1, picture.height() - 1);
    int marked = 0;
    for (int y = top; y <= bottom; ++y) {
        std::uint8_t* row = picture.scanLine(y);
        for (int x = left; x <= right; ++x) {
            std::uint8_t* p = row + 3 * x;  // blue, green, red
            // The bytes are passed as red p[2], green p[1] and blue p[0] to match
            // InBackgroundRange's argument order.
            if (!InBackgroundRange(p[2], p[1], p[0], from, to))
                continue;
            p[0] = std::uint8_t(qBlue(kBackgroundMark));
            p[1] = std::uint8_t(qGreen(kBackgroundMark));
            p[2] = std::uint8_t(qRed(kBackgroundMark));
            ++marked;
        }
    }
    return marked;
}

PixelReadout ReadPixelColor(const QImage& picture, QSize view, int x, int y)
{
    PixelReadout out;
    const int pw = picture.width(), ph = picture.height();
    // The view rectangle starts at (0, 0), so x and y are view-local coordinates.
    const QPoint at = ViewToPhoto(QPoint(x, y), QRect(QPoint(0, 0), view), picture.size());
    const int ix = at.x(), iy = at.y();
    int sumR = 0, sumG = 0, sumB = 0;
    for (int row = iy - 2; row <= iy + 2; ++row) {
        for (int col = ix - 2; col <= ix + 2; ++col) {
            // Pixels off the picture are skipped rather than clamped, so at a corner only 3 x 3 =
            // 9 pixels count.
            if (col < 0 || col >= pw || row < 0 || row >= ph)
                continue;
            const QRgb c = picture.pixel(col, row);
            sumR += qRed(c);
            sumG += qGreen(c);
            sumB += qBlue(c);
            ++out.count;
        }
    }
    if (out.count > 0) {
        // Integer division truncates: a sum of 1000 over 4 pixels gives 250. With no pixel inside,
        // the means stay 0.
        out.meanR = sumR / out.count;
        out.meanG = sumG / out.count;
        out.meanB = sumB / out.count;
    }
    if (ix >= 0 && ix < pw && iy >= 0 && iy < ph) {
        const QRgb c = picture.pixel(ix, iy);
        out.inside = true;
        out.r = qRed(c);
        out.g = qGreen(c);
        out.b = qBlue(c);
    }
    return out;
}

QString ChannelText(const char* channel, int value)
{
    return QString::fromLatin1(channel) + QStringLiteral(": ") + QString::number(value);
}

QPoint ProbeTopLeft(const QRect& frame, QSize probe)
{
    // Example: a frame at (100, 50) sized 200 x 300 with a 20 x 20 probe gives (100 + 20 - 10, 50
    // + 30 - 10) = (110, 70).
    return QPoint(frame.width() * 10 / 100 + frame.left() - probe.width() / 2,
                  frame.height() * 10 / 100 + frame.top() - probe.height() / 2);
}

}  // namespace vimago
