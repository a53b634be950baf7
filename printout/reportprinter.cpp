#include "printout/reportprinter.h"

#include "common/langfile.h"
#include "platform/atomicfile.h"
#include "platform/messages.h"
#include "platform/printers.h"
#include "printout/reportpdfbox.h"
#include "printout/reporttexts.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryFile>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <cerrno>
#include <cstring>

namespace vimago {

namespace {

void setError(QString* error, const QString& text)
{
    if (error) *error = text;
}

// Pages the printer's range asks for, 0-based.
std::pair<int, int> pageRange(const TReport& report, const QPrinter& printer)
{
    const int count = int(report.Pages.size());
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        const int from = printer.fromPage() - 1;
        const int to = printer.toPage() > 0 ? printer.toPage() - 1 : count - 1;
        return {std::max(0, from), std::min(count - 1, to)};
    }
    if (printer.printRange() == QPrinter::CurrentPage) return {0, std::min(0, count - 1)};
    return {0, count - 1};
}

}  // namespace

bool ApplyPageToPrinter(const TReportPage& page, QPrinter& printer)
{
    printer.setFullPage(true);
    return printer.setPageLayout(page.PageLayout());
}

void PaintReportPage(const TReportPage& page, QPainter& painter, int resolution)
{
    painter.save();
    painter.resetTransform();
    const double dotsPerMm = resolution / 25.4;
    painter.scale(dotsPerMm, dotsPerMm);
    page.Paint(painter);
    painter.restore();
}

namespace {

// Paints pages first..last on the printer as it is set up.
bool paintPages(const TReport& report, QPrinter& printer, int first, int last, QString* error)
{
    printer.setDocName(report.Title);
    if (!ApplyPageToPrinter(*report.Pages[first], printer)) {
        setError(error, LangText(QStringLiteral("Drukarka nie przyjmuje rozmiaru strony."),
                                 QStringLiteral("PrinterRefusesPageSize")));
        return false;
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        setError(error, LangText(QStringLiteral("Drukarka \"%1\" nie może rozpocząć drukowania."),
                                 QStringLiteral("PrinterCannotStart"))
                            .arg(printer.printerName().isEmpty() ? printer.outputFileName()
                                                                 : printer.printerName()));
        return false;
    }
    for (int i = first; i <= last; ++i) {
        if (i > first) {
            // Qt keeps one paper for a whole print job; a page of another size is drawn on it.
            printer.newPage();
        }
        PaintReportPage(*report.Pages[i], painter, printer.resolution());
    }
    if (!painter.end() || printer.printerState() == QPrinter::Error ||
        printer.printerState() == QPrinter::Aborted) {
        setError(error, LangText(QStringLiteral("Drukowanie nie powiodło się."),
                                 QStringLiteral("PrintingFailed")));
        return false;
    }
    return true;
}

// Where Qt's print dialog leaves the CUPS options of its properties on the printer: name,
// value, name, value (Qt's own key, PPK_CupsOptions).
constexpr auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

QList<PrintOption> cupsOptionsOf(QPrinter& printer)
{
    QList<PrintOption> options;
    const QStringList pairs = printer.printEngine()->property(kCupsOptions).toStringList();
    for (qsizetype i = 0; i + 1 < pairs.size(); i += 2) options.append({pairs[i], pairs[i + 1]});
    return options;
}

// What the job takes from the printer as the print dialog set it up, as Qt's own job would.
QList<PrintOption> printerChoices(QPrinter& printer)
{
    QList<PrintOption> choices = cupsOptionsOf(printer);
    const char* sides = "one-sided";
    switch (printer.duplex()) {
    case QPrinter::DuplexNone: break;
    case QPrinter::DuplexLongSide: sides = "two-sided-long-edge"; break;
    case QPrinter::DuplexShortSide: sides = "two-sided-short-edge"; break;
    case QPrinter::DuplexAuto:
        sides = printer.pageLayout().orientation() == QPageLayout::Portrait ? "two-sided-long-edge"
                                                                            : "two-sided-short-edge";
        break;
    }
    choices.append({QStringLiteral("sides"), QString::fromLatin1(sides)});
    if (printer.copyCount() > 1 && printer.collateCopies())
        choices.append({QStringLiteral("Collate"), QStringLiteral("True")});
    return choices;
}

std::vector<QSizeF> pageSizesPt(const TReport& report, int first, int last)
{
    std::vector<QSizeF> sizes;
    for (int i = first; i <= last; ++i) sizes.push_back(report.Pages[i]->SizeMm() * 72.0 / 25.4);
    return sizes;
}

}  // namespace

bool PrintReport(const TReport& report, QPrinter& printer, QString* error)
{
    // A page whose build stopped part way would print blank or half made.
    if (!report.BuildError.isEmpty()) {
        setError(error, report.BuildError);
        return false;
    }
    if (report.Pages.empty()) {
        setError(error, LangText(QStringLiteral("Raport nie ma strony do wydrukowania."),
                                 QStringLiteral("ReportHasNoPage")));
        return false;
    }
    const auto [first, last] = pageRange(report, printer);
    if (first > last) {
        setError(error, LangText(QStringLiteral("Zakres stron nie obejmuje żadnej strony raportu."),
                                 QStringLiteral("PageRangeHasNoPage")));
        return false;
    }
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        if (!paintPages(report, printer, first, last, error)) return false;
        // Qt rounds the paper to whole points; a PDF keeps the page's true size.
        if (!printer.outputFileName().isEmpty()) {
            SetPdfPageSizes(printer.outputFileName(), pageSizesPt(report, first, last));
        }
        return true;
    }
    // A print queue: the pages go as a PDF of our own at their true size, with the exact paper
    // size as the job's option (Qt's own job would ask for the paper rounded to whole points).
    QTemporaryFile pdf(QDir::tempPath() + QStringLiteral("/vimago-print-XXXXXX.pdf"));
    if (!pdf.open()) {
        setError(error, LangText(QStringLiteral("Brak pliku tymczasowego dla wydruku: %1"),
                                 QStringLiteral("PrintNoTemporaryFile")).arg(pdf.errorString()));
        return false;
    }
    pdf.close();
    {
        QPrinter pdfPrinter(QPrinter::HighResolution);
        pdfPrinter.setOutputFormat(QPrinter::PdfFormat);
        pdfPrinter.setOutputFileName(pdf.fileName());
        if (!paintPages(report, pdfPrinter, first, last, error)) return false;
    }
    SetPdfPageSizes(pdf.fileName(), pageSizesPt(report, first, last));
    QString reason;
    if (!submitPdfToPrinter(printer.printerName(), pdf.fileName(), report.Title,
                            report.Pages[first]->PageLayout(), printer.copyCount(),
                            printerChoices(printer), &reason)) {
        setError(error, LangText(QStringLiteral("Drukarka nie przyjęła wydruku: "),
                                 QStringLiteral("sPrinterRefusedJob")) +
                            printer.printerName() + QStringLiteral(" (") + reason +
                            QLatin1Char(')'));
        return false;
    }
    return true;
}

bool PrintReportToPrinter(const TReport& report, const QString& printerName, QString* error)
{
    PrinterEntry entry = currentPrinter();
    if (!printerName.isEmpty()) {
        const auto found = findInstalledPrinter(printerName);
        if (!found) {
            setError(error, LangText(QStringLiteral("Drukarka \"%1\" nie jest zainstalowana."),
                                     QStringLiteral("PrinterNotInstalled")).arg(printerName));
            return false;
        }
        entry = *found;
    }
    if (entry.queueName.isEmpty()) {
        setError(error, LangText(QStringLiteral("Nie zainstalowano żadnej drukarki."),
                                 QStringLiteral("NoPrinterInstalled")));
        return false;
    }
    const QPrinterInfo info = QPrinterInfo::printerInfo(entry.queueName);
    if (info.isNull()) {
        setError(error, LangText(QStringLiteral("Drukarka \"%1\" jest niedostępna."),
                                 QStringLiteral("PrinterNotAvailable")).arg(entry.queueName));
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    return PrintReport(report, printer, error);
}

bool PrintReportToPdf(const TReport& report, const QString& path, QString* error)
{
    const QString partial = path + QStringLiteral(".part");
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(partial);
        if (!PrintReport(report, printer, error)) {
            QFile::remove(partial);
            return false;
        }
    }
    // The printer says nothing of a full disk: a document is whole when it reads back to its
    // end mark, and it takes the file's name through a writer that checks the disk.
    QByteArray document;
    {
        QFile written(partial);
        if (written.open(QIODevice::ReadOnly))
            document = written.readAll();
    }
    QFile::remove(partial);
    QString why;
    if (!document.trimmed().endsWith("%%EOF"))
        why = QString::fromLocal8Bit(std::strerror(ENOSPC));
    else if (WriteFileAtomically(path, document, &why))
        return true;
    setError(error, LangText(QStringLiteral("Nie można zapisać pliku \"%1\": %2"),
                             QStringLiteral("PdfNotWritten")).arg(path, why));
    return false;
}

namespace {

template <class T>
T* dialogChild(QPrintDialog& dialog, const char* name)
{
    return dialog.findChild<T*>(QString::fromLatin1(name));
}

// The print dialog's texts from the language file under the report component's numbers. The
// widgets are those of the platform's print dialog, found by their names; one that is not
// there keeps its text.
void applyDialogTexts(QPrintDialog& dialog)
{
    dialog.setWindowTitle(ReportText(QStringLiteral("53040")));
    if (auto* group = dialogChild<QGroupBox>(dialog, "printerGroup"))
        group->setTitle(ReportText(QStringLiteral("53041")));
    if (auto* properties = dialogChild<QAbstractButton>(dialog, "properties"))
        properties->setText(ReportText(QStringLiteral("53042")));
    const QString copiesText = ReportText(QStringLiteral("53043"));
    if (auto* copies = dialogChild<QSpinBox>(dialog, "copies")) {
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            if (label->buddy() == copies) label->setText(copiesText);
        }
    }
    if (auto* tabs = dialogChild<QTabWidget>(dialog, "tabs")) {
        if (QWidget* page = dialogChild<QWidget>(dialog, "copiesTab")) {
            const int index = tabs->indexOf(page);
            // The tab carries no accelerator of its own: the copies label has it.
            if (index >= 0) tabs->setTabText(index, QString(copiesText).remove(QLatin1Char('&')));
        }
    }
    if (auto* range = dialogChild<QGroupBox>(dialog, "gbPrintRange"))
        range->setTitle(ReportText(QStringLiteral("53044")));
    if (auto* all = dialogChild<QAbstractButton>(dialog, "printAll"))
        all->setText(ReportText(QStringLiteral("53045")));
    if (auto* current = dialogChild<QAbstractButton>(dialog, "printCurrentPage"))
        current->setText(ReportText(QStringLiteral("53046")));
    if (auto* numbers = dialogChild<QAbstractButton>(dialog, "pagesRadioButton"))
        numbers->setText(ReportText(QStringLiteral("53047")));
    if (auto* pages = dialogChild<QLineEdit>(dialog, "pagesLineEdit"))
        pages->setToolTip(ReportText(QStringLiteral("53048")));
    for (QDialogButtonBox* box : dialog.findChildren<QDialogButtonBox*>()) {
        if (QPushButton* ok = box->button(QDialogButtonBox::Ok)) {
            ok->setText(ReportText(QStringLiteral("SOk")));
        }
        if (QPushButton* cancel = box->button(QDialogButtonBox::Cancel)) {
            cancel->setText(ReportText(QStringLiteral("SCancel")));
        }
    }
}

}  // namespace

bool PrintReportWithDialog(const TReport& report, QWidget* parent)
{
    if (!report.BuildError.isEmpty()) {
        showMessage(report.BuildError, MsgKind::Error);
        return false;
    }
    if (report.Pages.empty()) return false;
    const PrinterEntry entry = currentPrinter();
    if (entry.queueName.isEmpty()) {
        // Without a print server Qt's dialog offers only a file in the home folder: the
        // operator would think the sheet printed.
        showMessage(MiscText(QStringLiteral("Żadna drukarka nie jest dostępna: serwer wydruku nie "
                                            "odpowiada albo nie ma zainstalowanej drukarki."),
                             QStringLiteral("NoPrinterReachable")),
                    MsgKind::Error);
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    if (!entry.queueName.isEmpty()) printer.setPrinterName(entry.queueName);
    ApplyPageToPrinter(*report.Pages.front(), printer);
    printer.setDocName(report.Title);

    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("frPrintForm"));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, report.Pages.size() > 1);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, report.Pages.size() > 1);
    dialog.setMinMax(1, int(report.Pages.size()));
    applyDialogTexts(dialog);
    if (dialog.exec() != QDialog::Accepted) return false;
    if (printer.outputFormat() == QPrinter::NativeFormat) {
        // An option the dialog offered and left out was set to the PPD's default; it must not
        // fall back to the user's saved default under it. Without a PPD the dialog shows the
        // colour only on its own buttons, and leaves it out of the job.
        const auto ppdDefaults = printDialogPpdDefaults(printer.printerName());
        QList<PrintOption> shown = ppdDefaults.value_or(QList<PrintOption>{});
        if (!ppdDefaults) {
            const auto* grey = dialogChild<QAbstractButton>(dialog, "grayscale");
            const bool greyShown = grey ? grey->isChecked() : printer.colorMode() == QPrinter::GrayScale;
            shown.append({QStringLiteral("print-color-mode"),
                          greyShown ? QStringLiteral("monochrome") : QStringLiteral("color")});
        }
        for (const PrintOption& chosen : cupsOptionsOf(printer)) {
            shown.removeIf([&](const PrintOption& o) { return o.first == chosen.first; });
            shown.append(chosen);
        }
        QStringList pairs;
        for (const PrintOption& o : shown) pairs << o.first << o.second;
        printer.printEngine()->setProperty(kCupsOptions, pairs);
    }
    QString error;
    if (!PrintReport(report, printer, &error)) {
        showMessage(error, MsgKind::Error);
        return false;
    }
    return true;
}

}  // namespace vimago
