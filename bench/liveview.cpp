// Speed of one live-view frame (960 x 640 JPEG) on its way into the main window: the direct
// preview (decode, turn by the camera orientation, autofocus frames, paint) and the safe one
// (decode only). Both run inside the 100 ms tick of the frame timer, on the main thread.
#include "bench/livesink.h"
#include "camera/liveview/liveframes.h"
#include "picture/jpegcodec.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

using namespace vimago;

namespace {

const QByteArray& frame()
{
    static const QByteArray jpeg = [] {
        QImage img(960, 640, QImage::Format_BGR888);
        img.fill(QColor(90, 110, 130));
        QPainter p(&img);
        p.setBrush(QColor(220, 180, 150));
        p.drawEllipse(QPoint(480, 300), 150, 200);
        p.end();
        return encodeJpeg(img);
    }();
    return jpeg;
}

void focusInfo(FocusInfoType& info)
{
    info.ImageWidth = 6000;
    info.FrameCount = 9;
    for (int i = 0; i < 9; ++i)
        info.Frames[i] = {1, 0, uint8_t(i == 4), 1500 * (1 + i % 3) - 150, 1000 * (1 + i / 3) - 150, 300, 300, 0};
}

void direct(benchmark::State& state)
{
    Sink host;
    host.orientation = int(state.range(0));
    host.focusMode = int(state.range(1));
    QImage work;
    for (auto _ : state) {
        directPreview(frame(), work, host, focusInfo);
        benchmark::DoNotOptimize(host.shown.constBits());
    }
}
BENCHMARK(direct)->Args({0, 0})->Args({90, 0})->Args({90, 1})->Unit(benchmark::kMillisecond);

void safe(benchmark::State& state)
{
    QImage bitmap;
    for (auto _ : state) {
        bool ready = false;
        safePreview(frame(), bitmap, ready);
        benchmark::DoNotOptimize(bitmap.constBits());
    }
}
BENCHMARK(safe)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
