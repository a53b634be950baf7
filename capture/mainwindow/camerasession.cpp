#include "capture/mainwindow/camerasession.h"

#include "camera/binding/camerrors.h"
#include "camera/component/camremote.h"
#include "capture/datamodule/settingsfile.h"
#include "common/langfile.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "picture/bitmaprotate.h"
#include "printout/photocanvas.h"

#include <QTimer>

#include <memory>
#include <optional>

namespace vimago {

namespace {

using Remote = MainCameraRemote;
using Host = MainCameraHost;

QString text(const char* key, const char* polishDefault)
{
    return LangText(QString::fromUtf8(polishDefault), QString::fromLatin1(key));
}

QString cameraInitError()
{
    return text("CameraInitError",
                "Błąd w inicjalizacji aparatu! Podłącz poprawnie aparat i uruchom ponownie "
                "program lub wyłącz inicjalizację aparatu na formatce ustawień.");
}

QString notManualMode(int n)
{
    switch (n) {
    case 1:
        return text("NotManualMode1",
                    "Dla podłączonego aparatu, nie można ustawić poprawnie współpracy z "
                    "urządzeniem zarv lub inną lampą,");
    case 2:
        return text("NotManualMode2",
                    "ponieważ nie został on, przed włączeniem, ustawiony w tryb pracy M "
                    "(Manual mode)");
    case 3:
        return text("NotManualMode3",
                    "Wystąpił problem z ustawieniem aparatu w tryb pracy M (Manual mode).");
    case 4:
        return text("NotManualMode4",
                    "Program nie będzie poprawnie współpracował z urządzeniem zarv lub "
                    "dołączoną inną lampą.");
    default:
        return text("NotManualMode5",
                    "Przed ponownym uruchomieniem programu ustaw aparat w tryb pracy M "
                    "(Manual mode).");
    }
}

QString sensorSavingText()
{
    return text("SensorSavingModeOn",
                "Program włączył tryb oszczędzania matrycy aparatu. Kliknij <OK> żeby powrócić "
                "do trybu podgądu online.");
}

}  // namespace

void MainCameraRemote::ReadSettingsAtConnect(std::optional<QDateTime> clock,
                                             std::function<void(std::exception_ptr)> done)
{
    RunAtOnce(
        [&] {
            if (clock)
                Camera().SetTimeInCamera(*clock);
            ButtonGetCamSetClick();
        },
        done);
}

void MainCameraRemote::WriteCameraSettings(std::function<void(std::exception_ptr)> done)
{
    RunAtOnce([this] { ButtonSetCameraSettingsClick(); }, done);
}

void MainCameraRemote::LoadParameterFile(std::function<void(std::exception_ptr)> done)
{
    RunAtOnce([this] { ButtonLoadParametersClick(); }, done);
}

void MainCameraRemote::Shoot(bool autofocusOff, bool tvOnly, std::function<void(std::exception_ptr)> done)
{
    RunAtOnce(
        [&] {
            TCamRemote& cam = Camera();
            try {
                if (autofocusOff)
                    cam.DoEvfAf(false);
                cam.StopViewfinder();
                if (tvOnly)
                    SetRemoteParameters(true);
                ButtonTakePicClick();
            } catch (...) {
                // What the body started before it refused; the refusal is the error worth telling.
                try {
                    cam.StopViewfinder();
                } catch (...) {
                }
                throw;
            }
        },
        done);
}

TMainCamera::TMainCamera(TMainSettings& settings, MainCameraHost& host, MainCameraRemote* remote)
    : m_settings(settings), m_host(host), m_remote(remote)
{
}

bool TMainCamera::flashLighting() const
{
    return m_settings.UseZarvDevice || m_settings.UseOtherFlash;
}

void TMainCamera::ConnectCamera(Connected then)
{
    if (m_remote->RemoteProcessStarted()) {
        then(true);
        return;
    }
    m_remote->StartRemoteProcess([this, then](std::exception_ptr failure) {
        if (!failure && m_remote && m_remote->RemoteProcessStarted()) {
            then(true);
            return;
        }
        // The operator's answer, not a camera that failed.
        if (m_remote && m_remote->CameraChoiceDeclined()) {
            m_connectError.clear();
            then(false);
            return;
        }
        // The first attempt may meet a camera that is still waking up.
        m_host.Later(kReconnectPauseMs, [this, then] {
            m_connectError.clear();
            if (!m_remote) {
                then(false);
                return;
            }
            m_remote->StartRemoteProcess([this, then](std::exception_ptr failure) {
                // Kept for the operator: why the camera could not be reached (another program
                // holding it, in the library's own words).
                if (failure)
                    m_connectError = ExceptionText(failure);
                then(!failure);
            });
        });
    });
}

void TMainCamera::DisconnectCamera(std::function<void(bool)> then)
{
    if (!m_remote || !m_remote->RemoteProcessStarted()) {
        if (then)
            then(true);
        return;
    }
    // Never under a running camera job (a download goes on with the session on its thread):
    // after it, and not disconnected yet.
    if (m_host.CameraBusy()) {
        m_host.AfterCameraJobs([this, then] { DisconnectCamera(then); });
        return;
    }
    m_remote->StopRemoteProcess([this, then](std::exception_ptr failure) {
        if (!failure)
            m_host.CameraReady() = 0;
        m_host.SetButtonDown(Host::InitCamera, false);
        if (then)
            then(!failure);
    });
}

void TMainCamera::InitCamera(bool atProgramStart, Connected then)
{
    connectCamera(atProgramStart, true, std::move(then));
}

void TMainCamera::connectCamera(bool atProgramStart, bool startView, Connected then)
{
    if (!m_settings.UseCamera || !m_remote) {
        m_host.CameraReady() = 0;
        m_host.SetButtonEnabled(Host::Shoot, false);
        m_host.SetButtonEnabled(Host::Video, false);
        m_host.SetButtonDown(Host::Video, false);
        if (then)
            then(false);
        return;
    }
    m_host.SetPanelVisible(Host::ApertureControl, false);
    m_host.SetPanelVisible(Host::CameraInfo, false);
    ConnectCamera([this, atProgramStart, startView, then](bool connected) {
        // Told; whoever waits for the connection goes on with what came of it.
        const auto ended = [this, then](const std::function<bool()>& step) {
            bool result = false;
            try {
                result = step();
            } catch (...) {
                m_host.ReportError(std::current_exception());
                result = m_remote && m_remote->RemoteProcessStarted();
            }
            if (then)
                then(result);
        };
        if (!m_remote->RemoteProcessStarted()) {
            ended([&] { return connectionEnded(connected); });
            return;
        }
        std::optional<QDateTime> clock;
        try {
            m_host.CameraReady() = 1;
            CameraModelLists lists{m_settings.Canon1100Models, m_settings.Canon600Models,
                                   m_settings.Canon100Models, [this] {
                                       return m_settings.ReadSettingText(
                                           QStringLiteral("CanonType4000D"), QString(), true);
                                   }};
            m_kind = ClassifyCameraModel(m_remote->CameraModelName(), lists);
            m_host.NewerEOS() = m_kind.NewerEOS;
            m_remote->SetCameraKind(m_kind);
            if (m_settings.ReadSettingInt(QStringLiteral("SetTimeInCamera"), 1, true) == 1)
                clock = currentDateTime();
        } catch (...) {
            const std::exception_ptr failure = std::current_exception();
            ended([&]() -> bool { std::rethrow_exception(failure); });
            return;
        }
        // The camera's clock and its settings read into the page: camera work, a job.
        const auto presetsSet = [this, startView, connected, ended](std::exception_ptr failure) {
            ended([&] {
                if (failure)
                    std::rethrow_exception(failure);
                if (startView)
                    startViewfinderAtConnect();
                return connectionEnded(connected);
            });
        };
        m_remote->ReadSettingsAtConnect(clock, [this, atProgramStart, presetsSet](std::exception_ptr failure) {
            if (!failure) {
                try {
                    settingsRead(atProgramStart, presetsSet);
                    return;
                } catch (...) {
                    failure = std::current_exception();
                }
            }
            presetsSet(failure);
        });
    });
}

void TMainCamera::settingsRead(bool atProgramStart, std::function<void(std::exception_ptr)> then)
{
    if (m_kind.NewerEOS) {
        m_remote->SetListEnabled(Remote::ImageMode, false);
        if (m_remote->ListItem(Remote::ImageMode) == kManualModeItem)
            m_remote->SetListEnabled(Remote::ExpComp, false);
    }

    // The parameter file's values reach the camera in camera jobs: the presets follow their end.
    if (atProgramStart && m_settings.InitCameraFromFile) {
        m_remote->LoadParameterFile([this, then](std::exception_ptr failure) {
            if (failure) {
                then(failure);
                return;
            }
            try {
                parametersLoaded(std::move(then));
            } catch (...) {
                then(std::current_exception());
            }
        });
        return;
    }
    parametersLoaded(std::move(then));
}

void TMainCamera::parametersLoaded(std::function<void(std::exception_ptr)> then)
{
    m_remote->SetInitFromFile(m_settings.InitCameraFromFile);

    if (flashLighting()) {
        applyFlashPresets(m_kind, std::move(then));
        return;
    }
    m_remote->SetListEnabled(Remote::ImageMode, true);
    m_remote->SetListEnabled(Remote::Tv, true);
    m_host.SetSliderActive(Host::Light, false);
    then(nullptr);
}

bool TMainCamera::connectionEnded(bool connected)
{
    m_connectionFailed = !connected;
    if (connected)
        return true;
    m_host.SetButtonDown(Host::Video, false);
    BtnVideoClick();
    // Before the box: a camera that comes back while it is open finds the state it leaves.
    m_host.CameraReady() = 0;
    showMessage(m_connectError.isEmpty() ? cameraInitError()
                                         : cameraInitError() + QLatin1Char('\n') + m_connectError,
                MsgKind::Error);
    return false;
}

void TMainCamera::applyFlashPresets(const CameraModelKind& kind, std::function<void(std::exception_ptr)> then)
{
    if (kind.NewerEOS && m_remote->ListItem(Remote::ImageMode) != kManualModeItem) {
        showMessage(notManualMode(1) + QLatin1Char('\n') + notManualMode(2), MsgKind::Plain);
        then(nullptr);
        return;
    }
    m_remote->SetListItem(Remote::ImageMode, kManualModeItem);
    m_remote->SetListEnabled(Remote::ImageMode, false);
    m_remote->SetListEnabled(Remote::ExpComp, false);
    m_remote->SetListEnabled(Remote::Tv, false);
    m_remote->SetListItem(Remote::Tv, m_settings.LiveBrightnessIndex);
    m_host.SetSliderEnabled(Host::Light, true);
    m_host.SetSliderActive(Host::Light, true);

    const bool led = m_settings.UseZarvLEDDevice;
    if (m_settings.UseZarvDevice) {
        m_remote->SetListEnabled(Remote::Av, false);
        m_remote->SetListItem(Remote::Av, m_settings.ZarvApertureIndex);
        // Always from the base range, so repeated connections do not move it further.
        m_host.SetSliderRange(Host::Aperture, ApertureRange(led, m_settings.ZarvLEDApertureShift));
        m_host.SetSliderPosition(Host::Aperture, m_settings.ZarvApertureIndex);
        m_host.SetPanelVisible(Host::CameraInfo, true);
        m_host.SetPanelVisible(Host::ApertureControl, true);
        m_remote->SetListEnabled(Remote::ISO, false);
        m_remote->SetListItem(Remote::ISO, led ? m_settings.ZarvLEDISOIndex : m_settings.ZarvISOIndex);
        m_remote->SetListEnabled(Remote::WhiteBalance, false);
        m_remote->SetListItem(Remote::WhiteBalance, kFlashWhiteBalanceItem);
        m_remote->SetOtherLampEnabled(false);
        if (kind.Type4000D)
            m_remote->SetListItem(Remote::AFMode, kAfManualFocusItem);
    } else {
        m_remote->SetListEnabled(Remote::Av, true);
        m_remote->SetListEnabled(Remote::ISO, true);
        m_remote->SetListEnabled(Remote::WhiteBalance, true);
        m_remote->SetOtherLampEnabled(true);
        m_host.SetPanelVisible(Host::ApertureControl, false);
        m_host.SetPanelVisible(Host::CameraInfo, false);
    }
    m_remote->SetListItem(Remote::Quality, kFineQualityItem);
    m_remote->SetListItem(Remote::SizePic2, -1);
    m_remote->SetListEnabled(Remote::SizePic2, false);
    m_remote->SetListItem(Remote::QualityPic2, -1);
    m_remote->SetListEnabled(Remote::QualityPic2, false);

    // What the body accepted decides the mode's check: after the write's end.
    m_remote->WriteCameraSettings([this, kind, led, then](std::exception_ptr failure) {
        if (!failure) {
            try {
                if (kind.Type4000D && led)
                    m_remote->SetListEnabled(Remote::AFMode, false);
                if (m_remote->ListItem(Remote::ImageMode) != kManualModeItem)
                    showMessage(notManualMode(3) + QLatin1Char('\n') + notManualMode(4)
                                    + QLatin1Char('\n') + notManualMode(5),
                                MsgKind::Plain);
            } catch (...) {
                failure = std::current_exception();
            }
        }
        then(failure);
    });
}

bool TMainCamera::WaitsForCamera() const
{
    return m_connectionFailed && m_settings.UseCamera && m_remote && !m_remote->RemoteProcessStarted()
        && !m_remote->CameraChoiceDeclined();
}

void TMainCamera::CameraBack(Connected then)
{
    if (!WaitsForCamera()) {
        if (then)
            then(false);
        return;
    }
    m_remote->StartRemoteProcess([this, then](std::exception_ptr failure) {
        // A failure was told at the one that started the wait.
        if (failure || !m_remote || !m_remote->RemoteProcessStarted()) {
            if (then)
                then(false);
            return;
        }
        // Quietly: the live view only as the operator had it, the window as it is.
        const bool liveView = m_settings.OnlineViewEnabled && m_host.ButtonDown(Host::Video);
        connectCamera(false, false, [this, then, liveView](bool ok) {
            if (ok) {
                m_host.SetButtonDown(Host::InitCamera, true);
                m_host.SetButtonEnabled(Host::CameraControl, true);
                if (liveView)
                    BtnVideoClick();
            }
            if (then)
                then(ok);
        });
    });
}

bool TMainCamera::cameraLost() const
{
    return m_remote && m_remote->RemoteProcessStarted() && m_remote->Camera().CameraLost();
}

bool TMainCamera::needsReconnect() const
{
    return m_remote && (m_remote->RemoteModeClosedUnderConnection() || cameraLost());
}

void TMainCamera::reconnect(Connected then)
{
    // What is left of the last session (the remote mode closed by a failed download) goes
    // first, as a stop of the remote process ends it. A camera that went cannot be closed in
    // order: the new connection is what counts.
    m_remote->StopRemoteProcess([this, then](std::exception_ptr) {
        InitCamera(false, [this, then](bool ok) {
            if (ok) {
                m_host.SetButtonDown(Host::InitCamera, true);
                m_host.SetButtonEnabled(Host::CameraControl, true);
            }
            then(ok);
        });
    });
}


void TMainCamera::restartInactivity()
{
    QTimer& timer = m_host.TimerWakeUp();
    timer.stop();
    m_wakeSecondStage = false;
    timer.setInterval(m_settings.WakeUpInterval);
    if (m_settings.WakeUpInterval > 0)
        timer.start();
}

void TMainCamera::btnInitCameraClick()
{
    if (m_host.ButtonDown(Host::InitCamera)) {
        InitCamera(false, [this](bool ok) {
            if (ok)
                m_host.SetButtonEnabled(Host::CameraControl, true);
            else
                m_host.SetButtonDown(Host::InitCamera, false);
        });
        return;
    }
    m_connectionFailed = false;  // given up by the operator
    if (m_host.ButtonDown(Host::Video)) {
        m_host.SetButtonDown(Host::Video, false);
        BtnVideoClick();
        m_host.Later(kBeforeDisconnectPauseMs, [this] { DisconnectCamera(); });
        return;
    }
    DisconnectCamera();
}

void TMainCamera::TimerUpdateViewfinderTimer()
{
    QImage frame;
    if (!m_remote || !m_remote->TakeNewFrame(frame))
        return;
    const int orientation = m_settings.CameraOrientation;
    m_host.ShowLiveImage(orientation != 0 ? RotateBitmap(frame, orientation, 0) : frame);
    // Frames of a body connected without the live view (the connect button) say nothing of it.
    if (!m_host.ButtonDown(Host::Video))
        return;
    const QRect g = m_host.LiveImageGeometry();
    m_host.SetStatusText(text("sPhotoVewonline", "Podgląd") + QLatin1Char(' ')
                         + QString::number(g.left()) + QLatin1Char(' ') + QString::number(g.top())
                         + QLatin1Char(' ') + QString::number(g.width()) + QLatin1Char('x')
                         + QString::number(g.height()));
    if (!m_host.ButtonEnabled(Host::Shoot))
        m_host.SetButtonEnabled(Host::Shoot, true);
}

void TMainCamera::TimerWakeUpTimer()
{
    QTimer& timer = m_host.TimerWakeUp();
    // Due while a picture is on its way (released with the camera's own button during the live
    // view): the live view stops and the session closes only once the photo is there.
    if (m_host.CameraBusy() || (m_remote && m_remote->PicturesOnTheirWay())) {
        timer.start(kPictureWaitMs);
        return;
    }
    if (!m_wakeSecondStage) {
        timer.stop();
        timer.setInterval(kSensorSavingOfferMs);
        if (m_settings.OnlineViewEnabled && m_host.ButtonDown(Host::Video)) {
            m_host.SetButtonDown(Host::Video, false);
            BtnVideoClick();
            DisconnectCamera();
        }
        m_wakeSecondStage = true;
        timer.start();
        return;
    }
    timer.stop();
    m_wakeSecondStage = false;
    const QString message = sensorSavingText();
    m_host.SetStatusText(message);
    showMessage(message, MsgKind::Plain);
    if (m_settings.OnlineViewEnabled && !m_host.ButtonDown(Host::Video)) {
        m_host.SetButtonDown(Host::Video, true);
        BtnVideoClick();
    }
}

void TMainCamera::btnShootClick()
{
    if (m_host.CameraBusy()) {
        m_host.AfterCameraJobs([this] { btnShootClick(); });
        return;
    }
    m_host.SetWaitCursor(true);
    m_host.TimerWakeUp().stop();
    m_host.SetButtonEnabled(Host::Shoot, false);
    // The last shot's bar goes: a shot that fails before its download shows none.
    m_host.SetProgress(0);
    // A camera the window waits for (its last connection failed) is connected by the press
    // itself: the camera may answer again before the look for it comes round.
    if (m_settings.UseCamera && (needsReconnect() || WaitsForCamera())) {
        try {
            // The shot once the connection's jobs (its live-view start among them) are over.
            reconnect([this](bool) { m_host.AfterCameraJobs([this] { shoot(); }); });
        } catch (...) {
            finishShot(false);
            throw;
        }
        return;
    }
    shoot();
}

void TMainCamera::shoot()
{
    if (!(m_host.CameraReady() > 0 && m_settings.UseCamera && m_remote)) {
        finishShot(false);
        return;
    }
    bool tvOnly = false;
    try {
        m_host.SetButtonDown(Host::Video, false);
        m_remote->SetDownloadFolder(m_settings.PhotoFolderOnDisk());
        ++m_liveViewStart;
        tvOnly = flashLighting() && m_settings.UseViewControl;
        if (tvOnly)
            m_remote->SetListItem(Remote::Tv, FlashTvItem(m_settings.UseZarvLEDDevice));
        // No frame is taken in from here on; the body leaves its live view in the shot's job.
        m_remote->SetViewfinderActive(false);
    } catch (...) {
        leaveLiveView();
        finishShot(false);
        throw;
    }
    // Autofocus off, the live view stopped, the shutter speed and the release: camera work, one
    // job. The window turns and takes input while the body answers, or does not.
    m_remote->Shoot(m_host.NewerEOS(), tvOnly, [this](std::exception_ptr failure) {
        if (failure) {
            // No shot (the release refused, an autofocus that failed): the live view it stopped
            // ends as a refused start does, the window without it; the error is told after.
            leaveLiveView();
            finishShot(false);
            m_host.ReportError(failure);
            return;
        }
        // Only a shot on its way takes the photo shown away.
        m_host.ShowBlankPhoto();
        m_remote->SetViewfinderActive(false);
        // Nothing talks to the camera meanwhile (a picture announced waits for the pause's end),
        // but the window turns and takes input.
        m_host.Later(kAfterShotPauseMs, [this] {
            try {
                BtnVideoClick(true);
            } catch (...) {
                finishShot(true);
                throw;
            }
            finishShot(true);
        });
    });
}

void TMainCamera::finishShot(bool released)
{
    m_host.SetButtonEnabled(Host::Shoot, true);
    // After a release the download's progress handler restores the pointer.
    m_host.SetWaitCursor(released);
    m_host.FormResize();
}

void TMainCamera::btnShootMouseEnter()
{
    // Under a camera job, or with the camera gone, the pointer asks nothing of the camera.
    if (m_host.CameraBusy() || cameraLost())
        return;
    m_host.TimerWakeUp().stop();
    m_host.TimerWakeUp().setInterval(m_settings.WakeUpInterval);
    m_wakeSecondStage = false;
    AutoFocusStart();
}

void TMainCamera::AutoFocusStart()
{
    const bool liveView = m_host.ButtonDown(Host::Video);
    if (m_host.NewerEOS() && liveView && m_settings.FocusMode == 1 && m_remote && !cameraLost()) {
        TCamRemote& cam = m_remote->Camera();
        if (!m_kind.IsM50)
            cam.DoEvfAf(false);
        cam.DoEvfAf(true);
    }
    // The inactivity count goes on whenever the live view runs, autofocus or not.
    if (liveView && m_running)
        restartInactivity();
}

void TMainCamera::btnShootMouseLeave()
{
    AutoFocusStop();
}

void TMainCamera::AutoFocusStop()
{
    if (m_host.CameraBusy() || cameraLost())
        return;
    if (m_host.NewerEOS() && m_host.ButtonDown(Host::Video) && m_remote)
        m_remote->Camera().DoEvfAf(false);
}

void TMainCamera::LensMouseDown(bool farther, int x, int width)
{
    if (m_host.CameraBusy() || cameraLost())
        return;
    // A disabled button (no live view) still hears presses; it must not drive the lens.
    if (!m_settings.UseCamera || !m_remote
        || !m_host.ButtonEnabled(farther ? Host::Farther : Host::Nearer))
        return;
    m_remote->Camera().DriveLensEvf(LensDriveStep(farther, x, width));
}

void TMainCamera::TrackBarApertureChange()
{
    if (!m_host.PanelVisible(Host::ApertureControl) || !m_remote)
        return;
    const int p = m_host.SliderPosition(Host::Aperture);
    const int a = m_settings.ZarvApertureIndex;
    if (const auto light =
            LightAfterApertureMove(m_host.SliderPosition(Host::Light), m_settings.LiveBrightnessIndex,
                                   m_host.SliderRangeOf(Host::Light), a, p)) {
        m_settings.LiveBrightnessIndex = *light;
        m_host.SetSliderPosition(Host::Light, *light);
        // Stored like a move of its own, so the next start finds the light as it was left.
        m_settings.SaveLiveBrightness();
    }
    m_settings.ZarvApertureIndex = p;
    m_remote->SetListItem(Remote::Av, p);
    m_remote->SetListItem(Remote::Tv, m_host.SliderPosition(Host::Light));
    m_remote->ButtonSetCameraSettingsClick();
    m_settings.SaveApertureIndex();
}

void TMainCamera::TrackBarLightChange()
{
    const int position = m_host.SliderPosition(Host::Light);
    if (position == m_settings.LiveBrightnessIndex || !m_remote)
        return;
    m_remote->SetListItem(Remote::Tv, position);
    m_remote->ButtonSetCameraSettingsClick();
    m_settings.LiveBrightnessIndex = position;
    m_settings.SaveLiveBrightness();
}

void TMainCamera::PlaceFrameOnFace()
{
    if (const auto frame = FaceFrameFromCamera(m_host.CameraFaceRect(), m_host.PhotoViewGeometry(),
                                               m_host.AspectWidth(), m_host.AspectHeight()))
        m_host.SetFaceFrame(*frame);
}

}  // namespace vimago
