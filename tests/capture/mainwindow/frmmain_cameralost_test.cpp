// The camera lost while the window works with it: one box tells the operator, the program asks
// nothing more of the lost camera, and the next shot connects again by itself.
#include "tests/capture/mainwindow/frmmaincameratest.h"

#include "camera/support/camerajobs.h"
#include "capture/mainwindow/camerasession.h"
#include "capture/mainwindow/frmmain.h"
#include "capture/mainwindow/frmmain_camera.h"
#include "common/widgetmessages.h"
#include "tests/support/windowpointer.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <QtTest/QTest>

namespace vimago::test {
namespace {

// Every box the operator meets, answered with Enter through its own window as it comes up.
class EveryBoxAnswered {
public:
    explicit EveryBoxAnswered(QObject* context)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, context, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || !box->windowHandle() || !box->windowHandle()->isExposed())
                return;
            if (texts.isEmpty() || box != m_last)
                texts.push_back(box->text());
            m_last = box;
            QTest::keyClick(box->windowHandle(), Qt::Key_Return);
        });
        m_timer.start();
    }

    QStringList texts;

private:
    QTimer m_timer;
    QPointer<QMessageBox> m_last;
};

// The camera gone at the 40th live-view frame while the pointer rests on the shoot button
// (whose enter starts the live view's autofocus): one box for the loss, no call to the lost
// camera afterwards, however the pointer comes and goes; the camera back, the next shot from
// the shoot button connects again by itself and is taken.
TEST_F(MainWindowCamera, LostDuringTheLiveViewWithThePointerOnTheShootButton)
{
    WidgetMessages realBoxes;
    ScopedMessageService real(&realBoxes);
    heldMessagePauses = true;
    // One look of the message thread at its queue, to its end (the box it took answered).
    const auto messageThreadLooks = [&] {
        MessageLooks& looks = *messagePauses.back();
        const int begun = looks.pausesBegun();
        looks.look();
        ASSERT_TRUE(pumpUntil([&] { return looks.pausesBegun() > begun; }));
    };
    showWindow("[Simulator]\nDisconnect=EdsDownloadEvfImage,40\n" + QByteArray(kOneBody).mid(12));
    ASSERT_TRUE(pumpUntil([&] { return main->Form().btnShoot->isEnabled(); }));
    QWindow* window = main->windowHandle();
    ASSERT_NE(window, nullptr);
    QTest::mouseMove(window, windowPoint(main->Form().btnInitCamera));
    QTest::mouseMove(window, windowPoint(main->Form().btnShoot));
    ASSERT_LT(calls("EdsDownloadEvfImage").size(), 40u) << "the pointer came too late";
    EveryBoxAnswered boxes(main.get());
    ASSERT_TRUE(pumpUntil([&] { return form->MessageThread()->queuedCount() > 0; }, 20000));
    ASSERT_NO_FATAL_FAILURE(messageThreadLooks());
    ASSERT_EQ(boxes.texts.size(), 1);
    const size_t sessions = calls("EdsOpenSession").size();
    const size_t lostAt = log().size();
    // The pointer leaves the button and comes back: nothing is asked of the lost camera.
    QTest::mouseMove(window, windowPoint(main->Form().btnInitCamera));
    QTest::mouseMove(window, windowPoint(main->Form().btnShoot));
    QTest::mouseMove(window, windowPoint(main->Form().btnBlizej));
    QTest::mousePress(window, Qt::LeftButton, {}, windowPoint(main->Form().btnBlizej));
    QTest::mouseRelease(window, Qt::LeftButton, {}, windowPoint(main->Form().btnBlizej));
    QTest::mouseMove(window, windowPoint(main->Form().btnShoot));
    letTheLoopTurn();
    const std::vector<std::string> after = log();
    for (size_t i = lostAt; i < after.size(); ++i)
        EXPECT_EQ(after[i].rfind("EdsSendCommand", 0), std::string::npos) << after[i];

    // The camera back: the shot from the shoot button connects again by itself and is taken.
    ASSERT_NO_FATAL_FAILURE(shootThroughTheWindow());
    EXPECT_EQ(calls("EdsOpenSession").size(), sessions + 1);
    EXPECT_TRUE(main->Form().btnInitCamera->isChecked());
    ASSERT_TRUE(waitForCameraJobs());
    ASSERT_NO_FATAL_FAILURE(messageThreadLooks());
    EXPECT_EQ(form->MessageThread()->queuedCount(), 0);
    ASSERT_EQ(boxes.texts.size(), 1) << boxes.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(boxes.texts.front().contains(QStringLiteral("Shutdown"))) << boxes.texts.front().toStdString();
}

}  // namespace
}  // namespace vimago::test
