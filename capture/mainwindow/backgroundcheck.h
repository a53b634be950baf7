#pragma once
#include "picture/bitmaps.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

namespace vimago {

// The face frame over the photo in photo pixels. x1 and y1 are the frame's right and bottom
// edge mapped to the photo: the grey of the selection view starts there, and the marking
// still takes them in.
struct FrameInPhoto {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const FrameInPhoto&) const = default;
};

// `view` is the photo view's bounds and `frame` the face frame's, both in the photo panel's
// coordinates; integer divisions as the frame rule uses them.
FrameInPhoto FrameRectInPhoto(QSize photo, const QRect& view, const QRect& frame);

constexpr int kSelectionGrey = 191;                  // RGB(191,191,191) outside the frame
constexpr QRgb kBackgroundMark = 0xFF6F7BF7;         // RGB(111,123,247)
constexpr QRgb kProbePen = 0xFFFF8040;               // RGB(255,128,64)

// Red, green and blue each between the same byte of `from` and `to`, both included.
bool InBackgroundRange(int r, int g, int b, TColor from, TColor to);

// Greys everything outside the frame: the four bands above, left of, below and right of it,
// right and bottom edges excluded. Parts reaching past the picture are left out. The picture
// becomes 24-bit when it is not.
void GreyOutsideFrame(QImage& picture, const FrameInPhoto& frame);
// Paints every pixel from x0 to x1 and y0 to y1 (both ends included, held inside the
// picture) whose colour lies in the range; returns how many were painted.
int MarkBackgroundPixels(QImage& picture, const FrameInPhoto& frame, TColor from, TColor to);

// The colour readout for a point of the photo view (`view` is the view's size).
struct PixelReadout {
    bool inside = false;          // the point maps into the picture
    int r = 255, g = 255, b = 255;  // a point outside reads white
    int count = 0;                // pixels of the 5 x 5 square inside the picture
    int meanR = 0, meanG = 0, meanB = 0;
};
PixelReadout ReadPixelColor(const QImage& picture, QSize view, int x, int y);

// Label texts: "R: " and the value.
QString ChannelText(const char* channel, int value);

// The probe's top-left corner: its centre a tenth of the frame's size inside the frame's
// top-left corner.
QPoint ProbeTopLeft(const QRect& frame, QSize probe);

}  // namespace vimago
