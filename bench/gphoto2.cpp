// Speed of the camera library for real cameras (libgphoto2) beside a bare libgphoto2 program in
// the same process, both driving libgphoto2's virtual camera (scripts/vusb-camera; the folder in
// VIMAGO_VUSB_DIR, else the build folder's vusb-camera), whose pictures folder is here one of the
// benchmark's own holding a 20 MB JPEG.
//
// The bare program shoots as fast as libgphoto2 lets a program: gp_camera_trigger_capture,
// gp_camera_wait_for_event until GP_EVENT_FILE_ADDED, gp_camera_file_get straight into the file
// (gp_file_new_from_fd), fsync (the picture on the disk before the camera's copy goes, as the
// library keeps it), gp_camera_file_delete. libgphoto2's PTP driver looks for the camera's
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
//   - a shot whose download's read is held at the camera's port halfway through the picture (the
//     port faults of tests/support/portfaults, which the benchmark preloads as ctest preloads them
//     into the suites ...AtThePort: it starts itself again with them when they are not), and the
//     shoot button clicked again meanwhile: the event loop's longest gap while the read is held,
//     beside the longest gap of the ordinary shots of the same run;
//   - a shot at a camera that does not answer: every read at the port held for 2 s from the click
//     on, the release's among them; the event loop's longest gap from the click (its handling
//     included) to the end of the silence, which the photo then follows;
// The camera's steps run on the library a studio installs; the windows on the tests' build of
// it, whose recorded preview gives the virtual camera a live view. The virtual camera keeps one
// event queue for all its sessions, so only one side's session is ever open. None of this runs
// in the project's checks (scripts/test builds the benchmarks, runs none): a run takes about
// 90 s.
//
// The parts, in bench/gphoto2/: the library side (library.cpp), the bare program (bare.cpp), the
// capture program's windows and their shots (windows.cpp), the live-view frames (liveview.cpp).
#include "bench/gphoto2/gphoto2bench.h"
#include "bench/ratioreporter.h"
#include "picture/jpegcodec.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <dlfcn.h>
#include <unistd.h>

namespace gphoto2bench {
namespace {

constexpr int kHeldMs = 2000;  // how long a held shot's read waits at the port
constexpr int kHeldShots = 3;

// The port's faults preloaded: the benchmark starts itself again with them where it can.
void preloadPortFaults(char** argv)
{
    const char* const shim = VIMAGO_PORT_FAULTS_LIBRARY;
    if (!*shim || dlsym(RTLD_DEFAULT, "vimago_port_faults_loaded") || std::getenv("VIMAGO_BENCH_PRELOADED")
        || access(shim, R_OK) != 0)
        return;
    const char* before = std::getenv("LD_PRELOAD");
    const QByteArray preload = before && *before ? QByteArray(shim) + ':' + before : QByteArray(shim);
    setenv("LD_PRELOAD", preload.constData(), 1);
    setenv("VIMAGO_BENCH_PRELOADED", "1", 1);
    execv("/proc/self/exe", argv);
    std::fprintf(stderr, "could not start again with the port's faults preloaded\n");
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

}  // namespace
}  // namespace gphoto2bench

using namespace gphoto2bench;

int main(int argc, char** argv)
{
    preloadPortFaults(argv);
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
    std::vector<LiveWindows::HeldShot> helds;
    QString heldWhy = why;
    for (int n = 0; n < kHeldShots && heldWhy.isEmpty(); ++n) {
        LiveWindows::HeldShot held;
        heldWhy = windows.shootWhileHeld(&held, kHeldMs);
        if (heldWhy.isEmpty())
            helds.push_back(held);
    }
    if (!heldWhy.isEmpty())
        std::fprintf(stderr, "the held shot: %s\n", qPrintable(heldWhy));
    std::vector<LiveWindows::HeldShot> silents;
    QString silentWhy = why;
    for (int n = 0; n < kHeldShots && silentWhy.isEmpty(); ++n) {
        LiveWindows::HeldShot silent;
        silentWhy = windows.shootUnanswered(&silent, kHeldMs);
        if (silentWhy.isEmpty())
            silents.push_back(silent);
    }
    if (!silentWhy.isEmpty())
        std::fprintf(stderr, "the shot at a silent camera: %s\n", qPrintable(silentWhy));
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
    const auto of = [](const auto& all, auto field) {
        std::vector<double> v;
        for (const auto& shot : all)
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
        // The reference: the same run's ordinary shots' longest gap.
        if (!helds.empty()) {
            const double heldGap = median(of(helds, &LiveWindows::HeldShot::heldGapMs));
            std::printf("%-44s %7.1f ms %7.1f ms %7.3f %4s%.0f ms  %s\n", "event loop's longest gap, read held + click",
                        heldGap, gap, gap > 0 ? heldGap / gap : 0.0, "<= ", 100.0, heldGap <= 100 ? "met" : "MISSED");
        }
        if (!silents.empty()) {
            const double silentGap = median(of(silents, &LiveWindows::HeldShot::heldGapMs));
            std::printf("%-44s %7.1f ms %7.1f ms %7.3f %4s%.0f ms  %s\n", "event loop's longest gap, silent camera",
                        silentGap, gap, gap > 0 ? silentGap / gap : 0.0, "<= ", 100.0,
                        silentGap <= 100 ? "met" : "MISSED");
        }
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
    if (!helds.empty()) {
        const std::vector<double> gaps = of(helds, &LiveWindows::HeldShot::heldGapMs);
        std::printf("  %-22s window  %6.1f ms (median of %zu), the read held %d ms; the worst hold's gap %.1f ms;"
                    " the second click's handling %.1f ms (the shoot button %s)\n",
                    "held shot -> photo", median(of(helds, &LiveWindows::HeldShot::photoMs)), helds.size(), kHeldMs,
                    *std::max_element(gaps.begin(), gaps.end()), median(of(helds, &LiveWindows::HeldShot::clickMs)),
                    helds.front().shootEnabled ? "on" : "off");
    }
    if (!silents.empty()) {
        const std::vector<double> gaps = of(silents, &LiveWindows::HeldShot::heldGapMs);
        std::printf("  %-22s window  %6.1f ms (median of %zu), every read held %d ms from the click; the worst"
                    " gap %.1f ms; the click's handling %.1f ms (the shoot button then %s)\n",
                    "silent shot -> photo", median(of(silents, &LiveWindows::HeldShot::photoMs)), silents.size(),
                    kHeldMs, *std::max_element(gaps.begin(), gaps.end()),
                    median(of(silents, &LiveWindows::HeldShot::clickMs)), silents.front().shootEnabled ? "on" : "off");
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
