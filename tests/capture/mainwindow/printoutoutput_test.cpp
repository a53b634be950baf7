/*
 * Tests writing the accepted photo: saving the selected frame, sheet files in BMP, JPEG and TIFF,
 * the EXIF photo, printing through the report preview, and one-off output from the output menu.
 * The Output fixture loads the printouts list and selects a printout before each road, then drives
 * PrintoutOutput and reads what the fake host recorded: status lines, busy flag, restores and
 * settings written. Written files are checked from their own headers and, where installed, with
 * identify, tiffinfo, exiv2 or the poppler tools; a missing tool skips those checks. Sheet sizes
 * are derived from 100 x 150 mm at the printout's resolution.
 */
#include "tests/capture/mainwindow/printoutoutput_test.h"

#include "capture/datamodule/settingsfile.h"
#include "picture/bmpread.h"
#include "printout/reportprinter.h"
#include "platform/printers.h"
#include "tests/printout/reportpdf_test.h"

#include <QFileInfo>
#include <QRegularExpression>

using namespace vimago;
using namespace vimago::test;

namespace {

// Runs a tool, expects exit code 0 and returns its output trimmed; the check fails the test but
// still returns what was read.
QString toolText(const QString& tool, const QStringList& args)
{
    QByteArray out;
    EXPECT_EQ(runTool(tool, args, &out), 0) << tool.toStdString();
    return QString::fromUtf8(out).trimmed();
}

// Width, height and bits per pixel from the BMP header itself.
struct BmpHeader {
    int width = 0, height = 0, bits = 0;
};
// Anything shorter than 30 bytes or not starting with "BM" gives all zeros, which no size check
// accepts.
BmpHeader bmpHeader(const QString& path)
{
    const QByteArray b = readFile(path);
    if (b.size() < 30 || !b.startsWith("BM"))
        return {};
    // Builds a little-endian value from the highest byte down. For example, bytes C8 00 00 00 at
    // offset 18 give a width of 200.
    auto le = [&](int at, int n) {
        int v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = (v << 8) | std::uint8_t(b[at + i]);
        return v;
    };
    // Width at offset 18 (4 bytes), height at 22 (4 bytes) and bits per pixel at 28 (2 bytes).
    return {le(18, 4), le(22, 4), le(28, 2)};
}

class Output : public OutputFixture {
protected:
    // Every road needs a loaded list and a selected printout on the canvas before PrintoutOutput
    // is used.
    void select(const char* name)
    {
        LoadPrintoutList(canvas);
        SelectPrintout(canvas, QString::fromUtf8(name));
        QDir().mkpath(host.folder);  // as the accept road's first step does
    }
    QString savedName() const
    {
        static const QRegularExpression re(QStringLiteral(": (.*)$"));
        return re.match(host.status[1]).captured(1);
    }
    // The sheet's size in pixels at the printout's resolution, 100 x 150 mm.
    static QSize sheetAt(int dpi)
    {
        // Rounding half to even. At 150 dpi, 100 mm = 590.55 gives 591 and 150 mm = 885.83 gives
        // 886; at 300 dpi the sheet is 1181 x 1772, and at 600 dpi it is 2362 x 3543.
        auto px = [dpi](double mm) { return int(RoundHalfEven(mm * dpi / 25.4)); };
        return QSize(px(100), px(150));
    }
};

// ---------------------------------------------------------------- selection

TEST_F(Output, SelectionIsTheFrameAreaOfThePhoto)
{
    select("Sheet printer");
    // The selection is saved in the host folder under a generated name, which also becomes the
    // selectionFile that later output reads.
    const QString name = output.SaveSelection(host.selection.photoFile);
    EXPECT_EQ(name, host.folder + "F2026_12_15_22_01D.bmp");
    EXPECT_EQ(selectionFile, name);
    EXPECT_EQ(host.status[1], "Wybrany fragment został zapisany pod nazwą: " + name);
    const BmpHeader h = bmpHeader(name);
    EXPECT_EQ(h.width, 200);
    EXPECT_EQ(h.height, 240);
    EXPECT_EQ(h.bits, 24);
    QImage saved(name);
    // The saved picture is the frame's area of the photo, here 200 x 240 from (100, 100).
    EXPECT_EQ(saved.convertToFormat(QImage::Format_BGR888),
              host.selection.picture.copy(100, 100, 200, 240));
    if (haveTool("identify")) {
        // identify calls an uncompressed 24-bit file with this header BMP3.
        EXPECT_EQ(toolText("identify", {"-format", "%m %w %h", name}), "BMP3 200 240");
    }
}

TEST_F(Output, FixedSelectionNameForSamplesAndExifPhotos)
{
    struct Case {
        const char* printout;
        const char* photoFile;
        bool fixed;
    };
    // The three program-folder pictures and any photo under the EXIF printout are saved as
    // VimagoTemp.bmp. "Plik" and an ordinary file get a generated name.
    const Case cases[] = {
        {"Sheet printer", "P_paszport.bmp", true},
        {"Sheet printer", "P_PJ.bmp", true},
        {"Sheet printer", "PhotoKal.bmp", true},
        {"Sheet printer", "Plik", false},
        {"Sheet printer", "/photos/F1.jpg", false},
        {"Photo EXIF", "/photos/F1.jpg", true},
    };
    for (const Case& c : cases) {
        select(c.printout);
        const QString name = output.SaveSelection(QString::fromUtf8(c.photoFile));
        EXPECT_EQ(QFileInfo(name).fileName() == "VimagoTemp.bmp", c.fixed) << c.photoFile;
        EXPECT_TRUE(QFileInfo::exists(name)) << c.photoFile;
    }
}

TEST_F(Output, OnlySavingTheSelectionWritesNothingElse)
{
    select("Sheet JPEG");
    QDir(host.folder).removeRecursively();  // the road makes the photo folder itself
    // Accept(false) writes only the selection: no sheet, no preview, one restore, the busy flag
    // cleared and status 0 emptied.
    EXPECT_EQ(output.Accept(false), PrintoutOutput::Outcome::Nothing);
    EXPECT_EQ(photoFiles(), QStringList{"F2026_12_15_22_01D.bmp"});
    EXPECT_EQ(previews, 0);
    EXPECT_EQ(host.restored, 1);
    EXPECT_EQ(host.status[0], "");
    EXPECT_FALSE(host.busy);
}

TEST_F(Output, BrowserPreviewIsTheSelectionWhileTheBrowserShows)
{
    select("Sheet BMP");
    // While the browser shows, the saved selection is the browser's 120 x 150 preview, and the
    // browser's status line mirrors the main one.
    host.browser = true;
    host.browserPreview = patternPhoto(120, 150);
    EXPECT_EQ(output.Accept(true), PrintoutOutput::Outcome::Saved);
    EXPECT_EQ(selectionFile, host.folder + "VimagoTemp.bmp");
    EXPECT_EQ(QImage(selectionFile).size(), QSize(120, 150));
    EXPECT_EQ(host.browserStatus, host.status[1]);
    EXPECT_TRUE(host.browserStatus.startsWith("Zestaw zdjęć zapisany pod nazwą: "));
}

TEST_F(Output, SelectionThatCannotBeSavedStopsTheOutput)
{
    select("Sheet JPEG");
    selectionFile = QStringLiteral("/earlier/customer.bmp");
    struct Case {
        const char* what;
        QRect frame;
        QString prefix;
    };
    // A frame with no width, and a name prefix pointing into a folder that does not exist.
    const Case cases[] = {
        {"frame of no width", QRect(60, 70, 0, 120), QString()},
        {"folder missing", QRect(60, 70, 100, 120), QStringLiteral("missing/")},
    };
    for (const Case& c : cases) {
        messages.shown.clear();
        host.selection.frame = c.frame;
        host.namePrefix = c.prefix;
        EXPECT_EQ(output.Accept(true), PrintoutOutput::Outcome::SelectionFailed) << c.what;
        ASSERT_EQ(messages.shown.size(), 1u) << c.what;
        EXPECT_EQ(messages.shown[0].kind, MsgKind::Error);
        EXPECT_TRUE(messages.shown[0].text.startsWith(
            "BŁĄD!! Nie można zapisać wybranego fragmentu zdjęcia: "))
            << c.what;
        // A failed save leaves the earlier selection file in place and writes no photo file.
        EXPECT_EQ(selectionFile, "/earlier/customer.bmp") << c.what;
        EXPECT_TRUE(photoFiles().isEmpty()) << c.what;
        EXPECT_FALSE(host.busy);
    }
}

// ---------------------------------------------------------------- sheet and photo files

TEST_F(Output, BmpSheetAtThePrintoutResolution)
{
    select("Sheet BMP");
    EXPECT_EQ(output.Accept(true), PrintoutOutput::Outcome::Saved);
    const QString sheet = savedName();
    EXPECT_EQ(sheet, host.folder + "FSET_2026_12_15_22_02B.bmp");
    EXPECT_EQ(host.status[1], "Zestaw zdjęć zapisany pod nazwą: " + sheet);
    // The sheet's group takes the saved selection as its photo.
    EXPECT_EQ(canvas.Group->PhotoFile, selectionFile);
    const BmpHeader h = bmpHeader(sheet);
    EXPECT_EQ(QSize(h.width, h.height), sheetAt(150));
    EXPECT_EQ(h.bits, 24);
    if (!haveTool("identify"))
        GTEST_SKIP() << "ImageMagick not installed";
    EXPECT_EQ(toolText("identify", {"-format", "%m %w %h %[colorspace]", sheet}),
              QStringLiteral("BMP3 %1 %2 sRGB").arg(sheetAt(150).width()).arg(sheetAt(150).height()));
    // The file keeps pixels per metre: 150 dpi comes back as 149.99.
    EXPECT_NEAR(toolText("identify", {"-units", "PixelsPerInch", "-format", "%x", sheet}).toDouble(),
                150, 0.05);
}

TEST_F(Output, JpegSheetAtTheQualitySetting)
{
    if (!haveTool("identify"))
        GTEST_SKIP() << "ImageMagick not installed";
    // Two qualities, so the file's quality is shown to follow the setting and not a fixed value.
    const int qualities[] = {78, 95};
    for (int q : qualities) {
        select("Sheet JPEG");
        host.quality = q;
        EXPECT_EQ(output.Accept(true), PrintoutOutput::Outcome::Saved);
        const QString sheet = savedName();
        EXPECT_TRUE(sheet.endsWith(".jpg"));
        // 1181 x 1772 at 300 dpi, at the set quality, and not progressive.
        EXPECT_EQ(toolText("identify", {"-format", "%m %w %h %Q %[interlace]", sheet}),
                  QStringLiteral("JPEG %1 %2 %3 None")
                      .arg(sheetAt(300).width())
                      .arg(sheetAt(300).height())
                      .arg(q));
    }
}

TEST_F(Output, TiffSheetUncompressedByWayOfTempBmp)
{
    if (!haveTool("tiffinfo"))
        GTEST_SKIP() << "tiffinfo not installed";
    select("Sheet TIFF");
    EXPECT_EQ(output.Accept(true), PrintoutOutput::Outcome::Saved);
    const QString sheet = savedName();
    // The TIFF takes the sheet name with a .tif ending.
    EXPECT_TRUE(sheet.endsWith("FSET_2026_12_15_22_02B.tif"));
    const QString info = toolText("tiffinfo", {sheet});
    const QSize size = sheetAt(150);
    EXPECT_TRUE(info.contains(QStringLiteral("Image Width: %1 Image Length: %2")
                                  .arg(size.width())
                                  .arg(size.height())))
        << info.toStdString();
    EXPECT_TRUE(info.contains("Bits/Sample: 8")) << info.toStdString();
    EXPECT_TRUE(info.contains("Samples/Pixel: 3")) << info.toStdString();
    EXPECT_TRUE(info.contains("Compression Scheme: None")) << info.toStdString();
    EXPECT_TRUE(QFileInfo::exists(home.file("temp.bmp")));  // left in place
    // The canvas bitmap is released once the sheet is written.
    EXPECT_TRUE(canvas.Bitmap.isNull());
}

TEST_F(Output, FailedSheetWriteIsNotReportedAsSaved)
{
    struct Case {
        const char* printout;
        PrintoutOutput::Outcome outcome;  // Failed: the writer told the user itself
        bool throws;
    };
    // BMP and JPEG writes throw when the folder is missing; the TIFF road returns Failed after
    // showing one message itself.
    const Case cases[] = {
        {"Sheet BMP", PrintoutOutput::Outcome::Nothing, true},
        {"Sheet JPEG", PrintoutOutput::Outcome::Nothing, true},
        {"Sheet TIFF", PrintoutOutput::Outcome::Failed, false},
    };
    for (const Case& c : cases) {
        select(c.printout);
        messages.shown.clear();
        // The selection is saved before the prefix is set, so only the sheet's folder is missing.
        output.SaveSelection(host.selection.photoFile);
        host.namePrefix = QStringLiteral("missing/");  // the sheet's folder is not there
        const QString before = host.status[1];
        if (c.throws) {
            EXPECT_ANY_THROW(output.Output()) << c.printout;
        } else {
            EXPECT_EQ(output.Output(), c.outcome) << c.printout;
            EXPECT_EQ(messages.shown.size(), 1u) << c.printout;
        }
        // A failed sheet never puts a "saved under" line in the status.
        EXPECT_EQ(host.status[1], before) << c.printout;
        // Cleared for the next printout.
        host.namePrefix.clear();
    }
    EXPECT_EQ(photoFiles().filter(QStringLiteral("FSET_")), QStringList());
}

TEST_F(Output, ExifPhotoCarriesTheStudioAddress)
{
    if (!haveTool("exiv2"))
        GTEST_SKIP() << "exiv2 not installed";
    select("Photo EXIF");
    // The source is the EXIF sample, from which the model and the EXIF entries are copied.
    canvas.ExifPhoto->FileName = home.file("FExifTest.jpg");
    EXPECT_EQ(output.Accept(true), PrintoutOutput::Outcome::Saved);
    const QString photo = savedName();
    EXPECT_EQ(photo, host.folder + "Foto_2026_12_15_22_01E.jpg");
    EXPECT_EQ(selectionFile, host.folder + "VimagoTemp.bmp");
    // The studio address from the host is written as the Unicode user comment.
    EXPECT_EQ(toolText("exiv2", {"-q", "-Pv", "-K", "Exif.Photo.UserComment", photo}),
              "charset=Unicode " + host.address);
    EXPECT_EQ(toolText("exiv2", {"-q", "-Pv", "-K", "Exif.Image.Model", photo}),
              "ET-100 Test Camera");
    // 240 x 300 pixels, the EXIF printout's aspect.
    EXPECT_EQ(toolText("exiv2", {"-q", "-Pv", "-K", "Exif.Photo.PixelXDimension", photo}), "240");
    EXPECT_EQ(toolText("exiv2", {"-q", "-Pv", "-K", "Exif.Photo.PixelYDimension", photo}), "300");
    // The EXIF photo's bitmap is released after writing.
    EXPECT_EQ(canvas.ExifPhoto->Bitmap, nullptr);
}

TEST_F(Output, ExifPhotoNeedsASourceWithExif)
{
    select("Photo EXIF");
    // A sheet file without EXIF as the source: nothing may be written.
    canvas.ExifPhoto->FileName = home.file("nothing.jpg");
    EXPECT_EQ(output.Accept(true), PrintoutOutput::Outcome::NoExif);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, MsgKind::Error);
    EXPECT_EQ(messages.shown[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(messages.shown[0].text,
              "BŁĄD!! Nie można zapisać zdjęcia ponieważ plik źródłowy nie ma wpisu EXIF!");
    // Only the selection was written before the missing EXIF stopped the road.
    EXPECT_EQ(photoFiles(), QStringList{"VimagoTemp.bmp"});
}

// ---------------------------------------------------------------- printer and output menu

TEST_F(Output, PrinterFooterFollowsTheSetting)
{
    // The program's own footer, not the engine's.
    const QString ownFooter = DefaultFooterText();
    // The footer checks below compare against this text, so an empty default would make them pass
    // without testing anything.
    ASSERT_FALSE(ownFooter.isEmpty());
    struct Case {
        const char* what;
        QString setting;
        QString footer;
    };
    // Absent gives the program's footer, a single no-break space gives none, and text is used as
    // written. The last case shows that the no-break space does not stick.
    const Case cases[] = {
        {"absent", QString(), ownFooter},
        {"no-break space", QString(QChar(0xA0)), QString()},
        {"own text", QStringLiteral("Foto Łódź"), QStringLiteral("Foto Łódź")},
        {"absent again", QString(), ownFooter},
    };
    select("Sheet printer");
    for (const Case& c : cases) {
        host.settings[QStringLiteral("PrintoutInfo")] = c.setting;
        EXPECT_EQ(output.Accept(true), PrintoutOutput::Outcome::Printed) << c.what;
        EXPECT_EQ(canvas.Group->FooterText, c.footer) << c.what;
        int memos = 0;
        // The footer is the page's only memo, so the count is 1 with a footer and 0 without.
        for (const auto& o : report.Pages.at(0)->Objects)
            memos += o->Kind() == TReportObjectKind::Memo;
        EXPECT_EQ(memos, c.footer.isEmpty() ? 0 : 1) << c.what;
        EXPECT_EQ(host.status[1], "") << c.what;
    }
    // One preview for each of the four cases.
    EXPECT_EQ(previews, 4);
    // The printer settings are written back when missing; the footer never is.
    // (an empty printer name counts as missing each time).
    host.settingsWritten.removeDuplicates();
    EXPECT_EQ(host.settingsWritten,
              (QStringList{"PrinterPaperSize", "UsePrinter", "PrinterOrientation"}));
}

TEST_F(Output, OutputMenuWritesOnceAndPutsKindAndResolutionBack)
{
    select("Sheet printer");
    QString caption;
    // The caption before the one-off output, to compare with after.
    AcceptCaption(canvas, &caption);
    // Kind 1 at 600 dpi writes a BMP sheet of 2362 x 3543. The printout's own kind 0 and 300 dpi
    // come back afterwards, and nothing is previewed.
    EXPECT_EQ(output.AcceptOnce(1, 600), PrintoutOutput::Outcome::Saved);
    const BmpHeader h = bmpHeader(savedName());
    EXPECT_EQ(QSize(h.width, h.height), sheetAt(600));
    EXPECT_EQ(canvas.GetPrintDest(), 0);
    EXPECT_EQ(canvas.GetPrintDPI(), 300);
    EXPECT_EQ(previews, 0);
    QString after;
    AcceptCaption(canvas, &after);
    EXPECT_EQ(after, caption);

    // Printing once from a sheet-file printout, and a failing render, restore as well.
    select("Sheet TIFF");
    // Printing once from the TIFF printout shows one preview and keeps its kind 3.
    EXPECT_EQ(output.AcceptOnce(0), PrintoutOutput::Outcome::Printed);
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(canvas.GetPrintDest(), 3);
    // Even when the render throws, the kind and the 150 dpi are restored, the status is emptied
    // and the busy flag is cleared.
    EXPECT_ANY_THROW(output.AcceptOnce(2, 1000000));  // a resolution the render refuses
    EXPECT_EQ(canvas.GetPrintDest(), 3);
    EXPECT_EQ(canvas.GetPrintDPI(), 150);
    EXPECT_EQ(host.status[0], "");
    EXPECT_FALSE(host.busy);
}

TEST_F(Output, PrintedPageHasThePrintoutsPaperInTheSetOrientation)
{
    if (!havePoppler())
        GTEST_SKIP() << "pdfinfo/pdftoppm (poppler-utils) not installed";
    // A known printer in the list for the length of the test.
    const ScopedPrinterList printers(QList<PrinterEntry>{{"Studio_Photo", "Studio photo printer"}});
    const double w = 100 / 25.4 * 72, h = 150 / 25.4 * 72;  // points
    struct Case {
        const char* orientation;
        double width, height;
    };
    // Orientation "0" keeps 100 x 150 mm; "1" swaps width and height.
    const Case cases[] = {{"0", w, h}, {"1", h, w}};
    select("Sheet printer");
    for (const Case& c : cases) {
        host.settings[QStringLiteral("PrinterOrientation")] = QString::fromLatin1(c.orientation);
        const QString pdf = home.file(QStringLiteral("sheet%1.pdf").arg(c.orientation));
        QString error;
        // Each case prints its preview to its own PDF file.
        report.OnShowOwnPreview = [&](TReport& r) { PrintReportToPdf(r, pdf, &error); };
        EXPECT_EQ(output.Accept(true), PrintoutOutput::Outcome::Printed);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        const auto size = pdfPageSize(pdf);
        ASSERT_TRUE(size) << c.orientation;
        EXPECT_NEAR(size->width(), c.width, 1.0) << c.orientation;
        EXPECT_NEAR(size->height(), c.height, 1.0) << c.orientation;
        EXPECT_EQ(pdfPageCount(pdf), 1);
    }
}

TEST_F(Output, PrintedThroughTheQueueOnThePaperOfThePrintout)
{
    const auto server = testPrintServer();
    if (!server)
        GTEST_SKIP() << "no test print server (scripts/cups-test-server start)";
    ASSERT_TRUE(havePoppler());
    // A list with a single printer printout under a distinctive name, so its job can be found in
    // the server's output.
    QList<PrintoutSpec> printouts{{QStringLiteral("CaptureQueueSheet"), QStringLiteral("Printer")}};
    writePrintouts(printouts);
    select("CaptureQueueSheet");
    host.settings[QStringLiteral("UsePrinter")] = server->queue;
    QString error;
    // No queue is named here, so the test then checks that the current printer is the queue set in
    // UsePrinter.
    report.OnShowOwnPreview = [&](TReport& r) { PrintReportToPrinter(r, QString(), &error); };
    const QStringList before = pdfFilesIn(server->outputDir);
    EXPECT_EQ(output.Accept(true), PrintoutOutput::Outcome::Printed);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(currentPrinter().queueName, server->queue);
    const QString pdf = waitForNewPdf(server->outputDir, before, "CaptureQueueSheet");
    ASSERT_FALSE(pdf.isEmpty()) << "nothing arrived in " << server->outputDir.toStdString();
    const auto size = pdfPageSize(pdf);
    ASSERT_TRUE(size);
    // The page arrives in the printout's 100 x 150 mm paper: 283.46 x 425.20 points.
    EXPECT_NEAR(size->width(), 100 / 25.4 * 72, 1.0);
    EXPECT_NEAR(size->height(), 150 / 25.4 * 72, 1.0);
}

}  // namespace
