#pragma once
// Checks of printed PDF pages with poppler's tools: the page size from pdfinfo, and a
// rendering by pdftoppm at 10 pixels per millimetre in which the photos and lines are found.
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QRect>
#include <QRegularExpression>
#include <QSizeF>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <optional>

namespace vimago::test {

constexpr int kRenderDpi = 254;  // 10 pixels per millimetre

inline bool havePoppler() { return haveTool("pdfinfo") && haveTool("pdftoppm"); }

// Page size in points of the first page; nullopt when pdfinfo fails.
inline std::optional<QSizeF> pdfPageSize(const QString& pdf)
{
    QByteArray out;
    if (runTool("pdfinfo", {pdf}, &out) != 0) return std::nullopt;
    const QRegularExpression re(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"));
    const auto m = re.match(QString::fromUtf8(out));
    if (!m.hasMatch()) return std::nullopt;
    return QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
}

inline int pdfPageCount(const QString& pdf)
{
    QByteArray out;
    if (runTool("pdfinfo", {pdf}, &out) != 0) return -1;
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(out));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The first page rendered at kRenderDpi; a null image when pdftoppm fails.
inline QImage renderPdfPage(const QString& pdf)
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    if (runTool("pdftoppm", {"-r", QString::number(kRenderDpi), "-f", "1", "-l", "1", "-png",
                             "-singlefile", pdf, prefix}) != 0) {
        return QImage();
    }
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// Bounding box of the pixels for which `match` holds.
inline QRect boxOf(const QImage& image, const std::function<bool(QRgb)>& match,
                   const QRect& within = QRect())
{
    const QRect area = within.isNull() ? image.rect() : within.intersected(image.rect());
    int l = INT_MAX, t = INT_MAX, r = -1, b = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!match(line[x])) continue;
            l = std::min(l, x);
            r = std::max(r, x);
            t = std::min(t, y);
            b = std::max(b, y);
        }
    }
    return r < 0 ? QRect() : QRect(QPoint(l, t), QPoint(r, b));
}

inline bool isReddish(QRgb c) { return qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90; }
inline bool isDark(QRgb c) { return qGray(c) < 128; }

// Expects the rectangle, in millimetres, to be the box found (pixel edges within one pixel).
inline void expectBoxAtMm(const QRect& box, const QRectF& mm, const char* what)
{
    ASSERT_FALSE(box.isNull()) << what << ": not found";
    const double px = kRenderDpi / 25.4;
    EXPECT_NEAR(box.left(), mm.left() * px, 1.01) << what;
    EXPECT_NEAR(box.top(), mm.top() * px, 1.01) << what;
    EXPECT_NEAR(box.right() + 1, mm.right() * px, 1.01) << what;
    EXPECT_NEAR(box.bottom() + 1, mm.bottom() * px, 1.01) << what;
}

// The test print server started by scripts/cups-test-server: the PDF queue, the output folder
// of its queues, the photo queue whose PPD offers a photo printer's options, and the plain
// queue without a PPD (as a driverless printer's).
struct PrintServer {
    QString queue;
    QString outputDir;
    QString photoQueue;
    QString plainQueue;
};
inline std::optional<PrintServer> testPrintServer()
{
    PrintServer s{qEnvironmentVariable("VIMAGO_TEST_PDF_QUEUE"),
                  qEnvironmentVariable("VIMAGO_TEST_PDF_DIR"),
                  qEnvironmentVariable("VIMAGO_TEST_PHOTO_QUEUE"),
                  qEnvironmentVariable("VIMAGO_TEST_PLAIN_QUEUE")};
    if (qEnvironmentVariable("CUPS_SERVER").isEmpty() || s.queue.isEmpty() ||
        s.outputDir.isEmpty()) {
        return std::nullopt;
    }
    return s;
}

inline QStringList pdfFilesIn(const QString& dir)
{
    return QDir(dir).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
}

// Waits for a PDF not in `before` whose name holds `title` (cups-pdf names its files after the
// job title) to appear and to be complete (pdfinfo reads it). Tests printing at the same time
// give their jobs titles of their own, so none takes another's file.
inline QString waitForNewPdf(const QString& dir, const QStringList& before, const QString& title,
                             int timeoutMs = 90000)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        for (const QString& name : pdfFilesIn(dir)) {
            if (before.contains(name) || !name.contains(title)) continue;
            const QString path = QDir(dir).filePath(name);
            if (pdfPageSize(path)) return path;
        }
        QThread::msleep(200);
    }
    return QString();
}

}  // namespace vimago::test
