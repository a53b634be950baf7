#pragma once
#include "picture/bitmaps.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace vimago {

// The two eye markers on the photo view and the eye-level rotation. Eye points are photo
// pixels; an x of 0 means the point is unset. Marker and view rectangles are in the photo
// panel's pixels.

inline bool EyePointSet(const QPoint& p)
{
    return p.x() != 0;
}

// The photo pixel under the marker's centre.
QPoint EyePointFromMarker(const QRect& marker, const QRect& view, const QSize& photo);
// The marker's top-left corner that puts its centre on the eye point.
QPoint MarkerPlaceForEyePoint(const QPoint& eye, const QSize& marker, const QRect& view,
                              const QSize& photo);
// The marker centred on a click at (x, y) of the photo view.
QPoint MarkerPlaceForClick(int x, int y, const QSize& marker, const QRect& view);
// A marker that is not hovered follows its eye point once it is more than 2 px away from
// it in either direction.
bool MarkerOffItsPoint(const QPoint& place, const QPoint& wanted);

// Narrow photos carry no marker painting: the left marker needs more than 400 px of width,
// the right one more than 500.
bool MarkerPaintedOn(bool leftMarker, int photoWidth);
// The hovered marker's magnifier: always for the right marker, for the left one only while
// the photo is shown reduced.
bool MagnifierShown(bool leftMarker, int viewHeight, int photoHeight);

// The photo rectangle the magnifier of a W x H marker copies, centred on `centre` (photo
// pixels), and where in the marker it goes.
struct TMagnifier {
    QRect Source;
    QRect Target;
};
TMagnifier MagnifierFor(const QPoint& centre, const QSize& marker);

// Which eye controls are enabled.
struct TEyeControls {
    bool ColourCorrection = false;  // btnKorektaKoloru
    bool Rotate = false;            // btnRotate
    bool EyeMode = false;           // btnRotateControl, btnLeftEye, btnRightEye; released when off
};
TEyeControls EyeControlsFor(bool enable, bool havePhoto, bool havePrintout, bool eyesLevelled,
                            const QPoint& left, const QPoint& right);

// The two points on one horizontal line through the eyes' middle, as far apart as the eyes.
struct TLevelTargets {
    TRealPoint T1, T2;
};
TLevelTargets LevelTargetsFor(const TRealPoint& left, const TRealPoint& right);

// Turns the picture about the eyes' middle so that both eyes lie on one row; the size stays
// and uncovered corners are black. Two equal points give no direction: the picture is left
// as it is and the result is false.
bool LevelEyes(QImage& picture, const QPoint& left, const QPoint& right);

}  // namespace vimago
