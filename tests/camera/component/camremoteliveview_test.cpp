// Live view through the component on the simulated camera: switching it on and off, the frame
// timer's tick with its codes and metadata, and the live-view controls.
#include "tests/camera/component/componenttest.h"

#include "camera/binding/camerrors.h"
#include "camera/support/camerajobs.h"

#include <QBuffer>
#include <QImage>
#include <QTimer>

#include <algorithm>
#include <cstring>

using namespace vimago;
using namespace vimago::test;

namespace {

// The simulator script: one camera, no transfer delay, and live-view frames of 320 by 208.
// connectRemote inserts a test's extra lines right after this section, so plain lines such as
// LiveViewSequence belong to [Simulator], while a [Faults] header opens its own section. [Camera1]
// always comes last.
constexpr const char* kLiveView =
    "[Simulator]\nCameras=1\nTransferDelay=0\nLiveViewWidth=320\nLiveViewHeight=208\n";

// The position is held by value, so each frame keeps its own copy of the metadata as it was when
// delivered. Later frames then cannot alter earlier ones.
struct Frame {
    QImage image;
    ViewfinderPositionType position;
};

}  // namespace

// Fixture for live-view tests: it connects the simulated body in remote mode and collects the
// frames the handler receives.
class LiveView : public CameraComponent {
protected:
    // A camera in remote mode; the script's own lines follow the simulator section.
    void connectRemote(const QByteArray& extra = QByteArray(),
                       const QByteArray& camera = QByteArray())
    {
        // The order is start, connect, open remote mode, then clear the log, so a test sees only
        // the calls it makes itself.
        startComponent(QByteArray(kLiveView) + extra + "[Camera1]\nSubType=1\n" + camera);
        connectComponent();
        openRemote();
        clearLog();
    }
    // Frames reach `frames`, decoded as the handler gets them.
    void collectFrames()
    {
        // The handler checks that each buffer arrives readable at position 0. The position it gets
        // is the component's own ViewfinderPosition object, which the frame then copies.
        cam->OnViewfinderEvent = [this](QBuffer& buffer, ViewfinderPositionType& position) {
            EXPECT_EQ(buffer.pos(), 0);
            EXPECT_TRUE(buffer.isReadable());
            frames.push_back({QImage::fromData(buffer.readAll(), "JPEG"), position});
            EXPECT_EQ(&position, &cam->ViewfinderPosition());
        };
    }
    std::vector<Frame> frames;
};

TEST_F(LiveView, StartsDeliversFramesWithMetadataAndStops)
{
    connectRemote();
    collectFrames();
    // The refresh interval is read when live view starts, so it is set first.
    cam->EOSViewfinderRefreshInterval = 20;
    cam->StartViewfinder(1);
    // Mode (0x501) is written before the output device (0x500), then one status command is sent.
    // No retry pause is needed.
    EXPECT_EQ(calls("EdsSetPropertyData"),
              (std::vector<std::string>{"EdsSetPropertyData 0x501 0x1 = 0x00000000",
                                        "EdsSetPropertyData 0x500 0x2 = 0x00000000"}));
    EXPECT_EQ(calls("EdsSendStatusCommand"),
              (std::vector<std::string>{"EdsSendStatusCommand 0x1 0x0 = 0x00000000"}));
    EXPECT_TRUE(camWaits.empty());
    EXPECT_TRUE(cam->TimerEOSViewfinder().Enabled());
    EXPECT_EQ(cam->TimerEOSViewfinder().Interval(), 20);
    EXPECT_EQ(componentWord(kEdsPropID_Evf_Mode), 1u);
    EXPECT_EQ(componentWord(kEdsPropID_Evf_OutputDevice), kEdsEvfOutputDevice_PC);

    // The simulator's frame metadata is a 6000 by 4000 coordinate system with a full-width zoom
    // rectangle at x 2400 and a histogram that is not all zero.
    ASSERT_TRUE(pumpUntil([&] { return frames.size() >= 3; }));
    const Frame& f = frames.back();
    EXPECT_EQ(f.image.size(), QSize(320, 208));
    EXPECT_EQ(f.position.Valid, 1);
    EXPECT_EQ(f.position.CoordinateSystem.width, 6000);
    EXPECT_EQ(f.position.CoordinateSystem.height, 4000);
    EXPECT_EQ(f.position.ZoomRect.width, 6000);
    EXPECT_EQ(f.position.ZoomPosition.x, 2400);
    EXPECT_TRUE(std::any_of(std::begin(f.position.Histogram), std::end(f.position.Histogram),
                            [](uint8_t b) { return b != 0; }));

    // Stopping disables the timer and writes both properties back to 0.
    cam->StopViewfinder();
    EXPECT_FALSE(cam->TimerEOSViewfinder().Enabled());
    EXPECT_EQ(componentWord(kEdsPropID_Evf_OutputDevice), 0u);
    EXPECT_EQ(componentWord(kEdsPropID_Evf_Mode), 0u);
    // Every frame's stream and image reference went back to the library.
    const std::string created = "EdsCreateEvfImageRef";
    // Each frame creates a stream and an image reference, so there are two releases per created
    // image reference.
    EXPECT_EQ(calls("EdsRelease").size(), 2 * calls(created).size());
}

// Before a connection, every live-view control raises the camera text.
TEST_F(LiveView, GuardsOfTheOperations)
{
    startComponent(QByteArray(kLiveView) + "[Camera1]\nSubType=1\n");
    const QString none = QStringLiteral("No camera is connected");
    FocusInfoType info;
    const std::vector<std::pair<const char*, std::function<void()>>> ops = {
        {"SetViewfinderOnLCD", [&] { cam->SetViewfinderOnLCD(0); }},
        {"DriveLensEvf", [&] { cam->DriveLensEvf(1); }},
        {"DoClickWBEvf", [&] { cam->DoClickWBEvf(1, 2); }},
        {"SetEvfAFMode", [&] { cam->SetEvfAFMode(1); }},
        {"GetEvfAFMode", [&] { cam->GetEvfAFMode(); }},
        {"GetFocusInfo", [&] { cam->GetFocusInfo(info); }},
        {"SetEvfZoom", [&] { cam->SetEvfZoom(1); }},
        {"SetEvfZoomPosition", [&] { cam->SetEvfZoomPosition(1, 2); }},
        {"SetDepthOfFieldPreview", [&] { cam->SetDepthOfFieldPreview(true); }},
        {"GetDepthOfFieldPreview", [&] { cam->GetDepthOfFieldPreview(); }},
        {"DoEvfAf", [&] { cam->DoEvfAf(true); }},
    };
    for (const auto& [name, op] : ops)
        EXPECT_EQ(camError(op), none) << name;

    // Live view needs remote mode first, then a camera.
    EXPECT_EQ(camError([&] { cam->StartViewfinder(); }), QStringLiteral("Camera not in remote mode"));
    // waitIdle lets the simulator's announcements of the connection settle, so the cleared log
    // stays empty.
    connectComponent();
    ASSERT_TRUE(waitIdle());
    clearLog();
    // Connected but not in remote mode, StartViewfinder still refuses before any call and leaves
    // the timer off.
    EXPECT_EQ(camError([&] { cam->StartViewfinder(); }), QStringLiteral("Camera not in remote mode"));
    EXPECT_TRUE(log().empty());
    EXPECT_FALSE(cam->TimerEOSViewfinder().Enabled());
}

// With the camera gone, StopViewfinder makes no call and does not touch the timer.
TEST_F(LiveView, StopWithoutCameraTouchesNothing)
{
    connectRemote();
    cam->StartViewfinder();
    cam->Disconnect();
    ASSERT_TRUE(waitIdle());
    clearLog();
    cam->StopViewfinder();
    EXPECT_TRUE(log().empty());
    // The timer is left enabled, so the test disables it itself.
    EXPECT_TRUE(cam->TimerEOSViewfinder().Enabled());  // left as it was: no EOS camera to stop
    cam->TimerEOSViewfinder().SetEnabled(false);
}

// A body switching its mirror answers busy or "not ready" for a moment: every answer but "not
// supported" gets the six chances.
TEST_F(LiveView, OutputDeviceGetsSixChancesASecondApart)
{
    // For each case: the code scripted on the 0x500 write, how many times it fails, the writes of
    // 0x500 expected, the one-second waits expected, and whether StartViewfinder fails in the end.
    struct Case {
        uint32_t code;
        int failures;
        size_t writes;
        int waits;
        bool fails;
    };
    // There are at most six writes with a wait between each two. Four failures give five writes
    // and four waits. Six failures give six writes and only five waits, with no wait after the
    // last failure, and the start then fails.
    for (const Case c : {Case{0x81, 1, 2, 1, false}, Case{0x81, 4, 5, 4, false},
                         Case{0x81, 5, 6, 5, false}, Case{0x81, 6, 6, 5, true},
                         Case{EDS_ERR_OBJECT_NOTREADY, 3, 4, 3, false},
                         Case{EDS_ERR_OBJECT_NOTREADY, 6, 6, 5, true},
                         Case{EDS_ERR_INVALID_DEVICEPROP_VALUE, 2, 3, 2, false}}) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code << std::dec << " x" << c.failures);
        // Each case gets a fresh component whose session records the requested waits instead of
        // sleeping.
        cam = std::make_unique<TCamRemote>();
        camWaits.clear();
        cam->Session().SetWaitFunction([this](int ms) { camWaits.push_back(ms); });
        connectRemote("[Faults]\nEdsSetPropertyData.0x500=" + QByteArray::number(c.code) + ","
                      + QByteArray::number(c.failures) + "\n");
        const QString error = camError([&] { cam->StartViewfinder(); });
        std::vector<std::string> writes;
        for (const std::string& line : calls("EdsSetPropertyData 0x500"))
            writes.push_back(line);
        EXPECT_EQ(writes.size(), c.writes);
        EXPECT_EQ(int(std::count(camWaits.begin(), camWaits.end(), 1000)), c.waits);
        EXPECT_EQ(int(camWaits.size()), c.waits);
        // On failure the error names the output-device write with the scripted code. The timer
        // stays off and the status command is never sent.
        if (c.fails) {
            EXPECT_EQ(error, formatCameraError(QStringLiteral("EdsSetPropertyData, kEdsPropID_Evf_OutputDevice"),
                                               c.code, EdsErrorText(c.code)));
            EXPECT_FALSE(cam->TimerEOSViewfinder().Enabled());
            EXPECT_TRUE(calls("EdsSendStatusCommand").empty());
        } else {
            EXPECT_EQ(error, QString());
            EXPECT_TRUE(cam->TimerEOSViewfinder().Enabled());
            EXPECT_EQ(componentWord(kEdsPropID_Evf_OutputDevice), kEdsEvfOutputDevice_PC);
        }
        // Each case tears down fully, so the next component starts from a stopped SDK.
        cam->StopViewfinder();
        cam->CloseRemoteMode();
        cam->Disconnect();
        cam->StopTheSDKs();
    }
}

// The second-long waits for the mirror, run as a camera job, leave the window's events turning:
// a timer of the window runs between the writes, and the live view starts once the body is ready.
TEST_F(LiveView, OutputDeviceRetriesLeaveTheWindowTurning)
{
    // The fresh component keeps the session's real waits, so the retries take real seconds.
    cam = std::make_unique<TCamRemote>();  // the session's own waits
    connectRemote(QByteArray("[Faults]\nEdsSetPropertyData.0x500=") + QByteArray::number(EDS_ERR_OBJECT_NOTREADY)
                  + ",2\n");
    // Every millisecond, the look timer records each new count of 0x500 writes it sees. Seeing 1
    // and 2 proves it ran during both waits.
    std::vector<size_t> writesSeen;
    QTimer look;
    look.setInterval(1);
    QObject::connect(&look, &QTimer::timeout, [&] {
        const size_t n = calls("EdsSetPropertyData 0x500").size();
        if (writesSeen.empty() || writesSeen.back() != n)
            writesSeen.push_back(n);
    });
    look.start();
    bool started = false;
    // BeginViewfinder runs as a camera job tied to the look timer. The completion gets no failure
    // and finishes the start with ViewfinderStarted.
    runCameraJob(
        &look, [&] { cam->BeginViewfinder(); },
        [&](std::exception_ptr failure) {
            EXPECT_FALSE(failure);
            cam->ViewfinderStarted();
            started = true;
        });
    ASSERT_TRUE(pumpUntil([&] { return started; }));
    look.stop();
    // Two scripted failures and the successful third write make three writes.
    EXPECT_EQ(calls("EdsSetPropertyData 0x500").size(), 3u);
    // The timer ran while the first and while the second failed write waited.
    EXPECT_NE(std::find(writesSeen.begin(), writesSeen.end(), 1u), writesSeen.end());
    EXPECT_NE(std::find(writesSeen.begin(), writesSeen.end(), 2u), writesSeen.end());
    EXPECT_TRUE(cam->TimerEOSViewfinder().Enabled());
    EXPECT_EQ(componentWord(kEdsPropID_Evf_OutputDevice), kEdsEvfOutputDevice_PC);
    cam->StopViewfinder();
}

// A body without live view refuses the output device: told at once, without the pauses.
TEST_F(LiveView, OutputDeviceRefusedIsToldAtOnce)
{
    camWaits.clear();
    cam->Session().SetWaitFunction([this](int ms) { camWaits.push_back(ms); });
    // Code 0x7 with count 0 keeps failing on every write, as count 0 does in the histogram script
    // below.
    connectRemote("[Faults]\nEdsSetPropertyData.0x500=0x7,0\n");
    const QString error = camError([&] { cam->StartViewfinder(); });
    EXPECT_EQ(error, formatCameraError(QStringLiteral("EdsSetPropertyData, kEdsPropID_Evf_OutputDevice"),
                                       0x7, EdsErrorText(0x7)));
    // Two writes are logged but no wait is requested, and the timer stays off.
    EXPECT_EQ(calls("EdsSetPropertyData 0x500").size(), 2u);
    EXPECT_TRUE(camWaits.empty());
    EXPECT_FALSE(cam->TimerEOSViewfinder().Enabled());
}

TEST_F(LiveView, RefreshIntervalZero)
{
    connectRemote();
    collectFrames();
    // At the start: the timer is not switched on at all.
    cam->EOSViewfinderRefreshInterval = 0;
    // With interval 0, StartViewfinder does not enable the timer at all.
    cam->StartViewfinder();
    EXPECT_FALSE(cam->TimerEOSViewfinder().Enabled());
    cam->StopViewfinder();

    // While running: the tick still delivers its frame, and the timer then stays off.
    cam->EOSViewfinderRefreshInterval = 1000;
    cam->StartViewfinder();
    ASSERT_TRUE(cam->TimerEOSViewfinder().Enabled());
    // Setting 0 while the timer runs takes effect at the next tick. That tick, called directly,
    // still delivers one frame and then leaves the timer off.
    cam->EOSViewfinderRefreshInterval = 0;
    cam->TimerEOSViewfinderTimer();
    EXPECT_EQ(frames.size(), 1u);
    EXPECT_FALSE(cam->TimerEOSViewfinder().Enabled());
}

// A tick fetches a frame only when there is both a handler and a camera. Otherwise it does not
// even create a memory stream.
TEST_F(LiveView, TickWithoutHandlerOrCameraFetchesNothing)
{
    connectRemote();
    cam->StartViewfinder();
    cam->TimerEOSViewfinder().SetEnabled(false);
    clearLog();
    // The timer was disabled above, so only these direct calls tick.
    cam->TimerEOSViewfinderTimer();  // no handler
    collectFrames();
    cam->Disconnect();
    cam->TimerEOSViewfinderTimer();  // no camera
    EXPECT_TRUE(calls("EdsCreateMemoryStream").empty());
    EXPECT_TRUE(frames.empty());
}

TEST_F(LiveView, FrameCodesBetweenFramesAndTheCameraGone)
{
    const uint32_t unexpected = 0xA006;
    // The simulator answers the frame downloads in sequence: three codes that only mean "no frame
    // now", a good frame, an unexpected code, and then the disconnection code 0xC1.
    connectRemote("LiveViewSequence=0xA102,0x61,0x81,0,0xA006,0xC1\n");
    collectFrames();
    cam->StartViewfinder();
    cam->TimerEOSViewfinder().SetInterval(100000);  // ticks come from the test alone
    const int baseline = liveObjects();
    // The first three codes each give no error, no frame, no valid position, and no leaked object.
    // The timer keeps running.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(camError([&] { cam->TimerEOSViewfinderTimer(); }), QString()) << i;
        EXPECT_TRUE(frames.empty());
        EXPECT_TRUE(cam->TimerEOSViewfinder().Enabled());
        EXPECT_EQ(cam->ViewfinderPosition().Valid, 0);
        EXPECT_EQ(liveObjects(), baseline);
    }
    // Code 0 delivers the one frame.
    cam->TimerEOSViewfinderTimer();
    EXPECT_EQ(frames.size(), 1u);
    // An unexpected code raises; the timer keeps running.
    EXPECT_EQ(camError([&] { cam->TimerEOSViewfinderTimer(); }),
              QStringLiteral("EdsDownloadEvfImage errorcode 0x0000A006, ") + PtpErrorText(unexpected));
    EXPECT_TRUE(cam->TimerEOSViewfinder().Enabled());
    EXPECT_EQ(liveObjects(), baseline);
    // The camera gone: the timer stops without an error.
    EXPECT_EQ(camError([&] { cam->TimerEOSViewfinderTimer(); }), QString());
    // 0xC1 stops the timer without an error. The position keeps Valid from the last delivered
    // frame.
    EXPECT_FALSE(cam->TimerEOSViewfinder().Enabled());
    EXPECT_EQ(frames.size(), 1u);
    EXPECT_EQ(cam->ViewfinderPosition().Valid, 1);
}

TEST_F(LiveView, ErrorOfATimerTickGoesToItsReceiver)
{
    connectRemote("LiveViewSequence=0xA006\n");
    collectFrames();
    std::vector<QString> errors;
    // When the timer itself ticks, the raised exception goes to OnViewfinderException instead of
    // propagating.
    cam->OnViewfinderException = [&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const ECamException& x) {
            errors.push_back(x.message());
        }
    };
    // With a 10 ms interval, the one scripted code raises once and later ticks deliver frames, so
    // exactly one error is collected.
    cam->EOSViewfinderRefreshInterval = 10;
    cam->StartViewfinder();
    ASSERT_TRUE(pumpUntil([&] { return !frames.empty(); }));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].startsWith(QLatin1String("EdsDownloadEvfImage errorcode 0x0000A006, ")));
}

TEST_F(LiveView, UnreadableMetadataReadsAsZerosAndKeepsTheHistogram)
{
    // Frame 2 lacks its coordinate system; from frame 2 on no histogram can be read.
    connectRemote("[Faults]\nEdsGetPropertyData.0x540=0x81,1,1\nEdsGetPropertyData.0x50A=0x81,0,1\n");
    // The fault on 0x540 skips one read and fails the next one. The fault on 0x50A skips one read
    // and then fails for good.
    collectFrames();
    cam->StartViewfinder();
    cam->TimerEOSViewfinder().SetEnabled(false);
    // Driving the lens changes the picture between the two ticks, so an equal histogram can only
    // be the old one kept.
    cam->DriveLensEvf(6);  // a changing picture: the histogram would change with it
    cam->TimerEOSViewfinderTimer();
    cam->DriveLensEvf(1);
    cam->TimerEOSViewfinderTimer();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].position.CoordinateSystem.width, 6000);
    EXPECT_EQ(frames[1].position.CoordinateSystem.width, 0);
    EXPECT_EQ(frames[1].position.CoordinateSystem.height, 0);
    EXPECT_EQ(frames[1].position.ZoomRect.width, 6000);
    EXPECT_FALSE(frames[1].image.isNull());
    // Frame 2 reads its coordinate system as zeros but keeps its zoom rectangle and image. Its
    // 4096 histogram bytes equal frame 1's, because a failed read leaves the earlier histogram in
    // place.
    EXPECT_EQ(std::memcmp(frames[0].position.Histogram, frames[1].position.Histogram, 4096), 0);
}

TEST_F(LiveView, FocusFrames)
{
    struct Case {
        const char* camera;
        uint32_t count;
    };
    // The camera line sets how many focus frames the body reports. 600 stays 600, 1000 is cut to
    // 600, and 3 stays 3.
    for (const Case c : {Case{"FocusFrames=600\n", 600}, Case{"FocusFrames=1000\n", 600},
                         Case{"FocusFrames=3\n", 3}}) {
        SCOPED_TRACE(c.camera);
        cam = std::make_unique<TCamRemote>();
        connectRemote(QByteArray(), c.camera);
        // The focus info is allocated on the heap.
        auto info = std::make_unique<FocusInfoType>();
        cam->GetFocusInfo(*info);
        EXPECT_EQ(info->ImageWidth, 6000);
        EXPECT_EQ(info->ImageHeight, 4000);
        EXPECT_EQ(info->FrameCount, c.count);
        // Frames up to the count are marked filled and the rest of the capacity is cleared.
        for (uint32_t i = 0; i < kFocusFrameCapacity; ++i)
            ASSERT_EQ(info->Frames[i].Filled, i < c.count ? 1 : 0) << i;
        const FocusFrameType& f = info->Frames[1];
        EXPECT_EQ(f.Selected, 0);
        // FocusFlags 4 has bit 2 set, which becomes JustFocus 1. Frame 0 is the selected frame and
        // not in focus.
        EXPECT_EQ(f.JustFocus, 1);  // bit 2
        EXPECT_EQ(f.FocusFlags, 4u);
        EXPECT_EQ(f.X, 200);
        EXPECT_EQ(f.Y, 0);
        EXPECT_EQ(f.Width, 190);
        EXPECT_EQ(f.Height, 191);
        EXPECT_EQ(info->Frames[0].Selected, 1);
        EXPECT_EQ(info->Frames[0].JustFocus, 0);
        cam->Disconnect();
        cam->StopTheSDKs();
    }
}

// The fault on 0x104 lets the first read pass and fails the second.
TEST_F(LiveView, FocusFramesOfTheAFModesAndAFailedRead)
{
    connectRemote("[Faults]\nEdsGetPropertyData.0x104=0x81,1,1\n");
    auto info = std::make_unique<FocusInfoType>();
    // In quick mode, nine frames come back with index 4 selected, and index 9 is left unfilled.
    cam->GetFocusInfo(*info);  // quick mode: nine points, the centre one selected
    EXPECT_EQ(info->FrameCount, 9u);
    EXPECT_EQ(info->Frames[4].Selected, 1);
    EXPECT_EQ(info->Frames[9].Filled, 0);
    // A failed read raises nothing but clears the header and every frame.
    cam->GetFocusInfo(*info);  // the read fails
    EXPECT_EQ(info->ImageWidth, 0);
    EXPECT_EQ(info->ImageHeight, 0);
    EXPECT_EQ(info->FrameCount, 0u);
    EXPECT_TRUE(std::all_of(std::begin(info->Frames), std::end(info->Frames),
                            [](const FocusFrameType& f) { return f.Filled == 0; }));
    // AF mode index 3 gives a single frame with a width above zero.
    cam->SetEvfAFMode(3);  // face live mode: one frame on the face
    cam->GetFocusInfo(*info);
    EXPECT_EQ(info->FrameCount, 1u);
    EXPECT_GT(info->Frames[0].Width, 0);

    // No camera: raises, with the header cleared.
    cam->Disconnect();
    // The header is preset to 7 to show that the no-camera path clears it before raising.
    info->ImageWidth = info->ImageHeight = 7;
    info->FrameCount = 7;
    EXPECT_EQ(camError([&] { cam->GetFocusInfo(*info); }), QStringLiteral("No camera is connected"));
    EXPECT_EQ(info->ImageWidth, 0);
    EXPECT_EQ(info->ImageHeight, 0);
    EXPECT_EQ(info->FrameCount, 0u);
}

TEST_F(LiveView, OutputToTheCameraScreen)
{
    struct Case {
        uint32_t before;
        uint8_t n;
        uint32_t after;
        size_t writes;
    };
    connectRemote();
    // Each case gives the output device's value before, the argument n, the value after, and how
    // many writes are made. n 0 sets the low bit: 2 becomes 3 and 0 becomes 1, while 3 needs no
    // write. n 2 turns 1 into 2. n 1 leaves 2 as it is with nothing logged at all, not even a
    // read.
    for (const Case c : {Case{2, 0, 3, 1}, Case{3, 0, 3, 0}, Case{0, 0, 1, 1}, Case{1, 2, 2, 1},
                         Case{2, 1, 2, 0}}) {
        SCOPED_TRACE(testing::Message() << c.before << " " << int(c.n));
        // The test writes the starting value straight through the library on the session's camera.
        ASSERT_EQ(eds().EdsSetPropertyData(cam->Session().Camera(), kEdsPropID_Evf_OutputDevice, 0, 4,
                                           &c.before),
                  0u);
        ASSERT_TRUE(waitIdle());  // the test's own write is announced from the simulator's thread
        clearLog();
        cam->SetViewfinderOnLCD(c.n);
        EXPECT_EQ(calls("EdsSetPropertyData").size(), c.writes);
        if (c.n == 1) {
            EXPECT_TRUE(log().empty());
        }
        EXPECT_EQ(componentWord(kEdsPropID_Evf_OutputDevice), c.after);
    }
}

TEST_F(LiveView, LensDriveAutofocusAndWhiteBalanceClickCommands)
{
    connectRemote();
    cam->StartViewfinder();  // the camera takes a white-balance click only in live view
    cam->TimerEOSViewfinder().SetEnabled(false);
    // Lens drives 1 to 3 pass their own number, and 4 to 6 pass 0x8001 to 0x8003. The
    // white-balance click packs x into the high half and y into the low half: 10 and 20 give
    // 0xA0014. Autofocus sends 1 or 0.
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[&] { cam->DriveLensEvf(1); }, "0x103 0x1"},    {[&] { cam->DriveLensEvf(2); }, "0x103 0x2"},
        {[&] { cam->DriveLensEvf(3); }, "0x103 0x3"},    {[&] { cam->DriveLensEvf(4); }, "0x103 0x8001"},
        {[&] { cam->DriveLensEvf(5); }, "0x103 0x8002"}, {[&] { cam->DriveLensEvf(6); }, "0x103 0x8003"},
        {[&] { cam->DoClickWBEvf(10, 20); }, "0x104 0xA0014"},
        {[&] { cam->DoEvfAf(true); }, "0x102 0x1"},      {[&] { cam->DoEvfAf(false); }, "0x102 0x0"},
    };
    for (const auto& [op, args] : cases) {
        clearLog();
        op();
        EXPECT_EQ(calls("EdsSendCommand"),
                  (std::vector<std::string>{"EdsSendCommand " + args + " = 0x00000000"}));
    }
}

TEST_F(LiveView, AFModeZoomAndDepthOfFieldProperties)
{
    connectRemote("[Faults]\nEdsGetPropertyData.0x50E=0x81,1,10\n");
    // List index to code and back; 4 and 5 have no code of their own: quick mode.
    const std::vector<std::pair<int, uint32_t>> afModes = {{1, 0}, {2, 1}, {3, 2}, {4, 0}, {5, 0}};
    // Each pass first sets index 3, so a code of 0 is really written. Indexes 4 and 5 write code 0
    // like index 1 but read back as 1.
    for (const auto& [index, code] : afModes) {
        cam->SetEvfAFMode(3);
        cam->SetEvfAFMode(index);
        EXPECT_EQ(componentWord(kEdsPropID_Evf_AFMode), code) << index;
        EXPECT_EQ(cam->GetEvfAFMode(), index > 3 ? 1 : index) << index;
    }
    // The scripted read fault on 0x50E, after ten good reads, lands here. GetEvfAFMode returns 0
    // instead of raising.
    EXPECT_EQ(cam->GetEvfAFMode(), 0);  // the scripted failed read

    // Zoom index 1 writes 5, 2 writes 10, and any other index, 0 or 3, writes 1.
    for (const auto& [index, code] : std::vector<std::pair<int, uint32_t>>{{1, 5}, {2, 10}, {0, 1}, {3, 1}}) {
        cam->SetEvfZoom(index);
        EXPECT_EQ(componentWord(kEdsPropID_Evf_Zoom), code) << index;
    }
    cam->SetEvfZoomPosition(1200, 800);
    int32_t point[2] = {};
    // The zoom position is two 32-bit values, x then y, eight bytes in all.
    ASSERT_EQ(eds().EdsGetPropertyData(cam->Session().Camera(), kEdsPropID_Evf_ZoomPosition, 0, 8, point), 0u);
    EXPECT_EQ(point[0], 1200);
    EXPECT_EQ(point[1], 800);

    cam->SetDepthOfFieldPreview(true);
    EXPECT_EQ(componentWord(kEdsPropID_Evf_DepthOfFieldPreview), 1u);
    EXPECT_TRUE(cam->GetDepthOfFieldPreview());
    cam->SetDepthOfFieldPreview(false);
    EXPECT_EQ(componentWord(kEdsPropID_Evf_DepthOfFieldPreview), 0u);
    EXPECT_FALSE(cam->GetDepthOfFieldPreview());
}

TEST_F(LiveView, FailedControlCallsRaiseWithTheirCallText)
{
    // The opening of remote mode reads the output device once.
    connectRemote("[Faults]\nEdsSetPropertyData.0x50E=0x81\nEdsSetPropertyData.0x507=0x81\n"
                  "EdsSetPropertyData.0x508=0x81\nEdsSetPropertyData.0x504=0x81\n"
                  "EdsGetPropertyData.0x504=0x81\nEdsGetPropertyData.0x500=0x81,1,1\n"
                  "EdsSendCommand.0x103=0x81\nEdsSetPropertyData.0x501=0x81\n");
    // Each fault is scripted once with 0x81, so each control raises its call text the first time
    // and nothing the second.
    const auto text = [](const char* call) {
        return formatCameraError(QString::fromLatin1(call), 0x81, EdsErrorText(0x81));
    };
    const std::vector<std::pair<std::function<void()>, QString>> cases = {
        {[&] { cam->SetEvfAFMode(2); }, text("EdsSetPropertyData, kEdsPropID_Evf_AFMode")},
        {[&] { cam->SetEvfZoom(1); }, text("EdsSetPropertyData, kEdsPropID_Evf_Zoom")},
        {[&] { cam->SetEvfZoomPosition(1, 2); }, text("EdsSetPropertyData, kEdsPropID_Evf_ZoomPosition")},
        {[&] { cam->SetDepthOfFieldPreview(true); },
         text("EdsSetPropertyData, kEdsPropID_Evf_DepthOfFieldPreview")},
        {[&] { cam->GetDepthOfFieldPreview(); },
         text("EdsGetPropertyData, kEdsPropID_Evf_DepthOfFieldPreview")},
        {[&] { cam->SetViewfinderOnLCD(0); }, text("EdsGetPropertyData, kEdsPropID_Evf_OutputDevice")},
        {[&] { cam->DriveLensEvf(1); }, text("EdsSendCommand")},
        {[&] { cam->StartViewfinder(); }, text("EdsSetPropertyData, kEdsPropID_Evf_Mode")},
    };
    // SetViewfinderOnLCD fails at its read of the output device. StartViewfinder fails at the mode
    // write, before it reaches the output device.
    for (const auto& [op, expected] : cases) {
        EXPECT_EQ(camError(op), expected) << expected.toStdString();
        // The second StartViewfinder succeeds, so live view is stopped after the loop.
        EXPECT_EQ(camError(op), QString()) << "the fault was scripted once";
    }
    cam->StopViewfinder();
}

TEST_F(LiveView, FrameReferencesGoBackOnEveryPath)
{
    const auto text = [](const char* call) {
        return formatCameraError(QString::fromLatin1(call), 0x81, EdsErrorText(0x81));
    };
    // Each fault skips one good call and then fails once, so successive ticks take different
    // paths.
    connectRemote("[Faults]\nEdsCreateMemoryStream=0x81,1,1\nEdsCreateEvfImageRef=0x81,1,1\n");
    cam->StartViewfinder();
    cam->TimerEOSViewfinder().SetEnabled(false);
    bool fail = false;
    int delivered = 0;
    cam->OnViewfinderEvent = [&](QBuffer&, ViewfinderPositionType&) {
        ++delivered;
        if (fail)
            throw ECamException(QStringLiteral("handler"));
    };
    const int baseline = liveObjects();
    // The ticks are: a good frame, a failed stream creation, a failed image reference after the
    // stream was made, a handler that throws with both objects out, and a good frame again.
    const std::vector<std::pair<bool, QString>> ticks = {
        {false, QString()},                           // the faults skip one good call each
        {false, text("EdsCreateMemoryStream")},       // nothing to release
        {false, text("EdsCreateEvfImageRef")},        // the stream goes back
        {true, QStringLiteral("handler")},            // both go back
        {false, QString()},
    };
    for (const auto& [throwing, expected] : ticks) {
        fail = throwing;
        EXPECT_EQ(camError([&] { cam->TimerEOSViewfinderTimer(); }), expected);
        EXPECT_EQ(liveObjects(), baseline) << expected.toStdString();
    }
    // Only the ticks that reach the handler count: the first, the fourth and the fifth.
    EXPECT_EQ(delivered, 3);
}

TEST_F(LiveView, HandlerMayStopTheLiveViewWhileItsFrameIsOut)
{
    connectRemote();
    cam->EOSViewfinderRefreshInterval = 10;
    int delivered = 0;
    // The handler stops live view and removes itself while its frame buffer is still out. The
    // buffer must stay readable until the handler returns.
    cam->OnViewfinderEvent = [&](QBuffer& frame, ViewfinderPositionType&) {
        ++delivered;
        EXPECT_GT(frame.size(), 0);
        cam->StopViewfinder();
        cam->OnViewfinderEvent = nullptr;
    };
    const int baseline = liveObjects();
    cam->StartViewfinder();
    ASSERT_TRUE(pumpUntil([&] { return delivered > 0; }));
    EXPECT_FALSE(cam->TimerEOSViewfinder().Enabled());
    EXPECT_EQ(componentWord(kEdsPropID_Evf_Mode), 0u);
    // Stopping inside the handler still returns the frame's objects, turns the mode off, and
    // delivers no further frame.
    EXPECT_EQ(liveObjects(), baseline);
    EXPECT_EQ(delivered, 1);
}
