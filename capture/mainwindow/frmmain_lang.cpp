// The main window's language switching, settings password, help, and the photo sources besides
// the camera: the window's side of TLanguageSwitch, OpenSettings and TPhotoSources.
#include "capture/mainwindow/frmmain.h"

#include "camera/appexception.h"
#include "camera/formremote.h"
#include "camera/formselectcamera.h"
#include "camera/styleshiftforms.h"
#include "capture/dialogs/colorcorrectiondialog.h"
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

class TfrmMain::LanguageWindowOfMain : public TLanguageWindow {
public:
    explicit LanguageWindowOfMain(TfrmMain& w) : m_w(w), m_switch(*this) {}
    TLanguageSwitch& Switch() { return m_switch; }

    QString ReadSettingText(const QString& key, const QString& defaultText, bool writeBack) override
    {
        return m_w.ReadSettingText(key, defaultText, writeBack);
    }
    void WriteSettingText(const QString& key, const QString& text) override
    {
        m_w.WriteSettingText(key, text);
    }
    QList<QWidget*> TranslatedWindows() override
    {
        TFormRemote* remote = m_w.FormRemote;
        return {&m_w, remote, remote ? remote->FormPictureStyle : nullptr,
                remote ? remote->FormSelectCamera : nullptr};
    }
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
        if (m_w.PhotoCanvas)
            m_w.PhotoCanvas->XmlFileName = path;
    }
    QString StatusText() const override { return m_w.StatusText(1); }
    void SetStatusText(const QString& text) override { m_w.SetStatusText(1, text); }
    bool PhotoReceived() const override { return m_w.PhotoReceived; }
    QSize PhotoSize() const override { return m_w.Photo().Picture().size(); }
    void LoadPrintouts() override
    {
        if (m_w.LanguageCalls.LoadPrintouts)
            m_w.LanguageCalls.LoadPrintouts();
    }
    void ClearConnectButtonCaption() override { m_w.btnInitCamera->setText(QString()); }

private:
    TfrmMain& m_w;
    TLanguageSwitch m_switch;
};

class TfrmMain::SettingsWindowOfMain : public TSettingsWindow {
public:
    explicit SettingsWindowOfMain(TfrmMain& w) : m_w(w) {}

    bool CheckPassword() override { return m_w.CheckPassword(); }
    bool UseCamera() const override { return m_w.UseCamera; }
    bool LiveViewPressed() const override { return m_w.BtnVideo->isChecked(); }
    void SetLiveView(bool pressed) override
    {
        m_w.BtnVideo->setChecked(pressed);
        m_w.BtnVideoClick();
    }
    bool RunSettingsDialog() override
    {
        return m_w.LanguageCalls.RunSettingsDialog &&
               m_w.LanguageCalls.RunSettingsDialog(m_w.PasswordFree);
    }
    void LoadSettings() override { m_w.LoadSettings(); }
    void CloseMainWindow() override { m_w.close(); }
    void ClearPhotoArea() override { m_w.btnClearClick(); }
    void FormResize() override { m_w.FormResize(); }
    void InitCamera() override { m_w.InitCamera(false); }
    void ShowPanel(int which) override { m_w.ShowPanel(which); }
    void ShowGuideLines() override { m_w.ShowGuideLines(); }

private:
    TfrmMain& m_w;
};

class TfrmMain::PhotoSourcesOfMain : public TPhotoSourceWindow {
public:
    explicit PhotoSourcesOfMain(TfrmMain& w) : m_w(w), m_sources(*this) {}
    TPhotoSources& Sources() { return m_sources; }

    void ClearPhotoArea() override { m_w.btnClearClick(); }
    void TakePhoto(const QImage& picture, const QString& fileOrMarker,
                   const std::optional<QString>& exifSource) override
    {
        m_w.Photo().Take(picture, fileOrMarker, exifSource ? exifSource : m_w.BrowserExifSource());
    }
    void StopLiveView() override
    {
        m_w.BtnVideo->setChecked(false);
        m_w.BtnVideoClick();
    }
    int OutputKind() const override { return m_w.PhotoCanvas ? m_w.PhotoCanvas->GetPrintDest() : 0; }
    void SetAcceptEnabled(bool button, bool arrow) override
    {
        m_w.btnZatwierdz->setEnabled(button);
        m_w.btnZatwierdzExt->setEnabled(arrow);
    }
    void UpdateEyeControls(bool enable) override { m_w.UpdateEyeControls(enable); }
    void ShowPanel(int which) override { m_w.ShowPanel(which); }
    void ReselectPrintout() override
    {
        if (m_w.LanguageCalls.cbPrintoutsChange)
            m_w.LanguageCalls.cbPrintoutsChange();
    }
    void FormResize() override { m_w.FormResize(); }
    void SetStatusText(const QString& text) override { m_w.SetStatusText(1, text); }
    void SetRestoreEnabled(bool enabled) override { m_w.mnuPrzywrocZdjecie->setEnabled(enabled); }
    void SetBrowserRotation(int degrees) override { m_w.BrowserRotation = degrees; }
    TReport& Report() override { return *m_w.frReport; }
    void ReportGetValue(const QString& name, QString& value) override
    {
        m_w.frReportGetValue(name, value);
    }
    bool RunPhotoBrowser(QImage& picture, int& rotation) override
    {
        return m_w.LanguageCalls.RunPhotoBrowser &&
               m_w.LanguageCalls.RunPhotoBrowser(picture, rotation);
    }
    void RestoreWorkingBitmap() override { m_w.RestoreWorkingBitmap(); }
    bool RunColorCorrection() override
    {
        return m_w.Photo().Edit([this](QImage& picture) {
            return ShowColorCorrection(picture, &m_w) == QDialog::Accepted;
        });
    }

private:
    TfrmMain& m_w;
    TPhotoSources m_sources;
};

void TfrmMain::ConnectLanguageControls()
{
    if (m_languageControlsConnected)
        return;
    m_languageControlsConnected = true;
    m_languageWindow = std::make_shared<LanguageWindowOfMain>(*this);
    m_settingsWindow = std::make_shared<SettingsWindowOfMain>(*this);
    m_photoSourcesWindow = std::make_shared<PhotoSourcesOfMain>(*this);
    IniPassword = new TProfile(this);
    IniPassword->setObjectName(QStringLiteral("IniPassword"));
    SetupPasswordEntry(*IniPassword);
    setLanguageFileNameSource([] { return LanguageFileName(); });

    PhotoAreaCalls.RestoreSample = [this](const QString& marker) {
        if (marker == QLatin1String(kPassportSampleFile))
            Zdjcietestowe1Click();
        else if (marker == QLatin1String(kDrivingLicenceSampleFile))
            Przykadzdjdoprawajazdy1Click();
        else if (marker == QLatin1String(kCalibrationPhotoFile))
            Kalibracjadrukrki1Click();
    };

    // Every handler reports its errors the way a window event does.
    auto guarded = [this](auto handler) { return guardedSlot(this, handler); };
    connect(PLPolski1, &QAction::triggered, this, guarded([this] { PLPolski1Click(); }));
    connect(FRFranais1, &QAction::triggered, this, guarded([this] { FRFranais1Click(); }));
    connect(ENEnglish1, &QAction::triggered, this, guarded([this] { ENEnglish1Click(); }));
    connect(NLNederlands1, &QAction::triggered, this, guarded([this] { NLNederlands1Click(); }));
    connect(btnUstawienia, &QPushButton::clicked, this, guarded([this] { btnUstawieniaClick(); }));
    connect(SpeedButton1, &QToolButton::clicked, this, guarded([this] { SpeedButton1Click(); }));
    connect(Zdjcietestowe1, &QAction::triggered, this, guarded([this] { Zdjcietestowe1Click(); }));
    connect(Przykadzdjdoprawajazdy1, &QAction::triggered, this,
            guarded([this] { Przykadzdjdoprawajazdy1Click(); }));
    connect(Kalibracjadrukrki1, &QAction::triggered, this, guarded([this] { Kalibracjadrukrki1Click(); }));
    connect(btnReadFile, &QPushButton::clicked, this, guarded([this] { btnReadFileClick(); }));
    connect(btnKorektaKoloru, &QPushButton::clicked, this, guarded([this] { btnKorektaKoloruClick(); }));
}

void TfrmMain::SetLanguage(const QString& fileName)
{
    ConnectLanguageControls();
    m_languageWindow->Switch().SetLanguage(fileName);
    LanguageFile = m_languageWindow->Switch().LanguageFile();
}

void TfrmMain::PLPolski1Click()
{
    SetLanguage(QStringLiteral("Polish.ini"));
}

void TfrmMain::FRFranais1Click()
{
    SetLanguage(QStringLiteral("French.ini"));
}

void TfrmMain::ENEnglish1Click()
{
    SetLanguage(QStringLiteral("English.ini"));
}

void TfrmMain::NLNederlands1Click()
{
    SetLanguage(QStringLiteral("Dutch.ini"));
}

bool TfrmMain::CheckPassword()
{
    ConnectLanguageControls();
    return vimago::CheckPassword(*IniPassword, PasswordFree);
}

void TfrmMain::btnUstawieniaClick()
{
    ConnectLanguageControls();
    OpenSettings(*m_settingsWindow);
}

void TfrmMain::SpeedButton1Click()
{
    // Made for this showing and gone when it closes, also after an error.
    TfrmHelp help(LanguageFileName(), this);
    help.exec();
}

void TfrmMain::Zdjcietestowe1Click()
{
    ConnectLanguageControls();
    m_photoSourcesWindow->Sources().LoadSample(TSamplePhoto::Passport);
}

void TfrmMain::Przykadzdjdoprawajazdy1Click()
{
    ConnectLanguageControls();
    m_photoSourcesWindow->Sources().LoadSample(TSamplePhoto::DrivingLicence);
}

void TfrmMain::Kalibracjadrukrki1Click()
{
    ConnectLanguageControls();
    m_photoSourcesWindow->Sources().PrintCalibration();
}

void TfrmMain::frReportGetValue(const QString& name, QString& value)
{
    ReportValue(name, value,
                LanguageCalls.SelectionFile ? LanguageCalls.SelectionFile() : QString());
}

void TfrmMain::btnReadFileClick()
{
    ConnectLanguageControls();
    m_photoSourcesWindow->Sources().ReadFile();
}

void TfrmMain::btnKorektaKoloruClick()
{
    ConnectLanguageControls();
    m_photoSourcesWindow->Sources().CorrectColours();
}

}  // namespace vimago
