#pragma once
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QPair>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>

namespace vimago {

// The installed printers are the CUPS queues Qt sees. A queue has a name without blanks and a
// free description; a stored printer name ("Canon SELPHY CP910") matches either, ignoring case.
struct PrinterEntry {
    QString queueName;
    QString description;
    bool operator==(const PrinterEntry&) const = default;
};

QList<PrinterEntry> installedPrinters();
QStringList installedPrinterNames();  // queue names

std::optional<PrinterEntry> findPrinter(const QList<PrinterEntry>& printers, const QString& name);
std::optional<PrinterEntry> findInstalledPrinter(const QString& name);

// The program's current printer: the system default until the program makes another current.
// Empty (no queue name) when no printer is installed.
PrinterEntry currentPrinter();
// Makes the installed printer matching `name` current; false (nothing changed) when none matches.
bool setCurrentPrinter(const QString& name);

// Replaces the installed printers and the current printer while it lives (for tests and for
// the designer's preview without a print server).
class ScopedPrinterList {
public:
    explicit ScopedPrinterList(QList<PrinterEntry> printers, QString current = QString());
    ~ScopedPrinterList();
    ScopedPrinterList(const ScopedPrinterList&) = delete;
    ScopedPrinterList& operator=(const ScopedPrinterList&) = delete;
};

// Paper codes as settings store them: the Windows DMPAPER numbers, 256 for a custom size,
// the codes three photo-printer drivers use for their own paper, and codes of our own for any
// other size. One mapping, used by everything that stores or reads a paper code.
namespace paper {
constexpr int Custom = 256;
constexpr int DnpPR4x6 = 186;         // "DP-DS620"
constexpr int MitsubishiPC4x6 = 501;  // "MITSUBISHI CPD90D"
constexpr int SelphyPostcard = 264;   // "Canon SELPHY CP910"
// Own codes carry the size: OwnBase | width tenths << 15 | height tenths (each below 32768).
constexpr int OwnBase = 1 << 30;
}  // namespace paper

// The page size a stored code stands for; nullopt for 256, negative and unknown codes.
std::optional<QPageSize> pageSizeForPaperCode(int code);
// The paper a page is printed on: the code's size, or for 256, a negative or an unknown code a
// custom size of the page's own millimetres (tenths of a millimetre, portrait measures).
QPageSize pageSizeForPaper(int code, int widthTenths, int heightTenths);
// The stored code of a page size: its Windows code when it has one, else a code of our own.
int paperCodeForPageSize(const QPageSize& size);
// The fixed paper of a printer driver that needs one when no code is set (-1); else `code`.
// The comparison is exact, against the queue name and the description.
int paperCodeForPrinter(int code, const PrinterEntry& printer);

// A printer's paper list for the settings dialogs: code, name and size in tenths of a mm.
struct PaperEntry {
    int code = 0;
    QString name;
    int widthTenths = 0;
    int heightTenths = 0;
};
QList<PaperEntry> printerPapers(const QString& printerName);

// The CUPS PageSize option for a page: the size's own name for a standard paper, else the
// exact custom size in points as the page is drawn (Qt's own option rounds to whole points).
QString cupsPageSizeOption(const QPageLayout& layout);
// The page as drawn as a PWG custom media name ("custom_100x150mm_100x150mm"), for a queue
// whose jobs take IPP's media rather than a PPD's PageSize.
QString pwgCustomMedia(const QPageLayout& layout);
// Whether the queue lists its papers; a queue without a PPD (a raw queue) lists none.
bool printerListsPapers(const QString& queueName);
// A CUPS job option: name and value ("MediaType", "Photo").
using PrintOption = QPair<QString, QString>;
// The options of the queue's PPD that Qt's print dialog offers under its properties, each with
// the PPD's default choice: the dialog shows them with the user's saved defaults already chosen
// and keeps only the choices that differ from the PPD's default. Nothing for a queue without a
// PPD (a driverless printer's).
std::optional<QList<PrintOption>> printDialogPpdDefaults(const QString& queueName);
// Sends a PDF file to a CUPS queue ("queue" or "queue/instance") as one job. Its options: of the
// user's saved defaults of the queue (lpoptions) only those that say how the sheet is printed
// (paper type and tray, quality, colour, resolution, output bin), never where, how large, turned
// or how many; over them `chosen` (the print dialog's); over both the page's own: its paper, no
// scaling, the copies; on a queue without a paper list the paper goes as the job's media
// too. False with *error (the server's reason) when the server refuses the job.
bool submitPdfToPrinter(const QString& queueName, const QString& pdfPath, const QString& title,
                        const QPageLayout& layout, int copies,
                        const QList<PrintOption>& chosen = {}, QString* error = nullptr);

}  // namespace vimago
