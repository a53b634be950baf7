#pragma once
#include "picture/bitmaps.h"

#include <QColor>
#include <QImage>

namespace vimago::test {

// The grey of value v in every channel.
constexpr TColor grey(int v) { return TColor(v) * 0x010101u; }

// A 24-bit picture of one colour.
inline QImage filled(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_BGR888);
    img.fill(c);
    return img;
}

// The pixel as an opaque RGB value.
inline QRgb at(const QImage& img, int x, int y) { return img.pixel(x, y) | 0xFF000000u; }

}  // namespace vimago::test
