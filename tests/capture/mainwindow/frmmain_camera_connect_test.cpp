// The operator's connection runs as camera jobs: a body slow to open its session leaves the
// window taking input, and a box that comes up meanwhile is an ordinary box.
#include "tests/capture/mainwindow/frmmaincameratest.h"

#include "camera/support/camerajobs.h"
#include "capture/mainwindow/frmmain_camera.h"
#include "common/widgetmessages.h"
#include "tests/support/windowpointer.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <QtTest/QTest>

namespace vimago::test {
namespace {

// The body holds its session's opening while the operator connects it (the connect button,
// released and pressed again through the window): a camera event's box closes with the first
// Enter, or the first click on its button, while the connection still waits; then the
// connection ends and the window takes the next shot.
TEST_F(MainWindowCamera, BoxDuringAConnectionTakesTheFirstKeyOrClick)
{
    for (const bool click : {false, true}) {
        SCOPED_TRACE(click ? "a click on its button" : "Enter");
        WidgetMessages realBoxes;
        ScopedMessageService real(&realBoxes);
        startShownWindow();
        ASSERT_TRUE(waitForCameraJobs());
        clickOn(main->Form().btnInitCamera);  // released: disconnected a second later
        ASSERT_TRUE(pumpUntil([&] { return !form->RemoteProcessStarted && !cameraJobRunning(); }));

        holdCalls("EdsOpenSession");
        auto lift = qScopeGuard([this] { holdCalls(nullptr); });  // a failed step goes on
        clickOn(main->Form().btnInitCamera);  // pressed: connect
        ASSERT_TRUE(pumpUntil([&] { return heldCalls() > 0; }));
        EXPECT_FALSE(main->Form().btnInitCamera->isEnabled()) << "no second connection meanwhile";
        ASSERT_EQ(inject(kEdsStateEvent_CaptureError, 0), 0u);

        int answers = 0;
        QString text;
        bool closedDuring = false;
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
            closedDuring = !box->isVisible() && heldCalls() > 0 && !form->RemoteProcessStarted;
        });
        answer.start();
        ASSERT_TRUE(pumpUntil([&] { return answers > 0 && !QApplication::activeModalWidget(); }));
        answer.stop();
        EXPECT_EQ(answers, 1) << text.toStdString();
        EXPECT_TRUE(text.startsWith(QStringLiteral("Camera event-"))) << text.toStdString();
        EXPECT_TRUE(closedDuring) << "closed while the connection waited";

        holdCalls(nullptr);
        lift.dismiss();
        ASSERT_TRUE(pumpUntil([&] { return form->RemoteProcessStarted && !cameraJobRunning(); }));
        EXPECT_TRUE(main->Form().btnInitCamera->isChecked());
        main->PhotoArea().PhotoReceived = false;
        if (!main->Form().btnCameraControl->isChecked())
            clickOn(main->Form().btnCameraControl);
        ASSERT_TRUE(pumpUntil([&] { return main->Form().btnShoot->isEnabled(); }));
        clickOn(main->Form().btnShoot);
        EXPECT_TRUE(pumpUntil([&] { return main->PhotoArea().PhotoReceived; }, 20000));
        ASSERT_TRUE(waitForCameraJobs());
        TearDown();
    }
}

}  // namespace
}  // namespace vimago::test
