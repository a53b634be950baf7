// Live view through the remote-control window on the simulated camera: frames reach the main
// window in the direct preview, or wait in the shared bitmap in the safe one.
#include "camera/liveview/liveframes.h"
#include "tests/camera/component/componenttest.h"
#include "tests/camera/remotewindow/formremotetest.h"

#include <QComboBox>
#include <QTimer>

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
    // The camera reports one focus frame, on 80,53 to 160,107 of the 320 x 208 picture.
    QByteArray script = kOneBody;
    script += "FocusRect=1500,1000,1500,1000\n";
    startRemote(script);
    form->ComboBoxViewfinderThread->setCurrentIndex(-1);
    form->CamRemote->StartViewfinder();
    form->ViewfinderActive = true;
    const auto outlinePixels = [&] {
        const QImage& shown = host.frames.back();
        int n = 0;
        for (int x = 80; x < 160; ++x) {
            const QRgb p = shown.pixel(x, 53);
            n += p == kFocusedFrameColour || p == kUnfocusedFrameColour ? 1 : 0;
        }
        return n;
    };
    // No list item: each frame is painted at once, as in the direct preview.
    ASSERT_TRUE(pumpUntil([&] { return host.frames.size() >= 2; }));
    EXPECT_EQ(host.frames.back().size(), QSize(320, 208));
    EXPECT_FALSE(form->NewFrameReady);
    // Without the focus mode: neither asked for nor drawn, and no face.
    EXPECT_TRUE(calls("EdsGetPropertyData 0x104").empty()) << "no focus query";
    EXPECT_EQ(outlinePixels(), 0);
    EXPECT_TRUE(host.faces.empty());

    // The focus mode turned on: the next frames carry the camera's frame and give the face.
    host.focusMode = 1;
    const size_t painted = host.frames.size();
    ASSERT_TRUE(pumpUntil([&] { return host.frames.size() >= painted + 2 && !host.faces.empty(); }));
    stopLiveView();
    EXPECT_FALSE(calls("EdsGetPropertyData 0x104").empty());
    EXPECT_EQ(outlinePixels(), 80);
}

// The camera's frame lands on 0,860 to 50,960 (right and bottom exclusive) of a 640 x 960
// picture: its outline is its own outermost pixels, the bottom side on the picture's last row.
TEST_F(RemoteLiveView, FocusFrameOutlineIsTheFramesOwnPixelsAlsoAtTheEdges)
{
    QByteArray script = kOneBody;
    script.replace("LiveViewWidth=320\nLiveViewHeight=208\n", "LiveViewWidth=640\nLiveViewHeight=960\n");
    script += "FocusRect=0,8063,469,937\n";
    host.focusMode = 1;
    startRemote(script);
    form->ComboBoxViewfinderThread->setCurrentIndex(1);
    form->CamRemote->StartViewfinder();
    form->ViewfinderActive = true;
    ASSERT_TRUE(pumpUntil([&] { return !host.frames.empty(); }));
    stopLiveView();
    const QImage shown = host.frames.back();
    ASSERT_EQ(shown.size(), QSize(640, 960));
    const auto outline = [&](int x, int y) {
        const QRgb p = shown.pixel(x, y);
        return p == kFocusedFrameColour || p == kUnfocusedFrameColour;
    };
    const auto inRow = [&](int y) {
        int n = 0;
        for (int x = 0; x < 100; ++x)
            n += outline(x, y) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(inRow(860), 50) << "top side";
    EXPECT_EQ(inRow(959), 50) << "bottom side on the last row";
    EXPECT_EQ(inRow(900), 2) << "left and right sides";
    for (int y = 860; y < 960; ++y) {
        EXPECT_TRUE(outline(0, y)) << y;
        EXPECT_TRUE(outline(49, y)) << y;
        EXPECT_FALSE(outline(50, y)) << y;
    }
    EXPECT_EQ(inRow(859), 0);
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

TEST_F(RemoteLiveView, LastingFrameErrorOpensOneBoxAndTheLiveViewCanStillBeStopped)
{
    bool failing = true;
    host.onShowFrame = [&] {
        if (failing)
            throw std::runtime_error("The live image cannot be painted");
    };
    startRemote(kOneBody, "CheckBoxDebug=1\n");
    OpenForAWhile operatorBoxes;
    ScopedMessageService reading(&operatorBoxes);
    form->ComboBoxViewfinderThread->setCurrentIndex(1);
    form->CamRemote->StartViewfinder();
    form->ViewfinderActive = true;
    ASSERT_TRUE(pumpUntil([&] { return operatorBoxes.shown.size() == 1 && operatorBoxes.open == 0; }, 120000));
    // The frames go on failing after the box: no further box is in the operator's way.
    size_t fetched = framesFetched();
    ASSERT_TRUE(pumpUntil([&] { return framesFetched() >= fetched + 5; }, 120000));
    EXPECT_EQ(operatorBoxes.shown.size(), 1u);
    EXPECT_EQ(operatorBoxes.mostOpen, 1) << "the frame timer waits for its box";
    EXPECT_EQ(operatorBoxes.shown[0].kind, MsgKind::Error);
    EXPECT_EQ(operatorBoxes.shown[0].text, QStringLiteral("The live image cannot be painted"));
    EXPECT_EQ(logLines().filter(QStringLiteral("AppException. Exception=The live image cannot be painted")).size(), 1);

    // A frame that gets through ends the run: the next fault is told again.
    failing = false;
    const size_t painted = host.frames.size();
    ASSERT_TRUE(pumpUntil([&] { return host.frames.size() >= painted + 2; }));
    failing = true;
    ASSERT_TRUE(pumpUntil([&] { return operatorBoxes.shown.size() == 2 && operatorBoxes.open == 0; }, 120000));
    fetched = framesFetched();
    ASSERT_TRUE(pumpUntil([&] { return framesFetched() >= fetched + 3; }, 120000));
    EXPECT_EQ(operatorBoxes.shown.size(), 2u);
    stopLiveView();
    EXPECT_FALSE(form->CamRemote->TimerEOSViewfinder().Enabled());
}

// A body sending frames wider than any live view (a strip, which the simulated camera makes
// quickly): each is refused by its header on both
// ways, without a box and with one line in the debug log for the whole run, while the window's
// timers go on; the live view can be stopped.
TEST_F(RemoteLiveView, FramesLargerThanACameraSendsAreRefusedWithOneLogLine)
{
    QByteArray script = kOneBody;
    script.replace("LiveViewWidth=320\nLiveViewHeight=208\n", "LiveViewWidth=4096\nLiveViewHeight=16\n");
    startRemote(script, "CheckBoxDebug=1\n");
    int ticks = 0;
    QTimer turning;
    QObject::connect(&turning, &QTimer::timeout, [&] { ++ticks; });
    turning.start(5);
    for (int item : {1, 0}) {
        SCOPED_TRACE(item == 0 ? "safe preview" : "direct preview");
        form->ComboBoxViewfinderThread->setCurrentIndex(item);
        form->CamRemote->StartViewfinder();
        form->ViewfinderActive = true;
        const size_t fetched = framesFetched();
        const int before = ticks;
        ASSERT_TRUE(pumpUntil([&] { return framesFetched() >= fetched + 5 && ticks >= before + 5; }));
        stopLiveView();
        EXPECT_FALSE(form->CamRemote->TimerEOSViewfinder().Enabled());
    }
    EXPECT_TRUE(host.frames.empty());
    EXPECT_FALSE(form->NewFrameReady);
    EXPECT_TRUE(boxes.shown.empty()) << boxes.texts().join('|').toStdString();
    EXPECT_EQ(logLines().filter(QStringLiteral("Live-view frame of 4096x16 pixels refused")).size(), 1)
        << logLines().join('\n').toStdString();
}
