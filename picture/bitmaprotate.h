#pragma once
#include "picture/bitmaps.h"

#include <QImage>

namespace vimago {

// A copy of a picture turned counter-clockwise by any angle in degrees (the sense in which
// the camera orientation turns photos and live frames: 90 brings the top edge to the left).
// The result is 24-bit (QImage::Format_BGR888) and just large enough for the whole turned
// picture; pixels it does not cover take `corner` (0x00BBGGRR). Quarter turns copy pixels
// exactly and swap the sides; other angles sample bilinearly. Throws BitmapError for a null
// picture, an angle that is not a number, or a result that cannot be allocated.
QImage RotateBitmap(const QImage& picture, double degrees, TColor corner = 0);

// The quarter turn of RotateBitmap into a picture the caller made: `turned` is 24-bit with the
// sides of `picture` (24-bit too) swapped; left is 90 degrees counter-clockwise, else 270.
// Throws BitmapError for pictures of other depths or sizes.
void QuarterTurnInto(const QImage& picture, QImage& turned, bool left);

}  // namespace vimago
