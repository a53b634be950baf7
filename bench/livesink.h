#pragma once
// The main window as the live-view benchmarks see it: it only takes the picture.
#include "camera/remotehost.h"

#include <QImage>

namespace vimago {

class Sink : public TRemoteHost {
public:
    int orientation = 0;
    int focusMode = 0;
    QImage shown;
    QRect geometry{0, 0, 640, 960};
    void PhotoTaken() override {}
    void SetProgressPosition(int) override {}
    int ProgressPosition() const override { return 0; }
    int ReadSettingInt(const QString&, int d) override { return d; }
    void WriteSettingInt(const QString&, int) override {}
    bool UseZarvDevice() const override { return false; }
    bool UseZarvLEDDevice() const override { return false; }
    bool UseOtherFlash() const override { return false; }
    void SetUseOtherFlash(bool) override {}
    int CameraOrientation() const override { return orientation; }
    int FocusMode() const override { return focusMode; }
    void SetCameraFaceRect(const CameraFaceRectType&) override {}
    void ShowLiveFrame(const QImage& f) override { shown = f; }
    QRect LiveImageGeometry() const override { return geometry; }
    void SetLiveStatusText(const QString&) override {}
    void EnableShootButton() override {}
};

}  // namespace vimago
