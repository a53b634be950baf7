/*
 * Tests TemplateOperations' TestPrint and TestGraphicFile on the fixture's host. TestPrint first
 * rebuilds the preview ("refresh") and then prints it, either through a CUPS test queue whose PDF
 * page size is measured, or through the host's simulated failure and cancellation. TestGraphicFile
 * renders the selected template into TestRuzaVad.bmp in the program folder, or into
 * TestRuzaVad.jpg for the photo-with-EXIF kind. It marks the host busy around the work and frees
 * the render afterwards. Outputs are checked with identify, exiv2 and the BMP header, and a
 * failure must show one error and no success text.
 */
#include "tests/designer/templateops_test.h"

using namespace vimago;
using namespace vimago::test;
namespace dt = vimago::designer_text;

// The test print and the test graphic file.

// Through the real PDF queue: the preview's page on paper of the template's size.
TEST_F(TemplateOps, TestPrintThroughTheQueue)
{
    // Without a running test print server the test is skipped instead of failing.
    const auto server = testPrintServer();
    if (!server) GTEST_SKIP() << "no test print server (scripts/cups-test-server start)";
    ASSERT_TRUE(havePoppler());
    auto h = host();
    h->selectEntry(1);  // "Visa BMP": 90 x 60 mm, printed on paper too
    // The name is changed in the document and in the engine alike, so the PDF can be picked out by
    // name.
    h->templates().EntryElement(1).attribute("PrintoutName").set_value("OpsTestPrint");
    h->engine.PrintoutName = "OpsTestPrint";
    h->printer = server->queue;
    h->calls.clear();
    // PDFs already present are noted so that only the new one counts.
    const QStringList before = pdfFilesIn(server->outputDir);
    EXPECT_TRUE(TemplateOperations(*h).TestPrint());
    // The preview is rebuilt before it is printed.
    EXPECT_EQ(h->calls, (QStringList{"refresh", "print"}));
    EXPECT_TRUE(shown.shown.empty()) << shown.texts().join("\n").toStdString();
    const QString pdf = waitForNewPdf(server->outputDir, before, "OpsTestPrint");
    ASSERT_FALSE(pdf.isEmpty()) << "nothing arrived in " << server->outputDir.toStdString();
    const auto size = pdfPageSize(pdf);
    ASSERT_TRUE(size);
    // Page size in points: 90 mm / 25.4 * 72 = 255.1 wide, and 60 mm gives 170.1 high.
    EXPECT_NEAR(size->width(), 90 / 25.4 * 72, 1.0);
    EXPECT_NEAR(size->height(), 60 / 25.4 * 72, 1.0);
}

TEST_F(TemplateOps, TestPrintRefusalsAndFailures)
{
    // The photo-with-EXIF kind has nothing to print.
    auto h = host();
    // Entry 2 is the photo-with-EXIF kind; the preview is still refreshed before the refusal.
    h->selectEntry(2);
    h->calls.clear();
    EXPECT_FALSE(TemplateOperations(*h).TestPrint());
    EXPECT_EQ(h->calls, QStringList{"refresh"});
    EXPECT_EQ(shown.texts(), QStringList{text(dt::OnlyGraphicFile)});

    // A print that fails is reported; one cancelled is not.
    for (bool cancelled : {false, true}) {
        auto p = host();
        // The failure text is appended to the error message checked below.
        p->printFailure = QStringLiteral("the queue is gone");
        p->printCancelled = cancelled;
        shown.shown.clear();
        EXPECT_FALSE(TemplateOperations(*p).TestPrint());
        if (cancelled) {
            // A cancelled print shows nothing at all.
            EXPECT_TRUE(shown.shown.empty());
            continue;
        }
        ASSERT_EQ(shown.shown.size(), 1u);
        EXPECT_EQ(shown.shown[0].kind, MsgKind::Error);
        EXPECT_EQ(shown.shown[0].text, "ERROR! Test print failed: the queue is gone");
    }
}

// identify's width, height, depth and resolution of a written picture.
QString identify(const QString& path)
{
    QByteArray out;
    // A non-zero exit gives "unreadable", which matches no expected value.
    if (runTool("identify", {"-units", "PixelsPerInch", "-format", "%m %w %h", path}, &out) != 0)
        return QStringLiteral("unreadable");
    // The format yields only the picture's format name, width and height; depth and resolution are
    // read from the BMP header below.
    return QString::fromUtf8(out).trimmed();
}

// Kinds 0 to 3 write the page as a 24-bit BMP at the template's resolution.
TEST_F(TemplateOps, TestGraphicFileWritesThePageAsBmp)
{
    if (!haveTool("identify")) GTEST_SKIP() << "ImageMagick's identify is not installed";
    struct Case {
        int entry;
        const char* dest;  // set into the template
        const char* dpi;
        QString expected;  // identify of TestRuzaVad.bmp
    } cases[] = {
        {1, "BMP image", "150", "BMP3 531 354"},
        {1, "JPEG image", "100", "BMP3 354 236"},
        {1, "TIFF image", "150", "BMP3 531 354"},
        {0, "Printer", "600", "BMP3 1181 1772"},  // the printer kind: 300 dpi
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dest);
        // Otherwise a BMP left from the previous case could pass the checks.
        QFile::remove(folder.file("TestRuzaVad.bmp"));
        auto h = host();
        pugi::xml_node e = h->templates().EntryElement(c.entry);
        e.child("PrintDest").attribute("Value").set_value(c.dest);
        e.child("PrintDPI").attribute("Value").set_value(c.dpi);
        h->selectEntry(c.entry);
        // With a pending preview the operation rebuilds it first, hence the single "refresh" call.
        h->pending = true;
        h->calls.clear();
        shown.shown.clear();
        EXPECT_TRUE(TemplateOperations(*h).TestGraphicFile());
        EXPECT_EQ(h->calls, QStringList{"refresh"});
        // Busy is set before the render and cleared after it.
        EXPECT_EQ(h->busyStates, (std::vector<bool>{true, false}));
        EXPECT_TRUE(h->engine.GetBitmap().isNull()) << "the render is freed";
        EXPECT_EQ(shown.texts(), QStringList{"Test graphic file have been saved in folder \"" + folder.path() +
                                             "/\" as \"TestRuzaVad.bmp\""});
        EXPECT_EQ(identify(folder.file("TestRuzaVad.bmp")).toStdString(), c.expected.toStdString());
        // 24 bits a pixel, and the resolution in the header.
        const QByteArray bmp = readFile(folder.file("TestRuzaVad.bmp"));
        // The 54 bytes are the 14-byte file header and the 40-byte info header read below.
        ASSERT_GE(bmp.size(), 54);
        // Reads n bytes at offset at as a little-endian number, starting from the highest byte:
        // bytes 0x18 0x00 give 24.
        const auto le = [&](int at, int n) {
            quint32 v = 0;
            for (int i = n - 1; i >= 0; --i) v = v << 8 | quint8(bmp[at + i]);
            return v;
        };
        // Offset 28 is the bits-per-pixel field.
        EXPECT_EQ(le(28, 2), 24u);
        const double dpi = c.entry == 0 ? 300 : QByteArray(c.dpi).toDouble();
        // Offsets 38 and 42 hold pixels per metre, and multiplying by 0.0254 gives dpi: 5906 *
        // 0.0254 = 150.01.
        EXPECT_NEAR(le(38, 4) * 0.0254, dpi, 0.1);
        EXPECT_NEAR(le(42, 4) * 0.0254, dpi, 0.1);
        EXPECT_FALSE(QFile::exists(folder.file("TestRuzaVad.jpg")));
    }
}

// Kind 4 writes the single photo as a JPEG carrying the sample photo's EXIF and the edition's
// comment.
TEST_F(TemplateOps, TestGraphicFileWritesThePhotoWithExif)
{
    // Both tools are needed to read back the picture and its EXIF tags.
    if (!haveTool("exiv2") || !haveTool("identify")) GTEST_SKIP() << "exiv2 or identify missing";
    for (Edition edition : {Edition::English, Edition::Polish}) {
        auto h = host("printouts.xml", edition);
        h->selectEntry(2);
        shown.shown.clear();
        EXPECT_TRUE(TemplateOperations(*h).TestGraphicFile());
        const QString jpeg = folder.file("TestRuzaVad.jpg");
        EXPECT_EQ(shown.texts(),
                  QStringList{text(dt::TestFileSavedInFolder, edition) + " \"" + folder.path() + "/\" " +
                              text(dt::TestFileSavedAs, edition) + " \"TestRuzaVad.jpg\""});
        EXPECT_EQ(identify(jpeg).toStdString(), "JPEG 240 300");
        QByteArray out;
        // With -Pv, exiv2 prints only the values of the four requested keys, one per line.
        ASSERT_EQ(runTool("exiv2", {"-K", "Exif.Image.Make", "-K", "Exif.Image.Model", "-K",
                                    "Exif.Photo.DateTimeOriginal", "-K", "Exif.Photo.UserComment",
                                    "-Pv", jpeg},
                          &out),
                  0);
        const QStringList values = QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(values.size(), 4) << out.toStdString();
        EXPECT_EQ(values[0].trimmed(), "Vimago Studio");
        EXPECT_EQ(values[1].trimmed(), "ET-100 Test Camera");
        EXPECT_EQ(values[2].trimmed(), "2026:12:15 20:00:00");
        // The user comment may hold more than the edition's sample text, so only containment is
        // checked.
        EXPECT_TRUE(values[3].contains(text(dt::SampleComment, edition))) << values[3].toStdString();
        EXPECT_TRUE(h->engine.GetBitmap().isNull());
        // The photo's bitmap is released as well as the page render.
        EXPECT_EQ(h->engine.ExifPhoto->Bitmap, nullptr);
        QFile::remove(jpeg);
    }
}

// A test output that could not be written is a failure, never the success message.
TEST_F(TemplateOps, TestGraphicFileFailuresAreReported)
{
    struct Case {
        const char* what;
        int entry;
        // Runs after the host is made and the entry selected, to break one input.
        std::function<void(TestHost&)> prepare;
        QString reason;  // in the message
        QString output;  // not written
    } cases[] = {
        {"no sample photo", 2, [this](TestHost&) { QFile::remove(folder.file("FExifTest.jpg")); },
         "The sample photo \"" + folder.file("FExifTest.jpg") + "\" is missing or carries no EXIF data.",
         "TestRuzaVad.jpg"},
        {"sample photo without EXIF", 2,
         [this](TestHost&) {
             QFile::remove(folder.file("FExifTest.jpg"));
             QImage(20, 20, QImage::Format_RGB32).save(folder.file("FExifTest.jpg"), "JPEG");
         },
         "carries no EXIF data", "TestRuzaVad.jpg"},
        {"JPEG cannot be written", 2, [this](TestHost&) { QDir().mkpath(folder.file("TestRuzaVad.jpg/x")); },
         "TestRuzaVad.jpg", QString()},
        {"BMP cannot be written", 1, [this](TestHost&) { QDir().mkpath(folder.file("TestRuzaVad.bmp/x")); },
         "TestRuzaVad.bmp", QString()},
        {"sizes out of range", 1,
         [](TestHost& h) {
             h.templates().EntryElement(1).child("Width").attribute("Value").set_value("0");
             h.selectEntry(1);
         },
         "", "TestRuzaVad.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Files and folders left by the previous case are removed so each case starts from the
        // same state.
        for (const char* name : {"TestRuzaVad.jpg", "TestRuzaVad.bmp", "FExifTest.jpg"}) {
            QDir(folder.file(name)).removeRecursively();
            QFile::remove(folder.file(name));
        }
        // A fresh sample photo is copied in, since earlier cases delete or replace it.
        ASSERT_TRUE(QFile::copy(sourceDataFile("FExifTest.jpg"), folder.file("FExifTest.jpg")));
        auto h = host();
        h->selectEntry(c.entry);
        c.prepare(*h);
        shown.shown.clear();
        EXPECT_FALSE(TemplateOperations(*h).TestGraphicFile());
        ASSERT_EQ(shown.shown.size(), 1u);
        EXPECT_EQ(shown.shown[0].kind, MsgKind::Error);
        EXPECT_TRUE(shown.shown[0].text.startsWith("ERROR! Test graphic file has not been saved!\n"));
        EXPECT_TRUE(shown.shown[0].text.contains(c.reason)) << shown.shown[0].text.toStdString();
        // The success wording must not appear in a failure.
        EXPECT_FALSE(shown.shown[0].text.contains(text(dt::TestFileSavedInFolder)));
        if (!c.output.isEmpty()) {
            EXPECT_FALSE(QFile::exists(folder.file(c.output)));
        }
        EXPECT_EQ(h->busyStates, (std::vector<bool>{true, false}));
        EXPECT_TRUE(h->engine.GetBitmap().isNull());
    }
}
