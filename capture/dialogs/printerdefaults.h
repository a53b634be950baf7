#pragma once
// The printer defaults dialog: the printer, the paper and the orientation of printed sheets.
// Its decisions live in TPrinterDefaultsLogic; the dialog shows them.
#include "capture/dialogs/printerdefaultslogic.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace vimago {

class RadioGroup;
class TBackground;

class TfrmPrinterDefaults : public QDialog {
    Q_OBJECT
public:
    TfrmPrinterDefaults(PrinterSettingsAccess& settings, PrinterSystem& system,
                        QWidget* parent = nullptr);

    TBackground* bgTop;
    QLabel* imgLogo;
    TBackground* bgMain;
    QLabel* lblPrinterCaption;
    QComboBox* cbPrinters;
    QLabel* lblPrinter;
    QLabel* lblPaperSizesCaption;
    QListWidget* lbPaperSizes;
    QLabel* lblPaperSelected;
    RadioGroup* rgOrientation;
    QPushButton* btnCancel;
    QPushButton* btnApply;

    TPrinterDefaultsLogic& Logic() { return m_logic; }

    // The language file in use, then the stored printer, paper and orientation.
    void FormShow();
    void cbPrintersChange(int index);
    void lbPaperSizesClick(int line);
    // Every close; the keys are written only for OK (btnApply).
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showState();

    TPrinterDefaultsLogic m_logic;
    bool m_showing = false;
};

class TMainSettings;

// The main window's settings file accessors, as the dialog reads and writes them.
class MainSettingsPrinterAccess : public PrinterSettingsAccess {
public:
    explicit MainSettingsPrinterAccess(TMainSettings& settings) : m_settings(settings) {}
    QString ReadSettingText(const QString& key, const QString& defaultText, bool writeBack) override;
    int ReadSettingInt(const QString& key, int defaultValue, bool writeBack) override;
    void WriteSettingText(const QString& key, const QString& text) override;
    void WriteSettingInt(const QString& key, int value) override;

private:
    TMainSettings& m_settings;
};

// Shows the dialog modally and frees it; the modal result (QDialog::Accepted for btnApply).
int ShowPrinterDefaults(PrinterSettingsAccess& settings, PrinterSystem& system = SystemPrinters(),
                        QWidget* parent = nullptr);
// The same on the main window's settings (TfrmMain::Settings()).
int ShowPrinterDefaults(TMainSettings& settings, QWidget* parent = nullptr);

}  // namespace vimago
