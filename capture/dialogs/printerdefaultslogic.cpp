/*
 * Holds the printer defaults dialog's decisions. On show it reads the stored orientation, printer
 * and paper through PrinterSettingsAccess, matches the printer against the print system's list and
 * builds the paper list with one paper selected. The dialog's handlers change that state, and
 * Apply writes it back. FillPrinterPapers is where the printer index, names, paper lines and
 * selected text are derived, so each change of printer goes through it. CupsPrinters is the print
 * system that SystemPrinters gives.
 */
#include "capture/dialogs/printerdefaultslogic.h"

#include "common/langfile.h"

#include <QLocale>
#include <QPrinterInfo>

namespace vimago {

namespace {

// Passes the PrinterSystem calls to the platform's printer functions, naming each printer by its
// queue name.
class CupsPrinters : public PrinterSystem {
public:
    QList<PrinterEntry> printers() override { return installedPrinters(); }
    PrinterEntry current() override { return currentPrinter(); }
    void makeCurrent(const PrinterEntry& printer) override { setCurrentPrinter(printer.queueName); }
    QList<PaperEntry> papers(const PrinterEntry& printer) override
    {
        return printerPapers(printer.queueName);
    }
    int currentPaper(const PrinterEntry& printer) override
    {
        // A default page size that is not valid gives -1, the interface's value for no current
        // paper.
        const QPageSize size = QPrinterInfo::printerInfo(printer.queueName).defaultPageSize();
        return size.isValid() ? paperCodeForPageSize(size) : -1;
    }
};

// Printers are matched by queue name alone; -1 when the list lacks it.
int indexOfPrinter(const QList<PrinterEntry>& printers, const PrinterEntry& printer)
{
    for (int i = 0; i < printers.size(); ++i)
        if (printers[i].queueName == printer.queueName)
            return i;
    return -1;
}

}  // namespace

PrinterSystem& SystemPrinters()
{
    // One instance, made on the first call and shared by every caller.
    static CupsPrinters system;
    return system;
}

TPrinterDefaultsLogic::TPrinterDefaultsLogic(PrinterSettingsAccess& settings, PrinterSystem& system)
    : m_settings(settings), m_system(system), m_paperSelected(SelectedPaperPrefix())
{
}

QString TPrinterDefaultsLogic::SelectedPaperPrefix()
{
    return LangText(QStringLiteral("Wybrany papier:"), QStringLiteral("SelectedPaper"))
        + QLatin1Char(' ');
}

QString TPrinterDefaultsLogic::NoPaperListText()
{
    return LangText(QStringLiteral("Drukarka nie podaje listy papieru: arkusz zostanie wydrukowany "
                                   "w rozmiarze strony szablonu."),
                    QStringLiteral("PrinterListsNoPaper"));
}

QString TPrinterDefaultsLogic::PaperLine(const PaperEntry& paper)
{
    const QLocale locale;
    // Sizes are held in tenths of a millimetre and shown with the locale's decimal mark: code 9,
    // name A4, 2100 by 2970 tenths gives "9: A4 (210.0mm x 297.0mm)", with a comma in a comma
    // locale.
    return QStringLiteral("%1: %2 (%3mm x %4mm)")
        .arg(paper.code)
        .arg(paper.name, locale.toString(paper.widthTenths / 10.0, 'f', 1),
             locale.toString(paper.heightTenths / 10.0, 'f', 1));
}

void TPrinterDefaultsLogic::FormShow()
{
    m_orientation = m_settings.ReadSettingInt(QLatin1String(kPrinterOrientation), 0, true);
    // A stored value that is neither orientation would leave the group without a choice and
    // be stored back as such: it counts as portrait.
    if (m_orientation != 0 && m_orientation != 1)
        m_orientation = 0;
    const QString stored = m_settings.ReadSettingText(QLatin1String(kUsePrinter), QString(), true);
    m_printers = m_system.printers();
    // A stored name may be a queue's name or its description, in any case.
    const auto found = findPrinter(m_printers, stored);
    const int index = found ? indexOfPrinter(m_printers, *found) : -1;
    // -1 when no paper is stored, so FillPrinterPapers takes the printer's own paper.
    const int paper = m_settings.ReadSettingInt(QLatin1String(kPrinterPaperSize), -1, true);
    FillPrinterPapers(index, paper);
}

void TPrinterDefaultsLogic::FillPrinterPapers(int printerIndex, int paperCode)
{
    m_printers = m_system.printers();
    PrinterEntry printer;
    if (printerIndex < 0 || printerIndex >= m_printers.size()) {
        // A printer that is gone falls back to the current one.
        printer = m_system.current();
        // -1 if the current printer is not among the listed ones, which leaves the combo box
        // without a choice.
        printerIndex = indexOfPrinter(m_printers, printer);
    } else {
        printer = m_printers[printerIndex];
        // A chosen printer becomes the program's current printer at once, before Apply and whether
        // or not the dialog is accepted.
        m_system.makeCurrent(printer);
    }
    m_printerNames.clear();
    for (const PrinterEntry& p : m_printers)
        m_printerNames << p.queueName;
    m_printerIndex = printerIndex;

    paperCode = paperCodeForPrinter(paperCode, printer);
    m_printerName = printer.queueName;
    // When no usable code remains, the printer's own current paper is taken, which may itself be
    // -1.
    m_selectedPaper = paperCode >= 0 ? paperCode : m_system.currentPaper(printer);

    m_papers = printer.queueName.isEmpty() ? QList<PaperEntry>() : m_system.papers(printer);
    m_paperLines.clear();
    m_paperLine = -1;
    m_paperSelected = SelectedPaperPrefix();
    int remembered = 0;
    for (int i = 0; i < m_papers.size(); ++i) {
        const QString line = PaperLine(m_papers[i]);
        m_paperLines << line;
        // The first paper, then each later paper whose code matches, becomes remembered and the
        // selected text: with codes 1, 9, 11 and selected 9, remembered ends at 9 and the line at
        // 1; with selected 70 or -1 it stays at 1 and the line at -1.
        if (i == 0 || m_papers[i].code == m_selectedPaper) {
            m_paperSelected = SelectedPaperPrefix() + line;
            remembered = m_papers[i].code;
        }
        if (m_papers[i].code == m_selectedPaper)
            m_paperLine = i;
    }
    // Without a paper list the sheet goes on paper of the template's page size.
    if (m_papers.isEmpty()) {
        m_selectedPaper = paper::Custom;
        m_paperSelected = NoPaperListText();
        return;
    }
    // A paper the printer does not offer falls back to its first paper.
    if (m_selectedPaper != remembered) {
        m_selectedPaper = remembered;
        m_paperLine = m_papers.isEmpty() ? -1 : 0;
    }
}

void TPrinterDefaultsLogic::cbPrintersChange(int printerIndex)
{
    // Portrait again, and the paper is chosen anew for the new printer instead of keeping the
    // previous selection.
    m_orientation = 0;
    FillPrinterPapers(printerIndex, -1);
}

void TPrinterDefaultsLogic::lbPaperSizesClick(int line)
{
    // Rows outside the list, such as -1 when the dialog clears it, change nothing.
    if (line < 0 || line >= m_papers.size())
        return;
    m_paperLine = line;
    m_paperSelected = SelectedPaperPrefix() + m_paperLines[line];
    m_selectedPaper = m_papers[line].code;
}

void TPrinterDefaultsLogic::Apply()
{
    m_settings.WriteSettingInt(QLatin1String(kPrinterPaperSize), m_selectedPaper);
    m_settings.WriteSettingText(QLatin1String(kUsePrinter), m_printerName);
    m_settings.WriteSettingInt(QLatin1String(kPrinterOrientation), m_orientation);
}

}  // namespace vimago
