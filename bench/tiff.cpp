// Our TIFF writer and reader beside libtiff writing and reading the same strips (9 rows each,
// uncompressed and LZW) of a printed sheet of 1181 x 1772 pixels; the ratios are printed after
// the runs.
#include "bench/ratioreporter.h"
#include "picture/tiffbitmap.h"
#include "picture/tiffifd.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <tiffio.h>

using namespace vimago;

namespace {

// The sheet's pixel size. The same two numbers fix kRowsPerStrip below and the printed heading, so
// changing them changes every file and every ratio.
constexpr int kWidth = 1181, kHeight = 1772;

// A sheet of 2 x 3 portraits on white: smooth gradients with sensor noise, white margins and
// gaps between the photos.
const QImage& sheet()
{
    // A function-local static, built on the first call only. Later calls return the same image, so
    // the pixel work never lands inside a timed loop. The fixed seed 3 makes the noise, and so the
    // LZW file sizes, the same on every run.
    static const QImage img = [] {
        QImage s(kWidth, kHeight, QImage::Format_BGR888);
        s.fill(Qt::white);
        std::mt19937 rng(3);
        const int margin = 60, gap = 40;
        // Worked: cw = (1181 - 120 - 40) / 2 = 510 and ch = (1772 - 120 - 80) / 3 = 524. The
        // lowest portraits' last row is therefore 60 + 2 * 564 + 523 = 1711, inside the 1772 rows.
        const int cw = (kWidth - 2 * margin - gap) / 2, ch = (kHeight - 2 * margin - 2 * gap) / 3;
        for (int cy = 0; cy < 3; ++cy)
            for (int cx = 0; cx < 2; ++cx)
                for (int v = 0; v < ch; ++v) {
                    // Format_BGR888 keeps 3 bytes a pixel, blue first, so the offset is 3 times
                    // the column where portrait cx starts: column 60 for cx = 0, and 60 + 550 =
                    // 610 for cx = 1.
                    uchar* p = s.scanLine(margin + cy * (ch + gap) + v) + 3 * (margin + cx * (cw + gap));
                    for (int u = 0; u < cw; ++u, p += 3) {
                        // A light background, a darker head-and-shoulders shape in the middle.
                        const double dx = (u - cw / 2.0) / cw, dy = (v - ch * 0.45) / ch;
                        const double face = std::exp(-(dx * dx * 9 + dy * dy * 6));
                        // rng() & 7 gives 0 to 7, so the noise runs from -4 to 3.
                        const int noise = int(rng() & 7) - 4;
                        // At the head's centre (u = 255, v = 236, face near 1) the blue byte is
                        // 200 - 90 - 236 * 40 / 524 = 200 - 90 - 18 = 92, plus noise. The clamp
                        // keeps each result within a byte.
                        p[0] = uchar(std::clamp(int(200 - 90 * face - v * 40 / ch) + noise, 0, 255));
                        p[1] = uchar(std::clamp(int(190 - 50 * face + u * 20 / cw) + noise, 0, 255));
                        p[2] = uchar(std::clamp(int(180 + 40 * face - v * 30 / ch) + noise, 0, 255));
                    }
                }
        return s;
    }();
    return img;
}

QTemporaryDir& workDir()
{
    // Created on first use and removed with its files when the program's statics are destroyed.
    // Every file path below sits in it.
    static QTemporaryDir dir;
    return dir;
}

std::string filePath(const char* name)
{
    return workDir().filePath(QString::fromLatin1(name)).toStdString();
}

// Taken from the layout our writer computes for a 24-bit picture, so libtiff's files are cut into
// the same strips and both sides do the same work.
const std::uint32_t kRowsPerStrip =
    TTiffStripLayout::forPicture(kWidth, kHeight, 24).rowsPerStrip;

// What our writer does to fetch a strip, done with libtiff: swap to red, green, blue and write
// scanline by scanline into strips of the same rows.
bool libtiffWrite(const QImage& img, const std::string& path, bool lzw)
{
    TIFF* t = TIFFOpen(path.c_str(), "w");
    if (!t)
        return false;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, std::uint32_t(img.width()));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, std::uint32_t(img.height()));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, kRowsPerStrip);
    TIFFSetField(t, TIFFTAG_COMPRESSION, lzw ? COMPRESSION_LZW : COMPRESSION_NONE);
    // One scanline buffer is reused for each row. The sheet's rows are blue, green, red, and
    // PHOTOMETRIC_RGB wants red first, so bytes 0 and 2 of every pixel swap.
    std::vector<uchar> row(std::size_t(img.width()) * 3);
    bool ok = true;
    for (int y = 0; y < img.height() && ok; ++y) {
        const uchar* s = img.constScanLine(y);
        for (std::size_t x = 0; x < row.size(); x += 3) {
            row[x] = s[x + 2];
            row[x + 1] = s[x + 1];
            row[x + 2] = s[x];
        }
        // TIFFWriteScanline gives 1 on success. A failure stops the loop, and the file is still
        // closed below before false is returned.
        ok = TIFFWriteScanline(t, row.data(), std::uint32_t(y), 0) == 1;
    }
    TIFFClose(t);
    return ok;
}

// Strip by strip into a new picture of blue, green, red pixels, as our reader gives them.
QImage libtiffRead(const std::string& path)
{
    TIFF* t = TIFFOpen(path.c_str(), "r");
    if (!t)
        return {};
    std::uint32_t w = 0, h = 0, rowsPerStrip = 0;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
    // The Defaulted call gives libtiff's default when the tag is absent, so rowsPerStrip is always
    // set.
    TIFFGetFieldDefaulted(t, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    QImage img(int(w), int(h), QImage::Format_BGR888);
    // TIFFStripSize is the decoded size of a full strip. The last strip can decode to fewer bytes,
    // so n / rowBytes counts its rows. With strips of 9 rows, 1772 = 196 * 9 + 8, so strip 196
    // yields 8 rows.
    std::vector<uchar> strip(std::size_t(TIFFStripSize(t)));
    const std::size_t rowBytes = std::size_t(w) * 3;
    for (tstrip_t s = 0; s < TIFFNumberOfStrips(t); ++s) {
        const tmsize_t n = TIFFReadEncodedStrip(t, s, strip.data(), tmsize_t(strip.size()));
        if (n < 0) {
            // One bad strip gives a null picture, which readLibtiff and main treat as a failure.
            img = QImage();
            break;
        }
        for (std::size_t k = 0; k < std::size_t(n) / rowBytes; ++k) {
            const uchar* src = strip.data() + k * rowBytes;
            // Strip s starts at row s * rowsPerStrip. The same swap as in libtiffWrite turns the
            // red-first bytes back into the sheet's blue-first order.
            uchar* dst = img.scanLine(int(s * rowsPerStrip + k));
            for (std::size_t x = 0; x < rowBytes; x += 3) {
                dst[x] = src[x + 2];
                dst[x + 1] = src[x + 1];
                dst[x + 2] = src[x];
            }
        }
    }
    TIFFClose(t);
    return img;
}

const char* fileName(bool lzw, bool ours)
{
    return lzw ? (ours ? "ours-lzw.tif" : "libtiff-lzw.tif")
               : (ours ? "ours-none.tif" : "libtiff-none.tif");
}

void fileSize(benchmark::State& state, const std::string& path)
{
    // The size of what the last iteration wrote, shown as a counter beside the timing.
    state.counters["file_kB"] = double(QFile(QString::fromStdString(path)).size()) / 1024;
}

void writeOurs(benchmark::State& state, bool lzw)
{
    // Set before the loop, so only SaveToTiffFile is timed. Each iteration overwrites the same
    // file.
    TTIFFBitMap bmp;
    bmp.setImage(sheet());
    const std::string path = filePath(fileName(lzw, true));
    for (auto _ : state)
        if (!bmp.SaveToTiffFile(QString::fromStdString(path), lzw))
            state.SkipWithError("our writer failed");
    fileSize(state, path);
}

void writeLibtiff(benchmark::State& state, bool lzw)
{
    const std::string path = filePath(fileName(lzw, false));
    // The colour swap inside libtiffWrite is part of each timed iteration.
    for (auto _ : state)
        if (!libtiffWrite(sheet(), path, lzw))
            state.SkipWithError("libtiff failed to write");
    fileSize(state, path);
}

// Both readers read the file that our writer made (the same strips either way).
std::string readSource(bool lzw)
{
    // Writes the file once, before any timing; main also runs it while checking the readers.
    const std::string path = filePath(fileName(lzw, true));
    TTIFFBitMap bmp;
    bmp.setImage(sheet());
    bmp.SaveToTiffFile(QString::fromStdString(path), lzw);
    return path;
}

void readOurs(benchmark::State& state, bool lzw)
{
    const QString path = QString::fromStdString(readSource(lzw));
    for (auto _ : state) {
        // Built inside the loop, so each load starts from a new bitmap and its construction is
        // timed too.
        TTIFFBitMap bmp;
        if (!bmp.LoadFromTiffFile(path))
            state.SkipWithError("our reader failed");
        // Keeps the compiler from dropping the load as unused.
        benchmark::DoNotOptimize(bmp.image().constBits());
    }
}

void readLibtiff(benchmark::State& state, bool lzw)
{
    const std::string path = readSource(lzw);
    for (auto _ : state) {
        const QImage img = libtiffRead(path);
        if (img.isNull())
            state.SkipWithError("libtiff failed to read");
        benchmark::DoNotOptimize(img.constBits());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    sheet();  // made once, outside the timings
    // A null handler drops libtiff's warnings instead of printing them.
    TIFFSetWarningHandler(nullptr);
    // Each reader must see the sheet in both files, or the timings compare different work.
    for (bool lzw : {false, true}) {
        TTIFFBitMap ours;
        const std::string path = readSource(lzw);
        // Left to right: libtiff writes its own file, libtiff's reader must give the sheet from
        // our file, and our reader must give the sheet from libtiff's file. && stops at the first
        // failure, and QImage == compares the pixels.
        const bool same = libtiffWrite(sheet(), filePath(fileName(lzw, false)), lzw) &&
                          libtiffRead(path) == sheet() && ours.LoadFromTiffFile(
                              QString::fromStdString(filePath(fileName(lzw, false)))) &&
                          ours.image() == sheet();
        if (!same) {
            // Ends before any benchmark is registered, so no ratio is printed for files that
            // differ.
            std::fprintf(stderr, "the readers do not agree on the %s sheet\n", lzw ? "LZW" : "plain");
            return 1;
        }
    }

    using benchmark::RegisterBenchmark;
    for (const char* kind : {"none", "lzw"}) {
        // "lzw" starts with 'l' and "none" does not.
        const bool lzw = kind[0] == 'l';
        const std::string k(kind);
        // Names such as "read/lzw/ours". printRatio below finds the results by these names, so the
        // two must stay alike.
        Repeated(RegisterBenchmark(("write/" + k + "/ours").c_str(), writeOurs, lzw));
        Repeated(RegisterBenchmark(("write/" + k + "/libtiff").c_str(), writeLibtiff, lzw));
        Repeated(RegisterBenchmark(("read/" + k + "/ours").c_str(), readOurs, lzw));
        Repeated(RegisterBenchmark(("read/" + k + "/libtiff").c_str(), readLibtiff, lzw));
    }

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const double goal = 1.3;
    std::printf("\nratio ours / libtiff, sheet %d x %d, 24 bits\n", kWidth, kHeight);
    for (const char* op : {"write", "read"})
        for (const char* kind : {"none", "lzw"}) {
            const std::string base = std::string(op) + "/" + kind + "/";
            // One line per operation and compression: our time over libtiff's, checked against
            // goal.
            reporter.printRatio(base + "ours / libtiff", base + "ours", base + "libtiff", goal);
        }
    benchmark::Shutdown();
    return 0;
}
