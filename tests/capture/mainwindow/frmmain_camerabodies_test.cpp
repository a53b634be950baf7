// The main window with two bodies attached: the choice of body as the operator answers it
// through its own window, and an older body without live view.
#include "tests/capture/mainwindow/frmmaincameratest.h"

#include "camera/remotewindow/formselectcamera.h"
#include "capture/mainwindow/camerasession.h"
#include "capture/mainwindow/frmmain_camera.h"
#include "tests/support/answeredboxes.h"
#include "tests/support/windowpointer.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <QtTest/QTest>

#include <algorithm>

namespace vimago::test {
namespace {

// Each showing of the camera choice answered through the dialog's own window once that is
// shown: the entry `choose`, taken with the arrow keys, and Enter; Escape while `choose` is
// negative.
class ChoiceAnswers {
public:
    ChoiceAnswers()
    {
        m_answer.setInterval(5);
        QObject::connect(&m_answer, &QTimer::timeout, &m_answer, [this] {
            auto* dialog = qobject_cast<TFormSelectCamera*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || !dialog->windowHandle()
                || !dialog->windowHandle()->isExposed())
                return;
            ++shown;
            QWindow* window = dialog->windowHandle();
            if (choose < 0) {
                QTest::keyClick(window, Qt::Key_Escape);
                return;
            }
            for (int i = dialog->ComboBoxCameras->currentIndex(); i < choose; ++i)
                QTest::keyClick(window, Qt::Key_Down);
            chosen = dialog->ComboBoxCameras->currentText();
            QTest::keyClick(window, Qt::Key_Return);
        });
        m_answer.start();
    }

    int choose = -1;
    int shown = 0;
    QString chosen;

private:
    QTimer m_answer;
};

bool startsWith(const QStringList& texts, const QString& start)
{
    return std::any_of(texts.begin(), texts.end(), [&](const QString& t) { return t.startsWith(start); });
}

// The choice declined is the operator's answer: the window goes on without the camera and
// does not ask again by itself, however many times it looks for a camera; the connect button
// asks again, and the body chosen then connects and shoots.
TEST_F(MainWindowCamera, DeclinedCameraChoiceIsAskedAgainOnlyByTheConnectButton)
{
    AnsweredBoxes realBoxes;
    ChoiceAnswers choice;
    showWindow(kTwoBodies);
    const QString initError = QStringLiteral("Błąd w inicjalizacji aparatu!");
    ASSERT_TRUE(pumpUntil([&] {
        return startsWith(realBoxes.texts, initError) && !QApplication::activeModalWidget()
            && !cameraJobRunning();
    }, 20000));
    EXPECT_EQ(choice.shown, 1) << "declined, and asked again by the connection's second try";
    EXPECT_FALSE(form->RemoteProcessStarted);
    EXPECT_FALSE(main->Form().btnInitCamera->isChecked());
    EXPECT_FALSE(main->CameraSide().Camera().WaitsForCamera());

    // Several of the window's looks for a camera go by, the window turning after each.
    const size_t enumerations = calls("EdsGetCameraList").size();
    int looks = 0;
    QObject::connect(&main->CameraSide().LookForCamera(), &QTimer::timeout, main.get(), [&] { ++looks; });
    ASSERT_TRUE(pumpUntil([&] { return looks >= 3; }, 20000));
    letTheLoopTurn();
    ASSERT_TRUE(waitForCameraJobs());
    EXPECT_EQ(choice.shown, 1) << "asked again without the operator";
    EXPECT_EQ(calls("EdsGetCameraList").size(), enumerations);
    EXPECT_EQ(realBoxes.texts.size(), 1) << realBoxes.texts.join(QLatin1Char('|')).toStdString();

    // The connect button asks again; the first body chosen connects, and the window shoots.
    choice.choose = 0;
    clickOn(main->Form().btnInitCamera);
    ASSERT_TRUE(pumpUntil([&] { return form->RemoteProcessStarted && !cameraJobRunning(); }, 20000));
    EXPECT_EQ(choice.shown, 2);
    EXPECT_EQ(choice.chosen, QStringLiteral("Canon EOS 1100D"));
    EXPECT_EQ(form->CameraInfo.CameraModelName, QStringLiteral("Canon EOS 1100D"));
    EXPECT_TRUE(main->Form().btnInitCamera->isChecked());
    ASSERT_TRUE(waitForCameraJobs());
    ASSERT_NO_FATAL_FAILURE(shootThroughTheWindow());
    EXPECT_EQ(choice.shown, 2);
    EXPECT_EQ(realBoxes.texts.size(), 1) << realBoxes.texts.join(QLatin1Char('|')).toStdString();
}

// The older body chosen at the start gives no live view: the program's own note says so once,
// and nothing else; the window is as without live view, its lens buttons off, and it shoots.
TEST_F(MainWindowCamera, OlderBodyChosenAtTheStartIsNotedOnceAndShoots)
{
    AnsweredBoxes realBoxes;
    ChoiceAnswers choice;
    choice.choose = 1;
    showWindow(kTwoBodies);
    // The live view asked for at the connection and again by the live-view button's press,
    // both refused by the body.
    const auto liveViewAsked = [&] { return calls("EdsSetPropertyData 0x501 ").size(); };
    ASSERT_TRUE(pumpUntil([&] {
        return form->RemoteProcessStarted && liveViewAsked() >= 2 && !cameraJobRunning()
            && !QApplication::activeModalWidget();
    }, 20000)) << realBoxes.texts.join(QLatin1Char('|')).toStdString();
    letTheLoopTurn();
    EXPECT_EQ(choice.shown, 1);
    EXPECT_EQ(form->CameraInfo.CameraModelName, QStringLiteral("Canon EOS 400D DIGITAL"));
    ASSERT_EQ(realBoxes.texts.size(), 1) << realBoxes.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(realBoxes.texts[0].startsWith(QStringLiteral("Podłączony aparat nie udostępnia podglądu online.")))
        << realBoxes.texts[0].toStdString();
    EXPECT_FALSE(main->CameraSide().Camera().LiveViewRunning());
    EXPECT_FALSE(main->Form().BtnVideo->isChecked());
    EXPECT_FALSE(main->Form().btnBlizej->isEnabled());
    EXPECT_FALSE(main->Form().btnDalej->isEnabled());
    EXPECT_TRUE(main->Form().btnInitCamera->isChecked());

    ASSERT_NO_FATAL_FAILURE(shootThroughTheWindow());
    ASSERT_TRUE(waitForCameraJobs());
    EXPECT_EQ(realBoxes.texts.size(), 1) << realBoxes.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(main->Form().btnBlizej->isEnabled());
    EXPECT_FALSE(main->Form().btnDalej->isEnabled());
}

}  // namespace
}  // namespace vimago::test
