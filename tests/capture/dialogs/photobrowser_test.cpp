/*
 * Tests the photo browser used to pick a picture for printing, first through its window-free logic
 * and then through the offscreen dialog. The PictureFiles fixture writes real JPEG, TIFF and BMP
 * files with ImageMagick's convert into a temporary folder and feeds them to a TReadImageLogic
 * bound to a TPhotoCanvas. Each selection fills the ReadImageControls snapshot, which the tests
 * read back. The dialog tests extend the same fixture, waiting for the folder list before
 * selecting files. A RecordingMessages box replaces the message service for the whole test, so
 * dialogs are recorded and answered without blocking.
 */
#include "capture/dialogs/photobrowser.h"
#include "capture/dialogs/photobrowserlogic.h"
#include "common/langfile.h"
#include "platform/inifile.h"
#include "platform/messages.h"
#include "picture/exifphoto.h"
#include "printout/photocanvas.h"
#include "tests/support/testsupport.h"
#include "tests/support/pump.h"
#include "tests/support/windowpointer.h"
#include "tests/picture/lzwrun.h"
#include "tests/picture/widebmp.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <sys/resource.h>
#include <fcntl.h>
#include <unistd.h>
#include <gtest/gtest.h>

using namespace vimago;
using vimago::test::haveTool;
using vimago::test::runTool;

namespace {

// The status warning expected when a picture is too small to be loaded; it is compared byte for
// byte, so it must match the program's text exactly.
const char* const kLowResolution = "UWAGA! Zdjęcie ma zbyt małą rozdzielczość!";

// Picture files made by ImageMagick, an independent writer, in a folder of their own.
class PictureFiles : public ::testing::Test {
protected:
    // Skips the whole test when convert is absent, since every file-based case depends on it.
    void SetUp() override
    {
        if (!haveTool("convert"))
            GTEST_SKIP() << "ImageMagick's convert is needed for the picture files";
        // Routes message boxes to the recorder so tests can count what was shown and script the
        // answers.
        setMessageService(&box);
        // A known starting EXIF source, so the tests can check when it is restored after a cancel.
        canvas.ExifPhoto->FileName = QStringLiteral("camera.jpg");
    }
    // Unhooks the recorder so later tests do not write into a destroyed object.
    void TearDown() override { setMessageService(nullptr); }

    // A picture of the size, a gradient so that turns can be told apart.
    // `format` forces a writer ("BMP3") whatever the name says.
    QString make(const QString& name, int width, int height, const QStringList& options = {},
                 const QString& format = QString())
    {
        // The gradient runs from red at the top to blue at the bottom, so a turned or mirrored
        // picture reads differently at its corners.
        const QString path = dir.filePath(name);
        QStringList args{"-size", QStringLiteral("%1x%2").arg(width).arg(height),
                         "gradient:red-blue", "-depth", "8", "-type", "TrueColor"};
        // With a format the output is written as "BMP3:/tmp/…/plain.bmp", which makes convert use
        // that writer whatever the extension says.
        args << options << (format.isEmpty() ? path : format + ":" + path);
        // A failed convert run is reported but not fatal; the returned path then points at no
        // file.
        EXPECT_EQ(runTool("convert", args), 0) << name.toStdString();
        return path;
    }
    QString copyOf(const QString& source, const QString& name, qsizetype keepBytes = -1)
    {
        // keepBytes of -1 copies the whole file; 0 gives an empty file; any other value cuts the
        // copy to make a broken picture.
        QByteArray bytes = test::readFile(source);
        if (keepBytes >= 0)
            bytes.truncate(keepBytes);
        const QString path = dir.filePath(name);
        test::writeFile(path, bytes);
        return path;
    }
    // Mimics the list choosing a file item, whose display name is the file name.
    void select(const QString& path) { logic.ItemSelected(path, QFileInfo(path).fileName(), true); }
    ReadImageControls& c() { return logic.Controls(); }

    QTemporaryDir dir;
    RecordingMessages box;
    TPhotoCanvas canvas{Edition::Capture};
    TReadImageLogic logic{&canvas};
};

// The kind comes from the last extension, compared without regard to case. The table shows that
// ".jpe" and ".png" are not accepted, a ".jpg" folder in the path does not count, and "f.jpg.txt"
// is judged by ".txt".
TEST(PhotoBrowserRules, PictureKindByUpperCasedExtension)
{
    const std::pair<const char*, PictureKind> cases[] = {
        {"/x/a.jpg", PictureKind::Jpeg},   {"/x/A.JPEG", PictureKind::Jpeg},
        {"/x/b.Tif", PictureKind::Tiff},   {"/x/b.tiff", PictureKind::Tiff},
        {"/x/c.bmp", PictureKind::Bmp},    {"/x/d.jpe", PictureKind::None},
        {"/x/e.png", PictureKind::None},   {"/x/noext", PictureKind::None},
        {"/x.jpg/name", PictureKind::None}, {"/x/f.jpg.txt", PictureKind::None},
    };
    for (const auto& [path, kind] : cases)
        EXPECT_EQ(PictureKindOf(path), kind) << path;
}

TEST(PhotoBrowserRules, PreviewPlaceAndProportion)
{
    // The preview fits a 200 x 200 box placed at 16,16 and keeps the picture's proportion. For 700
    // x 900 the width is 200 * 700 / 900 = 155, and the box is centred across, so x = 16 + (200 -
    // 155) / 2 = 38.
    EXPECT_EQ(TReadImageLogic::PreviewRect({700, 900}), QRect(38, 16, 155, 200));
    // A wide 1600 x 1200 picture is 150 high, centred down: y = 16 + (200 - 150) / 2 = 41.
    EXPECT_EQ(TReadImageLogic::PreviewRect({1600, 1200}), QRect(16, 41, 200, 150));
    EXPECT_EQ(TReadImageLogic::PreviewRect({401, 401}), QRect(16, 16, 200, 200));
    // An empty size gives an empty rectangle rather than a division by zero.
    EXPECT_EQ(TReadImageLogic::PreviewRect({}), QRect());
    // Proportion 35:45 is the print shape. 700 x 900 matches it exactly and 701 x 900 still
    // passes, but 702 x 900 does not. A landscape 900 x 700 fails, because it must be upright
    // first.
    const struct {
        int w, h;
        bool fits;
    } cases[] = {{700, 900, true}, {1200, 1600, false}, {701, 900, true}, {702, 900, false},
                 {900, 700, false}};
    for (const auto& k : cases)
        EXPECT_EQ(TReadImageLogic::ProportionFits(35, 45, k.w, k.h), k.fits) << k.w << "x" << k.h;
}

TEST(PhotoBrowserRules, ItemCountText)
{
    // The hidden count in brackets appears only with the third argument false and the fourth true;
    // every other combination shows the plain count, even when the total is zero.
    EXPECT_EQ(TReadImageLogic::ListCountText(12, 3, false, true), "12 elementów (plus 3 ukrytych)");
    EXPECT_EQ(TReadImageLogic::ListCountText(12, 3, true, true), "12 elementów");
    EXPECT_EQ(TReadImageLogic::ListCountText(12, 3, false, false), "12 elementów");
    EXPECT_EQ(TReadImageLogic::ListCountText(0, 0, false, true), "0 elementów");
}

// The preview averages the pixels that fall in each of its own; no larger than the picture.
TEST(PhotoBrowserRules, ThePreviewAveragesThePicture)
{
    // In the left half the green channel alternates 0 and 100 by column, so any preview that
    // merges two or more columns shows 50 there. The right half is plain blue.
    QImage picture(400, 300, QImage::Format_BGR888);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            picture.setPixelColor(x, y, x < 200 ? QColor(200, (x & 1) * 100, 0) : QColor(0, 0, 255));
    const struct {
        QSize place, size;
    } cases[] = {{{200, 150}, {200, 150}}, {{100, 50}, {100, 50}}, {{800, 600}, {400, 300}}};
    // The second case shows the preview fills the given place exactly (100 x 50 from 400 x 300)
    // without keeping the proportion. The third shows it never grows past the picture: an 800 x
    // 600 place gives 400 x 300.
    for (const auto& k : cases) {
        const QImage preview = PreviewOf(picture, k.place);
        ASSERT_EQ(preview.size(), k.size);
        EXPECT_EQ(preview.format(), QImage::Format_BGR888);
        // n is how many source columns fall in one preview pixel: 2 for width 200, 4 for 100, and
        // 1 when copied unscaled, where pixel 0,0 keeps its own green of 0.
        const int n = 400 / k.size.width();
        EXPECT_EQ(preview.pixelColor(0, 0), QColor(200, n == 1 ? 0 : 50, 0)) << n;
        EXPECT_EQ(preview.pixelColor(k.size.width() - 1, k.size.height() - 1), QColor(0, 0, 255));
    }
    // A 32-bit input is averaged the same way, giving green 50 at 200 x 150.
    EXPECT_EQ(PreviewOf(picture.convertToFormat(QImage::Format_RGB32), {200, 150}).pixelColor(0, 0),
              QColor(200, 50, 0));
    // A null picture gives a null preview rather than failing.
    EXPECT_TRUE(PreviewOf(QImage(), {200, 200}).isNull());
}

TEST(PhotoBrowserRules, QuarterTurnsAreCounterClockwiseAndExact)
{
    // Each pixel encodes its own position (red = 100 * x, green = 100 * y), so the checks can tell
    // where every corner went.
    QImage picture(3, 2, QImage::Format_BGR888);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            picture.setPixelColor(x, y, QColor(x * 100, y * 100, 7));
    // 90 degrees turns counterclockwise: the 3 x 2 picture becomes 2 x 3, and its top right pixel
    // (2,0) becomes the top left.
    const QImage left = RotatedCopy(picture, 90);
    ASSERT_EQ(left.size(), QSize(2, 3));
    // Turned left, the top right corner comes to the top left.
    EXPECT_EQ(left.pixelColor(0, 0), picture.pixelColor(2, 0));
    EXPECT_EQ(left.pixelColor(1, 2), picture.pixelColor(0, 1));
    // 270 degrees turns clockwise, bringing the bottom left (0,1) to the top left.
    const QImage right = RotatedCopy(picture, 270);
    EXPECT_EQ(right.pixelColor(0, 0), picture.pixelColor(0, 1));
    // Quarter turns lose nothing: left then right gives back the identical image.
    EXPECT_EQ(RotatedCopy(RotatedCopy(picture, 90), 270), picture);
    EXPECT_EQ(RotatedCopy(picture, 180).pixelColor(0, 0), picture.pixelColor(2, 1));
    // Another angle leaves black corners.
    QImage white(40, 40, QImage::Format_BGR888);
    white.fill(Qt::white);
    // Other angles make a larger canvas whose uncovered corners are black, while the middle keeps
    // the picture.
    const QImage tilted = RotatedCopy(white, 45);
    EXPECT_GT(tilted.width(), 40);
    EXPECT_EQ(tilted.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(tilted.pixelColor(tilted.width() / 2, tilted.height() / 2), QColor(Qt::white));
}

TEST_F(PictureFiles, EachKindIsPreviewedWithItsSizeAndExif)
{
    // A stored JPEG with EXIF data, copied under an upper-case extension so that case is tested
    // too.
    const QString exifJpeg = copyOf(test::sourceDataFile("FExifTest.jpg"), "exif.JPG");
    const struct {
        QString path;
        QSize size;
        bool exif;
    } cases[] = {
        {make("plain.bmp", 700, 900, {}, "BMP3"), {700, 900}, false},
        {make("lzw.tif", 700, 900, {"-compress", "lzw"}), {700, 900}, false},
        {make("plain.tiff", 1200, 1600, {"-compress", "none"}), {1200, 1600}, false},
        {make("photo.jpeg", 900, 700), {900, 700}, false},
        {exifJpeg, {480, 615}, true},
    };
    // Each selection must give the same BGR888 picture, fill the name, size and status fields, and
    // move the canvas's EXIF source to the file.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.path.toStdString());
        select(k.path);
        ASSERT_FALSE(logic.Picture().isNull());
        EXPECT_EQ(logic.Picture().size(), k.size);
        EXPECT_EQ(logic.Picture().format(), QImage::Format_BGR888);
        EXPECT_EQ(c().lblImageName, QFileInfo(k.path).fileName());
        EXPECT_EQ(c().lblImageSize, QStringLiteral("%1 x %2").arg(k.size.width()).arg(k.size.height()));
        EXPECT_EQ(c().statusPath, k.path);
        EXPECT_EQ(canvas.ExifPhoto->FileName, k.path);
        EXPECT_EQ(logic.PictureFile(), k.path);
        if (k.exif) {
            // A real EXIF block gives several lines, while files without one show a single
            // placeholder line.
            EXPECT_GT(c().tbExifInfo.size(), 3);
            EXPECT_TRUE(c().tbExifInfo.join('\n').contains("Vimago Studio"));
        } else {
            EXPECT_EQ(c().tbExifInfo, QStringList{"Brak wpisu EXIF"});
        }
    }
    // Red at the top of the gradient survives each reader.
    EXPECT_GT(logic.Picture().pixelColor(0, 0).red(), 200);
    // Readable pictures never raise a message box.
    EXPECT_TRUE(box.shown.empty());
}

TEST_F(PictureFiles, ResolutionAndProportionDecideWhatTheLoadButtonDoes)
{
    // Loadable in these cases means both sides above 400 pixels: 401 x 401 passes, while 400 x
    // 1000 and 1000 x 400 fail. Ready means loadable with the 35:45 proportion, as 700 x 900 has.
    // Turning is offered only for a loadable picture that is not yet ready.
    const struct {
        int w, h;
        bool loadable, ready;
    } cases[] = {
        {401, 401, true, false}, {400, 1000, false, false}, {1000, 400, false, false},
        {700, 900, true, true},  {1200, 1600, true, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(k.w).arg(k.h).toStdString());
        select(make(QStringLiteral("p%1x%2.jpg").arg(k.w).arg(k.h), k.w, k.h));
        EXPECT_EQ(c().btnReadFileEnabled, k.loadable);
        EXPECT_EQ(c().doDrukuEnabled, k.loadable);
        EXPECT_EQ(c().statusWarning, k.loadable ? QString() : QString::fromUtf8(kLowResolution));
        EXPECT_EQ(c().chkDoDruku, k.ready);
        EXPECT_EQ(c().rotateEnabled, k.loadable && !k.ready);
        EXPECT_EQ(c().outputMenu, k.ready);
        // The caption is checked only for loadable pictures; for the others its value is not part
        // of the rules.
        if (k.loadable) {
            EXPECT_EQ(c().btnReadFileCaption, k.ready ? " Drukuj" : "  Wczytaj");
        }
        // A loadable picture always gives Accept here; the Burn action depends on a particular
        // caption, as a later test shows.
        EXPECT_EQ(logic.btnReadFileClick(), k.loadable ? TReadImageLogic::LoadAction::Accept
                                                       : TReadImageLogic::LoadAction::None);
    }
}

TEST_F(PictureFiles, BrokenFilesAreReportedAndNothingCanBeLoaded)
{
    const QString jpeg = make("good.jpg", 700, 900);
    const QString tiff = make("good.tif", 700, 900, {"-compress", "lzw"});
    const QString bmp = make("good.bmp", 700, 900, {}, "BMP3");
    // Each file fails in a different place: a cut JPEG, TIFF or BMP, an empty BMP, a TIFF cut
    // inside its header, a JPEG that is only text, and a path with no file.
    const QString broken[] = {
        copyOf(jpeg, "cut.jpg", 600),
        copyOf(tiff, "cut.tif", 300),
        copyOf(bmp, "cut.bmp", 2000),
        copyOf(bmp, "empty.bmp", 0),
        copyOf(tiff, "header.tif", 4),
        [&] {
            const QString p = dir.filePath("text.jpeg");
            test::writeFile(p, "not a picture at all");
            return p;
        }(),
        dir.filePath("missing.jpg"),
    };
    // A good picture first: a broken one must not leave it loadable.
    select(jpeg);
    ASSERT_TRUE(c().btnReadFileEnabled);
    // After every failure the picture is dropped and each action is off, yet the EXIF source stays
    // with the last good picture.
    for (const QString& path : broken) {
        SCOPED_TRACE(path.toStdString());
        select(path);
        EXPECT_TRUE(logic.Picture().isNull());
        EXPECT_TRUE(c().statusWarning.startsWith("Nie można odczytać zdjęcia: "))
            << c().statusWarning.toStdString();
        EXPECT_FALSE(c().btnReadFileEnabled);
        EXPECT_FALSE(c().rotateEnabled);
        EXPECT_FALSE(c().doDrukuEnabled);
        EXPECT_EQ(c().lblImageSize, QString());
        EXPECT_EQ(canvas.ExifPhoto->FileName, jpeg) << "the EXIF source stays with the good one";
        EXPECT_EQ(logic.btnReadFileClick(), TReadImageLogic::LoadAction::None);
    }
    EXPECT_TRUE(box.shown.empty()) << "reported in the status bar, not in boxes";
}

// The JPEG library's own words come after the operator's: a status bar that cuts the text
// off keeps what the operator reads.
TEST_F(PictureFiles, JpegFaultsAreToldInPolishFirst)
{
    // Copies the language file into a program folder, opens it, and reads the same file directly
    // so the expected texts come from it rather than from the test.
    test::ProgramFolder folder({"Polish.ini"});
    ASSERT_TRUE(OpenLanguageFile(QStringLiteral("Polish.ini")));
    const IniDocument polish = IniDocument::load(folder.file("Polish.ini"));
    const auto misc = [&](const char* key) { return polish.value("Misc", key).value_or(QString()); };
    const QString jpeg = make("good.jpg", 700, 900);
    QByteArray huge = test::readFile(jpeg);
    // Finds the JPEG's baseline frame header (SOF0). Five bytes past its marker come the two-byte
    // height and width, which are both set to 0xFFFF (65535). That is over the 65500 limit the
    // library reports.
    const qsizetype sof = huge.indexOf("\xff\xc0");
    ASSERT_GT(sof, 0);
    huge.replace(sof + 5, 4, QByteArray("\xff\xff\xff\xff", 4));
    test::writeFile(dir.filePath("huge.jpg"), huge);
    const struct {
        QString file;
        const char* key;
        const char* library;
    } cases[] = {
        {copyOf(jpeg, "cut.jpg", 600), "JpegTruncated", "Premature end of JPEG file"},
        {dir.filePath("huge.jpg"), "JpegTooLarge", "Maximum supported image dimension is 65500 pixels"},
    };
    // The warning is the unreadable-picture prefix, then the translated fault, then the library's
    // own message in brackets.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.key);
        // An empty translation would let the comparison pass without checking the text.
        ASSERT_FALSE(misc(k.key).isEmpty());
        select(k.file);
        EXPECT_EQ(c().statusWarning, misc("PictureUnreadable") + misc(k.key) + QStringLiteral(" (") +
                                         QString::fromLatin1(k.library) + QLatin1Char(')'));
    }
    OpenLanguageFile(QString());
}

TEST_F(PictureFiles, FoldersAndOtherFilesShowNoPreview)
{
    select(make("good.jpg", 700, 900));
    // A folder item drops the picture that was shown and clears the name, with nothing offered to
    // load.
    logic.ItemSelected(dir.path(), "folder", false);
    EXPECT_TRUE(logic.Picture().isNull());
    EXPECT_EQ(c().lblImageName, QString());
    EXPECT_FALSE(c().btnReadFileEnabled);
    // An unsupported picture file also shows nothing, but raises no warning, unlike a broken file
    // of a supported kind.
    select(make("other.png", 700, 900));
    EXPECT_TRUE(logic.Picture().isNull());
    EXPECT_EQ(c().statusWarning, QString());
    // The three-letter JPEG extension is not one of ours.
    select(copyOf(dir.filePath("good.jpg"), "short.jpe"));
    EXPECT_TRUE(logic.Picture().isNull());
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Large pictures in small files, one of each reader: the browser holds the picture the reader
// returns, in 24 bits, and the reader's own small buffers; no copy in another format.
struct LargePicture {
    // File name, whose extension picks the reader, and the size the reader must return.
    const char* name;
    QSize size;
};
const LargePicture kLargePictures[] = {
    {"one.tif", {8000, 6000}},  // one LZW strip of RGB
    {"grey.TIFF", {8000, 6000}},  // one LZW strip of grey levels
    {"wide.bmp", {63908, 440}},  // run-length coded, 2 KB
    {"big.jpg", {6000, 4000}},
};

// The TIFF and BMP files come from the test's own writers, which code large sizes into small
// files. The JPEG comes from convert, with a near-flat grey gradient. All four pictures are grey
// level 0x70 (112), which the preview's first pixel must show.
QString makeLarge(const QTemporaryDir& dir, const LargePicture& p)
{
    const QString path = dir.filePath(QString::fromLatin1(p.name));
    const QString name = QString::fromLatin1(p.name);
    if (name == "one.tif")
        test::writeFile(path, tifftest::greyLzwTiff(8000, 6000, 0x70));
    else if (name == "grey.TIFF")
        test::writeFile(path, tifftest::greyLzwTiff(8000, 6000, 0x70, 1));
    else if (name == "wide.bmp") {
        test::writeFile(path, bmptest::wideRle8Bmp(0x70));
    } else {
        EXPECT_EQ(runTool("convert", {"-size", "6000x4000", "gradient:#707070-#717171", "-depth", "8",
                                      "-type", "TrueColor", "-quality", "95", path}),
                  0);
    }
    return path;
}

long pictureKb(QSize size)
{
    // Size of a 24-bit picture in kilobytes, computed in 64 bits because 63908 * 3 * 440 already
    // needs care. For 8000 x 6000: 144,000,000 / 1024 = 140625 KB.
    return long(qint64(size.width()) * 3 * size.height() / 1024);
}

TEST_F(PictureFiles, ALargePictureTakesOnePictureOfMemory)
{
    for (const LargePicture& p : kLargePictures) {
        SCOPED_TRACE(p.name);
        const QString path = makeLarge(dir, p);
        // The selection runs in a child process so its memory peak is measured apart from this
        // process's earlier use. The child answers with the size, format and preview grey, which
        // are compared as one string.
        const test::ChildPeak r = test::peakInChild([&] {
            select(path);
            const QImage& picture = logic.Picture();
            return QByteArray::number(picture.width()) + 'x' + QByteArray::number(picture.height()) +
                   ' ' + QByteArray::number(picture.format()) + ' ' +
                   QByteArray::number(qGray(logic.Preview().pixel(0, 0)));
        });
        ASSERT_GE(r.peakKb, 0) << "the child did not answer";
        EXPECT_EQ(r.answer, QByteArray::number(p.size.width()) + 'x' + QByteArray::number(p.size.height()) +
                                ' ' + QByteArray::number(QImage::Format_BGR888) + " 112");
        // The bound is one picture plus 15% plus 4 MB. For 8000 x 6000 that is 140625 * 115 / 100
        // + 4096 = 165814 KB, which leaves no room for a second full copy.
        EXPECT_LT(r.peakKb, pictureKb(p.size) * 115 / 100 + 4096) << "picture " << pictureKb(p.size) << " KB";
    }
}
#endif

TEST_F(PictureFiles, TurnsAddUpAndTheProportionIsTestedAgain)
{
    const QString path = make("wide.jpg", 900, 700);
    select(path);
    ASSERT_FALSE(c().chkDoDruku);
    // Turns add up without being reduced modulo 360: 90 + 90 + 270 gives 450. The picture really
    // turns, so only an odd number of quarter turns swaps its sides.
    logic.RotatePreview(90);
    logic.RotatePreview(90);
    EXPECT_EQ(logic.TotalRotation(), 180);
    EXPECT_EQ(logic.Picture().size(), QSize(900, 700));
    logic.RotatePreview(270);
    EXPECT_EQ(logic.TotalRotation(), 450);
    EXPECT_EQ(logic.Picture().size(), QSize(700, 900));
    EXPECT_EQ(c().lblImageSize, "700 x 900");
    // Once turned upright the preview takes the portrait place, the same as a 700 x 900 file
    // gives.
    EXPECT_EQ(c().imgPreview, QRect(38, 16, 155, 200));
    // Upright now, the picture is ready to print, and turning is off until the box is cleared.
    EXPECT_TRUE(c().chkDoDruku);
    EXPECT_FALSE(c().rotateEnabled);
    EXPECT_TRUE(c().outputMenu);
    // Clearing the ready box turns rotation back on and restores the load caption; toggling then
    // sets it again.
    logic.SetReadyToPrint(false);
    EXPECT_TRUE(c().rotateEnabled);
    EXPECT_EQ(c().btnReadFileCaption, "  Wczytaj");
    logic.ToggleReadyToPrint();
    EXPECT_TRUE(c().chkDoDruku);

    // Selecting the same item changes nothing; showing again reloads it unturned.
    select(path);
    EXPECT_EQ(logic.TotalRotation(), 450);
    logic.FormShow();
    EXPECT_EQ(logic.TotalRotation(), 0);
    EXPECT_EQ(logic.Picture().size(), QSize(900, 700));
    EXPECT_EQ(c().statusPath, path);
}

TEST_F(PictureFiles, TheBurnCaptionOfALanguageFileBurns)
{
    select(make("good.jpg", 1200, 1600));
    // Only the exact caption with two leading spaces counts as the burn command; the same word
    // with one space falls back to Accept.
    c().btnReadFileCaption = QStringLiteral("  Nagraj");
    EXPECT_EQ(logic.btnReadFileClick(), TReadImageLogic::LoadAction::Burn);
    c().btnReadFileCaption = QStringLiteral(" Nagraj");
    EXPECT_EQ(logic.btnReadFileClick(), TReadImageLogic::LoadAction::Accept);
}

TEST_F(PictureFiles, CancelGivesTheExifSourceBack)
{
    const QString path = make("good.jpg", 700, 900);
    // FormShow records the EXIF source to give back on cancel.
    logic.FormShow();
    select(path);
    EXPECT_EQ(canvas.ExifPhoto->FileName, path);
    // Closing without accepting restores the canvas's earlier source, while closing with accept
    // keeps the chosen file.
    logic.FormClosed(false);
    EXPECT_EQ(canvas.ExifPhoto->FileName, "camera.jpg");
    logic.FormShow();
    EXPECT_EQ(canvas.ExifPhoto->FileName, path) << "showing again reselects the picture";
    logic.FormClosed(true);
    EXPECT_EQ(canvas.ExifPhoto->FileName, path);
}

// The window offscreen over a folder of pictures.
class PhotoBrowserWindow : public PictureFiles {
protected:
    void SetUp() override
    {
        PictureFiles::SetUp();
        // When the base SetUp skipped, no window is built and the test body does not run.
        if (IsSkipped())
            return;
        window = std::make_unique<TfrmReadImage>();
        window->SetCanvas(&canvas);
        // The window takes its folder from a callback, here the temporary folder.
        window->SetPhotoFolderSource([this] { return dir.path(); });
        window->SetOutputMenu(&outputMenu);
    }
    // Runs the event loop until the list has read the folder's items (or a generous limit).
    void waitForList()
    {
        // The list is done when the first status panel starts with the entry count and a space,
        // for example "2 " before "2 elementów". It waits at most two minutes, handling events in
        // 50 ms slices.
        const int expected = int(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
        const QString count = QString::number(expected) + QLatin1Char(' ');
        QElapsedTimer t;
        t.start();
        while (!window->StatusPanel[0]->text().startsWith(count) && t.elapsed() < 120000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
    }

    QMenu outputMenu;
    std::unique_ptr<TfrmReadImage> window;
};

TEST_F(PhotoBrowserWindow, ComponentsAndTheirStartState)
{
    for (const char* name :
         {"StShellComboBox1", "MoveUpBtn", "ToolButton3", "ToolButton1", "mnuListView",
          "StShellTreeView", "StShellListView", "imgPreview", "lblImageName", "lblImageSize",
          "chkDoDruku", "lblDoDruku", "btnRotateLeft", "btnRotateRight", "lblExifDate",
          "tbExifInfo", "btnCancel", "btnReadFile", "StatusBar1", "imgLogo"})
        EXPECT_TRUE(window->findChild<QObject*>(name)) << name;
    EXPECT_EQ(window->windowTitle(), "Wybór zdjęcia do druku");
    EXPECT_EQ(window->size(), QSize(866, 628));
    // With no picture chosen, only Cancel is enabled.
    for (QWidget* w : std::initializer_list<QWidget*>{window->chkDoDruku, window->btnRotateLeft,
                                                      window->btnRotateRight, window->btnReadFile})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(window->btnCancel->isEnabled());
    // The view button cycles icons, small icons, details.
    for (int expected : {1, 2, 0}) {
        window->ToolButton1->click();
        EXPECT_EQ(window->ViewStyle(), expected);
    }
}

TEST_F(PhotoBrowserWindow, EveryKeyOfTheLanguageSectionsNamesAComponent)
{
    for (const char* language : {"Polish.ini", "English.ini", "French.ini", "Dutch.ini"}) {
        const IniDocument doc = IniDocument::fromText(test::readFile(test::sourceDataFile(language)));
        const QStringList keys = doc.keys("frmReadImage");
        EXPECT_GT(keys.size(), 10) << language;
        // A key with three or more dot-separated parts must have its second part name a child
        // object of the dialog, so a renamed component surfaces here.
        for (const QString& key : keys) {
            const QStringList parts = key.split('.');
            if (parts.size() > 2) {
                EXPECT_TRUE(window->findChild<QObject*>(parts[1])) << language << " " << key.toStdString();
            }
        }
    }
}

// A turn the memory does not allow: the error is told and the pointer is the normal one again.
TEST_F(PhotoBrowserWindow, TurnThatFailsGivesThePointerBack)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(__SANITIZE_MEMORY__)
    // Sanitizers reserve far more address space than any limit set here could allow.
    GTEST_SKIP() << "a sanitizer's shadow memory does not live under an address-space limit";
#endif
    make("big.jpg", 6000, 4000);
    window->show();
    waitForList();
    ASSERT_TRUE(window->SelectFile(dir.filePath("big.jpg")));
    ASSERT_TRUE(window->btnRotateLeft->isEnabled());
    // No busy cursor may be set before the click, so a cursor left over afterwards comes from the
    // failed turn.
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // Room for small allocations only, not for the 72 MB of the turned copy (more than a
    // thread's malloc heap holds, so it needs address space of its own).
    QFile status(QStringLiteral("/proc/self/status"));
    ASSERT_TRUE(status.open(QIODevice::ReadOnly));
    const QByteArray text = status.readAll();
    const qsizetype at = text.indexOf("VmSize:");
    ASSERT_GE(at, 0);
    // VmSize is in kB; the number after the 7-character label is the address space already in use,
    // converted to bytes.
    const rlim_t inUse = text.mid(at + 7, text.indexOf('\n', at) - at - 7).trimmed().split(' ')[0].toULongLong() * 1024;
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &before), 0);
    // Qt blends large areas with threads of its own pool: they are started now (a gradient is
    // blended, a plain colour is not), while there is room for their stacks, and the click's
    // paint finds them (a pool thread lives 30 s idle).
    QImage warm(2000, 2000, QImage::Format_ARGB32_Premultiplied);
    QLinearGradient shade(0, 0, 2000, 2000);
    shade.setColorAt(0, Qt::red);
    shade.setColorAt(1, QColor(0, 0, 255, 128));
    QPainter(&warm).fillRect(warm.rect(), shade);
    // Room too for what the event loop hands on meanwhile on a busy machine (the folder model's
    // late results), which must not be what fails; the limit goes whatever the click throws.
    rlimit tight = before;
    // 40 MB above current use leaves room for small allocations but not for the 6000 x 4000 x 3 =
    // 72 MB turned copy.
    tight.rlim_cur = inUse + 40 * 1024 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
    {
        // The guard restores the old limit even if the click throws, so later code runs
        // unrestricted.
        const auto loosen = qScopeGuard([&] { setrlimit(RLIMIT_AS, &before); });
        test::clickOn(window->btnRotateLeft);
    }

    // A failed turn leaves the rotation at 0 and shows exactly one message naming RotateBitmap,
    // with no busy cursor left set.
    EXPECT_EQ(window->TotalRotation(), 0);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_TRUE(box.shown[0].text.contains("RotateBitmap")) << box.shown[0].text.toStdString();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Clears any cursor left behind, so a failure here does not spill into later tests.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// The resident memory the process gained at most since `reset` ran (kilobytes), by the kernel's
// high-water mark, which `reset` sets to what the process holds.
struct PeakSince {
    long rssKb = -1;
    // Reads the first number after a /proc/self/status label, in kB, or -1 when the file or the
    // label is missing.
    static long field(const char* name)
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray text = status.readAll();
        const qsizetype at = text.indexOf(name);
        return at < 0 ? -1 : text.mid(at + qsizetype(strlen(name))).trimmed().split(' ')[0].toLong();
    }
    bool reset()
    {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        // Writing "5" to clear_refs resets the peak RSS mark; a failure means this kernel gives no
        // way to measure the peak.
        if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
            return false;
        clear.close();
        rssKb = field("VmRSS:");
        return rssKb >= 0;
    }
    long grownKb() const { return field("VmHWM:") - rssKb; }
};

// Chosen in the window, a large picture costs the picture and no full-size copy for its
// 200 x 200 preview; the window shows it and keeps answering.
TEST_F(PhotoBrowserWindow, ALargePictureChosenTakesOnePictureOfMemory)
{
    // A non-picture file to select between pictures, so that nothing is held when the measurement
    // starts.
    test::writeFile(dir.filePath("notes.txt"), "notes");
    for (const LargePicture& p : kLargePictures)
        makeLarge(dir, p);
    window->show();
    waitForList();
    for (const LargePicture& p : kLargePictures) {
        SCOPED_TRACE(p.name);
        // Nothing held before the picture.
        ASSERT_TRUE(window->SelectFile(dir.filePath("notes.txt")));
        ASSERT_TRUE(window->Picture().isNull());
        PeakSince peak;
        if (!peak.reset())
            GTEST_SKIP() << "no /proc/self/clear_refs to reset the high-water mark";
        ASSERT_TRUE(window->SelectFile(dir.filePath(QString::fromLatin1(p.name))));
        const long grown = peak.grownKb();
        EXPECT_EQ(window->Picture().size(), p.size);
        // The window may add at most 30% to one picture; a full-size copy made for the 200 x 200
        // preview would exceed that.
        EXPECT_LT(grown, pictureKb(p.size) * 130 / 100) << "picture " << pictureKb(p.size) << " KB";
        EXPECT_EQ(window->lblImageSize->text(),
                  QStringLiteral("%1 x %2").arg(p.size.width()).arg(p.size.height()));
        // The preview must become visible at its own size, with the busy cursor gone, which shows
        // the window is still answering.
        ASSERT_TRUE(test::pumpUntil([&] { return window->imgPreview->isVisible(); }));
        EXPECT_EQ(window->imgPreview->pixmap().size(), window->imgPreview->size());
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}
#endif

TEST_F(PhotoBrowserWindow, SelectingTurningAndTakingOver)
{
    make("a.jpg", 900, 700);
    test::writeFile(dir.filePath("b.txt"), "notes");
    window->show();
    waitForList();
    EXPECT_EQ(window->CurrentFolder(), QDir(dir.path()).absolutePath());
    // One picture and one text file give a count of 2, with no hidden part.
    EXPECT_EQ(window->StatusPanel[0]->text(), "2 elementów");

    ASSERT_TRUE(window->SelectFile(dir.filePath("a.jpg")));
    EXPECT_EQ(window->lblImageSize->text(), "900 x 700");
    // A landscape 900 x 700 picture takes the wide place: 155 high, centred at y = 16 + 22 = 38.
    EXPECT_EQ(window->imgPreview->geometry(), QRect(16, 38, 200, 155));
    EXPECT_TRUE(window->btnRotateLeft->isEnabled());
    EXPECT_FALSE(window->chkDoDruku->isChecked());
    EXPECT_EQ(window->tbExifInfo->count(), 1);

    // One right turn makes the picture upright, so it is ready at once and the button carries the
    // output menu.
    window->btnRotateRight->click();
    EXPECT_EQ(window->TotalRotation(), 270);
    EXPECT_TRUE(window->chkDoDruku->isChecked());
    EXPECT_FALSE(window->btnRotateLeft->isEnabled());
    EXPECT_EQ(window->btnReadFile->text(), " Drukuj");
    EXPECT_EQ(window->btnReadFile->menu(), &outputMenu);
    window->lblDoDruku->setEnabled(true);
    // Unticking the box re-enables turning and removes the menu; the label is enabled first.
    window->chkDoDruku->click();
    EXPECT_TRUE(window->btnRotateLeft->isEnabled());
    EXPECT_EQ(window->btnReadFile->menu(), nullptr);

    // Accepting closes the dialog with the turned 700 x 900 picture and keeps the EXIF source on
    // the file.
    window->btnReadFile->click();
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->Picture().size(), QSize(700, 900));
    EXPECT_EQ(canvas.ExifPhoto->FileName, dir.filePath("a.jpg"));
}

TEST_F(PhotoBrowserWindow, ShiftDeleteRemovesTheSelectedFileAfterTheQuestion)
{
    const QString path = make("gone.jpg", 700, 900);
    window->show();
    waitForList();
    ASSERT_TRUE(window->SelectFile(path));
    const auto shiftDelete = [&] {
        // Deletion is triggered on the key's release with Shift held, and only after the recorded
        // box answers Yes.
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::ShiftModifier);
        QApplication::sendEvent(window->StShellListView, &release);
    };
    // Each recorded answer is used by the next box shown; No keeps the file and shows one
    // question.
    box.answers = {MsgResult::No};
    shiftDelete();
    EXPECT_TRUE(QFileInfo::exists(path));
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_TRUE(box.shown[0].text.startsWith("Czy trwale usunąć zaznaczone elementy?"));
    box.answers = {MsgResult::Yes};
    shiftDelete();
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(PhotoBrowserWindow, ModalCancelAndTranslation)
{
    make("a.jpg", 700, 900);
    test::ProgramFolder program{{"English.ini"}};
    window->SetLanguageSource([] { return QStringLiteral("English.ini"); });
    // The timer fires inside exec's own event loop, which is why selecting and cancelling can run
    // while the dialog is modal.
    QTimer::singleShot(0, [&] {
        waitForList();
        window->SelectFile(dir.filePath("a.jpg"));
        window->btnCancel->click();
    });
    // Cancel gives Rejected and returns the EXIF source; the language callback has replaced the
    // built-in texts with those of the English file.
    EXPECT_EQ(window->exec(), QDialog::Rejected);
    EXPECT_EQ(canvas.ExifPhoto->FileName, "camera.jpg");
    EXPECT_NE(window->windowTitle(), "Wybór zdjęcia do druku");
    EXPECT_NE(window->btnRotateLeft->text(), " Obróć w lewo  ");
    OpenLanguageFile(QString());
}

}  // namespace
