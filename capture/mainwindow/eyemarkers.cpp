/*
 * Converts between eye-marker places in the photo panel and eye points in photo pixels, through
 * ViewToPhoto and PhotoToView. It also decides when markers are painted and magnified and which
 * eye controls are enabled. LevelEyes ties it together: from two eye points it builds two level
 * targets and rotates the picture so the eyes land on one row.
 */
#include "capture/mainwindow/eyemarkers.h"
#include "capture/mainwindow/photoarea.h"

#include <cstdlib>

namespace vimago {

QPoint EyePointFromMarker(const QRect& marker, const QRect& view, const QSize& photo)
{
    // The centre is half the size plus left and top: a 20 x 20 marker at (100, 50) gives the view
    // point (110, 60) before conversion.
    return ViewToPhoto(QPoint(marker.width() / 2 + marker.left(), marker.height() / 2 + marker.top()),
                       view, photo);
}

QPoint MarkerPlaceForEyePoint(const QPoint& eye, const QSize& marker, const QRect& view,
                              const QSize& photo)
{
    const QPoint centre = PhotoToView(eye, view, photo);
    // This is the reverse of EyePointFromMarker up to rounding: a 20 x 20 marker centred at (110,
    // 60) gets its corner at (100, 50).
    return QPoint(centre.x() - marker.width() / 2, centre.y() - marker.height() / 2);
}

QPoint MarkerPlaceForClick(int x, int y, const QSize& marker, const QRect& view)
{
    // The click is relative to the view, so the view's offset is added before half the marker is
    // taken off. A click at (5, 5) in a view at (30, 40) with a 20 x 20 marker gives (25, 35).
    return QPoint(x + view.left() - marker.width() / 2, y + view.top() - marker.height() / 2);
}

bool MarkerOffItsPoint(const QPoint& place, const QPoint& wanted)
{
    // Being exactly 2 px off in both axes still counts as on the point; 3 px in either axis is
    // enough to move the marker.
    return std::abs(place.x() - wanted.x()) > 2 || std::abs(place.y() - wanted.y()) > 2;
}

bool MarkerPaintedOn(bool leftMarker, int photoWidth)
{
    return photoWidth > (leftMarker ? 400 : 500);
}

bool MagnifierShown(bool leftMarker, int viewHeight, int photoHeight)
{
    // The right marker always gets one; the left one only when the view is shorter than the photo,
    // e.g. a view 600 high for a photo 1200 high.
    return !leftMarker || viewHeight < photoHeight;
}

TMagnifier MagnifierFor(const QPoint& centre, const QSize& marker)
{
    const int w = marker.width(), h = marker.height();
    const int left = centre.x() - w / 2, top = centre.y() - h / 2;
    TMagnifier m;
    // The source starts one pixel in from each side. For a 20 x 20 marker at (110, 60), it runs
    // from (101, 51) to (118, 68), 18 x 18, into the target (1, 1) to (17, 17), 17 x 17.
    m.Source = QRect(QPoint(left + 1, top + 1), QPoint(left + w - 2, top + h - 2));
    m.Target = QRect(QPoint(1, 1), QPoint(w - 3, h - 3));
    return m;
}

TEyeControls EyeControlsFor(bool enable, bool havePhoto, bool havePrintout, bool eyesLevelled,
                            const QPoint& left, const QPoint& right)
{
    const bool ok = havePhoto && havePrintout;
    // Eye mode needs both a photo and a printout and stays off once the eyes are levelled; colour
    // correction ignores both the enable flag and levelling.
    const bool e = enable && ok && !eyesLevelled;
    TEyeControls c;
    c.ColourCorrection = ok;
    c.Rotate = e && EyePointSet(left) && EyePointSet(right);
    c.EyeMode = e;
    return c;
}

TLevelTargets LevelTargetsFor(const TRealPoint& left, const TRealPoint& right)
{
    const double d = PointDistance(left, right);
    const double m = (left.Y + right.Y) / 2;
    // The targets lie half the eye distance either side of the middle x. Eyes at (100, 200) and
    // (160, 280) are 100 apart and give (80, 240) and (180, 240).
    return {{(left.X + right.X - d) / 2, m}, {(left.X + right.X + d) / 2, m}};
}

bool LevelEyes(QImage& picture, const QPoint& left, const QPoint& right)
{
    if (left == right)
        return false;
    const TRealPoint l{double(left.x()), double(left.y())};
    const TRealPoint r{double(right.x()), double(right.y())};
    const TLevelTargets t = LevelTargetsFor(l, r);
    // Converted to 24-bit BGR first, so the caller's picture may come back in a different format
    // from the one it had.
    if (picture.format() != QImage::Format_BGR888)
        picture = picture.convertToFormat(QImage::Format_BGR888);
    // The target pair comes first and the eye pair second; the picture's own size is passed as the
    // output size.
    RotateByPoints(picture, t.T1, t.T2, l, r, picture.width(), picture.height());
    return true;
}

}  // namespace vimago
