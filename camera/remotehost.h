#pragma once
// What the remote-control window needs of the capture program's main window. The camera
// library cannot see the main window itself, so the main window implements this and hands
// itself to the remote-control window; tests give a fake. Every call comes on the main thread.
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

class TRemoteHost {
public:
    virtual ~TRemoteHost() = default;

    // ---- the shot ----
    // "G7.jpg" in the program folder holds a complete new picture.
    virtual void PhotoTaken() = 0;
    // The main window's download progress bar (0 to 100).
    virtual void SetProgressPosition(int percent) = 0;
    virtual int ProgressPosition() const = 0;

    // ---- settings file ----
    // An integer of the settings file; a missing key gives the default, which is written back.
    virtual int ReadSettingInt(const QString& key, int defaultValue) = 0;
    virtual void WriteSettingInt(const QString& key, int value) = 0;

    // ---- lighting settings the shooting parameters follow ----
    virtual bool UseZarvDevice() const = 0;
    virtual bool UseZarvLEDDevice() const = 0;
    virtual bool UseOtherFlash() const = 0;
    virtual void SetUseOtherFlash(bool on) = 0;

    // ---- live view ----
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
