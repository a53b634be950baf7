#pragma once
// A main window that records what the live view shows it. A template over the host it stands
// for, so that the remote-control window's fake host is the same recorder with more.
#include "camera/liveview/liveviewhost.h"

#include <QImage>
#include <QRect>
#include <QStringList>

#include <functional>
#include <vector>

namespace vimago::test {

template <class Host = TLiveViewHost>
class FakeLiveView : public Host {
public:
    int orientation = 0;
    int focusMode = 0;
    std::vector<CameraFaceRectType> faces;
    std::vector<QImage> frames;
    QRect imageGeometry{8, 16, 640, 480};
    QStringList statusTexts;
    int shootEnabled = 0;
    std::function<void()> onShowFrame;  // may raise, as a failing paint would

    int CameraOrientation() const override { return orientation; }
    int FocusMode() const override { return focusMode; }
    void SetCameraFaceRect(const CameraFaceRectType& rect) override { faces.push_back(rect); }
    void ShowLiveFrame(const QImage& frame) override
    {
        frames.push_back(frame);
        if (onShowFrame)
            onShowFrame();
    }
    QRect LiveImageGeometry() const override { return imageGeometry; }
    void SetLiveStatusText(const QString& text) override { statusTexts << text; }
    void EnableShootButton() override { ++shootEnabled; }
};

}  // namespace vimago::test
