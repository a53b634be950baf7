// The camera benchmark's live-view frames: the library's preview, the frame into the main
// window's live image and its repaint, beside the bare decodes of the same JPEG.
#include "bench/gphoto2/gphoto2bench.h"

#include "picture/jpegcodec.h"

namespace gphoto2bench {
namespace {

// Runs `step` once an iteration on the windows with their live view.
template <class Step>
void onLiveWindows(benchmark::State& state, Step step)
{
    if (!g_windows) {
        state.SkipWithError("no live view in the main window");
        return;
    }
    for (auto _ : state)
        if (!step(*g_windows)) {
            state.SkipWithError("a tick brought no new frame to the main window");
            return;
        }
}

}  // namespace

// The live-view frames through the library alone, on the windows' camera: the preview into the
// frame's stream.
void ours_liveview_library(benchmark::State& state)
{
    onLiveWindows(state, [](LiveWindows& w) {
        EdsStreamRef stream = nullptr;
        EdsEvfImageRef image = nullptr;
        eds().EdsCreateMemoryStream(0, &stream);
        eds().EdsCreateEvfImageRef(stream, &image);
        void* data = nullptr;
        const bool ok = !eds().EdsDownloadEvfImage(w.camera(), image) && !eds().EdsGetPointer(stream, &data);
        benchmark::DoNotOptimize(data);
        eds().EdsRelease(image);
        eds().EdsRelease(stream);
        return ok;
    });
}

// A frame into the main window's live image, the goal's path.
void ours_liveview_tick(benchmark::State& state)
{
    onLiveWindows(state, [](LiveWindows& w) { return w.tick(); });
}

// The same and the live image repainted; and the repaint alone, of the frame it holds.
void ours_liveview_frame(benchmark::State& state)
{
    onLiveWindows(state, [](LiveWindows& w) {
        const bool fresh = w.tick();
        w.paint();
        return fresh;
    });
}

void ours_liveview_paint(benchmark::State& state)
{
    onLiveWindows(state, [](LiveWindows& w) {
        w.paint();
        return true;
    });
}

void bare_jpeg_decode(benchmark::State& state)
{
    for (auto _ : state) {
        // the same decode the frame path uses
        QImage img = decodeJpeg(g_previewJpeg, JpegDecodeOptions{true, 1});
        benchmark::DoNotOptimize(img.constBits());
    }
}

void qt_jpeg_decode(benchmark::State& state)
{
    for (auto _ : state) {
        QImage img;
        img.loadFromData(g_previewJpeg, "JPEG");
        benchmark::DoNotOptimize(img.constBits());
    }
}

}  // namespace gphoto2bench
