#pragma once
// What the printer defaults dialog decides: the program's current printer, its paper list,
// the paper and orientation to store, and the three keys of the settings file. The dialog
// only shows this state.
#include "platform/printers.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vimago {

// The settings file as the main window gives it to other windows.
class PrinterSettingsAccess {
public:
    virtual ~PrinterSettingsAccess() = default;
    virtual QString ReadSettingText(const QString& key, const QString& defaultText,
                                    bool writeBack) = 0;
    virtual int ReadSettingInt(const QString& key, int defaultValue, bool writeBack) = 0;
    virtual void WriteSettingText(const QString& key, const QString& text) = 0;
    virtual void WriteSettingInt(const QString& key, int value) = 0;
};

// The print system: its printers, the program's current one and each printer's papers.
class PrinterSystem {
public:
    virtual ~PrinterSystem() = default;
    virtual QList<PrinterEntry> printers() = 0;
    virtual PrinterEntry current() = 0;
    // The printer becomes the current printer of the whole program.
    virtual void makeCurrent(const PrinterEntry& printer) = 0;
    virtual QList<PaperEntry> papers(const PrinterEntry& printer) = 0;
    // The paper the printer's own settings hold now; -1 when it has none.
    virtual int currentPaper(const PrinterEntry& printer) = 0;
};

// The installed CUPS queues.
PrinterSystem& SystemPrinters();

class TPrinterDefaultsLogic {
public:
    static constexpr const char* kUsePrinter = "UsePrinter";
    static constexpr const char* kPrinterPaperSize = "PrinterPaperSize";
    static constexpr const char* kPrinterOrientation = "PrinterOrientation";

    TPrinterDefaultsLogic(PrinterSettingsAccess& settings, PrinterSystem& system);

    // The stored orientation, printer and paper (missing keys written back with their
    // defaults), then the printer's paper list.
    void FormShow();
    // A negative index keeps the current printer; -1 as paper takes the printer's fixed paper
    // or its current one.
    void FillPrinterPapers(int printerIndex, int paperCode);
    // The operator chose another printer: portrait, and that printer's own paper.
    void cbPrintersChange(int printerIndex);
    void lbPaperSizesClick(int line);
    void setOrientation(int index) { m_orientation = index; }
    // btnApply: the paper, the printer and the orientation, in this order.
    void Apply();

    // ---- what the dialog shows ----
    const QStringList& printerNames() const { return m_printerNames; }
    int printerIndex() const { return m_printerIndex; }
    QString printerName() const { return m_printerName; }  // lblPrinter
    const QStringList& paperLines() const { return m_paperLines; }
    int paperLine() const { return m_paperLine; }            // -1: no line selected
    QString paperSelectedText() const { return m_paperSelected; }  // lblPaperSelected
    // The stored paper: 256 (the template's page) for a printer without a paper list.
    int SelectedPaper() const { return m_selectedPaper; }
    int orientation() const { return m_orientation; }
    const QList<PaperEntry>& papers() const { return m_papers; }

    // "SelectedPaper" of the language file, and a blank.
    static QString SelectedPaperPrefix();
    // What the dialog says of a printer that lists no paper.
    static QString NoPaperListText();
    // "<code>: <name> (<width>mm x <height>mm)", millimetres with one decimal.
    static QString PaperLine(const PaperEntry& paper);

private:
    PrinterSettingsAccess& m_settings;
    PrinterSystem& m_system;
    QList<PrinterEntry> m_printers;
    QStringList m_printerNames;
    int m_printerIndex = -1;
    QString m_printerName;
    QList<PaperEntry> m_papers;
    QStringList m_paperLines;
    int m_paperLine = -1;
    QString m_paperSelected;
    int m_selectedPaper = 0;
    int m_orientation = 0;
};

}  // namespace vimago
