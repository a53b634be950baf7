// The main window's camera session, live view and shooting controls: the window's side of
// TMainCamera, the remote-control window as TMainCamera drives it, and this window as the
// remote-control window's host.
#include "capture/mainwindow/frmmain.h"

#include "camera/appexception.h"
#include "camera/formremote.h"
#include "camera/remotehost.h"
#include "capture/widgets/imagebox.h"
#include "capture/mainwindow/camerasession.h"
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
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include <chrono>
#include <thread>

namespace vimago {

namespace {

// A thumb that is not drawn: the slider still holds its position.
const char* const kHiddenThumb = "QSlider::handle { background: transparent; border: none; }";

}  // namespace

// ---- the window as TMainCamera sees it ----

class TfrmMain::CameraWindowHost : public MainCameraHost {
public:
    explicit CameraWindowHost(TfrmMain& w) : w(w) {}

    int& CameraReady() override { return w.CameraReady; }
    bool& NewerEOS() override { return w.NewerEOS; }
    PerMilleRect CameraFaceRect() const override
    {
        const TFaceRect& f = w.CameraFaceRect;
        return {f.Left, f.Top, f.Right, f.Bottom};
    }
    void SetCameraFaceLeft(int left) override { w.CameraFaceRect.Left = left; }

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
    void SetSliderActive(Slider s, bool active) override
    {
        QSlider* bar = slider(s);
        bar->setStyleSheet(active ? QString() : QString::fromLatin1(kHiddenThumb));
        bar->setToolTip(active ? QString() : bar->property("hintText").toString());
    }
    QTimer& TimerWakeUp() override { return *w.TimerWakeUp; }
    QTimer& TimerUpdateViewfinder() override { return *w.TimerUpdateViewfinder; }
    void SetStatusText(const QString& text) override { w.SetStatusText(1, text); }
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
    bool PhotoReceived() const override { return w.PhotoReceived; }
    QSize PhotoSize() const override { return w.Photo().Loaded().size(); }
    int SelectedOutputKind() const override
    {
        return w.PhotoCanvas ? w.PhotoCanvas->GetPrintDest() : 0;
    }
    void UpdateEyeControls(bool on) override { w.UpdateEyeControls(on); }
    void FormResize() override { w.FormResize(); }
    void ShowBlankPhoto() override
    {
        w.Photo().Blank(QSize(w.BlankPhotoWidth, w.BlankPhotoHeight));
    }
    QRect PhotoViewGeometry() const override { return w.FotoView->geometry(); }
    int AspectWidth() const override { return w.PhotoCanvas ? w.PhotoCanvas->GetAspectWidth() : 0; }
    int AspectHeight() const override
    {
        return w.PhotoCanvas ? w.PhotoCanvas->GetAspectHeight() : 0;
    }
    void SetFaceFrame(const QRect& f) override { w.sr->setBounds(f.x(), f.y(), f.width(), f.height()); }
    void ProcessMessages() override { QCoreApplication::processEvents(); }
    void Wait(int ms) override
    {
        if (w.CameraPause)
            w.CameraPause(ms);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }

private:
    TfrmMain& w;
};

// ---- the remote-control window as TMainCamera drives it ----

class TfrmMain::CameraRemoteWindow : public MainCameraRemote {
public:
    explicit CameraRemoteWindow(TFormRemote& f) : f(f) {}
    TFormRemote& form() const { return f; }

    TCamRemote& Camera() override { return *f.CamRemote; }
    bool RemoteProcessStarted() const override { return f.RemoteProcessStarted; }
    void StartRemoteProcess() override { f.StartRemoteProcess(); }
    void StopRemoteProcess() override { f.StopRemoteProcess(); }
    QString CameraModelName() const override { return f.CameraInfo.CameraModelName; }
    void SetCameraKind(const CameraModelKind& kind) override
    {
        f.NewerEOS = kind.NewerEOS;
        f.IsM50 = kind.IsM50;
        f.Type4000D = kind.Type4000D;
    }
    void SetViewfinderActive(bool on) override { f.ViewfinderActive = on; }
    bool SafePreview() const override { return f.ComboBoxViewfinderThread->currentIndex() == 0; }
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
    void ButtonLoadParametersClick() override { f.ButtonLoadParametersClick(); }
    void ButtonSetCameraSettingsClick() override { f.ButtonSetCameraSettingsClick(); }
    void SetRemoteParameters(bool tvOnly) override { f.SetRemoteParameters(tvOnly); }
    void ButtonTakePicClick() override { f.ButtonTakePicClick(&f); }
    int ListItem(List list) const override
    {
        const QComboBox* box = combo(list);
        return box ? box->currentIndex() : -1;
    }
    void SetListItem(List list, int item) override
    {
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
        if (f.chkInnaLampa)
            f.chkInnaLampa->setEnabled(on);
    }
    void SetInitFromFile(bool on) override
    {
        if (f.chkInitFromFile)
            f.chkInitFromFile->setChecked(on);
    }

private:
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
};

// ---- this window as the remote-control window's host ----

class TfrmMain::RemoteHostOfWindow : public TRemoteHost {
public:
    explicit RemoteHostOfWindow(TfrmMain& w) : w(w) {}

    void PhotoTaken() override { w.PhotoTaken(); }
    void SetProgressPosition(int percent) override { w.ProgressBar->setValue(percent); }
    int ProgressPosition() const override { return w.ProgressBar->value(); }
    int ReadSettingInt(const QString& key, int defaultValue) override
    {
        return w.ReadSettingInt(key, defaultValue, true);
    }
    void WriteSettingInt(const QString& key, int value) override { w.WriteSettingInt(key, value); }
    bool UseZarvDevice() const override { return w.UseZarvDevice; }
    bool UseZarvLEDDevice() const override { return w.UseZarvLEDDevice; }
    bool UseOtherFlash() const override { return w.UseOtherFlash; }
    void SetUseOtherFlash(bool on) override { w.UseOtherFlash = on; }
    int CameraOrientation() const override { return w.CameraOrientation; }
    int FocusMode() const override { return w.FocusMode; }
    void SetCameraFaceRect(const CameraFaceRectType& r) override
    {
        w.CameraFaceRect = {r.left, r.top, r.right, r.bottom};
    }
    void ShowLiveFrame(const QImage& frame) override { w.Image->setPicture(frame); }
    QRect LiveImageGeometry() const override { return w.Image->geometry(); }
    void SetLiveStatusText(const QString& text) override { w.SetStatusText(1, text); }
    void EnableShootButton() override
    {
        if (!w.btnShoot->isEnabled())
            w.btnShoot->setEnabled(true);
    }

private:
    TfrmMain& w;
};

// ---- TfrmMain ----

namespace {

// The pointer's comings and goings on the shoot button and presses on the lens buttons. The
// buttons still send events while the window takes them down, after its camera side has gone,
// and presses while they are disabled: those are left alone.
class CameraControlEvents : public QObject {
public:
    CameraControlEvents(TfrmMain& w, std::weak_ptr<TMainCamera> camera)
        : QObject(&w), w(w), camera(std::move(camera)), shoot(w.btnShoot), farther(w.btnDalej),
          nearer(w.btnBlizej)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (camera.expired())
            return false;
        runGuarded(&w, [&] {
            if (watched == shoot) {
                if (event->type() == QEvent::Enter)
                    w.btnShootMouseEnter();
                else if (event->type() == QEvent::Leave)
                    w.btnShootMouseLeave();
            } else if (event->type() == QEvent::MouseButtonPress
                       && (watched == farther || watched == nearer)
                       && static_cast<QWidget*>(watched)->isEnabled()) {
                const auto* press = static_cast<QMouseEvent*>(event);
                const QPoint at = press->position().toPoint();
                if (watched == farther)
                    w.btnDalejMouseDown(press->button(), press->modifiers(), at.x(), at.y());
                else
                    w.btnBlizejMouseDown(press->button(), press->modifiers(), at.x(), at.y());
            }
        });
        return false;
    }

private:
    TfrmMain& w;
    std::weak_ptr<TMainCamera> camera;
    QObject* shoot;
    QObject* farther;
    QObject* nearer;
};

void wireCameraControls(TfrmMain& w, const std::shared_ptr<TMainCamera>& camera)
{
    TfrmMain* p = &w;
    const auto guarded = [p](auto body) { return guardedSlot(p, body); };
    QObject::connect(w.BtnVideo, &QAbstractButton::clicked, p, guarded([p] { p->BtnVideoClick(); }));
    QObject::connect(w.btnInitCamera, &QAbstractButton::clicked, p, guarded([p] { p->btnInitCameraClick(); }));
    QObject::connect(w.btnCameraControl, &QAbstractButton::clicked, p,
                     guarded([p] { p->btnCameraControlClick(); }));
    QObject::connect(w.btnShoot, &QAbstractButton::clicked, p, guarded([p] { p->btnShootClick(); }));
    QObject::connect(w.btnDalej, &QAbstractButton::clicked, p, guarded([p] { p->btnDalejClick(); }));
    QObject::connect(w.btnBlizej, &QAbstractButton::clicked, p, guarded([p] { p->btnBlizejClick(); }));
    // Key presses move the sliders too, so one change handler serves both events.
    QObject::connect(w.TrackBarAperture, &QSlider::valueChanged, p,
                     guarded([p] { p->TrackBarApertureChange(); }));
    QObject::connect(w.TrackBarLight, &QSlider::valueChanged, p, guarded([p] { p->TrackBarLightChange(); }));
    QObject::connect(w.TimerUpdateViewfinder, &QTimer::timeout, p,
                     guarded([p] { p->TimerUpdateViewfinderTimer(); }));
    QObject::connect(w.TimerWakeUp, &QTimer::timeout, p, guarded([p] { p->TimerWakeUpTimer(); }));
    auto* events = new CameraControlEvents(w, camera);
    w.btnShoot->installEventFilter(events);
    w.btnDalej->installEventFilter(events);
    w.btnBlizej->installEventFilter(events);
}

}  // namespace

TRemoteHost& TfrmMain::RemoteHost()
{
    if (!m_remoteHost)
        m_remoteHost = std::make_shared<RemoteHostOfWindow>(*this);
    return *m_remoteHost;
}

// The camera side is made at its first use, with the controls wired; it follows FormRemote,
// however the program sets it, and makes this window the remote-control window's host.
TMainCamera& TfrmMain::Camera()
{
    if (!m_camera) {
        m_cameraHost = std::make_shared<CameraWindowHost>(*this);
        m_camera = std::make_shared<TMainCamera>(*this, *m_cameraHost, nullptr);
        wireCameraControls(*this, m_camera);
    }
    if (FormRemote != (m_cameraRemote ? &m_cameraRemote->form() : nullptr)) {
        m_cameraRemote = FormRemote ? std::make_shared<CameraRemoteWindow>(*FormRemote) : nullptr;
        if (FormRemote)
            FormRemote->SetHost(&RemoteHost());
        m_camera->SetRemote(m_cameraRemote.get());
    }
    return *m_camera;
}

void TfrmMain::SetFormRemote(TFormRemote* form)
{
    FormRemote = form;
    Camera();
}

bool TfrmMain::InitCamera(bool atProgramStart) { return Camera().InitCamera(atProgramStart); }
bool TfrmMain::ConnectCamera() { return Camera().ConnectCamera(); }
bool TfrmMain::DisconnectCamera() { return Camera().DisconnectCamera(); }
void TfrmMain::BtnVideoClick() { Camera().BtnVideoClick(); }
void TfrmMain::btnInitCameraClick() { Camera().btnInitCameraClick(); }
void TfrmMain::btnCameraControlClick() { ShowPanel(0); }
void TfrmMain::TimerUpdateViewfinderTimer() { Camera().TimerUpdateViewfinderTimer(); }
void TfrmMain::TimerWakeUpTimer() { Camera().TimerWakeUpTimer(); }
void TfrmMain::btnShootClick() { Camera().btnShootClick(); }
void TfrmMain::btnShootMouseEnter() { Camera().btnShootMouseEnter(); }
void TfrmMain::btnShootMouseLeave() { Camera().btnShootMouseLeave(); }
void TfrmMain::AutoFocusStart() { Camera().AutoFocusStart(); }
void TfrmMain::AutoFocusStop() { Camera().AutoFocusStop(); }

void TfrmMain::btnDalejMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int x, int)
{
    Camera().LensMouseDown(true, x, btnDalej->width());
}

void TfrmMain::btnBlizejMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int x, int)
{
    Camera().LensMouseDown(false, x, btnBlizej->width());
}

void TfrmMain::TrackBarApertureChange() { Camera().TrackBarApertureChange(); }
void TfrmMain::TrackBarLightChange() { Camera().TrackBarLightChange(); }
void TfrmMain::PlaceFrameOnFace() { Camera().PlaceFrameOnFace(); }

}  // namespace vimago
