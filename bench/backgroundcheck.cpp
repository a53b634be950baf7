// What the operator waits for on a 6000 x 4000 photo: the background marking inside a
// passport-sized frame, the greying of the selection view, the colour readout under the
// pointer, and the working copy written and read back as each view begins and ends.
#include "capture/backgroundcheck.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QTemporaryDir>

#include <random>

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
    BackgroundLayers layers(dir.filePath("_WorkingBitmap.bmp"));
    QImage picture = photo().copy();
    for (auto _ : state) {
        layers.EnterSelection(picture, kFrame);
        layers.Leave(picture);
        benchmark::DoNotOptimize(picture.constBits());
    }
}

}  // namespace

BENCHMARK(mark)->Unit(benchmark::kMillisecond);
BENCHMARK(grey)->Unit(benchmark::kMillisecond);
BENCHMARK(readout)->Unit(benchmark::kMicrosecond);
BENCHMARK(workingCopy)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
