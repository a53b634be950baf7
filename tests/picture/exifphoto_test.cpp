/*
 * Tests TExifPhoto, which reads EXIF data, a user comment and info lines from a file and writes a
 * new JPEG that carries that metadata. Source files are made with encodeJpegFile and then given
 * tags by the external exiv2 tool, and the results are inspected with the same tool, so the
 * fixture skips every test when exiv2 is missing. The usual sequence is to set FileName, call
 * ReadExif, then set Bitmap and UserComment and call SaveJpegWithExif. Messages that ReadExif
 * shows go to a recorder installed for the fixture's lifetime, so tests can check their text and
 * buttons.
 */
#include "platform/messages.h"
#include "picture/exifphoto.h"
#include "picture/jpegcodec.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

using namespace vimago;
namespace t = vimago::test;

namespace {

// A gradient in which red rises with x, blue rises with y and green stays at 90, so pictures of
// different sizes have different bytes.
QImage picture(int w, int h)
{
    QImage img(w, h, QImage::Format_BGR888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 255 / w, 90, y * 255 / h));
    return img;
}

// Runs the exiv2 command-line tool and returns what it printed, read as UTF-8; its exit status is
// not checked.
QString exiv2Tool(const QStringList& args)
{
    QByteArray out;
    t::runTool("exiv2", args, &out);
    return QString::fromUtf8(out);
}

// A camera-like photo: EXIF, IPTC and a JPEG comment, all set by the exiv2 tool.
QString makeCameraPhoto(const QTemporaryDir& dir, const QString& name, const QString& date,
                        const QString& comment = "charset=Ascii Old comment")
{
    const QString path = dir.filePath(name);
    encodeJpegFile(picture(320, 240), path);
    // The mo action applies each set command to the file. Long and Short fix the tag types, which
    // the written copy must keep while its values change.
    t::runTool("exiv2", {"-M", "set Exif.Image.Make Vuvu", "-M", "set Exif.Image.DateTime " + date,
                         "-M", "set Exif.Photo.PixelXDimension Long 6000", "-M",
                         "set Exif.Photo.PixelYDimension Short 4000", "-M",
                         "set Exif.Photo.UserComment " + comment, "-M",
                         "set Iptc.Application2.Caption Caption text", "mo", path});
    // -c sets the JPEG comment segment, which is separate from the EXIF UserComment.
    t::runTool("exiv2", {"-c", "Studio JPEG comment", path});
    return path;
}

class ExifPhotoTest : public ::testing::Test {
protected:
    // Every test needs the exiv2 tool, so the whole fixture is skipped without it.
    void SetUp() override
    {
        if (!t::haveTool("exiv2"))
            GTEST_SKIP() << "exiv2 tool missing";
    }
    QTemporaryDir dir;
    RecordingMessages recorded;
    // Declared after recorded, so it is built after the recorder and destroyed before it; while it
    // lives, shown messages go to recorded.
    ScopedMessageService guard{&recorded};
};

}  // namespace

TEST_F(ExifPhotoTest, ReadsTagsCommentAndInfoLines)
{
    TExifPhoto photo;
    photo.FileName = makeCameraPhoto(dir, "IMG_0001.JPG", "2024:05:06 07:08:09");
    // 0 means the read worked; a valid date brings no message.
    ASSERT_EQ(photo.ReadExif(true, true), 0);
    EXPECT_TRUE(photo.ImgData->HasExif());
    // The charset=Ascii prefix is not part of UserComment.
    EXPECT_EQ(photo.UserComment, "Old comment");
    EXPECT_TRUE(recorded.shown.empty());

    // Info starts with a header, then a line with the file name and picture size, then an EXIF
    // header, then one line per tag, so its length is 3 plus the tag count.
    ASSERT_GE(photo.Info.size(), 4);
    EXPECT_EQ(photo.Info[0], "----Info----------------");
    EXPECT_TRUE(photo.Info[1].startsWith("IMG_0001.JPG, ")) << photo.Info[1].toStdString();
    EXPECT_TRUE(photo.Info[1].contains("320 x 240")) << photo.Info[1].toStdString();
    EXPECT_EQ(photo.Info[2], "----EXIF Info-----------");
    EXPECT_EQ(photo.Info.size(), 3 + qsizetype(photo.ImgData->Tags().size()));
    EXPECT_TRUE(photo.Info.contains("Manufacturer = Vuvu"));
    EXPECT_TRUE(photo.Info.contains("Date and Time = 2024:05:06 07:08:09"));
    EXPECT_TRUE(photo.Info.contains("User Comment = Old comment"));

    // Without info lines the list is left alone.
    photo.Info = QStringList{"kept"};
    // With both arguments false, Info is not rebuilt.
    ASSERT_EQ(photo.ReadExif(false, false), 0);
    EXPECT_EQ(photo.Info, QStringList{"kept"});
}

TEST_F(ExifPhotoTest, WrongDateWarnsInTheEditionsTexts)
{
    // An all-zero date counts as wrong and must bring one OK message and two error lines ahead of
    // the Info header, in each edition's own words; Capture uses the English texts.
    const QString path = makeCameraPhoto(dir, "clock.jpg", "0000:00:00 00:00:00");
    struct Case {
        Edition edition;
        const char* message;
        const char* header;
        const char* line;
    };
    const Case cases[] = {
        {Edition::Capture,
         "Warning! Photo was taken using camera with wrong date/time set. Wrong date entry in Exif",
         "-ERROR----------------", "Wrong date entry in EXIF"},
        {Edition::English,
         "Warning! Photo was taken using camera with wrong date/time set. Wrong date entry in Exif",
         "-ERROR----------------", "Wrong date entry in EXIF"},
        {Edition::French,
         "Attention! La photo a été prise par caméra avec date / heurre mal configurée. Entrée de "
         "date erronée dans Exif",
         "-ERREUR----------------", "Entrée de date erronée dans EXIF"},
        {Edition::Polish,
         "OSTRZEŻENIE! Zdjęcie zostało zrobione aparatem ze źle ustawionym czasem. Powoduje to "
         "błędny wpis w Exif",
         "-BŁĄD-----------------", "Błędna data/czas w EXIF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.edition));
        recorded.shown.clear();
        TExifPhoto photo(c.edition);
        photo.FileName = path;
        ASSERT_EQ(photo.ReadExif(true, true), 0);
        ASSERT_EQ(recorded.shown.size(), 1u);
        EXPECT_EQ(recorded.shown[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(recorded.shown[0].buttons, MsgButtons::Ok);
        ASSERT_GE(photo.Info.size(), 3);
        EXPECT_EQ(photo.Info[0], QString::fromUtf8(c.header));
        EXPECT_EQ(photo.Info[1], QString::fromUtf8(c.line));
        EXPECT_EQ(photo.Info[2], "----Info----------------");

        // A second read with both arguments false shows no message.
        recorded.shown.clear();
        ASSERT_EQ(photo.ReadExif(false, false), 0);
        EXPECT_TRUE(recorded.shown.empty());
    }
}

TEST_F(ExifPhotoTest, FilesWithoutExifReadAsNone)
{
    const QString withExif = makeCameraPhoto(dir, "good.jpg", "2024:05:06 07:08:09");
    const QByteArray good = t::readFile(withExif);
    // app1 is where "Exif" starts in the APP1 payload; the TIFF header follows 6 bytes later,
    // after "Exif" and two zero bytes.
    const qsizetype app1 = good.indexOf("Exif");

    const QString bmp = dir.filePath("photo.bmp");
    ASSERT_TRUE(picture(20, 20).save(bmp));
    const QString pngNamedJpeg = dir.filePath("png.jpg");
    ASSERT_TRUE(picture(20, 20).save(pngNamedJpeg, "PNG"));
    const QString plain = dir.filePath("plain.jpg");
    encodeJpegFile(picture(20, 20), plain);
    const QString text = dir.filePath("text.jpeg");
    t::writeFile(text, "just some text");
    const QString cut = dir.filePath("cut.jpg");
    // Keeps only 40 bytes past the Exif mark, so the TIFF block is cut short.
    t::writeFile(cut, good.left(app1 + 40));
    const QString wrongName = dir.filePath("good.bmp");
    // Valid JPEG bytes with EXIF under a .bmp name must still read as none.
    t::writeFile(wrongName, good);
    QByteArray badTiff = good;
    // Rewrites the TIFF header that starts 6 bytes after "Exif" as a little-endian one before
    // spoiling the offset that follows it.
    badTiff.replace(app1 + 6, 4, QByteArray("II*\0", 4));
    badTiff.replace(app1 + 10, 4, QByteArray("\xFF\xFF\xFF\x7F", 4));  // IFD offset far out
    const QString corrupt = dir.filePath("corrupt.jpg");
    t::writeFile(corrupt, badTiff);

    for (const QString& path : {bmp, pngNamedJpeg, plain, text, cut, wrongName, corrupt,
                                dir.filePath("missing.jpg")}) {
        SCOPED_TRACE(path.toStdString());
        TExifPhoto photo;
        // A good read comes first, so each failing read below starts from filled state and must
        // clear it.
        photo.FileName = withExif;
        ASSERT_EQ(photo.ReadExif(false, false), 0);
        photo.FileName = path;
        photo.Info = QStringList{"stale"};
        photo.UserComment = "previous";
        // A failed read returns -1, empties Info and drops the EXIF data, but keeps the previous
        // UserComment.
        EXPECT_EQ(photo.ReadExif(true, true), -1);
        EXPECT_TRUE(photo.Info.isEmpty());
        EXPECT_FALSE(photo.ImgData->HasExif());
        EXPECT_EQ(photo.UserComment, "previous");

        const QImage img = picture(10, 10);
        photo.Bitmap = &img;
        // Saving after a failed read returns -1 and must not create the output file.
        EXPECT_EQ(photo.SaveJpegWithExif(dir.filePath("out.jpg")), -1);
        EXPECT_FALSE(QFile::exists(dir.filePath("out.jpg")));
    }
}

TEST_F(ExifPhotoTest, WritesSegmentsInOrderWithAsciiComment)
{
    TExifPhoto photo;
    photo.FileName = makeCameraPhoto(dir, "src.jpg", "2024:05:06 07:08:09");
    ASSERT_EQ(photo.ReadExif(false, true), 0);
    const QImage img = picture(492, 633);
    photo.Bitmap = &img;
    photo.UserComment = "Studio Foto, ul. Dluga 1, Krakow";
    const QString out = dir.filePath("exif.jpg");
    ASSERT_EQ(photo.SaveJpegWithExif(out), 0);

    const QByteArray bytes = t::readFile(out);
    // The file starts with the SOI marker FF D8 and then an APP1 marker; bytes 6 to 11 come after
    // the two length bytes.
    ASSERT_TRUE(bytes.startsWith(QByteArray("\xFF\xD8\xFF\xE1", 4)));
    EXPECT_EQ(bytes.mid(6, 6), QByteArray("Exif\0\0", 6));
    std::vector<int> order;
    for (const JpegSegment& s : readJpegSegments(bytes))
        order.push_back(s.marker);
    ASSERT_GE(order.size(), 4u);
    // APP1 (EXIF), APP13 (IPTC) and COM (JPEG comment) come ahead of DQT, and no APP0 segment is
    // written at all.
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 4),
              (std::vector<int>{0xE1, 0xED, 0xFE, 0xDB}));
    EXPECT_EQ(std::count(order.begin(), order.end(), 0xE0), 0);
    // 8 bytes of ASCII character code, then the 32 comment characters with no terminator: 40 bytes
    // in all.
    EXPECT_TRUE(bytes.contains(QByteArray("ASCII\0\0\0Studio Foto, ul. Dluga 1, Krakow", 40)));

    const QString tags = exiv2Tool({"-pv", out});
    EXPECT_TRUE(tags.contains(QRegularExpression(
        "UserComment +Undefined +40 +charset=Ascii Studio Foto, ul. Dluga 1, Krakow")))
        << tags.toStdString();
    // The dimensions follow the new 492 x 633 picture but keep the Long and Short types set in the
    // source.
    EXPECT_TRUE(tags.contains(QRegularExpression("PixelXDimension +Long +1 +492")));
    EXPECT_TRUE(tags.contains(QRegularExpression("PixelYDimension +Short +1 +633")));
    EXPECT_TRUE(tags.contains(QRegularExpression("Make +Ascii +5 +Vuvu")));
    EXPECT_TRUE(exiv2Tool({"-pi", out}).contains("Caption text"));
    EXPECT_EQ(exiv2Tool({"-pc", out}).trimmed(), "Studio JPEG comment");

    if (t::haveTool("identify")) {
        QByteArray id;
        // %Q reports the JPEG quality; 85 is expected.
        t::runTool("identify", {"-format", "%m %w %h %Q", out}, &id);
        EXPECT_EQ(id, "JPEG 492 633 85");
    }
    const QImage back = decodeJpegFile(out);
    EXPECT_EQ(back.size(), img.size());

    // Read back by ourselves: the comment is the one written.
    TExifPhoto again;
    // Reading the written file back must give the same comment, without its character-code prefix.
    again.FileName = out;
    ASSERT_EQ(again.ReadExif(false, false), 0);
    EXPECT_EQ(again.UserComment, photo.UserComment);
}

// A camera held upright says "turn by 90 degrees" and carries a thumbnail of the whole scene;
// the written picture is new and upright, so its block says orientation 1 and has no
// thumbnail, whether or not the comment changes.
TEST_F(ExifPhotoTest, WrittenBlockIsUprightWithoutTheSourceThumbnail)
{
    const QString src = dir.filePath("upright.jpg");
    encodeJpegFile(picture(400, 300), src);
    encodeJpegFile(picture(160, 120), dir.filePath("upright-thumb.jpg"));
    // Orientation 6 and the width tags describe the 400 x 300 source; the written copy must
    // replace them.
    ASSERT_EQ(t::runTool("exiv2", {"-M", "set Exif.Image.Orientation 6", "-M",
                                   "set Exif.Image.ImageWidth Long 400", "-M",
                                   "set Exif.Photo.PixelXDimension Long 400", "-M",
                                   "set Exif.Photo.UserComment charset=Ascii Studio", "mo", src}),
              0);
    // The insert action takes the thumbnail from the upright-thumb.jpg file written above.
    ASSERT_EQ(t::runTool("exiv2", {"-it", "insert", src}), 0);
    ASSERT_TRUE(exiv2Tool({"-pt", src}).contains("Exif.Thumbnail.JPEGInterchangeFormat"));
    // Both an unchanged and a changed comment must give the same upright block without a
    // thumbnail.
    for (const char* comment : {"Studio", "Another studio"}) {
        SCOPED_TRACE(comment);
        TExifPhoto photo;
        photo.FileName = src;
        ASSERT_EQ(photo.ReadExif(false, false), 0);
        const QImage img = picture(120, 150);
        photo.Bitmap = &img;
        photo.UserComment = QString::fromLatin1(comment);
        const QString out = dir.filePath("out.jpg");
        ASSERT_EQ(photo.SaveJpegWithExif(out), 0);
        const QString tags = exiv2Tool({"-pv", out});
        EXPECT_TRUE(tags.contains(QRegularExpression("Orientation +Short +1 +1\n"))) << tags.toStdString();
        EXPECT_TRUE(tags.contains(QRegularExpression("ImageWidth +Long +1 +120\n"))) << tags.toStdString();
        EXPECT_TRUE(tags.contains(QRegularExpression("PixelXDimension +Long +1 +120\n"))) << tags.toStdString();
        EXPECT_FALSE(tags.contains("JPEGInterchangeFormat")) << tags.toStdString();
        // -pp lists preview images; an empty list means no thumbnail came along.
        EXPECT_TRUE(exiv2Tool({"-pp", out}).trimmed().isEmpty());
        EXPECT_TRUE(exiv2Tool({"-pt", out}).contains(QString::fromLatin1(comment)));
    }
}

TEST_F(ExifPhotoTest, SameCommentKeepsTheTagAsItWas)
{
    // The source stores a pure-ASCII text with the UNICODE code; an unchanged comment stays so.
    TExifPhoto photo;
    // charset=Unicode stores 8 bytes of code plus 11 characters of two bytes each, 30 bytes in
    // all; saved unchanged, the tag keeps that size and code.
    photo.FileName = makeCameraPhoto(dir, "src.jpg", "2024:05:06 07:08:09",
                                     "charset=Unicode Old comment");
    ASSERT_EQ(photo.ReadExif(false, false), 0);
    ASSERT_EQ(photo.UserComment, "Old comment");
    const QImage img = picture(100, 80);
    photo.Bitmap = &img;
    const QString out = dir.filePath("same.jpg");
    ASSERT_EQ(photo.SaveJpegWithExif(out), 0);
    EXPECT_TRUE(exiv2Tool({"-pv", out})
                    .contains(QRegularExpression("UserComment +Undefined +30 +charset=Unicode Old comment")));

    // A new ASCII-only comment is written with the ASCII code: 8 + 11 = 19 bytes.
    photo.UserComment = "New comment";
    ASSERT_EQ(photo.SaveJpegWithExif(out), 0);
    EXPECT_TRUE(exiv2Tool({"-pv", out})
                    .contains(QRegularExpression("UserComment +Undefined +19 +charset=Ascii New comment")));
}

TEST_F(ExifPhotoTest, NonAsciiCommentIsWrittenAsUnicode)
{
    const QString comment = QString::fromUtf8("Zakład Fotograficzny, ul. Żółta 5, Łódź");
    for (const Exiv2::ByteOrder order : {Exiv2::littleEndian, Exiv2::bigEndian}) {
        SCOPED_TRACE(order == Exiv2::bigEndian ? "big-endian block" : "little-endian block");
        const QString src = dir.filePath("src.jpg");
        encodeJpegFile(picture(80, 60), src);
        {
            // Builds a block holding only Make, in the chosen byte order, with the exiv2 library
            // itself.
            auto image = Exiv2::ImageFactory::open(src.toStdString());
            image->readMetadata();
            Exiv2::ExifData data;
            data["Exif.Image.Make"] = std::string("Vuvu");
            image->setByteOrder(order);
            image->setExifData(data);
            image->writeMetadata();
        }
        TExifPhoto photo;
        photo.FileName = src;
        ASSERT_EQ(photo.ReadExif(false, false), 0);
        const QImage img = picture(100, 80);
        photo.Bitmap = &img;
        photo.UserComment = comment;
        const QString out = dir.filePath("pl.jpg");
        ASSERT_EQ(photo.SaveJpegWithExif(out), 0);

        // UCS-2 in the block's own byte order.
        const QByteArray bytes = t::readFile(out);
        // Bytes 12 and 13 are the TIFF byte-order mark, which comes after SOI, the APP1 marker,
        // its length, and "Exif" with its two zero bytes.
        EXPECT_EQ(bytes.mid(12, 2), order == Exiv2::bigEndian ? "MM" : "II");
        QByteArray expected("UNICODE\0", 8);
        // Every character of the comment is a single UTF-16 unit, so each QChar gives two bytes,
        // ordered as the block is.
        for (QChar c : comment) {
            const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
            if (order == Exiv2::bigEndian)
                expected.append(hi).append(lo);
            else
                expected.append(lo).append(hi);
        }
        EXPECT_TRUE(bytes.contains(expected));
        EXPECT_TRUE(exiv2Tool({"-pt", out}).contains(QString::fromUtf8("charset=Unicode ") + comment));

        TExifPhoto again;
        again.FileName = out;
        ASSERT_EQ(again.ReadExif(false, false), 0);
        EXPECT_EQ(again.UserComment, comment);
    }
}

TEST_F(ExifPhotoTest, OversizedBlockDropsThumbnailThenFailsWithoutBrokenFile)
{
    // A source whose block nearly fills its segment: a long description and a thumbnail.
    const QString src = dir.filePath("big.jpg");
    encodeJpegFile(picture(320, 240), src);
    {
        auto image = Exiv2::ImageFactory::open(src.toStdString());
        image->readMetadata();
        Exiv2::ExifData data;
        // JPEG segment lengths are 16 bits, so the EXIF block must fit in about 64 KB; a
        // 30000-byte description and a 30000-byte thumbnail leave little room.
        data["Exif.Image.ImageDescription"] = std::string(30000, 'd');
        data["Exif.Photo.PixelXDimension"] = uint32_t(320);
        Exiv2::ExifThumb thumb(data);
        const std::vector<Exiv2::byte> fake(30000, 0x55);
        thumb.setJpegThumbnail(fake.data(), static_cast<long>(fake.size()));
        image->setExifData(data);
        image->writeMetadata();
    }
    ASSERT_TRUE(exiv2Tool({"-pv", src}).contains("JPEGInterchangeFormat"));

    TExifPhoto photo;
    photo.FileName = src;
    ASSERT_EQ(photo.ReadExif(false, false), 0);
    const QImage img = picture(64, 48);
    photo.Bitmap = &img;

    // 20000 ASCII characters make a 20008-byte comment, which fits beside the 30000-byte
    // description only once the thumbnail is left out.
    photo.UserComment = QString(20000, 'c');
    const QString out = dir.filePath("out.jpg");
    ASSERT_EQ(photo.SaveJpegWithExif(out), 0);
    const QString tags = exiv2Tool({"-pv", out});
    EXPECT_FALSE(tags.contains("JPEGInterchangeFormat"));
    EXPECT_TRUE(tags.contains(QRegularExpression("UserComment +Undefined +20008 ")));
    EXPECT_TRUE(tags.contains("ImageDescription"));
    EXPECT_EQ(decodeJpegFile(out).size(), img.size());

    // Too much even without the thumbnail: a clear error, the old file untouched.
    const QByteArray before = t::readFile(out);
    // 38000 characters plus the description exceed the segment even without a thumbnail.
    photo.UserComment = QString(38000, 'c');
    EXPECT_THROW(photo.SaveJpegWithExif(out), ExifError);
    EXPECT_EQ(t::readFile(out), before);
    const QStringList left = QDir(dir.path()).entryList(QDir::Files);
    // The folder must hold only the source and the earlier output, with no temporary file left
    // behind.
    EXPECT_EQ(left, (QStringList{"big.jpg", "out.jpg"}));
}

TEST_F(ExifPhotoTest, WriteErrorsReachTheCaller)
{
    TExifPhoto photo;
    photo.FileName = makeCameraPhoto(dir, "src.jpg", "2024:05:06 07:08:09");
    ASSERT_EQ(photo.ReadExif(false, false), 0);
    // Without a Bitmap the save throws ExifError; a folder that does not exist gives JpegError.
    EXPECT_THROW(photo.SaveJpegWithExif(dir.filePath("x.jpg")), ExifError);  // no picture
    const QImage img = picture(10, 10);
    photo.Bitmap = &img;
    EXPECT_THROW(photo.SaveJpegWithExif(dir.filePath("no/folder/x.jpg")), JpegError);
    // The first, refused save must not have created x.jpg.
    EXPECT_FALSE(QFile::exists(dir.filePath("x.jpg")));
}

TEST_F(ExifPhotoTest, TiffSourcesGiveTheirExifButNotTheirImageLayout)
{
    if (!t::haveTool("convert"))
        GTEST_SKIP() << "ImageMagick convert missing";
    const QString plain = dir.filePath("plain.tif");
    ASSERT_EQ(t::runTool("convert", {"-size", "64x48", "gradient:red-blue", "-compress", "none",
                                     plain}), 0);
    const QString raw = dir.filePath("camera.NEF");
    // The same TIFF bytes under a .NEF name, then given EXIF tags by exiv2.
    ASSERT_TRUE(QFile::copy(plain, raw));
    t::runTool("exiv2", {"-M", "set Exif.Photo.UserComment charset=Ascii tiff comment", "-M",
                         "set Exif.Image.Make Vuvu", "mo", raw});

    TExifPhoto photo;
    photo.FileName = plain;  // IFD0 only: no EXIF
    EXPECT_EQ(photo.ReadExif(true, false), -1);
    photo.FileName = raw;
    ASSERT_EQ(photo.ReadExif(true, false), 0);
    EXPECT_EQ(photo.UserComment, "tiff comment");
    // Info[1] gives the TIFF's own 64 x 48 size.
    EXPECT_TRUE(photo.Info[1].contains("64 x 48")) << photo.Info[1].toStdString();

    const QImage img = picture(30, 20);
    photo.Bitmap = &img;
    photo.UserComment = "Studio";
    const QString out = dir.filePath("from-tiff.jpg");
    ASSERT_EQ(photo.SaveJpegWithExif(out), 0);
    const QString tags = exiv2Tool({"-pv", out});
    EXPECT_TRUE(tags.contains("charset=Ascii Studio")) << tags.toStdString();
    EXPECT_TRUE(tags.contains("Vuvu"));
    // Tags that describe the TIFF's pixel storage and size must not be carried into the JPEG.
    for (const char* gone : {"Compression", "BitsPerSample", "StripOffsets", "ImageWidth"})
        EXPECT_FALSE(tags.contains(gone)) << gone;
    EXPECT_EQ(decodeJpegFile(out).size(), img.size());
}
