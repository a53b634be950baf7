/*
 * Builds the printer defaults dialog and keeps it a view of TPrinterDefaultsLogic: each operator
 * action goes to the logic, and showState copies the logic's printer list, paper lines,
 * selected-paper text and orientation back into the controls. Showing the dialog translates it and
 * has the logic read the stored settings. Only a close with Accepted has the logic write them.
 * Refills of the controls are fenced off with m_showing and signal blockers so they are not taken
 * for operator choices. ShowPrinterDefaults runs the dialog modally, and MainSettingsPrinterAccess
 * forwards the settings calls to TMainSettings.
 */
#include "capture/dialogs/printerdefaults.h"

#include "camera/support/appexception.h"
#include "capture/datamodule/settingsfile.h"

#include "common/background.h"
#include "common/formparts.h"
#include "common/langfile.h"
#include "common/logo.h"
#include "common/radiogroup.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace vimago {

TfrmPrinterDefaults::TfrmPrinterDefaults(PrinterSettingsAccess& settings, PrinterSystem& system,
                                         QWidget* parent)
    : QDialog(parent, kFixedDialogFlags),
      m_logic(settings, system)
{
    setObjectName(QStringLiteral("frmPrinterDefaults"));
    setWindowTitle(QStringLiteral("Domyślna drukarka w programie"));
    setModal(true);

    const HeaderedColumn layout = MakeHeaderedColumn(this, 48);
    QVBoxLayout* column = layout.column;
    bgTop = layout.strip;
    imgLogo = layout.logo;

    bgMain = MakeDialogGround(this, "bgMain");
    column->addWidget(bgMain, 1);
    auto* grid = new QGridLayout(bgMain);
    grid->setContentsMargins(12, 10, 12, 12);
    grid->setVerticalSpacing(6);

    lblPrinterCaption = GroundLabel(QStringLiteral("Drukarka"), "lblPrinterCaption", bgMain);
    cbPrinters = named(new QComboBox(bgMain), "cbPrinters");
    cbPrinters->setMinimumWidth(360);
    lblPrinterCaption->setBuddy(cbPrinters);
    lblPrinter = GroundLabel(QString(), "lblPrinter", bgMain, true);
    lblPaperSizesCaption = GroundLabel(QStringLiteral("Papier"), "lblPaperSizesCaption", bgMain);
    lbPaperSizes = named(new QListWidget(bgMain), "lbPaperSizes");
    lbPaperSizes->setMinimumHeight(180);
    lblPaperSizesCaption->setBuddy(lbPaperSizes);
    // The label starts as the prefix alone; FormShow replaces it with the prefix and the chosen
    // paper line.
    lblPaperSelected = GroundLabel(TPrinterDefaultsLogic::SelectedPaperPrefix(),
                                   "lblPaperSelected", bgMain, true);
    lblPaperSelected->setWordWrap(true);
    rgOrientation = named(new RadioGroup(QStringLiteral("Orientacja"),
                                         {QStringLiteral("Pionowa"), QStringLiteral("Pozioma")},
                                         bgMain),
                          "rgOrientation");
    rgOrientation->setItemIndex(0);
    btnCancel = named(new QPushButton(QStringLiteral("  Anuluj"), bgMain), "btnCancel");
    btnApply = named(new QPushButton(QStringLiteral("Zastosuj\nzmiany"), bgMain), "btnApply");
    btnApply->setDefault(true);
    for (QPushButton* b : {btnCancel, btnApply})
        b->setMinimumSize(96, 44);

    // Rows 0 to 5 span both columns; the orientation group takes rows 6 and 7 of column 0 beside
    // the two stacked buttons, and only column 0 stretches.
    grid->addWidget(lblPrinterCaption, 0, 0, 1, 2);
    grid->addWidget(cbPrinters, 1, 0, 1, 2);
    grid->addWidget(lblPrinter, 2, 0, 1, 2);
    grid->addWidget(lblPaperSizesCaption, 3, 0, 1, 2);
    grid->addWidget(lbPaperSizes, 4, 0, 1, 2);
    grid->addWidget(lblPaperSelected, 5, 0, 1, 2);
    grid->addWidget(rgOrientation, 6, 0, 2, 1);
    grid->addWidget(btnCancel, 6, 1);
    grid->addWidget(btnApply, 7, 1);
    grid->setColumnStretch(0, 1);

    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnApply, &QPushButton::clicked, this, &QDialog::accept);
    // QComboBox::activated is emitted only for the operator's choice, not for the setCurrentIndex
    // in showState, so refilling the box does not restart the paper list.
    connect(cbPrinters, &QComboBox::activated, this, guardedHandler(this, [this](auto&&... a) { cbPrintersChange(a...); }));
    // currentRowChanged also fires when showState clears and refills the list, which is why
    // lbPaperSizesClick checks m_showing.
    connect(lbPaperSizes, &QListWidget::currentRowChanged, this,
            guardedHandler(this, [this](auto&&... a) { lbPaperSizesClick(a...); }));
    connect(rgOrientation, &RadioGroup::itemIndexChanged, this,
            guardedHandler(this, [this](int index) { m_logic.setOrientation(index); }));
}

void TfrmPrinterDefaults::FormShow()
{
    if (const LanguageFilePtr file = OpenLanguageFile(CurrentLanguageFileName()))
        TranslateForms({this}, file);
    m_logic.FormShow();
    showState();
}

void TfrmPrinterDefaults::cbPrintersChange(int index)
{
    m_logic.cbPrintersChange(index);
    showState();
}

void TfrmPrinterDefaults::lbPaperSizesClick(int line)
{
    if (m_showing)
        return;
    m_logic.lbPaperSizesClick(line);
    // Only the label is updated here; the list row already shows the operator's choice, so the
    // full showState refill is not needed.
    lblPaperSelected->setText(m_logic.paperSelectedText());
}

void TfrmPrinterDefaults::done(int result)
{
    // Cancel, Escape and closing the window all go through reject, so they arrive here with
    // Rejected and nothing is written.
    if (result == QDialog::Accepted)
        m_logic.Apply();
    QDialog::done(result);
}

void TfrmPrinterDefaults::showEvent(QShowEvent* event)
{
    // Runs ahead of the base class's show handling so the controls already hold the translated
    // captions and the stored state.
    FormShow();
    QDialog::showEvent(event);
}

void TfrmPrinterDefaults::showState()
{
    // While this is set, the list's row signals are ignored; the combo box and radio group are
    // blocked instead, so no part of the refill goes back to the logic as an operator choice.
    m_showing = true;
    {
        const QSignalBlocker blockPrinters(cbPrinters);
        cbPrinters->clear();
        cbPrinters->addItems(m_logic.printerNames());
        cbPrinters->setCurrentIndex(m_logic.printerIndex());
    }
    lblPrinter->setText(m_logic.printerName());
    lbPaperSizes->clear();
    lbPaperSizes->addItems(m_logic.paperLines());
    // A paperLine of -1 leaves the list without a selected row.
    lbPaperSizes->setCurrentRow(m_logic.paperLine());
    lblPaperSelected->setText(m_logic.paperSelectedText());
    {
        const QSignalBlocker blockOrientation(rgOrientation);
        rgOrientation->setItemIndex(m_logic.orientation());
    }
    m_showing = false;
}

int ShowPrinterDefaults(PrinterSettingsAccess& settings, PrinterSystem& system, QWidget* parent)
{
    // The dialog lives on the stack, so it is freed as soon as exec returns its result.
    TfrmPrinterDefaults dialog(settings, system, parent);
    return dialog.exec();
}

int ShowPrinterDefaults(TMainSettings& settings, QWidget* parent)
{
    // The adapter only forwards to settings, which must outlive the dialog; the program's shared
    // printer system is used.
    MainSettingsPrinterAccess access(settings);
    return ShowPrinterDefaults(access, SystemPrinters(), parent);
}

QString MainSettingsPrinterAccess::ReadSettingText(const QString& key, const QString& defaultText,
                                                   bool writeBack)
{
    // Each accessor forwards its arguments unchanged to the same TMainSettings method.
    return m_settings.ReadSettingText(key, defaultText, writeBack);
}

int MainSettingsPrinterAccess::ReadSettingInt(const QString& key, int defaultValue, bool writeBack)
{
    return m_settings.ReadSettingInt(key, defaultValue, writeBack);
}

void MainSettingsPrinterAccess::WriteSettingText(const QString& key, const QString& text)
{
    m_settings.WriteSettingText(key, text);
}

void MainSettingsPrinterAccess::WriteSettingInt(const QString& key, int value)
{
    m_settings.WriteSettingInt(key, value);
}

}  // namespace vimago
