// The libgphoto2 camera library through the real run-time binding, on libgphoto2's own virtual
// camera (an emulated Nikon D750 on the "vusb" port driver, scripts/vusb-camera).
#ifdef VIMAGO_HAVE_GPHOTO2
#include "camera/binding/cameralibrary.h"
#include "camera/binding/camerrors.h"
#include "camera/gphoto2/gpdetect.h"
#include "tests/camera/gphoto2/virtualcamera.h"

#include <gphoto2/gphoto2.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

using namespace vimago;
using namespace vimago::test;

// libgphoto2's virtual port driver keeps its emulated camera's allocations for the life of the
// process; they are libgphoto2's, reached only through its port library.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libgphoto2_port.so\n";
}

namespace {

TEST_F(VirtualCamera, ConnectsAndTellsItsIdentityAndBattery)
{
    EdsCameraListRef list = nullptr;
    ASSERT_EQ(eds().EdsGetCameraList(&list), 0u);
    int32_t count = 0;
    ASSERT_EQ(eds().EdsGetChildCount(list, &count), 0u);
    ASSERT_EQ(count, 1);
    EdsCameraRef camera = nullptr;
    ASSERT_EQ(eds().EdsGetChildAtIndex(list, 0, &camera), 0u);
    EdsDeviceInfo info{};
    ASSERT_EQ(eds().EdsGetDeviceInfo(camera, &info), 0u);
    EXPECT_STREQ(info.szDeviceDescription, "Nikon DSC D750");
    EXPECT_STREQ(info.szPortName, "usb:>rec");
    EXPECT_EQ(eds().EdsRelease(list), 0u);

    EXPECT_EQ(word(camera, kEdsPropID_BatteryLevel), 0u) << "no session yet";
    ASSERT_EQ(eds().EdsOpenSession(camera), 0u);
    EXPECT_EQ(eds().EdsOpenSession(camera), EDS_ERR_SESSION_ALREADY_OPEN);
    EdsError e = 0;
    EXPECT_EQ(word(camera, kEdsPropID_BatteryLevel, &e), 49u) << "the camera's 50 %: half";
    EXPECT_EQ(e, 0u);
    // The emulated Nikon is no Canon EOS body: the older device sub-type.
    ASSERT_EQ(eds().EdsGetDeviceInfo(camera, &info), 0u);
    EXPECT_EQ(info.deviceSubType, 0u);
    char serial[64] = {};
    EXPECT_EQ(eds().EdsGetPropertyData(camera, kEdsPropID_BodyIDEx, 0, sizeof serial, serial), 0u);
    EXPECT_STRNE(serial, "");
    char firmware[64] = {};
    EXPECT_EQ(eds().EdsGetPropertyData(camera, kEdsPropID_FirmwareVersion, 0, sizeof firmware, firmware), 0u);
    EXPECT_STRNE(firmware, "");
    // a body without libgphoto2's shift widgets has no white balance shift
    uint32_t shift[2] = {};
    EXPECT_EQ(eds().EdsGetPropertyData(camera, kEdsPropID_WhiteBalanceShift, 0, sizeof shift, shift),
              EDS_ERR_PROPERTIES_UNAVAILABLE);
    char owner[64] = "x";  // the body has no owner: an empty name
    EXPECT_EQ(eds().EdsGetPropertyData(camera, kEdsPropID_OwnerName, 0, sizeof owner, owner), 0u);
    EXPECT_STREQ(owner, "");
    // What libgphoto2 cannot give is not supported; what this body lacks is unavailable.
    EdsDataType type = 0;
    uint32_t size = 0;
    EXPECT_EQ(eds().EdsGetPropertySize(camera, kEdsPropID_FocusInfo, 0, &type, &size), EDS_ERR_NOT_SUPPORTED);
    EXPECT_EQ(word(camera, kEdsPropID_PictureStyle), 0u);
    EXPECT_EQ(eds().EdsGetPropertySize(camera, kEdsPropID_PictureStyle, 0, &type, &size),
              EDS_ERR_PROPERTIES_UNAVAILABLE);
    // A setting the body lacks (Nikon bodies call their image format "imagequality", this one
    // has none) offers nothing to choose from: an empty list, as for a setting locked on the body.
    for (EdsPropertyID id : {kEdsPropID_ImageQuality, kEdsPropID_AEMode, kEdsPropID_ISOSpeed,
                             kEdsPropID_MeteringMode}) {
        EdsPropertyDesc desc{};
        desc.numElements = 5;
        EXPECT_EQ(eds().EdsGetPropertyDesc(camera, id, &desc), 0u) << std::hex << id;
        EXPECT_EQ(desc.numElements, 0) << std::hex << id;
    }
    EXPECT_EQ(eds().EdsCloseSession(camera), 0u);
    EXPECT_EQ(eds().EdsCloseSession(camera), EDS_ERR_SESSION_NOT_OPEN);
    EXPECT_EQ(eds().EdsRelease(camera), 0u);
}

TEST_F(VirtualCamera, DateAndTime)
{
    EdsCameraRef camera = open();
    EdsDataType type = 0;
    uint32_t size = 0;
    ASSERT_EQ(eds().EdsGetPropertySize(camera, kEdsPropID_DateTime, 0, &type, &size), 0u);
    EXPECT_EQ(type, kEdsDataType_Time);
    ASSERT_EQ(size, sizeof(EdsTime));
    const time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    const EdsTime set{uint32_t(tm.tm_year + 1900), uint32_t(tm.tm_mon + 1), uint32_t(tm.tm_mday),
                      uint32_t(tm.tm_hour), uint32_t(tm.tm_min), uint32_t(tm.tm_sec), 0};
    EXPECT_EQ(eds().EdsSetPropertyData(camera, kEdsPropID_DateTime, 0, sizeof set, &set), 0u);
    // The virtual camera takes the time and keeps its own clock, the computer's in UTC: the time
    // read back is the clock's, within the day of the time set.
    EdsTime read{};
    ASSERT_EQ(eds().EdsGetPropertyData(camera, kEdsPropID_DateTime, 0, sizeof read, &read), 0u);
    std::tm back{};
    back.tm_year = int(read.year) - 1900;
    back.tm_mon = int(read.month) - 1;
    back.tm_mday = int(read.day);
    back.tm_hour = int(read.hour);
    back.tm_min = int(read.minute);
    back.tm_sec = int(read.second);
    back.tm_isdst = -1;
    EXPECT_LT(std::abs(double(std::mktime(&back) - now)), 14 * 3600.0 + 120);
    EXPECT_EQ(eds().EdsSetPropertyData(camera, kEdsPropID_DateTime, 0, 4, &set),
              EDS_ERR_INVALID_LENGTH);
    eds().EdsCloseSession(camera);
    eds().EdsRelease(camera);
}

TEST_F(VirtualCamera, ApertureAndShutterSpeedWithTheirLists)
{
    EdsCameraRef camera = open();
    // f/2.8 to f/22 in thirds where the camera offers them
    const std::vector<int32_t> apertures = described(camera, kEdsPropID_Av);
    ASSERT_FALSE(apertures.empty());
    EXPECT_EQ(apertures.front(), 0x20);  // f/2.8
    EXPECT_EQ(apertures.back(), 0x50);   // f/22
    EXPECT_NE(std::find(apertures.begin(), apertures.end(), 0x30), apertures.end());  // f/5.6
    EXPECT_EQ(word(camera, kEdsPropID_Av), 0x20u);
    ASSERT_EQ(setWord(camera, kEdsPropID_Av, 0x30), 0u);
    EXPECT_EQ(word(camera, kEdsPropID_Av), 0x30u);
    EXPECT_EQ(setWord(camera, kEdsPropID_Av, 0x08), EDS_ERR_INVALID_DEVICEPROP_VALUE) << "f/1.0";
    EXPECT_EQ(word(camera, kEdsPropID_Av), 0x30u);
    EXPECT_TRUE(events.waitFor([&] {
        return std::find(events.propertyEvents.begin(), events.propertyEvents.end(),
                         kEdsPropertyEvent_PropertyChanged << 16 | kEdsPropID_Av)
            != events.propertyEvents.end();
    }));

    // the camera's seconds: 1 s, 1/10, 1/20, 1/50, 1/100, 1/200, 1/400, 1/800, 1/10000
    const std::vector<int32_t> speeds = described(camera, kEdsPropID_Tv);
    EXPECT_EQ(speeds, (std::vector<int32_t>{0x38, 0x53, 0x5B, 0x65, 0x6D, 0x75, 0x7D, 0x85, 0xA3}));
    EXPECT_EQ(word(camera, kEdsPropID_Tv), 0x6Du);
    ASSERT_EQ(setWord(camera, kEdsPropID_Tv, 0x75), 0u);
    EXPECT_EQ(word(camera, kEdsPropID_Tv), 0x75u);
    EXPECT_EQ(setWord(camera, kEdsPropID_Tv, 0x10), EDS_ERR_INVALID_DEVICEPROP_VALUE) << "30 s";

    // exposure compensation in halves, -3 to +3
    const std::vector<int32_t> comps = described(camera, kEdsPropID_ExposureCompensation);
    ASSERT_EQ(comps.size(), 13u);
    EXPECT_EQ(comps.front(), 0xE8);
    EXPECT_EQ(comps.back(), 0x18);
    ASSERT_EQ(setWord(camera, kEdsPropID_ExposureCompensation, 0x0C), 0u);  // +1 1/2
    EXPECT_EQ(word(camera, kEdsPropID_ExposureCompensation), 0x0Cu);
    eds().EdsCloseSession(camera);
    eds().EdsRelease(camera);
}

TEST_F(VirtualCamera, ReleaseAndDownloadIntoAFileWithProgress)
{
    EdsCameraRef camera = open();
    ASSERT_EQ(setWord(camera, kEdsPropID_SaveTo, kEdsSaveTo_Host), 0u);
    EXPECT_EQ(word(camera, kEdsPropID_SaveTo), kEdsSaveTo_Host);
    EXPECT_EQ(eds().EdsSendStatusCommand(camera, kEdsCameraStatusCommand_UILock, 0), 0u);
    EdsDirectoryItemRef item = shoot(camera);
    ASSERT_NE(item, nullptr);
    EdsDirectoryItemInfo info{};
    ASSERT_EQ(eds().EdsGetDirectoryItemInfo(item, &info), 0u);
    EXPECT_EQ(info.size, uint64_t(picture.size()));

    const QString target = folder.file(QStringLiteral("G7.jpg"));
    EdsStreamRef stream = nullptr;
    ASSERT_EQ(eds().EdsCreateFileStream(QFile::encodeName(target).constData(),
                                        kEdsFileCreateDisposition_CreateAlways, kEdsAccess_ReadWrite,
                                        &stream), 0u);
    ASSERT_EQ(eds().EdsSetProgressCallback(stream, recordProgress, kEdsProgressOption_Periodically, &events), 0u);
    ASSERT_EQ(eds().EdsDownload(item, info.size, stream), 0u);
    ASSERT_EQ(eds().EdsDownloadComplete(item), 0u);
    EXPECT_EQ(eds().EdsRelease(stream), 0u);
    EXPECT_EQ(eds().EdsRelease(item), 0u);
    EXPECT_EQ(readFile(target), picture) << "byte for byte the camera's picture";
    {
        std::lock_guard<std::mutex> lk(events.mutex);
        ASSERT_FALSE(events.percents.empty());
        EXPECT_EQ(events.percents.back(), 100u);
        EXPECT_TRUE(std::is_sorted(events.percents.begin(), events.percents.end()));
        // every handler and progress report came from one thread of the library, not ours
        for (const std::thread::id& t : events.threads) {
            EXPECT_EQ(t, events.threads.front());
            EXPECT_NE(t, std::this_thread::get_id());
        }
    }
    EXPECT_EQ(eds().EdsSendStatusCommand(camera, kEdsCameraStatusCommand_UIUnLock, 0), 0u);
    EXPECT_EQ(eds().EdsCloseSession(camera), 0u);
    eds().EdsRelease(camera);
}

// A picture the camera announces by itself (the virtual camera's event opcode) arrives as the
// transfer request and downloads like a released one.
TEST_F(VirtualCamera, APictureTheCameraAnnouncesArrivesAsATransferRequest)
{
    using SetWidget = uint32_t(const char*, const char*);
    auto* setWidget = reinterpret_cast<SetWidget*>(cameraLibrarySymbol("VimagoGp2_SetWidget"));
    ASSERT_NE(setWidget, nullptr);
    EXPECT_EQ(setWidget("opcode", "0x9999,0x0,0x64"), EDS_ERR_SESSION_NOT_OPEN);
    EdsCameraRef camera = open();
    ASSERT_EQ(setWord(camera, kEdsPropID_SaveTo, kEdsSaveTo_Host), 0u);
    ASSERT_EQ(setWidget("opcode", "0x9999,0x0,0x64"), 0u);
    ASSERT_TRUE(events.waitFor([&] { return !events.items.empty(); }));
    EdsDirectoryItemRef item = nullptr;
    {
        std::lock_guard<std::mutex> lk(events.mutex);
        EXPECT_EQ(events.objectEvents.front(), kEdsObjectEvent_DirItemRequestTransfer);
        item = events.items.front();
    }
    EdsStreamRef stream = nullptr;
    ASSERT_EQ(eds().EdsCreateMemoryStream(0, &stream), 0u);
    ASSERT_EQ(eds().EdsDownload(item, uint64_t(picture.size()), stream), 0u);
    void* data = nullptr;
    uint64_t length = 0;
    ASSERT_EQ(eds().EdsGetPointer(stream, &data), 0u);
    ASSERT_EQ(eds().EdsGetLength(stream, &length), 0u);
    EXPECT_EQ(QByteArray(static_cast<const char*>(data), qsizetype(length)), picture);
    EXPECT_EQ(eds().EdsDownloadComplete(item), 0u);
    EXPECT_EQ(eds().EdsRelease(stream), 0u);
    EXPECT_EQ(eds().EdsRelease(item), 0u);
    EXPECT_EQ(eds().EdsCloseSession(camera), 0u);
    eds().EdsRelease(camera);
}

TEST_F(VirtualCamera, LiveViewIsNotSupportedAndTheSessionGoesOn)
{
    EdsCameraRef camera = open();
    // The body has no live-view widgets: the mode is the library's own, and the output to the
    // computer is refused as libgphoto2 refuses the preview.
    EXPECT_EQ(setWord(camera, kEdsPropID_Evf_Mode, 1), 0u);
    EXPECT_EQ(word(camera, kEdsPropID_Evf_Mode), 1u);
    EXPECT_EQ(setWord(camera, kEdsPropID_Evf_OutputDevice, kEdsEvfOutputDevice_PC), EDS_ERR_NOT_SUPPORTED);
    EXPECT_EQ(setWord(camera, kEdsPropID_Evf_OutputDevice, 0), 0u);
    EdsStreamRef stream = nullptr;
    ASSERT_EQ(eds().EdsCreateMemoryStream(0, &stream), 0u);
    EdsEvfImageRef image = nullptr;
    ASSERT_EQ(eds().EdsCreateEvfImageRef(stream, &image), 0u);
    EXPECT_EQ(eds().EdsDownloadEvfImage(camera, image), EDS_ERR_NOT_SUPPORTED);
    uint32_t zoom = 0;
    EXPECT_EQ(eds().EdsGetPropertyData(image, kEdsPropID_Evf_Zoom, 0, 4, &zoom),
              EDS_ERR_PROPERTIES_UNAVAILABLE);
    EXPECT_EQ(word(camera, kEdsPropID_Evf_OutputDevice, nullptr), 0u);
    EXPECT_EQ(eds().EdsSendCommand(camera, kEdsCameraCommand_DriveLensEvf, 0x8002), EDS_ERR_NOT_SUPPORTED);
    EXPECT_EQ(eds().EdsSendCommand(camera, kEdsCameraCommand_DoClickWBEvf, 0), EDS_ERR_NOT_SUPPORTED);
    EXPECT_EQ(eds().EdsRelease(image), 0u);
    EXPECT_EQ(eds().EdsRelease(stream), 0u);
    // the camera still answers
    EXPECT_EQ(word(camera, kEdsPropID_BatteryLevel), 49u);
    EXPECT_EQ(eds().EdsCloseSession(camera), 0u);
    eds().EdsRelease(camera);
}

// A body whose driver gives previews (here the virtual camera's driver answering with a recorded
// preview JPEG): the output to the computer is taken, and each frame arrives whole in the
// live-view image's stream with the frame's size as its coordinates.
TEST_F(VirtualCamera, ARecordedPreviewComesThroughTheLiveViewStream)
{
    using Recorded = uint32_t(const char*);
    auto* recorded = reinterpret_cast<Recorded*>(cameraLibrarySymbol("VimagoGp2_RecordedPreview"));
    ASSERT_NE(recorded, nullptr);
    const QString fixture =
        QStringLiteral(VIMAGO_SOURCE_DIR "/tests/camera/gphoto2/fixtures/preview.jpg");
    const QByteArray jpeg = readFile(fixture);
    ASSERT_FALSE(jpeg.isEmpty());
    EdsCameraRef camera = open();
    ASSERT_EQ(recorded(QFile::encodeName(fixture).constData()), 0u);
    ASSERT_EQ(setWord(camera, kEdsPropID_Evf_Mode, 1), 0u);
    ASSERT_EQ(setWord(camera, kEdsPropID_Evf_OutputDevice, kEdsEvfOutputDevice_PC), 0u);
    EXPECT_EQ(word(camera, kEdsPropID_Evf_OutputDevice), uint32_t(kEdsEvfOutputDevice_PC));
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        EdsStreamRef stream = nullptr;
        ASSERT_EQ(eds().EdsCreateMemoryStream(0, &stream), 0u);
        EdsEvfImageRef image = nullptr;
        ASSERT_EQ(eds().EdsCreateEvfImageRef(stream, &image), 0u);
        ASSERT_EQ(eds().EdsDownloadEvfImage(camera, image), 0u);
        void* data = nullptr;
        uint64_t length = 0;
        ASSERT_EQ(eds().EdsGetPointer(stream, &data), 0u);
        ASSERT_EQ(eds().EdsGetLength(stream, &length), 0u);
        EXPECT_EQ(QByteArray(static_cast<const char*>(data), qsizetype(length)), jpeg);
        int32_t size[2] = {};
        ASSERT_EQ(eds().EdsGetPropertyData(image, kEdsPropID_Evf_CoordinateSystem, 0, sizeof size, size), 0u);
        EXPECT_EQ(size[0], 640);
        EXPECT_EQ(size[1], 424);
        EXPECT_EQ(eds().EdsRelease(image), 0u);
        EXPECT_EQ(eds().EdsRelease(stream), 0u);
    }
    EXPECT_EQ(eds().EdsCloseSession(camera), 0u);
    eds().EdsRelease(camera);
}

// The camera unplugged mid-session: the library's thread notices on its next wait for events
// and gives the shut-down state event; every call on the camera then answers with the
// communication error, and the picture downloaded before stays whole.
TEST_F(VirtualCamera, UnpluggedMidSessionShutsDownAndKeepsWhatWasDownloaded)
{
    EdsCameraRef camera = open();
    ASSERT_EQ(setWord(camera, kEdsPropID_SaveTo, kEdsSaveTo_Host), 0u);
    EdsDirectoryItemRef item = shoot(camera);
    ASSERT_NE(item, nullptr);
    const QString target = folder.file(QStringLiteral("G7.jpg"));
    EdsStreamRef stream = nullptr;
    ASSERT_EQ(eds().EdsCreateFileStream(QFile::encodeName(target).constData(),
                                        kEdsFileCreateDisposition_CreateAlways, kEdsAccess_ReadWrite,
                                        &stream), 0u);
    ASSERT_EQ(eds().EdsDownload(item, uint64_t(picture.size()), stream), 0u);
    ASSERT_EQ(eds().EdsDownloadComplete(item), 0u);
    EXPECT_EQ(eds().EdsRelease(stream), 0u);

    ASSERT_TRUE(vusb.unplug());
    ASSERT_TRUE(events.waitFor([&] {
        return std::find(events.stateEvents.begin(), events.stateEvents.end(),
                         kEdsStateEvent_Shutdown) != events.stateEvents.end();
    }));
    {
        std::lock_guard<std::mutex> lk(events.mutex);
        EXPECT_EQ(std::count(events.stateEvents.begin(), events.stateEvents.end(), kEdsStateEvent_Shutdown), 1);
        for (const std::thread::id& t : events.threads)
            EXPECT_NE(t, std::this_thread::get_id());
    }
    EXPECT_EQ(eds().EdsSendCommand(camera, kEdsCameraCommand_TakePicture, 0), EDS_ERR_COMM_DISCONNECTED);
    EdsError e = 0;
    word(camera, kEdsPropID_BatteryLevel, &e);
    EXPECT_EQ(e, EDS_ERR_COMM_DISCONNECTED);
    ASSERT_EQ(eds().EdsCreateMemoryStream(0, &stream), 0u);
    EXPECT_EQ(eds().EdsDownload(item, uint64_t(picture.size()), stream), EDS_ERR_COMM_DISCONNECTED);
    EXPECT_EQ(eds().EdsRelease(stream), 0u);
    EXPECT_EQ(eds().EdsRelease(item), 0u);
    EXPECT_EQ(readFile(target), picture);
    eds().EdsCloseSession(camera);
    EXPECT_EQ(eds().EdsRelease(camera), 0u);
    // Gone from libgphoto2's detection too.
    EdsCameraListRef list = nullptr;
    ASSERT_EQ(eds().EdsGetCameraList(&list), 0u);
    int32_t count = -1;
    EXPECT_EQ(eds().EdsGetChildCount(list, &count), 0u);
    EXPECT_EQ(count, 0);
    eds().EdsRelease(list);
}

// A burst of events after a shot (here four new pictures the camera announces at once) is
// handled in one go: the library's thread takes up a call only between its rounds of the
// camera's events, so by the time it answers the first call made after the first picture
// arrived, every picture of the burst has arrived too.
TEST_F(VirtualCamera, ABurstOfCameraEventsIsHandledInOneGo)
{
    using SetWidget = uint32_t(const char*, const char*);
    auto* setWidget = reinterpret_cast<SetWidget*>(cameraLibrarySymbol("VimagoGp2_SetWidget"));
    ASSERT_NE(setWidget, nullptr);
    EdsCameraRef camera = open();
    ASSERT_EQ(setWord(camera, kEdsPropID_SaveTo, kEdsSaveTo_Host), 0u);
    constexpr size_t kBurst = 4;
    std::string burst = "0x9999,0x0,0x0";
    for (size_t i = 1; i < kBurst; ++i)
        burst += "\n0x9999,0x0,0x0";
    ASSERT_EQ(setWidget("opcode", burst.c_str()), 0u);
    ASSERT_TRUE(events.waitFor([&] { return !events.items.empty(); }));
    EdsError e = 0;
    EXPECT_EQ(word(camera, kEdsPropID_BatteryLevel, &e), 49u);
    EXPECT_EQ(e, 0u);
    {
        std::lock_guard<std::mutex> lk(events.mutex);
        EXPECT_EQ(events.items.size(), kBurst);
        for (EdsBaseRef item : events.items)
            eds().EdsRelease(item);
    }
    EXPECT_EQ(eds().EdsCloseSession(camera), 0u);
    eds().EdsRelease(camera);
}

// The camera unplugged and plugged back mid-session: the next release works on the same session,
// without a new connection, and downloads the new picture; the camera is listed again.
TEST_F(VirtualCamera, PluggedBackTheSessionGoesOnWithoutANewConnection)
{
    EdsCameraRef camera = open();
    ASSERT_EQ(setWord(camera, kEdsPropID_SaveTo, kEdsSaveTo_Host), 0u);
    ASSERT_TRUE(vusb.unplug());
    ASSERT_TRUE(events.waitFor([&] {
        return std::find(events.stateEvents.begin(), events.stateEvents.end(),
                         kEdsStateEvent_Shutdown) != events.stateEvents.end();
    }));
    EXPECT_EQ(eds().EdsSendCommand(camera, kEdsCameraCommand_TakePicture, 0), EDS_ERR_COMM_DISCONNECTED)
        << "still unplugged";

    ASSERT_TRUE(vusb.plugBack());
    EdsDirectoryItemRef item = shoot(camera);
    ASSERT_NE(item, nullptr);
    EdsStreamRef stream = nullptr;
    ASSERT_EQ(eds().EdsCreateMemoryStream(0, &stream), 0u);
    ASSERT_EQ(eds().EdsDownload(item, uint64_t(picture.size()), stream), 0u);
    void* data = nullptr;
    uint64_t length = 0;
    ASSERT_EQ(eds().EdsGetPointer(stream, &data), 0u);
    ASSERT_EQ(eds().EdsGetLength(stream, &length), 0u);
    EXPECT_EQ(QByteArray(static_cast<const char*>(data), qsizetype(length)), picture);
    EXPECT_EQ(eds().EdsDownloadComplete(item), 0u);
    EXPECT_EQ(eds().EdsRelease(stream), 0u);
    EXPECT_EQ(eds().EdsRelease(item), 0u);
    EXPECT_EQ(word(camera, kEdsPropID_BatteryLevel), 49u);

    EdsCameraListRef list = nullptr;
    ASSERT_EQ(eds().EdsGetCameraList(&list), 0u);
    int32_t count = -1;
    EXPECT_EQ(eds().EdsGetChildCount(list, &count), 0u);
    EXPECT_EQ(count, 1);
    EdsCameraRef listed = nullptr;
    EXPECT_EQ(eds().EdsGetChildAtIndex(list, 0, &listed), 0u);
    EXPECT_EQ(listed, camera) << "the same body, the same camera object";
    eds().EdsRelease(listed);
    eds().EdsRelease(list);
    EXPECT_EQ(eds().EdsCloseSession(camera), 0u);
    eds().EdsRelease(camera);
}

// The library's thread held in one call (here an event handler that does not return, as a camera
// hanging in a call holds it): a later call that the thread never takes up is answered busy after
// the library's time limit instead of holding its caller for ever, and the library goes on once
// the thread is free.
TEST_F(VirtualCamera, ACallTheHeldThreadNeverTakesUpIsAnsweredBusy)
{
    using SetWidget = uint32_t(const char*, const char*);
    auto* setWidget = reinterpret_cast<SetWidget*>(cameraLibrarySymbol("VimagoGp2_SetWidget"));
    ASSERT_NE(setWidget, nullptr);
    struct Hold {
        std::mutex mutex;
        std::condition_variable changed;
        bool held = false, released = false;
    } hold;
    const auto holding = [](EdsObjectEvent, EdsBaseRef item, void* context) -> EdsError {
        auto* h = static_cast<Hold*>(context);
        std::unique_lock<std::mutex> lk(h->mutex);
        h->held = true;
        h->changed.notify_all();
        h->changed.wait_for(lk, std::chrono::minutes(5), [h] { return h->released; });
        eds().EdsRelease(item);
        return 0;
    };
    EdsCameraRef camera = open();
    ASSERT_EQ(setWord(camera, kEdsPropID_SaveTo, kEdsSaveTo_Host), 0u);
    ASSERT_EQ(eds().EdsSetObjectEventHandler(camera, kEdsObjectEvent_All, holding, &hold), 0u);
    ASSERT_EQ(setWidget("opcode", "0x9999,0x0,0x0"), 0u);
    {
        std::unique_lock<std::mutex> lk(hold.mutex);
        ASSERT_TRUE(hold.changed.wait_for(lk, std::chrono::minutes(2), [&] { return hold.held; }));
    }
    EdsError e = 0;
    word(camera, kEdsPropID_BatteryLevel, &e);
    EXPECT_EQ(e, EDS_ERR_DEVICE_BUSY);
    {
        std::lock_guard<std::mutex> lk(hold.mutex);
        hold.released = true;
        hold.changed.notify_all();
    }
    EXPECT_EQ(word(camera, kEdsPropID_BatteryLevel, &e), 49u);
    EXPECT_EQ(e, 0u);
    EXPECT_EQ(eds().EdsCloseSession(camera), 0u);
    eds().EdsRelease(camera);
}



// A picture leaves the camera only once its download completed into the stream: one whose
// download stalled (a read the camera never answers) or was cancelled stays on the camera, where libgphoto2 lists it. The stalled download ends at the library's
// limit while the read still waits; a cancelled one at EdsDownloadCancel.
TEST_F(VirtualCameraAtThePort, APictureLeavesTheCameraOnlyOnceDownloaded)
{
    struct Case {
        const char* name;
        const char* fault;  // nullptr: none
        const char* stallMs;
        bool cancel;
        EdsError result;
        bool stays;
    };
    const Case cases[] = {
        {"completed", nullptr, "600000", false, EDS_ERR_OK, false},
        {"stalled", "hold", "5000", false, 0x000000F4, true},
        {"cancelled", "hold", "600000", true, 0x00000005, true},
    };
    constexpr qint64 kIntoTheDownload = 3 * 1024 * 1024;
    QTemporaryDir folder;
    // A memory stream, and a file stream, which takes the picture as it comes and, kept open
    // until the held read has gone on, must take nothing after the download was given up.
    for (const Case& c : cases) for (const bool toFile : {false, true}) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(toFile ? "file stream" : "memory stream");
        ScopedEnv stall("VIMAGO_GP2_STALL_MS", c.stallMs);
        EdsCameraRef camera = open();
        ASSERT_EQ(setWord(camera, kEdsPropID_SaveTo, kEdsSaveTo_Host), 0u);
        EdsDirectoryItemRef item = shoot(camera);
        ASSERT_NE(item, nullptr);
        EdsDirectoryItemInfo info{};
        ASSERT_EQ(eds().EdsGetDirectoryItemInfo(item, &info), 0u);
        const QString name = QString::fromLatin1(info.szFileName);
        EdsStreamRef stream = nullptr;
        const QString path = folder.filePath(QStringLiteral("%1-%2.jpg").arg(QLatin1String(c.name)).arg(toFile));
        if (toFile) {
            ASSERT_EQ(eds().EdsCreateFileStream(path.toLocal8Bit().constData(), kEdsFileCreateDisposition_CreateAlways,
                                                kEdsAccess_ReadWrite, &stream),
                      0u);
        } else {
            ASSERT_EQ(eds().EdsCreateMemoryStream(0, &stream), 0u);
        }
        if (c.fault) {
            ASSERT_TRUE(faults.arm(c.fault, kIntoTheDownload));
        }
        std::thread canceller;
        if (c.cancel) {
            canceller = std::thread([&] {
                if (faults.waitHeld())
                    eds().EdsDownloadCancel(item);
            });
        }
        const EdsError e = eds().EdsDownload(item, info.size, stream);
        if (canceller.joinable())
            canceller.join();
        EXPECT_EQ(e, c.result);
        if (c.fault) {
            EXPECT_TRUE(faults.isHeld() && faults.armed()) << "ended while the read still waits";
        }
        uint64_t length = 0;
        EXPECT_EQ(eds().EdsGetLength(stream, &length), 0u);
        EXPECT_EQ(length, e ? 0u : uint64_t(info.size)) << "nothing of an unfinished download";
        EXPECT_EQ(eds().EdsDownloadComplete(item), 0u);
        if (!toFile) {
            EXPECT_EQ(eds().EdsRelease(stream), 0u);
        }
        faults.clear();
        EXPECT_EQ(eds().EdsRelease(item), 0u);
        // The session goes on once the read does; its camera's files listed. (A failed port is
        // not among the cases: the virtual camera forgets its new pictures as its port closes.)
        EXPECT_EQ(word(camera, kEdsPropID_BatteryLevel), 49u);
        if (toFile) {
            EXPECT_EQ(eds().EdsRelease(stream), 0u);
            EXPECT_EQ(QFileInfo(path).size(), e ? 0 : qint64(info.size)) << "the file after the read went on";
            if (!e) {
                EXPECT_EQ(readFile(path), picture) << "byte for byte the camera's picture";
            }
        }
        const QStringList files = cameraFiles();
        const bool there = std::any_of(files.begin(), files.end(),
                                       [&](const QString& f) { return f.endsWith(QLatin1Char('/') + name); });
        EXPECT_EQ(there, c.stays) << name.toStdString() << " among " << files.join(QLatin1Char(' ')).toStdString();
        eds().EdsCloseSession(camera);
        eds().EdsRelease(camera);
    }
}

// libgphoto2's detection as its own auto-detection keeps it: every camera on a port of its own,
// the generic driver's included, and never the bare "usb:" entry, which names no device.
TEST(Gphoto2Detection, KeepsWhatLibgphoto2sAutoDetectionKeeps)
{
    using Found = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* name;
        Found listed;
        const char* port;
        Found kept;
    };
    const Case cases[] = {
        {"two generic bodies", {{"USB PTP Class Camera", "usb:001,005"}, {"USB PTP Class Camera", "usb:001,006"}},
         nullptr, {{"USB PTP Class Camera", "usb:001,005"}, {"USB PTP Class Camera", "usb:001,006"}}},
        {"a known body and a generic one",
         {{"Canon EOS 2000D", "usb:002,003"}, {"USB PTP Class Camera", "usb:001,006"}}, nullptr,
         {{"Canon EOS 2000D", "usb:002,003"}, {"USB PTP Class Camera", "usb:001,006"}}},
        {"the bare usb: entry", {{"Nikon DSC D750", "usb:"}, {"Nikon DSC D750", "usb:001,007"}}, nullptr,
         {{"Nikon DSC D750", "usb:001,007"}}},
        {"a chosen port", {{"Nikon DSC D750", "usb:001,007"}, {"USB PTP Class Camera", "usb:001,006"}},
         "usb:001,006", {{"USB PTP Class Camera", "usb:001,006"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CameraList* list = nullptr;
        ASSERT_EQ(gp_list_new(&list), 0);
        for (const auto& [model, port] : c.listed)
            gp_list_append(list, model.c_str(), port.c_str());
        EXPECT_EQ(gp2::detectedCameras(list, c.port), c.kept);
        gp_list_free(list);
    }
}

// The library a studio installs exports the SDK's calls and nothing else: the controls the tests
// drive the virtual camera with are only in the tests' build.
TEST(Gphoto2Library, TheShippedLibraryExportsNoTestControl)
{
    const auto exported = [](const QString& file) {
        QProcess nm;
        nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"), file});
        EXPECT_TRUE(nm.waitForFinished(60000));
        EXPECT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().toStdString();
        QStringList names;
        for (const QByteArray& line : nm.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() == 3 && fields[1] == "T")
                names.append(QString::fromLatin1(fields[2]));
        }
        return names;
    };
    const QString name = QString::fromLatin1(kEdsdkFileName);
    const QStringList shipped = exported(QStringLiteral(VIMAGO_GPHOTO2_DIR "/") + name);
    ASSERT_TRUE(shipped.contains(QStringLiteral("EdsDownload")));
    for (const QString& symbol : shipped)
        EXPECT_TRUE(symbol.startsWith(QLatin1String("Eds"))) << symbol.toStdString();
    EXPECT_TRUE(exported(QStringLiteral(VIMAGO_GPHOTO2_TEST_DIR "/") + name)
                    .contains(QStringLiteral("VimagoGp2_SetWidget")));
}

}  // namespace

#endif  // VIMAGO_HAVE_GPHOTO2
