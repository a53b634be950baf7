#include "capture/mainwindow/photoreception.h"
#include "platform/messages.h"
#include "picture/exifphoto.h"
#include "picture/jpegcodec.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace vimago;

namespace {

// A camera picture with a colour in each quarter: red top-left, green top-right, blue
// bottom-left, white bottom-right (large blocks, so JPEG keeps them recognisable).
QImage cameraPicture(int w, int h)
{
    QImage img(w, h, QImage::Format_BGR888);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h / 2, Qt::red);
    p.fillRect(w / 2, 0, w - w / 2, h / 2, Qt::green);
    p.fillRect(0, h / 2, w / 2, h - h / 2, Qt::blue);
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, Qt::white);
    return img;
}

// The quarter colour near a corner, by its dominant channels.
char colourNear(const QImage& img, int x, int y)
{
    const QRgb c = img.pixel(x, y);
    const bool r = qRed(c) > 160, g = qGreen(c) > 160, b = qBlue(c) > 160;
    if (r && g && b)
        return 'W';
    if (r && !g && !b)
        return 'R';
    if (g && !r && !b)
        return 'G';
    if (b && !r && !g)
        return 'B';
    return '?';
}

std::string corners(const QImage& img)
{
    const int w = img.width(), h = img.height();
    return {colourNear(img, 4, 4), colourNear(img, w - 5, 4), colourNear(img, 4, h - 5),
            colourNear(img, w - 5, h - 5)};
}

class PhotoReception : public ::testing::Test {
protected:
    void SetUp() override
    {
        names.PhotoFolder = PhotoFolderPath(folder.file("Foto"));
        download = folder.file(kCameraDownloadFile);
        encodeJpegFile(cameraPicture(240, 160), download);
    }

    test::ProgramFolder folder;
    FixedClock clock{QDateTime(QDate(2026, 12, 14), QTime(13, 56, 26))};
    ScopedClock useClock{&clock};
    RecordingMessages shown;
    ScopedMessageService useMessages{&shown};
    TPhotoNames names;
    QString download;
};

}  // namespace

// Each orientation: the copy is the downloaded file byte for byte, the picture is turned
// counter-clockwise and has the turned size.
TEST_F(PhotoReception, TurnsByTheCameraOrientation)
{
    const struct {
        int orientation;
        int width, height;
        const char* corners;  // top-left, top-right, bottom-left, bottom-right
    } cases[] = {
        {0, 240, 160, "RGBW"},
        {90, 160, 240, "GWRB"},
        {270, 160, 240, "BRWG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        const TReceivedPhoto photo = ReceiveCameraPhoto(names, download, c.orientation, nullptr);
        EXPECT_EQ(photo.Picture.width(), c.width);
        EXPECT_EQ(photo.Picture.height(), c.height);
        EXPECT_EQ(corners(photo.Picture), c.corners);
        EXPECT_EQ(test::readFile(photo.File), test::readFile(download));
        // The restore command loads the stored copy the same way.
        EXPECT_EQ(corners(LoadPhotoFile(photo.File, c.orientation)), c.corners);
    }
}

TEST_F(PhotoReception, StoresUnderTimeStampNamesWithoutReplacing)
{
    names.FilePathStructure = 1;
    const QString first = ReceiveCameraPhoto(names, download, 0, nullptr).File;
    const QString second = ReceiveCameraPhoto(names, download, 0, nullptr).File;
    EXPECT_EQ(first, folder.file("Foto/2026/2026_12/F2026_12_14_13_56_26.jpg"));
    EXPECT_EQ(second, folder.file("Foto/2026/2026_12/F2026_12_14_13_56_26_2.jpg"));
    EXPECT_TRUE(QFileInfo::exists(first));

    // A structure of no known kind still lands in the photo folder, which is created.
    names.PhotoFolder = PhotoFolderPath(folder.file("Inne/Foto"));
    names.FilePathStructure = 5;
    EXPECT_EQ(ReceiveCameraPhoto(names, download, 0, nullptr).File,
              folder.file("Inne/Foto/F2026_12_14_13_56_26.jpg"));
}

TEST_F(PhotoReception, StoredCopyIsAJpegForOtherTools)
{
    if (!test::haveTool("identify"))
        GTEST_SKIP() << "ImageMagick is not installed";
    const QString file = ReceiveCameraPhoto(names, download, 90, nullptr).File;
    QByteArray out;
    ASSERT_EQ(test::runTool("identify", {"-format", "%m %w %h", file}, &out), 0);
    EXPECT_EQ(out.trimmed(), "JPEG 240 160");
}

TEST_F(PhotoReception, ExifPhotoTakesTheStoredCopy)
{
    if (!test::haveTool("exiv2"))
        GTEST_SKIP() << "exiv2 is not installed";
    ASSERT_EQ(test::runTool("exiv2", {"-M", "set Exif.Image.Model Canon EOS 600D", "-M",
                                      "set Exif.Photo.DateTimeOriginal 2026:12:14 13:56:20",
                                      download}),
              0);
    TExifPhoto exif;
    const TReceivedPhoto photo = ReceiveCameraPhoto(names, download, 0, &exif);
    EXPECT_EQ(exif.FileName, photo.File);
    ASSERT_TRUE(exif.ImgData && exif.ImgData->HasExif());
    bool model = false;
    for (const auto& tag : exif.ImgData->Tags())
        model = model || tag.value.contains("Canon EOS 600D");
    EXPECT_TRUE(model);
    EXPECT_TRUE(shown.shown.empty());

    // A picture without EXIF is no failure.
    encodeJpegFile(cameraPicture(64, 64), download);
    EXPECT_NO_THROW(ReceiveCameraPhoto(names, download, 0, &exif));
    EXPECT_EQ(exif.FileName, names.PhotoFolder + "F2026_12_14_13_56_26_2.jpg");
}

// A camera whose clock was never set: the operator is warned, the photo is used all the same.
TEST_F(PhotoReception, UnsetCameraClockIsWarnedAbout)
{
    if (!test::haveTool("exiv2"))
        GTEST_SKIP() << "exiv2 is not installed";
    ASSERT_EQ(test::runTool("exiv2", {"-M", "set Exif.Image.DateTime 0000:00:00 00:00:00",
                                      download}),
              0);
    TExifPhoto exif;
    const TReceivedPhoto photo = ReceiveCameraPhoto(names, download, 0, &exif);
    ASSERT_EQ(shown.shown.size(), 1u);
    EXPECT_EQ(shown.shown[0].kind, MsgKind::Warning);
    EXPECT_EQ(photo.Picture.size(), QSize(240, 160));
    EXPECT_EQ(exif.FileName, photo.File);
}

// Nothing is taken over from a download that is missing, cannot be copied or does not decode;
// the EXIF photo keeps its source.
TEST_F(PhotoReception, FailuresAreReportedAndChangeNothing)
{
    TExifPhoto exif;
    exif.FileName = "previous.jpg";

    QFile::remove(download);
    EXPECT_THROW(ReceiveCameraPhoto(names, download, 0, &exif), PhotoReceptionError);
    EXPECT_FALSE(QFileInfo::exists(names.PhotoFolder + "F2026_12_14_13_56_26.jpg"));

    test::writeFile(download, "not a JPEG at all");
    EXPECT_THROW(ReceiveCameraPhoto(names, download, 0, &exif), JpegError);
    EXPECT_TRUE(QFileInfo::exists(names.PhotoFolder + "F2026_12_14_13_56_26.jpg"))
        << "the stored copy of a damaged picture stays for inspection";

    encodeJpegFile(cameraPicture(32, 32), download);
    test::writeFile(folder.file("Blocked"), "a file where the photo folder should be");
    names.PhotoFolder = PhotoFolderPath(folder.file("Blocked/Foto"));
    try {
        ReceiveCameraPhoto(names, download, 0, &exif);
        ADD_FAILURE() << "no error";
    } catch (const PhotoReceptionError& e) {
        EXPECT_TRUE(QString(e.what()).contains("Blocked/Foto/F2026_12_14_13_56_26.jpg"))
            << e.what();
    }
    EXPECT_EQ(exif.FileName, "previous.jpg");
}
