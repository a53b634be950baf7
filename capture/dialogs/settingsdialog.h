#pragma once
#include "capture/dialogs/settingslogic.h"

#include <QDialog>
#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;
class QWidget;

namespace vimago {

class RadioGroup;

// "Ustawienia do programu": the capture program's settings. Every value is stored when the
// dialog closes, however it is closed.
class TfrmUstawienia : public QDialog {
    Q_OBJECT
public:
    TfrmUstawienia(SettingsFieldRefs fields, SettingsHost& host, RemoteSettingsAccess& remote,
                   SettingsServices services = {}, QWidget* parent = nullptr);
    ~TfrmUstawienia() override;

    QTabWidget* PageControl1;
    QWidget* tsUser;
    QWidget* tsHidden;
    QLabel* lblDaneTeleadresowe;
    QLineEdit* eDaneTeleadresowe;
    QGroupBox* gbPassword;
    QLabel* lblOldPass;
    QLineEdit* eOldPass;
    QLabel* lblUPass1;
    QLineEdit* eUPass1;
    QLabel* lblUPass2;
    QLineEdit* eUPass2;
    QPushButton* btnUEdit;
    QCheckBox* chkZarvDevice;
    QCheckBox* chkLEDlight;
    QCheckBox* chkViewControl;
    QCheckBox* chkCanon;
    QPushButton* btnCanonSetup;
    QGroupBox* gbOnline;
    QRadioButton* rbOnlineNone;
    QRadioButton* rbOnlineCanon;
    QGroupBox* gbCameraAngle;
    QRadioButton* rbUp;
    QRadioButton* rbLeft;
    QRadioButton* rbRight;
    QLabel* lblCameraOrientation;
    QGroupBox* gbFocusMode;
    QRadioButton* rbFaceDetection;
    QRadioButton* rbManualFocus;
    RadioGroup* rgFileNameFormat;
    RadioGroup* rgFileStructure;
    QLabel* lblFotoPath;
    QLineEdit* eFotoPath;
    QPushButton* btnFotoPath;
    QGroupBox* gbPrintoutInfo;
    QLineEdit* ePrintoutInfo;
    QCheckBox* chkNoPrintoutInfo;
    RadioGroup* rgPrintTemplateFile;
    QPushButton* btnPrinterDefault;
    QPushButton* btnPrintTemplates;
    QLabel* lblKompresja;
    QSlider* jtKompresja;
    QLabel* imgLogo;
    QLabel* lblVersion;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    TUstawieniaLogic& Logic() { return m_logic; }
    bool RestartRequired() const { return m_logic.RestartRequired(); }
    bool ReloadPrintouts() const { return m_logic.ReloadPrintouts(); }

    // The language file, then the controls filled from the settings. Raises when the quality
    // entry does not decipher to a number.
    void FormShow();
    // Stores everything; runs once, from whichever way the dialog closes.
    void FormClose();
    void done(int result) override;

private:
    // The controls take what the logic holds, without raising their own signals.
    void render();
    // An operator's change: the logic's setter, then the controls again.
    template <class F>
    void act(F&& change);

    TUstawieniaLogic m_logic;
    bool m_closed = false;
};

// The one dialog between ShowSettingsDialog and FreeSettingsDialog, else none.
TfrmUstawienia* frmUstawienia();

// Makes the dialog when there is none, with the hourglass while it is made, fills it and
// shows it modally. False when it was closed by the close box or could not be opened; the
// latter shows "ErrorFormOpen".
bool ShowSettingsDialog(bool passwordFree);
// Frees the dialog; false after showing "ErrorFormFree" when that failed.
bool FreeSettingsDialog();

// The main window installs the maker of its dialog (with its fields, settings file and the
// remote-control window); without one the dialog cannot open.
using SettingsDialogFactory = std::function<std::unique_ptr<TfrmUstawienia>()>;
void setSettingsDialogFactory(SettingsDialogFactory factory);

}  // namespace vimago
