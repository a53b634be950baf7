#pragma once
// Where the live-view frames go: the capture program's main window, as the direct preview
// paints into it. The main window implements it as part of TRemoteHost; a benchmark gives a
// sink of its own. Every call comes on the main thread.
#include <QRect>
#include <QString>

class QImage;

namespace vimago {

// A rectangle by its four edges.
struct EdgeRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const EdgeRect&) const = default;
};

// Left, top, right and bottom of the face the camera found in the live view, each in
// thousandths of the live image's width or height.
using CameraFaceRectType = EdgeRect;

class TLiveViewHost {
public:
    virtual ~TLiveViewHost() = default;

    // 0, 90 or 270: degrees the live frames are turned counter-clockwise.
    virtual int CameraOrientation() const = 0;
    // 1: autofocus with face detection, so the autofocus frames are drawn.
    virtual int FocusMode() const = 0;
    virtual void SetCameraFaceRect(const CameraFaceRectType& rect) = 0;
    // The live image control `Image` shows this picture (already turned) as its bitmap.
    virtual void ShowLiveFrame(const QImage& frame) = 0;
    // Left, top, width and height of `Image` in the main window, for the status text.
    virtual QRect LiveImageGeometry() const = 0;
    // The second panel of the main window's status bar.
    virtual void SetLiveStatusText(const QString& text) = 0;
    // Enables the shoot button `btnShoot` when it is disabled.
    virtual void EnableShootButton() = 0;
};

}  // namespace vimago
