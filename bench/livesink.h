#pragma once
// The main window as the live-view benchmarks see it: it only takes the picture.
#include "camera/liveview/liveviewhost.h"

#include <QImage>

namespace vimago {

class Sink : public TLiveViewHost {
public:
    int orientation = 0;
    int focusMode = 0;
    QImage shown;
    QRect geometry{0, 0, 640, 960};
    int CameraOrientation() const override { return orientation; }
    int FocusMode() const override { return focusMode; }
    void SetCameraFaceRect(const CameraFaceRectType&) override {}
    void ShowLiveFrame(const QImage& f) override { shown = f; }
    QRect LiveImageGeometry() const override { return geometry; }
    void SetLiveStatusText(const QString&) override {}
    void EnableShootButton() override {}
};

}  // namespace vimago
