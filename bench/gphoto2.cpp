// Speed of the camera library for real cameras (libgphoto2) beside a bare libgphoto2 program in
// the same process, both driving libgphoto2's virtual camera (scripts/vusb-camera; the folder in
// VIMAGO_VUSB_DIR, else the build folder's vusb-camera), whose pictures folder is here one of the
// benchmark's own holding a 20 MB JPEG.
//
// The bare program shoots as fast as libgphoto2 lets a program: gp_camera_trigger_capture,
// gp_camera_wait_for_event until GP_EVENT_FILE_ADDED, gp_camera_file_get straight into the file
// (gp_file_new_from_fd), gp_camera_file_delete. libgphoto2's PTP driver looks for the camera's
// events before it deletes (ptp_check_event: an interrupt read of 150 ms, tried twice), which
// returns at once only while the camera has an event left to send. A wait hands back the oldest
// event libgphoto2 holds, one behind the camera: a second blocking wait for the picture's event
// would read the shot's last event from the camera, and the delete would then wait 300 ms for
// nothing. So the bare program, like the library's own poll, blocks only while libgphoto2 holds
// no event and takes what it holds with waits of 0 ms.
//
// Timed on both sides, the sides taking turns (library, bare, library, bare ...), each turn a
// session opened for it: its first shot's download (the first download of a session: the picture
// into the file and deleted from the camera), then a second shot from the release to the file on
// disk and deleted from the camera, with its download (a download in a session that has
// downloaded before). The bare turn also decodes the second picture as the capture program does
// (picture/jpegcodec). Medians of all turns: on a busy machine a single shot varies by a third.
//
// Then the capture program's windows on the tests' build of the library, with every pause of
// the program as it ships (the 600 ms after the release too):
//   - shots from the shoot button, clicked through the main window's window (unmaximized, so
//     that the window system has it where the widgets are): the time from the click to
//     the photo painted in the main window, beside the bare program's release to the file, its
//     decode and the 600 ms; the longest time the window's event loop did not turn meanwhile (a
//     1 ms timer's longest gap, the click's own handling included); and the progress values the
//     progress bar shows;
//   - one live-view frame from the camera's preview data to the main window: the capture
//     program's own windows on the library (a program folder of their own, connected, the live
//     view started), and per frame the remote-control window's frame timer tick (the preview
//     through libgphoto2 into the library's live-view stream, the frame's records, the direct
//     preview into the main window's live image); against the bare decode of the same JPEG in
//     the same run, with the decode the frame path uses and with Qt's own reader. The repaint
//     of the live image is measured too, beside the goal: Qt paints when the window's turn
//     comes, after any number of frames, and on few cores its raster engine hands a scaled
//     picture to its thread pool, whose hand-over costs more than the drawing.
// The camera's steps run on the library a studio installs; the windows on the tests' build of
// it, whose recorded preview gives the virtual camera a live view. The virtual camera keeps one
// event queue for all its sessions, so only one side's session is ever open. None of this runs
// in the project's checks (scripts/test builds the benchmarks, runs none): a run takes about
// 90 s.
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
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

using namespace vimago;

namespace {

constexpr const char* kPort = "usb:>rec";
constexpr const char* kModel = "Nikon DSC D750";
constexpr int kTurns = 40;        // turns of each side, about a minute
constexpr int kWindowShots = 7;   // shots from the shoot button
constexpr double kAfterShotPauseMs = 600;  // the capture program's pause after the release

QString g_work;     // the working folder, holding ">rec"
QString g_preview;  // the recorded preview JPEG
QByteArray g_previewJpeg;

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The times of one side's turns, in milliseconds.
struct Times {
    std::vector<double> firstDownload, releaseToFile, download, decode, releaseToDecoded;
};
Times g_libraryTimes, g_bareTimes;

QByteArray workFile(const char* name)
{
    return QFile::encodeName(QDir(g_work).filePath(QString::fromLatin1(name)));
}

// ---- the library, through its exported calls ----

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
    for (EdsBaseRef item : g_items.items)
        eds().EdsRelease(item);
    g_items.items.clear();
    lk.unlock();
    if (eds().EdsSendCommand(camera, kEdsCameraCommand_TakePicture, 0))
        return nullptr;
    lk.lock();
    if (!g_items.changed.wait_for(lk, std::chrono::minutes(2), [] { return !g_items.items.empty(); }))
        return nullptr;
    EdsBaseRef item = g_items.items.back();
    g_items.items.pop_back();
    return item;
}

// The picture into the file, then deleted from the camera, as the capture program downloads.
bool download(EdsBaseRef item, const char* name)
{
    EdsDirectoryItemInfo info{};
    EdsStreamRef stream = nullptr;
    const QByteArray path = workFile(name);
    bool ok = !eds().EdsGetDirectoryItemInfo(item, &info)
        && !eds().EdsCreateFileStream(path.constData(), kEdsFileCreateDisposition_CreateAlways,
                                      kEdsAccess_ReadWrite, &stream)
        && !eds().EdsDownload(item, info.size, stream);
    if (stream)
        eds().EdsRelease(stream);  // the file closed
    ok = ok && !eds().EdsDownloadComplete(item);
    eds().EdsRelease(item);
    return ok;
}

// ---- the bare libgphoto2 program ----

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

    // Releases and waits for the new picture's event: a blocking wait only while libgphoto2
    // holds no event, what it holds taken without a wait.
    bool release(Camera* camera, CameraFilePath* path)
    {
        if (gp_camera_trigger_capture(camera, context) < GP_OK)
            return false;
        bool held = false;
        for (int waits = 0; waits < 240; ++waits) {
            CameraEventType type = GP_EVENT_UNKNOWN;
            void* data = nullptr;
            if (gp_camera_wait_for_event(camera, held ? 0 : 1000, &type, &data, context) < GP_OK)
                return false;
            const bool added = type == GP_EVENT_FILE_ADDED && data;
            if (added)
                *path = *static_cast<CameraFilePath*>(data);
            std::free(data);
            if (added)
                return true;
            held = type != GP_EVENT_TIMEOUT;
        }
        return false;
    }

    // The picture straight into the file, then deleted from the camera.
    bool download(Camera* camera, const CameraFilePath& path, const char* name)
    {
        const int fd = ::open(workFile(name).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        CameraFile* file = nullptr;
        if (gp_file_new_from_fd(&file, fd) < GP_OK) {
            ::close(fd);
            return false;
        }
        const bool ok =
            gp_camera_file_get(camera, path.folder, path.name, GP_FILE_TYPE_NORMAL, file, context) >= GP_OK;
        gp_file_unref(file);  // closes the file
        return ok && gp_camera_file_delete(camera, path.folder, path.name, context) >= GP_OK;
    }
};

Bare* g_bare = nullptr;

// One turn of the library: a session opened for it, the first shot's download, the second shot
// from its release.
QString libraryTurn()
{
    EdsCameraRef camera = openCamera();
    if (!camera)
        return QStringLiteral("the library did not open the virtual camera");
    QString why;
    EdsBaseRef item = release(camera);
    auto start = Clock::now();
    if (!item || !download(item, "G7.jpg")) {
        why = QStringLiteral("the library's first download failed");
    } else {
        g_libraryTimes.firstDownload.push_back(msSince(start));
        start = Clock::now();
        item = release(camera);
        const auto released = Clock::now();
        if (!item || !download(item, "G7.jpg")) {
            why = QStringLiteral("the library's shot failed");
        } else {
            g_libraryTimes.releaseToFile.push_back(msSince(start));
            g_libraryTimes.download.push_back(msSince(released));
        }
    }
    closeCamera(camera);
    return why;
}

QString bareTurn()
{
    Camera* camera = g_bare->open();
    if (!camera)
        return QStringLiteral("the bare program did not open the virtual camera");
    QString why;
    CameraFilePath path{};
    bool released = g_bare->release(camera, &path);
    auto start = Clock::now();
    if (!released || !g_bare->download(camera, path, "G7bare.jpg")) {
        why = QStringLiteral("the bare program's first download failed");
    } else {
        g_bareTimes.firstDownload.push_back(msSince(start));
        start = Clock::now();
        released = g_bare->release(camera, &path);
        const auto picture = Clock::now();
        if (!released || !g_bare->download(camera, path, "G7bare.jpg")) {
            why = QStringLiteral("the bare program's shot failed");
        } else {
            const double toFile = msSince(start);
            g_bareTimes.releaseToFile.push_back(toFile);
            g_bareTimes.download.push_back(msSince(picture));
            // the decode the capture program gives a camera's photo
            const auto decodeStart = Clock::now();
            const QImage photo = decodeJpegFile(QFile::decodeName(workFile("G7bare.jpg")));
            const double decode = msSince(decodeStart);
            if (photo.isNull())
                why = QStringLiteral("the bare program's picture did not decode");
            g_bareTimes.decode.push_back(decode);
            g_bareTimes.releaseToDecoded.push_back(toFile + decode);
        }
    }
    g_bare->close(camera);
    return why;
}

// The two sides' turns, taking turns; each iteration is one turn of each.
void camera_turns(benchmark::State& state)
{
    for (auto _ : state) {
        QString why = libraryTurn();
        if (why.isEmpty())
            why = bareTurn();
        if (!why.isEmpty()) {
            state.SkipWithError(qPrintable(why));
            return;
        }
    }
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

        // The program's pauses as it ships, the 600 ms after the release too.
        main = std::make_unique<TfrmMain>();
        form = std::make_unique<TFormRemote>(nullptr, nullptr);
        main->CameraSide().SetFormRemote(form.get());
        main->setWindowState(Qt::WindowNoState);  // the clicks go where the window system has it
        main->resize(1280, 1024);
        main->show();  // connects and opens the remote mode
        if (!test::pumpUntil([&] { return main->Form().btnShoot->isEnabled(); }, 180000))
            return QStringLiteral("the main window did not connect: ") + m_boxes.texts().join(QLatin1Char('|'));
        main->Form().FotoView->installEventFilter(&m_paints);
        return QString();
    }

    struct Shot {
        double photoMs = 0;         // from the click to the new photo painted
        double longestGapMs = 0;    // the event loop's longest time without a turn meanwhile
        double downloadGapMs = 0;   // the same while the picture downloaded
        int progressValues = 0;     // progress values shown while it downloaded
        int progressAfter = 0;      // and after it, before the photo
    };

    // A shot as the operator takes it: the shoot button clicked through the main window's
    // window, until the new photo is painted in it. A 1 ms timer marks the event loop's turns;
    // the click's own handling counts as a time without a turn.
    QString shoot(Shot* shot)
    {
        const TEDSDK& session = form->CamRemote->Session();
        // The last shot's download settled; a photo brings the photo's page up, and the
        // operator goes back to the camera's to shoot.
        test::pumpUntil([&] { return main->Form().btnShoot->isEnabled() && session.DownloadState() == 0; }, 60000);
        if (!main->Form().btnCameraControl->isChecked())
            click(main->Form().btnCameraControl);
        QWidget* button = main->Form().btnShoot;
        if (!test::pumpUntil([&] { return button->isVisible() && button->isEnabled(); }, 60000))
            return QStringLiteral("the shoot button is not there");
        const QPoint at = button->mapTo(main.get(), button->rect().center());
        if (!reaches(button, at))
            return QStringLiteral("the shoot button is covered");
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0, longest = 0, longestDownload = 0;
        bool during = false;
        std::set<int> shownDuring, shownAfter;
        QTimer beat;
        beat.setTimerType(Qt::PreciseTimer);
        beat.setInterval(1);
        QObject::connect(&beat, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            const bool downloading = session.DownloadState() != 0;
            longest = std::max(longest, now - last);
            if (downloading || during)  // the wait that ends the download counts too
                longestDownload = std::max(longestDownload, now - last);
            during = downloading;
            last = now;
            const int value = main->Form().ProgressBar->value();
            if (value > 0 && value < 100)
                (downloading ? shownDuring : shownAfter).insert(value);
        });
        main->PhotoArea().PhotoReceived = false;
        main->Form().ProgressBar->setValue(0);
        bool painted = false;
        m_paints.paint = [&] { painted = painted || main->PhotoArea().PhotoReceived; };
        beat.start();
        const qint64 clicked = clock.nsecsElapsed();
        last = clicked;
        QTest::mouseClick(main->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        // The condition is looked at after each turn: a paint seen has ended.
        const bool shown = test::pumpUntil([&] { return painted; }, 180000);
        const qint64 end = clock.nsecsElapsed();
        beat.stop();
        m_paints.paint = nullptr;
        longest = std::max(longest, end - last);
        shot->photoMs = double(end - clicked) / 1e6;
        shot->longestGapMs = double(longest) / 1e6;
        shot->downloadGapMs = double(longestDownload) / 1e6;
        shot->progressValues = int(shownDuring.size());
        shot->progressAfter = int(shownAfter.size());
        if (shown)
            return QString();
        return main->PhotoArea().PhotoReceived ? QStringLiteral("the photo was not painted in the main window")
                                               : QStringLiteral("the shot did not reach the main window");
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
    // Whether a click at the main window's point reaches `widget`.
    bool reaches(const QWidget* widget, QPoint at) const
    {
        const QWidget* under = main->childAt(at);
        return under && (under == widget || widget->isAncestorOf(under));
    }
    // A click on `widget` through the main window's window, as the operator's.
    void click(const QWidget* widget)
    {
        const QPoint at = widget->mapTo(main.get(), widget->rect().center());
        if (reaches(widget, at))
            QTest::mouseClick(main->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    }
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
    // Sees the photo widget's paints.
    struct Paints : QObject {
        std::function<void()> paint;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Paint && paint)
                paint();
            return QObject::eventFilter(o, e);
        }
    } m_paints;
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
    // The virtual camera records what passes into "rec": 20 MB a shot written to disk would
    // only add the disk's own times to both sides.
    QFile::link(QStringLiteral("/dev/null"), g_work + QStringLiteral("/rec"));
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
    benchmark::RegisterBenchmark("camera_turns", camera_turns)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(kTurns);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    eds().EdsTerminateSDK();
    FreeCameraLibrary();

    // The capture program's windows, which bind the library themselves: shots, then the live view.
    benchmark::ClearRegisteredBenchmarks();
    LiveWindows windows;
    QString why = windows.open();
    std::vector<LiveWindows::Shot> shots;
    for (int n = 0; n < kWindowShots && why.isEmpty(); ++n) {
        LiveWindows::Shot shot;
        why = windows.shoot(&shot);
        if (why.isEmpty())
            shots.push_back(shot);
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

    // The goals, of the medians measured above.
    const auto of = [](const std::vector<LiveWindows::Shot>& all, auto field) {
        std::vector<double> v;
        for (const LiveWindows::Shot& shot : all)
            v.push_back(double(shot.*field));
        return v;
    };
    std::printf("\nthe camera: medians of %zu turns of each side, taking turns; the windows: of %zu shots\n",
                std::min(g_libraryTimes.releaseToFile.size(), g_bareTimes.releaseToFile.size()), shots.size());
    std::printf("%-44s %10s %10s %7s %7s\n", "", "measured", "reference", "ratio", "goal");
    const auto goal = [](const char* what, const std::vector<double>& ours, double reference, double limit) {
        if (ours.empty() || reference <= 0)
            return;
        const double measured = median(ours), ratio = measured / reference;
        std::printf("%-44s %7.1f ms %7.1f ms %7.3f %4s%.2f  %s\n", what, measured, reference, ratio, "<= ",
                    limit, ratio <= limit ? "met" : "MISSED");
    };
    goal("release -> file on disk (library / bare)", g_libraryTimes.releaseToFile, median(g_bareTimes.releaseToFile), 1.05);
    goal("20 MB download, not the first", g_libraryTimes.download, median(g_bareTimes.download), 1.05);
    goal("first download of a session", g_libraryTimes.firstDownload, median(g_bareTimes.firstDownload), 1.1);
    if (!g_bareTimes.releaseToDecoded.empty())
        goal("click -> photo shown (window / bare + 600 ms)", of(shots, &LiveWindows::Shot::photoMs),
             median(g_bareTimes.releaseToDecoded) + kAfterShotPauseMs, 1.15);
    if (!shots.empty()) {
        const std::vector<double> gaps = of(shots, &LiveWindows::Shot::longestGapMs);
        const double gap = median(gaps);
        std::printf("%-44s %7.1f ms %10s %7s %4s%.0f ms  %s\n", "event loop's longest gap, click -> photo", gap,
                    "", "", "<= ", 100.0, gap <= 100 ? "met" : "MISSED");
        std::printf("  the worst shot's %.1f ms; while the picture downloaded %.1f ms (median)\n",
                    *std::max_element(gaps.begin(), gaps.end()),
                    median(of(shots, &LiveWindows::Shot::downloadGapMs)));
        const double values = median(of(shots, &LiveWindows::Shot::progressValues));
        std::printf("%-44s %7.0f %10s %10s %4s%d     %s\n", "progress values shown, download", values, "", "",
                    ">= ", 3, values >= 3 ? "met" : "MISSED");
        std::printf("  and after it, before the photo %.0f (median)\n",
                    median(of(shots, &LiveWindows::Shot::progressAfter)));
    }
    // Each side's median and spread, to see a wait that only some shots pay, and the median of
    // the turns' own ratios.
    const auto spread = [](const char* what, const std::vector<double>& library, const std::vector<double>& bare) {
        if (library.empty() || bare.empty())
            return;
        const auto [lmin, lmax] = std::minmax_element(library.begin(), library.end());
        const auto [bmin, bmax] = std::minmax_element(bare.begin(), bare.end());
        // each library turn against the bare turn after it, which shares its machine's load
        std::vector<double> pairs;
        for (size_t i = 0; i < std::min(library.size(), bare.size()); ++i)
            pairs.push_back(library[i] / bare[i]);
        std::printf("  %-22s library %6.1f ms (%3.0f-%3.0f), bare %6.1f ms (%3.0f-%3.0f), turn by turn %.3f\n", what,
                    median(library), *lmin, *lmax, median(bare), *bmin, *bmax, median(pairs));
    };
    spread("release -> file", g_libraryTimes.releaseToFile, g_bareTimes.releaseToFile);
    spread("20 MB download", g_libraryTimes.download, g_bareTimes.download);
    spread("first download", g_libraryTimes.firstDownload, g_bareTimes.firstDownload);
    if (!g_bareTimes.decode.empty())
        std::printf("  %-22s bare    %6.1f ms\n", "the picture's decode", median(g_bareTimes.decode));
    if (!shots.empty()) {
        const std::vector<double> photo = of(shots, &LiveWindows::Shot::photoMs);
        const auto [pmin, pmax] = std::minmax_element(photo.begin(), photo.end());
        std::printf("  %-22s window  %6.1f ms (%3.0f-%3.0f)\n", "click -> photo shown", median(photo), *pmin, *pmax);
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
