/*
 * Tests the TIFF reader and writer and their LZW coder, checking files byte by byte against the
 * expected layout and, where the libtiff tools and ImageMagick are installed, against what those
 * tools write and decode. Helpers read and patch little-endian fields of the first directory,
 * build test pictures, and turn pixels into red, green, blue bytes so results compare with the
 * tools' raw output. The TiffTest fixture gives each test a temporary folder and records shown
 * messages, so a refused file must show exactly one reading message and a good one none. Tests
 * that need the external tools skip themselves when any of them is missing.
 */
#include "capture/tiffbitmap.h"
#include "capture/tifflzw.h"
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

using namespace vimago;
using vimago::test::haveTool;
using vimago::test::readFile;
using vimago::test::runTool;
using vimago::test::writeFile;

namespace {

// The exact texts the reader and the writer show, compared against the recorded messages.
const char* const kReadFailed = "Picture reading failed!";
const char* const kWriteFailed = "Picture Write Failed";

std::uint16_t u16(const QByteArray& b, qsizetype at)
{
    // Reads the least significant byte first, matching the II byte order the writer uses; the
    // caller keeps at and at + 1 inside b.
    return std::uint16_t(std::uint8_t(b[at]) | (std::uint8_t(b[at + 1]) << 8));
}

std::uint32_t u32(const QByteArray& b, qsizetype at)
{
    // Two 16-bit halves, the low half first.
    return u16(b, at) | (std::uint32_t(u16(b, at + 2)) << 16);
}

void setU16(QByteArray& b, qsizetype at, std::uint32_t v)
{
    // Only the low 16 bits of v are stored.
    b[at] = char(v & 0xff);
    b[at + 1] = char((v >> 8) & 0xff);
}

void setU32(QByteArray& b, qsizetype at, std::uint32_t v)
{
    setU16(b, at, v & 0xffff);
    setU16(b, at + 2, v >> 16);
}

// Offset of the 12-byte entry with `tag` in the first directory, -1 when absent.
qsizetype entryAt(const QByteArray& file, std::uint16_t tag)
{
    // The first directory's offset sits at byte 4 of the header; the directory starts with its
    // 16-bit entry count, and the entries follow at 12-byte steps.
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
QImage pattern24(int w, int h, unsigned seed = 1)
{
    // The first stored channel steps by 7 a column plus up to 15 of noise, the second by 1 a
    // column and 5 a row, and the third is random; the fixed seed makes the same arguments give
    // the same picture, which later tests rely on when they rebuild a picture to compare.
    QImage img(w, h, QImage::Format_BGR888);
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
QImage pattern64(int w, int h)
{
    QImage img(w, h, QImage::Format_BGR888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // k cycles through 64 values, two bits for each channel: k = 37 gives levels 1, 1 and
            // 2, so the stored bytes 85, 85 and 167.
            const int k = (x * 3 + y * 7) % 64;
            std::uint8_t* p = img.scanLine(y) + 3 * x;
            p[0] = std::uint8_t((k & 3) * 85);
            p[1] = std::uint8_t(((k >> 2) & 3) * 85);
            p[2] = std::uint8_t(((k >> 4) & 3) * 80 + 7);
        }
    return img;
}

QByteArray ppm(const QImage& img)
{
    // Converted to RGB888 so each row is red, green, blue bytes in the order a binary P6 file
    // expects; only width × 3 bytes of each scan line are copied.
    const QImage rgb = img.convertToFormat(QImage::Format_RGB888);
    QByteArray out = QStringLiteral("P6\n%1 %2\n255\n").arg(rgb.width()).arg(rgb.height()).toLatin1();
    for (int y = 0; y < rgb.height(); ++y)
        out.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3);
    return out;
}

QByteArray pgm(const std::vector<std::uint8_t>& grey, int w, int h)
{
    // A binary P5 header, then the grey bytes unchanged, one per pixel row by row; the caller
    // supplies w × h bytes.
    QByteArray out = QStringLiteral("P5\n%1 %2\n255\n").arg(w).arg(h).toLatin1();
    out.append(reinterpret_cast<const char*>(grey.data()), qsizetype(grey.size()));
    return out;
}

// Red, green, blue bytes of every pixel, as ImageMagick's "rgb:" output gives them.
QByteArray rgbBytes(const QImage& img)
{
    QByteArray out;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            // pixel() gives the colour whatever the image format, so indexed, mono and 16-bit
            // pictures compare the same way.
            const QRgb c = img.pixel(x, y);
            out.append(char(qRed(c)));
            out.append(char(qGreen(c)));
            out.append(char(qBlue(c)));
        }
    return out;
}

// First differing pixel, or an empty text.
std::string firstDifference(const QByteArray& expected, const QByteArray& actual, int width)
{
    if (expected.size() != actual.size())
        return "sizes differ: " + std::to_string(expected.size()) + " vs " +
               std::to_string(actual.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        if (expected[i] != actual[i]) {
            // Three bytes a pixel, so byte i belongs to pixel i / 3: byte 305 with width 100 is
            // pixel (1,1), channel 2.
            const qsizetype px = i / 3;
            return "pixel (" + std::to_string(px % width) + "," + std::to_string(px / width) +
                   ") channel " + std::to_string(i % 3) + ": " +
                   std::to_string(std::uint8_t(expected[i])) + " vs " +
                   std::to_string(std::uint8_t(actual[i]));
        }
    return {};
}

bool haveTiffTools()
{
    // All four programs are needed by the tests that call this; any one missing skips the test.
    return haveTool("tiffinfo") && haveTool("tiffdump") && haveTool("tiffcp") &&
           haveTool("convert");
}

class TiffTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const QString& name) const { return dir.filePath(name); }

    // Pixels of a TIFF file as ImageMagick decodes them.
    QByteArray magickRgb(const QString& file)
    {
        QByteArray out, err;
        // The exit code is checked, but the output is returned anyway, so a failed run also shows
        // up as a mismatch of pixels.
        EXPECT_EQ(runTool("convert", {file, "-depth", "8", "rgb:-"}, &out, &err), 0) << err.data();
        return out;
    }

    void expectOneReadingMessage()
    {
        // A failing ASSERT here leaves only this helper, not the calling test; the record is
        // cleared at the end so the next case in a loop starts empty.
        ASSERT_EQ(rec.shown.size(), 1u);
        EXPECT_EQ(rec.shown[0].kind, MsgKind::Error);
        EXPECT_EQ(rec.shown[0].title, "Error");
        EXPECT_EQ(rec.shown[0].text, kReadFailed);
        rec.shown.clear();
    }

    QTemporaryDir dir;
    RecordingMessages rec;
    ScopedMessageService guard{&rec};
};

// ---------------------------------------------------------------- LZW coder

// Bytes whose neighbouring pairs never repeat: the encoder then finds no string longer than
// one byte and writes exactly one code a byte, which puts the end of the data at a chosen
// table size.
std::vector<std::uint8_t> distinctPairs(std::size_t length)
{
    // The Lyndon words of length 1 and 2 in order: 0, 0 1, 0 2, ..., 1, 1 2, ... (a de Bruijn
    // sequence of all 65536 pairs).
    std::vector<std::uint8_t> out;
    // Stops as soon as length bytes are out, even between the two bytes of a pair, so any length
    // up to the whole sequence can be asked for.
    for (int i = 0; i < 256 && out.size() < length; ++i) {
        out.push_back(std::uint8_t(i));
        for (int j = i + 1; j < 256 && out.size() < length; ++j) {
            out.push_back(std::uint8_t(i));
            if (out.size() < length)
                out.push_back(std::uint8_t(j));
        }
    }
    return out;
}

TEST(TiffLzw, RoundTripsEveryKindOfData)
{
    std::mt19937 rng(7);
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"one byte", {42}});
    cases.push_back({"zeros (long strings, many Clears)", std::vector<std::uint8_t>(300000, 0)});
    std::vector<std::uint8_t> noise(100000);
    for (auto& b : noise)
        b = std::uint8_t(rng());
    cases.push_back({"noise (table refilled often)", noise});
    std::vector<std::uint8_t> ramp(70000);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = std::uint8_t((i / 3) ^ (i >> 9));
    cases.push_back({"ramp", ramp});
    // n bytes give n codes and one new table entry for each code after the first, so the next free
    // code ends at 257 + n: 254, 766, 1790 and 3838 bring it to 511, 1023, 2047 and 4095, and the
    // neighbouring lengths fall on either side; 7700 goes past a full table.
    for (std::size_t n : {253u, 254u, 255u, 765u, 766u, 767u, 1789u, 1790u, 1791u, 3835u, 3836u,
                          3837u, 3838u, 7700u})
        cases.push_back({"distinct pairs " + std::to_string(n), distinctPairs(n)});

    // One coder serves every case, so each case also checks that the earlier ones left no state
    // behind.
    auto lzw = std::make_unique<TLZW>();
    for (const auto& [name, data] : cases) {
        // The output is sized by the coder's own bound, and the encoded length must stay within
        // it.
        std::vector<std::uint8_t> packed(TLZW::maxEncodedSize(data.size()));
        const std::size_t size = lzw->encode(data.data(), data.size(), packed.data());
        ASSERT_LE(size, packed.size()) << name;
        // One byte more than the data, so even the empty case has a buffer; the decoder is still
        // limited to data.size(), and the extra byte is dropped before comparing.
        std::vector<std::uint8_t> back(data.size() + 1, 0xee);
        const TLZW::DecodeResult r = lzw->decode(packed.data(), size, back.data(), data.size());
        EXPECT_TRUE(r.complete) << name;
        EXPECT_FALSE(r.corrupt) << name;
        EXPECT_EQ(r.written, data.size()) << name;
        back.pop_back();
        EXPECT_TRUE(back == data) << name;
        // Decoded into a larger buffer, the end code must stop it exactly at the data's end.
        std::vector<std::uint8_t> roomy(data.size() + 100);
        const TLZW::DecodeResult r2 = lzw->decode(packed.data(), size, roomy.data(), roomy.size());
        EXPECT_TRUE(r2.complete && !r2.corrupt) << name;
        EXPECT_EQ(r2.written, data.size()) << name;
    }
}

TEST(TiffLzw, DamagedStreamsStopInsideTheBuffer)
{
    // Codes written by hand, 9 bits each, most significant bit first.
    auto codes = [](std::initializer_list<int> list) {
        // Each code is shifted into an accumulator nine bits at a time and whole bytes are taken
        // from the top; the leftover bits are padded with zeros on the right, so two codes, 18
        // bits, give two bytes and 2 bits in a third.
        std::vector<std::uint8_t> out;
        std::uint32_t acc = 0;
        int bits = 0;
        for (int c : list) {
            acc = (acc << 9) | std::uint32_t(c);
            bits += 9;
            while (bits >= 8) {
                bits -= 8;
                out.push_back(std::uint8_t(acc >> bits));
            }
        }
        if (bits)
            out.push_back(std::uint8_t(acc << (8 - bits)));
        return out;
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> input;
        std::size_t outSize;
        std::size_t written;
        bool complete;
        bool corrupt;
    };
    std::vector<std::uint8_t> noise(5000);
    std::mt19937 rng(3);
    for (auto& b : noise)
        b = std::uint8_t(rng());
    // 256 is Clear, 257 the end code and 258 the first string code. Using 258 while it is being
    // defined means A followed by A, so A, AA gives 3 bytes, and 259 next means AA plus A, hence
    // 6. A full buffer counts as complete without reaching the end code, as the cases of size 3
    // show.
    const std::vector<Case> cases = {
        {"code beyond the next free one", codes({256, 65, 66, 400, 67, 257}), 10, 2, false, true},
        {"string code before any string", codes({256, 258, 257}), 10, 0, false, true},
        {"code being defined (KwKwK)", codes({256, 65, 258, 257}), 10, 3, true, false},
        {"codes being defined in a row", codes({256, 65, 258, 259, 257}), 10, 6, true, false},
        {"code being defined, cut by the buffer's end", codes({256, 65, 66, 259, 257}), 3, 3, true, false},
        {"no end code", codes({256, 65, 66}), 10, 2, false, false},
        {"only Clear codes", codes({256, 256, 256, 256}), 10, 0, false, false},
        {"more data than the buffer", codes({256, 65, 66, 67, 68, 258, 257}), 3, 3, true, false},
        {"string cut by the buffer's end", codes({256, 65, 66, 258, 257}), 3, 3, true, false},
        {"empty input", {}, 10, 0, false, false},
        {"short string, then a bad code",
         codes({256, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 258, 500}), 30, 12, false, true},
        {"short string, then no end code",
         codes({256, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 258}), 30, 12, false, false},
        {"noise", noise, 100000, 0, false, true},
    };
    auto lzw = std::make_unique<TLZW>();
    for (const Case& c : cases) {
        // Eight guard bytes of 0xaa beyond outSize catch writes past the limit; the decoder is
        // given only outSize.
        std::vector<std::uint8_t> out(c.outSize + 8, 0xaa);
        const TLZW::DecodeResult r = lzw->decode(c.input.data(), c.input.size(), out.data(),
                                                 c.outSize);
        // Random input has no predictable byte count, only the bounds checked below.
        if (std::string(c.name) != "noise") {
            EXPECT_EQ(r.written, c.written) << c.name;
        }
        EXPECT_LE(r.written, c.outSize) << c.name;
        EXPECT_EQ(r.complete, c.complete) << c.name;
        EXPECT_EQ(r.corrupt, c.corrupt) << c.name;
        for (std::size_t i = c.outSize; i < out.size(); ++i)
            ASSERT_EQ(out[i], 0xaa) << c.name << ": wrote past the buffer";
        // These bytes were 0xaa before the call, so zeros show that the decoder clears the part of
        // its buffer it did not reach.
        for (std::size_t i = r.written; i < c.outSize; ++i)
            ASSERT_EQ(out[i], 0) << c.name << ": the unreached rest must stay zero";
    }
    // The cut string keeps its beginning: A, B, then the first byte of "AB".
    std::vector<std::uint8_t> out(3);
    // Clear, A, B, 258 (AB), end: the buffer of 3 takes A, B and only the A of AB.
    const auto in = codes({256, 65, 66, 258, 257});
    lzw->decode(in.data(), in.size(), out.data(), 3);
    EXPECT_EQ(out, (std::vector<std::uint8_t>{65, 66, 65}));
    // Strings that end with their own first byte: A, AA, AAA; and B, B of "BB" cut.
    std::vector<std::uint8_t> run(6);
    const auto self = codes({256, 65, 258, 259, 257});
    // A, then 258 = AA, then 259 = AAA: six A's fill the six bytes exactly.
    lzw->decode(self.data(), self.size(), run.data(), run.size());
    EXPECT_EQ(run, std::vector<std::uint8_t>(6, 65));
    // After A and B only 258 = AB exists, so 259 is the code being defined, B plus its own first
    // byte, BB; the buffer of 3 keeps A, B, B.
    const auto cut = codes({256, 65, 66, 259, 257});
    lzw->decode(cut.data(), cut.size(), out.data(), 3);
    EXPECT_EQ(out, (std::vector<std::uint8_t>{65, 66, 66}));
}

// ---------------------------------------------------------------- writer layout

struct LayoutCase {
    const char* name;
    int width;
    int height;
    TPixelFormat format;
    int bitsPerSample;
    int photometric;
    int samples;
    std::uint32_t rowsPerStrip;
    std::uint32_t strips;
    std::uint32_t stripBytes;
    std::uint32_t lastStripBytes;
};

// Builds a picture in the Qt format that matches each pixel format; Qt has no 4-bit image format,
// so the 4-bit case uses a 16-level grey table with indices (x + 3y) mod 16.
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
    // Each rowsPerStrip is the most whole rows, at least one, that keep a strip at or below 32768
    // bytes: a 1181-pixel row is 3543 bytes, 9 rows make 31887 while 10 would be 35430, so 1772
    // rows take 197 strips and the last holds 8 rows, 28344 bytes. A 1-bit row of 1001 pixels
    // packs into 126 bytes and a 4-bit row of 333 into 167.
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
        // The 8-byte header plus a directory of 2 + 14 × 12 + 4 bytes end at 182; with several
        // strips the offset and byte-count arrays of 4n bytes each come first, so the sheet's data
        // starts at 182 + 8 × 197 = 1758.
        const std::uint32_t dataStart = n == 1 ? 182 : 182 + 8 * n;
        ASSERT_EQ(std::uint64_t(f.size()),
                  dataStart + std::uint64_t(c.stripBytes) * (n - 1) + c.lastStripBytes);
        // Little-endian mark, the number 42, and the first directory at offset 8.
        EXPECT_EQ(f.left(8), QByteArray("II\x2a\0\x08\0\0\0", 8));
        EXPECT_EQ(u16(f, 8), 14);
        struct Entry {
            std::uint16_t tag, type;
            std::uint32_t count, value;
        };
        // Types 3 and 4 are SHORT and LONG. With one strip the offset and byte count fit in their
        // entries; with more, entries 273 and 279 hold where the two arrays start, at 182 and 182
        // + 4n.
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
            // Entries start after the 8-byte header and the 2-byte count.
            const qsizetype at = 10 + 12 * i;
            EXPECT_EQ(u16(f, at), expected[i].tag) << "entry " << i;
            EXPECT_EQ(u16(f, at + 2), expected[i].type) << "entry " << i;
            EXPECT_EQ(u32(f, at + 4), expected[i].count) << "entry " << i;
            EXPECT_EQ(u32(f, at + 8), expected[i].value) << "entry " << i;
        }
        // The next-directory offset at 10 + 168 = 178 is zero, so no further directory follows.
        EXPECT_EQ(u32(f, 178), 0u);
        if (n >= 2)
            for (std::uint32_t i = 0; i < n; ++i) {
                // Uncompressed strips follow each other without gaps, so strip i starts at
                // dataStart + i × stripBytes.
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
    // tiffdump prints up to 200 values a tag: the sheet's strips start at 1758 and step by 31887,
    // and the last holds 28344 bytes.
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
            // Grey formats give three equal channels: 1-bit thresholds Qt's grey at 128; 8-bit
            // rounds the channel mean, so a sum of 2 gives (4 + 3) / 6 = 1; 4-bit rounds the mean
            // to 0..15, so white's sum of 765 gives 788 / 48 = 16, held at 15, read as 255. Other
            // formats keep their colours.
            const int sum = qRed(c) + qGreen(c) + qBlue(c);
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
    // Every format with and without LZW, 32-bit included, is compared pixel by pixel with what
    // ImageMagick decodes.
    for (TPixelFormat format : formats)
        for (bool compress : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "format " << int(format) << " compress " << compress);
            TTIFFBitMap bmp;
            bmp.setImage(pictureOf(format, 301, 250));
            bmp.setPixelFormat(format);
            const QString file = path(QString("w%1%2.tif").arg(int(format)).arg(compress));
            ASSERT_TRUE(bmp.SaveToTiffFile(file, compress));
            QByteArray out, err;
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
    // The count field of entry 7, tag 273, gives the strip count: 300 rows at 9 rows a strip make
    // 34.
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
        // A strip of odd length is followed by one pad byte so the next starts on an even offset;
        // the last strip ends the file without padding.
        expectedOffset = offset + count + (count & 1);
        if (i + 1 == n) {
            EXPECT_EQ(std::uint64_t(f.size()), std::uint64_t(offset) + count);
        }
    }

    // With one strip the directory is written again with the encoded size.
    bmp.setImage(pattern24(100, 50));
    ASSERT_TRUE(bmp.SaveToTiffFile(file, true));
    const QByteArray one = readFile(file);
    // With a single strip its offset sits in entry 7's value, right after the directory at 182.
    EXPECT_EQ(u32(one, 10 + 12 * 7 + 8), 182u);
    // Entry 11, tag 279, holds the encoded size, so it equals everything after the directory.
    EXPECT_EQ(u32(one, 10 + 12 * 11 + 8), std::uint32_t(one.size() - 182));
    // The 100 × 50 picture is 15000 raw bytes; the encoded strip must stay under one and a half
    // times that.
    EXPECT_LT(one.size(), 182 + 15000 * 3 / 2);
}

// ---------------------------------------------------------------- files of other writers

struct ForeignCase {
    const char* name;
    QString file;
    QByteArray expected;  // red, green, blue of every pixel
    TPixelFormat format;
};

// Greys for the reference pictures: 8-bit levels, 4-bit levels (multiples of 17, which a
// 4-bit writer keeps exactly) and black and white.
std::vector<std::uint8_t> greys(int w, int h, int kind)
{
    std::vector<std::uint8_t> g(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int i = y * w + x;
            g[std::size_t(i)] = kind == 8 ? std::uint8_t((x * 11 + y * 7) ^ (i >> 2))
                              : kind == 4 ? std::uint8_t(((x + 2 * y) % 16) * 17)
                                          : std::uint8_t(((x / 3 + y) % 3) ? 255 : 0);
        }
    return g;
}

// level maps each stored grey to the value a reader should report for it.
QByteArray greyRgb(const std::vector<std::uint8_t>& g, const std::function<int(int)>& level)
{
    QByteArray out;
    for (std::uint8_t v : g)
        out.append(3, char(level(v)));
    return out;
}

// Sets the value of a SHORT or LONG entry of the first directory.
void patchEntry(QByteArray& file, std::uint16_t tag, std::uint32_t value)
{
    const qsizetype at = entryAt(file, tag);
    ASSERT_GE(at, 0) << "tag " << tag;
    // A SHORT, type 3, keeps its value in the first two bytes of the value field, a LONG in all
    // four.
    if (u16(file, at + 2) == 3)
        setU16(file, at + 8, value);
    else
        setU32(file, at + 8, value);
}

TEST_F(TiffTest, ReadsFilesOfLibtiffAndImageMagickPixelForPixel)
{
    if (!haveTiffTools())
        GTEST_SKIP() << "libtiff tools or ImageMagick missing";
    const int w = 37, h = 23;
    const QImage rgb = pattern24(w, h);
    const QImage pal = pattern64(w, h);
    const auto g8 = greys(w, h, 8), g4 = greys(w, h, 4), g1 = greys(w, h, 1);
    writeFile(path("rgb.ppm"), ppm(rgb));
    writeFile(path("pal.ppm"), ppm(pal));
    writeFile(path("g8.pgm"), pgm(g8, w, h));
    writeFile(path("g4.pgm"), pgm(g4, w, h));
    writeFile(path("g1.pgm"), pgm(g1, w, h));
    // Arguments ending in these extensions are turned into paths in the temporary folder; tool
    // options pass through unchanged.
    auto run = [&](const QString& tool, QStringList args) {
        for (QString& a : args)
            if (a.endsWith(".ppm") || a.endsWith(".pgm") || a.endsWith(".tif"))
                a = path(a);
        QByteArray err;
        EXPECT_EQ(runTool(tool, args, nullptr, &err), 0) << tool.toStdString() << err.data();
    };
    auto patched = [&](const QString& from, const QString& to, std::uint16_t tag, std::uint32_t v) {
        QByteArray f = readFile(path(from));
        patchEntry(f, tag, v);
        writeFile(path(to), f);
    };
    run("convert", {"rgb.ppm", "-depth", "8", "-compress", "none", "rgb.tif"});
    // tiffcp's lzw:2 adds the horizontal predictor, and -r sets rows per strip, so the 23 rows
    // split into several strips with a shorter last one.
    run("tiffcp", {"-c", "lzw:2", "-r", "5", "rgb.tif", "rgb-lzw2.tif"});
    run("tiffcp", {"-c", "lzw", "-r", "4", "rgb.tif", "rgb-lzw.tif"});
    run("convert", {"rgb.ppm", "-depth", "8", "-alpha", "set", "-channel", "A", "-evaluate",
                    "set", "50%", "+channel", "-compress", "none", "rgba.tif"});
    run("tiffcp", {"-c", "lzw:2", "-r", "6", "rgba.tif", "rgba-lzw2.tif"});
    run("convert", {"g8.pgm", "-depth", "8", "-compress", "none", "g8.tif"});
    run("tiffcp", {"-c", "lzw:2", "-r", "3", "g8.tif", "g8-lzw2.tif"});
    // Setting tag 262 to 0 marks white as zero without changing the samples, so the reader has to
    // invert them.
    patched("g8.tif", "g8-white.tif", 262, 0);
    run("convert", {"g4.pgm", "-depth", "4", "-compress", "none", "g4.tif"});
    run("tiffcp", {"-c", "lzw", "-r", "7", "g4.tif", "g4-lzw.tif"});
    patched("g4.tif", "g4-white.tif", 262, 0);
    run("convert", {"g1.pgm", "-type", "bilevel", "-depth", "1", "-compress", "none", "g1.tif"});
    run("tiffcp", {"-c", "lzw", "-r", "2", "g1.tif", "g1-lzw.tif"});
    patched("g1.tif", "g1-white.tif", 262, 0);
    run("convert", {"pal.ppm", "-depth", "8", "-type", "Palette", "-compress", "none", "pal.tif"});
    run("convert", {"pal.ppm", "-depth", "8", "-type", "Palette", "-compress", "lzw", "-define",
                    "tiff:rows-per-strip=3", "pal-lzw.tif"});

    auto same = [](int v) { return v; };
    const QByteArray rgbPixels = rgbBytes(rgb);
    // The 50% alpha is dropped, so RGBA files expect the RGB bytes, and palette files come back as
    // 24-bit; a 4-bit sample s is read as s × 16 + 15, so 0 gives 15 and 15 gives 255.
    const std::vector<ForeignCase> cases = {
        {"RGB", "rgb.tif", rgbPixels, TPixelFormat::pf24bit},
        {"RGB, LZW with predictor 2", "rgb-lzw2.tif", rgbPixels, TPixelFormat::pf24bit},
        {"RGB, LZW", "rgb-lzw.tif", rgbPixels, TPixelFormat::pf24bit},
        {"RGBA", "rgba.tif", rgbPixels, TPixelFormat::pf24bit},
        {"RGBA, LZW with predictor 2", "rgba-lzw2.tif", rgbPixels, TPixelFormat::pf24bit},
        {"grey", "g8.tif", greyRgb(g8, same), TPixelFormat::pf8bit},
        {"grey, LZW with predictor 2", "g8-lzw2.tif", greyRgb(g8, same), TPixelFormat::pf8bit},
        {"grey, white is zero", "g8-white.tif", greyRgb(g8, [](int v) { return 255 - v; }),
         TPixelFormat::pf8bit},
        {"4-bit grey", "g4.tif", greyRgb(g4, [](int v) { return v / 17 * 16 + 15; }),
         TPixelFormat::pf4bit},
        {"4-bit grey, LZW", "g4-lzw.tif", greyRgb(g4, [](int v) { return v / 17 * 16 + 15; }),
         TPixelFormat::pf4bit},
        {"4-bit grey, white is zero", "g4-white.tif",
         greyRgb(g4, [](int v) { return (15 - v / 17) * 16 + 15; }), TPixelFormat::pf4bit},
        {"bilevel", "g1.tif", greyRgb(g1, same), TPixelFormat::pf1bit},
        {"bilevel, LZW", "g1-lzw.tif", greyRgb(g1, same), TPixelFormat::pf1bit},
        {"bilevel, white is zero", "g1-white.tif", greyRgb(g1, [](int v) { return 255 - v; }),
         TPixelFormat::pf1bit},
        {"palette", "pal.tif", rgbBytes(pal), TPixelFormat::pf24bit},
        {"palette, LZW", "pal-lzw.tif", rgbBytes(pal), TPixelFormat::pf24bit},
    };
    for (const ForeignCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTIFFBitMap bmp;
        EXPECT_TRUE(bmp.LoadFromTiffFile(path(c.file)));
        // A file that reads may show no message; clearing keeps one failure from spilling into the
        // next case.
        EXPECT_TRUE(rec.shown.empty());
        rec.shown.clear();
        ASSERT_EQ(bmp.width(), w);
        ASSERT_EQ(bmp.height(), h);
        EXPECT_EQ(bmp.pixelFormat(), c.format);
        if (c.format == TPixelFormat::pf24bit) {
            EXPECT_EQ(bmp.image().format(), QImage::Format_BGR888);
        }
        EXPECT_EQ(firstDifference(c.expected, rgbBytes(bmp.image()), w), "");
    }
}

TEST(TiffDirectory, AnswersByIndexTagAndColourMap)
{
    TIFD d;
    // Stores v least significant byte first in the four value bytes, as a little-endian file holds
    // it.
    auto entry = [](std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t v) {
        TIFDEntry e;
        e.tag = tag;
        e.type = type;
        e.count = count;
        for (int i = 0; i < 4; ++i)
            e.value[i] = std::uint8_t(v >> (8 * i));
        return e;
    };
    d.entries = {entry(256, TIFD::TypeByte, 1, 0x12345678), entry(257, TIFD::TypeShort, 1, 0x12345678),
                 entry(273, TIFD::TypeLong, 7, 0x12345678)};
    // value() reads as many bytes as the type needs from 0x12345678: one for BYTE, two for SHORT,
    // four for LONG.
    EXPECT_EQ(d.value(0), 0x78u);
    EXPECT_EQ(d.value(1), 0x5678u);
    EXPECT_EQ(d.value(2), 0x12345678u);
    EXPECT_EQ(d.indexOf(257), 1);
    // An absent tag gives the entry count, here 3.
    EXPECT_EQ(d.indexOf(320), 3);
    // The strip count is the count field of tag 273, and 0 once that entry is gone.
    EXPECT_EQ(d.stripCount(), 7u);
    d.entries.pop_back();
    EXPECT_EQ(d.stripCount(), 0u);

    // Linear levels: 0 -> 0, 65535 -> 255, and a mid-tone stays a mid-tone.
    d.hasColorMap = true;
    // The map holds three tables of 256 levels, so colorMap[256 + 1] is the second table's entry
    // for index 1; 16-bit levels become 8-bit, 32768 giving 128 and 100 × 257 giving 100.
    d.colorMap.assign(768, 0);
    d.colorMap[0] = 65535;
    d.colorMap[256 + 1] = 32768;
    d.colorMap[512 + 2] = 100 * 257;
    EXPECT_EQ(d.colorMapLevel(0, 0), 255);
    EXPECT_EQ(d.colorMapLevel(0, 1), 0);
    EXPECT_EQ(d.colorMapLevel(1, 1), 128);
    EXPECT_EQ(d.colorMapLevel(2, 2), 100);
}

// ---------------------------------------------------------------- damaged and refused files

TEST_F(TiffTest, DamagedOrUnsupportedFilesAreRefusedWithTheReadingMessage)
{
    TTIFFBitMap writer;
    writer.setImage(pattern24(40, 30));
    ASSERT_TRUE(writer.SaveToTiffFile(path("plain.tif"), false));
    writer.setImage(pattern24(200, 200));
    ASSERT_TRUE(writer.SaveToTiffFile(path("packed.tif"), true));
    const QByteArray plain = readFile(path("plain.tif"));
    const QByteArray packed = readFile(path("packed.tif"));
    // 200 × 200 RGB at 600 bytes a row gives 54 rows a strip and 4 strips, so the compressed data
    // starts at 182 + 32 = 214.
    const std::uint32_t n = u32(packed, 10 + 12 * 7 + 4);
    ASSERT_EQ(n, 4u);
    const std::uint32_t dataStart = 182 + 8 * n;

    std::mt19937 rng(11);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // Takes the bytes by value, so each case changes its own copy and plain and packed stay
    // intact.
    auto with = [](QByteArray b, const std::function<void(QByteArray&)>& change) {
        change(b);
        return b;
    };
    // Each case is one change that must make the reader fail with the reading message, and none
    // may leave a picture bigger than 200 × 200, so a forged 65535 × 65535 must not become the
    // picture's size.
    const std::vector<Case> cases = {
        {"empty file", {}},
        {"shorter than the header", plain.left(6)},
        {"wrong magic", with(plain, [](QByteArray& b) { b[0] = 'X'; b[1] = 'X'; })},
        {"wrong version", with(plain, [](QByteArray& b) { setU16(b, 2, 43); })},
        {"directory past the end", with(plain, [](QByteArray& b) { setU32(b, 4, 0xfffffff0u); })},
        {"entries past the end", with(plain, [](QByteArray& b) { setU16(b, 8, 0xffff); })},
        {"zero width", with(plain, [](QByteArray& b) { patchEntry(b, 256, 0); })},
        {"zero height", with(plain, [](QByteArray& b) { patchEntry(b, 257, 0); })},
        {"huge size", with(plain, [](QByteArray& b) { patchEntry(b, 256, 65535); patchEntry(b, 257, 65535); })},
        {"width beyond 16 bits", with(plain, [](QByteArray& b) {
             // Turns the width entry into a LONG holding 70000, beyond what a 16-bit field holds.
             const qsizetype at = entryAt(b, 256);
             setU16(b, at + 2, 4);
             setU32(b, at + 8, 70000);
         })},
        {"strip past the end", with(plain, [](QByteArray& b) { patchEntry(b, 273, 0xffffff00u); })},
        {"fewer strips than rows", with(plain, [](QByteArray& b) { patchEntry(b, 278, 1); })},
        {"strip array past the end", with(plain, [](QByteArray& b) { setU32(b, entryAt(b, 273) + 4, 0x7fffffff); })},
        {"no StripOffsets", with(plain, [](QByteArray& b) { setU16(b, entryAt(b, 273), 999); })},
        {"RGB samples called a palette", with(plain, [](QByteArray& b) { patchEntry(b, 262, 3); })},
        {"16 bits a sample", with(plain, [](QByteArray& b) { patchEntry(b, 258, 16); })},
        {"no samples", with(plain, [](QByteArray& b) { patchEntry(b, 277, 0); })},
        {"bad LZW codes", with(packed, [&](QByteArray& b) {
             // Overwrites the first 64 bytes of the first compressed strip with set bits.
             for (std::uint32_t i = 0; i < 64; ++i)
                 b[dataStart + i] = char(0xff);
         })},
        {"LZW strips of no bytes", with(packed, [&](QByteArray& b) {
             // Zeroes the byte count of every strip.
             for (std::uint32_t i = 0; i < n; ++i)
                 setU32(b, 182 + 4 * n + 4 * i, 0);
         })},
        {"byte counts past the end", with(packed, [](QByteArray& b) { patchEntry(b, 279, 0xfffffff0u); })},
        {"LZW noise without an end code", with(packed, [&](QByteArray& b) {
             // The fixed seed keeps the noise the same on every run.
             for (qsizetype i = dataStart; i < b.size(); ++i)
                 b[i] = char(rng());
         })},
        {"LZW file cut short", packed.left(packed.size() - 500)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path("bad.tif"), c.bytes);
        TTIFFBitMap bmp;
        EXPECT_FALSE(bmp.LoadFromTiffFile(path("bad.tif")));
        expectOneReadingMessage();
        EXPECT_LE(std::int64_t(bmp.width()) * bmp.height(), 200 * 200);
    }

    // A cut file keeps the rows that were there.
    writeFile(path("cut.tif"), plain.left(182 + 120 * 15 + 50));
    // plain is one strip of 120-byte rows at 182, so the cut keeps 15 whole rows and 50 bytes of
    // the 16th; the picture keeps its 40 × 30 size, and rows that were not read stay black.
    TTIFFBitMap cut;
    EXPECT_FALSE(cut.LoadFromTiffFile(path("cut.tif")));
    expectOneReadingMessage();
    ASSERT_EQ(cut.height(), 30);
    EXPECT_EQ(cut.image().copy(0, 0, 40, 15), pattern24(40, 30).copy(0, 0, 40, 15));
    EXPECT_EQ(cut.image().pixel(0, 29), qRgb(0, 0, 0));
}

TEST_F(TiffTest, FormatsBeyondTheReadersLimitsAreRefused)
{
    if (!haveTiffTools())
        GTEST_SKIP() << "libtiff tools or ImageMagick missing";
    const QImage rgb = pattern24(37, 23);
    writeFile(path("rgb.ppm"), ppm(rgb));
    const QString src = path("rgb.ppm");
    const QString plain = path("rgb.tif");
    ASSERT_EQ(runTool("convert", {src, "-depth", "8", "-compress", "none", plain}), 0);
    struct Case {
        const char* name;
        QString tool;
        QStringList args;
        bool sized;  // the picture gets the file's size, with no rows
    };
    // For sized cases the reader sets the file's size and leaves a black picture; the big-endian
    // file leaves width 1.
    const std::vector<Case> cases = {
        {"big-endian", "tiffcp", {"-B", plain}, false},
        {"CMYK", "convert", {src, "-depth", "8", "-colorspace", "cmyk"}, true},
        {"YCbCr", "convert", {src, "-depth", "8", "-colorspace", "YCbCr", "-compress", "none"}, true},
        {"16 bits a sample", "convert", {src, "-depth", "16"}, true},
        {"separate planes", "tiffcp", {"-p", "separate", plain}, true},
        {"4-bit palette", "convert", {src, "-depth", "8", "-colors", "10", "-type", "Palette"}, true},
        {"JPEG compression", "convert", {src, "-depth", "8", "-compress", "jpeg"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = path("refused.tif");
        // Removed first, so each case reads only the file its own tool wrote.
        QFile::remove(out);
        QByteArray err;
        // The output path is appended after the tool's arguments.
        ASSERT_EQ(runTool(c.tool, QStringList(c.args) << out, nullptr, &err), 0) << err.data();
        TTIFFBitMap bmp;
        EXPECT_FALSE(bmp.LoadFromTiffFile(out));
        expectOneReadingMessage();
        if (c.sized) {
            ASSERT_EQ(bmp.width(), 37);
            ASSERT_EQ(bmp.height(), 23);
            QImage black(37, 23, QImage::Format_BGR888);
            black.fill(0);
            // Converted before comparing, so the check holds whatever format the refused picture
            // was given.
            EXPECT_EQ(bmp.image().convertToFormat(QImage::Format_BGR888), black);
        } else {
            EXPECT_EQ(bmp.width(), 1);
        }
    }
}

TEST_F(TiffTest, AFileThatCannotBeOpenedOnlyBeeps)
{
    TTIFFBitMap bmp;
    bmp.setImage(pattern24(5, 5));
    // With no file to open the picture becomes 1 × 1 and, unlike a damaged file, no message is
    // recorded.
    EXPECT_FALSE(bmp.LoadFromTiffFile(path("missing.tif")));
    EXPECT_TRUE(rec.shown.empty());
    EXPECT_EQ(bmp.width(), 1);
    EXPECT_EQ(bmp.height(), 1);
}

// ---------------------------------------------------------------- round trips and write failures

TEST_F(TiffTest, LzwCodeWidthEdgesDecodeInLibtiff)
{
    if (!haveTiffTools())
        GTEST_SKIP() << "libtiff tools or ImageMagick missing";
    // One grey row of bytes whose pairs never repeat ends the code stream at a chosen table
    // size: just before, at and after each change of code width and the table's reset.
    QList<QRgb> table;
    for (int k = 0; k < 256; ++k)
        table.append(qRgb(k, k, k));
    // With the next free code at 257 + n after n single-byte codes, these lengths end the stream
    // at 510, 511, 512, 1022, 1023, 2046, 2047, 4092, 4093 and 4094.
    for (int length : {253, 254, 255, 765, 766, 1789, 1790, 3835, 3836, 3837}) {
        SCOPED_TRACE(length);
        const std::vector<std::uint8_t> bytes = distinctPairs(std::size_t(length));
        ASSERT_EQ(bytes.size(), std::size_t(length));
        // An 8-bit grey table makes each index its own grey, so ImageMagick's gray output must
        // give back the bytes exactly.
        QImage img(length, 1, QImage::Format_Indexed8);
        img.setColorTable(table);
        std::copy(bytes.begin(), bytes.end(), img.scanLine(0));
        TTIFFBitMap bmp;
        bmp.setImage(img);
        const QString file = path(QString("edge%1.tif").arg(length));
        ASSERT_TRUE(bmp.SaveToTiffFile(file, true));
        QByteArray grey, err;
        // ImageMagick must decode the file without writing any warning to stderr.
        ASSERT_EQ(runTool("convert", {file, "-depth", "8", "gray:-"}, &grey, &err), 0);
        EXPECT_TRUE(err.isEmpty()) << err.data();
        EXPECT_EQ(grey, QByteArray(reinterpret_cast<const char*>(bytes.data()), length));
    }
}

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
            ASSERT_TRUE(bmp.LoadFromTiffFile(file));
            EXPECT_TRUE(rec.shown.empty());
            // Greys come back at the reader's levels.
            QByteArray expected = expectedWritten(written, format);
            // The reader gives a 4-bit sample s as s × 16 + 15, so the writer's level v = 17s
            // comes back as v / 17 × 16 + 15.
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
    // 197 strips, the same layout as the uncompressed sheet.
    EXPECT_EQ(sheet.ifd().stripCount(), 197u);
}

TEST_F(TiffTest, AFailedWriteReportsAndLeavesNoFile)
{
    const QString file = path("kept.tif");
    // Existing contents show that a failed write leaves the earlier file untouched.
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
        // Each failure shows exactly one message titled Error.
        EXPECT_FALSE(bmp.SaveToTiffFile(c.target, false));
        ASSERT_EQ(rec.shown.size(), 1u);
        EXPECT_EQ(rec.shown[0].title, "Error");
        if (!c.message.isEmpty())
            EXPECT_EQ(rec.shown[0].text, c.message);
        else
            EXPECT_FALSE(rec.shown[0].text.isEmpty());
        rec.shown.clear();
        EXPECT_EQ(readFile(file), QByteArray("earlier contents"));
    }
    EXPECT_FALSE(QFile::exists(path("no/such/folder/x.tif")));
    // Only kept.tif remains, so no partly written or temporary file is left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"kept.tif"});

    // A good write replaces the file whole.
    TTIFFBitMap bmp;
    bmp.setImage(pattern24(10, 10));
    ASSERT_TRUE(bmp.SaveToTiffFile(file, false));
    // 10 × 10 × 3 = 300 bytes in one strip after the 182 bytes of header and directory.
    EXPECT_EQ(readFile(file).size(), 182 + 300);
}

}  // namespace
