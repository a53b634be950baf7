// The main window's language switching, settings password, help, and the photo sources besides
// the camera: the window's side of TLanguageSwitch, OpenSettings and TPhotoSources.
#include "capture/mainwindow/frmmain_lang.h"

#include "camera/support/appexception.h"
#include "camera/remotewindow/formremote.h"
#include "camera/remotewindow/formselectcamera.h"
#include "camera/remotewindow/styleshiftforms.h"
#include "capture/dialogs/colorcorrectiondialog.h"
#include "capture/mainwindow/currentphoto.h"
#include "capture/mainwindow/frmmain_form.h"
#include "capture/datamodule/settingsfile.h"
#include "capture/dialogs/helpwindow.h"
#include "capture/widgets/imagebox.h"
#include "capture/mainwindow/languageswitch.h"
#include "capture/dialogs/passworddialog.h"
#include "capture/mainwindow/photosources.h"
#include "capture/dialogs/settingsguard.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QToolButton>

namespace vimago {

// Adapts the main window to TLanguageWindow: each override forwards to one of TMainLanguage's
// topics or reads or writes a form control. m_switch is declared last, so the references it may
// use through *this are already bound when it is built.
class TMainLanguage::LanguageWindowOfMain : public TLanguageWindow {
public:
    // m_w binds to TMainLanguage's own copy of the controls (m_form is held by value). That copy
    // is declared before the adapters in TMainLanguage, so it is already built when this adapter
    // is.
    explicit LanguageWindowOfMain(TMainLanguage& l) : m_l(l), m_w(l.m_form), m_switch(*this) {}
    TLanguageSwitch& Switch() { return m_switch; }

    // Reads go through the shared TMainSettings, and writeBack is passed on unchanged.
    QString ReadSettingText(const QString& key, const QString& defaultText, bool writeBack) override
    {
        return m_l.m_settings.ReadSettingText(key, defaultText, writeBack);
    }
    void WriteSettingText(const QString& key, const QString& text) override
    {
        m_l.m_settings.WriteSettingText(key, text);
    }
    // The list always has four entries: the main window, the remote form and its two sub-forms.
    // When FormRemote() returns null, the last three entries are null.
    QList<QWidget*> TranslatedWindows() override
    {
        TFormRemote* remote = m_l.m_camera.FormRemote();
        return {&m_l.m_window.Window(), remote, remote ? remote->FormPictureStyle : nullptr,
                remote ? remote->FormSelectCamera : nullptr};
    }
    // nearer picks btnBlizej, otherwise btnDalej. SetLensCaption makes the same choice, so a
    // caption read and written back lands on the same button.
    QString LensCaption(bool nearer) const override
    {
        return (nearer ? m_w.btnBlizej : m_w.btnDalej)->text();
    }
    void SetLensCaption(bool nearer, const QString& caption) override
    {
        (nearer ? m_w.btnBlizej : m_w.btnDalej)->setText(caption);
    }
    void SetLanguageButtonCaption(const QString& caption) override
    {
        m_w.speedLanguage->setText(caption);
    }
    void SetPrintoutsFile(const QString& path) override
    {
        // Without a canvas the path is dropped, not kept for later.
        if (TPhotoCanvas* canvas = m_l.m_engine.Canvas())
            canvas->XmlFileName = path;
    }
    // This text lives in status panel 1, the same panel PhotoSourcesOfMain::SetStatusText writes.
    QString StatusText() const override { return m_w.Status.Text(1); }
    void SetStatusText(const QString& text) override { m_w.Status.SetText(1, text); }
    // PhotoReceived asks the photo area whether a camera photo is there, while PhotoSize reads the
    // current photo's picture, so the two come from different objects.
    bool PhotoReceived() const override { return m_l.m_photoArea.HasCameraPhoto(); }
    QSize PhotoSize() const override { return m_l.m_photo.Picture().size(); }
    void LoadPrintouts() override { m_l.m_output.LoadPrintouts(); }
    void ClearConnectButtonCaption() override { m_w.btnInitCamera->setText(QString()); }

private:
    TMainLanguage& m_l;
    const TLanguageControls& m_w;
    TLanguageSwitch m_switch;
};

// Adapter for OpenSettings that forwards the password check, live view, the settings dialog and
// the steps after it to the camera, photo area, settings and dialogs topics.
class TMainLanguage::SettingsWindowOfMain : public TSettingsWindow {
public:
    explicit SettingsWindowOfMain(TMainLanguage& l) : m_l(l) {}

    bool CheckPassword() override { return m_l.CheckPassword(); }
    bool UseCamera() const override { return m_l.m_settings.UseCamera; }
    bool LiveViewPressed() const override { return m_l.m_camera.LiveViewPressed(); }
    void SetLiveView(bool pressed) override { m_l.m_camera.SetLiveView(pressed); }
    bool RunSettingsDialog() override
    {
        // Passes PasswordFree as it stands at the moment of the call.
        return m_l.m_dialogs.Modals().RunSettingsDialog(m_l.PasswordFree);
    }
    void LoadSettings() override
    {
        // The settings are reloaded first and the pending writes committed after, in that order.
        m_l.m_settings.LoadSettings();
        m_l.m_settings.CommitWrites();
    }
    void CloseMainWindow() override { m_l.m_window.Window().close(); }
    void ClearPhotoArea() override { m_l.m_photoArea.ClearPhotoArea(); }
    void FormResize() override { m_l.m_photoArea.FormResize(); }
    void InitCamera() override { m_l.m_camera.InitCamera(false); }
    void ShowPanel(int which) override { m_l.m_photoArea.ShowPanel(which); }
    void ShowGuideLines() override { m_l.m_photoArea.ShowGuideLines(); }

private:
    TMainLanguage& m_l;
};

// Adapter for TPhotoSources, which it owns and builds last from *this. The sample, file,
// calibration and colour-correction handlers of TMainLanguage all reach TPhotoSources through
// Sources().
class TMainLanguage::PhotoSourcesOfMain : public TPhotoSourceWindow {
public:
    explicit PhotoSourcesOfMain(TMainLanguage& l) : m_l(l), m_w(l.m_form), m_sources(*this) {}
    TPhotoSources& Sources() { return m_sources; }

    void ClearPhotoArea() override { m_l.m_photoArea.ClearPhotoArea(); }
    void TakePhoto(const QImage& picture, const QString& fileOrMarker,
                   const std::optional<QString>& exifSource) override
    {
        // An exif source given by the caller wins; when it is empty, the engine's current exif
        // source is used instead.
        m_l.m_photo.Take(picture, fileOrMarker, exifSource ? exifSource : m_l.m_engine.ExifSource());
    }
    void StopLiveView() override { m_l.m_camera.SetLiveView(false); }
    int OutputKind() const override { return m_l.m_engine.OutputKind(); }
    void SetAcceptEnabled(bool button, bool arrow) override
    {
        // button drives btnZatwierdz and arrow drives the btnZatwierdzExt drop-down, each on its
        // own.
        m_w.btnZatwierdz->setEnabled(button);
        m_w.btnZatwierdzExt->setEnabled(arrow);
    }
    void UpdateEyeControls(bool enable) override { m_l.m_photoArea.UpdateEyeControls(enable); }
    void ShowPanel(int which) override { m_l.m_photoArea.ShowPanel(which); }
    void ReselectPrintout() override { m_l.m_output.ReselectPrintout(); }
    void FormResize() override { m_l.m_photoArea.FormResize(); }
    void SetStatusText(const QString& text) override { m_w.Status.SetText(1, text); }
    void SetRestoreEnabled(bool enabled) override { m_w.mnuPrzywrocZdjecie->setEnabled(enabled); }
    // The value is only stored here, and TMainLanguage::BrowserRotation() hands it back.
    void SetBrowserRotation(int degrees) override { m_l.m_browserRotation = degrees; }
    TReport& Report() override { return m_l.m_engine.Report(); }
    void ReportGetValue(const QString& name, QString& value) override
    {
        m_l.frReportGetValue(name, value);
    }
    bool RunPhotoBrowser(QImage& picture, int& rotation) override
    {
        return m_l.m_dialogs.Modals().RunPhotoBrowser(picture, rotation);
    }
    void RestoreWorkingBitmap() override { m_l.m_photo.EndView(); }
    bool RunColorCorrection() override
    {
        // Edit receives a callback that runs the colour dialog on the picture over the main window
        // and reports whether it was accepted. The method returns Edit's result.
        return m_l.m_photo.Edit([this](QImage& picture) {
            return ShowColorCorrection(picture, &m_l.m_window.Window()) == QDialog::Accepted;
        });
    }

private:
    TMainLanguage& m_l;
    const TLanguageControls& m_w;
    TPhotoSources m_sources;
};

// Members are built in declaration order: the topic references and the form copy first, then
// m_iniPassword, then the three adapters. So every reference and the password profile exist before
// any adapter is constructed.
TMainLanguage::TMainLanguage(TMainWindowSide& window, TMainSettings& settings,
                             const TLanguageControls& form, TMainEngine& engine,
                             TCurrentPhoto& photo, TCameraTopic& camera,
                             TPhotoAreaTopic& photoArea, TOutputTopic& output,
                             TDialogsTopic& dialogs)
    : m_window(window), m_settings(settings), m_form(form), m_engine(engine), m_photo(photo),
      m_camera(camera), m_photoArea(photoArea), m_output(output), m_dialogs(dialogs),
      m_iniPassword(new TProfile(&window.Window())),
      m_languageWindow(std::make_unique<LanguageWindowOfMain>(*this)),
      m_settingsWindow(std::make_unique<SettingsWindowOfMain>(*this)),
      m_photoSourcesWindow(std::make_unique<PhotoSourcesOfMain>(*this))
{
    // The password profile is created with the main window as its parent, named "IniPassword", and
    // set up by SetupPasswordEntry before anything can check the password.
    m_iniPassword->setObjectName(QStringLiteral("IniPassword"));
    SetupPasswordEntry(*m_iniPassword);
    // The source is a callback, so the language file name is looked up each time it is needed
    // rather than fixed now.
    setLanguageFileNameSource([] { return LanguageFileName(); });

    // Every handler reports its errors the way a window event does.
    QWidget* w = &window.Window();
    // Each slot is wrapped by guardedSlot with the window. The window is also the connection's
    // context object, so Qt drops the connections when the window is destroyed.
    auto guarded = [w](auto handler) { return guardedSlot(w, handler); };
    // Each of the four language actions applies one fixed language file through SetLanguage.
    QObject::connect(form.PLPolski1, &QAction::triggered, w, guarded([this] { PLPolski1Click(); }));
    QObject::connect(form.FRFranais1, &QAction::triggered, w, guarded([this] { FRFranais1Click(); }));
    QObject::connect(form.ENEnglish1, &QAction::triggered, w, guarded([this] { ENEnglish1Click(); }));
    QObject::connect(form.NLNederlands1, &QAction::triggered, w, guarded([this] { NLNederlands1Click(); }));
    QObject::connect(form.btnUstawienia, &QPushButton::clicked, w, guarded([this] { btnUstawieniaClick(); }));
    QObject::connect(form.SpeedButton1, &QToolButton::clicked, w, guarded([this] { SpeedButton1Click(); }));
    QObject::connect(form.Zdjcietestowe1, &QAction::triggered, w, guarded([this] { Zdjcietestowe1Click(); }));
    QObject::connect(form.Przykadzdjdoprawajazdy1, &QAction::triggered, w,
            guarded([this] { Przykadzdjdoprawajazdy1Click(); }));
    QObject::connect(form.Kalibracjadrukrki1, &QAction::triggered, w,
            guarded([this] { Kalibracjadrukrki1Click(); }));
    QObject::connect(form.btnReadFile, &QPushButton::clicked, w, guarded([this] { btnReadFileClick(); }));
    QObject::connect(form.btnKorektaKoloru, &QPushButton::clicked, w,
            guarded([this] { btnKorektaKoloruClick(); }));
}

TMainLanguage::~TMainLanguage() = default;

void TMainLanguage::RestoreSample(const QString& marker)
{
    // Reruns the menu handler whose sample marker matches; a marker matching none of the three
    // constants does nothing.
    if (marker == QLatin1String(kPassportSampleFile))
        Zdjcietestowe1Click();
    else if (marker == QLatin1String(kDrivingLicenceSampleFile))
        Przykadzdjdoprawajazdy1Click();
    else if (marker == QLatin1String(kCalibrationPhotoFile))
        Kalibracjadrukrki1Click();
}

void TMainLanguage::SetLanguage(const QString& fileName)
{
    // The switch decides which file ends up applied, so the cached name is read back from it
    // rather than taken from fileName. LanguageFile() returns this cache.
    m_languageWindow->Switch().SetLanguage(fileName);
    m_languageFile = m_languageWindow->Switch().LanguageFile();
}

void TMainLanguage::PLPolski1Click()
{
    SetLanguage(QStringLiteral("Polish.ini"));
}

void TMainLanguage::FRFranais1Click()
{
    SetLanguage(QStringLiteral("French.ini"));
}

void TMainLanguage::ENEnglish1Click()
{
    SetLanguage(QStringLiteral("English.ini"));
}

void TMainLanguage::NLNederlands1Click()
{
    SetLanguage(QStringLiteral("Dutch.ini"));
}

bool TMainLanguage::CheckPassword()
{
    // The check runs against m_iniPassword, and PasswordFree is handed to the free function.
    return vimago::CheckPassword(*m_iniPassword, PasswordFree);
}

void TMainLanguage::btnUstawieniaClick()
{
    // The settings adapter supplies every window step that OpenSettings calls back into.
    OpenSettings(*m_settingsWindow);
}

void TMainLanguage::SpeedButton1Click()
{
    // Made for this showing and gone when it closes, also after an error.
    TfrmHelp help(LanguageFileName(), &m_window.Window());
    // exec blocks until the help dialog closes.
    help.exec();
}

void TMainLanguage::Zdjcietestowe1Click()
{
    // Each sample menu entry only picks the sample kind; the loading itself is done by
    // TPhotoSources through the adapter's callbacks.
    m_photoSourcesWindow->Sources().LoadSample(TSamplePhoto::Passport);
}

void TMainLanguage::Przykadzdjdoprawajazdy1Click()
{
    m_photoSourcesWindow->Sources().LoadSample(TSamplePhoto::DrivingLicence);
}

void TMainLanguage::Kalibracjadrukrki1Click()
{
    m_photoSourcesWindow->Sources().PrintCalibration();
}

void TMainLanguage::frReportGetValue(const QString& name, QString& value)
{
    // The selection file is taken from the output topic at the moment of each request.
    ReportValue(name, value, m_output.SelectionFile());
}

void TMainLanguage::btnReadFileClick()
{
    // Reading a file and colour correction are also handled by TPhotoSources through the same
    // adapter.
    m_photoSourcesWindow->Sources().ReadFile();
}

void TMainLanguage::btnKorektaKoloruClick()
{
    m_photoSourcesWindow->Sources().CorrectColours();
}

}  // namespace vimago
