// What one preview refresh of the colour correction costs on its thumbnail, beside the same
// five passes over a whole 6000 x 4000 photo (what "Zastosuj zmiany" does once).
#include "bench/benchphoto.h"
#include "bench/ratioreporter.h"
#include "capture/dialogs/colorcorrection.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <cstdio>

using namespace vimago;

namespace {

const QImage& photo()
{
    static const QImage picture = makeBenchPhoto(6000, 4000, 1);
    return picture;
}

ColorValues values()
{
    ColorValues v;
    v.RBalance = 10, v.GBalance = -5, v.BBalance = 3;
    v.RBrightness = v.GBrightness = v.BBrightness = 15;
    v.RGamma = 1.3, v.GGamma = 1.1, v.BGamma = 0.9;
    v.RContrast = v.GContrast = v.BContrast = 20;
    v.Saturation = 40;
    return v;
}

void preview(benchmark::State& state)
{
    const QImage thumbnail = MakeThumbnail(photo());
    const ColorValues v = values();
    for (auto _ : state) {
        QImage p = CorrectedCopy(thumbnail, v);
        benchmark::DoNotOptimize(p.constBits());
    }
}

void thumbnail(benchmark::State& state)
{
    for (auto _ : state) {
        QImage t = MakeThumbnail(photo());
        benchmark::DoNotOptimize(t.constBits());
    }
}

void wholePhoto(benchmark::State& state)
{
    const ColorValues v = values();
    for (auto _ : state) {
        QImage p = CorrectedCopy(photo(), v);
        benchmark::DoNotOptimize(p.constBits());
    }
}

}  // namespace

// One unit for all three: the reporter keeps times in each benchmark's own unit.
BENCHMARK(preview)->Unit(benchmark::kMicrosecond);
BENCHMARK(thumbnail)->Unit(benchmark::kMicrosecond);
BENCHMARK(wholePhoto)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double p = reporter.timeOf("preview"), w = reporter.timeOf("wholePhoto");
    if (p > 0 && w > 0)
        std::printf("\nwhole photo / preview refresh %10.0f\n", w / p);
    benchmark::Shutdown();
    return 0;
}
