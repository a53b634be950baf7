// The main window's settings dialog and photo browser.
#include "camera/support/debuglog.h"
#include "camera/remotewindow/formremote.h"
#include "capture/mainwindow/frmmain_dialogs.h"
#include "capture/mainwindow/currentphoto.h"
#include "capture/mainwindow/frmmain_form.h"
#include "capture/dialogs/helpwindow.h"
#include "capture/widgets/imagebox.h"
#include "capture/dialogs/photobrowser.h"
#include "capture/dialogs/printerdefaults.h"
#include "capture/datamodule/runcommand.h"
#include "capture/dialogs/settingsdialog.h"
#include "capture/dialogs/settingsguard.h"
#include "capture/datamodule/settingsfile.h"
#include "capture/dialogs/settingshost.h"
#include "common/langfile.h"
#include "platform/messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>

namespace vimago {

// What the dialogs reach of the main window and the remote-control window.
class TMainDialogs::DialogsOfMain : public RemoteSettingsAccess, public PrinterSettingsAccess {
public:
    // m_host gets m_password by reference. That works because m_password is declared before m_host
    // and so is built first. Its two callbacks reload the printouts and give the settings file's
    // path to the engine's canvas.
    DialogsOfMain(QWidget& window, TMainSettings& settings, TMainEngine& engine,
                  TCameraTopic& camera, TOutputTopic& output, TLanguageTopic& language)
        : m_window(window), m_settings(settings), m_camera(camera), m_language(language),
          m_host(
              settings, m_password, [&output] { output.LoadPrintouts(); },
              [&engine](const QString& path) {
                  // With no canvas at that moment, the path is dropped.
                  if (TPhotoCanvas* canvas = engine.Canvas())
                      canvas->XmlFileName = path;
              })
    {
        // The password entry is set up here, in the body, after m_host already holds it.
        SetupPasswordEntry(m_password);
    }

    // Each call makes a new dialog, filled from the settings, NewerEOS and language file as they
    // stand now. This object is the dialog's way to the remote-control window's boxes and the
    // printer settings.
    std::unique_ptr<TfrmUstawienia> MakeSettingsDialog()
    {
        SettingsServices services;
        // The program and its arguments are joined by single spaces into one command line. For
        // example, {"tool", "-a", "b"} becomes "tool -a b".
        services.runProgram = [](const DesignerCommand& command) {
            return RunCommandLine((QStringList{command.program} + command.arguments).join(' '));
        };
        // Gives no folder when BrowseForFolder reports false; otherwise gives the folder that was
        // chosen.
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
        return std::make_unique<TfrmUstawienia>(
            SettingsFieldsOf(m_settings, m_camera.NewerEOS(), m_language.LanguageFile()), m_host,
            *this, std::move(services), &m_window);
    }

    // ---- the remote-control window's boxes and lists ----
    QCheckBox* box(RemoteBox b) const
    {
        // Null whenever there is no remote-control window, so each caller must handle null.
        if (!remote())
            return nullptr;
        switch (b) {
        case RemoteBox::OtherFlash:
            return remote()->chkInnaLampa;
        case RemoteBox::ViewControl:
            return remote()->chkViewControl;
        case RemoteBox::InitFromFile:
            return remote()->chkInitFromFile;
        }
        // Reached only for a value outside the enum's listed cases.
        return nullptr;
    }
    // The file of the picture the browser handed over last.
    QString browserFile;

    QComboBox* list(RemoteList l) const
    {
        // As with box(), there is no list without the remote-control window.
        if (!remote())
            return nullptr;
        switch (l) {
        case RemoteList::ImageMode:
            return remote()->ComboBoxImageMode;
        case RemoteList::Tv:
            return remote()->ComboBoxTv;
        case RemoteList::Av:
            return remote()->ComboBoxAv;
        case RemoteList::Iso:
            return remote()->ComboBoxISO;
        case RemoteList::WhiteBalance:
            return remote()->ComboBoxWhiteBalance;
        }
        return nullptr;
    }
    // A box that exists answers with its own state. Only a missing window falls back to the
    // settings.
    bool checked(RemoteBox b) const override
    {
        if (const QCheckBox* c = box(b))
            return c->isChecked();
        // Without the remote-control window its boxes keep what the settings say.
        switch (b) {
        case RemoteBox::OtherFlash:
            return m_settings.UseOtherFlash;
        case RemoteBox::ViewControl:
            return m_settings.UseViewControl;
        case RemoteBox::InitFromFile:
            return m_settings.InitCameraFromFile;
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
        // -1 stands for "no list" as well as for a list with nothing selected.
        const QComboBox* c = list(l);
        return c ? c->currentIndex() : -1;
    }
    void setItemIndex(RemoteList l, int index) override
    {
        // An index past the end clears the selection instead of being passed on. With 3 items,
        // index 5 gives -1.
        if (QComboBox* c = list(l))
            c->setCurrentIndex(index < c->count() ? index : -1);
    }
    void setEnabled(RemoteList l, bool on) override
    {
        if (QComboBox* c = list(l))
            c->setEnabled(on);
    }
    // Without the remote-control window this is false, not the camera side's NewerEOS.
    bool newerEOS() const override { return remote() && remote()->NewerEOS; }
    void SetCameraSettings() override
    {
        // Pressed only once the remote process has started; before that the call does nothing.
        if (remote() && remote()->RemoteProcessStarted)
            remote()->ButtonSetCameraSettingsClick();
    }
    void ShowModal() override
    {
        // Runs the remote-control window modally and blocks until it closes; without the window
        // nothing is shown.
        if (remote())
            remote()->exec();
    }

    // ---- the printer defaults dialog's settings ----
    QString ReadSettingText(const QString& key, const QString& defaultText,
                            bool writeBack) override
    {
        // The printer-settings calls go straight to the main settings, so the printer defaults
        // dialog reads and writes the same store.
        return m_settings.ReadSettingText(key, defaultText, writeBack);
    }
    int ReadSettingInt(const QString& key, int defaultValue, bool writeBack) override
    {
        return m_settings.ReadSettingInt(key, defaultValue, writeBack);
    }
    void WriteSettingText(const QString& key, const QString& text) override
    {
        m_settings.WriteSettingText(key, text);
    }
    void WriteSettingInt(const QString& key, int value) override
    {
        m_settings.WriteSettingInt(key, value);
    }

private:
    // Read again on each call, so a remote-control window given or taken away later is seen at
    // once.
    TFormRemote* remote() const { return m_camera.FormRemote(); }

    QWidget& m_window;
    TMainSettings& m_settings;
    TCameraTopic& m_camera;
    TLanguageTopic& m_language;
    TProfile m_password;
    TMainSettingsHost m_host;
};

// The browser is made once with the window as its Qt parent, which owns it. m_modals starts as
// this object itself until ReplaceModals swaps it.
TMainDialogs::TMainDialogs(QWidget& window, TMainSettings& settings,
                           const TDialogsControls& form, TMainEngine& engine,
                           TCurrentPhoto& photo, TCameraTopic& camera, TOutputTopic& output,
                           TLanguageTopic& language)
    : m_engine(engine), m_photo(photo), m_language(language),
      m_dialogs(std::make_unique<DialogsOfMain>(window, settings, engine, camera, output, language)),
      m_browser(new TfrmReadImage(&window)), m_modals(this)
{
    // The photo folder and the language file are read at each use, so later changes to the
    // settings reach the browser.
    m_browser->SetPhotoFolderSource([&settings] { return settings.PhotoFolderOnDisk(); });
    m_browser->SetLanguageSource([this] { return m_language.LanguageFile(); });
    m_browser->SetOutputMenu(form.popupZatwierdzExt);
    // The settings dialog is made only when it is to be shown, through DialogsOfMain.
    setSettingsDialogFactory([this] { return m_dialogs->MakeSettingsDialog(); });
}

TMainDialogs::~TMainDialogs() = default;

bool TMainDialogs::RunSettingsDialog(bool passwordFree)
{
    ShowSettingsDialog(passwordFree);
    // The restart flag is read before FreeSettingsDialog, which frees the dialog. It stays false
    // when no dialog is there.
    const bool restart = frmUstawienia() && frmUstawienia()->RestartRequired();
    FreeSettingsDialog();
    return restart;
}

bool TMainDialogs::RunPhotoBrowser(QImage& picture, int& rotation)
{
    // The canvas is handed over before each showing, as the engine may have replaced it.
    m_browser->SetCanvas(m_engine.Canvas());
    if (m_browser->exec() != QDialog::Accepted)
        return false;
    picture = m_browser->Picture();
    rotation = m_browser->TotalRotation();
    // The file is kept so that RestoreBrowserPicture can find this picture again later.
    m_dialogs->browserFile = m_browser->Logic().PictureFile();
    return true;
}

bool TMainDialogs::RestoreBrowserPicture()
{
    m_browser->SetCanvas(m_engine.Canvas());
    // The file handed over, also when the browser has moved on to another since.
    const QString file = m_dialogs->browserFile;
    // Selects the kept file again; a null picture afterwards means it could not be loaded.
    m_browser->ReselectPicture(file);
    if (m_browser->Picture().isNull()) {
        // Renamed, deleted or damaged since it was taken over: the photo shown stays.
        const QString reason = m_browser->Logic().Controls().statusWarning;
        // The message is the language text, then the native-style path, then the browser's warning
        // on a new line when there is one.
        showMessage(LangText(QStringLiteral("Nie można przywrócić zdjęcia z pliku: "),
                             QStringLiteral("PhotoNotRestored")) +
                        QDir::toNativeSeparators(file) +
                        (reason.isEmpty() ? QString() : QStringLiteral("\n") + reason),
                    MsgKind::Error);
        return false;
    }
    // The preview is turned by the language topic's browser rotation before it is taken. The
    // current photo keeps its own file name, not the browser's.
    m_browser->RotatePreview(m_language.BrowserRotation(), true);
    m_photo.Take(m_browser->Picture(), m_photo.File(), m_engine.ExifSource());
    return true;
}

// The browser's load menu is the output menu: while it shows, its preview is printed.
bool TMainDialogs::BrowserShown() const
{
    // Visibility is the test: the output menu prints the browser preview only while this is true.
    return m_browser->isVisible();
}

QImage TMainDialogs::BrowserPreview() const
{
    return m_browser->Picture();
}

void TMainDialogs::SetBrowserStatus(const QString& text)
{
    // The text goes to the browser's warning line.
    m_browser->SetWarningText(text);
}

}  // namespace vimago
