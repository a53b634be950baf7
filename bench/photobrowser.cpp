// Opening a large picture in the photo browser (the reader, the 200 x 200 preview) beside a bare
// decode of the same file by its reader: the peak resident memory of each, measured in a child
// process of its own, and the time. A 1 MB LZW TIFF of 18000 x 18000 in one strip, a JPEG of
// 14000 x 14000 and a 2 KB run-length BMP of 63908 x 440.
#include "bench/ratioreporter.h"
#include "capture/dialogs/photobrowserlogic.h"
#include "picture/bmpread.h"
#include "picture/jpegcodec.h"
#include "picture/tiffbitmap.h"
#include "tests/picture/lzwrun.h"
#include "tests/picture/widebmp.h"
#include "tests/support/childpeak.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace vimago;

namespace {

// Any kind other than "tiff" or "jpeg" goes to the BMP reader in bareDecode; kind also names the
// benchmarks.
struct Picture {
    const char* kind;
    QString file;
};

// A function-local static, so the folder is made on first use and outlives every benchmark and
// every child measurement; QTemporaryDir removes it and its files when the program exits.
QTemporaryDir& workDir()
{
    static QTemporaryDir dir;
    return dir;
}

// Aborts on a failed open or a short write, since a missing or partial picture would leave every
// figure below without meaning.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        std::abort();
}

// Writes the three files once, before any benchmark is registered, so no timing includes making
// them; their order is the order of the rows in both tables.
std::vector<Picture> makePictures()
{
    const QString dir = workDir().path();
    std::vector<Picture> pictures;
    pictures.push_back({"tiff", dir + "/big.tif"});
    writeFile(pictures.back().file, tifftest::greyLzwTiff(18000, 18000, 0x80));
    pictures.push_back({"jpeg", dir + "/big.jpg"});
    {
        // About 588 MB in memory (14000 x 14000 x 3 bytes); the block frees it once the file is
        // written, before the BMP is made and before any measurement.
        QImage photo(14000, 14000, QImage::Format_BGR888);
        for (int y = 0; y < photo.height(); ++y) {
            uchar* row = photo.scanLine(y);
            // x walks bytes, so x / 3 is the pixel column and the three channels of a pixel get
            // one value: column 100, row 200 gives (100 + 200) / 110 = 2. The largest sum, 27998,
            // gives 254, so the ramp never wraps.
            for (int x = 0; x < 3 * photo.width(); ++x)
                row[x] = uchar((x / 3 + y) / 110);
        }
        encodeJpegFile(photo, pictures.back().file);
    }
    pictures.push_back({"bmp", dir + "/wide.bmp"});
    writeFile(pictures.back().file, bmptest::wideRle8Bmp(1));
    return pictures;
}

// The reader alone, as the browser's reader for the kind is called.
QImage bareDecode(const Picture& p)
{
    if (std::strcmp(p.kind, "tiff") == 0) {
        TTIFFBitMap tiff;
        tiff.LoadFromTiffFile(p.file, nullptr, true);
        return tiff.image();
    }
    if (std::strcmp(p.kind, "jpeg") == 0)
        return decodeJpegFile(p.file);
    bool truncated = false;
    return readBmpAs24(p.file, truncated);
}

// Returns the full picture's byte size plus the preview's width, so the value handed to
// DoNotOptimize depends on both images the browser made.
qint64 browserOpen(const Picture& p)
{
    TReadImageLogic browser;
    browser.ItemSelected(p.file, p.file, true);
    return browser.Picture().sizeInBytes() + browser.Preview().width();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::vector<Picture> pictures = makePictures();

    using benchmark::RegisterBenchmark;
    for (const Picture& p : pictures) {
        // Each lambda copies its Picture, and kind points to a string literal, so nothing depends
        // on the loop variable. One iteration per repetition: Repeated runs a single open three
        // times and the reporter keeps the best.
        Repeated(RegisterBenchmark((std::string("bareDecode/") + p.kind).c_str(),
                                   [p](benchmark::State& state) {
                                       for (auto _ : state)
                                           benchmark::DoNotOptimize(bareDecode(p).constBits());
                                   }))
            ->Iterations(1);
        Repeated(RegisterBenchmark((std::string("browserOpen/") + p.kind).c_str(),
                                   [p](benchmark::State& state) {
                                       for (auto _ : state)
                                           benchmark::DoNotOptimize(browserOpen(p));
                                   }))
            ->Iterations(1);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // These time ratios carry no goal, and a pair left out of the run prints no line.
    std::printf("\nratio ours / reference\n");
    for (const Picture& p : pictures)
        reporter.printRatio(std::string("browser open / bare decode, ") + p.kind,
                            std::string("browserOpen/") + p.kind, std::string("bareDecode/") + p.kind);
    std::printf("\npeak resident memory, each in a child of its own\n");
    for (const Picture& p : pictures) {
        // Each reading runs in a child of its own, so memory the parent still holds from the timed
        // runs does not count. bare is the divisor and must be above zero; open may be zero.
        const long bare = test::peakInChild([&] {
                              benchmark::DoNotOptimize(bareDecode(p).constBits());
                              return QByteArray();
                          }).peakKb;
        const long open = test::peakInChild([&] {
                              benchmark::DoNotOptimize(browserOpen(p));
                              return QByteArray();
                          }).peakKb;
        if (bare <= 0 || open < 0) {
            std::printf("%-34s not measured\n", p.kind);
            continue;
        }
        // For example, 700000 KB against 600000 KB gives 1.167, within the goal; 800000 KB gives
        // 1.333 and prints MISSED.
        const double ratio = double(open) / double(bare);
        std::printf("%-34s %7.3f  (goal <= 1.3)%s   %ld KB / %ld KB\n",
                    (std::string("browser open / bare decode, ") + p.kind).c_str(), ratio,
                    ratio <= 1.3 ? "" : "  MISSED", open, bare);
    }
    benchmark::Shutdown();
    return 0;
}
