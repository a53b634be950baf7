#pragma once
// What the parts of the camera benchmark (bench/gphoto2.cpp) share: the working folder, the
// sides' times, the bare libgphoto2 program and the capture program's windows.
#include "camera/binding/cameralibrary.h"
#include "camera/remotewindow/formremote.h"
#include "capture/mainwindow/frmmain.h"
#include "platform/messages.h"

#include <benchmark/benchmark.h>
#include <gphoto2/gphoto2.h>

#include <QByteArray>
#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

using namespace vimago;

namespace gphoto2bench {

constexpr const char* kPort = "usb:>rec";
constexpr const char* kModel = "Nikon DSC D750";
constexpr int kTurns = 40;        // turns of each side, about a minute
constexpr int kWindowShots = 7;   // shots from the shoot button
constexpr double kAfterShotPauseMs = 600;  // the capture program's pause after the release

extern QString g_work;     // the working folder, holding ">rec"
extern QString g_preview;  // the recorded preview JPEG
extern QByteArray g_previewJpeg;

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start);
double median(std::vector<double> v);

// The times of one side's turns, in milliseconds.
struct Times {
    std::vector<double> firstDownload, releaseToFile, download, decode, releaseToDecoded;
};
extern Times g_libraryTimes, g_bareTimes;

QByteArray workFile(const char* name);

// ---- the library, through its exported calls (library.cpp) ----

// One turn of the library: a session opened for it, the first shot's download, the second shot
// from its release.
QString libraryTurn();

// ---- the bare libgphoto2 program (bare.cpp) ----

struct Bare {
    GPContext* context = nullptr;
    GPPortInfoList* ports = nullptr;
    CameraAbilitiesList* abilities = nullptr;

    bool start();
    ~Bare();

    // Connected, the pictures saved to the computer only ("Internal RAM").
    Camera* open();
    void close(Camera* camera);

    // Releases and waits for the new picture's event: a blocking wait only while libgphoto2
    // holds no event, what it holds taken without a wait.
    bool release(Camera* camera, CameraFilePath* path);

    // The picture straight into the file, then deleted from the camera.
    bool download(Camera* camera, const CameraFilePath& path, const char* name);
};

extern Bare* g_bare;

QString bareTurn();

// ---- the capture program's windows (windows.cpp) ----

// The capture program's main and remote-control windows on the library, in a program folder
// and settings of their own, connected to the virtual camera with the live view running on the
// recorded preview.
class LiveWindows {
public:
    QString open();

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
    QString shoot(Shot* shot);

    struct HeldShot {
        double heldGapMs = 0;   // the event loop's longest time without a turn while the read was held
        double clickMs = 0;     // the second click's own handling, through the window
        double photoMs = 0;     // from the first click to the photo painted, the hold included
        bool shootEnabled = false;  // the shoot button took the second click
    };

    // A shot whose download's read is held at the camera's port (tests/support/portfaults,
    // preloaded) halfway through the picture, and the operator clicks the shoot button again
    // meanwhile; after `holdMs` the read goes on and the photo comes.
    QString shootWhileHeld(HeldShot* shot, int holdMs);

    // A shot at a camera that does not answer: every read at the port held from the click on
    // (the release's, or the look for the camera's events before it), for `holdMs`; then the
    // camera answers and the photo comes. heldGapMs: the event loop's longest time without a
    // turn from the click (its own handling included) to the turn after the hold.
    QString shootUnanswered(HeldShot* shot, int holdMs);

    // The live view on the recorded preview, until its first frame is in the main window.
    QString startLiveView();

    // One frame: the frame timer's tick; false when no new frame reached the live image.
    bool tick();
    // The live image painted as the window shows it.
    void paint();

    QSize shownSize() const;
    EdsCameraRef camera() const;

    ~LiveWindows();

    std::unique_ptr<TfrmMain> main;
    std::unique_ptr<TFormRemote> form;

private:
    // The shoot button shown and free, and where a click reaches it.
    QString shootButtonReady(QPoint* at);
    // Whether a click at the main window's point reaches `widget`.
    bool reaches(const QWidget* widget, QPoint at) const;
    // A click on `widget` through the main window's window, as the operator's.
    void click(const QWidget* widget);
    static void write(const QString& path, const QByteArray& bytes);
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

extern LiveWindows* g_windows;

// ---- the live-view frames and the JPEG decodes beside them (liveview.cpp) ----

void ours_liveview_library(benchmark::State& state);
void ours_liveview_tick(benchmark::State& state);
void ours_liveview_frame(benchmark::State& state);
void ours_liveview_paint(benchmark::State& state);
void bare_jpeg_decode(benchmark::State& state);
void qt_jpeg_decode(benchmark::State& state);

// ---- the pictures (gphoto2bench.cpp) ----

QImage noisePicture(int width, int height);

// A live-view frame as Canon EOS bodies send it.
constexpr int previewWidth = 960, previewHeight = 640;

QImage previewFrame();

}  // namespace gphoto2bench
