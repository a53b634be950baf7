// The live view of the main window's camera: its start as a chain of camera jobs, its stop
// and what the window shows while it runs.
#include "capture/mainwindow/camerasession.h"

#include "camera/binding/camerrors.h"
#include "camera/component/camremote.h"
#include "capture/datamodule/settingsfile.h"
#include "common/langfile.h"
#include "platform/messages.h"
#include "printout/photocanvas.h"

#include <QTimer>

namespace vimago {

namespace {

using Remote = MainCameraRemote;
using Host = MainCameraHost;

QString liveViewText(const char* key, const char* polishDefault)
{
    return LangText(QString::fromUtf8(polishDefault), QString::fromLatin1(key));
}

QString noLiveViewText()
{
    return liveViewText("LiveViewNotOffered",
                "Podłączony aparat nie udostępnia podglądu online. Program pracuje bez podglądu, "
                "zdjęcia można robić jak zwykle.");
}

}  // namespace

void TMainCamera::BtnVideoClick(bool bodyLeftIt)
{
    // A start waits for the camera job on its way; it then does what the button says.
    if (m_host.CameraBusy()) {
        // The deferred click reads the Video button again when it runs, so a release in the
        // meantime turns it into a stop.
        m_host.AfterCameraJobs([this, bodyLeftIt] { BtnVideoClick(bodyLeftIt); });
        return;
    }
    m_running = false;  // also when the start below raises
    ++m_liveViewStart;  // a start still in its steps ends here
    if (m_settings.OnlineViewEnabled && m_remote) {
        if (m_host.ButtonDown(Host::Video)) {
            // Connected first, in the connection's jobs; the start follows their end.
            const int start = m_liveViewStart;
            // The connection's result is ignored and RemoteProcessStarted is asked instead. A
            // click or refusal since the connection began has changed m_liveViewStart, and then
            // this does nothing.
            const auto afterConnect = [this, start](bool) {
                if (start != m_liveViewStart)
                    return;
                if (m_remote && m_remote->RemoteProcessStarted())
                    liveViewStep(start, [this] { startLiveView(); })();
                else
                    liveViewEnd(false);
            };
            // A closed remote mode or a lost camera needs the remote process stopped and started
            // again. A process never started needs only InitCamera, with atProgramStart false.
            if (needsReconnect()) {
                reconnect(afterConnect);
                return;
            }
            if (!m_remote->RemoteProcessStarted()) {
                InitCamera(false, afterConnect);
                return;
            }
            // A start on a live connection runs its first step here. If it raises, the window is
            // left as without live view before the caller gets the error, as liveViewStep does for
            // the later steps.
            try {
                startLiveView();
            } catch (...) {
                endRefusedStart();
                throw;
            }
            return;  // its last step ends it
        } else {
            stopLiveView(bodyLeftIt);
        }
    }
    // Reached by a stop, or when online view is off in the settings or there is no remote window.
    liveViewEnd(false);
}

void TMainCamera::LiveFramesRefused(int width, int height)
{
    // Frames refused after the operator released the button, or with no remote window, need
    // nothing ended.
    if (!m_host.ButtonDown(Host::Video) || !m_remote)
        return;
    endRefusedStart();
    // %1 and %2 take the frame's size: width 1920 and height 1280 read 1920x1280.
    showMessage(liveViewText("LiveViewFramesTooLarge",
                             "Podgląd online nie działa: aparat przesyła obraz podglądu o rozmiarze "
                             "%1x%2 pikseli, za dużym do pokazania. Program pracuje bez podglądu, "
                             "zdjęcia można robić jak zwykle.")
                    .arg(width)
                    .arg(height),
                MsgKind::Error);
}

void TMainCamera::tellNoLiveView()
{
    // A body without live view: told once in words, and the program goes on without it.
    if (!m_noLiveViewTold) {
        // The flag is set here and not cleared in this file, so a later body without live view is
        // not told again by this object.
        m_noLiveViewTold = true;
        showMessage(noLiveViewText(), MsgKind::Plain);
    }
}

void TMainCamera::startViewfinder(int start, int attempt, std::function<void(bool)> then)
{
    TCamRemote& cam = m_remote->Camera();
    // The job's completion and the final continuation are separate function copies, so they share
    // the flag this way. It stays true unless the body reports that it has no live view.
    const auto offered = std::make_shared<bool>(true);
    // RunStartStep gets the step, a delay that goes through the host's Later and drops stale
    // starts, the continuation that hands the flag to `then`, and the attempt number.
    RunStartStep(
        [this, &cam, start, offered](const std::function<void(std::exception_ptr)>& ended) {
            // The body turns its mirror for seconds: off the window's thread.
            m_host.OffThread([&cam] { cam.BeginViewfinder(); },
                             liveViewFailure(start, [this, &cam, offered, ended](std::exception_ptr failure) {
                                 // This runs on the window thread, and only while this start is
                                 // current. A body that reports no live view is told to the
                                 // operator and its failure cleared, so the step ends without an
                                 // error and `then` receives false.
                                 if (!failure)
                                     cam.ViewfinderStarted();
                                 else if (IsNoLiveViewText(ExceptionText(failure))) {
                                     *offered = false;
                                     failure = nullptr;
                                     tellNoLiveView();
                                 }
                                 ended(failure);
                             }));
        },
        [this, start](int ms, std::function<void()> next) { m_host.Later(ms, liveViewStep(start, next)); },
        [then, offered] { then(*offered); }, attempt);
}

void TMainCamera::startViewfinderAtConnect()
{
    TCamRemote& cam = m_remote->Camera();
    // Unlike startViewfinder, this is tied to no start count: only a lost connection makes the
    // completion do nothing.
    m_host.OffThread([&cam] { cam.BeginViewfinder(); }, [this, &cam](std::exception_ptr failure) {
        if (!m_remote || !m_remote->RemoteProcessStarted())
            return;  // the connection went meanwhile
        if (failure) {
            // Any other failure is raised from the completion. On a host without an event loop,
            // RunAtOnce passes it to this method's caller.
            if (!IsNoLiveViewText(ExceptionText(failure)))
                std::rethrow_exception(failure);
            tellNoLiveView();
            return;
        }
        cam.ViewfinderStarted();
        m_host.TimerUpdateViewfinder().start();
        m_remote->SetViewfinderActive(true);
    });
}

std::function<void()> TMainCamera::liveViewStep(int start, std::function<void()> step)
{
    return [this, start, step] {
        // A stop, refusal or new start has increased m_liveViewStart, so a step scheduled for an
        // earlier start returns at once.
        if (start != m_liveViewStart)
            return;
        try {
            step();
        } catch (...) {
            // A step that raises leaves the window as without live view before the error goes on
            // to the caller or the host.
            endRefusedStart();
            throw;
        }
    };
}

std::function<void(std::exception_ptr)> TMainCamera::liveViewFailure(
    int start, std::function<void(std::exception_ptr)> step)
{
    return [this, start, step](std::exception_ptr failure) {
        // The wrapper is called at once, so its by-reference captures of `failure` and `step`
        // still refer to this lambda's copies.
        liveViewStep(start, [&] { step(failure); })();
    };
}

void TMainCamera::startLiveView()
{
    // Shown pressed; no handler runs.
    m_host.SetButtonDown(Host::InitCamera, true);
    m_host.SetButtonEnabled(Host::Shoot, false);  // the first live frame enables it again
    // With flash lighting the shutter-speed list is set before the settings are written below.
    // With view control it takes the brightness index, and the Light slider moves to it through
    // its change handler; without view control it takes FlashTvItem's item for the lamp setting.
    if (flashLighting()) {
        if (m_settings.UseViewControl) {
            m_remote->SetListItem(Remote::Tv, m_settings.LiveBrightnessIndex);
            m_host.SetSliderPosition(Host::Light, m_settings.LiveBrightnessIndex);
            m_host.SetSliderActive(Host::Light, true);
            m_host.SetPanelVisible(Host::ViewControl, true);
        } else {
            m_remote->SetListItem(Remote::Tv, FlashTvItem(m_settings.UseZarvLEDDevice));
            m_host.SetPanelVisible(Host::ViewControl, false);
        }
    }

    const int start = m_liveViewStart;
    const QString waiting = liveViewText("WaitStartingOnlineView", "CZEKAJ! Start podglądu online");
    const auto later = [this, start](int ms, std::function<void()> next) {
        m_host.Later(ms, liveViewStep(start, next));
    };
    // The waiting text gets " 1." while the settings are written, then " 2." while the body's live
    // view starts.
    m_host.SetStatusText(waiting + QStringLiteral(" 1."));
    // The body's live view output goes off first: the settings' write would otherwise start it
    // again on the window's thread, where the body turning its mirror would hold it for
    // seconds; the next step starts it as a job.
    m_remote->Camera().StopViewfinder();
    m_remote->SetViewfinderActive(false);
    RunStartStep(
        [this](const std::function<void(std::exception_ptr)>& ended) {
            // The whole parameter page goes to the camera; a window host writes it in a camera
            // job.
            m_remote->WriteCameraSettings(ended);
        },
        later,
        [this, start, waiting] {
            m_host.SetCameraFaceLeft(0);
            m_host.SetStatusText(waiting + QStringLiteral(" 2."));
            // This is the first attempt. A body without live view ends the start as a refusal
            // does, after tellNoLiveView has told the operator.
            startViewfinder(start, 1, [this, start](bool offered) {
                if (!offered) {
                    endRefusedStart();
                    return;
                }
                m_remote->SetViewfinderActive(true);
                restartInactivity();
                // After kAfModePauseMs (300 ms) the AF mode is set, and only then does the live
                // view count as running. Both steps are dropped if the start has gone stale by
                // then.
                m_host.Later(kAfModePauseMs, liveViewStep(start, [this, start] {
                                 setEvfAfMode(liveViewStep(start, [this] { liveViewStarted(); }));
                             }));
            });
        });
}

void TMainCamera::liveViewStarted()
{
    m_host.SetPanelVisible(Host::LiveImage, true);
    m_host.SetButtonEnabled(Host::Nearer, true);
    m_host.SetButtonEnabled(Host::Farther, true);
    m_running = true;
    liveViewEnd(true);
}

void TMainCamera::setEvfAfMode(std::function<void()> then)
{
    // Face-detection AF goes to newer EOS bodies with FocusMode 1; every other case gets
    // kEvfAfNone.
    const bool faceLive = m_host.NewerEOS() && m_settings.FocusMode == 1;
    try {
        m_remote->Camera().SetEvfAFMode(faceLive ? kEvfAfFaceLive : kEvfAfNone);
    } catch (...) {
        const QString message = ExceptionText(std::current_exception());
        // Any error other than a busy device is raised again as ECamException with the same text.
        // A busy device is not asked again: `then` runs after kBusyPauseMs with the AF mode left
        // as it was.
        if (!IsDeviceBusyText(message))
            throw ECamException(message);
        m_host.Later(kBusyPauseMs, then);
        return;
    }
    then();
}

void TMainCamera::stopLiveView(bool bodyLeftIt)
{
    ++m_liveViewStart;
    if (m_remote->RemoteProcessStarted()) {
        m_host.SetButtonEnabled(Host::Shoot, true);
        m_host.TimerWakeUp().stop();
        // With bodyLeftIt the shot's job already turned the body's live view off, so
        // ViewfinderStopping is called instead of a second StopViewfinder.
        if (bodyLeftIt)
            m_remote->Camera().ViewfinderStopping();
        else
            m_remote->Camera().StopViewfinder();
        m_remote->SetViewfinderActive(false);
        m_host.SetButtonEnabled(Host::Nearer, false);
        m_host.SetButtonEnabled(Host::Farther, false);
        m_host.SetPanelVisible(Host::ViewControl, false);
        m_host.SetStatusText(photoStatusText());
    }
    // This panel is hidden even without a connection, so the live image does not stay after a
    // stop.
    m_host.SetPanelVisible(Host::LiveImage, false);
}

void TMainCamera::endRefusedStart()
{
    leaveLiveView();
    try {
        // What the camera started before it refused; the refusal is the error worth telling.
        m_remote->Camera().StopViewfinder();
    } catch (...) {
    }
}

void TMainCamera::leaveLiveView()
{
    // Any pending step of the current start is dropped.
    ++m_liveViewStart;
    m_running = false;
    // The window as without live view, so the operator can shoot; an error is reported after.
    m_host.SetButtonDown(Host::Video, false);
    m_host.SetButtonEnabled(Host::Shoot, true);
    m_host.TimerWakeUp().stop();
    m_remote->SetViewfinderActive(false);
    m_host.SetPanelVisible(Host::ViewControl, false);
    m_host.SetPanelVisible(Host::LiveImage, false);
    m_host.SetStatusText(photoStatusText());
    liveViewEnd(false);
}

QString TMainCamera::photoStatusText() const
{
    if (!m_host.PhotoReceived())
        return liveViewText("sNoPhoto", "Brak zdjęcia");
    const QSize size = m_host.PhotoSize();
    // With a 1200x1600 photo and the default texts this gives "Zdjęcie 1200x1600 pikseli".
    return liveViewText("sPhotoSpace", "Zdjęcie") + QLatin1Char(' ') + QString::number(size.width())
        + QLatin1Char('x') + QString::number(size.height()) + QLatin1Char(' ')
        + liveViewText("sPixels", "pikseli");
}

void TMainCamera::liveViewEnd(bool running)
{
    // Without a received photo, the Accept buttons and eye controls are left as they are.
    if (m_host.PhotoReceived()) {
        m_host.SetButtonEnabled(Host::Accept, !running);
        // AcceptExt also stays off for the Exif output kind.
        m_host.SetButtonEnabled(Host::AcceptExt,
                                !running && m_host.SelectedOutputKind() != TPhotoCanvas::kExifOutputKind);
        m_host.UpdateEyeControls(!running);
    }
    m_host.SetButtonEnabled(Host::Nearer, running);
    m_host.SetButtonEnabled(Host::Farther, running);
    // This is the last window step of every start, stop and refusal.
    m_host.FormResize();
}

}  // namespace vimago
