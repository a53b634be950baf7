/*
 * Tests the photo sources against a fake main window that logs each call it gets, so every test
 * checks both the order of the steps and the state left behind. The PhotoSources fixture builds a
 * ProgramFolder from kSourceFiles and gives TPhotoSources the fake window. Loading a sample,
 * printing the calibration, reading a picture from the browser and correcting colours are each
 * driven through TPhotoSources and compared with the logged steps. The calibration tests also look
 * inside the report from its preview hook, or print it to a PDF file or a queue, and check the
 * page size and where the photo sits in millimetres.
 */
#include "capture/mainwindow/photosources.h"
#include "capture/dialogs/reporttemplate.h"
#include "common/langfile.h"
#include "printout/reportpage.h"
#include "printout/reportprinter.h"
#include "tests/printout/reportpdf_test.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace vimago;
using namespace vimago::test;

namespace {

// Every file the photo sources read: the two samples, the calibration picture, the EXIF source,
// the calibration template and a language file. Tests that need a file missing remove it after the
// folder is built.
const QStringList kSourceFiles = {"P_paszport.bmp", "P_PJ.bmp", "PhotoKal.bmp", "FExifTest.jpg",
                                  "VimagoKal.frf", "English.ini"};

// The main window as the photo sources see it: every call logged in order.
class FakePhotoWindow : public TPhotoSourceWindow {
public:
    // Resets the photo, its file name and both accept flags, so a test can tell a cleared window
    // from the starting "earlier.jpg".
    void ClearPhotoArea() override
    {
        log("clear");
        photo = QImage();
        photoFile.clear();
        accept = arrow = false;
    }
    // The EXIF source is overwritten only when the optional holds a value, so a photo without one
    // keeps whatever was there before.
    void TakePhoto(const QImage& picture, const QString& file,
                   const std::optional<QString>& exif) override
    {
        log("photo");
        photo = picture;
        photoFile = file;
        if (exif)
            exifSource = *exif;
    }
    void StopLiveView() override { log("live view off"); }
    int OutputKind() const override { return outputKind; }
    // The button and the arrow are kept apart because the arrow depends on the output kind, while
    // the button does not.
    void SetAcceptEnabled(bool button, bool arrow_) override
    {
        log("accept");
        accept = button;
        arrow = arrow_;
    }
    void UpdateEyeControls(bool enable) override { log(enable ? "eyes on" : "eyes off"); }
    void ShowPanel(int which) override { log("panel " + QString::number(which)); }
    void ReselectPrintout() override { log("printout"); }
    void FormResize() override { log("resize"); }
    // Status and rotation are stored without logging, so they never show in steps; tests read
    // these fields directly.
    void SetStatusText(const QString& text) override { status = text; }
    void SetRestoreEnabled(bool enabled) override { log(enabled ? "restore on" : "restore off"); }
    void SetBrowserRotation(int degrees) override { rotation = degrees; }
    TReport& Report() override { return report; }
    // Logs the name asked for and then answers through the real ReportValue with selectionFile.
    // The calibration test therefore sees the order of the questions and the real answers.
    void ReportGetValue(const QString& name, QString& value) override
    {
        asked << name;
        ReportValue(name, value, selectionFile);
    }
    // On a cancel (browserOk false) it returns false and leaves both outputs as they were, as a
    // closed browser would.
    bool RunPhotoBrowser(QImage& picture, int& rotation_) override
    {
        log("browser");
        if (!browserOk)
            return false;
        picture = browserPicture;
        rotation_ = browserRotation;
        return true;
    }
    void RestoreWorkingBitmap() override { log("working copy"); }
    // colourOk decides whether the correction counts as done, which the ColourCorrection test
    // toggles.
    bool RunColorCorrection() override
    {
        log("colour correction");
        return colourOk;
    }

    void log(const QString& step) { steps << step; }

    QStringList steps;
    QStringList asked;  // report variables
    QImage photo;
    // Non-empty starting values let the tests prove that a failed or cancelled road left the file
    // name and status alone.
    QString photoFile = QStringLiteral("earlier.jpg");
    QString exifSource;
    QString status = QStringLiteral("earlier status");
    // The file ReportValue hands out for "foto1".
    QString selectionFile = QStringLiteral("/photos/sel.bmp");
    bool accept = false;
    bool arrow = false;
    int outputKind = 0;
    int rotation = 0;
    TReport report;
    // Defaults make the browser and colour correction succeed unless a test says otherwise.
    bool browserOk = true;
    QImage browserPicture;
    int browserRotation = 0;
    bool colourOk = true;
};

// Each test gets a new folder, window and sources.
class PhotoSources : public ::testing::Test {
protected:
    PhotoSources() : folder(kSourceFiles) {}
    // An empty language name is opened after each test, because some tests open English.ini and
    // the Samples cases expect the default texts.
    void TearDown() override { OpenLanguageFile(QString()); }

    ProgramFolder folder;
    FakePhotoWindow window;
    // Takes window, which is built first because members are initialised in declaration order.
    TPhotoSources sources{window};
};

}  // namespace

TEST(PhotoSourceFiles, ShippedPicturesLoad)
{
    // Only the three pictures are put in the folder; each must come back as 600 x 800 in BGR888.
    ProgramFolder folder({"P_paszport.bmp", "P_PJ.bmp", "PhotoKal.bmp"});
    for (const char* name : {"P_paszport.bmp", "P_PJ.bmp", "PhotoKal.bmp"}) {
        SCOPED_TRACE(name);
        const QImage picture = LoadProgramFolderPicture(name);
        EXPECT_EQ(picture.size(), QSize(600, 800));
        EXPECT_EQ(picture.format(), QImage::Format_BGR888);
        // A uniform background at the top corners of the portraits.
        if (QLatin1String(name) != QLatin1String("PhotoKal.bmp")) {
            // Columns 5 and 594 are each 5 pixels in from an edge of a 600-pixel row (599 - 5 =
            // 594).
            EXPECT_EQ(picture.pixel(5, 5), picture.pixel(594, 5));
        }
    }
}

TEST(PhotoSourceFiles, MissingOrDamagedPicture)
{
    // P_paszport.bmp is not written at all, and P_PJ.bmp has a bitmap signature followed by
    // nothing valid. Both must fail with EFOpenError naming the full path.
    ProgramFolder folder;
    folder.write("P_PJ.bmp", "BM not really a bitmap");
    for (const char* name : {"P_paszport.bmp", "P_PJ.bmp"}) {
        try {
            LoadProgramFolderPicture(name);
            ADD_FAILURE() << name << " loaded";
        } catch (const EFOpenError& e) {
            EXPECT_TRUE(e.message().contains(folder.file(name))) << e.message().toStdString();
        }
    }
}

// Names match case-sensitively: only "foto1" and "fotoKal" are answered, and "Foto1", "Title" and
// an empty name leave the value as it was.
TEST(PhotoSourceFiles, ReportVariables)
{
    ProgramFolder folder;
    const struct {
        const char* name;
        const char* value;
    } cases[] = {
        {"foto1", "/photos/sel.bmp"},
        {"fotoKal", "PhotoKal.bmp"},  // in the program folder
        {"Foto1", "untouched"},
        {"Title", "untouched"},
        {"", "untouched"},
    };
    for (const auto& c : cases) {
        QString value = QStringLiteral("untouched");
        ReportValue(c.name, value, QStringLiteral("/photos/sel.bmp"));
        // fotoKal's answer is the picture's full path, which depends on the folder the test made,
        // so it is built at run time.
        const QString expected = QLatin1String(c.name) == QLatin1String("fotoKal")
                                     ? folder.file(c.value)
                                     : QString::fromLatin1(c.value);
        EXPECT_EQ(value, expected) << c.name;
    }
}

// Both samples: the same road, differing in file, marker and status text.
TEST_F(PhotoSources, Samples)
{
    // The third case loads the passport sample again with output kind 4, which shows that the
    // arrow follows the output kind (0 gives true, 4 gives false) and not the sample.
    const struct {
        TSamplePhoto sample;
        const char* marker;
        int outputKind;
        bool arrow;
        const char* status;
    } cases[] = {
        {TSamplePhoto::Passport, "P_paszport.bmp", 0, true,
         "Przykład zdjęcia paszportowego. Wymagania 35x45mm jednolite tło."},
        {TSamplePhoto::DrivingLicence, "P_PJ.bmp", 4, false,
         "Przykład zdjęcia do prawa jazdy. Wymagania 35x45mm jednolite tło."},
        {TSamplePhoto::Passport, "P_paszport.bmp", 4, false,
         "Przykład zdjęcia paszportowego. Wymagania 35x45mm jednolite tło."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.marker);
        // The window is shared by all cases, so its log is emptied before each load.
        window.steps.clear();
        window.outputKind = c.outputKind;
        sources.LoadSample(c.sample);
        EXPECT_EQ(window.steps, (QStringList{"clear", "photo", "live view off", "accept",
                                             "eyes on", "panel 1", "printout"}));
        EXPECT_EQ(window.photoFile, c.marker);
        EXPECT_EQ(window.photo.size(), QSize(600, 800));
        // The shown photo must be the picture read from the folder, not merely one of the same
        // size.
        EXPECT_EQ(window.photo, LoadProgramFolderPicture(c.marker));
        // Every sample takes its EXIF from FExifTest.jpg, whichever picture is shown.
        EXPECT_EQ(window.exifSource, folder.file("FExifTest.jpg"));
        EXPECT_TRUE(window.accept);
        EXPECT_EQ(window.arrow, c.arrow);
        EXPECT_EQ(window.status, QString::fromUtf8(c.status));
    }
    // With English.ini open, the status comes from the language file's sDriverLicPhoto. The
    // non-empty check stops an absent key from passing as a match of two empty strings.
    OpenLanguageFile("English.ini");
    sources.LoadSample(TSamplePhoto::DrivingLicence);
    EXPECT_EQ(window.status, LangText(QString(), "sDriverLicPhoto"));
    EXPECT_FALSE(window.status.isEmpty());
}

// A missing sample is a file error; the photo area stays cleared.
TEST_F(PhotoSources, MissingSample)
{
    // The sample is removed after the fixture is built, so loading fails after the clear step but
    // before anything else runs.
    QFile::remove(folder.file("P_paszport.bmp"));
    EXPECT_THROW(sources.LoadSample(TSamplePhoto::Passport), EFOpenError);
    EXPECT_EQ(window.steps, QStringList{"clear"});
    EXPECT_TRUE(window.photo.isNull());
    EXPECT_TRUE(window.photoFile.isEmpty());
    // The status is not touched on the failing road, unlike the photo fields that clear resets.
    EXPECT_EQ(window.status, "earlier status");
}

// The calibration: the photo shown, the template prepared with its variables and shown for
// printing, the accept button never enabled.
TEST_F(PhotoSources, CalibrationPreview)
{
    OpenLanguageFile("English.ini");
    int previews = 0;
    // The preview hook runs while the report is being shown, so the checks inside it see the
    // prepared page. An ASSERT there returns only from the lambda.
    window.report.OnShowOwnPreview = [&](TReport& report) {
        ++previews;
        EXPECT_EQ(report.Title, LangText(QString(), "PrinterCalibration"));
        ASSERT_EQ(report.Pages.size(), 1u);
        const TReportPage& page = *report.Pages[0];
        EXPECT_EQ(page.SizeMm(), QSizeF(100, 150));
        const auto* title = dynamic_cast<const TReportMemo*>(page.Objects.at(0).get());
        ASSERT_TRUE(title);
        EXPECT_EQ(title->Lines, QStringList{report.Title});
        const auto* photo = dynamic_cast<const TReportPicture*>(page.Objects.at(1).get());
        ASSERT_TRUE(photo);
        EXPECT_EQ(photo->Picture.convertToFormat(QImage::Format_BGR888),
                  LoadProgramFolderPicture("PhotoKal.bmp"));
        // The 75 x 100 mm picture centred across the 100 mm width: (100 - 75) / 2 = 12.5 mm on
        // each side, and 12.5 mm from the top.
        EXPECT_EQ(photo->BoundsMm(), QRectF(12.5, 12.5, 75, 100));
    };
    sources.PrintCalibration();
    EXPECT_EQ(previews, 1);
    // The template asks for its title and then the calibration photo, both through the window.
    EXPECT_EQ(window.asked, (QStringList{"Title", "fotoKal"}));
    // Unlike a sample there is no accept, eyes or printout step; the calibration only shows the
    // photo and the panel.
    EXPECT_EQ(window.steps, (QStringList{"clear", "photo", "live view off", "panel 1"}));
    EXPECT_EQ(window.photoFile, "PhotoKal.bmp");
    EXPECT_EQ(window.exifSource, folder.file("FExifTest.jpg"));
    EXPECT_FALSE(window.accept);
    EXPECT_EQ(window.status, LangText(QString(), "sCalibrationPhoto"));
    // The English text must differ from the built-in Polish one, so the status really comes from
    // the language file.
    EXPECT_NE(window.status, QStringLiteral("Zdjęcie przeznaczone do kalibracji drukarki"));
}

TEST_F(PhotoSources, CalibrationFilesMissing)
{
    for (const char* missing : {"VimagoKal.frf", "PhotoKal.bmp"}) {
        SCOPED_TRACE(missing);
        // A separate folder for each case, with one of the two calibration files removed; the
        // error must name that file's path.
        ProgramFolder other(kSourceFiles);
        QFile::remove(other.file(missing));
        // A page is added first and the preview hook fails if called, so the test also shows that
        // nothing is previewed when a file is missing.
        window.report.AddPage();
        window.report.OnShowOwnPreview = [](TReport&) { ADD_FAILURE() << "shown"; };
        try {
            sources.PrintCalibration();
            ADD_FAILURE() << "no error";
        } catch (const EFOpenError& e) {
            EXPECT_TRUE(e.message().contains(other.file(missing))) << e.message().toStdString();
        }
        // Failing before the panel is shown means the window keeps its earlier panel, and accept
        // stays off.
        EXPECT_FALSE(window.steps.contains("panel 1"));
        EXPECT_FALSE(window.accept);
    }
}

// One page of 100 x 150 mm with the calibration photo's red patch where the template puts it:
// PhotoKal.bmp has it at x 0-100, y 60-130 of 600 x 800 pixels, and the picture fills
// 75 x 100 mm from (12.5, 12.5), 8 pixels a millimetre.
void expectCalibrationSheet(const QString& pdf)
{
    EXPECT_EQ(pdfPageCount(pdf), 1);
    const auto size = pdfPageSize(pdf);
    ASSERT_TRUE(size);
    // 100 mm in points: 100 / 25.4 * 72 = 283.46; 150 mm gives 425.20.
    EXPECT_NEAR(size->width(), 100 / 25.4 * 72, 1.0);
    EXPECT_NEAR(size->height(), 150 / 25.4 * 72, 1.0);
    const QImage page = renderPdfPage(pdf);
    ASSERT_FALSE(page.isNull());
    // The patch's edges blend with its neighbours over a pixel or two of the rendering.
    const QRect box = boxOf(page, isReddish);
    ASSERT_FALSE(box.isNull()) << "no red patch";
    // The patch in millimetres: left 12.5, top 12.5 + 60 / 8 = 20, width 100 / 8 = 12.5, height 70
    // / 8 = 8.75.
    const QRectF mm(12.5, 12.5 + 60 / 8.0, 100 / 8.0, 70 / 8.0);
    // Pixels per millimetre of the rendered page; the 2.5-pixel tolerances cover the blended
    // edges.
    const double px = kRenderDpi / 25.4;
    EXPECT_NEAR(box.left(), mm.left() * px, 2.5);
    EXPECT_NEAR(box.top(), mm.top() * px, 2.5);
    // QRect's right and bottom are inclusive, so one is added to compare them with the far edge in
    // millimetres.
    EXPECT_NEAR(box.right() + 1, mm.right() * px, 2.5);
    EXPECT_NEAR(box.bottom() + 1, mm.bottom() * px, 2.5);
}

// Printed from the preview into a PDF file.
TEST_F(PhotoSources, CalibrationPrintedToAFile)
{
    if (!havePoppler())
        GTEST_SKIP() << "pdfinfo and pdftoppm (poppler-utils) are needed";
    const QString pdf = folder.file("calibration.pdf");
    QString error;
    window.report.OnShowOwnPreview = [&](TReport& report) {
        EXPECT_TRUE(PrintReportToPdf(report, pdf, &error)) << error.toStdString();
    };
    sources.PrintCalibration();
    expectCalibrationSheet(pdf);
}

// Printed from the preview on a real print queue.
TEST_F(PhotoSources, CalibrationPrintedOnTheQueue)
{
    const auto server = testPrintServer();
    if (!server)
        GTEST_SKIP() << "no test print server (scripts/cups-test-server)";
    ASSERT_TRUE(havePoppler());
    // Files already in the output folder are listed first, so the new job's PDF can be told from
    // earlier ones.
    const QStringList before = pdfFilesIn(server->outputDir);
    // A distinctive title for the calibration, so waitForNewPdf can find this job by name.
    folder.write("English.ini", "[Misc]\nPrinterCalibration=CalibrationE2E\n");
    OpenLanguageFile("English.ini");
    QString error;
    bool printed = false;
    window.report.OnShowOwnPreview = [&](TReport& report) {
        printed = PrintReportToPrinter(report, server->queue, &error);
    };
    sources.PrintCalibration();
    // printed is set inside the hook, so this also fails if the preview was never shown.
    ASSERT_TRUE(printed) << error.toStdString();
    const QString pdf = waitForNewPdf(server->outputDir, before, "CalibrationE2E");
    ASSERT_FALSE(pdf.isEmpty()) << "nothing arrived in " << server->outputDir.toStdString();
    expectCalibrationSheet(pdf);
}

TEST_F(PhotoSources, BrowserPicture)
{
    // A plain 640 x 480 picture: its size appears in the status, and the rotation must reach the
    // window unchanged.
    window.browserPicture = QImage(640, 480, QImage::Format_BGR888);
    window.browserPicture.fill(Qt::darkCyan);
    window.browserRotation = 270;
    window.outputKind = 4;
    sources.ReadFile();
    // Restore goes off before the browser opens. After the browser the road is the sample's, with
    // a resize and no printout reselection.
    EXPECT_EQ(window.steps, (QStringList{"restore off", "browser", "clear", "photo", "live view off",
                                         "accept", "eyes on", "resize", "panel 1"}));
    // The browser gives no file name, so the window gets "Plik".
    EXPECT_EQ(window.photoFile, "Plik");
    EXPECT_EQ(window.photo, window.browserPicture);
    EXPECT_EQ(window.status, QStringLiteral("Zdjęcie 640x480 pikseli"));
    EXPECT_EQ(window.rotation, 270);
    EXPECT_TRUE(window.accept);
    // Output kind 4 keeps the arrow off, as in the Samples cases.
    EXPECT_FALSE(window.arrow);
}

// A cancelled browser leaves the photo alone; only the restore item goes off.
TEST_F(PhotoSources, BrowserCancelled)
{
    window.browserOk = false;
    sources.ReadFile();
    EXPECT_EQ(window.steps, (QStringList{"restore off", "browser"}));
    EXPECT_EQ(window.photoFile, "earlier.jpg");
    EXPECT_EQ(window.status, "earlier status");
}

TEST_F(PhotoSources, ColourCorrection)
{
    // The working copy is restored and the correction run in both cases; restore comes back on
    // only when the correction reports success.
    for (bool ok : {true, false}) {
        window.steps.clear();
        window.colourOk = ok;
        sources.CorrectColours();
        QStringList expected{"working copy", "colour correction"};
        if (ok)
            expected << "restore on";
        EXPECT_EQ(window.steps, expected) << ok;
    }
}
