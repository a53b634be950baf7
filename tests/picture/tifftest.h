/*
 * Little-endian byte readers and writers, a directory-entry finder, seeded test pictures, PPM and
 * PGM encoders and RGB comparison helpers let the TIFF tests build, patch and compare files the
 * same way. TiffTest gives each test a fresh temporary directory through path() and records the
 * messages shown in rec. It also builds the writer's two reference layouts. Offsets follow the
 * writer's layout: an 8-byte header, then a directory at 8 with a 2-byte count, 14 entries of 12
 * bytes and a 4-byte next offset, so arrays and data start at 182.
 */
#pragma once
// Helpers and the fixture shared by the TIFF tests.
#include "picture/tiffbitmap.h"
#include "picture/tifflzw.h"
#include "platform/messages.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

using vimago::test::haveTool;
using vimago::test::readFile;
using vimago::test::runTool;
using vimago::test::writeFile;

namespace vimago::tifftest {

// Tests compare the error text of failed loads and saves with these.
inline const char* const kReadFailed = "Picture reading failed!";
inline const char* const kWriteFailed = "Picture Write Failed";

inline std::uint16_t u16(const QByteArray& b, qsizetype at)
{
    // Reads little-endian, as in TIFF files that begin "II". There is no bounds check: the caller
    // keeps at+1 inside b.
    return std::uint16_t(std::uint8_t(b[at]) | (std::uint8_t(b[at + 1]) << 8));
}

inline std::uint32_t u32(const QByteArray& b, qsizetype at)
{
    // Low half first, so bytes 78 56 34 12 read as 0x12345678.
    return u16(b, at) | (std::uint32_t(u16(b, at + 2)) << 16);
}

inline void setU16(QByteArray& b, qsizetype at, std::uint32_t v)
{
    // Only the low 16 bits of v are kept.
    b[at] = char(v & 0xff);
    b[at + 1] = char((v >> 8) & 0xff);
}

inline void setU32(QByteArray& b, qsizetype at, std::uint32_t v)
{
    setU16(b, at, v & 0xffff);
    setU16(b, at + 2, v >> 16);
}

// Offset of the 12-byte entry with `tag` in the first directory, -1 when absent.
inline qsizetype entryAt(const QByteArray& file, std::uint16_t tag)
{
    // The directory offset comes from header bytes 4 to 7, the entry count from its first two
    // bytes, and entries follow 12 bytes apart. Precondition: the offset and count describe
    // entries that lie inside file.
    const std::uint32_t dir = u32(file, 4);
    const int n = u16(file, dir);
    for (int i = 0; i < n; ++i) {
        const qsizetype at = dir + 2 + 12 * i;
        if (u16(file, at) == tag)
            return at;
    }
    return -1;
}

// A picture whose neighbouring pixels all differ.
inline QImage pattern24(int w, int h, unsigned seed = 1)
{
    QImage img(w, h, QImage::Format_BGR888);
    // The generator is seeded, so a size and seed always give the same picture. Red steps by 7 a
    // column plus noise under 16, green by 1 a column and 5 a row, and blue is random.
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* p = img.scanLine(y);
        for (int x = 0; x < w; ++x) {
            p[3 * x + 0] = std::uint8_t(x * 7 + (rng() & 15));
            p[3 * x + 1] = std::uint8_t(y * 5 + x);
            p[3 * x + 2] = std::uint8_t(rng());
        }
    }
    return img;
}

// The same colours in a picture of only 64 colours (for palette files).
inline QImage pattern64(int w, int h)
{
    QImage img(w, h, QImage::Format_BGR888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // k has 64 values. Two bits each pick red and green from 0, 85, 170 and 255, and blue
            // from 7, 87, 167 and 247.
            const int k = (x * 3 + y * 7) % 64;
            std::uint8_t* p = img.scanLine(y) + 3 * x;
            p[0] = std::uint8_t((k & 3) * 85);
            p[1] = std::uint8_t(((k >> 2) & 3) * 85);
            p[2] = std::uint8_t(((k >> 4) & 3) * 80 + 7);
        }
    return img;
}

inline QByteArray ppm(const QImage& img)
{
    // Converted to RGB888 because PPM stores red, green, blue, and BGR888's bytes run the other
    // way. The header is "P6", the size and a maximum of 255.
    const QImage rgb = img.convertToFormat(QImage::Format_RGB888);
    QByteArray out = QStringLiteral("P6\n%1 %2\n255\n").arg(rgb.width()).arg(rgb.height()).toLatin1();
    for (int y = 0; y < rgb.height(); ++y)
        out.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3);
    return out;
}

inline QByteArray pgm(const std::vector<std::uint8_t>& grey, int w, int h)
{
    // grey must hold w*h bytes, row after row.
    QByteArray out = QStringLiteral("P5\n%1 %2\n255\n").arg(w).arg(h).toLatin1();
    out.append(reinterpret_cast<const char*>(grey.data()), qsizetype(grey.size()));
    return out;
}

// Red, green, blue bytes of every pixel, as ImageMagick's "rgb:" output gives them.
inline QByteArray rgbBytes(const QImage& img)
{
    QByteArray out;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            out.append(char(qRed(c)));
            out.append(char(qGreen(c)));
            out.append(char(qBlue(c)));
        }
    return out;
}

// First differing pixel, or an empty text.
inline std::string firstDifference(const QByteArray& expected, const QByteArray& actual, int width)
{
    // A size mismatch means a different picture size or layout, so no pixel is named.
    if (expected.size() != actual.size())
        return "sizes differ: " + std::to_string(expected.size()) + " vs " +
               std::to_string(actual.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        if (expected[i] != actual[i]) {
            // Byte i is channel i%3 (0 is red) of pixel i/3. For example, with width 37, i=115 is
            // pixel 38 at (1,1), channel 1.
            const qsizetype px = i / 3;
            return "pixel (" + std::to_string(px % width) + "," + std::to_string(px / width) +
                   ") channel " + std::to_string(i % 3) + ": " +
                   std::to_string(std::uint8_t(expected[i])) + " vs " +
                   std::to_string(std::uint8_t(actual[i]));
        }
    return {};
}

inline bool haveTiffTools()
{
    // All four tools are needed; tests that use them skip when any is missing.
    return haveTool("tiffinfo") && haveTool("tiffdump") && haveTool("tiffcp") &&
           haveTool("convert");
}

class TiffTest : public ::testing::Test {
protected:
    // If the temporary directory was not made, the test stops before any file is written.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const QString& name) const { return dir.filePath(name); }

    // Our writer's two layouts, the files to damage: 40 x 30 uncompressed ("plain.tif") and
    // 200 x 200 in LZW strips ("packed.tif"); `strips` of the latter, whose data begins at
    // `dataStart`.
    struct WrittenLayouts {
        QByteArray plain, packed;
        std::uint32_t strips = 0, dataStart = 0;
    };
    WrittenLayouts writeBothLayouts()
    {
        TTIFFBitMap writer;
        writer.setImage(pattern24(40, 30));
        EXPECT_TRUE(writer.SaveToTiffFile(path("plain.tif"), false));
        writer.setImage(pattern24(200, 200));
        EXPECT_TRUE(writer.SaveToTiffFile(path("packed.tif"), true));
        WrittenLayouts w{readFile(path("plain.tif")), readFile(path("packed.tif"))};
        // Entry 7 (10 + 12*7) is StripOffsets (273), and its count field at +4 is the strip count.
        // Files of 100 bytes or less give 0.
        w.strips = w.packed.size() > 100 ? u32(w.packed, 10 + 12 * 7 + 4) : 0;
        // After the directory at 182 come the offsets, then the byte counts, 4 bytes each per
        // strip; 4 strips put the data at 214.
        w.dataStart = 182 + 8 * w.strips;
        return w;
    }

    // Pixels of a TIFF file as ImageMagick decodes them.
    QByteArray magickRgb(const QString& file)
    {
        QByteArray out, err;
        EXPECT_EQ(runTool("convert", {file, "-depth", "8", "rgb:-"}, &out, &err), 0) << err.data();
        return out;
    }

    // A load that fails gives its reason and shows nothing: its caller tells the operator.
    void expectReadingFailed(TTIFFBitMap& bmp, const QString& file)
    {
        QString error;
        EXPECT_FALSE(bmp.LoadFromTiffFile(file, &error));
        EXPECT_EQ(error, kReadFailed);
        // Any shown message fails the check with all texts joined. Clearing starts the next check
        // fresh.
        EXPECT_TRUE(rec.shown.empty()) << rec.texts().join('|').toStdString();
        rec.shown.clear();
    }

    QTemporaryDir dir;
    RecordingMessages rec;
    // Declared after rec, so it is destroyed first and rec outlives the service that points at it.
    ScopedMessageService guard{&rec};
};

}  // namespace vimago::tifftest

using namespace vimago;
using namespace vimago::tifftest;
