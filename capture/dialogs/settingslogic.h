#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

namespace vimago {

// The main window's settings fields the settings dialog works on. The dialog holds no copy:
// these are references to the main window's own fields.
struct SettingsFieldRefs {
    bool& UseZarvDevice;
    bool& UseZarvLEDDevice;
    bool& UseOtherFlash;
    bool& UseCamera;
    bool& UseViewControl;
    bool& InitCameraFromFile;
    std::uint8_t& FocusMode;
    int& CameraOrientation;
    bool& OnlineViewEnabled;
    QString& StudioAddress;
    int& JpegQuality;
    std::uint8_t& FileNameFormat;
    std::uint8_t& FilePathStructure;
    int& ZarvApertureIndex;
    // Read only.
    const QString& PhotoFolder;
    const int& LiveBrightnessIndex;
    const int& ZarvISOIndex;
    const int& ZarvLEDISOIndex;
    const int& ZarvLEDApertureShift;
    const bool& NewerEOS;
    const QString& LanguageFile;
};

// The settings file and the main window's operations the dialog calls.
class SettingsHost {
public:
    virtual ~SettingsHost() = default;
    virtual QString ReadSettingText(const QString& key, const QString& defaultText,
                                    bool writeBack) = 0;
    virtual int ReadSettingInt(const QString& key, int defaultValue, bool writeBack) = 0;
    virtual void WriteSettingText(const QString& key, const QString& text) = 0;
    virtual void WriteSettingInt(const QString& key, int value) = 0;
    // Runs `writes` with the settings file's writes held back, then writes the file once: what
    // they store reaches it together or not at all (a kill between two writes kept some keys
    // and lost others). A failed write gets the box of a failed settings write.
    virtual void WriteTogether(const std::function<void()>& writes) = 0;
    virtual void SaveQualitySettings() = 0;
    virtual void SaveApertureIndex() = 0;
    virtual void LoadPrintouts() = 0;
    // The printouts file of the main window's printout engine.
    virtual void SetPrintoutsFile(const QString& path) = 0;
    // "Haslo" of "password.ini"; empty when missing. The writer says whether it reached the
    // file, with the reason in *error.
    virtual QString ReadPasswordDigest() = 0;
    virtual bool WritePasswordDigest(const QString& digest, QString* error) = 0;
};

// The remote-control window's controls the dialog reads and changes.
enum class RemoteBox { OtherFlash, ViewControl, InitFromFile };
enum class RemoteList { ImageMode, Tv, Av, Iso, WhiteBalance };

class RemoteSettingsAccess {
public:
    virtual ~RemoteSettingsAccess() = default;
    virtual bool checked(RemoteBox box) const = 0;
    // A change runs the box's own handler, as an operator's click would.
    virtual void setChecked(RemoteBox box, bool on) = 0;
    virtual void setEnabled(RemoteBox box, bool on) = 0;
    virtual int itemIndex(RemoteList list) const = 0;
    virtual void setItemIndex(RemoteList list, int index) = 0;
    virtual void setEnabled(RemoteList list, bool on) = 0;
    // The remote window's own flag: the camera's shooting mode is set on its dial.
    virtual bool newerEOS() const = 0;
    // ButtonSetCameraSettingsClick: the controls' parameters to a connected camera.
    virtual void SetCameraSettings() = 0;
    virtual void ShowModal() = 0;
};

// How the designer is started: a program of the program folder and its arguments.
struct DesignerCommand {
    QString program;
    QStringList arguments;
    bool operator==(const DesignerCommand&) const = default;
};

// What the dialog calls in other windows; unset ones do nothing.
struct SettingsServices {
    std::function<bool(const DesignerCommand&)> runProgram;
    // Title and start folder; the chosen folder, or nothing when cancelled.
    std::function<std::optional<QString>(const QString&, const QString&)> browseForFolder;
    std::function<void()> showPrinterDefaults;
    // The program file's version line ("v. " and the numbers).
    std::function<QString()> versionText;
};

// One check box of the dialog.
struct CheckControl {
    bool checked = false;
    bool enabled = true;
};

// What the dialog's controls show; the window mirrors it.
struct SettingsControls {
    QString eDaneTeleadresowe;
    QString lblVersion = QStringLiteral("Wersja: ");
    QString eFotoPath;
    QString eOldPass, eUPass1, eUPass2;
    bool eOldPassEnabled = true;
    CheckControl chkZarvDevice, chkLEDlight, chkViewControl, chkCanon, chkNoPrintoutInfo;
    bool btnCanonSetupVisible = true;
    bool rbOnlineCanon = false;  // else rbOnlineNone
    bool rbOnlineCanonEnabled = true;
    int cameraAngle = 0;         // 0 rbUp, 1 rbLeft, 2 rbRight
    QString lblCameraOrientation = QStringLiteral("G");
    bool rbFaceDetection = true;  // else rbManualFocus
    bool gbFocusModeVisible = true;
    int rgFileNameFormat = 0;
    int rgFileStructure = 0;
    QString ePrintoutInfo;
    bool ePrintoutInfoEnabled = true;
    bool rgPrintTemplateFileVisible = false;
    int rgPrintTemplateFile = 1;
    int jtKompresja = 80;
};

// The settings dialog without its window: filling, the switch handlers, the password
// change, the designer start and what closing stores.
class TUstawieniaLogic {
public:
    static constexpr int kMaxTextLength = 119;
    static constexpr int kDesignQuality = 80;
    static const QStringList& FileNameFormats();
    static const QStringList& FileStructures();
    static const QStringList& PrintTemplateFiles();
    // The footer text that means "no footer on the sheet".
    static QString NoFooterText() { return QString(QChar(0xA0)); }
    static QString DefaultFooterText();
    // The glyph of the symbol font for an orientation button (0 up, 1 left, 2 right).
    static QString OrientationGlyph(int button);

    TUstawieniaLogic(SettingsFieldRefs fields, SettingsHost& host, RemoteSettingsAccess& remote,
                     SettingsServices services = {});

    SettingsControls& Controls() { return m_c; }
    const SettingsControls& Controls() const { return m_c; }
    bool Initialising() const { return m_initialising; }
    bool RestartRequired() const { return m_restartRequired; }
    bool ReloadPrintouts() const { return m_reloadPrintouts; }
    int PendingOrientation() const { return m_pendingOrientation; }
    QString LanguageFile() const { return f.LanguageFile; }

    // FormCreate, then ShowSettingsDialog's old-password switch.
    void FormCreate();
    void SetPasswordFree(bool passwordFree) { m_c.eOldPassEnabled = !passwordFree; }
    // Raises (EDataModuleError, EConvertError) when "FQuality" does not decipher to a number;
    // the dialog then does not open.
    void FormShow();
    void FormClose();

    // The operator's changes: each sets the control, then runs its handler.
    void SetZarvDevice(bool on);
    void SetLEDlight(bool on);
    void SetCanon(bool on);
    void SetOnlineCanon(bool on);
    void SetCameraAngle(int button);
    void SetFaceDetection(bool on);
    void SetNoPrintoutInfo(bool on);
    void SetPrintTemplateFile(int item);
    void SetViewControl(bool on) { m_c.chkViewControl.checked = on; }

    // Handlers.
    void chkZarvDeviceClick();
    void chkLEDlightClick();
    void chkCanonClick();
    void rbOnlineNoneClick();
    void rbCameraAngleClick();
    void rbFocusClick();
    void chkNoPrintoutInfoClick();
    void rgPrintTemplateFileClick();
    void btnFotoPathClick();
    void btnPrinterDefaultClick();
    void btnCanonSetupClick();
    void btnPrintTemplatesClick();
    // True when the digest was stored.
    bool btnUEditClick();

    // The designer edition for a language file; `hasPolishEdition` says whether the
    // program folder holds "VimagoDrukPL".
    static DesignerCommand DesignerCommandFor(const QString& languageFile, bool hasPolishEdition);

private:
    // The flag rule: "1" when on; when off "0" only over a stored "1".
    void WriteFlag(const QString& key, bool on);
    // The closing's keys, in their order (FormClose, within one write of the file).
    void storeAtClosing();
    void SetChecked(CheckControl& box, bool on, void (TUstawieniaLogic::*handler)());
    void fillOrientation();

    SettingsFieldRefs f;
    SettingsHost& m_host;
    RemoteSettingsAccess& m_remote;
    SettingsServices m_services;
    SettingsControls m_c;
    bool m_initialising = true;
    bool m_restartRequired = false;
    bool m_reloadPrintouts = false;
    int m_pendingOrientation = 0;
    // "PathFoto" as stored when the dialog opened, and the folder shown for it: a folder the
    // operator did not choose anew keeps its stored text ("D:\Zdjecia\" stays so).
    QString m_storedFotoPath;
    QString m_shownFotoPath;
};

}  // namespace vimago
