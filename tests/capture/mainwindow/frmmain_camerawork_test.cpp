// Camera work the operator starts runs as camera jobs: the shot, the connection, the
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
#include <QRegularExpression>
#include <QLabel>
#include <QScopeGuard>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <QtTest/QTest>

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

// The body holds a call of the shot while the operator shoots through the window: the release
// itself, or (a studio flash with the view's brightness control, the live view on) the live
// view's stop and the shutter speed written before the release. The window turns meanwhile and
// the shoot button stays off; once the body answers the shot ends, its photo arrives, and the
// window takes the next shot.
TEST_F(MainWindowCameraWork, BoxDuringAShotTheBodyHoldsTakesTheFirstKeyOrClick)
{
    const struct {
        const char* held;
        const char* body;
        const char* settings;
        bool click;
    } cases[] = {
        {"EdsSendCommand", "Canon EOS 400D DIGITAL", "", false},
        {"EdsSetPropertyData", "Canon EOS 1100D", "ZarvDevice=1\nZarvLEDDevice=1\nViewControl=1\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held);
        WidgetMessages realBoxes;
        ScopedMessageService real(&realBoxes);
        QByteArray script = kOneBody;
        script.replace("Canon EOS 1100D", c.body);
        showWindow(script, c.settings);
        ASSERT_TRUE(pumpUntil([&] { return main->CameraSide().Camera().LiveViewRunning(); }));
        ASSERT_TRUE(waitForCameraJobs());
        clearLog();
        boxWhileHeld(c.held, c.click, [&] {
            ASSERT_NO_FATAL_FAILURE(clickShoot());
            ASSERT_TRUE(pumpUntil([&] { return heldCalls() > 0; }));
            EXPECT_FALSE(main->Form().btnShoot->isEnabled()) << "no second shot meanwhile";
            EXPECT_TRUE(calls("EdsDownload ").empty());
        });
        ASSERT_TRUE(pumpUntil([&] { return main->PhotoArea().PhotoReceived; }, 20000));
        EXPECT_EQ(calls("EdsSendCommand 0x0 ").size(), 1u);
        EXPECT_EQ(readFile(folder.file(QStringLiteral("G7.jpg"))), readFile(folder.file(QStringLiteral("SimPhoto.jpg"))));
        if (std::string(c.held) == "EdsSetPropertyData") {
            EXPECT_EQ(cameraTv(), TvToCode(RemoteFormatTVType(35))) << "1/60 s for the flash";
        }
        EXPECT_FALSE(main->CameraSide().Camera().LiveViewRunning());
        ASSERT_TRUE(waitForCameraJobs());
        EXPECT_TRUE(main->Form().btnShoot->isEnabled());
        shootThroughTheWindow();
        EXPECT_EQ(calls("EdsSendCommand 0x0 ").size(), 2u);
        ASSERT_TRUE(waitForCameraJobs());
        TearDown();
    }
}

// The count of pictures left on the camera, read once a picture has downloaded, is camera work
// of the download's job: the body holds it, the window turns and a box takes the first Enter;
// then the photo arrives and the window shows the count.
TEST_F(MainWindowCameraWork, BoxWhileTheBodyHoldsThePicturesLeftAfterADownloadTakesTheFirstKey)
{
    WidgetMessages realBoxes;
    ScopedMessageService real(&realBoxes);
    startShownWindow();
    ASSERT_TRUE(waitForCameraJobs());
    holdDownloads(0);
    ASSERT_NO_FATAL_FAILURE(clickShoot());
    // The live view has ended with the shot's pause: its frames ask nothing of the body now.
    ASSERT_TRUE(pumpUntil([&] { return heldDownloads() > 0; }));
    form->LabelPicturesLeft->clear();
    boxWhileHeld("EdsGetPropertyData", false, [&] {
        holdDownloads(-1);
        ASSERT_TRUE(pumpUntil([&] { return heldCalls() > 0; }));
        EXPECT_FALSE(main->PhotoArea().PhotoReceived);
    });
    ASSERT_TRUE(pumpUntil([&] { return main->PhotoArea().PhotoReceived; }, 20000));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Pictures left: \\d+$")).match(form->LabelPicturesLeft->text()).hasMatch())
        << form->LabelPicturesLeft->text().toStdString();
    EXPECT_EQ(readFile(folder.file(QStringLiteral("G7.jpg"))), readFile(folder.file(QStringLiteral("SimPhoto.jpg"))));
    shootThroughTheWindow();
}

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

}  // namespace
}  // namespace vimago::test
