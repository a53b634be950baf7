#include "capture/mainwindow/photoarea.h"

#include <algorithm>
#include <cstdlib>

namespace vimago {

namespace {

// p * q / r in 64 bits, dropping the fraction; 0 for an empty divisor.
int muldiv(qint64 p, qint64 q, qint64 r)
{
    return r == 0 ? 0 : int(p * q / r);
}

}  // namespace

QRect FitViewRect(int w, int h, int W, int H)
{
    if (w <= 0 || h <= 0)
        return QRect(0, 0, W, H);
    int viewWidth, viewHeight;
    if (qint64(h) * W / w > H) {
        viewHeight = H;
        viewWidth = muldiv(w, H, h);
    } else {
        viewWidth = W;
        viewHeight = muldiv(h, W, w);
    }
    return QRect((W - viewWidth) / 2, (H - viewHeight) / 2, viewWidth, viewHeight);
}

QSize LiveImageFitSize(int cameraOrientation)
{
    switch (cameraOrientation) {
    case 0:
        return QSize(1800, 1200);
    case 90:
    case 270:
        return QSize(1200, 1800);
    default:
        return QSize(0, 0);
    }
}

QSize BlankPhotoSize(int cameraOrientation)
{
    return cameraOrientation == 0 ? QSize(1600, 1200) : QSize(1200, 1600);
}

TGuideLines GuideLinesFor(const QRect& view, const TGuidePercents& percents)
{
    auto across = [&](int percent) {
        return QRect(view.left(), muldiv(view.height(), percent, 100) + view.top(), view.width(),
                     1);
    };
    TGuideLines g;
    g.gr1 = QRect(muldiv(view.width(), percents.X, 100) + view.left(), view.top(), 1,
                  view.height());
    g.gr6 = across(percents.Y);
    g.gr7 = across(percents.Eye1);
    g.gr8 = across(percents.Eye2);
    return g;
}

QPoint ViewToPhoto(const QPoint& p, const QRect& view, const QSize& photo)
{
    return QPoint(muldiv(photo.width(), p.x() - view.left(), view.width()),
                  muldiv(photo.height(), p.y() - view.top(), view.height()));
}

QPoint PhotoToView(const QPoint& p, const QRect& view, const QSize& photo)
{
    return QPoint(muldiv(view.width(), p.x(), photo.width()) + view.left(),
                  muldiv(view.height(), p.y(), photo.height()) + view.top());
}

QRect FrameToPhotoRect(const QRect& frame, const QRect& view, const QSize& photo)
{
    const QPoint topLeft = ViewToPhoto(frame.topLeft(), view, photo);
    return QRect(topLeft.x(), topLeft.y(), muldiv(photo.width(), frame.width(), view.width()),
                 muldiv(photo.height(), frame.height(), view.height()));
}

QRect ApplyFaceFrameRule(const QRect& frame, const QRect& view, const QSize& photo, int a,
                         int b, TFrameMemory& memory)
{
    if (a <= 0 || b <= 0) {
        a = 350;
        b = 450;
    }
    if (view.width() <= 0 || view.height() <= 0)
        return frame;  // nothing shown to keep the frame on
    const int vl = view.left(), vt = view.top(), vw = view.width(), vh = view.height();
    const int pw = photo.width(), ph = photo.height();
    int h = frame.height(), w = frame.width(), x = frame.left(), y = frame.top();

    // A changed height keeps the horizontal centre.
    if (h != memory.LastFrameHeight)
        x = memory.FrameCentreX - muldiv(a, h, b) / 2;
    h = std::min(h, vh);
    w = std::min(w, vw);
    x = std::max(x, vl);
    y = std::max(y, vt);

    // Minimum size in photo pixels, along the side that governs the proportion.
    if (b < a) {
        if (pw > 0 && muldiv(w, pw, vw) < kMinFramePhotoPixels)
            w = muldiv(vw, kFramePhotoPixelsWhenSmall, pw);
    } else if (ph > 0 && muldiv(h, ph, vh) < kMinFramePhotoPixels) {
        h = muldiv(vh, kFramePhotoPixelsWhenSmall, ph);
    }

    if (y + h > vt + vh)
        y = vt + vh - h;
    if (x + w > vl + vw)
        x = vl + vw - w;

    if (h != memory.LastFrameHeight) {
        memory.LastFrameHeight = h;
        w = muldiv(a, h, b);
        memory.LastFrameWidth = w;
    }
    if (w != memory.LastFrameWidth) {
        memory.LastFrameWidth = w;
        h = muldiv(b, w, a);
        memory.LastFrameHeight = h;
    }

    // A frame clamped to exactly its remembered size escaped the proportion above; and the
    // proportion may have grown the frame past the view. Either way the selection would not
    // be the printout's shape or not all photo: keep it in proportion and whole on the photo.
    if (std::abs(qint64(a) * h - qint64(b) * w) >= std::max(a, b))
        w = muldiv(a, h, b);
    if (w > vw) {
        w = vw;
        h = muldiv(b, w, a);
    }
    if (h > vh) {
        h = vh;
        w = muldiv(a, h, b);
    }
    x = std::clamp(x, vl, vl + vw - w);
    y = std::clamp(y, vt, vt + vh - h);
    memory.LastFrameWidth = w;
    memory.LastFrameHeight = h;

    memory.FrameCentreX = x + w / 2;
    return QRect(x, y, w, h);
}

}  // namespace vimago
