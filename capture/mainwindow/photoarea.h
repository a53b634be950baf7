#pragma once
#include <QPoint>
#include <QRect>
#include <QSize>

namespace vimago {

// Geometry of the photo area: the photo (PW x PH pixels) fitted into the photo panel, the
// guide lines over it, the face frame and the mapping between view and photo pixels. All
// divisions drop the fraction, as the stored selections rely on.

// The largest rectangle of the picture's proportion centred in a W x H panel. A picture
// without pixels takes the whole panel.
QRect FitViewRect(int pictureWidth, int pictureHeight, int panelWidth, int panelHeight);

// The size fitted for the live image: 1800 x 1200 unturned, 1200 x 1800 for 90 and 270,
// empty (no live image) for any other orientation.
QSize LiveImageFitSize(int cameraOrientation);

// The empty picture that stands in the photo view after a clear: 1600 x 1200 unturned,
// 1200 x 1600 otherwise.
QSize BlankPhotoSize(int cameraOrientation);

struct TGuidePercents {
    int X = 50;      // vertical guide, of the view's width
    int Y = 50;      // horizontal guides, of the view's height
    int Eye1 = 90;
    int Eye2 = 97;
};

// Bounds of the four guide lines on the view: gr1 (vertical), gr6, gr7 and gr8 (horizontal).
struct TGuideLines {
    QRect gr1, gr6, gr7, gr8;
};
TGuideLines GuideLinesFor(const QRect& view, const TGuidePercents& percents);

// A point of the view (panel pixels) in photo pixels, and back. An empty view or photo maps
// everything to its origin.
QPoint ViewToPhoto(const QPoint& p, const QRect& view, const QSize& photo);
QPoint PhotoToView(const QPoint& p, const QRect& view, const QSize& photo);
// The face frame's rectangle in photo pixels, as the selection copies it.
QRect FrameToPhotoRect(const QRect& frame, const QRect& view, const QSize& photo);

// What the face-frame rule remembers between its runs.
struct TFrameMemory {
    int LastFrameWidth = 350;
    int LastFrameHeight = 450;
    int FrameCentreX = 0;
};

// Smallest side of the face frame in photo pixels before it is enlarged, and the side it is
// then given: a printed photo needs that much detail.
inline constexpr int kMinFramePhotoPixels = 420;
inline constexpr int kFramePhotoPixelsWhenSmall = 425;

// The face frame after a pointer move, a drag step or a re-layout: the printout's
// proportion a : b (a width, b height), a height change keeping the horizontal centre, a
// width change keeping the left, the minimum size, and the frame kept on the photo view.
// The frame always ends in the proportion and whole on the view: where the proportion would
// make it larger than the view it is made as large as the view allows and moved fully onto
// it, so a selection never takes pixels from outside the photo.
QRect ApplyFaceFrameRule(const QRect& frame, const QRect& view, const QSize& photo, int a,
                         int b, TFrameMemory& memory);

}  // namespace vimago
