// A value the body refuses, on the remote-control window's parameters page: the simulated body
// offers no 1/125 and no 1/60 and answers their writes "invalid device property value".
#include "tests/camera/remotewindow/formremotetest.h"

#include "tests/support/pump.h"
#include "tests/support/windowpointer.h"

#include <QComboBox>
#include <QPushButton>

using namespace vimago;
using namespace vimago::test;

namespace {

QString refusal(const char* wanted, const char* kept)
{
    return QString::fromUtf8("Aparat nie przyjął wartości Tv %1 i pozostaje przy %2.")
        .arg(QLatin1String(wanted), QLatin1String(kept));
}

}  // namespace

class RefusedValue : public RemoteWindow {
protected:
    void SetUp() override
    {
        // A body at 1/100 whose shutter speeds are 1/30, 1/50, 1/100 and 1/200.
        startRemote(QByteArray(kOneBody) + "Prop.0x406=0x6D\nList.0x406=0x60,0x65,0x6D,0x75\n");
        boxes.shown.clear();
    }
    uint32_t bodyTv()
    {
        uint32_t v = 0;
        EXPECT_EQ(eds().EdsGetPropertyData(form->CamRemote->Session().Camera(), kEdsPropID_Tv, 0, 4, &v), 0u);
        return v;
    }
};

// The studio's flash wants 1/125: the write through the page's button is refused, the Tv list
// shows the body's 1/100 after it and after every read, and the operator hears of it once,
// however often it is asked again. The flash shot's own write is told of its own value once.
TEST_F(RefusedValue, TheListShowsTheBodysValueAndTheOperatorIsToldOnce)
{
    host.zarv = true;
    form->show();
    ASSERT_TRUE(waitForCameraJobs());  // the showing's read is a camera job
    ASSERT_EQ(form->ComboBoxTv->currentText(), QStringLiteral("1/125"));  // nothing written yet

    clickOn(form->ButtonSetCameraSettings);
    ASSERT_TRUE(waitForCameraJobs());  // the write is a camera job
    EXPECT_EQ(bodyTv(), 0x6Du);
    EXPECT_EQ(form->ComboBoxTv->currentText(), QStringLiteral("1/100"));
    EXPECT_FALSE(form->ComboBoxTv->isEnabled());
    ASSERT_TRUE(pumpUntil([&] { return !boxes.shown.empty(); }));
    EXPECT_EQ(boxes.texts(), QStringList{refusal("1/125", "1/100")});
    EXPECT_EQ(boxes.shown.front().kind, MsgKind::Warning);

    // Asked again, and read again: the body's value, no second word of it.
    clickOn(form->ButtonSetCameraSettings);
    ASSERT_TRUE(waitForCameraJobs());  // the write is a camera job
    EXPECT_EQ(form->ComboBoxTv->currentText(), QStringLiteral("1/100"));
    clickOn(form->ButtonGetCamSet);
    ASSERT_TRUE(waitForCameraJobs());  // the read is a camera job
    EXPECT_EQ(form->ComboBoxTv->currentText(), QStringLiteral("1/100"));

    // The main window's write before a flash shot, the LED's 1/60: refused in its turn. The
    // boxes come in order, so a repeat of the first would stand before it.
    host.zarvLed = true;
    form->ComboBoxTv->setCurrentIndex(kTvItem1_60);
    form->SetRemoteParameters(true);
    EXPECT_EQ(form->ComboBoxTv->currentText(), QStringLiteral("1/100"));
    ASSERT_TRUE(pumpUntil([&] { return boxes.shown.size() >= 2; }));
    EXPECT_EQ(boxes.texts(), (QStringList{refusal("1/125", "1/100"), refusal("1/60", "1/100")}));
    form->hide();
}

// The operator's own choice: a value the body takes is shown without a word; one it refuses
// gives way to what the body kept, with a word of it.
TEST_F(RefusedValue, TheOperatorsChoiceTakenOrRefused)
{
    form->show();
    ASSERT_TRUE(waitForCameraJobs());  // the showing's read is a camera job
    form->ComboBoxTv->setCurrentIndex(form->ComboBoxTv->findText(QStringLiteral("1/200")));
    clickOn(form->ButtonSetCameraSettings);
    ASSERT_TRUE(waitForCameraJobs());  // the write is a camera job
    EXPECT_EQ(bodyTv(), 0x75u);
    EXPECT_EQ(form->ComboBoxTv->currentText(), QStringLiteral("1/200"));

    form->ComboBoxTv->setCurrentIndex(kTvItem1_125);
    clickOn(form->ButtonSetCameraSettings);
    ASSERT_TRUE(waitForCameraJobs());  // the write is a camera job
    EXPECT_EQ(bodyTv(), 0x75u);
    EXPECT_EQ(form->ComboBoxTv->currentText(), QStringLiteral("1/200"));
    // The first box: the taken value had none.
    ASSERT_TRUE(pumpUntil([&] { return !boxes.shown.empty(); }));
    EXPECT_EQ(boxes.texts(), QStringList{refusal("1/125", "1/200")});
    form->hide();
}
