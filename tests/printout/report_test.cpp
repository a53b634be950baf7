/*
 * Tests the report model, its printing and its preview. buildSheet lays out one 100 x 150 mm page
 * with a red photo, a grey footer and two cut markers. The printing tests write that page to PDF
 * or send it to a test print server's queue, and expectSheet then renders the result with
 * poppler's tools and measures where the photo, the markers and the footer land. Other tests drive
 * the print dialog from a timer, because the dialog's modal loop blocks the test, and check that
 * texts and error messages come from the language file in force. Tests that need poppler or the
 * print server skip when these are absent.
 */
#include "common/langfile.h"
#include "platform/inifile.h"
#include "platform/messages.h"
#include "printout/photocanvas.h"
#include "printout/reportbuild.h"
#include "printout/reportpage.h"
#include "printout/reportpdfbox.h"
#include "printout/reportpreview.h"
#include "printout/reportprinter.h"
#include "printout/reporttexts.h"
#include "platform/printers.h"
#include "tests/printout/reportpdf_test.h"
#include "tests/support/printjobs.h"
#include "tests/support/windowpointer.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

using namespace vimago;
using namespace vimago::test;

namespace {

// Converts a size in millimetres to whole tenths of a millimetre so that sizes compare without
// float noise: 101.6 x 152.4 mm becomes 1016 x 1524.
QSize roundedMm(const QSizeF& s) { return QSize(qRound(s.width() * 10), qRound(s.height() * 10)); }

// A 100 x 150 mm sheet with one red photo 35 x 45 mm at (12.5, 27.5), a cut marker from the
// left edge to 0.5 mm before the photo at its top, and a vertical one above it.
void buildSheet(TReport& report)
{
    // Clear comes first so the sheet is the only page, even when the report was used before.
    report.Clear();
    report.Title = QStringLiteral("Paszport");
    TReportPage& page = report.AddPage();
    // Width and height are in tenths of a millimetre; orientation 0 keeps them as given, as the
    // paper cases below show.
    page.ChangePaper(paper::Custom, 1000, 1500, 0);

    TReportMemo& footer = page.Add<TReportMemo>();
    // In millimetres this is 5 mm from the left, about 1.9 mm down, 90 mm wide and 3.9 mm high
    // (18, 7, 324 and 14 divided by 3.6).
    footer.SetBounds(18, 7, 324, 14);
    footer.Lines = {QStringLiteral("Studio")};
    footer.FontSize = 8;
    footer.FontColor = 0x808080;

    // 70 x 90 pixels matches the photo's 35 : 45 shape; the red fill is what isReddish finds on
    // the rendered page.
    QImage photo(70, 90, QImage::Format_BGR888);
    photo.fill(QColor(230, 20, 20));
    TReportPicture& picture = page.Add<TReportPicture>();
    // Bounds are in units of which 3.6 make a millimetre: 45, 99, 126 and 162 give 12.5, 27.5, 35
    // and 45 mm.
    picture.SetBounds(45, 99, 126, 162);
    picture.Picture = photo;
    // Stretched without KeepRatio fills the whole box, so the red area is expected at exactly 35 x
    // 45 mm.
    picture.Stretched = true;
    picture.KeepRatio = false;
    picture.Frame.SetAll(true);
    picture.Frame.Width = 0.2;
    picture.Frame.Color = 0xE8E8E8;

    TReportLine& across = page.Add<TReportLine>();  // (0, 27.5) to (12, 27.5)
    // A height of 0 makes a horizontal line. Its 43 units are about 11.9 mm, so the line stops
    // short of the photo's left edge at 12.5 mm.
    across.SetBounds(0, 99, 43, 0);
    across.Frame.Width = 0.2;
    TReportLine& down = page.Add<TReportLine>();  // (12.5, 0) to (12.5, 27)
    // A width of 0 makes a vertical line at 45 units (12.5 mm). It ends at 97 units, about 26.9
    // mm, just above the photo's top at 27.5 mm.
    down.SetBounds(45, 0, 0, 97);
    down.Frame.Width = 0.2;
}

// The sheet of buildSheet at its true size on the rendered page.
void expectSheet(const QString& pdf)
{
    QByteArray complaints;
    // Anything pdfinfo writes into complaints fails the check that the file is sound.
    runTool("pdfinfo", {pdf}, nullptr, &complaints);
    EXPECT_TRUE(complaints.isEmpty()) << "a sound PDF: " << complaints.toStdString();
    const auto size = pdfPageSize(pdf);
    ASSERT_TRUE(size) << pdf.toStdString();
    // 100 mm and 150 mm in points: 100 / 25.4 * 72 = 283.46 and 150 / 25.4 * 72 = 425.2.
    EXPECT_NEAR(size->width(), 283.46, 0.1);
    EXPECT_NEAR(size->height(), 425.2, 0.1);
    const QImage page = renderPdfPage(pdf);
    ASSERT_FALSE(page.isNull());
    // The page renders at ten pixels per millimetre, so every pixel number below is in tenths of a
    // millimetre.
    ASSERT_NEAR(page.width(), 1000, 1);
    ASSERT_NEAR(page.height(), 1500, 1);
    expectBoxAtMm(boxOf(page, isReddish), QRectF(12.5, 27.5, 35, 45), "photo");
    // Lines: their length along the page, their place across it within a pixel.
    const QRect across = boxOf(page, isDark, QRect(0, 260, 124, 30));
    // The search strip covers only 26 to 29 mm down and the first 12.4 mm across. This keeps the
    // vertical marker at 12.5 mm and the photo out of the box.
    ASSERT_FALSE(across.isNull()) << "horizontal marker";
    EXPECT_LE(across.left(), 1);
    // 120 pixels is the line's 12 mm end, checked with one pixel of slack.
    EXPECT_NEAR(across.right() + 1, 120, 1.01);
    EXPECT_NEAR(across.center().y(), 275, 1.01);
    // The strip runs 11 to 14 mm across and stops at 27.2 mm down, above the photo's top, so only
    // the vertical marker falls in it.
    const QRect down = boxOf(page, isDark, QRect(110, 0, 30, 272));
    ASSERT_FALSE(down.isNull()) << "vertical marker";
    EXPECT_LE(down.top(), 1);
    // 270 pixels is 27 mm. The drawn end at 97 / 3.6 = 26.94 mm, which is 269.4 pixels, falls
    // within the 1.51 pixel slack.
    EXPECT_NEAR(down.bottom() + 1, 270, 1.51);
    EXPECT_NEAR(down.center().x(), 125, 1.01);
    // The footer's grey text lies in its box (5, 2) - (95, 6) mm (looked for left of the
    // vertical marker at 12.5 mm).
    const QRect text = boxOf(page, [](QRgb c) { return qGray(c) < 200; }, QRect(0, 0, 118, 100));
    ASSERT_FALSE(text.isNull()) << "footer";
    // 49 pixels is the box's 5 mm left edge less a pixel. Top 19 and bottom 61 hold the text to
    // the box's 1.94 to 5.83 mm, with a few pixels of slack.
    EXPECT_GE(text.left(), 49);
    EXPECT_GE(text.top(), 19);
    EXPECT_LE(text.bottom(), 61);
}

}  // namespace

TEST(ReportPage, PaperFollowsCodeSizeAndOrientation)
{
    // Each case gives the code, size and orientation passed to ChangePaper and the size SizeMm
    // must report, in tenths of a millimetre.
    struct Case {
        int code, width, height, orientation;
        QSize drawnTenths;
    } cases[] = {
        {paper::Custom, 1000, 1500, 0, {1000, 1500}},
        {paper::Custom, 1000, 1500, 1, {1500, 1000}},
        {paper::Custom, 1500, 1000, 0, {1500, 1000}},  // given wider than high
        {paper::Custom, 1500, 1000, 1, {1000, 1500}},
        {9, 1000, 1500, 0, {2100, 2970}},  // a known code is its own paper
        {9, 1000, 1500, 1, {2970, 2100}},
        {paper::DnpPR4x6, 1000, 1500, 0, {1016, 1524}},
        {12345, 1000, 1500, 0, {1000, 1500}},  // unknown to us: the page's own size
    };
    // Orientation 1 swaps width and height whatever shape the given size has. Code 9 ignores the
    // given size for 210 x 297 mm, DnpPR4x6 gives 101.6 x 152.4 mm, and the unknown 12345 falls
    // back to the size given.
    for (const Case& c : cases) {
        // A fresh page for each case, so no earlier case's paper carries over.
        TReportPage page;
        page.ChangePaper(c.code, c.width, c.height, c.orientation);
        EXPECT_EQ(roundedMm(page.SizeMm()), c.drawnTenths)
            << c.code << " " << c.width << "x" << c.height << " o" << c.orientation;
    }
}

TEST(ReportPage, ObjectsKeepOrderAndBounds)
{
    TReport report;
    buildSheet(report);
    ASSERT_EQ(report.Pages.size(), 1u);
    const auto& objects = report.Pages[0]->Objects;
    // Objects keeps the order of adding: footer memo, picture, then the two lines.
    ASSERT_EQ(objects.size(), 4u);
    EXPECT_EQ(objects[0]->Kind(), TReportObjectKind::Memo);
    EXPECT_EQ(objects[1]->Kind(), TReportObjectKind::Picture);
    EXPECT_EQ(objects[2]->Kind(), TReportObjectKind::Line);
    // BoundsMm divides by 3.6, so 45 gives 12.5 mm and 126 gives 35 mm.
    const QRectF mm = objects[1]->BoundsMm();
    EXPECT_DOUBLE_EQ(mm.left(), 12.5);
    EXPECT_DOUBLE_EQ(mm.width(), 35.0);
    // Clear drops every page, so the report can be built again from nothing.
    report.Clear();
    EXPECT_TRUE(report.Pages.empty());
}

TEST(ReportPrinting, PdfFileHoldsThePageAtItsTrueSize)
{
    if (!havePoppler()) GTEST_SKIP() << "pdfinfo/pdftoppm (poppler-utils) not installed";
    TReport report;
    buildSheet(report);
    // QTemporaryDir removes the folder and the PDF when the test ends.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
    QString error;
    ASSERT_TRUE(PrintReportToPdf(report, pdf, &error)) << error.toStdString();
    // No file with ".part" added to the name may be left beside the finished PDF.
    EXPECT_FALSE(QFileInfo::exists(pdf + ".part"));
    EXPECT_EQ(pdfPageCount(pdf), 1);
    expectSheet(pdf);
}

TEST(ReportPrinting, FailuresAreReportedAndKeepTheOldFile)
{
    TReport empty;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("old.pdf"));
    // A file already at the target path; its content must survive the failed print of the pageless
    // report.
    writeFile(pdf, "old");
    QString error;
    EXPECT_FALSE(PrintReportToPdf(empty, pdf, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readFile(pdf), QByteArray("old"));

    TReport report;
    buildSheet(report);
    error.clear();
    // A folder that does not exist cannot take the file, so the call fails with an error.
    EXPECT_FALSE(PrintReportToPdf(report, dir.filePath("no/such/folder/x.pdf"), &error));
    EXPECT_FALSE(error.isEmpty());

    // No printer is installed for the rest of the test, so printing fails both with no name and
    // with a named queue.
    ScopedPrinterList none({});
    error.clear();
    EXPECT_FALSE(PrintReportToPrinter(report, QString(), &error));
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    EXPECT_FALSE(PrintReportToPrinter(report, QStringLiteral("Kodak 6800"), &error));
    // The missing printer's name must appear in the message, so the operator knows which printer
    // was asked for.
    EXPECT_TRUE(error.contains("Kodak 6800")) << error.toStdString();
}

// What a failed print says is in the language in force, as the operator reads it in the box.
TEST(ReportPrinting, FailuresAreToldInTheLanguageInForce)
{
    // A program folder holding the four language files; each file is read back below to learn the
    // texts to expect.
    ProgramFolder folder({"Polish.ini", "English.ini", "French.ini", "Dutch.ini"});
    TReport report;
    buildSheet(report);
    ScopedPrinterList none({});
    for (const char* language : kLanguages) {
        SCOPED_TRACE(language);
        // OpenLanguageFile puts this language in force for the error texts.
        ASSERT_TRUE(OpenLanguageFile(QString::fromLatin1(language)));
        const IniDocument file = IniDocument::load(folder.file(language));
        // A key missing from the file reads as an empty string.
        const auto misc = [&](const char* key) { return file.value("Misc", key).value_or(QString()); };
        QString error;
        EXPECT_FALSE(PrintReportToPrinter(report, QStringLiteral("Kodak 6800"), &error));
        // The file's text with %1 filled in with the printer name.
        EXPECT_EQ(error, misc("PrinterNotInstalled").arg(QStringLiteral("Kodak 6800")));
        EXPECT_FALSE(PrintReportToPrinter(report, QString(), &error));
        EXPECT_EQ(error, misc("NoPrinterInstalled"));
        EXPECT_FALSE(PrintReportToPdf(TReport(), folder.file("sheet.pdf"), &error));
        EXPECT_EQ(error, misc("ReportHasNoPage"));
        // Each text must be non-empty. Otherwise a key missing from the file would let the
        // equalities above pass on two empty strings.
        for (const QString& text : {misc("PrinterNotInstalled"), misc("NoPrinterInstalled"), misc("ReportHasNoPage")})
            EXPECT_FALSE(text.isEmpty());
    }
    // Leaves no language file in force for later tests, such as the preview test that expects the
    // built-in Polish tooltips.
    OpenLanguageFile(QString());
}

TEST(ReportPrinting, PageBoxFixRefusesFilesItDoesNotKnow)
{
    QTemporaryDir dir;
    const QString notPdf = dir.filePath("x.pdf");
    // A file that starts like a PDF and has a MediaBox, but holds nothing else the page size fix
    // recognises.
    writeFile(notPdf, "%PDF-1.4\n/MediaBox [0 0 283 425]\nno table\n");
    EXPECT_FALSE(SetPdfPageSizes(notPdf, {QSizeF(283.46, 425.2)}));
    // Refused, and left exactly as it was.
    EXPECT_EQ(readFile(notPdf), QByteArray("%PDF-1.4\n/MediaBox [0 0 283 425]\nno table\n"));

    TReport report;
    buildSheet(report);
    const QString pdf = dir.filePath("sheet.pdf");
    ASSERT_TRUE(PrintReportToPdf(report, pdf));
    const QByteArray before = readFile(pdf);
    // The fix needs one size per page, so two sizes for a one-page file are refused and the file
    // stays unchanged.
    EXPECT_FALSE(SetPdfPageSizes(pdf, {QSizeF(100, 100), QSizeF(100, 100)})) << "page count";
    EXPECT_EQ(readFile(pdf), before);
}

TEST(ReportPrinting, QueuePrintsThePageAtItsTrueSize)
{
    // testPrintServer gives a running test server's queue and output folder, or nothing.
    const auto server = testPrintServer();
    if (!server) GTEST_SKIP() << "no test print server (scripts/cups-test-server start)";
    ASSERT_TRUE(havePoppler());
    TReport report;
    buildSheet(report);
    // The title names the job, so the PDF the server writes can be told apart from other jobs.
    report.Title = QStringLiteral("QueueTrueSize");
    // PDFs already in the output folder before printing, so that only a new one counts.
    const QStringList before = pdfFilesIn(server->outputDir);
    QString error;
    // By description, in another case than the queue lists it.
    const auto entry = findInstalledPrinter(server->queue);
    ASSERT_TRUE(entry);
    // The printer is asked for by its description in lower case, so the match must ignore case and
    // accept descriptions.
    ASSERT_TRUE(PrintReportToPrinter(report, entry->description.toLower(), &error))
        << error.toStdString();
    const QString pdf = waitForNewPdf(server->outputDir, before, report.Title);
    ASSERT_FALSE(pdf.isEmpty()) << "nothing arrived in " << server->outputDir.toStdString();
    expectSheet(pdf);
}

// Defaults saved for the queue with lpoptions that would turn, shrink, move or mirror the sheet
// stay out of the job, read back from the server, and the sheet prints at its place on its own
// paper; a saved default of how it is printed still reaches the job.
TEST(ReportPrinting, SavedDefaultsNeverChangeTheSheet)
{
    const auto server = testPrintServer();
    if (!server) GTEST_SKIP() << "no test print server (scripts/cups-test-server start)";
    ASSERT_TRUE(havePoppler());
    // Each case is a queue default that would move or transform the sheet, with the job title it
    // is sent under.
    struct Case {
        const char* title;
        const char* name;  // saved as name=value
        const char* value;
    } cases[] = {
        {"SavedTurned", "orientation-requested", "4"}, {"SavedLandscape", "landscape", "true"},
        {"SavedTwoUp", "number-up", "2"},              {"SavedMirror", "mirror", "true"},
        {"SavedCorner", "position", "bottom-right"},   {"SavedMargin", "page-left", "144"},
    };
    // The jobs go while their defaults are saved; the server prints them one after another.
    const QStringList before = pdfFilesIn(server->outputDir);
    for (const Case& c : cases) {
        // Saves the case's option together with print-quality=5. The saved object is held only
        // through this pass of the loop, so each job is sent while just its own case's defaults
        // are saved.
        const SavedPrinterDefaults saved(
            server->queue, {QStringLiteral("%1=%2").arg(c.name, c.value), "print-quality=5"});
        TReport report;
        buildSheet(report);
        report.Title = c.title;
        QString error;
        // Every job is sent before any is checked; the second loop reads them back.
        ASSERT_TRUE(PrintReportToPrinter(report, server->queue, &error)) << error.toStdString();
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const QMap<QString, QString> job = jobAttributes(server->queue, c.title);
        ASSERT_FALSE(job.isEmpty()) << "no job on the server";
        // The job must not carry the saved value; "(none)" stands for the attribute being absent.
        EXPECT_NE(job.value(c.name, "(none)").toStdString(), c.value);
        // The saved print-quality=5 comes back from the server as "high". A saved default that
        // leaves the sheet alone still reaches the job.
        EXPECT_EQ(job.value("print-quality", "(none)").toStdString(), "high");
        const QString pdf = waitForNewPdf(server->outputDir, before, c.title);
        ASSERT_FALSE(pdf.isEmpty()) << "nothing arrived in " << server->outputDir.toStdString();
        // Each job must print at the sheet's true size and place, as if no default were saved.
        expectSheet(pdf);
    }
}

namespace {

// The operator's hand on the print dialog: reads whether it holds grey printing, then presses
// Print.
struct PrintDialogAccept {
    // The timer fires every 10 ms while the dialog's modal loop processes events. Each tick looks
    // for a visible QPrintDialog as the active modal widget.
    PrintDialogAccept()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            // printed makes the hand act only once, although the timer keeps firing until the
            // struct is destroyed.
            if (!dialog || !dialog->isVisible() || printed) return;
            printed = true;
            // The "grayscale" child is the dialog's grey option; if the dialog has none, holdsGrey
            // stays false.
            if (auto* grey = dialog->findChild<QAbstractButton*>("grayscale"))
                holdsGrey = grey->isChecked();
            // Presses OK in every button box that has one.
            for (QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>())
                if (QPushButton* ok = box->button(QDialogButtonBox::Ok)) clickOn(ok);
        });
        // Polling starts at construction, so the struct must exist before the call that opens the
        // dialog.
        m_timer.start();
    }
    bool printed = false;
    bool holdsGrey = false;

private:
    // Owned by the struct, so destroying the struct stops the polling.
    QTimer m_timer;
};

}  // namespace

// On a queue without a PPD (a driverless printer's) the colour the print dialog holds is the
// job's: the dialog takes the printer's own default, never the saved one, and a saved default
// must not come back under it. The plain queue prints in grey only, so its dialog holds grey.
TEST(ReportPrinting, DialogsColourWinsOverTheSavedDefaultWithoutPpd)
{
    const auto server = testPrintServer();
    if (!server || server->plainQueue.isEmpty())
        GTEST_SKIP() << "no test print server with a plain queue (scripts/cups-test-server start)";
    // Only the plain queue, under a description, counts as installed.
    const ScopedPrinterList printers({{server->plainQueue, QStringLiteral("Vimago Test Plain")}});
    // A saved default asking for colour, which the job must not take.
    const SavedPrinterDefaults saved(server->plainQueue, {"print-color-mode=color"});
    TReport report;
    buildSheet(report);
    report.Title = QStringLiteral("PlainDefaultShown");
    // Every message the print path would show goes into said instead of a box.
    RecordingMessages said;
    ScopedMessageService service(&said);
    {
        // The block scope stops the timer before the job is read back.
        PrintDialogAccept hand;
        EXPECT_TRUE(PrintReportWithDialog(report));
        // The dialog must have been pressed and must have shown grey.
        EXPECT_TRUE(hand.printed && hand.holdsGrey) << "the dialog holds the queue's own grey";
    }
    // No message of any kind may appear while printing.
    EXPECT_TRUE(said.texts().isEmpty()) << said.texts().join('\n').toStdString();
    const QMap<QString, QString> job = jobAttributes(server->plainQueue, report.Title);
    ASSERT_FALSE(job.isEmpty()) << "no job on the server";
    // The job prints in the dialog's monochrome, not in the saved colour.
    EXPECT_EQ(job.value("print-color-mode", "(none)").toStdString(), "monochrome");
}

TEST(ReportPreviewWindow, OpensAtWholePageWithItsButtons)
{
    TReport report;
    buildSheet(report);
    // The window builds its controls from the report. With no language file in force, the tooltips
    // are the built-in Polish texts.
    TReportPreviewWindow window(report);
    window.show();
    EXPECT_EQ(window.objectName(), "frPreviewForm");
    auto* zoom = window.findChild<QToolButton*>("ZoomB");
    auto* print = window.findChild<QToolButton*>("PrintB");
    auto* close = window.findChild<QToolButton*>("ExitB");
    ASSERT_TRUE(zoom && print && close);
    EXPECT_EQ(zoom->toolTip(), "Skala");
    EXPECT_EQ(print->toolTip(), "Drukuj");
    EXPECT_EQ(close->toolTip(), "Zamknij podgląd");
    EXPECT_TRUE(window.Preview()->IsWholePage());
    EXPECT_EQ(window.Preview()->PageCount(), 1);
    // Zooming in leaves the whole-page view.
    window.Preview()->ZoomIn();
    EXPECT_FALSE(window.Preview()->IsWholePage());
    // The close button hides the window.
    close->click();
    EXPECT_FALSE(window.isVisible());
}

TEST(ReportPreviewWindow, EmbeddedPreviewFollowsTheReport)
{
    TReportPreview preview;
    preview.resize(400, 500);
    preview.show();
    {
        TReport report;
        // The preview is attached before the build, so ShowReport draws into it instead of opening
        // a window.
        report.Preview = &preview;
        buildSheet(report);
        // A second page at code 9, turned by orientation 1; the given size of 0 x 0 is ignored for
        // a known code.
        report.AddPage().ChangePaper(9, 0, 0, 1);
        bool ownWindow = false;
        // Records whether ShowReport would have opened its own preview window.
        report.OnShowOwnPreview = [&](TReport&) { ownWindow = true; };
        report.ShowReport();
        EXPECT_FALSE(ownWindow) << "an attached preview shows the report";
        EXPECT_EQ(preview.PageCount(), 2);
        EXPECT_EQ(preview.Report(), &report);
    }
    // Once the report is destroyed at the end of the block, the preview no longer points at it.
    EXPECT_EQ(preview.Report(), nullptr) << "a destroyed report leaves the preview";
    // Repaint must then run without the report.
    preview.Repaint();
}

TEST(ReportTexts, PolishDefaults)
{
    EXPECT_EQ(ReportDefaultText("53040"), "Drukuj");
    EXPECT_EQ(ReportDefaultText("53046"), "Strona &bieżąca");
    EXPECT_EQ(ReportDefaultText("SCancel"), "Anuluj");
    EXPECT_EQ(ReportDefaultText("53021"), "&Cała strona");
    // An unknown key comes back as itself.
    EXPECT_EQ(ReportDefaultText("99999"), "99999");
}

namespace {

// The texts the print dialog shows, by the report component's numbers.
QMap<QString, QString> printDialogTexts(QPrintDialog& dialog)
{
    // Each text is keyed by the component's number for it. A widget the dialog lacks leaves its
    // key out, and the test reads that as "not shown".
    QMap<QString, QString> t;
    t["53040"] = dialog.windowTitle();
    if (auto* g = dialog.findChild<QGroupBox*>("printerGroup")) t["53041"] = g->title();
    if (auto* b = dialog.findChild<QAbstractButton*>("properties")) t["53042"] = b->text();
    // The copies label is the QLabel whose buddy is the copies spin box.
    if (auto* copies = dialog.findChild<QSpinBox*>("copies")) {
        for (QLabel* label : dialog.findChildren<QLabel*>())
            if (label->buddy() == copies) t["53043"] = label->text();
    }
    if (auto* g = dialog.findChild<QGroupBox*>("gbPrintRange")) t["53044"] = g->title();
    if (auto* b = dialog.findChild<QAbstractButton*>("printAll")) t["53045"] = b->text();
    if (auto* b = dialog.findChild<QAbstractButton*>("printCurrentPage")) t["53046"] = b->text();
    if (auto* b = dialog.findChild<QAbstractButton*>("pagesRadioButton")) t["53047"] = b->text();
    if (auto* e = dialog.findChild<QLineEdit*>("pagesLineEdit")) t["53048"] = e->toolTip();
    // OK and Cancel texts come from whichever button box holds those buttons.
    for (QDialogButtonBox* box : dialog.findChildren<QDialogButtonBox*>()) {
        if (QPushButton* ok = box->button(QDialogButtonBox::Ok)) t["SOk"] = ok->text();
        if (QPushButton* cancel = box->button(QDialogButtonBox::Cancel)) t["SCancel"] = cancel->text();
    }
    return t;
}

struct ClosesLanguageFile {
    // Runs on every way out of the test, including an ASSERT's early return, so no language file
    // stays in force.
    ~ClosesLanguageFile() { OpenLanguageFile(QString()); }
};

}  // namespace

// With each shipped language file in force, the preview window and the print dialog it opens
// speak that language: every text under the report component's numbers comes from section
// "Misc" of the file.
TEST(ReportTexts, PreviewAndPrintDialogSpeakTheLanguageFileInForce)
{
    struct Case {
        const char* file;
        const char* print;   // 53027 and 53040
        const char* close;   // 53023
        const char* copies;  // 53043
        const char* cancel;  // SCancel
    } cases[] = {
        {"Polish.ini", "Drukuj", "Zamknij podgląd", "&Kopie", "Anuluj"},
        {"English.ini", "Print", "Close preview", "&Copies", "Cancel"},
        {"French.ini", "Imprimer", "Fermer l'aperçu", "&Copies", "Annuler"},
        {"Dutch.ini", "Afdrukken", "Voorbeeld sluiten", "&Exemplaren", "Annuleren"},
    };
    // Declared before the loop, so the language is reset whether the loop finishes or an assertion
    // returns early.
    const ClosesLanguageFile closes;
    const QStringList dialogKeys = {"53040", "53041", "53042", "53043", "53044", "53045",
                                    "53046", "53047", "53048", "SOk", "SCancel"};
    // A printer to print on, whether the machine has a print server or not.
    ScopedPrinterList printers(QList<PrinterEntry>{{"Studio_Photo", "Studio photo printer"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ProgramFolder folder({c.file});
        ASSERT_TRUE(OpenLanguageFile(c.file));
        const IniDocument file = IniDocument::load(folder.file(c.file));
        // A key missing from the file compares as "missing", which no real text equals.
        auto expected = [&](const char* key) { return file.value("Misc", key).value_or("missing"); };

        TReport report;
        buildSheet(report);
        TReportPreviewWindow window(report);
        window.show();
        auto* zoom = window.findChild<QToolButton*>("ZoomB");
        auto* print = window.findChild<QToolButton*>("PrintB");
        auto* close = window.findChild<QToolButton*>("ExitB");
        ASSERT_TRUE(zoom && print && close);
        EXPECT_EQ(print->text(), c.print);
        EXPECT_EQ(print->toolTip(), c.print);
        EXPECT_EQ(close->text(), c.close);
        EXPECT_EQ(close->toolTip(), c.close);
        EXPECT_EQ(zoom->text(), expected("53024"));
        EXPECT_EQ(zoom->toolTip(), expected("53024"));
        ASSERT_TRUE(zoom->menu());
        QStringList menuTexts;
        // Collects N1, N2 and N3 in that order, whatever order the menu holds them in, to compare
        // with keys 53020 to 53022.
        for (const char* name : {"N1", "N2", "N3"})
            for (QAction* a : zoom->menu()->actions())
                if (a->objectName() == name) menuTexts << a->text();
        EXPECT_EQ(menuTexts, (QStringList{expected("53020"), expected("53021"), expected("53022")}));

        // The print button's dialog, read once it is up and then cancelled.
        QMap<QString, QString> shown;
        bool dialogShown = false;
        QTimer operatorHand;
        operatorHand.setInterval(10);
        // The same polling as PrintDialogAccept, except that it reads the texts and cancels
        // instead of printing.
        QObject::connect(&operatorHand, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
                if (!dialog->isVisible() || dialogShown) return;
                dialogShown = true;
                shown = printDialogTexts(*dialog);
                dialog->reject();
            }
        });
        operatorHand.start();
        // click blocks in the dialog's modal loop until the timer rejects the dialog.
        print->click();
        // Stopped so it cannot act on a later dialog.
        operatorHand.stop();
        ASSERT_TRUE(dialogShown);
        EXPECT_EQ(shown["53040"], c.print);
        EXPECT_EQ(shown["53043"], c.copies);
        EXPECT_EQ(shown["SCancel"], c.cancel);
        // Every dialog text must equal the file's Misc entry under its key.
        for (const QString& key : dialogKeys)
            EXPECT_EQ(shown.value(key, "not shown"), expected(key.toLatin1().constData()))
                << key.toStdString();
        close->click();
    }
}

// A page whose build stopped part way is never printed: the report keeps the empty page it
// started, and every printing road refuses it with the build's reason.
TEST(ReportPrinting, APageThatWasNotBuiltWholeIsRefused)
{
    TPhotoCanvas canvas(Edition::Capture);
    TReport report;
    canvas.SetReport(&report);
    // A no-op, so a successful build opens no window.
    report.OnShowOwnPreview = [](TReport&) {};
    // A photo path that cannot be loaded makes the build fail.
    canvas.Group->PhotoFile = QStringLiteral("/nonexistent/photo.bmp");
    EXPECT_THROW(PrintPage(canvas, -1, QString(), 0), PrintoutError);
    // The failed build leaves one empty page and records its reason in BuildError.
    ASSERT_EQ(report.Pages.size(), 1u);
    ASSERT_FALSE(report.BuildError.isEmpty());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    // The PDF road refuses with that same reason and writes no file.
    EXPECT_FALSE(PrintReportToPdf(report, dir.filePath("blank.pdf"), &error));
    EXPECT_EQ(error, report.BuildError);
    EXPECT_FALSE(QFile::exists(dir.filePath("blank.pdf")));
    RecordingMessages said;
    ScopedMessageService service(&said);
    bool dialogShown = false;
    QTimer operatorHand;
    operatorHand.setInterval(10);
    // Would note any print dialog that opens and cancel it.
    QObject::connect(&operatorHand, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
            dialogShown = true;
            dialog->reject();
        }
    });
    operatorHand.start();
    // The dialog road refuses before a dialog appears, and the one message shown is the build's
    // reason.
    EXPECT_FALSE(PrintReportWithDialog(report));
    operatorHand.stop();
    EXPECT_FALSE(dialogShown);
    EXPECT_EQ(said.texts(), QStringList{report.BuildError});

    // Built whole again, the same report prints.
    QImage photo(70, 90, QImage::Format_BGR888);
    // A grey photo saved as BMP for the same canvas.
    photo.fill(Qt::gray);
    ASSERT_TRUE(photo.save(dir.filePath("photo.bmp"), "BMP"));
    canvas.Group->PhotoFile = dir.filePath("photo.bmp");
    // A whole build clears BuildError, and the same report now prints to PDF.
    PrintPage(canvas, -1, QString(), 0);
    EXPECT_TRUE(report.BuildError.isEmpty());
    EXPECT_TRUE(PrintReportToPdf(report, dir.filePath("sheet.pdf"), &error)) << error.toStdString();
}
