// The camera benchmark's library side: the camera library for real cameras, through its
// exported calls.
#include "bench/gphoto2/gphoto2bench.h"

#include <condition_variable>
#include <mutex>

namespace gphoto2bench {
namespace {

// The picture events of the open camera.
struct Items {
    std::mutex mutex;
    std::condition_variable changed;
    // Transfer requests waiting for release(). The handler and release() both touch the list, so
    // each access holds the mutex, and each reference held here is dropped by release() or
    // download().
    std::vector<EdsBaseRef> items;
} g_items;

// Only transfer requests are kept; any other event's item is released at once. Every event
// notifies, and the waiter rechecks its predicate, so unrelated events just wake it briefly.
EdsError onObject(EdsObjectEvent event, EdsBaseRef item, void*)
{
    std::lock_guard<std::mutex> lk(g_items.mutex);
    if (event == kEdsObjectEvent_DirItemRequestTransfer)
        g_items.items.push_back(item);
    else
        eds().EdsRelease(item);
    g_items.changed.notify_all();
    return 0;
}

EdsCameraRef openCamera()
{
    EdsCameraListRef list = nullptr;
    EdsCameraRef camera = nullptr;
    // Takes the first camera in the list, index 0.
    if (eds().EdsGetCameraList(&list) || eds().EdsGetChildAtIndex(list, 0, &camera))
        return nullptr;
    eds().EdsRelease(list);
    eds().EdsSetObjectEventHandler(camera, kEdsObjectEvent_All, onObject, nullptr);
    // The pictures go to the host only, so each shot ends in a transfer request; the 4 is the byte
    // size of host.
    uint32_t host = kEdsSaveTo_Host;
    if (eds().EdsOpenSession(camera)
        || eds().EdsSetPropertyData(camera, kEdsPropID_SaveTo, 0, 4, &host)) {
        eds().EdsRelease(camera);
        return nullptr;
    }
    return camera;
}

void closeCamera(EdsCameraRef camera)
{
    eds().EdsCloseSession(camera);
    eds().EdsRelease(camera);
}

// Releases and waits for the picture's transfer request.
EdsBaseRef release(EdsCameraRef camera)
{
    // Items left from earlier shots are dropped first, so the wait below sees only this shot's
    // request. The lock is let go around the command so the handler can push while the command
    // runs.
    std::unique_lock<std::mutex> lk(g_items.mutex);
    for (EdsBaseRef item : g_items.items)
        eds().EdsRelease(item);
    g_items.items.clear();
    lk.unlock();
    if (eds().EdsSendCommand(camera, kEdsCameraCommand_TakePicture, 0))
        return nullptr;
    lk.lock();
    // Gives up with a null item after two minutes without a request.
    if (!g_items.changed.wait_for(lk, std::chrono::minutes(2), [] { return !g_items.items.empty(); }))
        return nullptr;
    EdsBaseRef item = g_items.items.back();
    g_items.items.pop_back();
    return item;
}

// The picture into the file, then deleted from the camera, as the capture program downloads.
bool download(EdsBaseRef item, const char* name)
{
    EdsDirectoryItemInfo info{};
    EdsStreamRef stream = nullptr;
    const QByteArray path = workFile(name);
    // The && chain stops at the first failing step, yet the stream and the item are still released
    // below on every path.
    bool ok = !eds().EdsGetDirectoryItemInfo(item, &info)
        && !eds().EdsCreateFileStream(path.constData(), kEdsFileCreateDisposition_CreateAlways,
                                      kEdsAccess_ReadWrite, &stream)
        && !eds().EdsDownload(item, info.size, stream);
    if (stream)
        eds().EdsRelease(stream);  // the file closed
    // Completion is reported only after a successful download; the item's reference is dropped
    // either way.
    ok = ok && !eds().EdsDownloadComplete(item);
    eds().EdsRelease(item);
    return ok;
}

}  // namespace

// The first shot is timed from its release's return to the file (firstDownload). The second is
// timed from before its release (releaseToFile) and from the release's return (download). A failed
// shot records neither of its times, and the session is closed on every path.
QString libraryTurn()
{
    EdsCameraRef camera = openCamera();
    if (!camera)
        return QStringLiteral("the library did not open the virtual camera");
    QString why;
    EdsBaseRef item = release(camera);
    auto start = Clock::now();
    if (!item || !download(item, "G7.jpg")) {
        why = QStringLiteral("the library's first download failed");
    } else {
        g_libraryTimes.firstDownload.push_back(msSince(start));
        start = Clock::now();
        item = release(camera);
        const auto released = Clock::now();
        if (!item || !download(item, "G7.jpg")) {
            why = QStringLiteral("the library's shot failed");
        } else {
            g_libraryTimes.releaseToFile.push_back(msSince(start));
            g_libraryTimes.download.push_back(msSince(released));
        }
    }
    closeCamera(camera);
    return why;
}

}  // namespace gphoto2bench
