// Speed of the bitmap routines on a 6000 x 4000 24-bit photo, each beside what Qt (or a plain
// memcpy) needs for the same picture; the ratios are printed after the runs.
#include "bench/benchphoto.h"
#include "bench/ratioreporter.h"
#include "picture/bitmaps.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QTransform>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace vimago;

namespace {

// Built on the first call and kept for the process, so the timed loops only read it; main calls it
// first so the 6000 x 4000 fill is never timed.
const QImage& photo()
{
    static const QImage picture = makeBenchPhoto(6000, 4000, 1);
    return picture;
}

// The eye-levelling turn of 5.7 degrees about the photo's middle.
constexpr TRealPoint S1{2500, 2000}, S2{3500, 2100};
// The target pair keeps the source pair's middle (3000, 2050) and its length, sqrt(1000² + 100²) ≈
// 1004.988, so half of it is 502.494; it only lies level. The source pair rises 100 over 1000,
// about 5.71 degrees, matching the 5.7 of rotateQt.
const TRealPoint T1{3000 - 502.49378, 2050}, T2{3000 + 502.49378, 2050};

void rotateOurs(benchmark::State& state)
{
    for (auto _ : state) {
        QImage p = photo();  // shares the pixels; the routine writes a new picture
        RotateByPoints(p, T1, T2, S1, S2);
        benchmark::DoNotOptimize(p.constBits());
    }
}

void rotateQt(benchmark::State& state)
{
    for (auto _ : state) {
        // The reference turn by the same angle, with nearest-pixel sampling, into a new picture
        // each iteration.
        QImage p = photo().transformed(QTransform().rotate(5.7), Qt::FastTransformation);
        benchmark::DoNotOptimize(p.constBits());
    }
}

void resizeOurs(benchmark::State& state)
{
    // The target is made once, outside the loop, so only the resampling into it is timed; its size
    // is the two arguments.
    QImage dest(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), QImage::Format_BGR888);
    for (auto _ : state) {
        ResampleBilinear(photo(), dest);
        benchmark::DoNotOptimize(dest.constBits());
    }
}

void resizeQt(benchmark::State& state)
{
    for (auto _ : state) {
        // Qt's smooth scaling makes a new picture each iteration, so its allocation is part of the
        // reference time.
        QImage p = photo().scaled(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                                  Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(p.constBits());
    }
}

template <class Correction>
void correct(benchmark::State& state, Correction c)
{
    // A copy of its own, so the correction writes to private pixels and not to the shared photo.
    // Each iteration corrects the result of the one before it.
    QImage p = photo().copy();
    for (auto _ : state) {
        c(p);
        benchmark::DoNotOptimize(p.constBits());
    }
}

void copyBuffer(benchmark::State& state)
{
    const QImage& p = photo();
    // The same byte count as the photo, so the memcpy is a floor for any pass that touches every
    // byte once.
    std::vector<uchar> target(static_cast<size_t>(p.sizeInBytes()));
    for (auto _ : state) {
        std::memcpy(target.data(), p.constBits(), target.size());
        benchmark::DoNotOptimize(target.data());
        // Makes the copied bytes count as used, so the copy is not dropped.
        benchmark::ClobberMemory();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    photo();  // made once, outside the timings
    using benchmark::RegisterBenchmark;
    Repeated(RegisterBenchmark("rotate/ours", rotateOurs));
    Repeated(RegisterBenchmark("rotate/qt", rotateQt));
    // Registered names take the arguments, for example "resize/ours/413/531", which the printRatio
    // calls below must spell the same.
    for (auto [w, h] : {std::pair{413, 531}, std::pair{1181, 1772}}) {
        Repeated(RegisterBenchmark("resize/ours", resizeOurs)->Args({w, h}));
        Repeated(RegisterBenchmark("resize/qt", resizeQt)->Args({w, h}));
    }
    Repeated(RegisterBenchmark("memcpy", copyBuffer));
    // A lambda turns the two-argument correct into the one-argument function RegisterBenchmark
    // wants.
    Repeated(RegisterBenchmark("gamma", [](benchmark::State& s) {
        correct(s, [](QImage& p) { ApplyGamma(p, 1.2, 0.9, 1.1); });
    }));
    Repeated(RegisterBenchmark("balance", [](benchmark::State& s) {
        correct(s, [](QImage& p) { ApplyColorBalance(p, 10, -5, 3); });
    }));
    Repeated(RegisterBenchmark("contrast", [](benchmark::State& s) {
        correct(s, [](QImage& p) { ApplyContrast(p, 20, 20, 20); });
    }));
    Repeated(RegisterBenchmark("brightness", [](benchmark::State& s) {
        correct(s, [](QImage& p) { ApplyBrightness(p, 15, 0, -15); });
    }));
    Repeated(RegisterBenchmark("saturation", [](benchmark::State& s) {
        correct(s, [](QImage& p) { ApplySaturation(p, 40); });
    }));

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nratio ours / reference\n");
    reporter.printRatio("rotate 5.7 deg / Qt fast", "rotate/ours", "rotate/qt", 1.0);
    reporter.printRatio("resize 413x531 / Qt smooth", "resize/ours/413/531",
                        "resize/qt/413/531", 1.0);
    reporter.printRatio("resize 1181x1772 / Qt smooth", "resize/ours/1181/1772",
                        "resize/qt/1181/1772", 1.0);
    // Each of the five corrections is set against the same memcpy of the whole photo.
    for (const char* c : {"gamma", "balance", "contrast", "brightness", "saturation"})
        reporter.printRatio(std::string(c) + " / memcpy", c, "memcpy", 4.0);
    benchmark::Shutdown();
    return 0;
}
