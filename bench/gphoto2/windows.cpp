// The camera benchmark's windows: the capture program's main and remote-control windows on the
// tests' build of the library, its shots clicked through the main window and its live view.
#include "bench/gphoto2/gphoto2bench.h"

#include "capture/mainwindow/camerasession.h"
#include "capture/widgets/imagebox.h"
#include "tests/camera/portfaults.h"
#include "tests/capture/mainwindow/remotewindowtest.h"
#include "tests/support/pump.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <set>

namespace gphoto2bench {

namespace {

// The event loop's longest gap between two turns while it is counted, the turn that ends the
// counting included.
class LoopGaps {
public:
    // Uses the caller's clock, so its gaps share a time base with the caller's own stamps; that
    // clock must outlive this object.
    explicit LoopGaps(const QElapsedTimer& clock) : m_clock(clock)
    {
        m_beat.setTimerType(Qt::PreciseTimer);
        m_beat.setInterval(1);
        // A gap counts when counting now or at the previous beat, so the beat that ends a counted
        // stretch still adds its gap. Example: a beat at 10 ms while counting, count(false) at 40
        // ms, the next beat at 55 ms: m_counted is still true, so 45 ms counts, and only then does
        // m_counted turn false.
        QObject::connect(&m_beat, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            if (m_counting || m_counted)
                m_longest = std::max(m_longest, now - m_last);
            m_counted = m_counting;
            m_last = now;
        });
    }
    void start(bool counting)
    {
        m_counting = m_counted = counting;
        // m_last reset so the first gap runs from start, not from an earlier beat.
        m_last = m_clock.nsecsElapsed();
        m_beat.start();
    }
    // Counted from now on (or no longer).
    void count(bool on)
    {
        // Turning counting on restarts the gap from now, so the uncounted time before it is not
        // charged; turning it off leaves m_last for the closing beat.
        if (on)
            m_last = m_clock.nsecsElapsed();
        m_counting = on;
    }
    void stop() { m_beat.stop(); }
    // Nanoseconds to milliseconds.
    double longestMs() const { return double(m_longest) / 1e6; }

private:
    const QElapsedTimer& m_clock;
    QTimer m_beat;
    qint64 m_last = 0, m_longest = 0;
    bool m_counting = false, m_counted = false;
};

}  // namespace

QString LiveWindows::open()
{
    const QString lib = QStringLiteral(VIMAGO_GPHOTO2_DIR "/");
    // The program's own files copied into the temporary program folder; a failed copy is not
    // checked here, only the connect wait below would show it.
    for (const char* name : {"installation.ini", "Polish.ini", "VimagoPrintoutsPL.xml", "Podstawowy.wmf"})
        QFile::copy(lib + QLatin1String(name), m_home.filePath(QLatin1String(name)));
    // Linked rather than copied, each by its resolved path: the tests' build of the camera library
    // from the test folder, and the image library from the library folder.
    QFile::link(QFileInfo(QStringLiteral(VIMAGO_GPHOTO2_TEST_DIR "/") + QLatin1String(kEdsdkFileName))
                    .canonicalFilePath(),
                m_home.filePath(QLatin1String(kEdsdkFileName)));
    QFile::link(QFileInfo(lib + QLatin1String(kEdsImageFileName)).canonicalFilePath(),
                m_home.filePath(QLatin1String(kEdsImageFileName)));
    // Settings written before the window exists, with the photo folder inside m_home.
    write(m_home.filePath(QStringLiteral("vimago.ini")),
          "[Ustawienia]\nLanguage=Polish.ini\nIsCamera=2\nOnlineView=2\nZarvDevice=0\n"
          "OtherFlash=0\nCanonInitSettings=0\nDaneTeleAdresowe=Studio\nPathFoto="
              + QFile::encodeName(m_home.filePath(QStringLiteral("photos/"))) + "\n");
    QDir().mkpath(m_user.filePath(QStringLiteral("config/VuvuviZedavado")));
    // Set before TfrmMain is made, so the program folder and the XDG config and cache folders it
    // reads are the temporary ones.
    qputenv("VIMAGO_HOME", QFile::encodeName(m_home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_user.filePath(QStringLiteral("config"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_user.filePath(QStringLiteral("cache"))));

    // The program's pauses as it ships, the 600 ms after the release too.
    main = std::make_unique<TfrmMain>();
    form = std::make_unique<TFormRemote>(nullptr, nullptr);
    // The remote form is handed to the main window's camera side before show(), since show() is
    // what connects.
    main->CameraSide().SetFormRemote(form.get());
    main->setWindowState(Qt::WindowNoState);  // the clicks go where the window system has it
    main->resize(1280, 1024);
    main->show();  // connects and opens the remote mode
    // An enabled shoot button within 180 s is taken as the connection; on timeout the recorded
    // message boxes' texts give the cause.
    if (!test::pumpUntil([&] { return main->Form().btnShoot->isEnabled(); }, 180000))
        return QStringLiteral("the main window did not connect: ") + m_boxes.texts().join(QLatin1Char('|'));
    // From here on each paint of the photo widget calls m_paints.paint, which the shots set and
    // clear.
    main->Form().FotoView->installEventFilter(&m_paints);
    return QString();
}

QString LiveWindows::shootButtonReady(QPoint* at)
{
    const TEDSDK& session = form->CamRemote->Session();
    // The last shot's download settled; a photo brings the photo's page up, and the
    // operator goes back to the camera's to shoot.
    test::pumpUntil([&] { return main->Form().btnShoot->isEnabled() && session.DownloadState() == 0; }, 60000);
    // The settle wait's result above is ignored; the checks below decide. The camera-control
    // button is clicked only when unchecked, so it is never toggled off.
    if (!main->Form().btnCameraControl->isChecked())
        click(main->Form().btnCameraControl);
    QWidget* button = main->Form().btnShoot;
    if (!test::pumpUntil([&] { return button->isVisible() && button->isEnabled(); }, 60000))
        return QStringLiteral("the shoot button is not there");
    *at = button->mapTo(main.get(), button->rect().center());
    // The point is in main's coordinates, which the clicks use on main's window handle; a covering
    // widget fails here instead of taking the click.
    if (!reaches(button, *at))
        return QStringLiteral("the shoot button is covered");
    return QString();
}

QString LiveWindows::shoot(Shot* shot)
{
    const TEDSDK& session = form->CamRemote->Session();
    QPoint at;
    if (const QString why = shootButtonReady(&at); !why.isEmpty())
        return why;
    QElapsedTimer clock;
    clock.start();
    // Nanosecond stamps from clock; longestDownload takes only gaps while the session downloads,
    // plus the one that ends the download, through during.
    qint64 last = 0, longest = 0, longestDownload = 0;
    bool during = false;
    std::set<int> shownDuring, shownAfter;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    beat.setInterval(1);
    // Each beat marks a loop turn and takes its gap since the last beat; progress values strictly
    // between 0 and 100 go into sets, so a value shown for several turns counts once.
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
    // Reset so only this shot's photo sets PhotoReceived and progress starts from 0.
    main->PhotoArea().PhotoReceived = false;
    main->Form().ProgressBar->setValue(0);
    bool painted = false;
    // Latches: painted turns true at the first paint after the photo arrived and stays true.
    m_paints.paint = [&] { painted = painted || main->PhotoArea().PhotoReceived; };
    beat.start();
    const qint64 clicked = clock.nsecsElapsed();
    // The click's handling runs inside mouseClick without a turn, so it becomes the first gap.
    last = clicked;
    QTest::mouseClick(main->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    // The condition is looked at after each turn: a paint seen has ended.
    const bool shown = test::pumpUntil([&] { return painted; }, 180000);
    const qint64 end = clock.nsecsElapsed();
    beat.stop();
    m_paints.paint = nullptr;
    // The stretch from the last beat to the end is added, since the turn that ends the wait may be
    // followed by no beat.
    longest = std::max(longest, end - last);
    shot->photoMs = double(end - clicked) / 1e6;
    shot->longestGapMs = double(longest) / 1e6;
    shot->downloadGapMs = double(longestDownload) / 1e6;
    shot->progressValues = int(shownDuring.size());
    shot->progressAfter = int(shownAfter.size());
    if (shown)
        return QString();
    // Tells a photo that arrived but was never painted apart from one that never arrived.
    return main->PhotoArea().PhotoReceived ? QStringLiteral("the photo was not painted in the main window")
                                           : QStringLiteral("the shot did not reach the main window");
}

QString LiveWindows::shootWhileHeld(HeldShot* shot, int holdMs)
{
    // Returns at once when the port-fault support is not preloaded.
    if (const QString why = test::PortFaults::missing(); !why.isEmpty())
        return why;
    QPoint at;
    if (const QString why = shootButtonReady(&at); !why.isEmpty())
        return why;
    // The picture's size in the virtual camera's folder named by VCAMERADIR; the hold is armed at
    // half of it, so a 4,000,000-byte picture holds after 2,000,000 bytes.
    const qint64 picture =
        QFileInfo(QFile::decodeName(qgetenv("VCAMERADIR")) + QStringLiteral("/DCIM/100VIMAG/IMG_0001.JPG")).size();
    test::PortFaults faults;
    if (picture <= 0 || !faults.arm("hold", picture / 2))
        return QStringLiteral("the port's fault could not be armed");
    QElapsedTimer clock;
    clock.start();
    LoopGaps gaps(clock);
    main->PhotoArea().PhotoReceived = false;
    bool painted = false;
    m_paints.paint = [&] { painted = painted || main->PhotoArea().PhotoReceived; };
    // Not counting yet: the gaps before the hold are the click's and the release's.
    gaps.start(false);
    const qint64 clicked = clock.nsecsElapsed();
    QTest::mouseClick(main->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    QString why;
    if (test::pumpUntil([&] { return faults.isHeld(); }, 180000)) {
        // Seen at a turn of the loop: the gaps from here on are the hold's.
        gaps.count(true);
        // The second click is timed on its own, with the button's state read just before it, to
        // see whether the window takes shots during the download.
        const qint64 second = clock.nsecsElapsed();
        shot->shootEnabled = main->Form().btnShoot->isEnabled();
        QTest::mouseClick(main->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        shot->clickMs = double(clock.nsecsElapsed() - second) / 1e6;
        // Pumps until holdMs after the second click, not the first; the timeout allows a minute
        // beyond the hold.
        test::pumpUntil([&] { return clock.nsecsElapsed() - second >= qint64(holdMs) * 1000000; }, holdMs + 60000);
        // Counting stops before the read goes on; by LoopGaps' rule the next beat's gap still
        // counts, so the turn that lets the read go is included.
        gaps.count(false);
        faults.clear();
        if (!test::pumpUntil([&] { return painted; }, 180000))
            why = QStringLiteral("the held shot's photo was not painted: ") + m_boxes.texts().join(QLatin1Char('|'));
    } else {
        why = QStringLiteral("no read was held at the port");
    }
    const qint64 end = clock.nsecsElapsed();
    gaps.stop();
    // Cleared again on every path, failed waits included, before the port-fault object goes out of
    // scope.
    faults.clear();
    m_paints.paint = nullptr;
    shot->heldGapMs = gaps.longestMs();
    shot->photoMs = double(end - clicked) / 1e6;
    return why;
}

QString LiveWindows::shootUnanswered(HeldShot* shot, int holdMs)
{
    if (const QString why = test::PortFaults::missing(); !why.isEmpty())
        return why;
    QPoint at;
    if (const QString why = shootButtonReady(&at); !why.isEmpty())
        return why;
    test::PortFaults faults;
    // Armed at 0, so reads are held from the click on.
    if (!faults.arm("hold", 0))
        return QStringLiteral("the port's fault could not be armed");
    QElapsedTimer clock;
    clock.start();
    LoopGaps gaps(clock);
    main->PhotoArea().PhotoReceived = false;
    bool painted = false;
    m_paints.paint = [&] { painted = painted || main->PhotoArea().PhotoReceived; };
    // Counting from the start, so the click's own handling is the first gap.
    gaps.start(true);
    const qint64 clicked = clock.nsecsElapsed();
    QTest::mouseClick(main->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    // With no second click here, clickMs and shootEnabled describe the first click, read right
    // after it.
    shot->clickMs = double(clock.nsecsElapsed() - clicked) / 1e6;
    shot->shootEnabled = main->Form().btnShoot->isEnabled();
    QString why;
    if (test::pumpUntil([&] { return faults.isHeld(); }, 180000)) {
        // Here holdMs runs from the click, unlike shootWhileHeld, where it runs from the second
        // click.
        test::pumpUntil([&] { return clock.nsecsElapsed() - clicked >= qint64(holdMs) * 1000000; }, holdMs + 60000);
        gaps.count(false);
        faults.clear();
        if (!test::pumpUntil([&] { return painted; }, 180000))
            why = QStringLiteral("the photo of the shot at a silent camera was not painted: ")
                + m_boxes.texts().join(QLatin1Char('|'));
    } else {
        why = QStringLiteral("no read was held at the port");
    }
    const qint64 end = clock.nsecsElapsed();
    gaps.stop();
    faults.clear();
    m_paints.paint = nullptr;
    shot->heldGapMs = gaps.longestMs();
    shot->photoMs = double(end - clicked) / 1e6;
    return why;
}

QString LiveWindows::startLiveView()
{
    using Recorded = uint32_t(const char*);
    // Looked up by name in the loaded camera library; a missing symbol or a nonzero return fails.
    auto* recorded = reinterpret_cast<Recorded*>(cameraLibrarySymbol("VimagoGp2_RecordedPreview"));
    if (!recorded || recorded(QFile::encodeName(g_preview).constData()))
        return QStringLiteral("no recorded preview");
    // Cleared first so a non-null picture below can only be a new live frame.
    main->Form().Image->setPicture(QImage());
    main->Form().BtnVideo->setChecked(true);
    // The button is checked and its handler called directly rather than clicked.
    main->CameraSide().BtnVideoClick();
    if (!test::pumpUntil([&] { return !main->Form().Image->Picture().isNull(); }, 180000))
        return QStringLiteral("no live-view frame reached the main window: ")
            + m_boxes.texts().join(QLatin1Char('|'));
    // The frames come from the body's start on; the start's last steps follow as camera jobs.
    if (!test::pumpUntil([&] { return main->CameraSide().Camera().LiveViewRunning() && !cameraJobRunning(); },
                         180000))
        return QStringLiteral("the live view's start did not end");
    return QString();
}

bool LiveWindows::tick()
{
    // A new frame set into the image changes its cache key, so equal keys mean the timer's tick
    // brought nothing.
    const qint64 before = main->Form().Image->Picture().cacheKey();
    form->CamRemote->TimerEOSViewfinderTimer();
    return main->Form().Image->Picture().cacheKey() != before;
}

void LiveWindows::paint()
{
    // repaint() paints at once rather than queueing an update, so the benchmark times the paint
    // itself.
    main->Form().Image->repaint();
}

QSize LiveWindows::shownSize() const
{
    return main->Form().Image->size();
}

EdsCameraRef LiveWindows::camera() const
{
    return form->CamRemote->Session().Camera();
}

LiveWindows::~LiveWindows()
{
    // The windows are closed through the tests' helper; the temporary folders, as members, are
    // removed only after this body.
    test::closeRemoteAndMain(form, main);
}

bool LiveWindows::reaches(const QWidget* widget, QPoint at) const
{
    // childAt gives the deepest widget at the point; it reaches the target when it is the target
    // or inside it.
    const QWidget* under = main->childAt(at);
    return under && (under == widget || widget->isAncestorOf(under));
}

void LiveWindows::click(const QWidget* widget)
{
    // The click is skipped when the widget is covered or its centre lies outside main.
    const QPoint at = widget->mapTo(main.get(), widget->rect().center());
    if (reaches(widget, at))
        QTest::mouseClick(main->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
}

void LiveWindows::write(const QString& path, const QByteArray& bytes)
{
    // Open and write failures are ignored.
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// Stays null when the windows did not open; the live-view benchmarks then skip with an error.
LiveWindows* g_windows = nullptr;

}  // namespace gphoto2bench
