/*
 * Checks the TIFF reader against files made by libtiff's tools and ImageMagick, against damaged
 * and unsupported files, and against headers that claim pictures far larger than their data.
 * Reference pictures are written as PPM or PGM and converted by external tools; tests that need
 * those tools skip when they are missing. Some files then have one field of their first directory
 * patched by hand before being loaded and compared pixel by pixel with firstDifference. Damage
 * cases start from the writer's two layouts from writeBothLayouts. Memory is measured in forked
 * children, so each reading's peak is its own.
 */
#include "tests/picture/tifftest.h"
#include "tests/picture/lzwrun.h"

#include <QElapsedTimer>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QFile>

#include <functional>
#include <vector>

namespace {

// ---------------------------------------------------------------- files of other writers

struct ForeignCase {
    // Passed to SCOPED_TRACE, so a failure names its case.
    const char* name;
    QString file;
    QByteArray expected;  // red, green, blue of every pixel
    // The format the loader must report: grey and bilevel files keep their depth, while palette
    // and RGBA files come back as 24-bit.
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
            // Each value is truncated to a byte. For kind 4 at x=3, y=1: (3+2)%16 = 5, times 17
            // gives 85. For kind 1 at x=0, y=0 the sum is 0, giving black; the pattern changes
            // every three columns.
            g[std::size_t(i)] = kind == 8 ? std::uint8_t((x * 11 + y * 7) ^ (i >> 2))
                              : kind == 4 ? std::uint8_t(((x + 2 * y) % 16) * 17)
                                          : std::uint8_t(((x / 3 + y) % 3) ? 255 : 0);
        }
    return g;
}

// Repeats each grey three times, matching the R, G, B bytes rgbBytes gives for a grey pixel.
// `level` maps a stored grey to the level the reader is expected to show.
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
    // Type 3 is TIFF's SHORT, whose value sits in the low two bytes of the value field at offset
    // 8; any other type is written as 32 bits. ASSERT_GE returns only from this function, so a
    // missing tag fails the test but the caller carries on.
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
    // Only arguments ending in .ppm, .pgm or .tif become paths in the temporary directory; options
    // such as "-r" and "5" pass unchanged. A tool that fails records a failure with its stderr,
    // and the test continues.
    auto run = [&](const QString& tool, QStringList args) {
        for (QString& a : args)
            if (a.endsWith(".ppm") || a.endsWith(".pgm") || a.endsWith(".tif"))
                a = path(a);
        QByteArray err;
        EXPECT_EQ(runTool(tool, args, nullptr, &err), 0) << tool.toStdString() << err.data();
    };
    // Copies a file with one directory entry changed. It is used to set PhotometricInterpretation
    // (262) to 0, white is zero, while the samples stay as written.
    auto patched = [&](const QString& from, const QString& to, std::uint16_t tag, std::uint32_t v) {
        QByteArray f = readFile(path(from));
        patchEntry(f, tag, v);
        writeFile(path(to), f);
    };
    run("convert", {"rgb.ppm", "-depth", "8", "-compress", "none", "rgb.tif"});
    // "lzw:2" is LZW with horizontal differencing (predictor 2). "-r" sets rows per strip: 23 rows
    // divide by none of 2 to 7, so every file gets several strips and a short last one.
    run("tiffcp", {"-c", "lzw:2", "-r", "5", "rgb.tif", "rgb-lzw2.tif"});
    run("tiffcp", {"-c", "lzw", "-r", "4", "rgb.tif", "rgb-lzw.tif"});
    // Alpha is set to 50% everywhere; the reader must drop it and give the same RGB as rgb.tif.
    run("convert", {"rgb.ppm", "-depth", "8", "-alpha", "set", "-channel", "A", "-evaluate",
                    "set", "50%", "+channel", "-compress", "none", "rgba.tif"});
    run("tiffcp", {"-c", "lzw:2", "-r", "6", "rgba.tif", "rgba-lzw2.tif"});
    run("convert", {"g8.pgm", "-depth", "8", "-compress", "none", "g8.tif"});
    run("tiffcp", {"-c", "lzw:2", "-r", "3", "g8.tif", "g8-lzw2.tif"});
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
        // Clearing keeps messages from one case from failing the next.
        EXPECT_TRUE(rec.shown.empty());
        rec.shown.clear();
        ASSERT_EQ(bmp.width(), w);
        ASSERT_EQ(bmp.height(), h);
        EXPECT_EQ(bmp.pixelFormat(), c.format);
        if (c.format == TPixelFormat::pf24bit) {
            // 24-bit loads must be held as BGR888 itself, not merely compare equal after a
            // conversion.
            EXPECT_EQ(bmp.image().format(), QImage::Format_BGR888);
        }
        // An empty string means every byte matched; otherwise the first differing pixel and
        // channel are printed.
        EXPECT_EQ(firstDifference(c.expected, rgbBytes(bmp.image()), w), "");
    }
}

TEST(TiffDirectory, AnswersByIndexTagAndColourMap)
{
    TIFD d;
    // Stores v little-endian in the 4-byte value field. A BYTE entry therefore sees only 0x78 and
    // a SHORT only 0x5678, as checked below.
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
    EXPECT_EQ(d.value(0), 0x78u);
    EXPECT_EQ(d.value(1), 0x5678u);
    EXPECT_EQ(d.value(2), 0x12345678u);
    EXPECT_EQ(d.indexOf(257), 1);
    // An absent tag gives entries.size(), here 3.
    EXPECT_EQ(d.indexOf(320), 3);
    // The strip count is the count of the StripOffsets (273) entry: 7 here, and 0 once that entry
    // is removed.
    EXPECT_EQ(d.stripCount(), 7u);
    d.entries.pop_back();
    EXPECT_EQ(d.stripCount(), 0u);

    // Linear levels: 0 -> 0, 65535 -> 255, and a mid-tone stays a mid-tone.
    d.hasColorMap = true;
    // Three blocks of 256 sixteen-bit levels: red, then green, then blue. Scaled to 8 bits, 32768
    // gives 128 and 100*257 gives exactly 100.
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
    // plain is 40 x 30 uncompressed; packed is 200 x 200 in LZW strips.
    const WrittenLayouts written = writeBothLayouts();
    const QByteArray& plain = written.plain;
    const QByteArray& packed = written.packed;
    const std::uint32_t n = written.strips;
    ASSERT_EQ(n, 4u);
    const std::uint32_t dataStart = written.dataStart;

    // A fixed seed makes the noise case the same on every run.
    std::mt19937 rng(11);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // Changes a copy, so every case damages its own bytes of plain or packed.
    auto with = [](QByteArray b, const std::function<void(QByteArray&)>& change) {
        change(b);
        return b;
    };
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
             // Makes ImageWidth a LONG (type 4), so 70000 fits in the value field: a width no
             // SHORT could hold.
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
             // The first 64 bytes of strip data become 0xff.
             for (std::uint32_t i = 0; i < 64; ++i)
                 b[dataStart + i] = char(0xff);
         })},
        {"LZW strips of no bytes", with(packed, [&](QByteArray& b) {
             // Byte counts follow the offset array at 182 + 4n; zeroing each one leaves every LZW
             // strip with nothing to decode.
             for (std::uint32_t i = 0; i < n; ++i)
                 setU32(b, 182 + 4 * n + 4 * i, 0);
         })},
        {"byte counts past the end", with(packed, [](QByteArray& b) { patchEntry(b, 279, 0xfffffff0u); })},
        {"LZW noise without an end code", with(packed, [&](QByteArray& b) {
             // Random bytes from the fixed seed replace everything from the strip data to the end
             // of the file.
             for (qsizetype i = dataStart; i < b.size(); ++i)
                 b[i] = char(rng());
         })},
        {"LZW file cut short", packed.left(packed.size() - 500)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path("bad.tif"), c.bytes);
        TTIFFBitMap bmp;
        expectReadingFailed(bmp, path("bad.tif"));
        // A refused file may leave no picture larger than the largest valid source, 200 x 200;
        // "huge size" claims 65535 x 65535.
        EXPECT_LE(std::int64_t(bmp.width()) * bmp.height(), 200 * 200);
    }

    // A cut file keeps the rows that were there.
    writeFile(path("cut.tif"), plain.left(182 + 120 * 15 + 50));
    TTIFFBitMap cut;
    expectReadingFailed(cut, path("cut.tif"));
    // Height stays at the header's 30. Rows 0 to 14 match the source, and missing rows such as row
    // 29 stay black.
    ASSERT_EQ(cut.height(), 30);
    EXPECT_EQ(cut.image().copy(0, 0, 40, 15), pattern24(40, 30).copy(0, 0, 40, 15));
    EXPECT_EQ(cut.image().pixel(0, 29), qRgb(0, 0, 0));
}

// The most the process's resident memory grew (in kilobytes) while a child read the file,
// with the child's answer; -1 when the child did not report.
struct ChildRead {
    long grownKb = -1;
    bool loaded = true;
    QString error;
};

ChildRead readInChild(const QString& file)
{
    // If the pipe cannot be made, the default answer has grownKb -1.
    int channel[2];
    if (::pipe(channel) != 0)
        return {};
    const pid_t child = ::fork();
    // The child reads ru_maxrss (kilobytes on Linux) before and after loading, so only the peak
    // growth from this load is reported. It writes "grown loaded error" and leaves with _exit,
    // which skips destructors and atexit handlers in the copy of the test process.
    if (child == 0) {
        ::close(channel[0]);
        rusage before{};
        ::getrusage(RUSAGE_SELF, &before);
        TTIFFBitMap bmp;
        QString error;
        const bool loaded = bmp.LoadFromTiffFile(file, &error);
        rusage after{};
        ::getrusage(RUSAGE_SELF, &after);
        const QByteArray answer = QByteArray::number(qlonglong(after.ru_maxrss - before.ru_maxrss)) +
                                  ' ' + (loaded ? '1' : '0') + ' ' + error.toUtf8();
        const ssize_t written = ::write(channel[1], answer.constData(), size_t(answer.size()));
        ::_exit(written == answer.size() ? 0 : 1);
    }
    ::close(channel[1]);
    QByteArray answer;
    char buffer[256];
    // Reads to end of file, which comes when the child's write end closes as it exits. EINTR
    // retries; other errors stop. If fork failed, the parent's write end is already closed, so the
    // answer is empty.
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            answer.append(buffer, n);
        else if (errno != EINTR)
            break;
    }
    ::close(channel[0]);
    int status = 0;
    // Reaps the child, retrying when interrupted; its status is not examined.
    while (child > 0 && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    ChildRead r;
    const QList<QByteArray> parts = answer.split(' ');
    if (parts.size() < 2)
        return r;
    r.grownKb = parts[0].toLong();
    r.loaded = parts[1] == "1";
    // The error text may contain spaces, so it is taken from the raw answer after the first two
    // fields and their two separators.
    r.error = QString::fromUtf8(answer.mid(parts[0].size() + parts[1].size() + 2));
    return r;
}

TEST_F(TiffTest, AHeaderClaimingAHugePictureCostsNoMoreThanTheFile)
{
    const WrittenLayouts written = writeBothLayouts();
    const QByteArray& plain = written.plain;
    const QByteArray& packed = written.packed;
    const std::uint32_t n = written.strips;
    ASSERT_EQ(n, 4u);
    const std::uint32_t dataStart = written.dataStart;
    // Real LZW data of 4 MB a strip, far less than the strips claim.
    TLZW lzw;
    // 4 << 20 bytes of one repeated value, which LZW shrinks to a small strip.
    const std::vector<std::uint8_t> run(4 << 20, 0x5a);
    std::vector<std::uint8_t> code(TLZW::maxEncodedSize(run.size()));
    const QByteArray strip(reinterpret_cast<const char*>(code.data()),
                           qsizetype(lzw.encode(run.data(), run.size(), code.data())));

    // 18900 x 18900 pixels claimed by a file of 360 KB.
    auto huge = [](QByteArray b, std::uint32_t rowsPerStrip) {
        patchEntry(b, 256, 18900);
        patchEntry(b, 257, 18900);
        patchEntry(b, 278, rowsPerStrip);
        if (b.size() < 360 * 1024)
            b.append(QByteArray(360 * 1024 - b.size(), '\x5a'));
        return b;
    };
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // Keeps packed's header and arrays, then appends n copies of the encoded run, rewriting each
    // offset (182 + 4i) and byte count (182 + 4n + 4i) to point at its copy.
    QByteArray lzwStrips = packed.left(dataStart);
    for (std::uint32_t i = 0; i < n; ++i) {
        setU32(lzwStrips, 182 + 4 * i, std::uint32_t(lzwStrips.size()));
        setU32(lzwStrips, 182 + 4 * n + 4 * i, std::uint32_t(strip.size()));
        lzwStrips += strip;
    }
    QByteArray sixteen = plain;
    patchEntry(sixteen, 258, 16);
    const std::vector<Case> cases = {
        {"uncompressed, one strip", huge(plain, 0)},
        {"uncompressed, strips of 30 rows", huge(plain, 30)},
        {"16 bits a sample", huge(sixteen, 0)},
        {"LZW noise", huge(packed, 18900 / 4)},
        {"LZW data of 4 MB a strip", huge(lzwStrips, 18900 / 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path("huge.tif"), c.bytes);
        const ChildRead r = readInChild(path("huge.tif"));
        // -1 means no answer: the pipe or fork failed, or the child ended before writing.
        ASSERT_GE(r.grownKb, 0) << "the reading child did not answer";
        EXPECT_FALSE(r.loaded);
        EXPECT_EQ(r.error, kReadFailed);
#if !defined(__SANITIZE_ADDRESS__)
        // The address sanitizer marks the shadow of every allocation at once: an eighth of the
        // picture made for the rows the file holds is resident there, whatever was touched.
        EXPECT_LT(r.grownKb, 64 * 1024);
#endif
    }
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// 18000 x 18000 pixels (972 MB) in one LZW strip of 0.7 MB: the reader holds the picture and a
// chunk of rows, not the strip decoded whole beside it (nor a first decoding to count its rows).
TEST_F(TiffTest, OneStripOfAWholePictureTakesOnePictureOfMemory)
{
    // One grey level, 0x80, throughout, in a file kept under 1 MB.
    const QByteArray file = greyLzwTiff(18000, 18000, 0x80);
    ASSERT_LT(file.size(), 1 << 20);
    writeFile(path("big.tif"), file);
    // 18000*18000*3/1024 = 949218 KB. The peak may exceed this by a tenth, which leaves no room
    // for a second full-size buffer.
    const long pictureKb = long(18000LL * 18000 * 3 / 1024);
    // Both values of the third argument must give an 18000 x 18000 BGR888 image whose last pixel
    // is grey 0x80.
    for (const bool trueColour : {false, true}) {
        SCOPED_TRACE(trueColour ? "true colour" : "as stored");
        const test::ChildPeak r = test::peakInChild([&] {
            TTIFFBitMap bmp;
            const bool loaded = bmp.LoadFromTiffFile(path("big.tif"), nullptr, trueColour);
            const QImage& p = bmp.image();
            return QByteArray::number(loaded) + ' ' + QByteArray::number(p.width()) + 'x' +
                   QByteArray::number(p.height()) + ' ' + QByteArray::number(p.format()) + ' ' +
                   QByteArray::number(p.pixel(17999, 17999));
        });
        ASSERT_GE(r.peakKb, 0) << "the reading child did not answer";
        EXPECT_EQ(r.answer, "1 18000x18000 " + QByteArray::number(QImage::Format_BGR888) + ' ' +
                                QByteArray::number(qRgb(0x80, 0x80, 0x80)));
        EXPECT_LT(r.peakKb, pictureKb + pictureKb / 10) << "picture " << pictureKb << " KB";
    }
}
#endif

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
        // Removing the output first means each case reads only what its own tool wrote.
        QFile::remove(out);
        QByteArray err;
        ASSERT_EQ(runTool(c.tool, QStringList(c.args) << out, nullptr, &err), 0) << err.data();
        TTIFFBitMap bmp;
        expectReadingFailed(bmp, out);
        // Sized refusals keep the header's 37 x 23 with an all-black picture; the big-endian
        // refusal leaves a picture 1 pixel wide.
        if (c.sized) {
            ASSERT_EQ(bmp.width(), 37);
            ASSERT_EQ(bmp.height(), 23);
            QImage black(37, 23, QImage::Format_BGR888);
            black.fill(0);
            EXPECT_EQ(bmp.image().convertToFormat(QImage::Format_BGR888), black);
        } else {
            EXPECT_EQ(bmp.width(), 1);
        }
    }
}

TEST_F(TiffTest, AFileThatCannotBeOpenedGivesNoReason)
{
    TTIFFBitMap bmp;
    bmp.setImage(pattern24(5, 5));
    // The preset text checks that a file that cannot be opened clears the error to empty rather
    // than setting kReadFailed. The earlier 5 x 5 picture must be replaced by 1 x 1.
    QString error = QStringLiteral("earlier");
    EXPECT_FALSE(bmp.LoadFromTiffFile(path("missing.tif"), &error));
    EXPECT_EQ(error, QString());
    EXPECT_TRUE(rec.shown.empty());
    EXPECT_EQ(bmp.width(), 1);
    EXPECT_EQ(bmp.height(), 1);
}

}  // namespace
