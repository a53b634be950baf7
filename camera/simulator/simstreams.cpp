// The simulated library's streams, downloads, live-view images and test control calls.
#include "camera/simulator/simapi.h"
#include "camera/simulator/simcontrol.h"

#include <algorithm>
#include <cstring>

using namespace sim;

using edsobj::isStream;
using edsobj::writeStream;

// Checks run in a fixed order: a null `info` comes first, then an unknown item handle, then an
// injected fault. An item with no content reports size 0.
SIM_EXPORT EdsError EdsGetDirectoryItemInfo(EdsDirectoryItemRef item, EdsDirectoryItemInfo* info)
{
    return call("EdsGetDirectoryItemInfo", [&](Simulator& s, std::string&) {
        if (!info)
            return EDS_ERR_INVALID_POINTER;
        Object* o = s.find(item, Kind::Item);
        if (!o)
            return EDS_ERR_INVALID_HANDLE;
        // The fault is consulted only after the arguments pass, so an injected fault never hides a
        // bad pointer or handle.
        if (const EdsError f = s.fault("EdsGetDirectoryItemInfo", 0, s.cameraOf(item)))
            return f;
        edsobj::fillItemInfo(info, o->content ? o->content->size() : 0, o->fileName);
        return EDS_ERR_OK;
    });
}

SIM_EXPORT EdsError EdsCreateFileStream(const char* fileName, uint32_t disposition, uint32_t access,
                                        EdsStreamRef* stream)
{
    return call("EdsCreateFileStream", [&](Simulator& s, std::string& args) {
        if (!fileName || !stream)
            return EDS_ERR_INVALID_POINTER;
        // Set before the fault check, so the text is in place whichever error the lambda returns.
        args = std::string(fileName) + " " + std::to_string(disposition) + " " + std::to_string(access);
        if (const EdsError f = s.fault("EdsCreateFileStream", 0, nullptr))
            return f;
        // The file is opened only once no fault is injected; if opening fails, no stream object is
        // registered and `*stream` stays untouched.
        FILE* f = nullptr;
        if (const EdsError e = edsobj::openFileStream(fileName, disposition, access, &f))
            return e;
        *stream = s.addFileStream(f);
        return EDS_ERR_OK;
    });
}

SIM_EXPORT EdsError EdsCreateMemoryStream(uint64_t size, EdsStreamRef* stream)
{
    return call("EdsCreateMemoryStream", [&](Simulator& s, std::string& args) {
        // Set before the null check, unlike EdsCreateFileStream, so even a null `stream` call
        // carries the requested size.
        args = std::to_string(size);
        if (!stream)
            return EDS_ERR_INVALID_POINTER;
        // An oversize request is refused before fault injection, so a scripted fault cannot mask
        // it.
        if (size > edsobj::kMemoryStreamLimit)
            return EDS_ERR_INVALID_PARAMETER;
        if (const EdsError f = s.fault("EdsCreateMemoryStream", 0, nullptr))
            return f;
        *stream = s.addMemoryStream(size);
        return EDS_ERR_OK;
    });
}

SIM_EXPORT EdsError EdsGetPointer(EdsStreamRef stream, void** pointer)
{
    return call("EdsGetPointer", [&](Simulator& s, std::string&) {
        // The lookup asks for no particular kind: the edsobj helper decides whether the object is
        // a stream and what to return otherwise.
        return edsobj::streamPointer(s.find(stream), pointer);
    });
}

SIM_EXPORT EdsError EdsGetLength(EdsStreamRef stream, uint64_t* length)
{
    return call("EdsGetLength", [&](Simulator& s, std::string&) {
        return edsobj::streamLengthOf(s.find(stream), length);
    });
}

SIM_EXPORT EdsError EdsGetPosition(EdsStreamRef stream, uint64_t* position)
{
    return call("EdsGetPosition", [&](Simulator& s, std::string&) {
        return edsobj::streamPosition(s.find(stream), position);
    });
}

SIM_EXPORT EdsError EdsSeek(EdsStreamRef stream, int64_t offset, uint32_t origin)
{
    return call("EdsSeek", [&](Simulator& s, std::string&) {
        return edsobj::seekStream(s.find(stream), offset, origin);
    });
}

SIM_EXPORT EdsError EdsRead(EdsStreamRef stream, uint64_t size, void* buffer, uint64_t* read)
{
    return call("EdsRead", [&](Simulator& s, std::string&) {
        return edsobj::readStream(s.find(stream), size, buffer, read);
    });
}

SIM_EXPORT EdsError EdsWrite(EdsStreamRef stream, uint64_t size, const void* buffer, uint64_t* written)
{
    return call("EdsWrite", [&](Simulator& s, std::string&) {
        return edsobj::writeToStream(s.find(stream), size, buffer, written);
    });
}

SIM_EXPORT EdsError EdsSetProgressCallback(EdsBaseRef ref, EdsProgressCallback callback,
                                           uint32_t option, void* context)
{
    return call("EdsSetProgressCallback", [&](Simulator& s, std::string& args) {
        // Only `option` is kept as text; the callback and context pointers are not recorded.
        args = std::to_string(option);
        return edsobj::setProgress(s.find(ref), callback, option, context);
    });
}

// Writes the item in chunks; the progress callback runs on the simulator's thread while this
// call waits, and its last report, 100, follows the complete file.
SIM_EXPORT EdsError EdsDownload(EdsDirectoryItemRef item, uint64_t size, EdsStreamRef stream)
{
    // Takes s.mutex itself rather than going through call, because the lock has to be released
    // between chunks, while the progress callback runs, and while a hold waits.
    Simulator& s = Simulator::instance();
    std::shared_ptr<const Bytes> content;
    size_t total = 0;
    int chunk = 0, delayMs = 0;
    uint32_t lastProgress = 100;
    // Validation runs under the lock in one lambda, which also copies the scripted chunk size,
    // delay and final percent so the loop can use them unlocked.
    const EdsError start = [&] {
        std::lock_guard<std::mutex> lk(s.mutex);
        Object* o = s.find(item, Kind::Item);
        EdsError e = EDS_ERR_OK;
        if (!o || !isStream(s.find(stream)))
            e = EDS_ERR_INVALID_HANDLE;
        else if (!s.cameraOf(item)->session && !s.cameraOf(item)->gone)
            e = EDS_ERR_SESSION_NOT_OPEN;
        else
            e = s.fault("EdsDownload", 0, s.cameraOf(item));
        if (!e) {
            content = o->content;
            // Example: with 1000 bytes of content, a request for 600 gives total 600 and only the
            // first 600 bytes are written. A request for 1200 gives total 1000, so 1200 > 1000
            // makes it INVALID_PARAMETER. An item without content has total 0, so any nonzero size
            // fails.
            total = content ? std::min<size_t>(content->size(), size_t(size)) : 0;
            if (size > total)
                e = EDS_ERR_INVALID_PARAMETER;
        }
        chunk = s.script.downloadChunk;
        delayMs = s.script.downloadDelayMs;
        lastProgress = uint32_t(s.script.lastProgress);
        // Only a failed start is recorded here; a started download is recorded once, after its
        // last chunk.
        if (e)
            s.record("EdsDownload", std::to_string(size), e);
        return e;
    }();
    if (start)
        return start;

    size_t done = 0;
    EdsError result = EDS_ERR_OK;
    bool held = false;  // a download stops at the hold once
    // Written as do-while so that a zero-byte download still makes one pass and reports its final
    // percent.
    do {
        const size_t n = std::min(total - done, size_t(chunk));
        edsobj::Progress progress;
        {
            std::lock_guard<std::mutex> lk(s.mutex);
            // The stream is looked up again for every chunk, because another call may release it
            // while the lock is open; that ends the download with STREAM_NOT_OPEN.
            Object* o = s.find(stream);
            if (!isStream(o)) {
                result = EDS_ERR_STREAM_NOT_OPEN;
                break;
            }
            // `content` is a shared copy of the item's bytes, so they stay valid even if the item
            // changes between chunks.
            result = writeStream(*o, content->data() + done, n);
            if (result)
                break;
            done += n;
            // Flushed after the last chunk only, so a file stream holds the whole download on disk
            // when the call returns.
            if (done == total && o->file)
                std::fflush(o->file);
            // Progress settings are copied under the lock, so the callback below runs with the
            // mutex released.
            progress = edsobj::progressOf(*o);
        }
        // Multiplied in 64 bits before dividing. Example: done 250 of total 1000 with lastProgress
        // 100 gives 25. With an empty total, lastProgress is used as is.
        const uint32_t percent =
            total ? uint32_t(uint64_t(done) * lastProgress / total) : lastProgress;
        if (progress.wanted(done == total)) {
            bool cancel = false;
            // A true return from the callback stops the download with kOperationCancelled, and
            // nothing more is written.
            s.runOnWorker([&] { cancel = progress.report(percent); });
            if (cancel) {
                result = edsobj::kOperationCancelled;
                break;
            }
        }
        if (!held) {
            std::unique_lock<std::mutex> lk(s.mutex);
            // When the percent reaches the hold point, the download waits, with the mutex
            // released, until VimagoSim_HoldDownloads sets a negative value. heldDownloads counts
            // the waiters for VimagoSim_HeldDownloads.
            if (s.holdAt >= 0 && percent >= uint32_t(s.holdAt)) {
                held = true;
                ++s.heldDownloads;
                s.holdLifted.wait(lk, [&] { return s.holdAt < 0; });
                --s.heldDownloads;
            }
        }
        // The delay applies only between chunks, never after the last one.
        if (delayMs && done < total)
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    } while (done < total);

    std::lock_guard<std::mutex> lk(s.mutex);
    s.record("EdsDownload", std::to_string(size), result);
    return result;
}

SIM_EXPORT EdsError EdsDownloadCancel(EdsDirectoryItemRef item)
{
    return call("EdsDownloadCancel", [&](Simulator& s, std::string&) {
        // Only checks that the handle is an item: there is no fault injection and no effect on a
        // running EdsDownload.
        return s.find(item, Kind::Item) ? EDS_ERR_OK : EDS_ERR_INVALID_HANDLE;
    });
}

SIM_EXPORT EdsError EdsDownloadComplete(EdsDirectoryItemRef item)
{
    return call("EdsDownloadComplete", [&](Simulator& s, std::string&) {
        if (!s.find(item, Kind::Item))
            return EDS_ERR_INVALID_HANDLE;
        return s.fault("EdsDownloadComplete", 0, s.cameraOf(item));
    });
}

SIM_EXPORT EdsError EdsDownloadThumbnail(EdsDirectoryItemRef item, EdsStreamRef stream)
{
    // Rendered at 160 by 112 before call runs, whatever the item holds.
    Bytes thumbnail = renderStill(160, 112);
    return call("EdsDownloadThumbnail", [&](Simulator& s, std::string&) {
        Object* st = s.find(stream);
        if (!s.find(item, Kind::Item) || !isStream(st))
            return EDS_ERR_INVALID_HANDLE;
        if (const EdsError f = s.fault("EdsDownloadThumbnail", 0, s.cameraOf(item)))
            return f;
        const EdsError e = writeStream(*st, thumbnail.data(), thumbnail.size());
        // Flushed so the file holds the thumbnail once the call returns; a memory stream needs no
        // flush.
        if (!e && st->file)
            std::fflush(st->file);
        return e;
    });
}

SIM_EXPORT EdsError EdsCreateEvfImageRef(EdsStreamRef stream, EdsEvfImageRef* image)
{
    return call("EdsCreateEvfImageRef", [&](Simulator& s, std::string&) {
        if (!image)
            return EDS_ERR_INVALID_POINTER;
        if (!isStream(s.find(stream)))
            return EDS_ERR_INVALID_HANDLE;
        if (const EdsError f = s.fault("EdsCreateEvfImageRef", 0, nullptr))
            return f;
        *image = s.addEvfImage(stream);
        return EDS_ERR_OK;
    });
}

// One live-view frame: the scripted sequence of codes first, then frames while live view runs
// with the computer among its outputs.
SIM_EXPORT EdsError EdsDownloadEvfImage(EdsCameraRef camera, EdsEvfImageRef image)
{
    Simulator& s = Simulator::instance();
    SceneState scene;
    int width = 0, height = 0;
    {
        std::lock_guard<std::mutex> lk(s.mutex);
        EdsError e = EDS_ERR_OK;
        CameraState* c = sessionCamera(s, camera, &e);
        if (c && !s.find(image, Kind::EvfImage))
            e = EDS_ERR_INVALID_HANDLE;
        if (!e)
            e = s.fault("EdsDownloadEvfImage", 0, c);
        // Each camera takes the scripted codes in order, one per call, through evfIndex. Example:
        // a sequence {OBJECT_NOTREADY, OK} makes the first call fail and lets the second go on to
        // draw a frame. A scripted disconnect also drops the camera.
        if (!e && size_t(c->evfIndex) < s.script.evfSequence.size()) {
            e = s.script.evfSequence[size_t(c->evfIndex++)];
            if (e == EDS_ERR_COMM_DISCONNECTED)
                s.disconnect(*c);
        }
        // Once the script is used up, or when its entry was OK, a frame needs live view running.
        if (!e && !liveViewRunning(*c))
            e = EDS_ERR_OBJECT_NOTREADY;
        if (e) {
            s.record("EdsDownloadEvfImage", "", e);
            return e;
        }
        // The scene and the frame size are copied under the lock, because rendering happens
        // unlocked.
        scene = sceneOf(*c);
        ++c->frames;
        width = s.script.evfWidth;
        height = s.script.evfHeight;
    }
    // Drawn without the lock: events keep flowing meanwhile.
    Bytes histogram;
    Bytes jpeg = renderLiveFrame(width, height, scene, &histogram);

    std::lock_guard<std::mutex> lk(s.mutex);
    // The image and its stream are looked up again, because either may have been released while
    // the frame was drawn.
    Object* evf = s.find(image, Kind::EvfImage);
    Object* st = evf ? s.find(evf->stream) : nullptr;
    EdsError e = isStream(st) ? EDS_ERR_OK : EDS_ERR_INVALID_HANDLE;
    // An empty render counts as an internal error, and the stream is left unchanged.
    if (!e && jpeg.empty())
        e = EDS_ERR_INTERNAL_ERROR;
    if (!e)
        e = edsobj::putFrame(*st, std::move(jpeg));
    if (!e) {
        EvfMeta& m = evf->meta;
        m.filled = true;
        m.zoom = scene.zoom;
        m.coordinateSystem = {kCoordinateWidth, kCoordinateHeight};
        m.zoomPosition = scene.zoomPosition;
        // At zoom 5, the zoom rectangle is a fifth of the coordinate width and height, placed at
        // zoomPosition. At zoom 1, it covers the whole coordinate area.
        const int32_t zw = kCoordinateWidth / int32_t(scene.zoom), zh = kCoordinateHeight / int32_t(scene.zoom);
        m.zoomRect = scene.zoom > 1 ? EdsRect{scene.zoomPosition.x, scene.zoomPosition.y, zw, zh}
                                    : EdsRect{0, 0, kCoordinateWidth, kCoordinateHeight};
        m.imagePosition = {m.zoomRect.x, m.zoomRect.y};
        m.histogram = std::move(histogram);
    }
    s.record("EdsDownloadEvfImage", "", e);
    return e;
}

// ---- test control ----

SIM_EXPORT uint32_t VimagoSim_InjectEvent(uint32_t event, uint32_t param)
{
    Simulator& s = Simulator::instance();
    std::lock_guard<std::mutex> lk(s.mutex);
    // The target is the first camera with an open session, otherwise camera 0, and
    // DEVICE_NOT_FOUND when there are no cameras.
    int camera = -1;
    for (size_t i = 0; i < s.cameras.size() && camera < 0; ++i)
        if (s.cameras[i].session)
            camera = int(i);
    if (camera < 0 && !s.cameras.empty())
        camera = 0;
    if (camera < 0)
        return EDS_ERR_DEVICE_NOT_FOUND;
    // The event's family comes from bits 8 to 15; each event is posted through s.post rather than
    // delivered inside this locked call.
    switch (event & 0xFF00u) {
    case kEdsPropertyEvent_All:
        s.post(0, [=] { deliverPropertyEvent(camera, event, param); });
        return EDS_ERR_OK;
    case kEdsObjectEvent_All:
        // For object events, only a param of exactly 1 counts as true.
        s.post(0, [=] { deliverObjectEvent(camera, event, param == 1); });
        return EDS_ERR_OK;
    case kEdsStateEvent_All:
        s.post(0, [=] { deliverStateEvent(camera, event, param); });
        return EDS_ERR_OK;
    default:
        return EDS_ERR_INVALID_PARAMETER;
    }
}

SIM_EXPORT uint32_t VimagoSim_CallLog(char* buffer, uint32_t size)
{
    Simulator& s = Simulator::instance();
    std::lock_guard<std::mutex> lk(s.mutex);
    std::string all;
    // Lines are joined with a newline. Example: a log of "a" and "bc" gives "a\nbc", length 4.
    for (const std::string& line : s.log) {
        if (!all.empty())
            all += '\n';
        all += line;
    }
    if (buffer && size > 0) {
        // The text is cut to size - 1 bytes and always null-terminated. With size 3, the example
        // above yields "a\n" and still returns 4, so a caller can pass a null buffer first to
        // learn the length.
        const size_t n = std::min<size_t>(all.size(), size - 1);
        std::memcpy(buffer, all.data(), n);
        buffer[n] = 0;
    }
    return uint32_t(all.size());
}

SIM_EXPORT void VimagoSim_ClearCallLog(void)
{
    Simulator& s = Simulator::instance();
    std::lock_guard<std::mutex> lk(s.mutex);
    s.log.clear();
}

SIM_EXPORT int VimagoSim_WaitIdle(int timeoutMs)
{
    // Returns 1 when waitIdle reports idle within the timeout, and 0 otherwise.
    return Simulator::instance().waitIdle(timeoutMs) ? 1 : 0;
}

SIM_EXPORT int VimagoSim_LiveObjects(void)
{
    Simulator& s = Simulator::instance();
    std::lock_guard<std::mutex> lk(s.mutex);
    return int(s.objects.size());
}

SIM_EXPORT void VimagoSim_HoldDownloads(int atPercent)
{
    Simulator& s = Simulator::instance();
    std::lock_guard<std::mutex> lk(s.mutex);
    // Any negative value becomes -1 and wakes every held download; a new non-negative value
    // affects only downloads that have not been held yet.
    s.holdAt = atPercent < 0 ? -1 : atPercent;
    if (s.holdAt < 0)
        s.holdLifted.notify_all();
}

SIM_EXPORT int VimagoSim_HeldDownloads(void)
{
    Simulator& s = Simulator::instance();
    std::lock_guard<std::mutex> lk(s.mutex);
    return s.heldDownloads;
}

SIM_EXPORT void VimagoSim_HoldCalls(const char* name)
{
    Simulator& s = Simulator::instance();
    std::lock_guard<std::mutex> lk(s.mutex);
    // A null name becomes the empty string; notify_all wakes everything waiting on holdLifted so
    // the waiters check the new name.
    s.heldCall = name ? name : "";
    s.holdLifted.notify_all();
}

SIM_EXPORT int VimagoSim_HeldCalls(void)
{
    Simulator& s = Simulator::instance();
    std::lock_guard<std::mutex> lk(s.mutex);
    return s.heldCalls;
}

SIM_EXPORT void VimagoSim_Reset(void)
{
    Simulator::instance().reset();
}
