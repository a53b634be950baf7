/*
 * Checks the TIFF writer in five ways: the exact header, 14-entry directory and strip arrays of
 * uncompressed files; how libtiff and ImageMagick read its files; where LZW strips are placed;
 * round trips through the reader; and failed writes. pictureOf makes a picture for each pixel
 * format. expectedWritten gives the grey or RGB bytes another reader should decode, which is
 * compared with ImageMagick's output or the reader's. Entries stand in ascending tag order, so
 * entry 4 is Compression, 7 StripOffsets and 11 StripByteCounts.
 */
#include "tests/picture/tifftest.h"

#include <QElapsedTimer>
#include <QFile>

#include <functional>
#include <vector>

namespace {

// ---------------------------------------------------------------- writer layout

struct LayoutCase {
    const char* name;
    int width;
    int height;
    TPixelFormat format;
    int bitsPerSample;
    int photometric;
    int samples;
    // The strip layout the writer must choose; stripBytes is the size of every strip except the
    // last.
    std::uint32_t rowsPerStrip;
    std::uint32_t strips;
    std::uint32_t stripBytes;
    std::uint32_t lastStripBytes;
};

// 1-bit pictures are Mono, 4-bit ones an indexed picture of 16 greys, and other formats
// conversions of pattern24.
QImage pictureOf(TPixelFormat f, int w, int h)
{
    const QImage rgb = pattern24(w, h);
    switch (f) {
    case TPixelFormat::pf1bit: return rgb.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    case TPixelFormat::pf4bit: {
        QImage img(w, h, QImage::Format_Indexed8);
        QList<QRgb> table;
        for (int k = 0; k < 16; ++k)
            table.append(qRgb(k * 16, k * 16, k * 16));
        img.setColorTable(table);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.scanLine(y)[x] = std::uint8_t((x + 3 * y) % 16);
        return img;
    }
    case TPixelFormat::pf8bit: return rgb.convertToFormat(QImage::Format_Indexed8);
    case TPixelFormat::pf16bit: return rgb.convertToFormat(QImage::Format_RGB555);
    case TPixelFormat::pf32bit: return rgb.convertToFormat(QImage::Format_RGB32);
    case TPixelFormat::pf24bit: break;
    }
    return rgb;
}

TEST_F(TiffTest, WriterLaysOutHeaderDirectoryStripsAndData)
{
    // Each strip holds as many whole rows as fit in 32768 bytes, at least one and at most the
    // height. A sheet row is 1181*3 = 3543 bytes, so 9 rows make 31887; 1772 rows need 197 strips,
    // and the last holds 8 rows, 28344 bytes. A 1-bit row of 1001 pixels is 126 bytes, giving 260
    // rows. Photometric is 2 for RGB, 1 for 4- and 8-bit greys, and 0 for 1-bit.
    const std::vector<LayoutCase> cases = {
        {"sheet 1181 x 1772", 1181, 1772, TPixelFormat::pf24bit, 8, 2, 3, 9, 197, 31887, 28344},
        {"small 100 x 50", 100, 50, TPixelFormat::pf24bit, 8, 2, 3, 50, 1, 15000, 15000},
        {"row longer than a strip", 11000, 3, TPixelFormat::pf24bit, 8, 2, 3, 1, 3, 33000, 33000},
        {"16-bit written as RGB", 300, 120, TPixelFormat::pf16bit, 8, 2, 3, 36, 4, 32400, 10800},
        {"1-bit", 1001, 300, TPixelFormat::pf1bit, 1, 0, 1, 260, 2, 32760, 5040},
        {"4-bit", 333, 200, TPixelFormat::pf4bit, 4, 1, 1, 196, 2, 32732, 668},
        {"8-bit", 300, 300, TPixelFormat::pf8bit, 8, 1, 1, 109, 3, 32700, 24600},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTIFFBitMap bmp;
        bmp.setImage(pictureOf(c.format, c.width, c.height));
        bmp.setPixelFormat(c.format);
        const QString file = path(QString("layout%1.tif").arg(c.width));
        ASSERT_TRUE(bmp.SaveToTiffFile(file, false));
        const QByteArray f = readFile(file);
        const std::uint32_t n = c.strips;
        // A single strip keeps its offset and byte count inside the directory entries, so data
        // starts at 182. With more strips, two arrays of 4n bytes come first.
        const std::uint32_t dataStart = n == 1 ? 182 : 182 + 8 * n;
        ASSERT_EQ(std::uint64_t(f.size()),
                  dataStart + std::uint64_t(c.stripBytes) * (n - 1) + c.lastStripBytes);
        // "II" for little-endian, 42, then a directory offset of 8.
        EXPECT_EQ(f.left(8), QByteArray("II\x2a\0\x08\0\0\0", 8));
        EXPECT_EQ(u16(f, 8), 14);
        struct Entry {
            std::uint16_t tag, type;
            std::uint32_t count, value;
        };
        const Entry expected[14] = {
            {254, 4, 1, 0},
            {256, 3, 1, std::uint32_t(c.width)},
            {257, 3, 1, std::uint32_t(c.height)},
            {258, 3, 1, std::uint32_t(c.bitsPerSample)},
            {259, 3, 1, 1},
            {262, 3, 1, std::uint32_t(c.photometric)},
            {266, 3, 1, 1},
            {273, 4, n, n == 1 ? 182u : 182u},
            {274, 3, 1, 1},
            {277, 3, 1, std::uint32_t(c.samples)},
            {278, 3, 1, c.rowsPerStrip},
            {279, 4, n, n == 1 ? c.stripBytes : 182 + 4 * n},
            {284, 3, 1, 1},
            {317, 3, 1, 1},
        };
        for (int i = 0; i < 14; ++i) {
            const qsizetype at = 10 + 12 * i;
            EXPECT_EQ(u16(f, at), expected[i].tag) << "entry " << i;
            EXPECT_EQ(u16(f, at + 2), expected[i].type) << "entry " << i;
            EXPECT_EQ(u32(f, at + 4), expected[i].count) << "entry " << i;
            EXPECT_EQ(u32(f, at + 8), expected[i].value) << "entry " << i;
        }
        // The 14 entries fill bytes 10 to 177; bytes 178 to 181 hold the next-directory offset, 0
        // for a single directory.
        EXPECT_EQ(u32(f, 178), 0u);
        if (n >= 2)
            for (std::uint32_t i = 0; i < n; ++i) {
                // Uncompressed strips lie back to back, so strip i starts at dataStart + i *
                // stripBytes.
                EXPECT_EQ(u32(f, 182 + 4 * i), dataStart + i * c.stripBytes) << "strip " << i;
                EXPECT_EQ(u32(f, 182 + 4 * n + 4 * i),
                          i + 1 < n ? c.stripBytes : c.lastStripBytes) << "strip " << i;
            }
        if (c.format == TPixelFormat::pf24bit) {  // red, green, blue in the file
            const QRgb first = bmp.image().pixel(0, 0);
            EXPECT_EQ(std::uint8_t(f[dataStart]), qRed(first));
            EXPECT_EQ(std::uint8_t(f[dataStart + 1]), qGreen(first));
            EXPECT_EQ(std::uint8_t(f[dataStart + 2]), qBlue(first));
        }
    }
}

TEST_F(TiffTest, SheetLayoutAsLibtiffSeesIt)
{
    if (!haveTiffTools())
        GTEST_SKIP() << "libtiff tools or ImageMagick missing";
    TTIFFBitMap bmp;
    bmp.setImage(pattern24(1181, 1772));
    const QString file = path("sheet.tif");
    ASSERT_TRUE(bmp.SaveToTiffFile(file, false));
    QByteArray out;
    ASSERT_EQ(runTool("tiffdump", {"-m", "200", file}, &out), 0);
    // The first offset is 182 + 8*197 = 1758, followed by 1758 + 31887 = 33645 and then 65532.
    EXPECT_TRUE(out.contains("StripOffsets (273) LONG (4) 197<1758 33645 65532 "));
    EXPECT_TRUE(out.contains("StripByteCounts (279) LONG (4) 197<31887 31887 "));
    EXPECT_TRUE(out.contains(" 31887 28344>"));
    EXPECT_TRUE(out.contains("RowsPerStrip (278) SHORT (3) 1<9>"));
    EXPECT_EQ(magickRgb(file), rgbBytes(bmp.image()));
}

// ---------------------------------------------------------------- files read by other tools

// What a reader should see in a file written from `img` as `format`.
QByteArray expectedWritten(const QImage& img, TPixelFormat format)
{
    QByteArray out;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            const int sum = qRed(c) + qGreen(c) + qBlue(c);
            // g stays -1 for the 16-, 24- and 32-bit formats, whose pixels are expected as their
            // own RGB.
            int g = -1;
            if (format == TPixelFormat::pf1bit)
                g = qGray(c) < 128 ? 0 : 255;
            else if (format == TPixelFormat::pf4bit)
                g = std::min((sum + 23) / 48, 15) * 17;  // a 4-bit sample v is read as v * 17
            else if (format == TPixelFormat::pf8bit)
                g = (2 * sum + 3) / 6;
            if (g >= 0) {
                out.append(3, char(g));
            } else {
                out.append(char(qRed(c)));
                out.append(char(qGreen(c)));
                out.append(char(qBlue(c)));
            }
        }
    return out;
}

TEST_F(TiffTest, WrittenFilesDecodeAlikeInLibtiffAndImageMagick)
{
    if (!haveTiffTools())
        GTEST_SKIP() << "libtiff tools or ImageMagick missing";
    const TPixelFormat formats[] = {TPixelFormat::pf1bit, TPixelFormat::pf4bit,
                                    TPixelFormat::pf8bit, TPixelFormat::pf16bit,
                                    TPixelFormat::pf24bit, TPixelFormat::pf32bit};
    for (TPixelFormat format : formats)
        for (bool compress : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "format " << int(format) << " compress " << compress);
            TTIFFBitMap bmp;
            bmp.setImage(pictureOf(format, 301, 250));
            bmp.setPixelFormat(format);
            // A name for each format and compression, so each case keeps its own file.
            const QString file = path(QString("w%1%2.tif").arg(int(format)).arg(compress));
            ASSERT_TRUE(bmp.SaveToTiffFile(file, compress));
            QByteArray out, err;
            // -D makes tiffinfo read the strip data too, so decoding problems reach stderr.
            EXPECT_EQ(runTool("tiffinfo", {"-D", file}, &out, &err), 0);
            // libtiff knows the Predictor tag only for the codecs that use it.
            if (!compress)
                err.replace("TIFFReadDirectory: Warning, Unknown field with tag 317 (0x13d) encountered.\n", "");
            EXPECT_TRUE(err.isEmpty()) << err.data();
            EXPECT_TRUE(out.contains(compress ? "Compression Scheme: LZW" : "Compression Scheme: None"));
            EXPECT_EQ(firstDifference(expectedWritten(bmp.image(), format), magickRgb(file), 301), "");
        }
}

TEST_F(TiffTest, CompressedStripsFollowEachOtherAtEvenOffsets)
{
    TTIFFBitMap bmp;
    bmp.setImage(pattern24(1181, 300));
    const QString file = path("lzw.tif");
    ASSERT_TRUE(bmp.SaveToTiffFile(file, true));
    const QByteArray f = readFile(file);
    // 300 rows at 9 a strip (rows as wide as the sheet's) need 34 strips.
    const std::uint32_t n = u32(f, 10 + 12 * 7 + 4);
    ASSERT_EQ(n, 34u);
    EXPECT_EQ(u16(f, 10 + 12 * 4 + 8), 5);  // LZW
    std::uint32_t expectedOffset = 182 + 8 * n;
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t offset = u32(f, 182 + 4 * i);
        const std::uint32_t count = u32(f, 182 + 4 * n + 4 * i);
        EXPECT_EQ(offset, expectedOffset) << "strip " << i;
        EXPECT_EQ(offset % 2, 0u) << "strip " << i;
        EXPECT_GT(count, 0u);
        // The next strip starts after this one's bytes plus one pad byte when the count is odd, so
        // offsets stay even. Nothing follows the last strip.
        expectedOffset = offset + count + (count & 1);
        if (i + 1 == n) {
            EXPECT_EQ(std::uint64_t(f.size()), std::uint64_t(offset) + count);
        }
    }

    // With one strip the directory is written again with the encoded size.
    bmp.setImage(pattern24(100, 50));
    ASSERT_TRUE(bmp.SaveToTiffFile(file, true));
    const QByteArray one = readFile(file);
    // 100 x 50 fits one strip, so StripOffsets' value is the data offset 182. StripByteCounts'
    // value (entry 11) is the encoded size, known only after encoding.
    EXPECT_EQ(u32(one, 10 + 12 * 7 + 8), 182u);
    EXPECT_EQ(u32(one, 10 + 12 * 11 + 8), std::uint32_t(one.size() - 182));
    // The encoded data must stay under 1.5 times the 15000 raw bytes.
    EXPECT_LT(one.size(), 182 + 15000 * 3 / 2);
}

// ---------------------------------------------------------------- round trips and write failures
TEST_F(TiffTest, OwnFilesReadBackAsWritten)
{
    const TPixelFormat formats[] = {TPixelFormat::pf1bit, TPixelFormat::pf4bit,
                                    TPixelFormat::pf8bit, TPixelFormat::pf16bit,
                                    TPixelFormat::pf24bit};
    for (TPixelFormat format : formats)
        for (bool compress : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "format " << int(format) << " compress " << compress);
            TTiffBitmapCmponent component;
            TTIFFBitMap& bmp = component.bitmap();
            bmp.setImage(pictureOf(format, 333, 210));
            bmp.setPixelFormat(format);
            const QImage written = bmp.image();
            const QString file = path("own.tif");
            ASSERT_TRUE(bmp.SaveToTiffFile(file, compress));
            // Loading into the same bitmap replaces the picture, so it was copied to `written`
            // before saving.
            ASSERT_TRUE(bmp.LoadFromTiffFile(file));
            EXPECT_TRUE(rec.shown.empty());
            // Greys come back at the reader's levels.
            QByteArray expected = expectedWritten(written, format);
            if (format == TPixelFormat::pf4bit)
                for (char& c : expected)
                    c = char(std::uint8_t(c) / 17 * 16 + 15);
            EXPECT_EQ(firstDifference(expected, rgbBytes(bmp.image()), 333), "");
            // 16-bit pictures are written as 8-bit RGB, so they read back as 24-bit.
            const TPixelFormat back = format == TPixelFormat::pf16bit ? TPixelFormat::pf24bit : format;
            EXPECT_EQ(bmp.pixelFormat(), back);
        }

    // The sheet, compressed, restores exactly.
    TTIFFBitMap sheet;
    const QImage picture = pattern24(1181, 1772, 5);
    sheet.setImage(picture);
    ASSERT_TRUE(sheet.SaveToTiffFile(path("sheet.tif"), true));
    ASSERT_TRUE(sheet.LoadFromTiffFile(path("sheet.tif")));
    EXPECT_EQ(sheet.image(), picture);
    // 1772 rows at 9 a strip give 197 strips, the same as the uncompressed layout.
    EXPECT_EQ(sheet.ifd().stripCount(), 197u);
}

TEST_F(TiffTest, AFailedWriteReportsAndLeavesNoFile)
{
    const QString file = path("kept.tif");
    // These contents must survive every failed write.
    writeFile(file, "earlier contents");
    struct Case {
        const char* name;
        QImage picture;
        QString target;
        QString message;  // empty: the system's text
    };
    const std::vector<Case> cases = {
        {"no picture", QImage(), file, kWriteFailed},
        {"wider than a TIFF directory holds here", QImage(70000, 1, QImage::Format_BGR888), file,
         kWriteFailed},
        {"folder that does not exist", pattern24(10, 10), path("no/such/folder/x.tif"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTIFFBitMap bmp;
        bmp.setImage(c.picture);
        QString error;
        EXPECT_FALSE(bmp.SaveToTiffFile(c.target, false, &error));
        EXPECT_TRUE(rec.shown.empty()) << "the caller tells the operator";
        if (!c.message.isEmpty())
            EXPECT_EQ(error, c.message);
        else
            EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(readFile(file), QByteArray("earlier contents"));
    }
    EXPECT_FALSE(QFile::exists(path("no/such/folder/x.tif")));
    // kept.tif is the only file left, so no failed write leaves a partial or temporary file beside
    // it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"kept.tif"});

    // A good write replaces the file whole.
    TTIFFBitMap bmp;
    bmp.setImage(pattern24(10, 10));
    ASSERT_TRUE(bmp.SaveToTiffFile(file, false));
    // 10 x 10 x 3 = 300 bytes in one strip after the 182-byte header, with nothing left of the
    // earlier contents.
    EXPECT_EQ(readFile(file).size(), 182 + 300);
}

}  // namespace
