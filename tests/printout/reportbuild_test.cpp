/*
 * Tests PrintPage, which turns a capture canvas and its group's settings into a report page
 * holding a footer memo, one picture per photo copy and the cut markers. The ReportBuild fixture
 * gives each test a canvas wired to a report, a saved red photo, a recording message service and a
 * fake printer list. It counts calls to the report's own preview window instead of opening one.
 * Tests read the built objects back by kind and bounds. Two tests also print the sheet, to PDF or
 * through a test print server, and measure it on the rendered page.
 */
#include "printout/reportbuild.h"
#include "printout/reportpreview.h"
#include "printout/reportprinter.h"
#include "platform/messages.h"
#include "platform/printers.h"
#include "tests/printout/memofit.h"
#include "tests/printout/reportpdf_test.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QTemporaryDir>

using namespace vimago;
using namespace vimago::test;

namespace {

// Compared as one value, so a failing check prints all four numbers through the operator<< below.
struct Bounds {
    int left, top, width, height;
    bool operator==(const Bounds&) const = default;
};

Bounds boundsOf(const TReportView& v) { return {v.Left, v.Top, v.Width, v.Height}; }

std::ostream& operator<<(std::ostream& os, const Bounds& b)
{
    return os << "(" << b.left << ", " << b.top << ", " << b.width << " x " << b.height << ")";
}

// The capture program's canvas with its report; the report's own preview window is replaced
// by a counter.
class ReportBuild : public ::testing::Test {
protected:
    void SetUp() override
    {
        canvas.Report = &report;
        canvas.PrintoutName = QStringLiteral("Paszport");
        canvas.Group->FooterText = QStringLiteral("Studio Foto, ul. Długa 1");
        // Counts calls to the report's own preview instead of opening a window; shown tells
        // whether a build got as far as showing.
        report.OnShowOwnPreview = [this](TReport&) { ++shown; };
        // At 35 x 45 mm a 350 x 450 photo enters the report unscaled, as
        // DefaultSheetObjectsInOrder checks.
        usePhoto(350, 450);
    }

    void usePhoto(int width, int height)
    {
        QImage photo(width, height, QImage::Format_BGR888);
        photo.fill(QColor(230, 20, 20));
        // One file name per size, so a later size never reuses an earlier file.
        const QString path = dir.filePath(QStringLiteral("photo%1x%2.bmp").arg(width).arg(height));
        ASSERT_TRUE(photo.save(path, "BMP"));
        canvas.Group->PhotoFile = path;
    }

    // The first page; at() throws if the build left no page.
    const TReportPage& page() const { return *report.Pages.at(0); }

    template <class T>
    std::vector<const T*> objectsOf(TReportObjectKind kind) const
    {
        std::vector<const T*> list;
        for (const auto& o : page().Objects) {
            // The static_cast relies on Kind to tell the object's real type.
            if (o->Kind() == kind) list.push_back(static_cast<const T*>(o.get()));
        }
        return list;
    }

    QTemporaryDir dir;
    RecordingMessages messages;
    // Declared after messages, which it points at, so it is constructed after messages and
    // destroyed before them.
    ScopedMessageService scopedMessages{&messages};
    // Optional, so a test can reset it and see the machine's own queues.
    std::optional<ScopedPrinterList> printers{std::in_place,
                                              QList<PrinterEntry>{{"Office_Laser", "Office laser"}}};
    TPhotoCanvas canvas{Edition::Capture};
    TReport report;
    int shown = 0;
};

}  // namespace

// Each edition's own footer is whole in the footer's box at 600 dpi, in the footer's font and
// in the wider DejaVu Sans a desktop without that font draws instead.
TEST_F(ReportBuild, EditionFooterIsWholeInItsBox)
{
    for (Edition edition : {Edition::Capture, Edition::English, Edition::French, Edition::Polish}) {
        // Each edition builds on its own canvas, but into the fixture's report, with the same
        // photo and printout name.
        TPhotoCanvas own(edition);
        own.Report = &report;
        own.PrintoutName = canvas.PrintoutName;
        own.Group->PhotoFile = canvas.Group->PhotoFile;
        ASSERT_EQ(PrintPage(own, -1, QString(), 0), 0);
        // The footer is the first object built.
        const auto& memo = static_cast<const TReportMemo&>(*page().Objects.at(0));
        ASSERT_EQ(memo.Kind(), TReportObjectKind::Memo);
        EXPECT_FALSE(memo.Lines.join(QString()).trimmed().isEmpty());
        test::expectMemoFits(memo);
    }
}

TEST_F(ReportBuild, DefaultSheetObjectsInOrder)
{
    // -1, no printer name and orientation 0, as in most tests here; the build is expected to
    // return 0.
    ASSERT_EQ(PrintPage(canvas, -1, QString(), 0), 0);
    // The finished build shows the report's own preview once.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(report.Title, "Paszport");
    ASSERT_EQ(report.Pages.size(), 1u);
    // 1000 x 1500 tenths of a millimetre: the 100 x 150 mm sheet.
    EXPECT_EQ(page().PaperSize, 256);
    EXPECT_EQ(page().Width, 1000);
    EXPECT_EQ(page().Height, 1500);
    EXPECT_EQ(page().Orientation, 0);

    const auto& objects = page().Objects;
    ASSERT_FALSE(objects.empty());
    ASSERT_EQ(objects[0]->Kind(), TReportObjectKind::Memo);
    const auto& footer = static_cast<const TReportMemo&>(*objects[0]);
    EXPECT_EQ(boundsOf(footer), (Bounds{18, 7, 324, 14}));
    EXPECT_EQ(footer.Lines, QStringList{"Studio Foto, ul. Długa 1"});
    EXPECT_EQ(footer.FontSize, 8);
    EXPECT_EQ(footer.FontColor, 0x808080u);
    // The footer draws no frame side, though its frame keeps a width and a colour.
    EXPECT_FALSE(footer.Frame.AnySide());
    EXPECT_EQ(footer.Frame.Width, 0.2);
    EXPECT_EQ(footer.Frame.Color, 0xC0C0C0u);

    // Per column, then row: the picture, then that cell's marker lines. Beside a cell: the
    // outer margin of the first and last column and the gap after it; above or below it: the
    // margin over the first row, the margin under the last one and the gap after it.
    struct Cell {
        Bounds bounds;
        std::size_t markers;
    };
    // Divided by 3.6 these put the columns at 12.5 and 52.5 mm and the rows at 27.5 and 77.5 mm,
    // each cell 35 x 45 mm.
    const std::vector<Cell> cells = {{{45, 99, 126, 162}, 8}, {{45, 279, 126, 162}, 6},
                                     {{189, 99, 126, 162}, 6}, {{189, 279, 126, 162}, 4}};
    // The footer, four pictures and 8 + 6 + 6 + 4 = 24 markers make 29 objects.
    ASSERT_EQ(objects.size(), 1u + 4 + 8 + 6 + 6 + 4);
    std::size_t at = 1;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const auto& o = *objects[at++];
        ASSERT_EQ(o.Kind(), TReportObjectKind::Picture) << i;
        const auto& picture = static_cast<const TReportPicture&>(o);
        EXPECT_EQ(boundsOf(picture), cells[i].bounds);
        EXPECT_TRUE(picture.Stretched);
        EXPECT_FALSE(picture.KeepRatio);
        EXPECT_EQ(picture.Picture.size(), QSize(350, 450));
        EXPECT_TRUE(picture.Frame.Left && picture.Frame.Top && picture.Frame.Right &&
                    picture.Frame.Bottom);
        EXPECT_EQ(picture.Frame.Width, 0.2);
        EXPECT_EQ(picture.Frame.Color, 0xE8E8E8u);
        for (std::size_t k = 0; k < cells[i].markers; ++k) {
            ASSERT_EQ(objects[at++]->Kind(), TReportObjectKind::Line) << i << "/" << k;
        }
    }
    // The first cell's first marker: (0, 27.5) to (12, 27.5) mm.
    const auto& first = static_cast<const TReportLine&>(*objects[2]);
    // 43 / 3.6 is about 11.9 mm, ending short of the photo's edge at 12.5 mm.
    EXPECT_EQ(boundsOf(first), (Bounds{0, 99, 43, 0}));
    EXPECT_EQ(first.Frame.Width, 0.2);
    // A good build shows no message to the operator.
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ReportBuild, FinePhotoIsReducedTo600Dpi)
{
    // 35 mm at 600 dpi is 35 / 25.4 * 600 = 826.8, rounded to 827, and 45 mm gives 1063. The 1400
    // x 1800 photo is reduced to that; the 1000 x 1286 photo is expected at its own size.
    struct Case {
        QSize photo;
        QSize inReport;
    } cases[] = {{{1400, 1800}, {827, 1063}}, {{1000, 1286}, {1000, 1286}}};
    for (const Case& c : cases) {
        usePhoto(c.photo.width(), c.photo.height());
        PrintPage(canvas, -1, QString(), 0);
        const auto pictures = objectsOf<TReportPicture>(TReportObjectKind::Picture);
        ASSERT_EQ(pictures.size(), 4u);
        // All four copies carry the same image.
        for (const TReportPicture* p : pictures) EXPECT_EQ(p->Picture.size(), c.inReport) << c.photo.width();
    }
}

TEST_F(ReportBuild, FooterLeftOut)
{
    struct Case {
        const char* what;
        QString footer;
        double pageHeight;
        std::uint8_t dest;
    } cases[] = {
        {"blanks", QStringLiteral("   "), 150, 0},
        {"blanks and control characters", QStringLiteral(" \t\r\n\x01 "), 150, 0},
        {"top offset of exactly 7 mm", QStringLiteral("Studio"), 109, 0},
        {"output kind 4", QStringLiteral("Studio"), 150, 4},
    };
    // Every case leaves the footer out yet keeps the four pictures, whether by blank or
    // control-character text, a page height of 109 or output kind 4.
    canvas.PhotoWidthPix = 480;
    canvas.PhotoHeightPix = 615;
    for (const Case& c : cases) {
        canvas.Group->FooterText = c.footer;
        canvas.PageHeight = c.pageHeight;
        canvas.PrintDest = c.dest;
        PrintPage(canvas, -1, QString(), 0);
        EXPECT_TRUE(objectsOf<TReportMemo>(TReportObjectKind::Memo).empty()) << c.what;
        EXPECT_EQ(objectsOf<TReportPicture>(TReportObjectKind::Picture).size(), 4u) << c.what;
    }
}

TEST_F(ReportBuild, PrinterAndPaperChoice)
{
    // Each case gives the installed queues, the name asked for, the paper code passed, the paper
    // code expected and the queue that must become current.
    struct Case {
        const char* what;
        QList<PrinterEntry> installed;
        QString name;
        int code;
        int paper;
        QString current;
    } cases[] = {
        {"named printer, no code", {{"DP-DS620", ""}}, "", -1, 186, "DP-DS620"},
        {"chosen by another case", {{"Office", ""}, {"DP-DS620", ""}}, "dp-ds620", -1, 186, "DP-DS620"},
        {"by description", {{"Office", ""}, {"Canon_SELPHY_CP910", "Canon SELPHY CP910"}},
         "CANON SELPHY CP910", -1, 264, "Canon_SELPHY_CP910"},
        {"MITSUBISHI", {{"MITSUBISHI_CPD90D", "MITSUBISHI CPD90D"}}, "", -1, 501, "MITSUBISHI_CPD90D"},
        {"other printer", {{"Office", ""}}, "", -1, 256, "Office"},
        {"code kept", {{"DP-DS620", ""}}, "", 9, 9, "DP-DS620"},
        {"not installed", {{"Office", ""}, {"DP-DS620", ""}}, "Kodak 6800", -1, 256, "Office"},
        {"no printer at all", {}, "DP-DS620", -1, 256, ""},
    };
    for (const Case& c : cases) {
        // The installed list holds only for this case.
        ScopedPrinterList list(c.installed);
        // Orientation 1 is passed; whatever paper is chosen, the page stays 1000 x 1500 with that
        // orientation.
        PrintPage(canvas, c.code, c.name, 1);
        EXPECT_EQ(page().PaperSize, c.paper) << c.what;
        EXPECT_EQ(page().Width, 1000) << c.what;
        EXPECT_EQ(page().Height, 1500) << c.what;
        EXPECT_EQ(page().Orientation, 1) << c.what;
        // A name matches a queue or a description in any case. An empty or uninstalled name falls
        // to the first installed queue, and with none installed no queue is current. A given code
        // such as 9 is kept as the paper.
        EXPECT_EQ(currentPrinter().queueName, c.current) << c.what;
    }
}

TEST_F(ReportBuild, FramesAndMarkersOff)
{
    // With frames off the pictures draw no frame side, but all 24 markers stay.
    canvas.Group->Frames = false;
    PrintPage(canvas, -1, QString(), 0);
    for (const TReportPicture* p : objectsOf<TReportPicture>(TReportObjectKind::Picture)) {
        EXPECT_FALSE(p->Frame.AnySide());
    }
    EXPECT_EQ(objectsOf<TReportLine>(TReportObjectKind::Line).size(), 24u);

    // Frames stay off as well, so only the footer and four pictures remain.
    canvas.Group->Markers = false;
    PrintPage(canvas, -1, QString(), 0);
    EXPECT_TRUE(objectsOf<TReportLine>(TReportObjectKind::Line).empty());
    EXPECT_EQ(page().Objects.size(), 5u);
}

TEST_F(ReportBuild, SegmentsOffThePageAreNotAdded)
{
    TReportPage p;
    // Coordinates are in millimetres. A segment wholly left of the page returns -1 and adds
    // nothing.
    EXPECT_EQ(AddReportLine(*canvas.Group, p, -3, 10, -1, 10), -1);
    // Wholly below the page, from 151 mm down.
    EXPECT_EQ(AddReportLine(*canvas.Group, p, 10, 151, 10, 160), -1);
    EXPECT_TRUE(p.Objects.empty());
    // Given right to left, the segment is put in order and cut at the page's right edge, so 90 to
    // 120 mm becomes 90 to 100 mm. Its bounds are 90 and 10 mm times 3.6, that is 324 and 36; the
    // return is the new object's index.
    ASSERT_EQ(AddReportLine(*canvas.Group, p, 120, 27.5, 90, 27.5), 0);  // ordered and clipped
    EXPECT_EQ(boundsOf(*p.Objects[0]), (Bounds{324, 99, 36, 0}));
}

TEST_F(ReportBuild, PhotoThatCannotBeLoaded)
{
    canvas.Group->PhotoFile = dir.filePath("missing.bmp");
    EXPECT_THROW(PrintPage(canvas, -1, QString(), 0), PrintoutError);
    ASSERT_EQ(report.Pages.size(), 1u) << "the report keeps the empty page";
    EXPECT_TRUE(page().Objects.empty());
    EXPECT_EQ(shown, 0) << "and is not shown";

    // A file that is not an image fails the same way.
    writeFile(dir.filePath("text.bmp"), "not a picture");
    canvas.Group->PhotoFile = dir.filePath("text.bmp");
    EXPECT_THROW(PrintPage(canvas, -1, QString(), 0), PrintoutError);
    EXPECT_EQ(shown, 0);

    // With no report to build into, PrintPage still throws PrintoutError.
    canvas.Report = nullptr;
    EXPECT_THROW(PrintPage(canvas, -1, QString(), 0), PrintoutError);
}

TEST_F(ReportBuild, EmbeddedPreviewShowsTheWholePage)
{
    TReportPreview preview;
    preview.resize(300, 400);
    preview.show();
    // The attached preview shows the page, so the report's own window is not opened.
    report.Preview = &preview;
    PrintPage(canvas, -1, QString(), 0);
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(preview.IsWholePage());
    EXPECT_EQ(preview.PageCount(), 1);
}

namespace {

// The default sheet on the rendered page: four copies and the marker lines at their places.
void expectDefaultSheet(const QString& pdf)
{
    const auto size = pdfPageSize(pdf);
    ASSERT_TRUE(size);
    EXPECT_NEAR(size->width(), 283.46, 0.1);
    EXPECT_NEAR(size->height(), 425.2, 0.1);
    const QImage page = renderPdfPage(pdf);
    ASSERT_FALSE(page.isNull());
    // The copies sit 40 mm apart across and 50 mm apart down.
    const double left[] = {12.5, 52.5}, top[] = {27.5, 77.5};
    for (double x : left) {
        for (double y : top) {
            // Each search area starts 3 mm before its copy and spans 41 x 51 mm. The next copy
            // starts 5 mm beyond this one's edge, so only one copy falls in the area.
            const QRect area(int(x * 10) - 30, int(y * 10) - 30, 410, 510);
            expectBoxAtMm(boxOf(page, isReddish, area), QRectF(x, y, 35, 45), "photo copy");
        }
    }
    // Left margin marker at the first row's top: 0 to 12 mm; gap marker: 48 to 52 mm;
    // below the grid at x = 12.5 mm: 123 to 150 mm.
    const QRect margin = boxOf(page, isDark, QRect(0, 265, 123, 20));
    ASSERT_FALSE(margin.isNull());
    EXPECT_LE(margin.left(), 1);
    EXPECT_NEAR(margin.right() + 1, 120, 1.01);
    EXPECT_NEAR(margin.center().y(), 275, 1.01);
    // The marker between columns runs from 48 to 52 mm, 0.5 mm clear of photos that end at 47.5 mm
    // and start at 52.5 mm.
    const QRect gap = boxOf(page, isDark, QRect(476, 265, 48, 20));
    ASSERT_FALSE(gap.isNull());
    EXPECT_NEAR(gap.left(), 480, 1.01);
    EXPECT_NEAR(gap.right() + 1, 520, 1.01);
    // Starts at 123 mm, 0.5 mm below the second row's bottom at 77.5 + 45 = 122.5 mm.
    const QRect below = boxOf(page, isDark, QRect(110, 1226, 30, 274));
    ASSERT_FALSE(below.isNull());
    EXPECT_NEAR(below.top(), 1230, 1.01);
    EXPECT_NEAR(below.center().x(), 125, 1.01);
}

}  // namespace

TEST_F(ReportBuild, DefaultSheetPrintedToPdf)
{
    if (!havePoppler()) GTEST_SKIP() << "pdfinfo/pdftoppm (poppler-utils) not installed";
    PrintPage(canvas, -1, QString(), 0);
    const QString pdf = dir.filePath("sheet.pdf");
    QString error;
    ASSERT_TRUE(PrintReportToPdf(report, pdf, &error)) << error.toStdString();
    expectDefaultSheet(pdf);
}

TEST_F(ReportBuild, DefaultSheetPrintedThroughTheQueue)
{
    const auto server = testPrintServer();
    if (!server) GTEST_SKIP() << "no test print server (scripts/cups-test-server start)";
    ASSERT_TRUE(havePoppler());
    // Dropping the fake printer list lets PrintPage find the server's real queue.
    printers.reset();  // the server's own queues from here on
    canvas.PrintoutName = QStringLiteral("QueueDefaultSheet");
    ASSERT_EQ(PrintPage(canvas, -1, server->queue, 0), 0);
    EXPECT_EQ(currentPrinter().queueName, server->queue);
    const QStringList before = pdfFilesIn(server->outputDir);
    QString error;
    // No name is given, so the job goes to the queue PrintPage made current, as the PDF arriving
    // in that queue's output folder confirms.
    ASSERT_TRUE(PrintReportToPrinter(report, QString(), &error)) << error.toStdString();
    // Matched by the printout name, which the build made the report's title.
    const QString pdf = waitForNewPdf(server->outputDir, before, canvas.PrintoutName);
    ASSERT_FALSE(pdf.isEmpty()) << "nothing arrived in " << server->outputDir.toStdString();
    expectDefaultSheet(pdf);
}
