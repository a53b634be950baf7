// Stopping the libgphoto2 camera library while its thread is held in a read the camera never
// answers: the stop returns within its limit and no handler is called after it; the library
// does not start again beside the held thread; once the port answers, the next connection
// shoots and downloads.
#ifdef VIMAGO_HAVE_GPHOTO2
#include "tests/camera/gphoto2/virtualcamera.h"

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <thread>

using namespace vimago;
using namespace vimago::test;

namespace {

// The handler calls of the first connection made once the library's stop returned.
struct LateCalls {
    std::atomic<bool> stopped{false};
    std::atomic<int> calls{0};
    void note()
    {
        if (stopped)
            ++calls;
    }
};

EdsError lateObject(EdsObjectEvent, EdsBaseRef, void* context)
{
    static_cast<LateCalls*>(context)->note();
    return 0;
}

EdsError lateProperty(EdsPropertyEvent, EdsPropertyID, uint32_t, void* context)
{
    static_cast<LateCalls*>(context)->note();
    return 0;
}

EdsError lateState(EdsStateEvent, uint32_t, void* context)
{
    static_cast<LateCalls*>(context)->note();
    return 0;
}

EdsError lateProgress(uint32_t, void* context, EdsBool*)
{
    static_cast<LateCalls*>(context)->note();
    return 0;
}

class VirtualCameraStopAtThePort : public VirtualCameraAtThePort {};

// Stopped after the download gave up on the held read (as the window does when the operator
// shoots again or closes), or while the download still waits: the stop returns while the read
// is held, and a download under way returns cancelled. The held thread goes on to the end of
// its read once the port answers (its stream and item still there, its progress reports due),
// and calls no handler of the stopped connection.
TEST_F(VirtualCameraStopAtThePort, GivesUpTheHeldThreadAndTheNextConnectionShootsOnceThePortAnswers)
{
    struct Case {
        const char* name;
        bool waitsMeanwhile;  // the download still waits as the library stops
    };
    const Case cases[] = {{"after the download gave up", false}, {"during the download", true}};
    constexpr qint64 kIntoTheDownload = 3 * 1024 * 1024;
    constexpr auto kGenerous = std::chrono::minutes(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The held download's limit, long enough that a busy machine's pauses before the held
        // read do not end it; the next connection's downloads take the library's own.
        std::optional<ScopedEnv> stall;
        stall.emplace("VIMAGO_GP2_STALL_MS", c.waitsMeanwhile ? "600000" : "5000");
        EdsCameraRef camera = open();
        ASSERT_EQ(setWord(camera, kEdsPropID_SaveTo, kEdsSaveTo_Host), 0u);
        EdsDirectoryItemRef item = shoot(camera);
        ASSERT_NE(item, nullptr);
        EdsDirectoryItemInfo info{};
        ASSERT_EQ(eds().EdsGetDirectoryItemInfo(item, &info), 0u);
        LateCalls late;
        ASSERT_EQ(eds().EdsSetObjectEventHandler(camera, kEdsObjectEvent_All, lateObject, &late), 0u);
        ASSERT_EQ(eds().EdsSetPropertyEventHandler(camera, kEdsPropertyEvent_All, lateProperty, &late), 0u);
        ASSERT_EQ(eds().EdsSetCameraStateEventHandler(camera, kEdsStateEvent_All, lateState, &late), 0u);
        EdsStreamRef stream = nullptr;
        ASSERT_EQ(eds().EdsCreateMemoryStream(0, &stream), 0u);
        ASSERT_EQ(eds().EdsSetProgressCallback(stream, lateProgress, kEdsProgressOption_Periodically, &late), 0u);

        ASSERT_TRUE(faults.arm("hold", kIntoTheDownload));
        auto download = std::async(std::launch::async, [&] { return eds().EdsDownload(item, info.size, stream); });
        if (c.waitsMeanwhile) {
            ASSERT_TRUE(faults.waitHeld());
        } else {
            ASSERT_EQ(download.wait_for(kGenerous), std::future_status::ready);
            EXPECT_EQ(download.get(), 0x000000F4u) << "the stall limit";
        }
        auto stop = std::async(std::launch::async, [] { return eds().EdsTerminateSDK(); });
        const bool returned = stop.wait_for(kGenerous) == std::future_status::ready;
        late.stopped = true;
        const bool held = faults.isHeld() && faults.armed();
        if (!returned)
            faults.clear();  // lets the thread go, so that the test ends
        ASSERT_TRUE(returned) << "the stop returns while the read is held";
        EXPECT_TRUE(held) << "returned while the read still waits";
        if (c.waitsMeanwhile) {
            ASSERT_EQ(download.wait_for(kGenerous), std::future_status::ready);
            EXPECT_EQ(download.get(), 0x00000005u) << "cancelled by the stop";
        }

        // No second thread speaks to the camera while the first is held: the start is refused.
        EXPECT_EQ(eds().EdsInitializeSDK(), EDS_ERR_DEVICE_BUSY);
        EXPECT_TRUE(LibraryErrorText().contains(QLatin1String("does not answer"))) << LibraryErrorText().toStdString();

        // The port answers: once the held thread has ended, the library starts again.
        faults.clear();
        stall.reset();
        const auto until = std::chrono::steady_clock::now() + kGenerous;
        EdsError e = EDS_ERR_DEVICE_BUSY;
        while ((e = eds().EdsInitializeSDK()) == EDS_ERR_DEVICE_BUSY && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(e, 0u);
        EXPECT_EQ(late.calls, 0) << "a handler of the stopped connection was called";
        EXPECT_EQ(eds().EdsRelease(stream), 0u);
        EXPECT_EQ(eds().EdsRelease(item), 0u);
        EXPECT_EQ(eds().EdsRelease(camera), 0u);

        EdsCameraRef again = open();
        ASSERT_EQ(setWord(again, kEdsPropID_SaveTo, kEdsSaveTo_Host), 0u);
        EdsDirectoryItemRef shot = shoot(again);
        ASSERT_NE(shot, nullptr);
        EXPECT_TRUE(downloadWhole(shot) == picture) << "byte for byte the camera's picture";
        EXPECT_EQ(eds().EdsCloseSession(again), 0u);
        EXPECT_EQ(eds().EdsRelease(again), 0u);
    }
}

class VirtualCameraCallAtThePort : public VirtualCameraAtThePort {};

// The camera falls silent in a call the library's thread has taken up (every read at the port
// held from the release on): its caller is answered busy at the call's limit (shortened for the
// tests' build) while the read still waits, and the next caller at the limit of a turn behind a
// call given up. Once the port answers, the call given up ends by itself (its picture comes, whole)
// and the camera takes the next shot.
TEST_F(VirtualCameraCallAtThePort, ACallTheCameraHoldsIsAnsweredBusyAndEndsByItself)
{
    constexpr auto kGenerous = std::chrono::minutes(1);
    std::optional<ScopedEnv> limit;
    limit.emplace("VIMAGO_GP2_CALL_MS", "1500");
    EdsCameraRef camera = open();
    ASSERT_EQ(setWord(camera, kEdsPropID_SaveTo, kEdsSaveTo_Host), 0u);
    ASSERT_TRUE(faults.arm("hold", 0));
    auto release = std::async(std::launch::async, [&] {
        return eds().EdsSendCommand(camera, kEdsCameraCommand_TakePicture, 0);
    });
    const bool answered = release.wait_for(kGenerous) == std::future_status::ready;
    const bool heldThen = faults.isHeld() && faults.armed();
    if (!answered)
        faults.clear();  // lets the call go, so that the test ends
    ASSERT_TRUE(answered) << "the caller waits with a limit";
    EXPECT_TRUE(heldThen) << "answered while the read still waits";
    EXPECT_EQ(release.get(), EDS_ERR_DEVICE_BUSY);
    EXPECT_TRUE(LibraryErrorText().contains(QLatin1String("does not answer"))) << LibraryErrorText().toStdString();
    EdsError busy = EDS_ERR_OK;
    word(camera, kEdsPropID_Tv, &busy);
    EXPECT_EQ(busy, EDS_ERR_DEVICE_BUSY) << "the thread is still held";
    EXPECT_TRUE(faults.isHeld() && faults.armed());

    faults.clear();
    limit.reset();
    ASSERT_TRUE(events.waitFor([&] { return !events.items.empty(); })) << "the released picture comes";
    EdsDirectoryItemRef item = nullptr;
    {
        std::lock_guard<std::mutex> lk(events.mutex);
        item = events.items.back();
    }
    EXPECT_TRUE(downloadWhole(item) == picture) << "byte for byte the camera's picture";
    EdsDirectoryItemRef next = shoot(camera);
    ASSERT_NE(next, nullptr) << "the next shot";
    EXPECT_EQ(eds().EdsRelease(next), 0u);
    EXPECT_EQ(eds().EdsCloseSession(camera), 0u);
    EXPECT_EQ(eds().EdsRelease(camera), 0u);
}

}  // namespace

#endif  // VIMAGO_HAVE_GPHOTO2
