#pragma once
#include "capture/mainwindow/frmmain_form.h"
#include "capture/mainwindow/frmmain_topics.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <Qt>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace vimago {

class TCurrentPhoto;
class TFormRemote;
class TMainCamera;
class TMainSettings;
class TRemoteHost;

// Left, top, right and bottom of the face the camera found, in per mille of the live image.
struct TFaceRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

// The main window's camera side: its controls wired to the session of TMainCamera, the
// remote-control window as TMainCamera drives it, and the window as that window's host.
class TMainCameraSide : public TCameraTopic {
public:
    TMainCameraSide(QWidget& window, TMainSettings& settings, const TCameraControls& form,
                    TMainEngine& engine, TCurrentPhoto& photo, TPhotoAreaTopic& photoArea);
    ~TMainCameraSide() override;

    // ---- TCameraTopic ----
    bool Ready() const override { return CameraReady != 0; }
    const bool& NewerEOS() const override { return m_newerEOS; }
    bool FaceFound() const override;
    void PhotoArrived(const QString& file) override;
    void PlaceFrameOnFace() override;
    bool LiveViewPressed() const override;
    void SetLiveView(bool pressed) override;
    void InitCamera(bool atProgramStart) override;
    TFormRemote* FormRemote() const override { return m_formRemote; }

    // The remote-control window, made by the program after the main window (not owned);
    // giving it makes the main window its host. None takes the camera side off it.
    void SetFormRemote(TFormRemote* form);
    // What the remote-control window reports to: the main window.
    TRemoteHost& RemoteHost();
    TMainCamera& Camera() { return *m_camera; }
    // The once-a-second look for a camera that could not be reached: it ticks all the time
    // and looks only while the camera is waited for.
    const QTimer& LookForCamera() const { return m_lookForCamera; }

    // The start's camera: connected, the live view on, in camera jobs; `then(false)` when no
    // camera came up.
    void StartCamera(std::function<void(bool started)> then);
    // The end of the camera use as far as it had come.
    void StopRemoteProcess();
    // The program's end: the camera let go in camera jobs, then `done`.
    void EndCameraUse(std::function<void()> done);

    void DisconnectCamera();
    void BtnVideoClick();
    void btnInitCameraClick();
    void btnCameraControlClick();
    void TimerUpdateViewfinderTimer();
    void TimerWakeUpTimer();
    void btnShootClick();
    void btnShootMouseEnter();
    void btnShootMouseLeave();
    void AutoFocusStart();
    void AutoFocusStop();
    void btnDalejMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void btnBlizejMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void btnDalejClick() {}
    void btnBlizejClick() {}
    void TrackBarApertureChange();
    void TrackBarApertureKeyUp() { TrackBarApertureChange(); }
    void TrackBarLightChange();
    void TrackBarLightKeyUp() { TrackBarLightChange(); }

    // The pause before a connection's second try: a plain sleep by default. The camera's other
    // pauses (busy answers, after a shot, before a disconnect) are timed steps of camera jobs.
    std::function<void(int ms)> CameraPause;
    int CameraReady = 0;
    // The face the live view reported last.
    TFaceRect CameraFaceRect;

    class CameraWindowHost;
    class CameraRemoteWindow;
    class RemoteHostOfWindow;

private:
    TMainSettings& m_settings;
    const TCameraControls m_form;
    TMainEngine& m_engine;
    TCurrentPhoto& m_photo;
    TPhotoAreaTopic& m_photoArea;
    TFormRemote* m_formRemote = nullptr;
    bool m_newerEOS = false;
    // The live view's face when the shoot button released the shutter, for the photo to come.
    std::optional<TFaceRect> m_shotFace;
    // The face on the current photo and that photo's file: the frame goes there only while
    // this photo is shown.
    TFaceRect m_photoFace;
    QString m_photoFaceFile;
    std::unique_ptr<CameraWindowHost> m_cameraHost;
    std::unique_ptr<RemoteHostOfWindow> m_remoteHost;
    std::unique_ptr<CameraRemoteWindow> m_cameraRemote;
    std::shared_ptr<TMainCamera> m_camera;
    // While the camera could not be reached, a look for it every second as a camera job (never
    // beside another, never while a box or dialog is open); the connection is made on the
    // window's thread once the camera is free.
    static constexpr int kLookForCameraMs = 1000;
    // At the program's end, after the close's own wait for the camera jobs.
    static constexpr std::chrono::milliseconds kCloseJobEndMs{200};
    void lookForCamera();
    void endLook();
    // The controls that would start camera work, off while a camera job runs.
    void setCameraControlsFree(bool free);
    QTimer m_lookForCamera;
    bool m_looking = false;
};

}  // namespace vimago
