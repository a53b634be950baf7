#pragma once
// The main window's side of the camera: connecting and disconnecting, the presets chosen by
// the camera model and the studio lighting, the live view with its bounded retries, the copy
// of the safe preview's frames, the sensor-saving stop after a time without use, and the
// operator's controls while the live view runs (shoot button, autofocus, lens drive, the
// aperture and light sliders, the face frame from the camera's face detection).
//
// It sees the main window and the remote-control window only through the two interfaces
// below, so it runs without a screen; waits and message processing go through the host.
#include "capture/mainwindow/camerarules.h"

#include <QDateTime>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

class QTimer;

namespace vimago {

class TCamRemote;
class TMainSettings;

// `work` here and now, then `done` with what it raised (null when nothing): a camera step's two
// halves where no camera job runs them.
inline void RunAtOnce(const std::function<void()>& work,
                      const std::function<void(std::exception_ptr failure)>& done)
{
    std::exception_ptr failure;
    try {
        work();
    } catch (...) {
        failure = std::current_exception();
    }
    done(failure);
}

// The remote-control window as the main window drives it.
class MainCameraRemote {
public:
    // Parameter lists of the "&Parameters" page the main window sets by item number.
    enum List { ImageMode, ExpComp, Tv, Av, ISO, WhiteBalance, Quality, SizePic2, QualityPic2, AFMode };

    virtual ~MainCameraRemote() = default;
    virtual TCamRemote& Camera() = 0;
    virtual bool RemoteProcessStarted() const = 0;
    // The operator declined the choice of body at the last connection.
    virtual bool CameraChoiceDeclined() const { return false; }
    // Connected with the remote mode closed (a download failed): the remote process must be
    // stopped and started again before the next shot.
    virtual bool RemoteModeClosedUnderConnection() const { return false; }
    // Connects and opens the remote mode in camera jobs; `done` on the window thread with the
    // failure, or null.
    virtual void StartRemoteProcess(std::function<void(std::exception_ptr failure)> done) = 0;
    // Closes the remote mode and disconnects, the camera's part in a camera job; `done` on the
    // window thread with the failure, or null.
    virtual void StopRemoteProcess(std::function<void(std::exception_ptr failure)> done) = 0;
    virtual QString CameraModelName() const = 0;
    // NewerEOS, IsM50 and Type4000D of the window.
    virtual void SetCameraKind(const CameraModelKind& kind) = 0;
    virtual void SetViewfinderActive(bool on) = 0;
    // A picture announced, downloading or not yet handed to the main window.
    virtual bool PicturesOnTheirWay() const = 0;
    // The live-view mode list shows the safe preview.
    virtual bool SafePreview() const = 0;
    // The safe preview's waiting frame, taken (NewFrameReady cleared); false when none waits.
    virtual bool TakeNewFrame(QImage& frame) = 0;
    // EditPCDirectory.
    virtual void SetDownloadFolder(const QString& folder) = 0;
    virtual void ButtonGetCamSetClick() = 0;
    // At a connection: the camera's clock set to `clock` (none: left), then its settings read
    // into the page, as ButtonGetCamSetClick; `done` with the failure. A window runs the
    // camera's part as a camera job; this one does it at once.
    virtual void ReadSettingsAtConnect(std::optional<QDateTime> clock,
                                       std::function<void(std::exception_ptr failure)> done);
    virtual void ButtonLoadParametersClick() = 0;
    // The same with an end: `done` with the failure once the camera has the file's values (a
    // window loads in camera jobs; this one at once).
    virtual void LoadParameterFile(std::function<void(std::exception_ptr failure)> done);
    virtual void ButtonSetCameraSettingsClick() = 0;
    // The same with an end: `done` with the failure once the camera has answered (a window
    // writes in a camera job; this one at once).
    virtual void WriteCameraSettings(std::function<void(std::exception_ptr failure)> done);
    virtual void SetRemoteParameters(bool tvOnly) = 0;
    virtual void ButtonTakePicClick() = 0;
    // The shot's camera part: autofocus off (`autofocusOff`), the body's live view off, with
    // `tvOnly` the shutter speed alone written (SetRemoteParameters), then the release
    // (ButtonTakePicClick); `done` with the failure once the camera has answered. A window runs
    // it as one camera job; this one at once.
    virtual void Shoot(bool autofocusOff, bool tvOnly, std::function<void(std::exception_ptr failure)> done);
    // Item -1: no selection.
    virtual int ListItem(List list) const = 0;
    virtual void SetListItem(List list, int item) = 0;
    virtual void SetListEnabled(List list, bool on) = 0;
    // chkInnaLampa and chkInitFromFile.
    virtual void SetOtherLampEnabled(bool on) = 0;
    virtual void SetInitFromFile(bool on) = 0;
};

// The main window's controls and fields the camera side uses.
class MainCameraHost {
public:
    enum Button { Shoot, Video, InitCamera, CameraControl, Nearer, Farther, Accept, AcceptExt };
    enum Panel { ApertureControl, CameraInfo, ViewControl, LiveImage };
    enum Slider { Aperture, Light };

    virtual ~MainCameraHost() = default;

    // ---- fields of the window ----
    virtual int& CameraReady() = 0;
    virtual bool& NewerEOS() = 0;
    virtual PerMilleRect CameraFaceRect() const = 0;
    virtual void SetCameraFaceLeft(int left) = 0;

    // ---- controls ----
    virtual void SetButtonEnabled(Button button, bool on) = 0;
    virtual bool ButtonEnabled(Button button) const = 0;
    // Toggle buttons shown pressed or released; no handler runs.
    virtual void SetButtonDown(Button button, bool down) = 0;
    virtual bool ButtonDown(Button button) const = 0;
    virtual void SetPanelVisible(Panel panel, bool on) = 0;
    virtual bool PanelVisible(Panel panel) const = 0;
    virtual void SetSliderRange(Slider slider, SliderRange range) = 0;
    virtual SliderRange SliderRangeOf(Slider slider) const = 0;
    // Moves the slider as the operator would: its change handler runs.
    virtual void SetSliderPosition(Slider slider, int position) = 0;
    virtual int SliderPosition(Slider slider) const = 0;
    virtual void SetSliderEnabled(Slider slider, bool on) = 0;
    // Active: the thumb shown and the "not active" hint off; inactive: the reverse.
    virtual void SetSliderActive(Slider slider, bool active) = 0;
    virtual QTimer& TimerWakeUp() = 0;
    virtual QTimer& TimerUpdateViewfinder() = 0;
    // The second panel of the status bar.
    virtual void SetStatusText(const QString& text) = 0;
    // The download's progress bar.
    virtual void SetProgress(int percent) { (void)percent; }
    virtual void SetWaitCursor(bool on) = 0;
    virtual void ShowLiveImage(const QImage& frame) = 0;
    virtual QRect LiveImageGeometry() const = 0;

    // ---- photo area and output ----
    virtual bool PhotoReceived() const = 0;
    virtual QSize PhotoSize() const = 0;
    virtual int SelectedOutputKind() const = 0;
    virtual void UpdateEyeControls(bool on) = 0;
    virtual void FormResize() = 0;
    // The photo view gets an empty bitmap of the blank photo's size.
    virtual void ShowBlankPhoto() = 0;
    virtual QRect PhotoViewGeometry() const = 0;
    // The selected printout's photo proportion.
    virtual int AspectWidth() const = 0;
    virtual int AspectHeight() const = 0;
    virtual void SetFaceFrame(const QRect& frame) = 0;

    // ---- time and camera jobs ----
    // A short pause where the window's thread waits (the second try of a connection).
    virtual void Wait(int ms) = 0;
    // `step` once `ms` have passed; the window turns meanwhile and nothing else talks to the
    // camera. A host without an event loop waits and runs it.
    virtual void Later(int ms, std::function<void()> step)
    {
        Wait(ms);
        step();
    }
    // `work` as a camera job off the window's thread, then `done` on it with what `work` threw.
    // A host without an event loop runs both here.
    virtual void OffThread(std::function<void()> work, std::function<void(std::exception_ptr)> done)
    {
        RunAtOnce(work, done);
    }
    // An error of a step that no caller waits for (the end of a camera job): told to the
    // operator. A host without an event loop raises it.
    virtual void ReportError(std::exception_ptr error) { std::rethrow_exception(error); }
    // A camera job is on its way: what would talk to the camera waits for its end.
    virtual bool CameraBusy() const { return false; }
    // `step` now, or once no camera job is left.
    virtual void AfterCameraJobs(std::function<void()> step) { step(); }
};

class TMainCamera {
public:
    // The second stage of the sensor saving follows the first after this pause.
    static constexpr int kSensorSavingOfferMs = 2000;
    static constexpr int kReconnectPauseMs = 2000;
    static constexpr int kAfModePauseMs = 300;
    static constexpr int kAfterShotPauseMs = 600;
    static constexpr int kBeforeDisconnectPauseMs = 1000;
    // How often the inactivity timer looks again while a picture is on its way.
    static constexpr int kPictureWaitMs = 100;
    // Live-view AF modes and list items the presets use.
    static constexpr int kEvfAfFaceLive = 3;
    static constexpr int kEvfAfNone = 0;
    static constexpr int kManualModeItem = 1;
    static constexpr int kFlashWhiteBalanceItem = 5;
    static constexpr int kFineQualityItem = 2;
    static constexpr int kAfManualFocusItem = 3;

    // `remote` may be null while the remote-control window does not exist.
    TMainCamera(TMainSettings& settings, MainCameraHost& host, MainCameraRemote* remote);

    void SetRemote(MainCameraRemote* remote) { m_remote = remote; }

    // ---- session and live view ----
    // The connection's camera work runs as camera jobs: `then` gets, on the window thread,
    // whether the camera is connected (the operator told why not).
    using Connected = std::function<void(bool connected)>;
    void InitCamera(bool atProgramStart, Connected then = {});
    // Two tries, the second after a pause; a declined choice of body is not asked again.
    void ConnectCamera(Connected then);
    // `then(false)` when the camera did not close in order.
    void DisconnectCamera(std::function<void(bool ok)> then = {});
    // `bodyLeftIt`: the body is out of its live view already (a shot's job stopped it), the
    // window's part of a stop only.
    void BtnVideoClick(bool bodyLeftIt = false);
    void btnInitCameraClick();
    void TimerUpdateViewfinderTimer();
    void TimerWakeUpTimer();
    bool LiveViewRunning() const { return m_running; }
    // The sensor saving waits for its second stage.
    bool SensorSavingOffered() const { return m_wakeSecondStage; }

    // ---- a camera that could not be reached ----
    // True while the last connection failed (the camera away or held by another program) and
    // the operator has not given the camera up (the connect button released, or the choice of
    // body declined): the window looks for it.
    bool WaitsForCamera() const;
    // The connection made again, quietly, once the camera is free.
    void CameraBack(Connected then = {});

    // ---- shooting and camera controls ----
    void btnShootClick();
    void btnShootMouseEnter();
    void btnShootMouseLeave();
    void AutoFocusStart();
    void AutoFocusStop();
    // A mouse button pressed at x on a lens button of the given width.
    void LensMouseDown(bool farther, int x, int width);
    void TrackBarApertureChange();
    void TrackBarLightChange();
    void PlaceFrameOnFace();
    // The live view's frames are all refused for their size: it ends as a refused start does,
    // and the operator is told why.
    void LiveFramesRefused(int width, int height);

private:
    // The remote process stopped and started again; `then(false)` when the camera cannot be
    // reached (the operator is told why).
    void reconnect(Connected then);
    // The connection must be made again before the camera is asked anything: the remote mode
    // closed by a failed download, or the camera lost since it was connected.
    bool needsReconnect() const;
    bool cameraLost() const;
    void shoot();
    bool flashLighting() const;
    void applyFlashPresets(const CameraModelKind& kind, std::function<void(std::exception_ptr)> then);
    // Connects; `startView`: the body's live view output started as well.
    void connectCamera(bool atProgramStart, bool startView, Connected then);
    // After the settings were read at a connection: the model's and the lighting's presets;
    // `then` with the failure once the camera has them.
    void settingsRead(bool atProgramStart, std::function<void(std::exception_ptr)> then);
    // Its part after the parameter file's load, when there is one.
    void parametersLoaded(std::function<void(std::exception_ptr)> then);
    // The connection's last step: the box of a failure; true when connected.
    bool connectionEnded(bool connected);
    // The live view's start in steps, each from the event loop; a step of a start that was
    // stopped or refused meanwhile does nothing.
    void startLiveView();
    std::function<void()> liveViewStep(int start, std::function<void()> step);
    std::function<void(std::exception_ptr)> liveViewFailure(int start,
                                                            std::function<void(std::exception_ptr)> step);
    // The body's live view output on, as a job; `then(false)` for a body without live view.
    void startViewfinder(int start, int attempt, std::function<void(bool offered)> then);
    void startViewfinderAtConnect();
    void tellNoLiveView();
    void liveViewStarted();
    void stopLiveView(bool bodyLeftIt);
    // A start the camera refused ends as a stop does.
    void endRefusedStart();
    // Its part on the window: the window as without live view.
    void leaveLiveView();
    void liveViewEnd(bool running);
    void setEvfAfMode(std::function<void()> then);
    void finishShot(bool released);
    // The inactivity count from the start; a setting of 0 or less never stops the live view.
    void restartInactivity();
    QString photoStatusText() const;

    TMainSettings& m_settings;
    MainCameraHost& m_host;
    MainCameraRemote* m_remote;
    CameraModelKind m_kind;
    bool m_running = false;
    int m_liveViewStart = 0;  // counts the starts; a stop or refusal ends the current one
    bool m_wakeSecondStage = false;
    bool m_noLiveViewTold = false;
    bool m_connectionFailed = false;
    QString m_connectError;  // the last failed connection's error
};

}  // namespace vimago
