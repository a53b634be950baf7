// The remote-control window's connection: the camera's start and stop, the remote mode, each
// camera step a camera job whose end is a step on the window thread (the program's end stops in
// place).
#include "camera/remotewindow/formremote.h"

#include "camera/binding/camerrors.h"
#include "camera/remotewindow/formselectcamera.h"
#include "camera/session/probecache.h"
#include "camera/remotewindow/windowrules.h"
#include "camera/support/appexception.h"
#include "camera/support/camerajobs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace vimago {
namespace {

// The two captions of the start button. setStartButtonCaption picks one and records the choice in
// m_captionSaysStop; clicks and Initvar read that flag, not the button's text.
const QString kStartCaption = QStringLiteral("&Start remote process");
const QString kStopCaption = QStringLiteral("&Stop remote process");

// Reads the exception being handled right now, so it only has a meaning inside a catch block. Both
// callers rethrow their exception_ptr into a try and call it from the catch (...).
QString connectionError()
{
    return exceptionMessage(std::current_exception());
}

}  // namespace

// ---- start and stop ----

void TFormRemote::setStartButtonCaption(bool stop)
{
    // The caption is the record of what was done last; the flag keeps that record also when a
    // language file gives the button another text.
    m_captionSaysStop = stop;
    ButtonStartRemoteProcess->setText(stop ? kStopCaption : kStartCaption);
}

// The chain runs ConnectToCamera, then StartReleasePic, then fills the parameter lists and the
// picture count. Every path ends in startEnded, which hands the same failure, or nullptr, to each
// waiting callback.
void TFormRemote::StartRemoteProcess(StartDone done)
{
    // The library's start, the detection, the session and the remote mode with its probe take
    // seconds on a real body: camera jobs, each step's end on the window thread. One start at
    // a time; a second asked for meanwhile is answered with the first one's end.
    if (m_starting) {
        // The caller's callback joins those of the start in progress and is called with its
        // result; no second chain begins.
        if (done)
            m_startWaiting.push_back(std::move(done));
        return;
    }
    m_starting = true;
    m_startWaiting.clear();
    if (done)
        m_startWaiting.push_back(std::move(done));
    // An empty list, or one with no selection, gives -1, and TransferMode then keeps its earlier
    // value.
    if (ComboBoxTransferMode->currentIndex() >= 0)
        TransferMode = ReleaseModeType(ComboBoxTransferMode->currentIndex());
    // From here the flag says stop whatever the start's outcome, so the next click of the button
    // goes to StopRemoteProcess. beginStop turns the flag back and enables the option controls
    // again.
    setStartButtonCaption(true);
    setOptionControlsEnabled(false);
    ConnectToCamera([this](std::exception_ptr failure) {
        // A choice of body cancelled leaves no camera: the remote mode's opening says so.
        if (failure) {
            startEnded(failure);
            return;
        }
        StartReleasePic([this](std::exception_ptr failure) {
            if (!failure) {
                // These two touch widgets and run here in the end step. An exception from them
                // becomes the start's failure instead of leaving the callback.
                try {
                    FillParameterCombos();
                    ShowPicturesLeft();
                } catch (...) {
                    failure = std::current_exception();
                }
            }
            startEnded(failure);
        });
    });
}

// m_starting is cleared and the list taken out before any callback runs. A callback that starts
// again therefore begins a new chain with a fresh list, rather than being added to the list now
// being called.
void TFormRemote::startEnded(std::exception_ptr failure)
{
    m_starting = false;
    const std::vector<StartDone> waiting = std::exchange(m_startWaiting, {});
    for (const StartDone& d : waiting)
        d(failure);
}

void TFormRemote::ButtonStartRemoteProcessClick()
{
    // Clicks during a start are ignored; the start's own callbacks carry its result.
    if (m_starting)
        return;
    if (m_captionSaysStop) {
        StopRemoteProcess();
        return;
    }
    // The start ends after this click has returned. The guarded pointer lets the report be skipped
    // when the window has been destroyed meanwhile, and only a failure is reported.
    QPointer<TFormRemote> self(this);
    StartRemoteProcess([self](std::exception_ptr failure) {
        if (self && failure)
            self->reportError(failure);
    });
}

// Already connected answers nullptr at once. Otherwise the bodies are listed in a camera job; the
// end step opens the event queue and, with two or more EOS bodies, lets one be chosen in a dialog;
// openSession does the rest. done gets nullptr also when the operator declines the choice.
void TFormRemote::ConnectToCamera(StartDone done)
{
    if (CameraConnected) {
        done(nullptr);
        return;
    }
    // Shared end of every failure: it logs the message, shows the status, leaves CameraConnected
    // false and passes the same failure on to done.
    const auto failed = [this, done](std::exception_ptr failure) {
        try {
            std::rethrow_exception(failure);
        } catch (...) {
            WriteDebugLog(QStringLiteral("ConnectToCamera. Exception=") + connectionError());
        }
        setStatus(QStringLiteral("Connection to camera failed"));
        CameraConnected = false;
        done(failure);
    };
    // Cleared on each attempt, so only a decline in this attempt counts.
    CameraChoiceDeclined = false;
    WriteDebugLog(QStringLiteral("CamRemote.OpenCameraEnumeration"));
    // The job captures the camera pointer and the shared result, not the window.
    TCamRemote* cam = CamRemote;
    // Shared between the job, which fills it, and the end step, which reads it after this function
    // has returned.
    auto cameras = std::make_shared<CameraEnumerationType>();
    runCameraJob(
        this, [cam, cameras] { *cameras = cam->EnumerateCameras(); },
        [this, cameras, done, failed](std::exception_ptr failure) {
            if (failure) {
                failed(failure);
                return;
            }
            int index = -1;  // the one body there is
            try {
                // Set as soon as the listing succeeded and before the empty check. The thrown "No
                // camera" error therefore leaves it true and the event queue open.
                SDKStarted = true;
                CamRemote->OpenEventQueue();
                // PowerShot bodies count for this check only; the dialog lists EOS bodies and the
                // session opens in CamModEOS mode.
                if (cameras->PowerShotCameras.isEmpty() && cameras->EOSCameras.isEmpty())
                    throw ECamException(QStringLiteral("No camera is connected to the computer"));
                // The dialog is made once and owned by m_ownSelectCamera, unless FormSelectCamera
                // was already set.
                if (!FormSelectCamera) {
                    m_ownSelectCamera = std::make_unique<TFormSelectCamera>(this);
                    FormSelectCamera = m_ownSelectCamera.get();
                }
                FormSelectCamera->ComboBoxCameras->clear();
                // With three EOS bodies and the third picked, currentIndex is 2 and openSession
                // connects body 2. With one body no dialog is shown and index stays -1.
                if (cameras->EOSCameras.size() >= 2) {
                    FormSelectCamera->ComboBoxCameras->addItems(cameras->EOSCameras);
                    FormSelectCamera->ComboBoxCameras->setCurrentIndex(0);
                    // A decline is no failure: the earlier CameraInfo is logged, done gets nullptr
                    // and CameraConnected stays false.
                    if (ShowSelectCamera(*FormSelectCamera) != QDialog::Accepted) {
                        CameraChoiceDeclined = true;
                        logCameraInfo();
                        done(nullptr);
                        return;
                    }
                    // A list with no selection gives -1, which is raised to body 0.
                    index = std::max(FormSelectCamera->ComboBoxCameras->currentIndex(), 0);
                }
            } catch (...) {
                failed(std::current_exception());
                return;
            }
            // Outside the try, because openSession reports its own failures through failed.
            openSession(index, done, failed);
        });
}

void TFormRemote::openSession(int index, const StartDone& done, const StartDone& failed)
{
    // -1 is logged as 0, the body the session then uses.
    WriteDebugLog(index < 0 ? QStringLiteral("CamRemote.Connect. Para1=CamModEOS, Para2=0")
                            : QStringLiteral("CamRemote.Connect. Para1=CamModEOS Para2=")
                                  + QString::number(index));
    index = std::max(index, 0);
    TCamRemote* cam = CamRemote;
    auto info = std::make_shared<ConnectInfoType>();
    auto bodyId = std::make_shared<QString>();
    runCameraJob(
        this,
        [cam, index, info, bodyId] {
            *info = cam->Connect(CamModEOS, index);
            *bodyId = cam->GetBodyID();
        },
        [this, info, bodyId, done, failed](std::exception_ptr failure) {
            if (failure) {
                // Connected but the body's number could not be read: the model is known.
                CameraInfo = CamRemote->CameraMode() != CamModNone ? CamRemote->ConnectionInfo() : CameraInfo;
                failed(failure);
                return;
            }
            // CameraConnected is set only after the widgets are filled, so a throw from any of
            // them leaves it false and goes to failed.
            try {
                CameraInfo = *info;
                logCameraInfo();
                LabelBatterySource->setText(batterySourceText(CameraInfo.BatterySource));
                ProgressBarBattery->setValue(batteryBarPosition(CameraInfo.BatteryLevel));
                WriteDebugLog(QStringLiteral("CamRemote.GetBodyID"));
                LabelBodyIDValue->setText(*bodyId);
                WriteDebugLog(QStringLiteral("Updates owner name"));
                EditOwnerName->setText(CameraInfo.OwnerName);
                setStatus(QStringLiteral("Camera is connected"));
                CameraConnected = true;
                WriteDebugLog(QStringLiteral("Camera model=") + CameraInfo.CameraModelName);
                WriteDebugLog(QStringLiteral("Camera name=") + CameraInfo.OwnerName);
                WriteDebugLog(QStringLiteral("Camera connected"));
            } catch (...) {
                failed(std::current_exception());
                return;
            }
            done(nullptr);
        });
}

void TFormRemote::logCameraInfo()
{
    WriteDebugLog(QStringLiteral("CameraInfo.CameraModel     = ") +
                  QString::number(CameraInfo.CameraModel));
    WriteDebugLog(QStringLiteral("CameraInfo.CameraModelName = ") + CameraInfo.CameraModelName);
    WriteDebugLog(QStringLiteral("CameraInfo.OwnerName       = ") + CameraInfo.OwnerName);
}

// Widget values and the probe cache folder are read here, before the job, so the job works only on
// copies.
void TFormRemote::StartReleasePic(StartDone done)
{
    WriteDebugLog(QStringLiteral("Enters StartReleasePic"));
    WriteDebugLog(QStringLiteral("Checks if the camera supports remote"));
    setStatus(QStringLiteral("Starts remote process and probes remote parameters"));
    WriteDebugLog(QStringLiteral("Opens remote mode"));
    TCamRemote* cam = CamRemote;
    const ReleaseModeType mode = TransferMode;
    const QString cacheFolder = ProbeCacheFolder();
    const bool probe = CheckBoxProbeRemoteParameters->isChecked();
    // The probe reports its progress through the camera's event queue: the bar moves meanwhile.
    auto caps = std::make_shared<RemoteCapabilitiesType>(Capabilities);
    runCameraJob(
        this,
        [cam, mode, cacheFolder, probe, caps] {
            cam->SupportsRemote();
            // OpenRemoteMode fills *caps, which starts as a copy of the current Capabilities.
            cam->OpenRemoteMode(mode, ReleaseDataKingTakeBothThumbAndPic, *caps, cacheFolder, probe);
        },
        [this, caps, done](std::exception_ptr failure) {
            // Copied back also on failure, so whatever the job left in caps before failing becomes
            // the window's Capabilities.
            Capabilities = *caps;
            if (failure) {
                done(failure);
                return;
            }
            try {
                remoteModeOpened();
            } catch (...) {
                done(std::current_exception());
                return;
            }
            done(nullptr);
        });
}

void TFormRemote::remoteModeOpened()
{
    // Any nonzero flag is logged as -1, and zero as 0.
    const auto flag = [](uint8_t f) { return f ? QStringLiteral("-1") : QStringLiteral("0"); };
    WriteDebugLog(QStringLiteral("Remote capabaility DoSupportZoom = ") + flag(Capabilities.DoSupportZoom));
    WriteDebugLog(QStringLiteral("Remote capabaility DoSupportShootingPara = ") +
                  flag(Capabilities.DoSupportShootingPara));
    WriteDebugLog(QStringLiteral("Remote capabaility DoSupportViewfinder = ") +
                  flag(Capabilities.DoSupportViewfinder));
    WriteDebugLog(QStringLiteral("Remote capabaility ReqViewfinderOffWhenShooting = ") +
                  flag(Capabilities.ReqViewfinderOffWhenShooting));
    WriteDebugLog(QStringLiteral("Remote capabaility DoSupportAfLockUnlock = ") +
                  flag(Capabilities.DoSupportAfLockUnlock));
    // mReleaseProcessActive is what StopReleasePic checks before closing the remote mode.
    RemoteProcessStarted = true;
    mReleaseProcessActive = true;
    EnableButtons(true);
    setStatus(QStringLiteral("Remote process is opened"));
}

// Runs on the window thread and waits for CloseRemoteMode. If that throws, the two flags stay
// true, the status and Initvar are skipped, and the exception goes to the caller.
void TFormRemote::StopReleasePic()
{
    WriteDebugLog(QStringLiteral("Enters StopReleasePic"));
    if (mReleaseProcessActive) {
        // Buttons go off and the caption back to start before the close, so they already show the
        // stopped state when the close fails.
        EnableButtons(false);
        setStartButtonCaption(false);
        CamRemote->CloseRemoteMode();
        RemoteProcessStarted = false;
        WriteDebugLog(QStringLiteral("StopReleasePic, ReleaseEnd"));
        mReleaseProcessActive = false;
    }
    setStatus(QStringLiteral("Remote process stopped"));
    Initvar();
}

// Synchronous stop and disconnect. The stop's error waits until the disconnect has run and is
// thrown after it. A disconnect failure is thrown from endDisconnect first, and the stop's error
// is then dropped.
void TFormRemote::StopRemoteProcess()
{
    const std::exception_ptr stopError = beginStop();
    DisconnectFromCamera();
    if (stopError)
        std::rethrow_exception(stopError);
}

// Asynchronous form of StopRemoteProcess. When the job ends, done gets the stop's error, or the
// close's failure in its place. When no camera is connected, done gets the stop's error at once.
void TFormRemote::EndRemoteProcess(StartDone done)
{
    std::exception_ptr stopError = beginStop();
    if (!beginDisconnect()) {
        done(stopError);
        return;
    }
    // The session's close and the library's stop wait for a body that does not answer, up
    // to the library's limits: a camera job. Its events still arrive meanwhile.
    TCamRemote* cam = CamRemote;
    runCameraJob(
        this,
        [cam] {
            cam->Disconnect();
            cam->TerminateSDKs();
        },
        [this, done, stopError](std::exception_ptr failure) {
            try {
                // endDisconnect logs a job failure and rethrows it; that failure reaches done in
                // place of stopError.
                endDisconnect(failure);
            } catch (...) {
                done(std::current_exception());
                return;
            }
            done(stopError);
        });
}

// Caption and option controls go back first, so they are reset even when StopReleasePic throws.
// Its error is returned, not thrown, so the disconnect still runs.
std::exception_ptr TFormRemote::beginStop()
{
    setStartButtonCaption(false);
    setOptionControlsEnabled(true);
    try {
        StopReleasePic();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// Same steps as EndRemoteProcess, with the close and the library's stop run directly on this
// thread.
void TFormRemote::DisconnectFromCamera()
{
    if (!beginDisconnect())
        return;
    std::exception_ptr failure;
    try {
        CamRemote->Disconnect();
        CamRemote->TerminateSDKs();
    } catch (...) {
        failure = std::current_exception();
    }
    endDisconnect(failure);
}

// Returns false when nothing is connected. CameraConnected is cleared before the close, so it is
// false even when the close then fails.
bool TFormRemote::beginDisconnect()
{
    if (!CameraConnected) {
        setStatus(QStringLiteral("Camera already disconnected"));
        return false;
    }
    CameraConnected = false;
    m_picturesToHandOver = 0;  // their reports go with the component's queue
    // No frame is fetched beside the session's close: its picture would be released after it.
    CamRemote->ViewfinderStopping();
    // Frames count as stopped from now; runPageJob and WriteCameraSettings read this flag.
    ViewfinderActive = false;
    return true;
}

void TFormRemote::endDisconnect(std::exception_ptr failure)
{
    // On failure the event queue stays open and SDKStarted stays true; the same failure leaves by
    // rethrow.
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (...) {
            WriteDebugLog(QStringLiteral("Disconnect_from_powershot. Exception=") + connectionError());
        }
        setStatus(QStringLiteral("Camera communication error"));
        std::rethrow_exception(failure);
    }
    // The queue closes only after the session and the library have both stopped.
    CamRemote->CloseEventQueue();
    SDKStarted = false;
    setStatus(QStringLiteral("Camera is disconnected"));
    WriteDebugLog(QStringLiteral("Camera is disconnected"));
}

// Enables the take-picture button only while the flag says stop. On the path through beginStop the
// flag is already false here, so the button keeps its state.
void TFormRemote::Initvar()
{
    WriteDebugLog(QStringLiteral("Enters Initvar"));
    if (m_captionSaysStop)
        ButtonTakePic->setEnabled(true);
}

// The on/off state is kept in m_pageButtonsOn so that showPageButtons can join it with
// m_cameraJobsBusy. The capability log is written only when turning on.
void TFormRemote::EnableButtons(bool on)
{
    WriteDebugLog(QStringLiteral("Enters TFormRemote.EnableButtons"));
    ButtonTakePic->setEnabled(on);
    m_pageButtonsOn = on;
    showPageButtons();
    if (!on)
        return;
    WriteDebugLog(Capabilities.DoSupportViewfinder ? QStringLiteral("ViewFinder is allowed")
                                                   : QStringLiteral("ViewFinder is not allowed"));
    WriteDebugLog(Capabilities.DoSupportAfLockUnlock ? QStringLiteral("AFLock is allowed")
                                                     : QStringLiteral("AFLock is not allowed"));
}

// A button is on only when the page buttons are on and no camera job is busy. The null check
// covers buttons not yet built by BuildParametersPage.
void TFormRemote::showPageButtons()
{
    // Off while the camera is at work, as the main window's camera controls are.
    for (QPushButton* b : {ButtonGetCamSet, ButtonSetCameraSettings, ButtonSetTime, ButtonLoadParameters,
                           ButtonSaveParameters})
        if (b)
            b->setEnabled(m_pageButtonsOn && !m_cameraJobsBusy);
}

}  // namespace vimago
