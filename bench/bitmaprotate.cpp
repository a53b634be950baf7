// Speed of turning a camera photo (4272 x 2848, 24 bits) by the camera orientation, and by
// an odd angle, beside Qt's own transformation of the same picture; the ratios are printed
// after the runs. A received photo is turned once before it shows, so this is time the
// operator waits after every shot.
#include "bench/benchphoto.h"
#include "bench/ratioreporter.h"
#include "picture/bitmaprotate.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QTransform>

#include <cstdio>
#include <string>

using namespace vimago;

namespace {

const QImage& photo()
{
    static const QImage picture = makeBenchPhoto(4272, 2848, 7);
    return picture;
}

void ours(benchmark::State& state)
{
    const double degrees = double(state.range(0)) / 10;
    for (auto _ : state) {
        QImage p = RotateBitmap(photo(), degrees);
        benchmark::DoNotOptimize(p.constBits());
    }
}

void qt(benchmark::State& state)
{
    const double degrees = double(state.range(0)) / 10;
    const auto mode = state.range(1) ? Qt::SmoothTransformation : Qt::FastTransformation;
    for (auto _ : state) {
        QImage p = photo().transformed(QTransform().rotate(-degrees), mode);
        benchmark::DoNotOptimize(p.constBits());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    photo();  // made once, outside the timings
    using benchmark::RegisterBenchmark;
    // Angles in tenths of a degree.
    Repeated(RegisterBenchmark("turn/ours", ours)->Args({900}));
    Repeated(RegisterBenchmark("turn/qt", qt)->Args({900, 0}));
    Repeated(RegisterBenchmark("turn/ours", ours)->Args({2700}));
    Repeated(RegisterBenchmark("turn/qt", qt)->Args({2700, 0}));
    Repeated(RegisterBenchmark("turn/ours", ours)->Args({57}));
    Repeated(RegisterBenchmark("turn/qt", qt)->Args({57, 1}));

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nratio ours / reference\n");
    reporter.printRatio("quarter turn left / Qt", "turn/ours/900", "turn/qt/900/0", 1.5);
    reporter.printRatio("quarter turn right / Qt", "turn/ours/2700", "turn/qt/2700/0", 1.5);
    reporter.printRatio("5.7 deg bilinear / Qt smooth", "turn/ours/57", "turn/qt/57/1", 1.0);
    benchmark::Shutdown();
    return 0;
}
