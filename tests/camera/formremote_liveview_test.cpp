// Live view through the remote-control window on the simulated camera: frames reach the main
// window in the direct preview, or wait in the shared bitmap in the safe one.
#include "tests/camera/componenttest.h"
#include "tests/camera/formremotetest.h"

#include <QComboBox>

#include <stdexcept>

using namespace vimago;
using namespace vimago::test;

class RemoteLiveView : public RemoteWindow {
protected:
    void startLiveView(int viewfinderItem)
    {
        startRemote();
        form->ComboBoxViewfinderThread->setCurrentIndex(viewfinderItem);
        form->CamRemote->StartViewfinder();
        form->ViewfinderActive = true;
    }
    void stopLiveView()
    {
        form->CamRemote->StopViewfinder();
        form->ViewfinderActive = false;
    }
    size_t framesFetched() { return calls("EdsDownloadEvfImage").size(); }
};

TEST_F(RemoteLiveView, DirectPreviewPaintsEveryFrameTurnedWithTheFaceFrame)
{
    host.orientation = 90;
    host.focusMode = 1;
    startRemote();
    form->CamRemote->SetEvfAFMode(3);  // face detection: one frame on the face
    form->CamRemote->StartViewfinder();
    ASSERT_TRUE(pumpUntil([&] { return host.frames.size() >= 3; }));
    stopLiveView();
    EXPECT_EQ(host.frames.back().size(), QSize(208, 320));
    EXPECT_EQ(host.statusTexts.back(), QStringLiteral("Podgląd 8 16 640x480"));
    EXPECT_GE(host.shootEnabled, 3);
    ASSERT_FALSE(host.faces.empty());
    const CameraFaceRectType face = host.faces.back();
    EXPECT_GT(face.left, 0);
    EXPECT_LT(face.left, face.right);
    EXPECT_LT(face.top, face.bottom);
    EXPECT_LE(face.right, 1000);
    EXPECT_LE(face.bottom, 1000);
    EXPECT_FALSE(form->NewFrameReady);
    EXPECT_EQ(form->CamRemote->EOSViewfinderRefreshInterval, 100);
}

TEST_F(RemoteLiveView, DirectPreviewWithoutSelectionAndWithoutFocusMode)
{
    startLiveView(-1);
    ASSERT_TRUE(pumpUntil([&] { return host.frames.size() >= 2; }));
    stopLiveView();
    EXPECT_EQ(host.frames.back().size(), QSize(320, 208));
    EXPECT_TRUE(host.faces.empty());
    EXPECT_TRUE(calls("EdsGetPropertyData 0x512").empty()) << "no focus query";
}

TEST_F(RemoteLiveView, SafePreviewDecodesOneFrameAndDropsTheRestUntilItIsTaken)
{
    host.focusMode = 1;
    startLiveView(0);
    ASSERT_TRUE(pumpUntil([&] { return form->NewFrameReady; }));
    ASSERT_EQ(form->ViewfinderBitmap.size(), QSize(320, 208));
    // A mark on the waiting frame: later frames must not replace it.
    form->ViewfinderBitmap.setPixel(0, 0, qRgb(255, 0, 255));
    const size_t fetched = framesFetched();
    ASSERT_TRUE(pumpUntil([&] { return framesFetched() >= fetched + 3; }));
    EXPECT_EQ(form->ViewfinderBitmap.pixel(0, 0), qRgb(255, 0, 255));
    EXPECT_TRUE(host.frames.empty());
    EXPECT_TRUE(host.faces.empty());

    // The copy timer takes it: the next frame comes in.
    form->NewFrameReady = false;
    ASSERT_TRUE(pumpUntil([&] { return form->NewFrameReady; }));
    EXPECT_NE(form->ViewfinderBitmap.pixel(0, 0), qRgb(255, 0, 255));
    stopLiveView();

    // The mode is looked at every frame.
    form->ComboBoxViewfinderThread->setCurrentIndex(1);
    form->CamRemote->StartViewfinder();
    ASSERT_TRUE(pumpUntil([&] { return !host.frames.empty(); }));
    stopLiveView();
}

namespace {

// Boxes that stay open a while, as an operator reads them: the program's timers go on.
class OpenForAWhile : public RecordingMessages {
public:
    int open = 0;
    int mostOpen = 0;
    MsgResult show(MsgKind kind, const QString& title, const QString& text, MsgButtons buttons) override
    {
        mostOpen = std::max(mostOpen, ++open);
        const MsgResult r = RecordingMessages::show(kind, title, text, buttons);
        pumpUntil([] { return false; }, 350);
        --open;
        return r;
    }
};

}  // namespace

TEST_F(RemoteLiveView, FrameErrorReachesTheErrorBoxAndTheNextTickTriesAgain)
{
    host.onShowFrame = [] { throw std::runtime_error("The live image cannot be painted"); };
    startRemote(kOneBody, "CheckBoxDebug=1\n");
    OpenForAWhile operatorBoxes;
    ScopedMessageService reading(&operatorBoxes);
    form->ComboBoxViewfinderThread->setCurrentIndex(1);
    form->CamRemote->StartViewfinder();
    ASSERT_TRUE(pumpUntil([&] { return operatorBoxes.shown.size() >= 2; }, 10000));
    stopLiveView();
    EXPECT_EQ(operatorBoxes.mostOpen, 1) << "the frame timer waits for its box";
    EXPECT_EQ(operatorBoxes.shown[0].kind, MsgKind::Error);
    EXPECT_EQ(operatorBoxes.shown[0].text, QStringLiteral("The live image cannot be painted"));
    EXPECT_GE(logLines().filter(QStringLiteral("AppException. Exception=The live image cannot be painted")).size(), 2);
}
