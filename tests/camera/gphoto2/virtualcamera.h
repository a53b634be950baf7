#pragma once
// The libgphoto2 camera library through the real run-time binding, on libgphoto2's own virtual
// camera (an emulated Nikon D750 on the "vusb" port driver, scripts/vusb-camera): the fixtures.
// The including file is compiled with VIMAGO_HAVE_GPHOTO2 and the folders vusbtest.h names.
#include "camera/binding/cameralibrary.h"
#include "camera/binding/camerrors.h"
#include "tests/camera/libraryevents.h"
#include "tests/camera/portfaults.h"
#include "tests/camera/vusbtest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <mutex>
#include <vector>

namespace vimago::test {

using Events = LibraryEvents;

class VirtualCamera : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const QString why = vusb.prepare(pictures); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        picture = vusb.picture;
        linkGphoto2(folder.path());
        FreeCameraLibrary();
        ASSERT_NO_THROW(LoadCameraLibrary());
        ASSERT_EQ(eds().EdsInitializeSDK(), 0u);
        started = true;
    }

    void TearDown() override
    {
        if (started) {
            eds().EdsTerminateSDK();
            FreeCameraLibrary();
        }
    }

    EdsCameraRef open()
    {
        EdsCameraListRef list = nullptr;
        EXPECT_EQ(eds().EdsGetCameraList(&list), 0u);
        EdsCameraRef camera = nullptr;
        EXPECT_EQ(eds().EdsGetChildAtIndex(list, 0, &camera), 0u);
        EXPECT_EQ(eds().EdsRelease(list), 0u);
        EXPECT_EQ(eds().EdsSetObjectEventHandler(camera, kEdsObjectEvent_All, recordObject, &events), 0u);
        EXPECT_EQ(eds().EdsSetPropertyEventHandler(camera, kEdsPropertyEvent_All, recordProperty, &events), 0u);
        EXPECT_EQ(eds().EdsSetCameraStateEventHandler(camera, kEdsStateEvent_All, recordState, &events), 0u);
        EXPECT_EQ(eds().EdsOpenSession(camera), 0u);
        return camera;
    }

    uint32_t word(EdsBaseRef ref, EdsPropertyID id, EdsError* error = nullptr)
    {
        uint32_t v = 0;
        const EdsError e = eds().EdsGetPropertyData(ref, id, 0, 4, &v);
        if (error)
            *error = e;
        return v;
    }

    EdsError setWord(EdsBaseRef ref, EdsPropertyID id, uint32_t v)
    {
        return eds().EdsSetPropertyData(ref, id, 0, 4, &v);
    }

    std::vector<int32_t> described(EdsBaseRef ref, EdsPropertyID id)
    {
        EdsPropertyDesc desc{};
        EXPECT_EQ(eds().EdsGetPropertyDesc(ref, id, &desc), 0u);
        return std::vector<int32_t>(desc.propDesc, desc.propDesc + desc.numElements);
    }

    // Releases and waits for the picture's transfer request; nullptr without one.
    EdsDirectoryItemRef shoot(EdsCameraRef camera)
    {
        const size_t seen = events.items.size();
        EXPECT_EQ(eds().EdsSendCommand(camera, kEdsCameraCommand_TakePicture, 0), 0u);
        if (!events.waitFor([&] { return events.items.size() > seen; }))
            return nullptr;
        std::lock_guard<std::mutex> lk(events.mutex);
        EXPECT_EQ(events.objectEvents.back(), kEdsObjectEvent_DirItemRequestTransfer);
        return events.items.back();
    }

    // The picture's bytes downloaded into memory, its transfer completed and its item released.
    QByteArray downloadWhole(EdsDirectoryItemRef item)
    {
        EdsStreamRef stream = nullptr;
        EXPECT_EQ(eds().EdsCreateMemoryStream(0, &stream), 0u);
        EXPECT_EQ(eds().EdsDownload(item, uint64_t(picture.size()), stream), 0u);
        void* data = nullptr;
        uint64_t length = 0;
        EXPECT_EQ(eds().EdsGetPointer(stream, &data), 0u);
        EXPECT_EQ(eds().EdsGetLength(stream, &length), 0u);
        const QByteArray bytes = data ? QByteArray(static_cast<const char*>(data), qsizetype(length)) : QByteArray();
        EXPECT_EQ(eds().EdsDownloadComplete(item), 0u);
        EXPECT_EQ(eds().EdsRelease(stream), 0u);
        EXPECT_EQ(eds().EdsRelease(item), 0u);
        return bytes;
    }

    QString pictures;  // the camera's pictures folder; empty: the built one
    VirtualCameraSetup vusb;
    QByteArray picture;
    ProgramFolder folder;
    Events events;
    bool started = false;
};

// The camera's files ("folder/name") as libgphoto2 lists them, through the session's camera (the
// virtual camera forgets its new pictures once its port closes).
inline QStringList cameraFiles()
{
    using ListFiles = uint32_t(char*, uint32_t);
    auto* list = reinterpret_cast<ListFiles*>(cameraLibrarySymbol("VimagoGp2_ListFiles"));
    EXPECT_NE(list, nullptr);
    std::vector<char> text(1 << 16);
    if (!list || list(text.data(), uint32_t(text.size())) != 0)
        return {};
    return QString::fromUtf8(text.data()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A camera whose picture is several MB (libgphoto2 reports a transfer's progress, and asks whether
// to go on, only past a megabyte), with the faults at its USB port.
class VirtualCameraAtThePort : public VirtualCamera {
protected:
    void SetUp() override
    {
        if (const QString why = PortFaults::missing(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(large.isValid());
        const QString dir = large.filePath(QStringLiteral("DCIM/100VIMAG"));
        ASSERT_TRUE(QDir().mkpath(dir));
        QByteArray bytes(8 * 1024 * 1024, Qt::Uninitialized);
        uint32_t x = 23;
        for (char& c : bytes) {
            x = x * 1664525u + 1013904223u;
            c = char(x >> 24);
        }
        bytes[0] = char(0xFF);
        bytes[1] = char(0xD8);
        QFile file(dir + QStringLiteral("/IMG_0001.JPG"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        pictures = large.path();
        VirtualCamera::SetUp();
    }

    QTemporaryDir large;
    PortFaults faults;
};

}  // namespace vimago::test
