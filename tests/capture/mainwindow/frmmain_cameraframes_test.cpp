// The live view's frames as the window meets them from a body that sends what it cannot show.
#include "tests/capture/mainwindow/frmmaincameratest.h"

#include "capture/mainwindow/camerasession.h"
#include "capture/mainwindow/frmmain.h"
#include "capture/mainwindow/frmmain_camera.h"
#include "common/widgetmessages.h"

#include <QToolButton>

namespace vimago::test {
namespace {

// Every frame larger than the window shows (4096 pixels wide): the live view does not wait for
// ever on its start. After a run of refused frames one box says why, the live view is off,
// the shoot button works, and the shot is taken.
TEST_F(MainWindowCamera, LiveViewWhoseFramesAreAllTooLargeEndsInABoxAndTheShotWorks)
{
    WidgetMessages realBoxes;
    ScopedMessageService real(&realBoxes);
    QByteArray script = kOneBody;
    script.replace("LiveViewWidth=320\nLiveViewHeight=208", "LiveViewWidth=4096\nLiveViewHeight=2720");
    showWindow(script);
    const BoxAnswer a = answerTheBox(main.get(), false, [] { return true; });
    EXPECT_EQ(a.answers, 1) << a.text.toStdString();
    EXPECT_TRUE(a.text.startsWith(QStringLiteral("Podgląd online nie działa"))) << a.text.toStdString();
    EXPECT_TRUE(a.text.contains(QStringLiteral("4096x2720"))) << a.text.toStdString();
    EXPECT_FALSE(main->Form().BtnVideo->isChecked());
    EXPECT_FALSE(main->CameraSide().Camera().LiveViewRunning());
    EXPECT_FALSE(main->Form().StatusText(1).contains(QStringLiteral("CZEKAJ")))
        << main->Form().StatusText(1).toStdString();
    EXPECT_TRUE(main->Form().btnShoot->isEnabled());
    ASSERT_NO_FATAL_FAILURE(shootThroughTheWindow());
}

}  // namespace
}  // namespace vimago::test
