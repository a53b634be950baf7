// Boxes that come up while camera work runs are ordinary boxes: the real box of the message
// service, answered through its own window.
#include "tests/capture/mainwindow/frmmaincameratest.h"

#include "camera/support/camerajobs.h"
#include "capture/mainwindow/camerasession.h"
#include "capture/mainwindow/frmmain_camera.h"
#include "common/widgetmessages.h"
#include "tests/support/windowpointer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <QtTest/QTest>

namespace vimago::test {
namespace {

// A camera event told while a picture downloads (the camera holds the download) puts the
// message thread's box up during the download's job: it closes with the first Enter, or the
// first click on its button, while the download still waits; then the photo arrives and the
// window takes the next shot.
TEST_F(MainWindowCamera, BoxDuringADownloadTakesTheFirstKeyOrClick)
{
    for (const bool click : {false, true}) {
        SCOPED_TRACE(click ? "a click on its button" : "Enter");
        startShownWindow();
        WidgetMessages realBoxes;
        ScopedMessageService real(&realBoxes);
        ASSERT_TRUE(pumpUntil([&] { return main->Form().btnShoot->isEnabled(); }));
        holdDownloads(0);
        // The camera's own button during the live view: the download starts and is held.
        ASSERT_EQ(inject(kEdsObjectEvent_DirItemRequestTransfer, 0), 0u);
        ASSERT_TRUE(pumpUntil([&] { return heldDownloads() > 0; }));
        ASSERT_TRUE(cameraJobRunning());
        ASSERT_EQ(inject(kEdsStateEvent_CaptureError, 0), 0u);

        int answers = 0;
        bool closedUnderTheDownload = false;
        QString text;
        QTimer answer;
        answer.setInterval(5);
        QObject::connect(&answer, &QTimer::timeout, main.get(), [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || !box->windowHandle() || !box->windowHandle()->isExposed())
                return;
            ++answers;
            text = box->text();
            if (click)
                clickOn(box->buttons().front());
            else
                QTest::keyClick(box->windowHandle(), Qt::Key_Return);
            closedUnderTheDownload = !box->isVisible() && cameraJobRunning() && heldDownloads() > 0;
        });
        answer.start();
        ASSERT_TRUE(pumpUntil([&] { return answers > 0 && !QApplication::activeModalWidget(); }));
        answer.stop();
        EXPECT_EQ(answers, 1) << text.toStdString();
        EXPECT_TRUE(text.startsWith(QStringLiteral("Camera event-"))) << text.toStdString();
        EXPECT_TRUE(closedUnderTheDownload);

        holdDownloads(-1);
        ASSERT_TRUE(pumpUntil([&] { return main->PhotoArea().PhotoReceived; }, 20000));
        ASSERT_TRUE(waitForCameraJobs());
        const size_t releases = calls("EdsSendCommand 0x0 ").size();
        main->PhotoArea().PhotoReceived = false;
        if (!main->Form().btnCameraControl->isChecked())
            clickOn(main->Form().btnCameraControl);
        ASSERT_TRUE(pumpUntil([&] { return main->Form().btnShoot->isEnabled(); }));
        clickOn(main->Form().btnShoot);
        EXPECT_TRUE(pumpUntil([&] { return main->PhotoArea().PhotoReceived; }, 20000));
        EXPECT_EQ(calls("EdsSendCommand 0x0 ").size(), releases + 1);
        ASSERT_TRUE(waitForCameraJobs());
        TearDown();
    }
}

// The pointer that comes onto the shoot button starts the live view's autofocus; while a picture
// downloads it asks nothing of the camera, and once the photo is there it does again.
TEST_F(MainWindowCamera, PointerOnTheShootButtonDuringADownloadAsksNothingOfTheCamera)
{
    startShownWindow();
    ASSERT_TRUE(pumpUntil([&] { return main->Form().btnShoot->isEnabled(); }));
    QWindow* window = main->windowHandle();
    ASSERT_NE(window, nullptr);
    const QPoint away = windowPoint(main->Form().btnInitCamera);
    const QPoint onShoot = windowPoint(main->Form().btnShoot);
    const auto autofocusCalls = [&] { return calls("EdsSendCommand 0x102 ").size(); };
    holdDownloads(0);
    ASSERT_EQ(inject(kEdsObjectEvent_DirItemRequestTransfer, 0), 0u);
    ASSERT_TRUE(pumpUntil([&] { return heldDownloads() > 0; }));
    clearLog();
    QTest::mouseMove(window, away);
    QTest::mouseMove(window, onShoot);
    QTest::mouseMove(window, away);
    EXPECT_EQ(autofocusCalls(), 0u) << "the camera is asked nothing while it downloads";
    holdDownloads(-1);
    ASSERT_TRUE(pumpUntil([&] { return main->PhotoArea().PhotoReceived; }, 20000));
    ASSERT_TRUE(waitForCameraJobs());
    // With the live view running again, the pointer starts the autofocus as ever.
    if (!main->Form().btnCameraControl->isChecked())
        clickOn(main->Form().btnCameraControl);
    if (!main->Form().BtnVideo->isChecked())
        clickOn(main->Form().BtnVideo);
    ASSERT_TRUE(pumpUntil([&] { return main->CameraSide().Camera().LiveViewRunning(); }));
    ASSERT_TRUE(waitForCameraJobs());
    clearLog();
    QTest::mouseMove(window, windowPoint(main->Form().btnInitCamera));
    QTest::mouseMove(window, windowPoint(main->Form().btnShoot));
    EXPECT_GT(autofocusCalls(), 0u);
}

}  // namespace
}  // namespace vimago::test
