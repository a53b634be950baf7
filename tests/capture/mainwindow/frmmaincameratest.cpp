/*
 * Runs the main window offscreen against the simulated camera and the real remote-control window,
 * with helpers for the message worker's pauses and its boxes. startWindow writes the program's
 * settings and installation files, starts the session, builds the main window and the remote form
 * and links them. showWindow, startShownWindow and startLiveView build on startWindow. TearDown
 * closes both windows before the session ends. MessageLooks lets a test release the message worker
 * one look at a time and count its pauses. The timer helpers are parented to the main window, so
 * they tick from its event loop and end with it.
 */
#include "tests/capture/mainwindow/frmmaincameratest.h"

#include "capture/mainwindow/camerasession.h"
#include "capture/mainwindow/frmmain_camera.h"
#include "tests/capture/mainwindow/remotewindowtest.h"
#include "tests/support/windowpointer.h"

#include <QApplication>
#include <QtTest/QTest>
#include <QWindow>
#include <QMessageBox>
#include <QCheckBox>
#include <QFile>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <thread>

namespace vimago::test {

void MessageLooks::sleep(std::chrono::milliseconds)
{
    // Every call counts as a pause begun, even one that returns at once; the requested duration is
    // ignored.
    std::unique_lock<std::mutex> lock(m_lock);
    ++m_pausesBegun;
    // Blocks until wake() has been called or a look is banked, so one look() lets exactly one
    // sleep return.
    m_changed.wait(lock, [&] { return m_awake || m_looks > 0; });
    // A banked look is spent. After wake() later sleeps return at once, but they still use up any
    // looks that remain.
    if (m_looks > 0)
        --m_looks;
}

void MessageLooks::wake()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Stays set for good, so the worker never blocks again once the window has ended.
    m_awake = true;
    m_changed.notify_all();
}

int MessageLooks::pausesBegun()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_pausesBegun;
}

void MessageLooks::look()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Banked rather than signalled only: a look given before the worker reaches its pause still
    // lets its next sleep return.
    ++m_looks;
    m_changed.notify_all();
}

// Polls every 5 ms for a shown, exposed QMessageBox as the active modal widget and answers each
// box it finds. openDuring is taken from the first box only, while text ends up holding the last
// box's text. The function returns once at least one box is answered and no modal widget is left,
// and the local timer stops with it.
BoxAnswer answerTheBox(QObject* context, bool click, const std::function<bool()>& during)
{
    BoxAnswer a;
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, context, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || !box->windowHandle() || !box->windowHandle()->isExposed())
            return;
        if (a.answers++ == 0)
            a.openDuring = during();
        a.text = box->text();
        if (click)
            clickOn(box->buttons().front());
        else
            QTest::keyClick(box->windowHandle(), Qt::Key_Return);
        // True only if the box is already hidden straight after the answer and `during` then
        // holds.
        a.closedDuring = !box->isVisible() && during();
    });
    answer.start();
    EXPECT_TRUE(pumpUntil([&] { return a.answers > 0 && !QApplication::activeModalWidget(); }));
    return a;
}

void MainWindowCamera::startWindow(const QByteArray& settings, const QByteArray& script)
{
    // The test's own keys first: the first of two equal keys counts.
    folder.write(QStringLiteral("vimago.ini"),
                 "[Ustawienia]\n" + settings
                     + "IsCamera=2\nOnlineView=2\nZarvDevice=0\nOtherFlash=0\n"
                       "CanonInitSettings=0\nDaneTeleAdresowe=Studio\nPathFoto="
                     + QFile::encodeName(folder.file(QStringLiteral("photos/"))) + "\n");
    // The data module's cipher needs the installation's key text.
    folder.write(QStringLiteral("installation.ini"),
                 readFile(sourceDataFile(QStringLiteral("installation.ini"))));
    // The library start is skipped here when libraryLeftToTheWindow is set, because the flag is
    // passed negated.
    start(script, !libraryLeftToTheWindow);
    main = std::make_unique<TfrmMain>();
    // Camera pauses are recorded in `pauses` instead of being waited.
    main->CameraSide().CameraPause = [this](int ms) { pauses.push_back(ms); };
    WindowServicesSetup setup;
    // A new MessageLooks for each window; letTheMessageThreadLook releases the latest one, and the
    // vector, declared before the windows, outlives them.
    if (heldMessagePauses) {
        messagePauses.push_back(std::make_unique<MessageLooks>());
        setup.sleeper = messagePauses.back().get();
    }
    form = std::make_unique<TFormRemote>(nullptr, nullptr, setup);
    // The session's waits return at once.
    form->CamRemote->Session().SetWaitFunction([](int) {});
    form->CheckBoxProbeRemoteParameters->setChecked(false);
    main->CameraSide().SetFormRemote(form.get());
}

void MainWindowCamera::TearDown()
{
    // Both windows close before the session's own teardown.
    vimago::test::closeRemoteAndMain(form, main);
    CameraSession::TearDown();
}

void MainWindowCamera::startShownWindow()
{
    showWindow();
    ASSERT_TRUE(pumpUntil([&] { return main->CameraSide().Camera().LiveViewRunning(); }));
}

void MainWindowCamera::showWindow(const QByteArray& script, const QByteArray& settings)
{
    for (const char* name : {"Polish.ini", "VimagoPrintoutsPL.xml", "Podstawowy.wmf"})
        folder.write(QString::fromLatin1(name), readFile(sourceDataFile(QString::fromLatin1(name))));
    startWindow("Language=Polish.ini\n" + settings, script);
    // Not maximised: the test screen is smaller than the window the tests lay out, and the
    // clicks go where the window system has the window.
    main->setWindowState(Qt::WindowNoState);
    main->resize(1280, 1024);
    main->show();
}

void MainWindowCamera::startLiveView()
{
    main->CameraSide().InitCamera(true);
    ASSERT_TRUE(waitForCameraJobs());
    ASSERT_TRUE(form->RemoteProcessStarted);
    main->Form().BtnVideo->setChecked(true);
    main->CameraSide().BtnVideoClick();
    // Its steps are camera jobs, each from the event loop.
    ASSERT_TRUE(pumpUntil([&] { return main->CameraSide().Camera().LiveViewRunning(); }));
    ASSERT_TRUE(waitForCameraJobs());
}

uint32_t MainWindowCamera::cameraWordOf(EdsPropertyID id)
{
    uint32_t v = 0;
    const EdsCameraRef camera = form->CamRemote->Session().Camera();
    // Reads the property's 4 bytes, and the call must return 0. If the read fails, v stays 0.
    EXPECT_EQ(besideTheWindow([&] { return eds().EdsGetPropertyData(camera, id, 0, 4, &v); }), 0u);
    return v;
}

void MainWindowCamera::duringHeldDownload(std::vector<Step> steps)
{
    // Ticks every 1 ms and does nothing while no download is held or while a step is still
    // running. Each tick runs steps in order until one whose condition is false, then carries on
    // from that step on a later tick. Example: with three steps whose first two conditions hold,
    // next becomes 2 and the third waits for a later tick. When every step has run, the timer
    // stops and the download is released with holdDownloads(-1). An empty list releases the first
    // held download at once.
    auto* look = new QTimer(main.get());
    look->setInterval(1);
    // Shared pointers keep the position and the busy mark alive across copies of the lambda.
    auto next = std::make_shared<size_t>(0);
    auto busy = std::make_shared<bool>(false);
    QObject::connect(look, &QTimer::timeout, look, [this, look, steps, next, busy] {
        if (*busy || heldDownloads() == 0)
            return;
        *busy = true;
        while (*next < steps.size() && steps[*next].first())
            steps[(*next)++].second();
        *busy = false;
        if (*next == steps.size()) {
            look->stop();
            holdDownloads(-1);
        }
    });
    look->start();
}

void MainWindowCamera::closeModals()
{
    auto* look = new QTimer(main.get());
    look->setInterval(1);
    // Records the class name of each modal it meets and closes it, on every tick until the main
    // window goes.
    QObject::connect(look, &QTimer::timeout, look, [this] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modals.push_back(QString::fromLatin1(modal->metaObject()->className()));
            modal->close();
        }
    });
    look->start();
}

void MainWindowCamera::clickShoot()
{
    // Cleared first, so a later wait sees only this shot's photo.
    main->PhotoArea().PhotoReceived = false;
    if (!main->Form().btnCameraControl->isChecked())
        clickOn(main->Form().btnCameraControl);
    ASSERT_TRUE(pumpUntil([&] { return main->Form().btnShoot->isEnabled(); }));
    clickOn(main->Form().btnShoot);
}

void MainWindowCamera::shootThroughTheWindow()
{
    // clickShoot's ASSERTs return only from clickShoot, so their failure has to be checked here.
    ASSERT_NO_FATAL_FAILURE(clickShoot());
    ASSERT_TRUE(pumpUntil([&] { return main->PhotoArea().PhotoReceived; }, 20000));
}

void MainWindowCamera::letTheLoopTurn()
{
    bool turned = false;
    // Queued behind everything posted before it, so `turned` becomes true only after those events
    // have run.
    QTimer::singleShot(0, main.get(), [&] { turned = true; });
    ASSERT_TRUE(pumpUntil([&] { return turned; }));
}

std::vector<std::string> MainWindowCamera::callsSince(const std::string& first)
{
    const std::vector<std::string> all = log();
    const auto from = std::find_if(all.begin(), all.end(),
                                   [&](const std::string& l) { return l.rfind(first, 0) == 0; });
    return std::vector<std::string>(from, all.end());
}

bool MainWindowCamera::inShotPause()
{
    // The release was the camera's last call, and its pause (a camera job) still runs.
    const std::vector<std::string> since = callsSince("EdsSendCommand 0x0 ");
    const auto made = std::count_if(since.begin(), since.end(),
                                    [](const std::string& c) { return c.rfind("Eds", 0) == 0; });
    // Exactly one Eds call means the release itself. With no release logged the count is 0 and the
    // result is false.
    return made == 1 && cameraJobRunning();
}

}  // namespace vimago::test
