// Feeds arbitrary bytes to the reader of the calibration report template ("VimagoKal.frf"):
// loaded, its page prepared with the calibration photo as the capture program fills it, and
// drawn small, as the preview draws it.
#include "capture/dialogs/reporttemplate.h"
#include "printout/reportpage.h"
#include "tests/fuzz/fuzzsupport.h"

#include <QImage>
#include <QPainter>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace vimago;
    fuzz::ensureApplication();
    qputenv("VIMAGO_HOME", fuzz::workFolder().path().toLocal8Bit());
    QImage photo(30, 40, QImage::Format_BGR888);
    photo.fill(Qt::darkCyan);
    photo.save(fuzz::workFolder().filePath(QStringLiteral("PhotoKal.bmp")));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vimago;
    const QString path = fuzz::writeInput(QStringLiteral("VimagoKal.frf"), fuzz::bytesOf(data, size));
    if (path.isEmpty())
        return 0;
    TReport report;
    report.Title = QStringLiteral("Kalibracja drukarki");
    try {
        const TReportTemplate sheet = TReportTemplate::Load(path);
        sheet.Prepare(report, [](const QString& name, QString& value) {
            if (name == QLatin1String("fotoKal"))
                value = QStringLiteral("PhotoKal.bmp");
            else if (name == QLatin1String("foto1"))
                value = QStringLiteral("/nonexistent/x.bmp");
        });
    } catch (const EFOpenError&) {
        return 0;
    }
    for (const auto& page : report.Pages) {
        page->PageLayout();
        const QSizeF mm = page->SizeMm();
        QImage target(64, 96, QImage::Format_RGB32);
        target.fill(Qt::white);
        QPainter painter(&target);
        if (mm.width() > 0 && mm.height() > 0)
            painter.scale(64 / mm.width(), 96 / mm.height());
        page->Paint(painter);
    }
    return 0;
}
