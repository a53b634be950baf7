// Speed of the camera library for real cameras (libgphoto2) beside a bare libgphoto2 program in
// the same process making the same calls, both driving libgphoto2's virtual camera
// (scripts/vusb-camera; the folder in VIMAGO_VUSB_DIR, else the build folder's vusb-camera), whose
// pictures folder is here one of the benchmark's own holding a 20 MB JPEG:
//   - a release to "G7.jpg" in an open session, as the capture program shoots: the release, the
//     picture's event, its download into the file and its deletion from the camera;
//   - the download of the 20 MB picture, in a session that has downloaded before and as the
//     first download of a new session;
//   - while the main window downloads the 20 MB picture of a shot from its shoot button: the
//     event loop's longest wait and the number of progress values the progress bar shows;
//   - one live-view frame from the camera's preview data to the main window: the capture
//     program's own windows on the library (a program folder of their own, connected, the live
//     view started), and per frame the remote-control window's frame timer tick (the preview
//     through libgphoto2 into the library's live-view stream, the frame's records, the direct
//     preview into the main window's live image); against the bare decode of the same JPEG in
//     the same run, with the decode the frame path uses and with Qt's own reader. The repaint
//     of the live image is measured too, beside the goal: Qt paints when the window's turn
//     comes, after any number of frames, and on few cores its raster engine hands a scaled
//     picture to its thread pool, whose hand-over costs more than the drawing.
// The release and the downloads run on the library a studio installs; the windows on the tests'
// build of it, whose recorded preview gives the virtual camera a live view.
#include "bench/ratioreporter.h"
#include "camera/component/camremote.h"
#include "camera/binding/cameralibrary.h"
#include "camera/remotewindow/formremote.h"
#include "capture/mainwindow/frmmain.h"
#include "capture/widgets/imagebox.h"
#include "platform/messages.h"
#include "picture/jpegcodec.h"
#include "tests/capture/mainwindow/remotewindowtest.h"
#include "tests/support/pump.h"

#include <benchmark/benchmark.h>
#include <gphoto2/gphoto2.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QToolButton>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <set>

using namespace vimago;

namespace {

constexpr const char* kPort = "usb:>rec";
constexpr const char* kModel = "Nikon DSC D750";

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

// ---- the bare libgphoto2 program: the same calls, made directly ----

struct Bare {
    GPContext* context = nullptr;
    GPPortInfoList* ports = nullptr;
    CameraAbilitiesList* abilities = nullptr;

    bool start()
    {
        context = gp_context_new();
        return gp_port_info_list_new(&ports) >= GP_OK && gp_port_info_list_load(ports) >= GP_OK
            && gp_port_info_list_lookup_path(ports, kPort) >= GP_OK
            && gp_abilities_list_new(&abilities) >= GP_OK
            && gp_abilities_list_load(abilities, context) >= GP_OK;
    }
    ~Bare()
    {
        if (abilities)
            gp_abilities_list_free(abilities);
        if (ports)
            gp_port_info_list_free(ports);
        if (context)
            gp_context_unref(context);
    }

    // Connected, the pictures saved to the computer only ("Internal RAM").
    Camera* open()
    {
        Camera* camera = nullptr;
        gp_camera_new(&camera);
        CameraAbilities a{};
        GPPortInfo info;
        const int m = gp_abilities_list_lookup_model(abilities, kModel);
        const int p = gp_port_info_list_lookup_path(ports, kPort);
        CameraWidget* target = nullptr;
        const bool ok = m >= GP_OK && p >= GP_OK
            && gp_abilities_list_get_abilities(abilities, m, &a) >= GP_OK
            && gp_camera_set_abilities(camera, a) >= GP_OK
            && gp_port_info_list_get_info(ports, p, &info) >= GP_OK
            && gp_camera_set_port_info(camera, info) >= GP_OK && gp_camera_init(camera, context) >= GP_OK
            && gp_camera_get_single_config(camera, "capturetarget", &target, context) >= GP_OK
            && gp_widget_set_value(target, "Internal RAM") >= GP_OK
            && gp_camera_set_single_config(camera, "capturetarget", target, context) >= GP_OK;
        if (target)
            gp_widget_free(target);
        if (!ok) {
            gp_camera_unref(camera);
            return nullptr;
        }
        return camera;
    }
    void close(Camera* camera)
    {
        gp_camera_exit(camera, context);
        gp_camera_unref(camera);
    }

    // Releases and waits for the new picture's event.
    bool release(Camera* camera, CameraFilePath* path)
    {
        if (gp_camera_trigger_capture(camera, context) < GP_OK)
            return false;
        for (int waits = 0; waits < 120; ++waits) {
            CameraEventType type = GP_EVENT_UNKNOWN;
            void* data = nullptr;
            if (gp_camera_wait_for_event(camera, 1000, &type, &data, context) < GP_OK)
                return false;
            const bool added = type == GP_EVENT_FILE_ADDED && data;
            if (added)
                *path = *static_cast<CameraFilePath*>(data);
            std::free(data);
            if (added)
                return true;
        }
        return false;
    }

    // The picture into the file, then deleted from the camera.
    bool download(Camera* camera, const CameraFilePath& path, const char* name)
    {
        CameraFile* file = nullptr;
        gp_file_new(&file);
        const char* data = nullptr;
        unsigned long size = 0;
        bool ok = gp_camera_file_get(camera, path.folder, path.name, GP_FILE_TYPE_NORMAL, file, context) >= GP_OK
            && gp_file_get_data_and_size(file, &data, &size) >= GP_OK;
        if (ok) {
            const QByteArray target = QFile::encodeName(QDir(g_work).filePath(QString::fromLatin1(name)));
            FILE* f = std::fopen(target.constData(), "wb");
            ok = f && std::fwrite(data, 1, size, f) == size;
            if (f)
                ok = std::fclose(f) == 0 && ok;
        }
        gp_file_unref(file);
        return ok && gp_camera_file_delete(camera, path.folder, path.name, context) >= GP_OK;
    }
};

Bare* g_bare = nullptr;

void ours_release_to_g7(benchmark::State& state)
{
    EdsCameraRef camera = openCamera();
    for (auto _ : state) {
        EdsBaseRef item = camera ? release(camera) : nullptr;
        if (!item || !download(item, "G7.jpg")) {
            state.SkipWithError("the release on the virtual camera failed");
            break;
        }
        eds().EdsRelease(item);
    }
    if (camera)
        closeCamera(camera);
}

void bare_release_to_g7(benchmark::State& state)
{
    Camera* camera = g_bare->open();
    for (auto _ : state) {
        CameraFilePath path{};
        if (!camera || !g_bare->release(camera, &path) || !g_bare->download(camera, path, "G7bare.jpg")) {
            state.SkipWithError("the bare release on the virtual camera failed");
            break;
        }
    }
    if (camera)
        g_bare->close(camera);
}

// The download of a picture released untimed; `first`: in a session opened for it.
void ours_download(benchmark::State& state, bool first)
{
    EdsCameraRef camera = first ? nullptr : openCamera();
    for (auto _ : state) {
        state.PauseTiming();
        if (first)
            camera = openCamera();
        EdsBaseRef item = camera ? release(camera) : nullptr;
        state.ResumeTiming();
        if (!item || !download(item, "big.jpg")) {
            state.SkipWithError("the download on the virtual camera failed");
            break;
        }
        eds().EdsRelease(item);
        if (first) {
            state.PauseTiming();
            closeCamera(camera);
            camera = nullptr;
            state.ResumeTiming();
        }
    }
    if (camera)
        closeCamera(camera);
}

void bare_download(benchmark::State& state, bool first)
{
    Camera* camera = first ? nullptr : g_bare->open();
    for (auto _ : state) {
        state.PauseTiming();
        if (first)
            camera = g_bare->open();
        CameraFilePath path{};
        const bool released = camera && g_bare->release(camera, &path);
        state.ResumeTiming();
        if (!released || !g_bare->download(camera, path, "bigbare.jpg")) {
            state.SkipWithError("the bare download on the virtual camera failed");
            break;
        }
        if (first) {
            state.PauseTiming();
            g_bare->close(camera);
            camera = nullptr;
            state.ResumeTiming();
        }
    }
    if (camera)
        g_bare->close(camera);
}

void ours_download_20mb(benchmark::State& state) { ours_download(state, false); }
void bare_download_20mb(benchmark::State& state) { bare_download(state, false); }
void ours_first_download_20mb(benchmark::State& state) { ours_download(state, true); }
void bare_first_download_20mb(benchmark::State& state) { bare_download(state, true); }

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
        QFile::link(QFileInfo(QStringLiteral(VIMAGO_GPHOTO2_TEST_DIR "/") + QLatin1String(kEdsdkFileName))
                        .canonicalFilePath(),
                    m_home.filePath(QLatin1String(kEdsdkFileName)));
        QFile::link(QFileInfo(lib + QLatin1String(kEdsImageFileName)).canonicalFilePath(),
                    m_home.filePath(QLatin1String(kEdsImageFileName)));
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
        return QString();
    }

    // A shot from the shoot button until the photo is in the main window: the event loop's
    // longest wait while the picture downloaded, the progress values shown meanwhile and after
    // it until the photo was in, and the time from the click to the photo.
    QString shoot(double* longestWaitMs, int* progressValues, int* progressAfter, double* photoMs)
    {
        const TEDSDK& session = form->CamRemote->Session();
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0, longest = 0;
        bool during = false;
        std::set<int> shownDuring, shownAfter;
        QTimer beat;
        beat.setInterval(1);
        QObject::connect(&beat, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            const bool downloading = session.DownloadState() != 0;
            if (downloading || during)  // the wait that ends the download counts too
                longest = std::max(longest, now - last);
            during = downloading;
            last = now;
            const int value = main->Form().ProgressBar->value();
            if (value > 0 && value < 100)
                (downloading ? shownDuring : shownAfter).insert(value);
        });
        main->PhotoArea().PhotoReceived = false;
        main->Form().ProgressBar->setValue(0);
        beat.start();
        const qint64 clicked = clock.nsecsElapsed();
        main->Form().btnShoot->click();
        const bool received = test::pumpUntil([&] { return main->PhotoArea().PhotoReceived; }, 180000);
        beat.stop();
        *longestWaitMs = double(longest) / 1e6;
        *progressValues = int(shownDuring.size());
        *progressAfter = int(shownAfter.size());
        *photoMs = double(clock.nsecsElapsed() - clicked) / 1e6;
        return received ? QString() : QStringLiteral("the shot did not reach the main window");
    }

    // The live view on the recorded preview, until its first frame is in the main window.
    QString startLiveView()
    {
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
    EdsCameraRef camera() const { return form->CamRemote->Session().Camera(); }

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

    Bare bare;
    if (!bare.start()) {
        std::fprintf(stderr, "the bare libgphoto2 program did not start\n");
        return 1;
    }
    g_bare = &bare;
    for (auto* b : {benchmark::RegisterBenchmark("ours_release_to_g7", ours_release_to_g7),
                    benchmark::RegisterBenchmark("bare_release_to_g7", bare_release_to_g7),
                    benchmark::RegisterBenchmark("ours_download_20mb", ours_download_20mb),
                    benchmark::RegisterBenchmark("bare_download_20mb", bare_download_20mb),
                    benchmark::RegisterBenchmark("ours_first_download_20mb", ours_first_download_20mb),
                    benchmark::RegisterBenchmark("bare_first_download_20mb", bare_first_download_20mb)})
        Repeated(b)->Iterations(5);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    eds().EdsTerminateSDK();
    FreeCameraLibrary();

    // The capture program's windows, which bind the library themselves: a shot, then the live view.
    benchmark::ClearRegisteredBenchmarks();
    LiveWindows windows;
    QString why = windows.open();
    double longestWait = -1, photoTime = -1;
    int progressValues = -1, progressAfter = -1;
    for (int shot = 0; shot < 3 && why.isEmpty(); ++shot) {
        double wait = 0, photo = 0;
        int values = 0, after = 0;
        why = windows.shoot(&wait, &values, &after, &photo);
        // the best of three, as the times
        if (why.isEmpty() && (longestWait < 0 || wait < longestWait)) {
            longestWait = wait;
            progressValues = values;
            progressAfter = after;
            photoTime = photo;
        }
    }
    if (why.isEmpty())
        why = windows.startLiveView();
    if (why.isEmpty())
        g_windows = &windows;
    else
        std::fprintf(stderr, "%s\n", qPrintable(why));
    for (auto* b : {benchmark::RegisterBenchmark("ours_liveview_library", ours_liveview_library),
                    benchmark::RegisterBenchmark("ours_liveview_tick", ours_liveview_tick),
                    benchmark::RegisterBenchmark("ours_liveview_frame", ours_liveview_frame),
                    benchmark::RegisterBenchmark("ours_liveview_paint", ours_liveview_paint),
                    benchmark::RegisterBenchmark("bare_jpeg_decode", bare_jpeg_decode),
                    benchmark::RegisterBenchmark("qt_jpeg_decode", qt_jpeg_decode)})
        Repeated(b);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const QSize shown = windows.shownSize();
    g_windows = nullptr;

    std::printf("\nratio (ours / reference, best of 3)\n");
    reporter.printRatio("release to G7.jpg", "ours_release_to_g7", "bare_release_to_g7", 1.2);
    reporter.printRatio("download of 20 MB", "ours_download_20mb", "bare_download_20mb", 1.1);
    reporter.printRatio("first download of 20 MB", "ours_first_download_20mb",
                        "bare_first_download_20mb", 1.1);
    if (longestWait >= 0) {
        std::printf("%-34s %7.1f ms  (goal <= 100)%s\n", "event loop's longest wait, download",
                    longestWait, longestWait <= 100 ? "" : "  MISSED");
        std::printf("%-34s %7d     (goal >= 3)%s\n", "progress values shown, download", progressValues,
                    progressValues >= 3 ? "" : "  MISSED");
        std::printf("%-34s %7d\n", "  and after it, before the photo", progressAfter);
        std::printf("%-34s %7.1f ms\n", "shot: click to the photo", photoTime);
    }
    std::printf("live-view frame %dx%d shown at %dx%d\n", previewWidth, previewHeight,
                shown.width(), shown.height());
    reporter.printRatio("live-view frame to the window", "ours_liveview_tick", "bare_jpeg_decode", 1.5);
    reporter.printCpuRatio("live-view frame to the window", "ours_liveview_tick", "bare_jpeg_decode");
    reporter.printRatio("  against Qt's JPEG reader", "ours_liveview_tick", "qt_jpeg_decode", 1.5);
    reporter.printRatio("  and the live image repainted", "ours_liveview_frame", "bare_jpeg_decode");
    reporter.printCpuRatio("  and the live image repainted", "ours_liveview_frame", "bare_jpeg_decode");
    return 0;
}
