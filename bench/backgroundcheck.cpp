// What the operator waits for on a 6000 x 4000 photo: the background marking inside a
// passport-sized frame, the greying of the selection view, the colour readout under the
// pointer, and the working copy written and read back as each view begins and ends, against
// writing and reading the same bytes with plain file calls.
#include "bench/ratioreporter.h"
#include "capture/mainwindow/backgroundcheck.h"
#include "capture/mainwindow/currentphoto.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <vector>

using namespace vimago;

namespace {

const QImage& photo()
{
    static const QImage picture = [] {
        QImage img(6000, 4000, QImage::Format_BGR888);
        std::mt19937 rng(7);
        for (int y = 0; y < img.height(); ++y) {
            uchar* row = img.scanLine(y);
            // A light background above, darker below: about half of the frame is in range.
            for (int x = 0; x < img.width() * 3; ++x)
                row[x] = static_cast<uchar>(y < 2000 ? 248 + (rng() & 7) : 100 + (rng() & 63));
        }
        return img;
    }();
    return picture;
}

// A frame over the middle of the photo in a 35 : 45 proportion.
const FrameInPhoto kFrame{1900, 500, 4100, 3329};
constexpr TColor kFrom = 250 * 0x010101u, kTo = 255 * 0x010101u;

void mark(benchmark::State& state)
{
    QImage picture = photo().copy();
    for (auto _ : state) {
        state.PauseTiming();
        picture = photo().copy();
        state.ResumeTiming();
        benchmark::DoNotOptimize(MarkBackgroundPixels(picture, kFrame, kFrom, kTo));
    }
}

void grey(benchmark::State& state)
{
    QImage picture = photo().copy();
    for (auto _ : state) {
        GreyOutsideFrame(picture, kFrame);
        benchmark::DoNotOptimize(picture.constBits());
    }
}

void readout(benchmark::State& state)
{
    int x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadPixelColor(photo(), QSize(750, 500), x, 250));
        x = (x + 37) % 750;
    }
}

void workingCopy(benchmark::State& state)
{
    QTemporaryDir dir;
    TCurrentPhoto current(dir.filePath("_WorkingBitmap.bmp"));
    current.Take(photo().copy(), QStringLiteral("Plik"));
    for (auto _ : state) {
        current.EnterSelection(kFrame);
        current.EndView();
        benchmark::DoNotOptimize(current.Picture().constBits());
    }
}

// The file of the working copy's size written whole and read back whole: what the disk and
// the operating system cost at the least.
void plainFileCalls(benchmark::State& state)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath("plain.bin"));
    const QImage& p = photo();
    const size_t size = 54 + size_t(p.bytesPerLine()) * size_t(p.height());
    std::vector<char> out(size, 1), in(size);
    for (auto _ : state) {
        const int w = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        for (size_t done = 0; w >= 0 && done < size;) {
            const ssize_t n = ::write(w, out.data() + done, size - done);
            if (n <= 0)
                break;
            done += size_t(n);
        }
        ::close(w);
        const int r = ::open(path.constData(), O_RDONLY);
        for (size_t done = 0; r >= 0 && done < size;) {
            const ssize_t n = ::read(r, in.data() + done, size - done);
            if (n <= 0)
                break;
            done += size_t(n);
        }
        ::close(r);
        benchmark::DoNotOptimize(in.data());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    photo();  // made once, outside the timings
    using benchmark::RegisterBenchmark;
    RegisterBenchmark("mark", mark)->Unit(benchmark::kMillisecond);
    RegisterBenchmark("grey", grey)->Unit(benchmark::kMillisecond);
    RegisterBenchmark("readout", readout)->Unit(benchmark::kMicrosecond);
    Repeated(RegisterBenchmark("workingCopy", workingCopy));
    Repeated(RegisterBenchmark("plainFileCalls", plainFileCalls));

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nratio ours / reference\n");
    reporter.printRatio("view entered + left / plain files", "workingCopy", "plainFileCalls", 3.0);
    benchmark::Shutdown();
    return 0;
}
