// The simulated camera's contract, through the real run-time binding.
#include "camera/binding/cameralibrary.h"
#include "camera/binding/camerrors.h"
#include "tests/camera/libraryevents.h"
#include "camera/simulator/simcontrol.h"
#include "tests/camera/camtest.h"

#include <gtest/gtest.h>

#include <QImage>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

using namespace vimago;
using namespace vimago::test;

namespace {

using Events = LibraryEvents;

// Two cameras, the first reporting a nonzero sub-type and the second zero, with a picture every
// release delivers and a transfer delay.
const QByteArray kScript =
    "[Simulator]\nCameras=2\nPicture=SimPhoto.jpg\nTransferDelay=200\nDownloadChunk=4096\n"
    "[Camera1]\nDescription=Canon EOS 1100D\nSubType=1\n"
    "[Camera2]\nDescription=Canon EOS 400D DIGITAL\nSubType=0\n";

// The picture every release delivers carries the orientation the photo reception reads.
TEST(SimulatorPicture, CarriesExifOrientation)
{
#if defined(__SANITIZE_THREAD__)
    // The process start of the tool leaves the thread sanitizer's bookkeeping unreliable for
    // the tests that follow in this process.
    GTEST_SKIP() << "no process starts under the thread sanitizer";
#endif
    // Skips rather than fails on machines without the tool.
    if (!haveTool(QStringLiteral("exiv2")))
        GTEST_SKIP() << "exiv2 is not installed";
    QByteArray out;
    // -Pv prints only the tag's value, so the output compares directly with the expected text.
    ASSERT_EQ(runTool(QStringLiteral("exiv2"),
                      {QStringLiteral("-g"), QStringLiteral("Exif.Image.Orientation"),
                       QStringLiteral("-Pv"), binFile(QStringLiteral("SimPhoto.jpg"))},
                      &out), 0);
    EXPECT_EQ(out.trimmed(), QByteArray("1"));
}

class SimulatedCamera : public ::testing::Test {
protected:
    // Performs the same steps as the session fixture's start, but starts the SDK directly instead
    // of through a session.
    void start(const QByteArray& script = kScript)
    {
        folder.write(QStringLiteral("simcamera.ini"), script);
        linkSimulator(folder.path());
        FreeCameraLibrary();
        ASSERT_NO_THROW(LoadCameraLibrary());
        reset = reinterpret_cast<VimagoSim_Reset_t*>(cameraLibrarySymbol("VimagoSim_Reset"));
        callLog = reinterpret_cast<VimagoSim_CallLog_t*>(cameraLibrarySymbol("VimagoSim_CallLog"));
        inject = reinterpret_cast<VimagoSim_InjectEvent_t*>(cameraLibrarySymbol("VimagoSim_InjectEvent"));
        waitIdle = reinterpret_cast<VimagoSim_WaitIdle_t*>(cameraLibrarySymbol("VimagoSim_WaitIdle"));
        liveObjects = reinterpret_cast<VimagoSim_LiveObjects_t*>(cameraLibrarySymbol("VimagoSim_LiveObjects"));
        ASSERT_TRUE(reset && callLog && inject && waitIdle && liveObjects);
        reset();
        ASSERT_EQ(eds().EdsInitializeSDK(), 0u);
    }

    // A failed start can leave the library unbound; FreeCameraLibrary runs in either case.
    void TearDown() override
    {
        if (cameraLibraryBound()) {
            eds().EdsTerminateSDK();
            reset();
        }
        FreeCameraLibrary();
    }

    // Enumerates and opens a session on camera i with all three handlers registered.
    EdsCameraRef open(int i = 0)
    {
        // The list is released once the camera is taken from it; the camera stays with the caller.
        EdsCameraListRef list = nullptr;
        EXPECT_EQ(eds().EdsGetCameraList(&list), 0u);
        EdsCameraRef camera = nullptr;
        EXPECT_EQ(eds().EdsGetChildAtIndex(list, i, &camera), 0u);
        EXPECT_EQ(eds().EdsRelease(list), 0u);
        EXPECT_EQ(eds().EdsSetObjectEventHandler(camera, kEdsObjectEvent_All, recordObject, &events), 0u);
        EXPECT_EQ(eds().EdsSetPropertyEventHandler(camera, kEdsPropertyEvent_All, recordProperty, &events), 0u);
        EXPECT_EQ(eds().EdsSetCameraStateEventHandler(camera, kEdsStateEvent_All, recordState, &events), 0u);
        EXPECT_EQ(eds().EdsOpenSession(camera), 0u);
        return camera;
    }

    // Reads a 4-byte property; on failure the result stays 0, and the error reaches the caller
    // only through error.
    uint32_t word(EdsBaseRef ref, EdsPropertyID id, EdsError* error = nullptr)
    {
        uint32_t v = 0;
        const EdsError e = eds().EdsGetPropertyData(ref, id, 0, 4, &v);
        if (error)
            *error = e;
        return v;
    }

    // Writes a 4-byte property and returns the library's result unchanged.
    EdsError setWord(EdsBaseRef ref, EdsPropertyID id, uint32_t v)
    {
        return eds().EdsSetPropertyData(ref, id, 0, 4, &v);
    }

    std::string log()
    {
        // A first call with no buffer returns the log's length; the second fills a string of that
        // length, with one byte more allowed for the terminator.
        std::string text(callLog(nullptr, 0), '\0');
        callLog(text.data(), uint32_t(text.size() + 1));
        return text;
    }

    // Provides the program folder that holds the simulator's picture and its script.
    ProgramFolder folder{{QStringLiteral("SimPhoto.jpg")}};
    Events events;
    VimagoSim_Reset_t* reset = nullptr;
    VimagoSim_CallLog_t* callLog = nullptr;
    VimagoSim_InjectEvent_t* inject = nullptr;
    VimagoSim_WaitIdle_t* waitIdle = nullptr;
    VimagoSim_LiveObjects_t* liveObjects = nullptr;
};

// Index 2 lies one past the two scripted cameras, and once every reference is released no
// simulator object may remain.
TEST_F(SimulatedCamera, EnumeratesNewerAndOlderBodies)
{
    start();
    EdsCameraListRef list = nullptr;
    ASSERT_EQ(eds().EdsGetCameraList(&list), 0u);
    int32_t count = 0;
    ASSERT_EQ(eds().EdsGetChildCount(list, &count), 0u);
    ASSERT_EQ(count, 2);
    const char* names[] = {"Canon EOS 1100D", "Canon EOS 400D DIGITAL"};
    for (int i = 0; i < 2; ++i) {
        EdsCameraRef camera = nullptr;
        ASSERT_EQ(eds().EdsGetChildAtIndex(list, i, &camera), 0u);
        EdsDeviceInfo info{};
        ASSERT_EQ(eds().EdsGetDeviceInfo(camera, &info), 0u);
        EXPECT_STREQ(info.szDeviceDescription, names[i]);
        // Only the first camera reports a nonzero sub-type, as the script sets.
        EXPECT_EQ(info.deviceSubType != 0, i == 0);
        EXPECT_EQ(eds().EdsRelease(camera), 0u);
    }
    EdsCameraRef none = nullptr;
    EXPECT_EQ(eds().EdsGetChildAtIndex(list, 2, &none), EDS_ERR_INVALID_INDEX);
    EXPECT_EQ(eds().EdsRelease(list), 0u);
    EXPECT_EQ(liveObjects(), 0);
}

// With SaveTo set to the host, the picture is announced by a transfer-request event rather than
// kept on the camera.
TEST_F(SimulatedCamera, TakePictureReturnsAtOnceAndTheTransferEventFollowsOnAnotherThread)
{
    start();
    EdsCameraRef camera = open();
    ASSERT_EQ(setWord(camera, kEdsPropID_SaveTo, kEdsSaveTo_Host), 0u);
    ASSERT_EQ(eds().EdsSendCommand(camera, kEdsCameraCommand_TakePicture, 0), 0u);
    {
        std::lock_guard<std::mutex> lk(events.mutex);
        // This check comes before the wait; an event already present would mean it was delivered
        // inside the call.
        EXPECT_TRUE(events.objectEvents.empty());  // announced later, not inside the call
    }
    ASSERT_TRUE(events.waitFor([&] { return !events.objectEvents.empty(); }));
    std::lock_guard<std::mutex> lk(events.mutex);
    EXPECT_EQ(events.objectEvents[0], kEdsObjectEvent_DirItemRequestTransfer);
    EXPECT_EQ(events.itemNames[0], "IMG_0001.JPG");
    // The handler ran on the simulator's thread, not the test's.
    EXPECT_NE(events.threads[0], std::this_thread::get_id());
    // The call log records the command, its parameter and its result in this form.
    EXPECT_NE(log().find("EdsSendCommand 0x0 0x0 = 0x00000000"), std::string::npos);
    // The event's item belongs to the test and must be released, or liveObjects would stay raised
    // for later checks.
    EXPECT_EQ(eds().EdsRelease(events.items[0]), 0u);
    EXPECT_EQ(eds().EdsRelease(camera), 0u);
}

// The item's reported size must equal the source picture, and the file written by the download
// must equal it byte for byte.
TEST_F(SimulatedCamera, DownloadWritesTheWholeFileAndEndsWith100)
{
    start();
    EdsCameraRef camera = open();
    // Both host and camera are targets here; the test then waits for the item itself rather than
    // for an event code.
    ASSERT_EQ(setWord(camera, kEdsPropID_SaveTo, kEdsSaveTo_Both), 0u);
    ASSERT_EQ(eds().EdsSendCommand(camera, kEdsCameraCommand_PressShutterButton,
                                   kEdsShutterButton_Completely_NonAF), 0u);
    ASSERT_TRUE(events.waitFor([&] { return !events.items.empty(); }));
    EdsBaseRef item = nullptr;
    {
        std::lock_guard<std::mutex> lk(events.mutex);
        item = events.items[0];
    }
    EdsDirectoryItemInfo info{};
    ASSERT_EQ(eds().EdsGetDirectoryItemInfo(item, &info), 0u);
    const QByteArray picture = readFile(sourceDataFile(QStringLiteral("SimPhoto.jpg")));
    ASSERT_EQ(info.size, uint64_t(picture.size()));

    const QByteArray target = QFile::encodeName(folder.file(QStringLiteral("G7.jpg")));
    EdsStreamRef stream = nullptr;
    ASSERT_EQ(eds().EdsCreateFileStream(target.constData(), kEdsFileCreateDisposition_CreateAlways,
                                        kEdsAccess_Write, &stream), 0u);
    // The progress handler reports through the same events record that the object handler uses.
    ASSERT_EQ(eds().EdsSetProgressCallback(stream, recordProgress, kEdsProgressOption_Periodically,
                                           &events), 0u);
    ASSERT_EQ(eds().EdsDownload(item, info.size, stream), 0u);
    // Complete on return, before the stream is released.
    EXPECT_EQ(readFile(QString::fromLocal8Bit(target)), picture);
    {
        std::lock_guard<std::mutex> lk(events.mutex);
        // There must be at least one report before the end; percentages never go back, and 100
        // appears exactly once, as the last report.
        ASSERT_GE(events.percents.size(), 2u);
        EXPECT_EQ(events.percents.back(), 100u);
        EXPECT_EQ(std::count(events.percents.begin(), events.percents.end(), 100u), 1);
        EXPECT_TRUE(std::is_sorted(events.percents.begin(), events.percents.end()));
        EXPECT_NE(events.threads.back(), std::this_thread::get_id());
    }
    // Release order follows use: stream, then completion of the item, then item and camera, after
    // which nothing may remain alive.
    EXPECT_EQ(eds().EdsRelease(stream), 0u);
    EXPECT_EQ(eds().EdsDownloadComplete(item), 0u);
    EXPECT_EQ(eds().EdsRelease(item), 0u);
    EXPECT_EQ(eds().EdsRelease(camera), 0u);
    EXPECT_EQ(liveObjects(), 0);
}

TEST_F(SimulatedCamera, ScriptedLiveViewGivesAFrameThenNoFrameThenCameraGone)
{
    // Each entry of the sequence answers one live-view download in turn; the checks below expect a
    // frame, then not-ready, then busy, then a disconnect that persists.
    start("[Simulator]\nLiveViewSequence=0,0xA102,0x81,0xC1\nLiveViewWidth=320\n"
          "LiveViewHeight=208\n[Camera1]\nSubType=1\n");
    EdsCameraRef camera = open();
    EdsStreamRef stream = nullptr;
    EdsEvfImageRef image = nullptr;
    ASSERT_EQ(eds().EdsCreateMemoryStream(0, &stream), 0u);
    ASSERT_EQ(eds().EdsCreateEvfImageRef(stream, &image), 0u);
    ASSERT_EQ(setWord(camera, kEdsPropID_Evf_Mode, 1), 0u);
    ASSERT_EQ(setWord(camera, kEdsPropID_Evf_OutputDevice, kEdsEvfOutputDevice_PC), 0u);
    ASSERT_EQ(eds().EdsDownloadEvfImage(camera, image), 0u);
    void* data = nullptr;
    uint64_t length = 0;
    ASSERT_EQ(eds().EdsGetPointer(stream, &data), 0u);
    ASSERT_EQ(eds().EdsGetLength(stream, &length), 0u);
    // The first frame must decode as a JPEG.
    EXPECT_FALSE(QImage::fromData(QByteArray(static_cast<const char*>(data), int(length)), "JPEG").isNull());
    EXPECT_EQ(eds().EdsDownloadEvfImage(camera, image), EDS_ERR_OBJECT_NOTREADY);
    EXPECT_EQ(eds().EdsDownloadEvfImage(camera, image), EDS_ERR_DEVICE_BUSY);
    EXPECT_EQ(eds().EdsDownloadEvfImage(camera, image), EDS_ERR_COMM_DISCONNECTED);
    EXPECT_EQ(eds().EdsDownloadEvfImage(camera, image), EDS_ERR_COMM_DISCONNECTED);
    EdsError e = 0;
    // After the disconnect, property reads fail the same way, and the camera announces shutdown
    // through a state event.
    word(camera, kEdsPropID_Evf_Mode, &e);
    EXPECT_EQ(e, EDS_ERR_COMM_DISCONNECTED);
    EXPECT_TRUE(events.waitFor([&] { return !events.stateEvents.empty(); }));
    EXPECT_EQ(events.stateEvents.at(0), kEdsStateEvent_Shutdown);
    eds().EdsRelease(image);
    eds().EdsRelease(stream);
    eds().EdsRelease(camera);
}

// Frames must be real 320x208 JPEGs that change between calls, with metadata describing the zoom
// area and a histogram.
TEST_F(SimulatedCamera, LiveViewFramesAreJpegsWithMetadata)
{
    start("[Simulator]\nLiveViewWidth=320\nLiveViewHeight=208\n[Camera1]\nSubType=1\n");
    EdsCameraRef camera = open();
    ASSERT_EQ(setWord(camera, kEdsPropID_Evf_Mode, 1), 0u);
    ASSERT_EQ(setWord(camera, kEdsPropID_Evf_OutputDevice, kEdsEvfOutputDevice_PC), 0u);
    EdsStreamRef stream = nullptr;
    EdsEvfImageRef image = nullptr;
    ASSERT_EQ(eds().EdsCreateMemoryStream(0, &stream), 0u);
    ASSERT_EQ(eds().EdsCreateEvfImageRef(stream, &image), 0u);
    EdsSize coordinates{};
    // The image reference has no metadata until a frame has been downloaded into it.
    EXPECT_EQ(eds().EdsGetPropertyData(image, kEdsPropID_Evf_CoordinateSystem, 0, 8, &coordinates),
              EDS_ERR_PROPERTIES_UNAVAILABLE);  // nothing before the first frame

    QByteArray previous;
    for (int zoom : {1, 5}) {
        SCOPED_TRACE(zoom);
        ASSERT_EQ(setWord(camera, kEdsPropID_Evf_Zoom, uint32_t(zoom)), 0u);
        ASSERT_EQ(eds().EdsDownloadEvfImage(camera, image), 0u);
        void* data = nullptr;
        uint64_t length = 0;
        ASSERT_EQ(eds().EdsGetPointer(stream, &data), 0u);
        ASSERT_EQ(eds().EdsGetLength(stream, &length), 0u);
        const QByteArray jpeg(static_cast<const char*>(data), int(length));
        ASSERT_TRUE(jpeg.startsWith("\xFF\xD8"));
        const QImage frame = QImage::fromData(jpeg, "JPEG");
        ASSERT_FALSE(frame.isNull());
        EXPECT_EQ(frame.size(), QSize(320, 208));
        // Two successive frames must differ, so a repeated buffer cannot pass.
        EXPECT_NE(jpeg, previous);
        previous = jpeg;

        ASSERT_EQ(eds().EdsGetPropertyData(image, kEdsPropID_Evf_CoordinateSystem, 0, 8, &coordinates), 0u);
        EXPECT_EQ(coordinates.width, 6000);
        EXPECT_EQ(coordinates.height, 4000);
        EdsRect zoomRect{};
        ASSERT_EQ(eds().EdsGetPropertyData(image, kEdsPropID_Evf_ZoomRect, 0, 16, &zoomRect), 0u);
        // The zoom rectangle narrows with zoom: 6000 at zoom 1, 1200 at zoom 5.
        EXPECT_EQ(zoomRect.width, 6000 / zoom);
        // 1024 words make the 4096 bytes asked for; only the first 256 are summed, and they must
        // count every pixel once: 320 * 208 = 66560.
        std::vector<uint32_t> histogram(1024);
        ASSERT_EQ(eds().EdsGetPropertyData(image, kEdsPropID_Evf_Histogram, 0, 4096, histogram.data()), 0u);
        uint64_t luminance = 0;
        for (int i = 0; i < 256; ++i)
            luminance += histogram[size_t(i)];
        EXPECT_EQ(luminance, 320u * 208u);
    }

    // In face detection the camera reports one frame, on the face.
    ASSERT_EQ(setWord(camera, kEdsPropID_Evf_AFMode, 2), 0u);
    // Focus info is read into a byte buffer of the struct's exact size, then copied into the
    // struct.
    ASSERT_EQ(eds().EdsSendCommand(camera, kEdsCameraCommand_DoEvfAf, 1), 0u);
    std::vector<uint8_t> focus(sizeof(EdsFocusInfo));
    ASSERT_EQ(eds().EdsGetPropertyData(camera, kEdsPropID_FocusInfo, 0, uint32_t(focus.size()), focus.data()), 0u);
    EdsFocusInfo info;
    std::memcpy(&info, focus.data(), sizeof info);
    EXPECT_EQ(info.imageRect.width, 6000);
    ASSERT_EQ(info.pointNumber, 1u);
    EXPECT_GT(info.focusPoint[0].rect.x, 0);
    EXPECT_LT(info.focusPoint[0].rect.x + info.focusPoint[0].rect.width, 6000);
    EXPECT_EQ(info.focusPoint[0].justFocus & 1u, 1u);
    // Driving the lens must clear the in-focus bit, and a drive parameter the simulator does not
    // accept must be refused.
    EXPECT_EQ(eds().EdsSendCommand(camera, kEdsCameraCommand_DriveLensEvf, 0x8003), 0u);
    std::memset(focus.data(), 0, focus.size());
    ASSERT_EQ(eds().EdsGetPropertyData(camera, kEdsPropID_FocusInfo, 0, uint32_t(focus.size()), focus.data()), 0u);
    std::memcpy(&info, focus.data(), sizeof info);
    EXPECT_EQ(info.focusPoint[0].justFocus, 0u);  // driven out of focus
    EXPECT_EQ(eds().EdsSendCommand(camera, kEdsCameraCommand_DriveLensEvf, 7), EDS_ERR_INVALID_PARAMETER);

    eds().EdsRelease(image);
    eds().EdsRelease(stream);
    eds().EdsRelease(camera);
    EXPECT_EQ(liveObjects(), 0);
}

// Any reference the library no longer holds, whether released, fabricated or null, must be refused
// without a crash.
TEST_F(SimulatedCamera, StaleAndUnknownHandlesGiveInvalidHandle)
{
    start();
    EdsCameraListRef list = nullptr;
    ASSERT_EQ(eds().EdsGetCameraList(&list), 0u);
    EdsCameraRef camera = nullptr;
    ASSERT_EQ(eds().EdsGetChildAtIndex(list, 0, &camera), 0u);
    ASSERT_EQ(eds().EdsRelease(list), 0u);
    // Both the list and the camera are released here, so every call below works on stale handles.
    ASSERT_EQ(eds().EdsRelease(camera), 0u);

    int32_t count = 0;
    EXPECT_EQ(eds().EdsGetChildCount(list, &count), EDS_ERR_INVALID_HANDLE);
    EXPECT_EQ(eds().EdsRelease(list), EDS_ERR_INVALID_HANDLE);
    EXPECT_EQ(eds().EdsOpenSession(camera), EDS_ERR_INVALID_HANDLE);
    EdsError e = 0;
    word(camera, kEdsPropID_Av, &e);
    EXPECT_EQ(e, EDS_ERR_INVALID_HANDLE);
    const auto bogus = reinterpret_cast<EdsBaseRef>(uintptr_t(0xDEADBEEF));
    EXPECT_EQ(eds().EdsSendCommand(bogus, 0, 0), EDS_ERR_INVALID_HANDLE);
    EXPECT_EQ(eds().EdsDownload(bogus, 10, bogus), EDS_ERR_INVALID_HANDLE);
    EXPECT_EQ(eds().EdsRelease(nullptr), EDS_ERR_INVALID_HANDLE);
    try {
        // CheckEdsError turns the code into an ECamException whose message joins the call name,
        // the code in hex and a description.
        CheckEdsError(eds().EdsOpenSession(camera), QStringLiteral("EdsOpenSession"));
        FAIL();
    } catch (const ECamException& ex) {
        EXPECT_EQ(ex.message(), QStringLiteral("EdsOpenSession errorcode 0x00000061, Invalid handle"));
    }
}

TEST_F(SimulatedCamera, PropertiesListsAndRefusedWrites)
{
    // The script's Prop., List. and Accept. keys give a start value, an offered list and accepted
    // values; a value of none leaves a property unavailable, and Owner sets a string property.
    start("[Simulator]\nRefuseCode=0x201C\n[Camera1]\nSubType=1\nProp.0x405=0x30\n"
          "List.0x405=0x28,0x30,0x38\nAccept.0x106=0,1\nProp.0x10F=none\nOwner=Foto Nowak\n");
    EdsCameraRef camera = open();
    EXPECT_EQ(word(camera, kEdsPropID_Av), 0x30u);
    EdsPropertyDesc desc{};
    ASSERT_EQ(eds().EdsGetPropertyDesc(camera, kEdsPropID_Av, &desc), 0u);
    ASSERT_EQ(desc.numElements, 3);
    EXPECT_EQ(desc.propDesc[2], 0x38);
    EXPECT_EQ(setWord(camera, kEdsPropID_Av, 0x38), 0u);
    EXPECT_EQ(word(camera, kEdsPropID_Av), 0x38u);
    // A value outside the offered list is refused, as is one outside the accepted values.
    EXPECT_EQ(setWord(camera, kEdsPropID_Av, 0x33), EDS_ERR_INVALID_DEVICEPROP_VALUE);
    EXPECT_EQ(setWord(camera, kEdsPropID_WhiteBalance, 1), 0u);
    EXPECT_EQ(setWord(camera, kEdsPropID_WhiteBalance, 8), EDS_ERR_INVALID_DEVICEPROP_VALUE);
    EXPECT_EQ(setWord(camera, kEdsPropID_PhotoEffect, 0), EDS_ERR_PROPERTIES_UNAVAILABLE);
    // A property without script entries refuses writes with not-supported, while the one scripted
    // as none gives unavailable.
    EXPECT_EQ(setWord(camera, kEdsPropID_AvailableShots, 1), EDS_ERR_NOT_SUPPORTED);

    EdsDataType type = 0;
    uint32_t size = 0;
    ASSERT_EQ(eds().EdsGetPropertySize(camera, kEdsPropID_OwnerName, 0, &type, &size), 0u);
    EXPECT_EQ(type, kEdsDataType_String);
    char owner[256] = {};
    // The owner string is read into a zeroed buffer, so it ends in a terminator.
    ASSERT_EQ(eds().EdsGetPropertyData(camera, kEdsPropID_OwnerName, 0, sizeof owner, owner), 0u);
    EXPECT_STREQ(owner, "Foto Nowak");
    ASSERT_EQ(eds().EdsGetPropertySize(camera, kEdsPropID_DateTime, 0, &type, &size), 0u);
    EXPECT_EQ(type, kEdsDataType_Time);
    EXPECT_EQ(size, sizeof(EdsTime));

    // A changed value is reported by a property event.
    ASSERT_TRUE(events.waitFor([&] { return !events.propertyEvents.empty(); }));
    {
        // The simulator's thread may still be adding events.
        std::lock_guard<std::mutex> lk(events.mutex);
        // The recorder packs the event code into the upper 16 bits and the property ID into the
        // lower bits.
        EXPECT_EQ(events.propertyEvents[0], kEdsPropertyEvent_PropertyChanged << 16 | kEdsPropID_Av);
    }
    eds().EdsRelease(camera);
}

TEST_F(SimulatedCamera, ScriptedFaultsBusyAnswersAndDisconnect)
{
    // The faults make the first two opens busy, and make the property write pass once, fail once,
    // then pass; the third command disconnects the camera.
    start("[Simulator]\nDisconnect=EdsSendCommand,3\n[Faults]\nEdsOpenSession=0x81,2\n"
          "EdsSetPropertyData.0x106=0x81,1,1\n[Camera1]\nSubType=1\n");
    EdsCameraListRef list = nullptr;
    ASSERT_EQ(eds().EdsGetCameraList(&list), 0u);
    EdsCameraRef camera = nullptr;
    ASSERT_EQ(eds().EdsGetChildAtIndex(list, 0, &camera), 0u);
    eds().EdsRelease(list);
    ASSERT_EQ(eds().EdsSetCameraStateEventHandler(camera, kEdsStateEvent_All, recordState, &events), 0u);
    EXPECT_EQ(eds().EdsOpenSession(camera), EDS_ERR_DEVICE_BUSY);
    EXPECT_EQ(eds().EdsOpenSession(camera), EDS_ERR_DEVICE_BUSY);
    EXPECT_EQ(eds().EdsOpenSession(camera), 0u);
    // The property fault skips its first call, which therefore succeeds.
    EXPECT_EQ(setWord(camera, kEdsPropID_WhiteBalance, 1), 0u);  // skipped once
    EXPECT_EQ(setWord(camera, kEdsPropID_WhiteBalance, 1), EDS_ERR_DEVICE_BUSY);
    EXPECT_EQ(setWord(camera, kEdsPropID_WhiteBalance, 1), 0u);
    // A fault keyed to one property leaves writes to other properties alone.
    EXPECT_EQ(setWord(camera, kEdsPropID_Av, 0x30), 0u);  // another property: untouched

    EXPECT_EQ(eds().EdsSendCommand(camera, kEdsCameraCommand_ExtendShutDownTimer, 0), 0u);
    EXPECT_EQ(eds().EdsSendCommand(camera, kEdsCameraCommand_ExtendShutDownTimer, 0), 0u);
    // After the third command the camera is gone, and property writes fail the same way.
    EXPECT_EQ(eds().EdsSendCommand(camera, kEdsCameraCommand_ExtendShutDownTimer, 0),
              EDS_ERR_COMM_DISCONNECTED);
    EXPECT_EQ(setWord(camera, kEdsPropID_Av, 0x30), EDS_ERR_COMM_DISCONNECTED);
    ASSERT_TRUE(events.waitFor([&] { return !events.stateEvents.empty(); }));
    {
        std::lock_guard<std::mutex> lk(events.mutex);
        EXPECT_EQ(events.stateEvents[0], kEdsStateEvent_Shutdown);
    }

    // A gone camera is not enumerated; after a new start of the SDK it is back.
    EdsCameraListRef again = nullptr;
    // Within the same SDK start the disconnected camera is not listed; terminating and
    // initializing the SDK lists it again.
    ASSERT_EQ(eds().EdsGetCameraList(&again), 0u);
    int32_t count = -1;
    eds().EdsGetChildCount(again, &count);
    EXPECT_EQ(count, 0);
    eds().EdsRelease(again);
    eds().EdsRelease(camera);
    eds().EdsTerminateSDK();
    ASSERT_EQ(eds().EdsInitializeSDK(), 0u);
    ASSERT_EQ(eds().EdsGetCameraList(&again), 0u);
    eds().EdsGetChildCount(again, &count);
    EXPECT_EQ(count, 1);
    eds().EdsRelease(again);
}

// Injected state and object events must arrive through the same handlers as events the camera
// raises itself.
TEST_F(SimulatedCamera, InjectedEventsReachTheHandlers)
{
    start();
    EdsCameraRef camera = open();
    ASSERT_EQ(inject(kEdsStateEvent_WillSoonShutDown, 0), 0u);
    ASSERT_EQ(inject(kEdsObjectEvent_DirItemCreated, 1), 0u);
    // A result of 1 is taken to mean both injected events have been delivered, so the lock below
    // sees them all.
    ASSERT_EQ(waitIdle(5000), 1);
    std::lock_guard<std::mutex> lk(events.mutex);
    ASSERT_EQ(events.stateEvents.size(), 1u);
    EXPECT_EQ(events.stateEvents[0], kEdsStateEvent_WillSoonShutDown);
    ASSERT_EQ(events.itemNames.size(), 1u);
    // The object event with parameter 1 arrives as a movie item.
    EXPECT_EQ(events.itemNames[0], "MVI_0001.MOV");
    eds().EdsRelease(events.items[0]);
    eds().EdsRelease(camera);
}

}  // namespace
