// The main window's settings dialog and photo browser.
#include "camera/debuglog.h"
#include "camera/formremote.h"
#include "capture/mainwindow/frmmain.h"
#include "capture/dialogs/helpwindow.h"
#include "capture/widgets/imagebox.h"
#include "capture/dialogs/photobrowser.h"
#include "capture/dialogs/printerdefaults.h"
#include "capture/dialogs/settingsdialog.h"
#include "capture/dialogs/settingsguard.h"
#include "capture/dialogs/settingshost.h"
#include "common/langfile.h"
#include "platform/messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>

namespace vimago {

// What the dialogs reach of the main window and the remote-control window.
class TfrmMain::DialogsOfMain : public RemoteSettingsAccess, public PrinterSettingsAccess {
public:
    explicit DialogsOfMain(TfrmMain& w)
        : m_w(w),
          m_host(
              w, m_password,
              [&w] {
                  if (w.LanguageCalls.LoadPrintouts)
                      w.LanguageCalls.LoadPrintouts();
              },
              [&w](const QString& path) {
                  if (w.PhotoCanvas)
                      w.PhotoCanvas->XmlFileName = path;
              })
    {
        SetupPasswordEntry(m_password);
    }

    std::unique_ptr<TfrmUstawienia> MakeSettingsDialog()
    {
        SettingsServices services;
        services.runProgram = [](const DesignerCommand& command) {
            return RunCommandLine((QStringList{command.program} + command.arguments).join(' '));
        };
        services.browseForFolder = [this](const QString& title,
                                          const QString& start) -> std::optional<QString> {
            QString chosen;
            if (!BrowseForFolder(title, start, QString(), chosen, false))
                return std::nullopt;
            return chosen;
        };
        services.showPrinterDefaults = [this] {
            ShowPrinterDefaults(*this, SystemPrinters(), frmUstawienia());
        };
        services.versionText = [] { return THelpLogic::VersionText(programFileVersion()); };
        return std::make_unique<TfrmUstawienia>(SettingsFieldsOf(m_w, m_w.NewerEOS, m_w.LanguageFile),
                                                m_host, *this, std::move(services), &m_w);
    }

    // ---- the remote-control window's boxes and lists ----
    QCheckBox* box(RemoteBox b) const
    {
        if (!m_w.FormRemote)
            return nullptr;
        switch (b) {
        case RemoteBox::OtherFlash:
            return m_w.FormRemote->chkInnaLampa;
        case RemoteBox::ViewControl:
            return m_w.FormRemote->chkViewControl;
        case RemoteBox::InitFromFile:
            return m_w.FormRemote->chkInitFromFile;
        }
        return nullptr;
    }
    // The file of the picture the browser handed over last.
    QString browserFile;

    QComboBox* list(RemoteList l) const
    {
        if (!m_w.FormRemote)
            return nullptr;
        switch (l) {
        case RemoteList::ImageMode:
            return m_w.FormRemote->ComboBoxImageMode;
        case RemoteList::Tv:
            return m_w.FormRemote->ComboBoxTv;
        case RemoteList::Av:
            return m_w.FormRemote->ComboBoxAv;
        case RemoteList::Iso:
            return m_w.FormRemote->ComboBoxISO;
        case RemoteList::WhiteBalance:
            return m_w.FormRemote->ComboBoxWhiteBalance;
        }
        return nullptr;
    }
    bool checked(RemoteBox b) const override
    {
        if (const QCheckBox* c = box(b))
            return c->isChecked();
        // Without the remote-control window its boxes keep what the settings say.
        switch (b) {
        case RemoteBox::OtherFlash:
            return m_w.UseOtherFlash;
        case RemoteBox::ViewControl:
            return m_w.UseViewControl;
        case RemoteBox::InitFromFile:
            return m_w.InitCameraFromFile;
        }
        return false;
    }
    void setChecked(RemoteBox b, bool on) override
    {
        // The box's own handler follows its toggled signal.
        if (QCheckBox* c = box(b))
            c->setChecked(on);
    }
    void setEnabled(RemoteBox b, bool on) override
    {
        if (QCheckBox* c = box(b))
            c->setEnabled(on);
    }
    int itemIndex(RemoteList l) const override
    {
        const QComboBox* c = list(l);
        return c ? c->currentIndex() : -1;
    }
    void setItemIndex(RemoteList l, int index) override
    {
        if (QComboBox* c = list(l))
            c->setCurrentIndex(index < c->count() ? index : -1);
    }
    void setEnabled(RemoteList l, bool on) override
    {
        if (QComboBox* c = list(l))
            c->setEnabled(on);
    }
    bool newerEOS() const override { return m_w.FormRemote && m_w.FormRemote->NewerEOS; }
    void SetCameraSettings() override
    {
        if (m_w.FormRemote && m_w.FormRemote->RemoteProcessStarted)
            m_w.FormRemote->ButtonSetCameraSettingsClick();
    }
    void ShowModal() override
    {
        if (m_w.FormRemote)
            m_w.FormRemote->exec();
    }

    // ---- the printer defaults dialog's settings ----
    QString ReadSettingText(const QString& key, const QString& defaultText,
                            bool writeBack) override
    {
        return m_w.ReadSettingText(key, defaultText, writeBack);
    }
    int ReadSettingInt(const QString& key, int defaultValue, bool writeBack) override
    {
        return m_w.ReadSettingInt(key, defaultValue, writeBack);
    }
    void WriteSettingText(const QString& key, const QString& text) override
    {
        m_w.WriteSettingText(key, text);
    }
    void WriteSettingInt(const QString& key, int value) override
    {
        m_w.WriteSettingInt(key, value);
    }

private:
    TfrmMain& m_w;
    TProfile m_password;
    TMainSettingsHost m_host;
};

void TfrmMain::ConnectDialogs()
{
    if (m_dialogs)
        return;
    m_dialogs = std::make_shared<DialogsOfMain>(*this);
    frmReadImage = new TfrmReadImage(this);
    frmReadImage->SetPhotoFolderSource([this] { return PhotoFolderOnDisk(); });
    frmReadImage->SetLanguageSource([this] { return LanguageFile; });
    frmReadImage->SetOutputMenu(popupZatwierdzExt);

    setSettingsDialogFactory([this] { return m_dialogs->MakeSettingsDialog(); });
    LanguageCalls.RunSettingsDialog = [](bool passwordFree) {
        ShowSettingsDialog(passwordFree);
        const bool restart = frmUstawienia() && frmUstawienia()->RestartRequired();
        FreeSettingsDialog();
        return restart;
    };
    LanguageCalls.RunPhotoBrowser = [this](QImage& picture, int& rotation) {
        frmReadImage->SetCanvas(PhotoCanvas.get());
        if (frmReadImage->exec() != QDialog::Accepted)
            return false;
        picture = frmReadImage->Picture();
        rotation = frmReadImage->TotalRotation();
        m_dialogs->browserFile = frmReadImage->Logic().PictureFile();
        return true;
    };
    PhotoAreaCalls.RestoreBrowserPicture = [this] {
        frmReadImage->SetCanvas(PhotoCanvas.get());
        // The file handed over, also when the browser has moved on to another since.
        const QString file = m_dialogs->browserFile;
        frmReadImage->ReselectPicture(file);
        if (frmReadImage->Picture().isNull()) {
            // Renamed, deleted or damaged since it was taken over: the photo shown stays.
            const QString reason = frmReadImage->Logic().Controls().statusWarning;
            showMessage(LangText(QStringLiteral("Nie można przywrócić zdjęcia z pliku: "),
                                 QStringLiteral("PhotoNotRestored")) +
                            QDir::toNativeSeparators(file) +
                            (reason.isEmpty() ? QString() : QStringLiteral("\n") + reason),
                        MsgKind::Error);
            return false;
        }
        frmReadImage->RotatePreview(BrowserRotation, true);
        Photo().Take(frmReadImage->Picture(), Photo().File(), BrowserExifSource());
        return true;
    };
}

}  // namespace vimago
