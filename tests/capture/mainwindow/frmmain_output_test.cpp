#include "capture/mainwindow/backgroundcheck.h"
#include "capture/datamodule/datamodule.h"
#include "capture/mainwindow/frmmain.h"
#include "capture/widgets/imagebox.h"
#include "capture/dialogs/photobrowser.h"
#include "capture/mainwindow/photoreception.h"
#include "capture/widgets/sizerect.h"
#include "picture/jpegcodec.h"
#include "tests/capture/mainwindow/printoutoutput_test.h"
#include "tests/support/pump.h"
#include "tests/support/testsupport.h"
#include "tests/support/windowpointer.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

using namespace vimago;
using namespace vimago::test;

namespace {

// The main window offscreen on its own program folder with the printouts of every kind, a
// 600 x 800 photo shown at half size from (10, 20) and the face frame over (100, 100) to
// (300, 340) of it.
class OutputWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QByteArray depth = QByteArray::number(QGuiApplication::primaryScreen()->depth());
        folder.write("vimago.ini", "[Ustawienia]\nColorDepth=" + depth +
                                       "\nIsCamera=0\nDaneTeleAdresowe=Studio Foto\nPathFoto=" +
                                       folder.file("Foto").toUtf8() + "\n");
        folder.write("VimagoPrintouts.xml", printoutsFile(everyKind()));
        window = std::make_unique<TfrmMain>();
        pointer = WindowPointer(window.get());
        window->resize(1280, 900);
        window->show();
        settle();
        window->Engine().Report().OnShowOwnPreview = [this](TReport&) { ++previews; };
        window->Engine().Canvas()->XmlFileName = folder.file("VimagoPrintouts.xml");
        window->Output().LoadPrintouts();
        recorder.shown.clear();
        showPhoto(patternPhoto(600, 800));
    }
    void TearDown() override
    {
        window.reset();
        DestroyDataModule();
    }

    void settle() { QApplication::processEvents(); }

    void showPhoto(const QImage& photo)
    {
        window->Photo().Take(photo, folder.file("Foto/F2026_12_15_22_00_00.jpg"));
        window->Form().FotoView->setGeometry(10, 20, 300, 400);
        window->Form().sr->setBounds(60, 70, 100, 120);
        window->Form().sr->show();
        window->Form().btnZatwierdz->setEnabled(true);
        window->Form().btnZatwierdzExt->setEnabled(true);
    }
    void select(const char* name)
    {
        window->Form().cbPrintouts->setCurrentIndex(window->Form().cbPrintouts->findText(QString::fromUtf8(name)));
        settle();
        // The printout sets the frame's height; the tests put it back where they need it.
        window->Form().sr->setBounds(60, 70, 100, 120);
    }
    QStringList photoFiles() const
    {
        return QDir(folder.file("Foto")).entryList(QDir::Files, QDir::Name);
    }
    QString pixelTexts() const
    {
        const TfrmMain& w = *window;
        return QStringList{w.Form().lblRPointed->text(), w.Form().lblGPointed->text(), w.Form().lblBPointed->text(),
                           w.Form().lblMeanRPointed->text(), w.Form().lblMeanGPointed->text(),
                           w.Form().lblMeanBPointed->text()}
            .join(QLatin1Char('|'));
    }
    // The pointer over a point of `widget`, on the window: what lies there takes it.
    void move(const QWidget* widget, QPoint local) { pointer.move(pointer.at(widget, local)); }

    ProgramFolder folder{{QStringLiteral("installation.ini"), QStringLiteral("Podstawowy.wmf"),
                          QStringLiteral("FExifTest.jpg"), QStringLiteral("VimagoKal.frf")}};
    RecordingMessages recorder;
    ScopedMessageService service{&recorder};
    std::unique_ptr<TfrmMain> window;
    WindowPointer pointer{nullptr};
    int previews = 0;
};

TEST_F(OutputWindow, PrintoutListDecidesTheAcceptControls)
{
    TfrmMain& w = *window;
    ASSERT_EQ(w.Form().cbPrintouts->count(), 5);
    EXPECT_EQ(w.Form().cbPrintouts->itemText(0), "Sheet printer");
    struct Case {
        const char* printout;
        const char* caption;
        bool background;
        const char* requirement;
        const char* dest;
    };
    const Case cases[] = {
        {"Sheet JPEG", "JPEG 300dpi", false, "Jednolite", "JPEG image"},
        {"Photo EXIF", "Zapisz", true, "250 - 255", "JPEG photo with Exif"},
        {"Sheet BMP", "BMP 150dpi", false, "Jednolite", "BMP image"},
    };
    for (const Case& c : cases) {
        w.Form().cbPrintouts->setCurrentIndex(w.Form().cbPrintouts->findText(QString::fromUtf8(c.printout)));
        settle();
        EXPECT_EQ(w.Form().btnZatwierdz->text(), c.caption) << c.printout;
        EXPECT_EQ(w.Form().btnShowBackgr->isVisibleTo(&w), c.background) << c.printout;
        EXPECT_EQ(w.Form().lblBackgrReq->text(), c.requirement) << c.printout;
        EXPECT_EQ(w.Form().lblDest->text(), c.dest) << c.printout;
        EXPECT_FALSE(w.Form().lblBackgrOk->isVisibleTo(&w)) << c.printout;
        EXPECT_FALSE(w.Form().imgObrys->Picture().isNull()) << c.printout;
        const int aspectW = w.Engine().Canvas()->GetAspectWidth(), aspectH = w.Engine().Canvas()->GetAspectHeight();
        EXPECT_EQ(w.Form().sr->Height(), aspectH * 100 / aspectW) << c.printout;
        EXPECT_TRUE(w.Form().sr->isVisibleTo(&w)) << c.printout;
    }
    // The arrow stays off after a photo-only printout until the next photo turns it on.
    EXPECT_FALSE(w.Form().btnZatwierdzExt->isEnabled());
    EXPECT_TRUE(recorder.shown.empty());
}

TEST_F(OutputWindow, AcceptButtonAndOutputMenu)
{
    TfrmMain& w = *window;
    select("Sheet printer");
    w.Form().btnZatwierdz->click();
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(w.Engine().Canvas()->Group->PhotoFile, w.Output().SelectionFile());
    EXPECT_TRUE(w.Output().SelectionFile().startsWith(folder.file("Foto/F")));
    EXPECT_EQ(QImage(w.Output().SelectionFile()).size(), QSize(200, 240));

    // BMP at 600 dpi once from the printer printout: the caption and kind stay.
    w.Form().bmpDpiItems.at(3)->trigger();
    EXPECT_TRUE(w.Form().StatusText(1).startsWith("Zestaw zdjęć zapisany pod nazwą: ")) << w.Form().StatusText(1).toStdString();
    const QString sheet = w.Form().StatusText(1).section(": ", 1);
    EXPECT_EQ(QImage(sheet).size(), QSize(2362, 3543));
    EXPECT_EQ(w.Engine().Canvas()->GetPrintDest(), 0);
    EXPECT_EQ(w.Engine().Canvas()->GetPrintDPI(), 300);
    EXPECT_EQ(w.Form().btnZatwierdz->text(), "Drukuj");

    // Saving only the selection: one more selection, no sheet, no preview.
    const int files = photoFiles().size();
    w.Form().mnuTylkozapisdopliku1->trigger();
    EXPECT_EQ(photoFiles().size(), files + 1);
    EXPECT_TRUE(w.Form().StatusText(1).startsWith("Wybrany fragment został zapisany pod nazwą: "));
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(w.Form().StatusText(0), "");
    EXPECT_TRUE(recorder.shown.empty());
}

TEST_F(OutputWindow, SamplePhotoGoesToTheFixedSelection)
{
    select("Sheet JPEG");
    window->Photo().Take(window->Photo().Picture(), QStringLiteral("P_PJ.bmp"));
    window->Form().btnZatwierdz->click();
    EXPECT_EQ(window->Output().SelectionFile(), folder.file("Foto/VimagoTemp.bmp"));
    EXPECT_EQ(photoFiles().filter(".jpg").size(), 1);
}

TEST_F(OutputWindow, BrowserPreviewIsPrintedWhileTheBrowserShows)
{
    TfrmMain& w = *window;
    select("Sheet printer");
    TfrmReadImage& browser = *&w.Dialogs().PhotoBrowser();
    browser.show();
    browser.ShowFolder(folder.path());
    ASSERT_TRUE(browser.SelectFile(folder.file("FExifTest.jpg")));
    w.Form().jpegDpiItems.at(0)->trigger();  // JPEG 150 dpi from the browser's load menu
    EXPECT_EQ(w.Output().SelectionFile(), folder.file("Foto/VimagoTemp.bmp"));
    EXPECT_EQ(QImage(w.Output().SelectionFile()).size(), QSize(480, 615));
    EXPECT_TRUE(w.Form().StatusText(1).startsWith("Zestaw zdjęć zapisany pod nazwą: "));
    EXPECT_EQ(browser.StatusPanel[2]->text(), w.Form().StatusText(1));
    browser.hide();
}

TEST_F(OutputWindow, BackgroundMarkingAndItsEnd)
{
    TfrmMain& w = *window;
    select("Photo EXIF");
    // A background of 252 in the photo's top rows, inside and outside the frame.
    QImage photo = patternPhoto(600, 800);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 600; ++x)
            photo.setPixelColor(x, y, QColor(252, 251, 255));
    showPhoto(photo);

    w.Form().btnShowBackgr->click();
    EXPECT_EQ(w.Photo().View(), TPhotoView::Marking);
    EXPECT_TRUE(w.Form().btnSelection->isChecked());
    EXPECT_FALSE(w.Form().sr->isVisibleTo(&w));
    const QImage& marked = w.Form().FotoView->Picture();
    EXPECT_EQ(marked.pixel(150, 150) | 0xFF000000u, kBackgroundMark);  // inside the frame
    EXPECT_EQ(marked.pixel(50, 50) | 0xFF000000u, qRgb(191, 191, 191));  // outside
    EXPECT_EQ(marked.pixel(150, 250), photo.pixel(150, 250));            // no background
    EXPECT_EQ(w.Form().StatusText(0), "");

    // The accept road saves the photo as it is, not the marking.
    w.Engine().Canvas()->ExifPhoto->FileName = folder.file("FExifTest.jpg");
    w.Form().btnZatwierdz->click();
    EXPECT_EQ(w.Photo().View(), TPhotoView::Normal);
    EXPECT_EQ(w.Form().FotoView->Picture(), photo);
    EXPECT_TRUE(w.Form().sr->isVisibleTo(&w));
    EXPECT_FALSE(w.Form().btnShowBackgr->isChecked());
    EXPECT_FALSE(w.Form().btnSelection->isChecked());
    EXPECT_EQ(QImage(folder.file("Foto/VimagoTemp.bmp")).convertToFormat(QImage::Format_BGR888),
              photo.copy(100, 100, 200, 240));
    EXPECT_EQ(photoFiles().filter("Foto_").size(), 1);

    // The tick toggles the marking as the button does.
    w.Form().lblBackgrOk->show();
    pointer.click(pointer.at(w.Form().lblBackgrOk, QPoint(2, 2)));
    EXPECT_TRUE(w.Form().btnShowBackgr->isChecked());
    EXPECT_EQ(w.Photo().View(), TPhotoView::Marking);
    w.Form().btnSelection->click();  // released: back to the photo
    EXPECT_EQ(w.Photo().View(), TPhotoView::Normal);
    EXPECT_EQ(w.Form().FotoView->Picture(), photo);
}

// Entering and leaving the selection view greys and restores the pixels the photo view shows,
// in place: no fresh full-size picture at either step (a detach while the view holds the
// picture, a new one read from the working copy).
TEST_F(OutputWindow, TheSelectionViewChangesTheShownPixelsInPlace)
{
    TfrmMain& w = *window;
    select("Photo EXIF");
    const QImage photo = patternPhoto(600, 800);
    showPhoto(photo);
    const QWidget* selection = w.Form().btnSelection;
    const auto shownPixels = [&] { return w.Form().FotoView->Picture().constBits(); };
    pointer.click(pointer.at(selection, QPoint(3, 3)));  // the first view copies the photo taken
    ASSERT_EQ(w.Photo().View(), TPhotoView::Selection);
    const uchar* const pixels = shownPixels();
    for (int turn = 0; turn < 2; ++turn) {
        SCOPED_TRACE(turn);
        pointer.click(pointer.at(selection, QPoint(3, 3)));
        ASSERT_EQ(w.Photo().View(), TPhotoView::Normal);
        EXPECT_EQ(shownPixels(), pixels) << "read back into the pixels shown";
        EXPECT_EQ(w.Form().FotoView->Picture(), photo);
        EXPECT_EQ(w.Photo().Picture().constBits(), pixels);
        pointer.click(pointer.at(selection, QPoint(3, 3)));
        ASSERT_EQ(w.Photo().View(), TPhotoView::Selection);
        EXPECT_EQ(shownPixels(), pixels) << "greyed in the pixels shown";
        EXPECT_EQ(w.Form().FotoView->Picture().pixel(0, 0) | 0xFF000000u, qRgb(191, 191, 191));
    }
    pointer.click(pointer.at(selection, QPoint(3, 3)));
    EXPECT_EQ(w.Form().FotoView->Picture(), photo);
}

TEST_F(OutputWindow, ColourReadoutUnderThePointerAndTheProbe)
{
    TfrmMain& w = *window;
    select("Photo EXIF");
    QImage photo = patternPhoto(600, 800);
    photo.setPixelColor(40, 60, QColor(250, 250, 250));
    showPhoto(photo);

    move(w.Form().FotoView, QPoint(20, 30));  // photo pixel (40, 60)
    const QColor mean = [&] {
        int r = 0, g = 0, b = 0;
        for (int y = 58; y <= 62; ++y)
            for (int x = 38; x <= 42; ++x) {
                const QColor c = photo.pixelColor(x, y);
                r += c.red(), g += c.green(), b += c.blue();
            }
        return QColor(r / 25, g / 25, b / 25);
    }();
    EXPECT_EQ(pixelTexts(), QStringLiteral("R: 250|G: 250|B: 250|R: %1|G: %2|B: %3")
                                .arg(mean.red())
                                .arg(mean.green())
                                .arg(mean.blue()));
    EXPECT_TRUE(w.Form().lblBackgrOk->isVisibleTo(&w));
    move(w.Form().FotoView, QPoint(21, 30));  // photo pixel (42, 60): no background
    EXPECT_FALSE(w.Form().lblBackgrOk->isVisibleTo(&w));
    move(w.Form().pnlControl, QPoint(5, 5));  // off the photo
    EXPECT_EQ(pixelTexts(), "R: |G: |B: |R: |G: |B: ");

    // The probe: a tenth inside the frame, the selection view under it, the pointer ignored.
    w.Form().btnRGB->click();
    EXPECT_TRUE(w.Form().srRGB->isVisibleTo(&w));
    EXPECT_EQ(w.Form().srRGB->pos(), QPoint(60 + 10 - 40, 70 + 12 - 40));
    EXPECT_EQ(w.Photo().View(), TPhotoView::Probe);
    EXPECT_TRUE(w.Form().btnSelection->isChecked());
    w.Form().srRGB->grab();  // painted: the readout of its centre, view (70 - 10, 82 - 20)
    EXPECT_EQ(w.Form().lblRPointed->text(), ChannelText("R", photo.pixelColor(120, 124).red()));
    const QString probed = pixelTexts();
    move(w.Form().FotoView, QPoint(20, 30));
    EXPECT_EQ(pixelTexts(), probed);

    w.Form().btnRGB->click();  // up: the probe goes, the view stays
    EXPECT_FALSE(w.Form().srRGB->isVisibleTo(&w));
    EXPECT_EQ(w.Photo().View(), TPhotoView::Selection);
}

// The tick of the background check is a tick on this system too: a glyph its font has.
TEST_F(OutputWindow, BackgroundTickShowsATick)
{
    TfrmMain& w = *window;
    select("Photo EXIF");
    w.Form().lblBackgrOk->show();
    for (QWidget* tick : {static_cast<QWidget*>(w.Form().btnShowBackgr), static_cast<QWidget*>(w.Form().lblBackgrOk)}) {
        SCOPED_TRACE(tick->objectName().toStdString());
        const QString text = tick == w.Form().lblBackgrOk ? w.Form().lblBackgrOk->text() : w.Form().btnShowBackgr->text();
        EXPECT_EQ(text, QString(QChar(0x2713)));
        const QFontInfo shown(tick->font());
        EXPECT_EQ(shown.family(), QStringLiteral("DejaVu Sans"));  // fonts-dejavu-core
        EXPECT_TRUE(QFontMetrics(tick->font()).inFont(QChar(0x2713))) << shown.family().toStdString();
        // Drawn: the label's lime or the button's grey stands out from the panel.
        const QImage drawn = tick->grab().toImage();
        const QRgb ground = drawn.pixel(0, 0);
        int marked = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                marked += drawn.pixel(x, y) != ground;
        EXPECT_GT(marked, 10);
    }
}

// A camera photo taken upright: its EXIF says "turn by 90 degrees" and carries a thumbnail of
// the whole scene. The EXIF photo written from it describes itself: upright, its own size, no
// thumbnail of the source.
TEST_F(OutputWindow, ExifPhotoOfAnUprightShotDescribesTheWrittenPicture)
{
    if (!haveTool(QStringLiteral("exiv2")))
        GTEST_SKIP() << "exiv2 missing";
    TfrmMain& w = *window;
    const QString g7 = folder.file("G7.jpg");
    encodeJpegFile(patternPhoto(800, 600), g7);
    encodeJpegFile(patternPhoto(160, 120), folder.file("G7-thumb.jpg"));
    ASSERT_EQ(runTool("exiv2", {"-M", "set Exif.Image.Orientation 6", "-M",
                                "set Exif.Photo.PixelXDimension Long 800", "-M",
                                "set Exif.Photo.PixelYDimension Long 600", "mo", g7}),
              0);
    ASSERT_EQ(runTool("exiv2", {"-it", "insert", g7}), 0);
    QByteArray source;
    runTool("exiv2", {"-pt", g7}, &source);
    ASSERT_TRUE(source.contains("Exif.Thumbnail.JPEGInterchangeFormat")) << source.toStdString();
    ASSERT_TRUE(source.contains("right, top")) << source.toStdString();

    w.Settings().CameraOrientation = 90;
    w.PhotoArea().PhotoTaken();
    ASSERT_TRUE(test::waitForCameraJobs());
    ASSERT_EQ(w.Form().FotoView->Picture().size(), QSize(600, 800));
    select("Photo EXIF");
    const QRect view = w.Form().FotoView->geometry();
    w.Form().sr->setBounds(view.x() + 20, view.y() + 20, 100, 120);
    w.Form().btnZatwierdz->click();
    const QStringList written = photoFiles().filter("Foto_");
    ASSERT_EQ(written.size(), 1) << recorder.texts().join('|').toStdString();
    const QString out = folder.file("Foto/" + written[0]);

    QByteArray orientation, tags, previews, size;
    runTool("exiv2", {"-K", "Exif.Image.Orientation", "-Pv", out}, &orientation);
    EXPECT_EQ(orientation.trimmed(), "1");
    runTool("exiv2", {"-pt", out}, &tags);
    EXPECT_FALSE(tags.contains("Exif.Thumbnail")) << tags.toStdString();
    runTool("exiv2", {"-pp", out}, &previews);
    EXPECT_TRUE(previews.trimmed().isEmpty()) << previews.toStdString();
    const QImage picture = decodeJpegFile(out);
    QByteArray width, height;
    runTool("exiv2", {"-K", "Exif.Photo.PixelXDimension", "-Pv", out}, &width);
    runTool("exiv2", {"-K", "Exif.Photo.PixelYDimension", "-Pv", out}, &height);
    EXPECT_EQ(width.trimmed().toInt(), picture.width());
    EXPECT_EQ(height.trimmed().toInt(), picture.height());
    EXPECT_TRUE(tags.contains("Studio Foto")) << tags.toStdString();
}

// A relative "PathFoto", or one written the Windows way with a drive letter, is one folder in
// the program folder for every file of a job, whatever the current folder is.
TEST_F(OutputWindow, RelativePhotoFolderIsOneFolderForEveryFile)
{
    TfrmMain& w = *window;
    QTemporaryDir elsewhere;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    const struct {
        const char* stored;
        const char* folder;
    } cases[] = {{"Zdjecia\\", "Zdjecia"}, {"D:\\Zdjecia\\", "D:/Zdjecia"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        w.Settings().WriteSettingText(QStringLiteral("PathFoto"), QString::fromLatin1(c.stored));
        w.Settings().LoadSettings();
        encodeJpegFile(patternPhoto(600, 800), folder.file("G7.jpg"));
        w.PhotoArea().PhotoTaken();
        ASSERT_TRUE(test::waitForCameraJobs());
        select("Sheet JPEG");
        const QRect view = w.Form().FotoView->geometry();
        w.Form().sr->setBounds(view.x() + 20, view.y() + 20, 100, 120);
        w.Form().btnZatwierdz->click();
        const QString photos = QDir(folder.path()).absoluteFilePath(QString::fromLatin1(c.folder));
        const QStringList files = QDir(photos).entryList(QDir::Files, QDir::Name);
        EXPECT_EQ(files.filter(QRegularExpression("^F\\d.*\\.jpg$")).size(), 1) << files.join(' ').toStdString();
        EXPECT_EQ(files.filter(QRegularExpression("^F\\d.*D\\.bmp$")).size(), 1) << files.join(' ').toStdString();
        EXPECT_EQ(files.filter(QRegularExpression("^FSET_.*B\\.jpg$")).size(), 1) << files.join(' ').toStdString();
        EXPECT_EQ(QFileInfo(w.Photo().File()).absolutePath(), photos);
        EXPECT_EQ(QFileInfo(w.Output().SelectionFile()).absolutePath(), photos);
        EXPECT_TRUE(w.Form().StatusText(1).endsWith(photos + "/" + files.filter("FSET_").value(0)))
            << w.Form().StatusText(1).toStdString();
        // A sample photo's selection has its fixed name in the same folder.
        w.Photo().Take(w.Photo().Picture(), QStringLiteral("P_PJ.bmp"));
        w.Form().btnZatwierdz->click();
        EXPECT_EQ(w.Output().SelectionFile(), photos + "/VimagoTemp.bmp");
        EXPECT_TRUE(QFileInfo::exists(w.Output().SelectionFile()));
    }
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot))
        << QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(' ').toStdString();
    QDir::setCurrent(before);
}

// The TIFF writer reports, the window tells the operator: a sheet whose file cannot be made
// shows the writer's reason in the error box, and nothing is reported as saved.
TEST_F(OutputWindow, TiffSheetThatCannotBeWrittenShowsTheWritersReason)
{
    TfrmMain& w = *window;
    select("Sheet TIFF");
    // Every name of an unknown style is "Brak": the sheet's name is a link into a folder that
    // is not there, so the file cannot be made beside its target.
    w.Settings().FileNameFormat = 9;
    ASSERT_TRUE(QDir().mkpath(folder.file("Foto")));
    ASSERT_TRUE(QFile::link(folder.file("no-such-folder/sheet.tif"), folder.file("Foto/Brak.tif")));
    w.Form().btnZatwierdz->click();
    ASSERT_EQ(recorder.shown.size(), 1u) << recorder.texts().join('|').toStdString();
    EXPECT_EQ(recorder.shown[0].kind, MsgKind::Error);
    EXPECT_EQ(recorder.shown[0].title, "Error");
    EXPECT_FALSE(recorder.shown[0].text.isEmpty());
    EXPECT_FALSE(w.Form().StatusText(1).startsWith("Zestaw zdjęć zapisany pod nazwą: ")) << w.Form().StatusText(1).toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder.file("no-such-folder")));
    EXPECT_TRUE(photoFiles().filter(".tif").isEmpty()) << photoFiles().join(' ').toStdString();
    EXPECT_TRUE(QFileInfo(folder.file("Foto/Brak.tif")).isSymLink());
}

TEST_F(OutputWindow, NoBackgroundCheckForSheets)
{
    TfrmMain& w = *window;
    select("Sheet TIFF");
    QImage photo = patternPhoto(600, 800);
    photo.fill(QColor(252, 252, 252));
    showPhoto(photo);
    move(w.Form().FotoView, QPoint(20, 30));
    EXPECT_FALSE(w.Form().btnShowBackgr->isVisibleTo(&w));
    EXPECT_FALSE(w.Form().lblBackgrOk->isVisibleTo(&w));
}

}  // namespace

namespace {

TEST_F(OutputWindow, ClosedWindowFreesTheEngineSafely)
{
    TfrmMain& w = *window;
    w.close();
    ASSERT_FALSE(w.Engine().Canvas());
    w.Output().LoadPrintouts();
    w.Output().cbPrintoutsChange();
    w.Output().ShowPixelColor(10, 10);
    w.Output().FotoViewMouseLeave();
    w.Form().btnZatwierdz->click();  // told, not crashed
    ASSERT_EQ(recorder.shown.size(), 1u);
    EXPECT_EQ(recorder.shown[0].kind, MsgKind::Error);
    EXPECT_TRUE(photoFiles().isEmpty());
}

}  // namespace

namespace {

// A photo of one colour.
QImage plainPhoto(QColor colour)
{
    QImage img(600, 800, QImage::Format_BGR888);
    img.fill(colour);
    return img;
}

// How many pixels lie within a JPEG's rounding of the colour.
int pixelsNear(const QImage& picture, QColor colour)
{
    const QImage p = picture.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < p.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(p.constScanLine(y));
        for (int x = 0; x < p.width(); ++x)
            n += std::abs(qRed(row[x]) - colour.red()) <= 24 &&
                 std::abs(qGreen(row[x]) - colour.green()) <= 24 &&
                 std::abs(qBlue(row[x]) - colour.blue()) <= 24;
    }
    return n;
}

const QColor kFirstCustomer(220, 30, 30);
const QColor kNextCustomer(30, 40, 220);

// Where the next customer's photo comes from while the first one's view is open.
enum class Road { Browser, Camera, PassportSample, Calibration, Clear };
// The view left open on the first photo.
enum class View { Selection, Probe };

struct RoadCase {
    const char* name;
    Road road;
    View view;
};

void PrintTo(const RoadCase& c, std::ostream* os)
{
    *os << c.name;
}

class NewPhotoDuringAView : public OutputWindow, public ::testing::WithParamInterface<RoadCase> {
protected:
    void bringNextPhoto(Road road)
    {
        TfrmMain& w = *window;
        const QImage next = plainPhoto(kNextCustomer);
        switch (road) {
        case Road::Browser:
            ASSERT_TRUE(next.save(folder.file("Klient.bmp"), "BMP"));
            test::whenModal<TfrmReadImage>([&](TfrmReadImage& browser) {
                browser.ShowFolder(folder.path());
                ASSERT_TRUE(browser.SelectFile(folder.file("Klient.bmp")));
                browser.btnReadFile->click();
            });
            w.Form().btnReadFile->click();
            EXPECT_EQ(w.Photo().File(), "Plik");
            break;
        case Road::Camera: {
            JpegEncodeOptions options;
            options.quality = 95;
            encodeJpegFile(next, folder.file(kCameraDownloadFile), options);
            w.PhotoArea().PhotoTaken();
            EXPECT_TRUE(test::waitForCameraJobs());
            EXPECT_TRUE(w.PhotoArea().PhotoReceived);
            break;
        }
        case Road::PassportSample:
            ASSERT_TRUE(next.save(folder.file("P_paszport.bmp"), "BMP"));
            w.Form().Zdjcietestowe1->trigger();
            EXPECT_EQ(w.Photo().File(), "P_paszport.bmp");
            break;
        case Road::Calibration:
            ASSERT_TRUE(next.save(folder.file("PhotoKal.bmp"), "BMP"));
            w.Form().Kalibracjadrukrki1->trigger();
            EXPECT_EQ(previews, 1);
            break;
        case Road::Clear:
            w.Form().btnClear->click();
            // With a camera connected, the camera panel ends any view too.
            w.CameraSide().CameraReady = 1;
            w.Form().btnCameraControl->click();
            EXPECT_EQ(w.Form().StatusText(1), QString::fromUtf8("Brak zdjęcia"));
            break;
        }
        settle();
    }
};

}  // namespace

// The view's working copy belongs to the photo it was made from: a new photo ends the view,
// so neither the screen nor anything printed or saved brings the previous customer back.
TEST_P(NewPhotoDuringAView, EndsTheViewAndOnlyTheNewPhotoIsOutput)
{
    const RoadCase& c = GetParam();
    TfrmMain& w = *window;
    select("Sheet BMP");
    showPhoto(plainPhoto(kFirstCustomer));
    (c.view == View::Selection ? w.Form().btnSelection : w.Form().btnRGB)->click();
    ASSERT_EQ(w.Photo().View(), c.view == View::Selection ? TPhotoView::Selection : TPhotoView::Probe);
    ASSERT_TRUE(QFileInfo::exists(folder.file("_WorkingBitmap.bmp")));

    bringNextPhoto(c.road);
    EXPECT_EQ(w.Photo().View(), TPhotoView::Normal);
    EXPECT_FALSE(w.Form().btnSelection->isChecked());
    EXPECT_FALSE(w.Form().btnRGB->isChecked());
    EXPECT_FALSE(w.Form().srRGB->isVisibleTo(&w));
    EXPECT_FALSE(QFileInfo::exists(folder.file("_WorkingBitmap.bmp")));
    const QImage shown = w.Form().FotoView->Picture();
    EXPECT_EQ(pixelsNear(shown, kFirstCustomer), 0);
    if (c.road != Road::Clear) {
        EXPECT_EQ(pixelsNear(shown, kNextCustomer), shown.width() * shown.height());
    }

    if (w.Form().btnZatwierdz->isEnabled()) {
        // The sheet file of the printout: the new photo on it, not a trace of the previous.
        w.Form().btnZatwierdz->click();
        const QStringList sheets = photoFiles().filter(QRegularExpression("^FSET_.*\\.bmp$"));
        ASSERT_EQ(sheets.size(), 1) << w.Form().StatusText(1).toStdString();
        const QImage sheet(folder.file("Foto/" + sheets[0]));
        ASSERT_FALSE(sheet.isNull());
        EXPECT_GT(pixelsNear(sheet, kNextCustomer), 0);
        EXPECT_EQ(pixelsNear(sheet, kFirstCustomer), 0);
    } else {
        // Only the frame's menu is left: it saves the selection of what is on screen.
        w.Form().mnuTylkozapisdopliku1->trigger();
    }
    const QImage selection(w.Output().SelectionFile());
    ASSERT_FALSE(selection.isNull()) << w.Output().SelectionFile().toStdString();
    EXPECT_EQ(pixelsNear(selection, kFirstCustomer), 0);
    if (c.road != Road::Clear) {
        EXPECT_GT(pixelsNear(selection, kNextCustomer), selection.width() * selection.height() / 2);
    }
    EXPECT_TRUE(recorder.shown.empty()) << recorder.texts().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Roads, NewPhotoDuringAView,
    ::testing::Values(RoadCase{"browser", Road::Browser, View::Selection},
                      RoadCase{"camera", Road::Camera, View::Probe},
                      RoadCase{"passportSample", Road::PassportSample, View::Selection},
                      RoadCase{"calibration", Road::Calibration, View::Probe},
                      RoadCase{"clear", Road::Clear, View::Selection}),
    [](const ::testing::TestParamInfo<RoadCase>& info) { return std::string(info.param.name); });
