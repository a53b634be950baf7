// Feeds arbitrary bytes to the readers of the printouts XML file: the list of printouts and the
// load of each (as the capture program reads the file), each loaded printout drawn as its sheet
// (the bitmap page and the report page), the version and the upgrade written back (the capture
// program's upgrade from the file, the designer's on its own document).
#include "designer/printoutsfile.h"
#include "platform/printers.h"
#include "printout/photocanvas.h"
#include "printout/reportbuild.h"
#include "printout/reportpage.h"
#include "tests/fuzz/fuzzsupport.h"

#include <QPainter>

#include <pugixml.hpp>

namespace {

using namespace vimago;

// Sheets are drawn at this resolution at most: what the file sets is checked at its own, but a
// page of 600 dpi per input would keep the fuzzer on one input for a second.
constexpr int kDrawnDpi = 36;
constexpr qint64 kDrawnPixels = 4'000'000;  // and the single photo of this size at most

// The loaded printout drawn as the capture program prints it, with a small photo of its own.
void drawSheet(TPhotoCanvas& canvas)
{
    canvas.Group->PhotoFile = fuzz::workFolder().filePath(QStringLiteral("photo.bmp"));
    canvas.PrintDPI = std::min(canvas.PrintDPI, kDrawnDpi);
    const bool single = canvas.PrintDest == TPhotoCanvas::kExifOutputKind;
    if (!single || qint64(canvas.PhotoWidthPix) * canvas.PhotoHeightPix <= kDrawnPixels) {
        try {
            canvas.RenderToBitmap();
        } catch (const PrintoutError&) {
        }
    }
    if (single)
        return;
    TReport report;
    report.OnShowOwnPreview = [](TReport&) {};
    canvas.SetReport(&report);
    try {
        PrintPage(canvas, -1, QString(), 0);
        for (const auto& page : report.Pages) {
            const QSizeF mm = page->SizeMm();
            QImage target(48, 64, QImage::Format_RGB32);
            target.fill(Qt::white);
            QPainter painter(&target);
            if (mm.width() > 0 && mm.height() > 0)
                painter.scale(48 / mm.width(), 64 / mm.height());
            page->Paint(painter);
        }
    } catch (const PrintoutError&) {
    }
    canvas.SetReport(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::ensureApplication();
    QImage photo(21, 27, QImage::Format_BGR888);
    photo.fill(QColor(200, 160, 120));
    photo.save(fuzz::workFolder().filePath(QStringLiteral("photo.bmp")), "BMP");
    // No print server: the report page takes the page's own paper.
    static ScopedPrinterList none({});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::QuietMessages quiet;
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const QString path = fuzz::writeInput(QStringLiteral("VimagoPrintoutsPL.xml"), bytes);
    if (path.isEmpty())
        return 0;

    TPhotoCanvas canvas(Edition::Capture);
    canvas.ShowWarnings = false;
    canvas.XmlFileName = path;
    canvas.ListPrintouts();
    const QStringList names = canvas.PrintoutNames;
    for (qsizetype i = 0; i < names.size() && i < 4; ++i) {
        canvas.PrintoutName = names[i];
        // A value that does not convert ends the load with PrintoutError, as documented.
        try {
            canvas.LoadPrintout();
            canvas.CheckSizes();
        } catch (const PrintoutError&) {
            continue;
        }
        drawSheet(canvas);
    }
    // The same text given as text, as the designer's preview hands it over.
    canvas.ListPrintouts(QString::fromUtf8(bytes));
    canvas.XmlVersion.clear();
    try {
        canvas.UpgradeXml();
    } catch (const PrintoutError&) {
    }

    pugi::xml_document doc;
    QString error;
    if (fuzz::writeInput(QStringLiteral("VimagoPrintoutsPL.xml"), bytes).isEmpty() ||
        !LoadPrintoutsDocument(doc, path, &error))
        return 0;
    TPhotoCanvas designer(Edition::Polish, &doc);
    designer.ShowWarnings = false;
    designer.XmlFileName = path;
    designer.UpgradeXml(&doc, designer.ReadXmlVersion(&doc));
    return 0;
}
