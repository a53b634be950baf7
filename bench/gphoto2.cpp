// Speed of the camera library for real cameras (libgphoto2) beside libgphoto2's own command-line
// program `gphoto2`, both driving libgphoto2's virtual camera (scripts/vusb-camera; the folder in
// VIMAGO_VUSB_DIR, else the build folder's vusb-camera), whose pictures folder is here one of the
// benchmark's own holding a 20 MB JPEG:
//   - a release to "G7.jpg" (connection, session, release, download, end, as the tool does it)
//     against `gphoto2 --capture-image-and-download`;
//   - the download of the 20 MB JPEG against `gphoto2 --get-file`, and against the same less
//     the tool's own start (`gphoto2 --summary`: the connection alone), measured in the run;
//   - one live-view frame from the camera's preview data to the main window: the capture
//     program's own windows on the library (a program folder of their own, connected, the live
//     view started), and per frame the remote-control window's frame timer tick (the preview
//     through libgphoto2 into the library's live-view stream, the frame's records, the direct
//     preview into the main window's live image); against the bare decode of the same JPEG in
//     the same run, with the decode the frame path uses and with Qt's own reader. The repaint
//     of the live image is measured too, beside the goal: Qt paints when the window's turn
//     comes, after any number of frames, and on few cores its raster engine hands a scaled
//     picture to its thread pool, whose hand-over costs more than the drawing.
#include "bench/ratioreporter.h"
#include "camera/camremote.h"
#include "camera/cameralibrary.h"
#include "camera/formremote.h"
#include "capture/mainwindow/frmmain.h"
#include "capture/widgets/imagebox.h"
#include "platform/messages.h"
#include "picture/jpegcodec.h"
#include "tests/capture/mainwindow/remotewindowtest.h"
#include "tests/support/pump.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QToolButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>

using namespace vimago;

namespace {

constexpr const char* kTool = "gphoto2 --port 'usb:>rec' --camera 'Nikon DSC D750' --quiet";

QString g_work;     // the working folder, holding ">rec"
QString g_preview;  // the recorded preview JPEG
QByteArray g_previewJpeg;

// The picture events of the open camera.
struct Items {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<EdsBaseRef> items;
} g_items;

EdsError onObject(EdsObjectEvent event, EdsBaseRef item, void*)
{
    std::lock_guard<std::mutex> lk(g_items.mutex);
    if (event == kEdsObjectEvent_DirItemRequestTransfer)
        g_items.items.push_back(item);
    else
        eds().EdsRelease(item);
    g_items.changed.notify_all();
    return 0;
}

EdsCameraRef openCamera()
{
    EdsCameraListRef list = nullptr;
    EdsCameraRef camera = nullptr;
    if (eds().EdsGetCameraList(&list) || eds().EdsGetChildAtIndex(list, 0, &camera))
        return nullptr;
    eds().EdsRelease(list);
    eds().EdsSetObjectEventHandler(camera, kEdsObjectEvent_All, onObject, nullptr);
    uint32_t host = kEdsSaveTo_Host;
    if (eds().EdsOpenSession(camera)
        || eds().EdsSetPropertyData(camera, kEdsPropID_SaveTo, 0, 4, &host)) {
        eds().EdsRelease(camera);
        return nullptr;
    }
    return camera;
}

void closeCamera(EdsCameraRef camera)
{
    eds().EdsCloseSession(camera);
    eds().EdsRelease(camera);
}

// Releases and waits for the picture's transfer request.
EdsBaseRef release(EdsCameraRef camera)
{
    std::unique_lock<std::mutex> lk(g_items.mutex);
    g_items.items.clear();
    lk.unlock();
    if (eds().EdsSendCommand(camera, kEdsCameraCommand_TakePicture, 0))
        return nullptr;
    lk.lock();
    if (!g_items.changed.wait_for(lk, std::chrono::minutes(2), [] { return !g_items.items.empty(); }))
        return nullptr;
    return g_items.items.back();
}

bool download(EdsBaseRef item, const char* name)
{
    EdsDirectoryItemInfo info{};
    EdsStreamRef stream = nullptr;
    const QByteArray path = QFile::encodeName(QDir(g_work).filePath(QString::fromLatin1(name)));
    const bool ok = !eds().EdsGetDirectoryItemInfo(item, &info)
        && !eds().EdsCreateFileStream(path.constData(), kEdsFileCreateDisposition_CreateAlways,
                                      kEdsAccess_ReadWrite, &stream)
        && !eds().EdsDownload(item, info.size, stream) && !eds().EdsDownloadComplete(item);
    if (stream)
        eds().EdsRelease(stream);
    return ok;
}

bool tool(const char* args)
{
    const std::string command = std::string(kTool) + " " + args + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

void ours_release_to_g7(benchmark::State& state)
{
    for (auto _ : state) {
        EdsCameraRef camera = openCamera();
        EdsBaseRef item = camera ? release(camera) : nullptr;
        if (!item || !download(item, "G7.jpg")) {
            state.SkipWithError("the release on the virtual camera failed");
            break;
        }
        eds().EdsRelease(item);
        closeCamera(camera);
    }
}

void gphoto2_capture_image_and_download(benchmark::State& state)
{
    for (auto _ : state)
        if (!tool("--capture-image-and-download --filename G7tool.jpg --force-overwrite")) {
            state.SkipWithError("gphoto2 --capture-image-and-download failed");
            break;
        }
}

void ours_download_20mb(benchmark::State& state)
{
    EdsCameraRef camera = openCamera();
    for (auto _ : state) {
        state.PauseTiming();
        EdsBaseRef item = camera ? release(camera) : nullptr;
        state.ResumeTiming();
        if (!item || !download(item, "big.jpg")) {
            state.SkipWithError("the download on the virtual camera failed");
            break;
        }
        eds().EdsRelease(item);
    }
    if (camera)
        closeCamera(camera);
}

void gphoto2_get_file_20mb(benchmark::State& state)
{
    for (auto _ : state)
        if (!tool("--folder /store_00010001/DCIM/100VIMAG --get-file 1 --filename bigtool.jpg --force-overwrite")) {
            state.SkipWithError("gphoto2 --get-file failed");
            break;
        }
}

void gphoto2_summary(benchmark::State& state)
{
    for (auto _ : state)
        if (!tool("--summary")) {
            state.SkipWithError("gphoto2 --summary failed");
            break;
        }
}

// The live-view frames through the library alone: the preview into the frame's stream.
void ours_liveview_library(benchmark::State& state)
{
    using Recorded = uint32_t(const char*);
    auto* recorded = reinterpret_cast<Recorded*>(cameraLibrarySymbol("VimagoGp2_RecordedPreview"));
    EdsCameraRef camera = openCamera();
    if (!camera || !recorded || recorded(QFile::encodeName(g_preview).constData())) {
        state.SkipWithError("no live view on the virtual camera");
        return;
    }
    for (auto _ : state) {
        EdsStreamRef stream = nullptr;
        EdsEvfImageRef image = nullptr;
        eds().EdsCreateMemoryStream(0, &stream);
        eds().EdsCreateEvfImageRef(stream, &image);
        void* data = nullptr;
        if (eds().EdsDownloadEvfImage(camera, image) || eds().EdsGetPointer(stream, &data)) {
            state.SkipWithError("the live-view frame failed");
            break;
        }
        benchmark::DoNotOptimize(data);
        eds().EdsRelease(image);
        eds().EdsRelease(stream);
    }
    closeCamera(camera);
}

// The capture program's main and remote-control windows on the library, in a program folder
// and settings of their own, connected to the virtual camera with the live view running on the
// recorded preview.
class LiveWindows {
public:
    QString open()
    {
        const QString lib = QStringLiteral(VIMAGO_GPHOTO2_DIR "/");
        for (const char* name : {"installation.ini", "Polish.ini", "VimagoPrintoutsPL.xml", "Podstawowy.wmf"})
            QFile::copy(lib + QLatin1String(name), m_home.filePath(QLatin1String(name)));
        for (const char* name : {kEdsdkFileName, kEdsImageFileName})
            QFile::link(QFileInfo(lib + QLatin1String(name)).canonicalFilePath(),
                        m_home.filePath(QLatin1String(name)));
        write(m_home.filePath(QStringLiteral("vimago.ini")),
              "[Ustawienia]\nLanguage=Polish.ini\nIsCamera=2\nOnlineView=2\nZarvDevice=0\n"
              "OtherFlash=0\nCanonInitSettings=0\nDaneTeleAdresowe=Studio\nPathFoto="
                  + QFile::encodeName(m_home.filePath(QStringLiteral("photos/"))) + "\n");
        QDir().mkpath(m_user.filePath(QStringLiteral("config/VuvuviZedavado")));
        qputenv("VIMAGO_HOME", QFile::encodeName(m_home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_user.filePath(QStringLiteral("config"))));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_user.filePath(QStringLiteral("cache"))));

        main = std::make_unique<TfrmMain>();
        main->CameraSide().CameraPause = [](int) {};
        form = std::make_unique<TFormRemote>(nullptr, nullptr);
        form->CamRemote->Session().SetWaitFunction([](int) {});
        main->CameraSide().SetFormRemote(form.get());
        main->resize(1280, 1024);
        main->show();  // connects and opens the remote mode
        if (!test::pumpUntil([&] { return main->Form().btnShoot->isEnabled(); }, 180000))
            return QStringLiteral("the main window did not connect: ") + m_boxes.texts().join(QLatin1Char('|'));
        using Recorded = uint32_t(const char*);
        auto* recorded = reinterpret_cast<Recorded*>(cameraLibrarySymbol("VimagoGp2_RecordedPreview"));
        if (!recorded || recorded(QFile::encodeName(g_preview).constData()))
            return QStringLiteral("no recorded preview");
        main->Form().Image->setPicture(QImage());
        main->Form().BtnVideo->setChecked(true);
        main->CameraSide().BtnVideoClick();
        if (!test::pumpUntil([&] { return !main->Form().Image->Picture().isNull(); }, 180000))
            return QStringLiteral("no live-view frame reached the main window: ")
                + m_boxes.texts().join(QLatin1Char('|'));
        return QString();
    }

    // One frame: the frame timer's tick; false when no new frame reached the live image.
    bool tick()
    {
        const qint64 before = main->Form().Image->Picture().cacheKey();
        form->CamRemote->TimerEOSViewfinderTimer();
        return main->Form().Image->Picture().cacheKey() != before;
    }
    // The live image painted as the window shows it.
    void paint() { main->Form().Image->repaint(); }

    QSize shownSize() const { return main->Form().Image->size(); }

    ~LiveWindows() { test::closeRemoteAndMain(form, main); }

    std::unique_ptr<TfrmMain> main;
    std::unique_ptr<TFormRemote> form;

private:
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
    QTemporaryDir m_home, m_user;
    RecordingMessages m_boxes;
    ScopedMessageService m_service{&m_boxes};
};

LiveWindows* g_windows = nullptr;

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

QImage noisePicture(int width, int height)
{
    QImage img(width, height, QImage::Format_RGB32);
    QRandomGenerator random(15);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<quint32*>(img.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = random.generate() | 0xFF000000u;
    }
    return img;
}

// A live-view frame as Canon EOS bodies send it.
constexpr int previewWidth = 960, previewHeight = 640;

QImage previewFrame()
{
    QImage img(previewWidth, previewHeight, QImage::Format_RGB32);
    img.fill(QColor(90, 110, 130));
    QPainter p(&img);
    p.setBrush(QColor(220, 180, 150));
    p.drawEllipse(QPoint(480, 300), 150, 200);
    return img;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const QByteArray vusbEnv = qgetenv("VIMAGO_VUSB_DIR");
    const QString vusb = vusbEnv.isEmpty() ? QStringLiteral(VIMAGO_VUSB_DEFAULT) : QString::fromLocal8Bit(vusbEnv);
    if (!QFile::exists(vusb + QStringLiteral("/iolibs/vusb.so"))) {
        std::fprintf(stderr, "no virtual camera in %s (scripts/vusb-camera)\n", qPrintable(vusb));
        return 1;
    }
    QTemporaryDir temp;
    const QString pictures = temp.filePath(QStringLiteral("pictures/DCIM/100VIMAG"));
    g_work = temp.filePath(QStringLiteral("work"));
    QDir().mkpath(pictures);
    QDir().mkpath(g_work);
    QFile::copy(vusb + QStringLiteral("/work/>rec"), g_work + QStringLiteral("/>rec"));
    // About 20 MB: noise keeps the JPEG large.
    JpegEncodeOptions best;
    best.quality = 100;
    best.optimizeCoding = false;
    encodeJpegFile(noisePicture(3400, 2600), pictures + QStringLiteral("/IMG_0001.JPG"), best);
    std::printf("the camera's picture: %lld bytes\n",
                static_cast<long long>(QFileInfo(pictures + QStringLiteral("/IMG_0001.JPG")).size()));
    g_preview = temp.filePath(QStringLiteral("preview.jpg"));
    encodeJpegFile(previewFrame(), g_preview);
    {
        QFile f(g_preview);
        f.open(QIODevice::ReadOnly);
        g_previewJpeg = f.readAll();
    }

    qputenv("IOLIBS", QFile::encodeName(vusb + QStringLiteral("/iolibs")));
    if (QFile::exists(vusb + QStringLiteral("/camlibs/ptp2.so")))
        qputenv("CAMLIBS", QFile::encodeName(vusb + QStringLiteral("/camlibs")));
    qputenv("VCAMERADIR", QFile::encodeName(temp.filePath(QStringLiteral("pictures"))));
    qputenv("VIMAGO_GPHOTO2_PORT", "usb:>rec");
    qputenv("VIMAGO_HOME", VIMAGO_GPHOTO2_DIR);
    QDir::setCurrent(g_work);
    LoadCameraLibrary();
    if (eds().EdsInitializeSDK()) {
        std::fprintf(stderr, "the camera library did not start\n");
        return 1;
    }

    for (auto* b : {benchmark::RegisterBenchmark("ours_release_to_g7", ours_release_to_g7),
                    benchmark::RegisterBenchmark("gphoto2_capture_image_and_download",
                                                 gphoto2_capture_image_and_download),
                    benchmark::RegisterBenchmark("ours_download_20mb", ours_download_20mb),
                    benchmark::RegisterBenchmark("gphoto2_get_file_20mb", gphoto2_get_file_20mb),
                    benchmark::RegisterBenchmark("gphoto2_summary", gphoto2_summary)})
        Repeated(b)->Iterations(1);
    Repeated(benchmark::RegisterBenchmark("ours_liveview_library", ours_liveview_library));

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    eds().EdsTerminateSDK();
    FreeCameraLibrary();

    // The live view through the capture program's windows, which bind the library themselves.
    benchmark::ClearRegisteredBenchmarks();
    LiveWindows windows;
    const QString why = windows.open();
    if (why.isEmpty())
        g_windows = &windows;
    else
        std::fprintf(stderr, "%s\n", qPrintable(why));
    for (auto* b : {benchmark::RegisterBenchmark("ours_liveview_tick", ours_liveview_tick),
                    benchmark::RegisterBenchmark("ours_liveview_frame", ours_liveview_frame),
                    benchmark::RegisterBenchmark("ours_liveview_paint", ours_liveview_paint),
                    benchmark::RegisterBenchmark("bare_jpeg_decode", bare_jpeg_decode),
                    benchmark::RegisterBenchmark("qt_jpeg_decode", qt_jpeg_decode)})
        Repeated(b);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const QSize shown = windows.shownSize();
    g_windows = nullptr;

    std::printf("\nratio (ours / reference, best of 3)\n");
    reporter.printRatio("release to G7.jpg", "ours_release_to_g7",
                        "gphoto2_capture_image_and_download", 1.2);
    reporter.printRatio("download of 20 MB", "ours_download_20mb",
                        "gphoto2_get_file_20mb", 1.1);
    const double ours = reporter.timeOf("ours_download_20mb");
    const double transfer = reporter.timeOf("gphoto2_get_file_20mb")
        - reporter.timeOf("gphoto2_summary");
    if (ours > 0 && transfer > 0)
        std::printf("%-34s %7.3f  (the tool's get-file less its start)\n", "download of 20 MB, transfer",
                    ours / transfer);
    std::printf("live-view frame %dx%d shown at %dx%d\n", previewWidth, previewHeight,
                shown.width(), shown.height());
    reporter.printRatio("live-view frame to the window", "ours_liveview_tick", "bare_jpeg_decode", 1.5);
    reporter.printCpuRatio("live-view frame to the window", "ours_liveview_tick", "bare_jpeg_decode");
    reporter.printRatio("  against Qt's JPEG reader", "ours_liveview_tick", "qt_jpeg_decode", 1.5);
    reporter.printRatio("  and the live image repainted", "ours_liveview_frame", "bare_jpeg_decode");
    reporter.printCpuRatio("  and the live image repainted", "ours_liveview_frame", "bare_jpeg_decode");
    return 0;
}
