// Rendering a sheet against its floor: one copy of the page buffer plus one resample of the
// cell. The render includes loading the photo file, which "load" (the picture library) and
// "load/ours" (the render's own reading) measure alone; the ratios printed after the runs take
// the load out. The photo's load turned a quarter either way is set against the unturned one.
#include "bench/ratioreporter.h"
#include "picture/bitmaps.h"
#include "printout/photocanvas.h"

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace vimago;

namespace {

QTemporaryDir& dir()
{
    static QTemporaryDir d;
    return d;
}

const QString& photoFile()
{
    static const QString path = [] {
        QImage img(1200, 1543, QImage::Format_BGR888);
        for (int y = 0; y < img.height(); ++y) {
            uchar* p = img.scanLine(y);
            for (int x = 0; x < img.width(); ++x, p += 3) {
                p[0] = uchar(x), p[1] = uchar(y), p[2] = uchar(x + y);
            }
        }
        const QString f = dir().filePath(QStringLiteral("photo.bmp"));
        img.save(f, "BMP");
        return f;
    }();
    return path;
}

struct Sheet {
    double w, h;
    int cols, rows;
};
const Sheet kDefault{100, 150, 2, 2};
const Sheet kA4{210, 297, 5, 5};

void setUp(TPhotoCanvas& c, const Sheet& s)
{
    c.ShowWarnings = false;
    c.PrintDest = 1;
    c.PageWidth = s.w;
    c.PageHeight = s.h;
    c.Group->Cols = s.cols;
    c.Group->Rows = s.rows;
    c.Group->PhotoFile = photoFile();
}

void BM_LoadPhotoBmp(benchmark::State& state)
{
    for (auto _ : state) {
        QImage img(photoFile(), "BMP");
        benchmark::DoNotOptimize(img.constBits());
    }
}

// The render's own photo load, which reads a 24-bit file straight into 24 bits; turned a
// quarter left (1) or right (2) as a turned template asks.
void BM_LoadPhoto(benchmark::State& state, std::uint8_t rotation)
{
    TPhotoCanvas canvas(Edition::Capture);
    setUp(canvas, kDefault);
    canvas.Group->Rotation = rotation;
    for (auto _ : state) {
        const QImage img = canvas.Group->LoadPhoto();
        benchmark::DoNotOptimize(img.constBits());
    }
}

void BM_Render(benchmark::State& state, Sheet sheet)
{
    TPhotoCanvas canvas(Edition::Capture);
    setUp(canvas, sheet);
    for (auto _ : state) {
        canvas.RenderToBitmap();
        benchmark::DoNotOptimize(canvas.Bitmap.constBits());
    }
}

void BM_PageCopyAndCellResample(benchmark::State& state, Sheet sheet)
{
    const int w = MmToPixels(1, 300, sheet.w), h = MmToPixels(1, 300, sheet.h);
    QImage page(w, h, QImage::Format_BGR888);
    page.fill(Qt::white);
    std::vector<uchar> copy(page.sizeInBytes());
    const QImage photo = QImage(photoFile(), "BMP").convertToFormat(QImage::Format_BGR888);
    QImage cell(MmToPixels(1, 300, 35), MmToPixels(1, 300, 45), QImage::Format_BGR888);
    for (auto _ : state) {
        std::memcpy(copy.data(), page.constBits(), copy.size());
        ResampleBilinear(photo, cell);
        benchmark::DoNotOptimize(copy.data());
        benchmark::DoNotOptimize(cell.constBits());
    }
}

void BM_PageCopy(benchmark::State& state, Sheet sheet)
{
    const int w = MmToPixels(1, 300, sheet.w), h = MmToPixels(1, 300, sheet.h);
    QImage page(w, h, QImage::Format_BGR888);
    page.fill(Qt::white);
    std::vector<uchar> copy(page.sizeInBytes());
    for (auto _ : state) {
        std::memcpy(copy.data(), page.constBits(), copy.size());
        benchmark::DoNotOptimize(copy.data());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    photoFile();  // written once, outside the timings
    using benchmark::RegisterBenchmark;
    Repeated(RegisterBenchmark("load", BM_LoadPhotoBmp));
    Repeated(RegisterBenchmark("load/ours", BM_LoadPhoto, 0));
    Repeated(RegisterBenchmark("load/ours/turned_left", BM_LoadPhoto, 1));
    Repeated(RegisterBenchmark("load/ours/turned_right", BM_LoadPhoto, 2));
    for (const auto& [name, sheet] : {std::pair{"default_2x2", kDefault}, std::pair{"a4_5x5", kA4}}) {
        const std::string n(name);
        Repeated(RegisterBenchmark(("render/" + n).c_str(), BM_Render, sheet));
        Repeated(RegisterBenchmark(("page_copy/" + n).c_str(), BM_PageCopy, sheet));
        Repeated(RegisterBenchmark(("floor/" + n).c_str(), BM_PageCopyAndCellResample, sheet));
    }

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // The goal subtracts the library's load; the last column subtracts the render's own load.
    const double load = reporter.timeOf("load");
    const double ownLoad = reporter.timeOf("load/ours");
    std::printf("\n%-12s %9s %9s %9s %9s %22s %22s\n", "sheet", "render", "load", "own load",
                "floor", "(render-load)/floor", "(render-own)/floor");
    for (const char* n : {"default_2x2", "a4_5x5"}) {
        const double render = reporter.timeOf(std::string("render/") + n);
        const double floor = reporter.timeOf(std::string("floor/") + n);
        if (render <= 0 || floor <= 0 || load <= 0 || ownLoad <= 0)
            continue;
        const double r = (render - load) / floor;
        std::printf("%-12s %7.2fms %7.2fms %7.2fms %7.2fms %8.2f (goal <= 3.0)%s %13.2f\n", n,
                    render, load, ownLoad, floor, r, r <= 3.0 ? "" : "  MISSED",
                    (render - ownLoad) / floor);
    }
    // A quarter turn costs a new picture and a copy in blocks, not a call for every pixel. No
    // goal: the unturned load's new picture costs page faults on some runs and none on others.
    std::printf("\n");
    for (const char* way : {"left", "right"})
        reporter.printRatio(std::string("turned ") + way + " / unturned load",
                            std::string("load/ours/turned_") + way, "load/ours");
    benchmark::Shutdown();
    return 0;
}
