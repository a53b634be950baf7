/*
 * Lists the CUPS queues that Qt reports, matches stored printer names against them, converts
 * between stored paper codes and Qt page sizes, and sends PDF files as CUPS jobs. One
 * function-local state holds an optional replacement printer list and the queue the program has
 * chosen. installedPrinters, currentPrinter and the lookups all read that state, so a live
 * ScopedPrinterList changes what each of them returns. Paper codes go one way through
 * pageSizeForPaperCode and back through paperCodeForPageSize, and both check the driver table
 * first. submitPdfToPrinter builds a job's options in layers: the filtered saved defaults of the
 * queue, then the dialog's choices, then the page's size, scaling and copies; each later
 * cupsAddOption replaces an earlier value of the same name.
 */
#include "platform/printers.h"

#include <QPrinterInfo>
#include <cmath>

#include <cups/cups.h>
#include <cups/ppd.h>
#include <cups/pwg.h>
#include <unistd.h>

namespace vimago {

namespace {

// While override holds a list, that list replaces Qt's printers in every function here, even when
// it is empty. current holds a queue name that is matched again on every read, so it is ignored
// while no listed printer matches it.
struct PrinterState {
    std::optional<QList<PrinterEntry>> override;
    std::optional<QString> current;  // queue name made current by the program
};

// A function-local static, created on the first call and shared by every function here and by
// ScopedPrinterList.
PrinterState& state()
{
    static PrinterState s;
    return s;
}

// Under an override, the first listed printer acts as the system default. An empty override gives
// an empty name, and findPrinter treats an empty name as no match.
QString defaultQueue()
{
    if (state().override) {
        return state().override->isEmpty() ? QString() : state().override->first().queueName;
    }
    return QPrinterInfo::defaultPrinterName();
}

// One driver's own paper: the code its driver uses, the page name and size that a match requires,
// and the queue name or description that picks this paper when no code is stored.
struct NamedPaper {
    int code;
    const char* name;
    double widthMm;
    double heightMm;
    const char* printer;
};

// The drivers of these printers list their photo paper under these codes.
constexpr NamedPaper kNamedPapers[] = {
    {paper::DnpPR4x6, "PR (4x6)", 101.6, 152.4, "DP-DS620"},
    {paper::MitsubishiPC4x6, "PC (4x6)", 101.6, 152.4, "MITSUBISHI CPD90D"},
    {paper::SelphyPostcard, "Postcard (SELPHY)", 100.0, 148.0, "Canon SELPHY CP910"},
};

// Rounds millimetres to whole tenths, the unit of stored codes and paper lists, so sizes that
// differ only by conversion noise compare equal: 101.6 mm gives 1016.
int tenths(double mm) { return static_cast<int>(std::lround(mm * 10.0)); }

// ExactMatch keeps the given millimetres rather than letting Qt swap in a nearby standard size.
QPageSize customSize(double widthMm, double heightMm, const QString& name = QString())
{
    return QPageSize(QSizeF(widthMm, heightMm), QPageSize::Millimeter, name,
                     QPageSize::ExactMatch);
}

}  // namespace

QList<PrinterEntry> installedPrinters()
{
    if (state().override) return *state().override;
    QList<PrinterEntry> list;
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
        list.append({info.printerName(), info.description()});
    }
    return list;
}

QStringList installedPrinterNames()
{
    QStringList names;
    for (const PrinterEntry& p : installedPrinters()) names.append(p.queueName);
    return names;
}

// Two passes, so a queue name always wins: with queue A described as "B" and a second queue B, the
// name "b" returns queue B.
std::optional<PrinterEntry> findPrinter(const QList<PrinterEntry>& printers, const QString& name)
{
    if (name.isEmpty()) return std::nullopt;
    // A queue name wins over another queue's description.
    for (const PrinterEntry& p : printers) {
        if (p.queueName.compare(name, Qt::CaseInsensitive) == 0) return p;
    }
    for (const PrinterEntry& p : printers) {
        if (!p.description.isEmpty() && p.description.compare(name, Qt::CaseInsensitive) == 0) {
            return p;
        }
    }
    return std::nullopt;
}

std::optional<PrinterEntry> findInstalledPrinter(const QString& name)
{
    return findPrinter(installedPrinters(), name);
}

// Falls back in three steps: the program's choice while it is still listed, then the default
// queue, then the first listed printer; with no printers the entry is empty. A chosen queue that
// disappears stays stored and is used again once it is listed.
PrinterEntry currentPrinter()
{
    const QList<PrinterEntry> printers = installedPrinters();
    if (state().current) {
        if (auto p = findPrinter(printers, *state().current)) return *p;
    }
    if (auto p = findPrinter(printers, defaultQueue())) return *p;
    return printers.isEmpty() ? PrinterEntry{} : printers.first();
}

// Stores the matched entry's queue name, not the text given, so a printer chosen by its
// description is found later by its queue name.
bool setCurrentPrinter(const QString& name)
{
    const auto p = findInstalledPrinter(name);
    if (!p) return false;
    state().current = p->queueName;
    return true;
}

// Clears any earlier choice first, so a printer chosen outside the scope does not carry into it.
// The given name is not checked here; it is matched only when currentPrinter runs.
ScopedPrinterList::ScopedPrinterList(QList<PrinterEntry> printers, QString current)
{
    state().override = std::move(printers);
    state().current.reset();
    if (!current.isEmpty()) state().current = current;
}

// Leaves no override and no current choice, whatever was set before the scope began.
ScopedPrinterList::~ScopedPrinterList()
{
    state().override.reset();
    state().current.reset();
}

// Checks in this order: rejected codes, the driver table, codes of our own, then Qt's Windows
// numbers. Because the table comes first, a table code always returns the driver's named size,
// whatever Qt maps that number to.
std::optional<QPageSize> pageSizeForPaperCode(int code)
{
    if (code <= 0 || code == paper::Custom) return std::nullopt;
    for (const NamedPaper& n : kNamedPapers) {
        if (n.code == code) return customSize(n.widthMm, n.heightMm, QString::fromLatin1(n.name));
    }
    // A code of our own carries its size. For 100 x 150 mm the code is OwnBase | 1000 << 15 |
    // 1500, which gives w 1000 and h 1500 here, so 100.0 x 150.0 mm. paperCodeForPageSize never
    // writes a zero dimension.
    if (code & paper::OwnBase) {
        const int w = (code >> 15) & 0x7fff;
        const int h = code & 0x7fff;
        if (w == 0 || h == 0) return std::nullopt;
        return QPageSize(QSizeF(w / 10.0, h / 10.0), QPageSize::Millimeter);
    }
    // QPageSize::id maps a Windows paper number; a number it does not know comes back as Custom
    // and gives nullopt.
    const QPageSize::PageSizeId id = QPageSize::id(code);
    if (id == QPageSize::Custom) return std::nullopt;
    return QPageSize(id);
}

// Falls back to the page's own size whenever the code gives none, including 256 and negative
// codes.
QPageSize pageSizeForPaper(int code, int widthTenths, int heightTenths)
{
    if (auto size = pageSizeForPaperCode(code)) return *size;
    return customSize(widthTenths / 10.0, heightTenths / 10.0);
}

int paperCodeForPageSize(const QPageSize& size)
{
    if (!size.isValid()) return paper::Custom;
    const QSizeF mm = size.size(QPageSize::Millimeter);
    // A driver paper matches only when both its name and its size in tenths match, so an ordinary
    // page of the same size keeps its Windows code or own code.
    for (const NamedPaper& n : kNamedPapers) {
        if (size.name() == QLatin1String(n.name) && tenths(mm.width()) == tenths(n.widthMm) &&
            tenths(mm.height()) == tenths(n.heightMm)) {
            return n.code;
        }
    }
    const int windowsCode = size.windowsId();
    // Only a positive Windows code other than 256 counts as a standard paper.
    if (windowsCode > 0 && windowsCode != paper::Custom) return windowsCode;
    const int w = tenths(mm.width());
    const int h = tenths(mm.height());
    // Each dimension must fit in 15 bits. The width, shifted into bits 15 to 29, then cannot reach
    // OwnBase at bit 30 or the sign bit, so an own code is always positive.
    if (w <= 0 || h <= 0 || w > 0x7fff || h > 0x7fff) return paper::Custom;
    return paper::OwnBase | (w << 15) | h;
}

// Only -1 starts the lookup; every other code, 256 and 0 included, is returned unchanged. The name
// comparison here keeps case, unlike findPrinter.
int paperCodeForPrinter(int code, const PrinterEntry& printer)
{
    if (code != -1) return code;
    for (const NamedPaper& n : kNamedPapers) {
        const QString name = QString::fromLatin1(n.printer);
        if (printer.queueName == name || printer.description == name) return n.code;
    }
    return code;
}

// Keeps the first size Qt reports for each code, so two unnamed sizes with the same tenths share
// one own code and appear once. An unknown printer gives an empty list.
QList<PaperEntry> printerPapers(const QString& printerName)
{
    QList<PaperEntry> list;
    const auto printer = findInstalledPrinter(printerName);
    if (!printer) return list;
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer->queueName);
    for (const QPageSize& size : info.supportedPageSizes()) {
        const int code = paperCodeForPageSize(size);
        bool seen = false;
        for (const PaperEntry& e : list) seen = seen || e.code == code;
        if (seen) continue;
        const QSizeF mm = size.size(QPageSize::Millimeter);
        list.append({code, size.name(), tenths(mm.width()), tenths(mm.height())});
    }
    return list;
}

QString pwgCustomMedia(const QPageLayout& layout)
{
    // pwgFormatSizeName takes hundredths of a millimetre, so 100 x 150 mm goes in as 10000 and
    // 15000. When it fails, the empty result means no media option is added.
    const QSizeF mm = layout.fullRect(QPageLayout::Millimeter).size();
    char keyword[128];
    if (!pwgFormatSizeName(keyword, sizeof keyword, "custom", nullptr,
                           int(std::lround(mm.width() * 100.0)),
                           int(std::lround(mm.height() * 100.0)), "mm"))
        return QString();
    return QString::fromLatin1(keyword);
}

bool printerListsPapers(const QString& queueName)
{
    // Looks up only the queue part before "/", as the other queue functions here do.
    return !QPrinterInfo::printerInfo(queueName.section(QLatin1Char('/'), 0, 0))
                .supportedPageSizes()
                .isEmpty();
}

QString cupsPageSizeOption(const QPageLayout& layout)
{
    const QPageSize size = layout.pageSize();
    // A standard size is sent by its key. A custom size goes as points to three decimals, worked
    // out from the layout's millimetres: 100 x 150 mm gives Custom.283.465x425.197.
    if (size.id() != QPageSize::Custom && !size.key().isEmpty()) return size.key();
    // From millimetres: Qt's point sizes are whole points.
    const QSizeF pt = layout.fullRect(QPageLayout::Millimeter).size() * 72.0 / 25.4;
    return QStringLiteral("Custom.%1x%2").arg(pt.width(), 0, 'f', 3).arg(pt.height(), 0, 'f', 3);
}

// nullopt when CUPS gives no PPD file or the file cannot be parsed; otherwise the list, which may
// be empty.
std::optional<QList<PrintOption>> printDialogPpdDefaults(const QString& queueName)
{
    QList<PrintOption> defaults;
    const QByteArray queue = queueName.section(QLatin1Char('/'), 0, 0).toUtf8();
    // Qt's dialog reads the PPD through these calls; we read the same file.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const char* file = cupsGetPPD2(CUPS_HTTP_DEFAULT, queue.constData());
    if (!file) return std::nullopt;
    ppd_file_t* ppd = ppdOpenFile(file);
    // cupsGetPPD2 copies the PPD to a temporary file and ppdOpenFile reads it into memory, so the
    // copy is removed at once, whether or not parsing succeeded.
    unlink(file);
    if (!ppd) return std::nullopt;
    // Set elsewhere in the dialog, or not shown by it.
    const QStringList notOffered = {"Collate",  "Copies",   "OutputOrder",
                                    "PageRegion", "PageSize", "Duplex"};
    for (int g = 0; g < ppd->num_groups; ++g) {
        const ppd_group_t& group = ppd->groups[g];
        // Installable options describe hardware rather than job choices, and an option with fewer
        // than two choices offers nothing to pick.
        if (qstrcmp(group.name, "InstallableOptions") == 0) continue;
        for (int o = 0; o < group.num_options; ++o) {
            const ppd_option_t& option = group.options[o];
            const QString keyword = QString::fromLatin1(option.keyword);
            if (option.num_choices < 2 || notOffered.contains(keyword)) continue;
            defaults.append({keyword, QString::fromLatin1(option.defchoice)});
        }
    }
    ppdClose(ppd);
#pragma GCC diagnostic pop
    return defaults;
}

namespace {

// Whether a saved default of the queue may go into a job: only what cannot change the sheet's
// size, place, orientation or count (not the number per side, a turn, a mirror, a margin).
bool keepsTheSheet(const char* option)
{
    // What the ink goes on and how: the paper's type and tray, quality, colour, resolution and
    // where the sheet comes out. Each by its IPP name and the PPD keywords drivers give it.
    static constexpr const char* kHowPrinted[] = {
        "media-type",       "MediaType",        // paper type
        "media-source",     "InputSlot",        // paper tray
        "print-quality",    "cupsPrintQuality", // quality
        "print-color-mode", "ColorModel",       "output-mode", // colour
        "printer-resolution", "Resolution",     // resolution
        "output-bin",       "OutputBin",        // where the sheet comes out
    };
    // Compares names without regard to case.
    for (const char* name : kHowPrinted)
        if (qstricmp(option, name) == 0) return true;
    return false;
}

}  // namespace

bool submitPdfToPrinter(const QString& queueName, const QString& pdfPath, const QString& title,
                        const QPageLayout& layout, int copies, const QList<PrintOption>& chosen,
                        QString* error)
{
    // Splits "queue/instance": the instance selects the lpoptions defaults saved under it, while
    // the job itself goes to the queue.
    const QByteArray queue = queueName.section(QLatin1Char('/'), 0, 0).toUtf8();
    const QByteArray instance = queueName.section(QLatin1Char('/'), 1).toUtf8();
    cups_option_t* options = nullptr;
    int count = 0;
    // For an unknown queue cupsGetNamedDest returns null, and the job is built without saved
    // defaults.
    if (cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.constData(),
                                             instance.isEmpty() ? nullptr : instance.constData())) {
        for (int i = 0; i < dest->num_options; ++i) {
            if (keepsTheSheet(dest->options[i].name))
                count = cupsAddOption(dest->options[i].name, dest->options[i].value, count, &options);
        }
        cupsFreeDests(1, dest);
    }
    // cupsAddOption replaces a value of the same name, so each chosen option overrides a saved
    // default.
    for (const PrintOption& option : chosen) {
        // A PPD's own duplex option would win over the sides chosen.
        if (option.first == QLatin1String("sides"))
            count = cupsRemoveOption("Duplex", count, &options);
        count = cupsAddOption(option.first.toUtf8().constData(), option.second.toUtf8().constData(),
                              count, &options);
    }
    const QByteArray pageSize = cupsPageSizeOption(layout).toUtf8();
    // Zero or negative copies become 1.
    const QByteArray copyCount = QByteArray::number(std::max(1, copies));
    // PageSize, print-scaling and copies are added after the chosen options, so neither the dialog
    // nor the saved defaults can change the page's size, scaling or count.
    count = cupsAddOption("PageSize", pageSize.constData(), count, &options);
    // A queue without a paper list (no PPD) knows nothing of PageSize: the page's own size
    // goes as the job's media, or the server gives the job its default paper.
    if (!printerListsPapers(queueName)) {
        const QByteArray media = pwgCustomMedia(layout).toLatin1();
        if (!media.isEmpty()) count = cupsAddOption("media", media.constData(), count, &options);
    }
    count = cupsAddOption("print-scaling", "none", count, &options);
    count = cupsAddOption("copies", copyCount.constData(), count, &options);
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.constData(),
                                   pdfPath.toUtf8().constData(), title.toUtf8().constData(), count,
                                   options);
    // The options are freed before the result is checked; the reason for a refusal comes from
    // cupsLastErrorString.
    cupsFreeOptions(count, options);
    if (job == 0) {
        if (error) *error = QString::fromUtf8(cupsLastErrorString());
        return false;
    }
    return true;
}

}  // namespace vimago
