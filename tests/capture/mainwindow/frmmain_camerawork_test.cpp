// Camera work the operator starts besides the shot runs as camera jobs: the connection, the
// disconnection, and a setting written while the live view runs. A body slow to answer leaves the window taking
// input, and a box that comes up meanwhile is an ordinary box.
#include "tests/capture/mainwindow/frmmaincameratest.h"

#include "camera/remotewindow/shootingparams.h"
#include "camera/support/camerajobs.h"
#include "capture/mainwindow/camerasession.h"
#include "capture/mainwindow/frmmain_camera.h"
#include "common/widgetmessages.h"
#include "tests/support/windowpointer.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QThread>
#include <QWindow>
#include <QtTest/QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace vimago::test {
namespace {

class MainWindowCameraWork : public MainWindowCamera {
protected:
    // While the calls of `call` are held by the body: the window turns, and a camera event's box
    // closes with the first Enter (or click on its button) while the call still waits. Then
    // the body answers.
    void boxWhileHeld(const char* call, bool click, const std::function<void()>& operatorStep)
    {
        holdCalls(call);
        auto lift = qScopeGuard([this] { holdCalls(nullptr); });  // a failed step goes on
        operatorStep();
        ASSERT_TRUE(pumpUntil([&] { return heldCalls() > 0; }));
        ASSERT_NO_FATAL_FAILURE(letTheLoopTurn());
        ASSERT_EQ(inject(kEdsStateEvent_CaptureError, 0), 0u);
        const BoxAnswer a = answerTheBox(main.get(), click, [&] { return heldCalls() > 0; });
        EXPECT_EQ(a.answers, 1) << a.text.toStdString();
        EXPECT_TRUE(a.text.startsWith(QStringLiteral("Camera event-"))) << a.text.toStdString();
        EXPECT_TRUE(a.closedDuring) << "closed while the body held " << call;
        holdCalls(nullptr);
        lift.dismiss();
        ASSERT_TRUE(waitForCameraJobs());
    }
};

// The body holds its session's opening while the operator connects it (the connect button,
// released and pressed again through the window); the connect button is off meanwhile. Then
// the connection ends and the window takes the next shot.
TEST_F(MainWindowCameraWork, BoxDuringAConnectionTakesTheFirstKeyOrClick)
{
    for (const bool click : {false, true}) {
        SCOPED_TRACE(click ? "a click on its button" : "Enter");
        WidgetMessages realBoxes;
        ScopedMessageService real(&realBoxes);
        startShownWindow();
        ASSERT_TRUE(waitForCameraJobs());
        clickOn(main->Form().btnInitCamera);  // released: disconnected a second later
        ASSERT_TRUE(pumpUntil([&] { return !form->RemoteProcessStarted && !cameraJobRunning(); }));

        boxWhileHeld("EdsOpenSession", click, [&] {
            clickOn(main->Form().btnInitCamera);  // pressed: connect
            ASSERT_TRUE(pumpUntil([&] { return heldCalls() > 0; }));
            EXPECT_FALSE(form->RemoteProcessStarted);
            EXPECT_FALSE(main->Form().btnInitCamera->isEnabled()) << "no second connection meanwhile";
        });
        EXPECT_TRUE(form->RemoteProcessStarted);
        EXPECT_TRUE(main->Form().btnInitCamera->isChecked());
        shootThroughTheWindow();
        ASSERT_TRUE(waitForCameraJobs());
        TearDown();
    }
}

// The body holds its session's close when the operator releases the connect button: the
// window turns meanwhile; then the camera is disconnected, and connected again it shoots.
TEST_F(MainWindowCameraWork, BoxDuringADisconnectionTakesTheFirstKeyOrClick)
{
    for (const bool click : {false, true}) {
        SCOPED_TRACE(click ? "a click on its button" : "Enter");
        WidgetMessages realBoxes;
        ScopedMessageService real(&realBoxes);
        startShownWindow();
        ASSERT_TRUE(waitForCameraJobs());
        boxWhileHeld("EdsCloseSession", click, [&] {
            clickOn(main->Form().btnInitCamera);  // released: disconnected a second later
        });
        EXPECT_FALSE(form->CameraConnected);
        EXPECT_FALSE(form->SDKStarted);
        EXPECT_FALSE(main->Form().btnInitCamera->isChecked());
        EXPECT_EQ(main->CameraSide().CameraReady, 0);
        clickOn(main->Form().btnInitCamera);  // pressed: connect
        ASSERT_TRUE(pumpUntil([&] { return form->RemoteProcessStarted && !cameraJobRunning(); }));
        shootThroughTheWindow();
        ASSERT_TRUE(waitForCameraJobs());
        TearDown();
    }
}

// The light slider moved through the window while the live view runs (a studio flash with
// the view's brightness control): the body takes no setting while it streams, so the live view
// stops, the value is written and the live view starts again, while the body holds its writes.
// Then the body has the new value, the live view runs, and the window shoots.
TEST_F(MainWindowCameraWork, BoxDuringASettingWrittenUnderTheLiveViewTakesTheFirstKeyOrClick)
{
    for (const bool click : {false, true}) {
        SCOPED_TRACE(click ? "a click on its button" : "Enter");
        WidgetMessages realBoxes;
        ScopedMessageService real(&realBoxes);
        showWindow(kOneBody, "ZarvDevice=1\nZarvLEDDevice=1\nViewControl=1\n");
        ASSERT_TRUE(pumpUntil([&] { return main->CameraSide().Camera().LiveViewRunning(); }));
        ASSERT_TRUE(waitForCameraJobs());
        if (!main->Form().btnCameraControl->isChecked())
            clickOn(main->Form().btnCameraControl);
        QSlider* light = main->Form().TrackBarLight;
        ASSERT_TRUE(light->isVisible());
        const int before = light->value();

        boxWhileHeld("EdsSetPropertyData", click, [&] {
            // Clicked (its lower end lies below the test screen's), then a key through the
            // window: one item brighter.
            clickOn(light, QPoint(light->width() / 2, light->height() / 8));
            ASSERT_TRUE(light->hasFocus());
            ASSERT_LT(before, light->maximum());
            QTest::keyClick(main->windowHandle(), Qt::Key_Down);
            ASSERT_EQ(light->value(), before + 1);
        });
        EXPECT_EQ(cameraTv(), TvToCode(RemoteFormatTVType(light->value() + 1)));
        EXPECT_EQ(main->Settings().LiveBrightnessIndex, light->value());
        EXPECT_TRUE(form->ViewfinderActive) << "the live view runs again";
        shootThroughTheWindow();
        ASSERT_TRUE(waitForCameraJobs());
        TearDown();
    }
}

// A body busy for three seconds just after it connected (writing its card, say): the live
// view's start asks it again for the page's settings, by the clock and off the window's thread,
// until it takes them. The window turns all the while and a box opened meanwhile takes the
// first Enter; then the live view runs with the page's shutter speed on the body, and the shot
// is taken.
TEST_F(MainWindowCameraWork, BodyBusyAtTheLiveViewsStartLeavesTheWindowTurningThenShoots)
{
    WidgetMessages realBoxes;
    ScopedMessageService real(&realBoxes);
    // The box's camera event is looked at when the test lets the message thread look.
    heldMessagePauses = true;
    showWindow(QByteArray(kOneBody) + "[Faults]\nEdsSetPropertyData.0x406=0x81,0,0,3000\n");
    // The session's pauses as the program makes them, and where.
    std::atomic<int> pausesOnTheWindowThread{0};
    form->CamRemote->Session().SetWaitFunction([&](int ms) {
        if (QThread::currentThread() == qApp->thread())
            ++pausesOnTheWindowThread;
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    });
    const auto tvAnswers = [&](const char* answer) {
        const std::vector<std::string> writes = calls("EdsSetPropertyData 0x406 ");
        return std::count_if(writes.begin(), writes.end(), [&](const std::string& w) {
            return w.size() >= 10 && w.compare(w.size() - 10, 10, answer) == 0;
        });
    };
    const auto stillBusy = [&] { return tvAnswers("0x00000000") == 0; };
    ASSERT_TRUE(pumpUntil([&] { return tvAnswers("0x00000081") > 0; }, 20000));
    ASSERT_NO_FATAL_FAILURE(letTheLoopTurn());
    EXPECT_TRUE(stillBusy()) << "the window turned while the body answered busy";
    ASSERT_EQ(inject(kEdsStateEvent_CaptureError, 0), 0u);
    ASSERT_TRUE(pumpUntil([&] { return form->MessageThread()->queuedCount() == 1; }));
    letTheMessageThreadLook();
    const BoxAnswer a = answerTheBox(main.get(), false, stillBusy);
    EXPECT_EQ(a.answers, 1) << a.text.toStdString();
    EXPECT_TRUE(a.text.startsWith(QStringLiteral("Camera event-"))) << a.text.toStdString();
    EXPECT_TRUE(a.closedDuring) << "closed while the body answered busy";

    ASSERT_TRUE(pumpUntil([&] { return main->CameraSide().Camera().LiveViewRunning(); }, 20000));
    ASSERT_TRUE(waitForCameraJobs());
    EXPECT_GE(tvAnswers("0x00000081"), 2) << "asked again while busy";
    EXPECT_EQ(tvAnswers("0x00000000"), 1) << "taken once the body was free";
    EXPECT_EQ(pausesOnTheWindowThread.load(), 0);
    // Read as the program reads the camera: in a camera job.
    uint32_t bodyTv = 0;
    bool read = false;
    runCameraJob(
        main.get(),
        [&] { eds().EdsGetPropertyData(form->CamRemote->Session().Camera(), kEdsPropID_Tv, 0, 4, &bodyTv); },
        [&](std::exception_ptr) { read = true; });
    ASSERT_TRUE(pumpUntil([&] { return read; }));
    EXPECT_EQ(shootingParamText(kParamTv, uint8_t(TvFromCode(bodyTv))).toStdString(),
              form->ComboBoxTv->currentText().toStdString());
    ASSERT_NO_FATAL_FAILURE(shootThroughTheWindow());
    EXPECT_EQ(readFile(folder.file(QStringLiteral("G7.jpg"))),
              readFile(folder.file(QStringLiteral("SimPhoto.jpg"))));
}

}  // namespace
}  // namespace vimago::test
