// The main window's camera session, live view and shooting controls: the window's side of
// TMainCamera, the remote-control window as TMainCamera drives it, and this window as the
// remote-control window's host.
#include "capture/mainwindow/frmmain_camera.h"

#include "camera/binding/cameralibrary.h"
#include "camera/support/appexception.h"
#include "camera/component/camremote.h"
#include "camera/remotewindow/formremote.h"
#include "camera/remotewindow/remotehost.h"
#include "camera/session/edsdksession.h"
#include "camera/support/camerajobs.h"
#include "capture/widgets/imagebox.h"
#include "capture/mainwindow/camerasession.h"
#include "capture/mainwindow/currentphoto.h"
#include "capture/mainwindow/frmmain_form.h"
#include "capture/datamodule/settingsfile.h"
#include "capture/widgets/sizerect.h"
#include "capture/mainwindow/windowstart.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include <chrono>
#include <exception>
#include <thread>

namespace vimago {

namespace {

// A thumb that is not drawn: the slider still holds its position.
const char* const kHiddenThumb = "QSlider::handle { background: transparent; border: none; }";

}  // namespace

// ---- the window as TMainCamera sees it ----

class TMainCameraSide::CameraWindowHost : public MainCameraHost {
public:
    // Holds the camera side and its form; every method below reads or writes those widgets and
    // fields directly.
    explicit CameraWindowHost(TMainCameraSide& s) : s(s), w(s.m_form) {}

    // Returned by reference, so TMainCamera writes the side's own fields.
    int& CameraReady() override { return s.CameraReady; }
    bool& NewerEOS() override { return s.m_newerEOS; }
    // Gives the face stored with the last photo (m_photoFace), not the live CameraFaceRect.
    PerMilleRect CameraFaceRect() const override
    {
        const TFaceRect& f = s.m_photoFace;
        return {f.Left, f.Top, f.Right, f.Bottom};
    }
    // Only the left edge of the live face rectangle is changed.
    void SetCameraFaceLeft(int left) override { s.CameraFaceRect.Left = left; }

    QAbstractButton* button(Button b) const
    {
        switch (b) {
        case Shoot: return w.btnShoot;
        case Video: return w.BtnVideo;
        case InitCamera: return w.btnInitCamera;
        case CameraControl: return w.btnCameraControl;
        case Nearer: return w.btnBlizej;
        case Farther: return w.btnDalej;
        case Accept: return w.btnZatwierdz;
        case AcceptExt: return w.btnZatwierdzExt;
        }
        return nullptr;
    }
    QWidget* panel(Panel p) const
    {
        switch (p) {
        case ApertureControl: return w.pnlApertureControl;
        case CameraInfo: return w.pnlCameraInfo;
        case ViewControl: return w.pnlViewControl;
        case LiveImage: return w.Image;
        }
        return nullptr;
    }
    // Any slider other than Aperture is taken to be the light slider.
    QSlider* slider(Slider s) const { return s == Aperture ? w.TrackBarAperture : w.TrackBarLight; }

    void SetButtonEnabled(Button b, bool on) override { button(b)->setEnabled(on); }
    bool ButtonEnabled(Button b) const override { return button(b)->isEnabled(); }
    void SetButtonDown(Button b, bool down) override
    {
        // Shown pressed or released without its handler, which runs on clicks only.
        button(b)->setChecked(down);
    }
    bool ButtonDown(Button b) const override { return button(b)->isChecked(); }
    // Hidden, not merely covered: the window's own state, not that of its parents.
    void SetPanelVisible(Panel p, bool on) override { panel(p)->setVisible(on); }
    bool PanelVisible(Panel p) const override { return !panel(p)->isHidden(); }
    void SetSliderRange(Slider s, SliderRange r) override { slider(s)->setRange(r.min, r.max); }
    SliderRange SliderRangeOf(Slider s) const override
    {
        return {slider(s)->minimum(), slider(s)->maximum()};
    }
    void SetSliderPosition(Slider s, int position) override { slider(s)->setValue(position); }
    int SliderPosition(Slider s) const override { return slider(s)->value(); }
    void SetSliderEnabled(Slider s, bool on) override { slider(s)->setEnabled(on); }
    // An inactive slider keeps its position but hides its thumb and shows its hintText property as
    // the tooltip; making it active clears both.
    void SetSliderActive(Slider s, bool active) override
    {
        QSlider* bar = slider(s);
        bar->setStyleSheet(active ? QString() : QString::fromLatin1(kHiddenThumb));
        bar->setToolTip(active ? QString() : bar->property("hintText").toString());
    }
    QTimer& TimerWakeUp() override { return *w.TimerWakeUp; }
    QTimer& TimerUpdateViewfinder() override { return *w.TimerUpdateViewfinder; }
    void SetStatusText(const QString& text) override { w.Status.SetText(1, text); }
    void SetProgress(int percent) override { w.ProgressBar->setValue(percent); }
    // The wait cursor is pushed only if it is not already on top. Turning it off pops every
    // override on the stack, so nested waits all end at once.
    void SetWaitCursor(bool on) override
    {
        const QCursor* current = QGuiApplication::overrideCursor();
        if (on && !(current && current->shape() == Qt::WaitCursor))
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        if (!on)
            while (QGuiApplication::overrideCursor())
                QGuiApplication::restoreOverrideCursor();
    }
    void ShowLiveImage(const QImage& frame) override { w.Image->setPicture(frame); }
    QRect LiveImageGeometry() const override { return w.Image->geometry(); }
    bool PhotoReceived() const override { return s.m_photoArea.HasCameraPhoto(); }
    QSize PhotoSize() const override { return s.m_photo.Loaded().size(); }
    int SelectedOutputKind() const override
    {
        return s.m_engine.OutputKind();
    }
    void UpdateEyeControls(bool on) override { s.m_photoArea.UpdateEyeControls(on); }
    void FormResize() override { s.m_photoArea.FormResize(); }
    void ShowBlankPhoto() override { s.m_photoArea.ShowBlankPhoto(); }
    QRect PhotoViewGeometry() const override { return w.FotoView->geometry(); }
    // Without a canvas both aspect values are 0.
    int AspectWidth() const override { return s.m_engine.Canvas() ? s.m_engine.Canvas()->GetAspectWidth() : 0; }
    int AspectHeight() const override
    {
        return s.m_engine.Canvas() ? s.m_engine.Canvas()->GetAspectHeight() : 0;
    }
    void SetFaceFrame(const QRect& f) override { w.sr->setBounds(f.x(), f.y(), f.width(), f.height()); }
    void Wait(int ms) override { s.CameraPause(ms); }
    // The step runs after ms through runCameraPause, wrapped by guardedSlot so its exceptions are
    // reported against the window.
    void Later(int ms, std::function<void()> step) override
    {
        runCameraPause(context(), ms, guardedSlot(context(), std::move(step)));
    }
    // The work runs as a camera job; done then runs guarded in the window's context, with the
    // job's exception or null.
    void OffThread(std::function<void()> work, std::function<void(std::exception_ptr)> done) override
    {
        QObject* c = context();
        runCameraJob(c, std::move(work),
                     [c, done = std::move(done)](std::exception_ptr failure) {
                         runGuarded(c, [&] { done(failure); });
                     });
    }
    // Rethrown inside runGuarded, so a camera error is shown the same way a click handler's error
    // is.
    void ReportError(std::exception_ptr error) override
    {
        runGuarded(context(), [&] { std::rethrow_exception(error); });
    }
    bool CameraBusy() const override { return cameraJobRunning(); }
    void AfterCameraJobs(std::function<void()> step) override
    {
        afterCameraJobs(context(), guardedSlot(context(), std::move(step)));
    }
    // The steps end with the window.
    QObject* context() const { return w.btnShoot->window(); }

private:
    TMainCameraSide& s;
    const TCameraControls& w;
};

// ---- the remote-control window as TMainCamera drives it ----

class TMainCameraSide::CameraRemoteWindow : public MainCameraRemote {
public:
    // The window is held here as a raw pointer; windowStep wraps it in a QPointer for each
    // callback.
    CameraRemoteWindow(TFormRemote& f, QObject* window) : f(f), m_window(window) {}
    TFormRemote& form() const { return f; }

    TCamRemote& Camera() override { return *f.CamRemote; }
    bool RemoteProcessStarted() const override { return f.RemoteProcessStarted; }
    bool CameraChoiceDeclined() const override { return f.CameraChoiceDeclined; }
    // A camera still connected while the remote process has not started counts as remote mode
    // closed under a connection.
    bool RemoteModeClosedUnderConnection() const override
    {
        return f.CameraConnected && !f.RemoteProcessStarted;
    }
    void StartRemoteProcess(std::function<void(std::exception_ptr)> done) override
    {
        f.StartRemoteProcess(windowStep(std::move(done)));
    }
    void StopRemoteProcess(std::function<void(std::exception_ptr)> done) override
    {
        f.EndRemoteProcess(windowStep(std::move(done)));
    }
    QString CameraModelName() const override { return f.CameraInfo.CameraModelName; }
    void SetCameraKind(const CameraModelKind& kind) override
    {
        f.NewerEOS = kind.NewerEOS;
        f.IsM50 = kind.IsM50;
        f.Type4000D = kind.Type4000D;
    }
    void SetViewfinderActive(bool on) override { f.ViewfinderActive = on; }
    bool PicturesOnTheirWay() const override { return f.PicturesOnTheirWay(); }
    // Index 0 of the viewfinder-thread combo box means safe preview.
    bool SafePreview() const override { return f.ComboBoxViewfinderThread->currentIndex() == 0; }
    // Each frame is taken once: the ready flag is cleared, so the next call returns false until
    // the remote window flags a new frame.
    bool TakeNewFrame(QImage& frame) override
    {
        if (!f.NewFrameReady)
            return false;
        frame = f.ViewfinderBitmap;
        f.NewFrameReady = false;
        return true;
    }
    void SetDownloadFolder(const QString& folder) override { f.EditPCDirectory->setText(folder); }
    void ButtonGetCamSetClick() override { f.ButtonGetCamSetClick(); }
    void ReadSettingsAtConnect(std::optional<QDateTime> clock,
                               std::function<void(std::exception_ptr)> done) override
    {
        f.ReadSettingsAtConnect(clock, windowStep(std::move(done)));
    }
    void ButtonLoadParametersClick() override { f.ButtonLoadParametersClick(); }
    void LoadParameterFile(std::function<void(std::exception_ptr)> done) override
    {
        f.LoadParameterFile(windowStep(std::move(done)));
    }
    void ButtonSetCameraSettingsClick() override { f.ButtonSetCameraSettingsClick(); }
    void WriteCameraSettings(std::function<void(std::exception_ptr)> done) override
    {
        f.WriteCameraSettings(windowStep(std::move(done)));
    }
    void SetRemoteParameters(bool tvOnly) override { f.SetRemoteParameters(tvOnly); }
    void ButtonTakePicClick() override { f.ButtonTakePicClick(&f); }
    void Shoot(bool autofocusOff, bool tvOnly, std::function<void(std::exception_ptr)> done) override
    {
        // The middle flag is always true here; only autofocus-off and Tv-only come from the
        // caller.
        f.Shoot({autofocusOff, true, tvOnly}, windowStep(std::move(done)));
    }
    int ListItem(List list) const override
    {
        const QComboBox* box = combo(list);
        return box ? box->currentIndex() : -1;
    }
    void SetListItem(List list, int item) override
    {
        // An index at or past the end of the list selects nothing (-1).
        if (QComboBox* box = combo(list))
            box->setCurrentIndex(item < box->count() ? item : -1);
    }
    void SetListEnabled(List list, bool on) override
    {
        if (QComboBox* box = combo(list))
            box->setEnabled(on);
    }
    void SetOtherLampEnabled(bool on) override
    {
        // Either check box may be null, and then the call does nothing.
        if (f.chkInnaLampa)
            f.chkInnaLampa->setEnabled(on);
    }
    void SetInitFromFile(bool on) override
    {
        if (f.chkInitFromFile)
            f.chkInitFromFile->setChecked(on);
    }

private:
    // What follows the camera's part is the main window's: an error in it is told as a click's
    // would be, and a window gone meanwhile (the program ends) takes it with it.
    std::function<void(std::exception_ptr)> windowStep(std::function<void(std::exception_ptr)> done) const
    {
        // The QPointer notices when the window is deleted, so a camera reply that comes after that
        // drops done without calling it.
        QPointer<QObject> window(m_window);
        return [window, done = std::move(done)](std::exception_ptr failure) {
            if (window)
                runGuarded(window, [&] { done(failure); });
        };
    }

    // A value outside the switch gives null, which ListItem turns into -1 and the setters skip.
    QComboBox* combo(List list) const
    {
        switch (list) {
        case ImageMode: return f.ComboBoxImageMode;
        case ExpComp: return f.ComboBoxExpComp;
        case Tv: return f.ComboBoxTv;
        case Av: return f.ComboBoxAv;
        case ISO: return f.ComboBoxISO;
        case WhiteBalance: return f.ComboBoxWhiteBalance;
        case Quality: return f.ComboBoxQuality;
        case SizePic2: return f.ComboBoxSizePic2;
        case QualityPic2: return f.ComboBoxQualityPic2;
        case AFMode: return f.ComboBoxAFMode;
        }
        return nullptr;
    }

    TFormRemote& f;
    QObject* m_window;
};

// ---- this window as the remote-control window's host ----

class TMainCameraSide::RemoteHostOfWindow : public TRemoteHost {
public:
    explicit RemoteHostOfWindow(TMainCameraSide& s) : s(s), w(s.m_form) {}

    // The stored callback is passed on unchanged to the photo area.
    void PhotoTaken(std::function<void(bool)> stored) override
    {
        s.m_photoArea.PhotoTaken(std::move(stored));
    }
    void SetProgressPosition(int percent) override { w.ProgressBar->setValue(percent); }
    int ProgressPosition() const override { return w.ProgressBar->value(); }
    int ReadSettingInt(const QString& key, int defaultValue) override
    {
        return s.m_settings.ReadSettingInt(key, defaultValue, true);
    }
    void WriteSettingInt(const QString& key, int value) override { s.m_settings.WriteSettingInt(key, value); }
    bool UseZarvDevice() const override { return s.m_settings.UseZarvDevice; }
    bool UseZarvLEDDevice() const override { return s.m_settings.UseZarvLEDDevice; }
    bool UseOtherFlash() const override { return s.m_settings.UseOtherFlash; }
    void SetUseOtherFlash(bool on) override { s.m_settings.UseOtherFlash = on; }
    int CameraOrientation() const override { return s.m_settings.CameraOrientation; }
    int FocusMode() const override { return s.m_settings.FocusMode; }
    // Replaces the whole live face rectangle with the remote window's values.
    void SetCameraFaceRect(const CameraFaceRectType& r) override
    {
        s.CameraFaceRect = {r.left, r.top, r.right, r.bottom};
    }
    void ShowLiveFrame(const QImage& frame) override { w.Image->setPicture(frame); }
    QRect LiveImageGeometry() const override { return w.Image->geometry(); }
    void SetLiveStatusText(const QString& text) override
    {
        // Only while the live view is on: frames of a body connected without it say nothing.
        if (w.BtnVideo->isChecked())
            w.Status.SetText(1, text);
    }
    // Enabled only when it is disabled, so repeated frames do not set it again.
    void EnableShootButton() override
    {
        if (!w.btnShoot->isEnabled())
            w.btnShoot->setEnabled(true);
    }
    void LiveFramesRefused(int width, int height) override
    {
        // Guarded against the window, so an exception from the camera's handling is shown there.
        runGuarded(w.btnShoot->window(), [&] { s.Camera().LiveFramesRefused(width, height); });
    }

private:
    TMainCameraSide& s;
    const TCameraControls& w;
};

// ---- TMainCameraSide ----

namespace {

// The pointer's comings and goings on the shoot button and presses on the lens buttons. The
// buttons still send events while the window takes them down, after its camera side has gone,
// and presses while they are disabled: those are left alone.
class CameraControlEvents : public QObject {
public:
    // The filter is parented to the window, so it is deleted with it. It holds the camera weakly
    // so it can tell when the side has reset it.
    CameraControlEvents(QWidget& window, TMainCameraSide& side, const TCameraControls& form,
                        std::weak_ptr<TMainCamera> camera)
        : QObject(&window), window(window), side(side), camera(std::move(camera)),
          shoot(form.btnShoot), farther(form.btnDalej), nearer(form.btnBlizej)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // An expired camera means the side's destructor has run; the event passes through
        // untouched.
        if (camera.expired())
            return false;
        runGuarded(&window, [&] {
            if (watched == shoot) {
                if (event->type() == QEvent::Enter)
                    side.btnShootMouseEnter();
                else if (event->type() == QEvent::Leave)
                    side.btnShootMouseLeave();
            } else if (event->type() == QEvent::MouseButtonPress
                       && (watched == farther || watched == nearer)
                       && static_cast<QWidget*>(watched)->isEnabled()) {
                // Only enabled lens buttons act on a press; the press point is converted to whole
                // pixels for the side's handlers.
                const auto* press = static_cast<QMouseEvent*>(event);
                const QPoint at = press->position().toPoint();
                if (watched == farther)
                    side.btnDalejMouseDown(press->button(), press->modifiers(), at.x(), at.y());
                else
                    side.btnBlizejMouseDown(press->button(), press->modifiers(), at.x(), at.y());
            }
        });
        // Always false: the buttons still get every event, including the clicks connected in the
        // constructor.
        return false;
    }

private:
    QWidget& window;
    TMainCameraSide& side;
    std::weak_ptr<TMainCamera> camera;
    QObject* shoot;
    QObject* farther;
    QObject* nearer;
};

}  // namespace

// CameraPause sleeps the calling thread. The members are built in order, so both hosts exist
// before m_camera is handed m_cameraHost. m_camera is shared so that the event filter can hold it
// weakly.
TMainCameraSide::TMainCameraSide(QWidget& window, TMainSettings& settings,
                                 const TCameraControls& form, TMainEngine& engine,
                                 TCurrentPhoto& photo, TPhotoAreaTopic& photoArea)
    : CameraPause([](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }),
      m_settings(settings), m_form(form), m_engine(engine), m_photo(photo),
      m_photoArea(photoArea), m_cameraHost(std::make_unique<CameraWindowHost>(*this)),
      m_remoteHost(std::make_unique<RemoteHostOfWindow>(*this)),
      m_camera(std::make_shared<TMainCamera>(settings, *m_cameraHost, nullptr))
{
    QWidget* p = &window;
    // Every slot goes through guardedSlot with the window, so an exception in a handler is
    // reported there.
    const auto guarded = [p](auto body) { return guardedSlot(p, body); };
    QObject::connect(form.BtnVideo, &QAbstractButton::clicked, p, guarded([this] { BtnVideoClick(); }));
    QObject::connect(form.btnInitCamera, &QAbstractButton::clicked, p,
                     guarded([this] { btnInitCameraClick(); }));
    QObject::connect(form.btnCameraControl, &QAbstractButton::clicked, p,
                     guarded([this] { btnCameraControlClick(); }));
    QObject::connect(form.btnShoot, &QAbstractButton::clicked, p, guarded([this] { btnShootClick(); }));
    QObject::connect(form.btnDalej, &QAbstractButton::clicked, p, guarded([this] { btnDalejClick(); }));
    QObject::connect(form.btnBlizej, &QAbstractButton::clicked, p, guarded([this] { btnBlizejClick(); }));
    // Key presses move the sliders too, so one change handler serves both events.
    QObject::connect(form.TrackBarAperture, &QSlider::valueChanged, p,
                     guarded([this] { TrackBarApertureChange(); }));
    QObject::connect(form.TrackBarLight, &QSlider::valueChanged, p,
                     guarded([this] { TrackBarLightChange(); }));
    QObject::connect(form.TimerUpdateViewfinder, &QTimer::timeout, p,
                     guarded([this] { TimerUpdateViewfinderTimer(); }));
    QObject::connect(form.TimerWakeUp, &QTimer::timeout, p, guarded([this] { TimerWakeUpTimer(); }));
    // Owned by the window; the three buttons share this one filter.
    auto* events = new CameraControlEvents(window, *this, form, m_camera);
    form.btnShoot->installEventFilter(events);
    form.btnDalej->installEventFilter(events);
    form.btnBlizej->installEventFilter(events);
    // While any camera job runs, the camera panels and the init button are disabled.
    onCameraJobsBusy(p, [this](bool busy) { setCameraControlsFree(!busy); });
    m_lookForCamera.setInterval(kLookForCameraMs);
    // The look runs on this timer from construction until endLook stops it.
    QObject::connect(&m_lookForCamera, &QTimer::timeout, p, [this] { lookForCamera(); });
    m_lookForCamera.start();
}

TMainCameraSide::~TMainCameraSide()
{
    // The timer stops before the camera is reset, so no look starts against a reset camera.
    endLook();
    // The control events see the camera side gone from here on.
    m_camera.reset();
}

void TMainCameraSide::lookForCamera()
{
    // Skipped while a look is already running, when no camera is awaited, when a job is busy, or
    // when a modal window is open.
    if (m_looking || !m_camera || !m_camera->WaitsForCamera() || cameraJobRunning()
        || QApplication::activeModalWidget())
        return;
    m_looking = true;
    // The library's detection and the opening of a session take their time (and a camera held
    // by another program refuses it at once): a job of its own, which only looks.
    auto free = std::make_shared<bool>(false);
    runCameraJob(
        &m_lookForCamera, [free] { *free = CameraFreeToConnect(); },
        [this, free](std::exception_ptr) {
            // Cleared first, whatever the result, so the next timer tick can look again.
            m_looking = false;
            // An open box or dialog first has its answer; the next look comes after it.
            if (!*free || !m_camera || QApplication::activeModalWidget())
                return;
            // Guarded in the window, so a failure in CameraBack is shown like a click's error.
            runGuarded(m_form.btnShoot->window(), [&] { m_camera->CameraBack(); });
        },
        CameraJobQuiet);
}

void TMainCameraSide::endLook()
{
    m_lookForCamera.stop();
}

void TMainCameraSide::setCameraControlsFree(bool free)
{
    // Each of the three widgets is checked for null before it is enabled or disabled.
    for (QWidget* w : {static_cast<QWidget*>(m_form.pnlCameraControl), static_cast<QWidget*>(m_form.pnlCameraInfo),
                       static_cast<QWidget*>(m_form.btnInitCamera)})
        if (w)
            w->setEnabled(free);
}

TRemoteHost& TMainCameraSide::RemoteHost()
{
    return *m_remoteHost;
}

void TMainCameraSide::SetFormRemote(TFormRemote* form)
{
    // Passing the same form again changes nothing, so the adapter and host are not rebuilt.
    if (form == m_formRemote)
        return;
    m_formRemote = form;
    // Any old adapter is destroyed here, and m_camera is given the new one, or null, a few lines
    // on.
    m_cameraRemote = form ? std::make_unique<CameraRemoteWindow>(*form, m_form.btnShoot->window()) : nullptr;
    if (form)
        form->SetHost(m_remoteHost.get());
    // Called for a null form as well, so the camera drops its remote.
    m_camera->SetRemote(m_cameraRemote.get());
}

void TMainCameraSide::StartCamera(std::function<void(bool started)> then)
{
    // then runs with the connection result right after the live-view job has been started, before
    // that job ends.
    Camera().InitCamera(true, [this, then](bool connected) {
        if (connected) {
            m_form.btnInitCamera->setChecked(true);
            // The live view shows on the camera's own screen as well, where the body gives one:
            // a camera job, after which the live view starts whatever it met; its error after.
            TCamRemote* cam = m_formRemote && m_formRemote->Capabilities.DoSupportViewfinder
                ? m_formRemote->CamRemote
                : nullptr;
            m_cameraHost->OffThread(
                [cam] {
                    // cam is null when there is no remote window or the body has no viewfinder;
                    // then the job does nothing and only the live view starts.
                    if (cam)
                        cam->SetViewfinderOnLCD(0);
                },
                [this](std::exception_ptr screen) {
                    // The live view starts even when the LCD call failed; the failure is rethrown
                    // afterwards, inside the guarded completion.
                    SetLiveView(true);
                    if (screen)
                        std::rethrow_exception(screen);
                });
        }
        then(connected);
    });
}

void TMainCameraSide::EndCameraUse(std::function<void()> done)
{
    endLook();  // no look may meet the library's stop
    // Without a remote window there is no camera use to end, so done runs at once.
    if (!m_formRemote) {
        done();
        return;
    }
    m_formRemote->EndCameraUse(std::move(done));
}

void TMainCameraSide::StopRemoteProcess()
{
    endLook();  // the window closes: no look may meet the library's stop
    if (!m_formRemote)
        return;
    // The close has waited for the camera jobs; one the camera still holds is left to end by
    // itself, and nothing more is asked of that camera.
    if (!endCameraJobs(kCloseJobEndMs) || cameraJobLeftRunning()) {
        m_formRemote->LeaveHeldCamera();
        return;
    }
    // The remote process is stopped only when the settings use a camera; FormClose runs either
    // way.
    if (m_settings.UseCamera)
        m_formRemote->StopRemoteProcess();
    // Without a sender: the camera use ends as far as it had come.
    m_formRemote->FormClose();
}

bool TMainCameraSide::LiveViewPressed() const
{
    return m_form.BtnVideo->isChecked();
}

void TMainCameraSide::SetLiveView(bool pressed)
{
    // setChecked does not emit clicked, so the click handler is called directly to act on the new
    // state.
    m_form.BtnVideo->setChecked(pressed);
    BtnVideoClick();
}

void TMainCameraSide::InitCamera(bool atProgramStart) { Camera().InitCamera(atProgramStart); }
void TMainCameraSide::DisconnectCamera() { Camera().DisconnectCamera(); }
void TMainCameraSide::BtnVideoClick() { Camera().BtnVideoClick(); }
void TMainCameraSide::btnInitCameraClick() { Camera().btnInitCameraClick(); }
// This button only shows panel 0 of the photo area; the camera is not involved.
void TMainCameraSide::btnCameraControlClick() { m_photoArea.ShowPanel(0); }
void TMainCameraSide::TimerUpdateViewfinderTimer() { Camera().TimerUpdateViewfinderTimer(); }
void TMainCameraSide::TimerWakeUpTimer() { Camera().TimerWakeUpTimer(); }
void TMainCameraSide::btnShootClick()
{
    // Taken before the live view stops: frames still on their way may report another face.
    m_shotFace.reset();
    // The face is kept only while the live view runs; otherwise m_shotFace stays empty.
    if (Camera().LiveViewRunning())
        m_shotFace = CameraFaceRect;
    Camera().btnShootClick();
}

void TMainCameraSide::PhotoArrived(const QString& file)
{
    // The camera's own shutter during the live view takes the face the live view shows.
    if (m_shotFace)
        m_photoFace = *m_shotFace;
    else
        m_photoFace = Camera().LiveViewRunning() ? CameraFaceRect : TFaceRect{};
    // Cleared after use, so a later photo with no shot of its own falls back to the live-view
    // check.
    m_shotFace.reset();
    // The file is kept so FaceFound can tell whether the face belongs to the photo now shown.
    m_photoFaceFile = file;
}

bool TMainCameraSide::FaceFound() const
{
    // Needs a newer EOS, a positive left edge, and the current photo's file equal to the face's
    // file. After a sample is taken, File differs, so this is false.
    return m_newerEOS && m_photoFace.Left > 0 && !m_photoFaceFile.isEmpty()
        && m_photo.File() == m_photoFaceFile;
}

void TMainCameraSide::btnShootMouseEnter() { Camera().btnShootMouseEnter(); }
void TMainCameraSide::btnShootMouseLeave() { Camera().btnShootMouseLeave(); }
void TMainCameraSide::AutoFocusStart() { Camera().AutoFocusStart(); }
void TMainCameraSide::AutoFocusStop() { Camera().AutoFocusStop(); }

void TMainCameraSide::btnDalejMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int x, int)
{
    // Only x is used, together with the button's width; true marks the farther button, and
    // btnBlizejMouseDown passes false for the nearer one.
    Camera().LensMouseDown(true, x, m_form.btnDalej->width());
}

void TMainCameraSide::btnBlizejMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int x, int)
{
    Camera().LensMouseDown(false, x, m_form.btnBlizej->width());
}

void TMainCameraSide::TrackBarApertureChange() { Camera().TrackBarApertureChange(); }
void TMainCameraSide::TrackBarLightChange() { Camera().TrackBarLightChange(); }
void TMainCameraSide::PlaceFrameOnFace() { Camera().PlaceFrameOnFace(); }

}  // namespace vimago
