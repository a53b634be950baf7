// The direct read of plain 24-bit BMP files against the picture library: every file gives the
// photo the library gives, or fails where the library fails; a 24-bit file that lacks pixels is
// refused.
#include "picture/bmpread.h"
#include "printout/photocanvas.h"
#include "tests/support/testsupport.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>
#include <gtest/gtest.h>
#include <ostream>
#include <random>
#include <vector>

using namespace vimago;

namespace {

// Who reads the file: the direct read, the picture library, or nobody (a 24-bit file that lacks
// pixels, which the library would fill from stale memory).
enum class Reader { Direct, Library, Refused };

struct BmpCase {
    const char* name;
    int width;
    int height;  // negative: stored top row first
    Reader reader;
    int bits = 24;
    quint32 infoSize = 40;
    quint32 compression = 0;
    quint16 planes = 1;
    int gap = 0;           // bytes between the headers and the pixels
    qint64 offBits = -1;   // where the header says the pixels are; -1: where they are
    qint64 cut = 0;        // bytes missing at the end
    int extra = 0;         // bytes after the pixels
    quint32 reserved = 0;  // last field of a version 5 header
    const char* magic = "BM";
};

void PrintTo(const BmpCase& c, std::ostream* os)
{
    *os << c.name;
}

template <class T>
void put(QByteArray& b, qsizetype at, T v)
{
    qToLittleEndian<T>(v, b.data() + at);
}

// A BMP file of random pixels as the case describes it.
QByteArray bmpFile(const BmpCase& c)
{
    std::mt19937 rng(3);
    const bool old = c.infoSize == 12;
    const int colours = c.bits <= 8 ? 1 << c.bits : 0;
    const qsizetype palette = colours * (old ? 3 : 4);
    const qsizetype headers = 14 + c.infoSize + palette;
    const qsizetype stride = ((qsizetype(c.width) * c.bits + 31) / 32) * 4;
    const qsizetype rows = c.height < 0 ? -qsizetype(c.height) : c.height;
    // Cut before filling, so that a huge picture in a small file costs no memory here.
    QByteArray b(headers + c.gap + stride * rows + c.extra - c.cut, '\0');
    for (qsizetype i = 14 + c.infoSize; i < b.size(); ++i)
        b[i] = char(rng());
    b[0] = c.magic[0];
    b[1] = c.magic[1];
    put<quint32>(b, 2, quint32(b.size() + c.cut));
    put<quint32>(b, 10, quint32(c.offBits >= 0 ? c.offBits : headers + c.gap));
    put<quint32>(b, 14, c.infoSize);
    if (old) {
        put<qint16>(b, 18, qint16(c.width));
        put<qint16>(b, 20, qint16(c.height));
        put<quint16>(b, 22, c.planes);
        put<quint16>(b, 24, quint16(c.bits));
    } else {
        put<qint32>(b, 18, c.width);
        put<qint32>(b, 22, c.height);
        put<quint16>(b, 26, c.planes);
        put<quint16>(b, 28, quint16(c.bits));
        put<quint32>(b, 30, c.compression);
        put<qint32>(b, 38, 2835);  // 72 and 96 dpi
        put<qint32>(b, 42, 3780);
        if (c.infoSize == 124)
            put<quint32>(b, 14 + 120, c.reserved);
    }
    return b;
}

class BmpRead : public ::testing::TestWithParam<BmpCase> {
protected:
    test::ProgramFolder folder;
};

TEST_P(BmpRead, GivesWhatThePictureLibraryGives)
{
    const BmpCase& c = GetParam();
    const QString path = folder.file(QStringLiteral("photo.bmp"));
    test::writeFile(path, bmpFile(c));

    TPhotoCanvas canvas(Edition::Capture);
    canvas.Group->PhotoFile = path;
    bool truncated = false;
    EXPECT_EQ(!readBmpAs24(path, truncated).isNull(), c.reader == Reader::Direct);
    EXPECT_EQ(truncated, c.reader == Reader::Refused);
    if (c.reader == Reader::Refused) {
        EXPECT_THROW(canvas.Group->LoadPhoto(), PrintoutError);
        return;
    }
    QImage library;
    if (library.load(path, "BMP"))
        library = library.convertToFormat(QImage::Format_BGR888);
    QImage photo;
    try {
        photo = canvas.Group->LoadPhoto();
    } catch (const PrintoutError&) {
    }
    ASSERT_EQ(photo.isNull(), library.isNull());
    EXPECT_EQ(photo.size(), library.size());
    EXPECT_EQ(photo.format(), library.format());
    EXPECT_TRUE(photo == library);
    EXPECT_EQ(photo.dotsPerMeterX(), library.dotsPerMeterX());
    EXPECT_EQ(photo.dotsPerMeterY(), library.dotsPerMeterY());
}

const BmpCase kFiles[] = {
    {"bottom row first", 37, 23, Reader::Direct},
    {"one pixel wide", 1, 9, Reader::Direct},
    {"two pixels wide", 2, 9, Reader::Direct},
    {"four pixels wide, no row padding", 4, 9, Reader::Direct},
    {"five pixels wide", 5, 9, Reader::Direct},
    {"one pixel", 1, 1, Reader::Direct},
    {"top row first", 37, -23, Reader::Direct},
    {"version 4 header", 37, 23, Reader::Direct, 24, 108},
    {"version 5 header", 37, 23, Reader::Direct, 24, 124},
    {"version 5 header, reserved field set", 37, 23, Reader::Library, 24, 124, 0, 1, 0, -1, 0, 0, 7},
    {"gap before the pixels", 37, 23, Reader::Direct, 24, 40, 0, 1, 10},
    {"bytes after the pixels", 37, 23, Reader::Direct, 24, 40, 0, 1, 0, -1, 0, 100},
    {"one byte short", 37, 23, Reader::Refused, 24, 40, 0, 1, 0, -1, 1},
    {"one row short", 37, 23, Reader::Refused, 24, 40, 0, 1, 0, -1, 112},
    {"pixel offset inside the header", 37, 23, Reader::Library, 24, 40, 0, 1, 0, 20},
    {"pixel offset past the end", 37, 23, Reader::Refused, 24, 40, 0, 1, 0, 1 << 20},
    {"8 bits with a palette", 37, 23, Reader::Direct, 8},
    {"4 bits with a palette", 37, 23, Reader::Direct, 4},
    {"1 bit with a palette", 37, 23, Reader::Direct, 1},
    {"16 bits", 37, 23, Reader::Direct, 16},
    {"32 bits", 37, 23, Reader::Direct, 32},
    {"24 bits with bit fields", 37, 23, Reader::Library, 24, 40, 3},
    {"24 bits run-length coded", 37, 23, Reader::Library, 24, 40, 1},
    {"two planes", 37, 23, Reader::Library, 24, 40, 0, 2},
    {"no columns", 0, 23, Reader::Library},
    {"no rows", 37, 0, Reader::Library},
    {"old header of 12 bytes", 37, 23, Reader::Library, 24, 12},
    {"unknown header size", 37, 23, Reader::Library, 24, 52},
    {"not a BMP", 37, 23, Reader::Library, 24, 40, 0, 1, 0, -1, 0, 0, 0, "BA"},
    {"huge size in a small file", 30000, 30000, Reader::Refused, 24, 40, 0, 1, 0, -1, qsizetype(30000) * 90000 - 64},
};

INSTANTIATE_TEST_SUITE_P(Files, BmpRead, ::testing::ValuesIn(kFiles));

// A run-length coded file of the codes given, with palette entry i = blue i, green 255 - i, red
// 3 i; a negative height stores the top row first.
QByteArray codedFile(int width, int height, int bits, const std::vector<int>& codes)
{
    const int colours = 1 << bits;
    QByteArray b(54 + 4 * colours, '\0');
    b[0] = 'B';
    b[1] = 'M';
    put<quint32>(b, 10, quint32(b.size()));
    put<quint32>(b, 14, 40);
    put<qint32>(b, 18, width);
    put<qint32>(b, 22, height);
    put<quint16>(b, 26, 1);
    put<quint16>(b, 28, quint16(bits));
    put<quint32>(b, 30, bits == 8 ? 1 : 2);
    for (int i = 0; i < colours; ++i) {
        b[54 + 4 * i] = char(i);
        b[55 + 4 * i] = char(255 - i);
        b[56 + 4 * i] = char(3 * i);
    }
    for (const int c : codes)
        b.append(char(c));
    put<quint32>(b, 2, quint32(b.size()));
    return b;
}

// What each code does, as the picture library paints it where it paints; what no code paints is
// palette entry 0 (the library leaves whatever its memory held there).
TEST(BmpCoded, PaintsWhatItsCodesSay)
{
    const struct {
        const char* name;
        int width, height, bits;
        std::vector<int> codes;
        std::vector<const char*> rows;  // indices in hexadecimal, top row first
    } cases[] = {
        {"runs, end of row, end of picture", 4, 3, 8, {2, 5, 0, 0, 3, 7, 0, 1}, {"0000", "7770", "5500"}},
        {"a run past the row's end is cut", 4, 2, 8, {6, 5, 0, 0, 3, 7, 0, 1}, {"7770", "5555"}},
        {"literal pixels past the row's end are cut", 4, 2, 8, {0, 6, 1, 2, 3, 4, 5, 6, 0, 0, 3, 7, 0, 1},
         {"7770", "1234"}},
        {"an odd literal ends on a 16-bit boundary", 4, 2, 8, {0, 3, 1, 2, 3, 0, 1, 9, 0, 1}, {"0000", "1239"}},
        {"a jump right and up", 4, 3, 8, {1, 5, 0, 2, 1, 1, 1, 9, 0, 1}, {"0000", "0090", "5000"}},
        {"the data ends without an end code", 4, 2, 8, {2, 5}, {"0000", "5500"}},
        {"a jump past the last row", 4, 2, 8, {0, 2, 0, 5, 1, 9, 0, 1}, {"0000", "0000"}},
        {"four bits: runs alternate two indices", 5, 2, 4, {3, 0x12, 0, 3, 0x34, 0x50, 0, 0, 5, 0xab, 0, 1},
         {"ababa", "12134"}},
        {"four bits: literal nibbles past the row's end", 3, 1, 4, {0, 5, 0x12, 0x34, 0x50, 0, 0, 1}, {"123"}},
        {"top row first", 4, -2, 8, {2, 5, 0, 0, 1, 6, 0, 1}, {"5500", "6000"}},
    };
    test::ProgramFolder folder;
    const QString path = folder.file(QStringLiteral("coded.bmp"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::writeFile(path, codedFile(c.width, c.height, c.bits, c.codes));
        bool truncated = true;
        const QImage picture = readBmpAs24(path, truncated);
        EXPECT_FALSE(truncated);
        ASSERT_EQ(picture.size(), QSize(c.width, int(c.rows.size())));
        ASSERT_EQ(picture.format(), QImage::Format_BGR888);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const int i = QByteArray(1, c.rows[size_t(y)][x]).toInt(nullptr, 16);
                EXPECT_EQ(picture.pixel(x, y), qRgb(3 * i, 255 - i, i)) << x << "," << y;
            }
    }
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// A coded file of 2 KB that stands for 63908 x 440 pixels (84 MB in 24 bits), most of them
// never painted: the photo of a printout takes that picture and a few buffers, not a picture of
// palette indices besides and a conversion of it.
TEST(BmpCoded, AWideCodedPhotoTakesOnePictureOfMemory)
{
    std::vector<int> codes;
    for (int y = 0; y < 440; ++y)
        codes.insert(codes.end(), {255, y % 7, 0, 0});
    codes.insert(codes.end(), {0, 1});
    test::ProgramFolder folder;
    const QString path = folder.file(QStringLiteral("wide.bmp"));
    const QByteArray file = codedFile(63908, 440, 8, codes);
    ASSERT_LT(file.size(), 3000);
    test::writeFile(path, file);
    const long pictureKb = long(qint64(63908) * 3 * 440 / 1024);
    const test::ChildPeak r = test::peakInChild([&] {
        TPhotoCanvas canvas(Edition::Capture);
        canvas.Group->PhotoFile = path;
        const QImage photo = canvas.Group->LoadPhoto();
        return QByteArray::number(photo.width()) + 'x' + QByteArray::number(photo.height()) + ' ' +
               QByteArray::number(photo.pixel(254, 0)) + ' ' + QByteArray::number(photo.pixel(255, 0));
    });
    ASSERT_GE(r.peakKb, 0);
    EXPECT_EQ(r.answer, "63908x440 " + QByteArray::number(qRgb(3 * 5, 250, 5)) + ' ' +
                            QByteArray::number(qRgb(0, 255, 0)));
    EXPECT_LT(r.peakKb, pictureKb + pictureKb / 8) << "picture " << pictureKb << " KB";
}
#endif

// 74 bytes that declare 11.8 million rows of uncompressed pixels: refused at once, as any file
// that lacks its pixels, not taken with rows of stale memory.
TEST(BmpReadFile, ManyRowsDeclaredInATinyFileAreRefused)
{
    test::ProgramFolder folder;
    QByteArray b = test::readFile(QStringLiteral(VIMAGO_SOURCE_DIR "/tests/fuzz/corpus/bmp/rows11m.bmp"));
    ASSERT_EQ(b.size(), 74);
    const QString path = folder.file(QStringLiteral("rows.bmp"));
    test::writeFile(path, b);
    bool truncated = false;
    EXPECT_TRUE(readBmpAs24(path, truncated).isNull());
    EXPECT_TRUE(truncated);
    TPhotoCanvas canvas(Edition::Capture);
    canvas.Group->PhotoFile = path;
    EXPECT_THROW(canvas.Group->LoadPhoto(), PrintoutError);
}

TEST(BmpReadFile, QtsOwnFileIsReadDirectly)
{
    test::ProgramFolder folder;
    const QString path = folder.file(QStringLiteral("photo.bmp"));
    QImage img(33, 17, QImage::Format_BGR888);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(x * 7, y * 13, x ^ y));
    ASSERT_TRUE(img.save(path, "BMP"));
    bool truncated = true;
    EXPECT_TRUE(readBmpAs24(path, truncated) == img);
    EXPECT_FALSE(truncated);
}

// The direct write gives the bytes the picture library writes for the same picture, for every
// padding of the rows and with the picture's resolution; other formats are taken as 24-bit.
TEST(BmpWrite, WritesWhatThePictureLibraryWrites)
{
    for (const int width : {1, 2, 3, 4, 5, 33}) {
        QImage img(width, 9, QImage::Format_BGR888);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                img.setPixel(x, y, qRgb(x * 7, y * 13, x ^ y));
        img.setDotsPerMeterX(11811);  // 300 dpi
        img.setDotsPerMeterY(5906);
        for (const QImage& picture : {img, img.convertToFormat(QImage::Format_RGB32)}) {
            QByteArray library, direct;
            QBuffer libraryOut(&library), directOut(&direct);
            ASSERT_TRUE(libraryOut.open(QIODevice::WriteOnly) && picture.save(&libraryOut, "BMP"));
            ASSERT_TRUE(directOut.open(QIODevice::WriteOnly));
            ASSERT_TRUE(writePlainBmp24(directOut, picture));
            EXPECT_EQ(direct.toHex(), library.toHex()) << width;
        }
    }
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    EXPECT_FALSE(writePlainBmp24(out, QImage()));
}

TEST(BmpReadFile, MissingFileOrFolderIsLeftToTheLibrary)
{
    test::ProgramFolder folder;
    for (const QString& path : {folder.file(QStringLiteral("missing.bmp")), folder.path(), QString()}) {
        bool truncated = true;
        EXPECT_TRUE(readBmpAs24(path, truncated).isNull());
        EXPECT_FALSE(truncated);
    }
}

}  // namespace
