// The streams, downloads and live-view frames of the libgphoto2 camera library.
#include "camera/gphoto2/gpcore.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include <unistd.h>

using namespace gp2;
using edsobj::isStream;
using edsobj::writeStream;

namespace {

// Width and height from a JPEG's frame header; 0 when there is none.
void jpegSize(const Bytes& b, int32_t* width, int32_t* height)
{
    *width = *height = 0;
    size_t i = 2;
    while (i + 9 < b.size() && b[0] == 0xFF && b[1] == 0xD8) {
        if (b[i] != 0xFF) {
            ++i;
            continue;
        }
        const uint8_t marker = b[i + 1];
        const size_t length = size_t(b[i + 2]) << 8 | b[i + 3];
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            *height = int32_t(b[i + 5]) << 8 | b[i + 6];
            *width = int32_t(b[i + 7]) << 8 | b[i + 8];
            return;
        }
        i += 2 + length;
    }
}

using Clock = std::chrono::steady_clock;

// The download under way, shared by the worker that fetches it and the caller that waits for it.
// Fields but `target` and `last` (the worker's) are guarded by the library's mutex.
struct Transfer {
    EdsBaseRef item = nullptr, stream = nullptr;
    float target = 0;
    uint32_t last = 0;
    Clock::time_point moved{};  // the last sign of data coming
    bool cancelled = false;     // EdsDownloadCancel, the progress callback, or the caller gave up
    bool givenUp = false;       // its caller returned while the fetch still ran
    bool done = false;
    // A file stream the fetch writes into as the data comes, from its end, which was `end`:
    // an unfinished download is cut off there again.
    bool streaming = false;
    uint64_t end = 0;
    uint64_t written = 0;
    EdsError writeError = EDS_ERR_OK;
    EdsError result = EDS_ERR_OK;
    std::condition_variable changed;
};
thread_local Transfer* t_transfer = nullptr;
// The downloads under way by their item. Mutex held.
std::map<EdsBaseRef, std::shared_ptr<Transfer>> g_transfers;
// Fetches whose caller gave up and that still hold the worker. Mutex held.
int g_givenUpFetches = 0;

// A download that brings no byte for this long has stalled: libgphoto2 reads a file in blocks of
// up to 512 KiB, which USB at full speed (about 1 MB/s in practice) moves in half a second; twenty
// such blocks' time without one is no slow camera any more. libgphoto2's own port timeout (20 s
// for a PTP body) would keep the operator waiting twice as long, and a held read for ever.
constexpr int64_t kLargestReadBytes = 512 * 1024;
constexpr int64_t kSlowUsbBytesPerSecond = 1000 * 1000;
constexpr auto kStallLimit = std::chrono::milliseconds(20 * kLargestReadBytes * 1000 / kSlowUsbBytesPerSecond);

std::chrono::milliseconds stallLimit()
{
#ifdef VIMAGO_GP2_TEST_HOOKS
    // The tests' build: a shorter limit keeps a stall test short.
    if (const char* ms = std::getenv("VIMAGO_GP2_STALL_MS"); ms && std::atoi(ms) > 0)
        return std::chrono::milliseconds(std::atoi(ms));
#endif
    return kStallLimit;
}

// Calls the stream's progress callback: true when it asked to cancel.
bool report(EdsBaseRef stream, uint32_t percent, bool last)
{
    Library& l = Library::instance();
    edsobj::Progress progress;
    {
        std::lock_guard<std::mutex> lk(l.mutex);
        Object* o = l.find(stream);
        if (!isStream(o))
            return false;
        progress = edsobj::progressOf(*o);
        if (!progress.wanted(last) || !l.handlerCallBegins())
            return false;
    }
    const bool cancel = progress.report(percent);
    l.handlerCallEnded();
    return cancel;
}

unsigned int progressStart(GPContext*, float target, const char*, void*)
{
    if (t_transfer)
        t_transfer->target = target;
    return 1;
}

void progressUpdate(GPContext*, unsigned int, float current, void*)
{
    Transfer* t = t_transfer;
    if (!t)
        return;
    Library& l = Library::instance();
    {
        std::lock_guard<std::mutex> lk(l.mutex);
        t->moved = Clock::now();
    }
    if (t->target <= 0)
        return;
    // 100 is kept for the complete file in the stream. Reports go in steps of 5: the component
    // hands on one event a tick, and a report for every percent kept the photo waiting behind
    // them for seconds after its download.
    const uint32_t percent = std::min<uint32_t>(99, uint32_t(current * 100 / t->target));
    if (percent >= t->last + 5) {
        t->last = percent;
        if (report(t->stream, percent, false)) {
            std::lock_guard<std::mutex> lk(l.mutex);
            t->cancelled = true;
            t->changed.notify_all();
        }
    }
}

void progressStop(GPContext*, unsigned int, void*) {}

// A file stream back to its length before an unfinished download. Mutex held.
void cutOff(Library& l, Transfer& transfer)
{
    if (!transfer.streaming)
        return;
    transfer.streaming = false;
    Object* s = l.find(transfer.stream);
    if (!isStream(s) || !s->file)
        return;
    std::fflush(s->file);
    if (::ftruncate(fileno(s->file), off_t(transfer.end)) == 0)
        std::fseek(s->file, long(transfer.end), SEEK_SET);
    s->position = transfer.end;
}

// libgphoto2 hands a download over block by block: a file stream takes each as it comes, as a
// program fetching into its file does, instead of the whole picture being gathered in memory
// first and copied. Blocks that come after the download was given up are dropped.
int streamBlock(void* context, unsigned char* data, uint64_t* length)
{
    auto& transfer = *static_cast<Transfer*>(context);
    Library& l = Library::instance();
    std::lock_guard<std::mutex> lk(l.mutex);
    if (transfer.cancelled || !transfer.streaming || transfer.writeError)
        return GP_OK;
    Object* s = l.find(transfer.stream);
    transfer.writeError = isStream(s) ? writeStream(*s, data, size_t(*length)) : EDS_ERR_STREAM_NOT_OPEN;
    transfer.written += *length;
    return GP_OK;
}

int streamedSize(void* context, uint64_t* size)
{
    *size = static_cast<Transfer*>(context)->written;
    return GP_OK;
}

// What was streamed is in the stream, not here to be read back.
int noReadBack(void*, unsigned char*, uint64_t* length)
{
    *length = 0;
    return GP_ERROR_NOT_SUPPORTED;
}

CameraFileHandler g_streamHandler{streamedSize, noReadBack, streamBlock};

// A file of the camera into a stream, with the stream's progress reports; on the worker. A
// transfer given up meanwhile leaves the stream as it was.
EdsError fetch(Library& l, EdsDirectoryItemRef item, CameraFileType type, uint64_t size,
               Transfer& transfer)
{
    const EdsStreamRef stream = transfer.stream;
    int slot = -1;
    Camera* camera = nullptr;
    std::string folder, name;
    {
        std::lock_guard<std::mutex> lk(l.mutex);
        if (transfer.cancelled)
            return edsobj::kOperationCancelled;
        Object* o = l.find(item, Kind::Item);
        Object* s = l.find(stream);
        if (!o || !isStream(s))
            return EDS_ERR_INVALID_HANDLE;
        CameraSlot& c = l.cameras[size_t(o->camera)];
        if (c.gone)
            return EDS_ERR_COMM_DISCONNECTED;
        if (!c.session || !c.camera)
            return EDS_ERR_SESSION_NOT_OPEN;
        if (type == GP_FILE_TYPE_NORMAL && o->size && size > o->size)
            return EDS_ERR_INVALID_PARAMETER;
        slot = o->camera;
        camera = c.camera;
        folder = o->folder;
        name = o->name;
        // Only a file written at its end can be cut back to what it was.
        if (s->kind == edsobj::Kind::FileStream && s->file) {
            const uint64_t length = edsobj::streamLength(*s);
            transfer.streaming = s->position == length && uint64_t(std::ftell(s->file)) == length;
            transfer.end = length;
        }
    }
    CameraFile* file = nullptr;
    if (transfer.streaming)
        gp_file_new_from_handler(&file, &g_streamHandler, &transfer);
    else
        gp_file_new(&file);
    t_transfer = &transfer;
    gp_context_set_progress_funcs(l.context, progressStart, progressUpdate, progressStop, nullptr);
    const int r = gp_camera_file_get(camera, folder.c_str(), name.c_str(), type, file, l.context);
    gp_context_set_progress_funcs(l.context, nullptr, nullptr, nullptr, nullptr);
    t_transfer = nullptr;
    if (r < GP_OK) {
        gp_file_unref(file);
        std::lock_guard<std::mutex> lk(l.mutex);
        cutOff(l, transfer);
        if (isLostResult(r))
            cameraLost(l, slot);
        return transfer.cancelled ? edsobj::kOperationCancelled : errorOf(r);
    }
    EdsError e = EDS_ERR_OK;
    {
        std::lock_guard<std::mutex> lk(l.mutex);
        Object* s = l.find(stream);
        uint64_t length = transfer.written;
        if (transfer.cancelled) {
            e = edsobj::kOperationCancelled;
        } else if (transfer.streaming) {
            e = transfer.writeError;
        } else {
            const char* data = nullptr;
            unsigned long bytes = 0;
            gp_file_get_data_and_size(file, &data, &bytes);
            length = bytes;
            e = isStream(s) ? writeStream(*s, reinterpret_cast<const uint8_t*>(data), bytes)
                            : EDS_ERR_STREAM_NOT_OPEN;
        }
        if (!e && s && s->file && std::fflush(s->file) != 0)
            e = edsobj::fileErrorOf(errno, EDS_ERR_STREAM_WRITE_ERROR);
        if (e)
            cutOff(l, transfer);
        transfer.streaming = false;
        if (Object* o = l.find(item, Kind::Item); o && type == GP_FILE_TYPE_NORMAL && !transfer.cancelled)
            o->size = length;
    }
    gp_file_unref(file);
    if (!e && report(stream, 100, true))
        e = edsobj::kOperationCancelled;
    if (!e && type == GP_FILE_TYPE_NORMAL) {
        std::lock_guard<std::mutex> lk(l.mutex);
        if (Object* o = l.find(item, Kind::Item))
            o->fetched = true;
    }
    return e;
}

// A fetch on the worker, waited for here: it ends with its result, at EdsDownloadCancel, or when
// no data has come for the stall limit. A fetch given up runs on until libgphoto2 lets it go,
// and its data is dropped: libgphoto2's own cancel leaves a PTP body's session out of step (the
// rest of the object still comes), so the transfer is left to end in order.
EdsError download(Library& l, EdsDirectoryItemRef item, CameraFileType type, uint64_t size,
                  EdsStreamRef stream)
{
    if (l.onWorker()) {  // from a handler: no one to wait
        Transfer transfer;
        transfer.stream = stream;
        return fetch(l, item, type, size, transfer);
    }
    auto t = std::make_shared<Transfer>();
    t->item = item;
    t->stream = stream;
    std::unique_lock<std::mutex> lk(l.mutex);
    if (!l.find(item, Kind::Item))
        return EDS_ERR_INVALID_HANDLE;
    if (g_transfers.count(item))
        return EDS_ERR_DEVICE_BUSY;
    t->moved = Clock::now();
    const bool posted = l.post([&l, item, type, size, t] {
        const EdsError e = l.noted([&] { return fetch(l, item, type, size, *t); });
        std::lock_guard<std::mutex> done(l.mutex);
        t->result = e;
        t->done = true;
        if (t->givenUp)
            --g_givenUpFetches;
        t->changed.notify_all();
    });
    if (!posted)
        return EDS_ERR_INTERNAL_ERROR;
    g_transfers[item] = t;
    const auto limit = stallLimit();
    EdsError e = EDS_ERR_OK;
    for (;;) {
        if (t->done) {
            e = t->result;
            break;
        }
        if (t->cancelled) {
            cutOff(l, *t);
            e = edsobj::kOperationCancelled;
            break;
        }
        if (Clock::now() - t->moved >= limit) {
            t->cancelled = true;
            cutOff(l, *t);
            l.lastError.clear();  // libgphoto2 has said nothing: its read still waits
            e = 0x000000F4;  // wait timeout
            break;
        }
        const auto moved = t->moved;
        t->changed.wait_until(lk, moved + limit, [&] { return t->done || t->cancelled || t->moved != moved; });
    }
    if (!t->done) {
        t->givenUp = true;
        ++g_givenUpFetches;
    }
    g_transfers.erase(item);
    return e;
}

}  // namespace

bool gp2::workerHeldByGivenUpFetch()
{
    return g_givenUpFetches > 0;
}

void gp2::cancelTransfers()
{
    for (auto& entry : g_transfers) {
        entry.second->cancelled = true;
        entry.second->changed.notify_all();
    }
}

GP2_EXPORT EdsError EdsGetDirectoryItemInfo(EdsDirectoryItemRef item, EdsDirectoryItemInfo* info)
{
    if (!info)
        return EDS_ERR_INVALID_POINTER;
    Library& l = Library::instance();
    std::lock_guard<std::mutex> lk(l.mutex);
    Object* o = l.find(item, Kind::Item);
    if (!o)
        return EDS_ERR_INVALID_HANDLE;
    edsobj::fillItemInfo(info, o->size, o->name);
    return EDS_ERR_OK;
}

GP2_EXPORT EdsError EdsCreateFileStream(const char* fileName, uint32_t disposition, uint32_t access,
                                        EdsStreamRef* stream)
{
    if (!fileName || !stream)
        return EDS_ERR_INVALID_POINTER;
    FILE* f = nullptr;
    if (const EdsError e = edsobj::openFileStream(fileName, disposition, access, &f))
        return e;
    Library& l = Library::instance();
    std::lock_guard<std::mutex> lk(l.mutex);
    *stream = l.addFileStream(f);
    return EDS_ERR_OK;
}

GP2_EXPORT EdsError EdsCreateMemoryStream(uint64_t size, EdsStreamRef* stream)
{
    if (!stream)
        return EDS_ERR_INVALID_POINTER;
    if (size > edsobj::kMemoryStreamLimit)
        return EDS_ERR_INVALID_PARAMETER;
    Library& l = Library::instance();
    std::lock_guard<std::mutex> lk(l.mutex);
    *stream = l.addMemoryStream(size);
    return EDS_ERR_OK;
}

GP2_EXPORT EdsError EdsGetPointer(EdsStreamRef stream, void** pointer)
{
    Library& l = Library::instance();
    std::lock_guard<std::mutex> lk(l.mutex);
    return edsobj::streamPointer(l.find(stream), pointer);
}

GP2_EXPORT EdsError EdsGetLength(EdsStreamRef stream, uint64_t* length)
{
    Library& l = Library::instance();
    std::lock_guard<std::mutex> lk(l.mutex);
    return edsobj::streamLengthOf(l.find(stream), length);
}

GP2_EXPORT EdsError EdsGetPosition(EdsStreamRef stream, uint64_t* position)
{
    Library& l = Library::instance();
    std::lock_guard<std::mutex> lk(l.mutex);
    return edsobj::streamPosition(l.find(stream), position);
}

GP2_EXPORT EdsError EdsSeek(EdsStreamRef stream, int64_t offset, uint32_t origin)
{
    Library& l = Library::instance();
    std::lock_guard<std::mutex> lk(l.mutex);
    return edsobj::seekStream(l.find(stream), offset, origin);
}

GP2_EXPORT EdsError EdsRead(EdsStreamRef stream, uint64_t size, void* buffer, uint64_t* read)
{
    Library& l = Library::instance();
    std::lock_guard<std::mutex> lk(l.mutex);
    return edsobj::readStream(l.find(stream), size, buffer, read);
}

GP2_EXPORT EdsError EdsWrite(EdsStreamRef stream, uint64_t size, const void* buffer, uint64_t* written)
{
    Library& l = Library::instance();
    std::lock_guard<std::mutex> lk(l.mutex);
    return edsobj::writeToStream(l.find(stream), size, buffer, written);
}

GP2_EXPORT EdsError EdsSetProgressCallback(EdsBaseRef ref, EdsProgressCallback callback,
                                           uint32_t option, void* context)
{
    Library& l = Library::instance();
    std::lock_guard<std::mutex> lk(l.mutex);
    return edsobj::setProgress(l.find(ref), callback, option, context);
}

// Returns with the file complete in the stream; progress reports run on the library's thread.
GP2_EXPORT EdsError EdsDownload(EdsDirectoryItemRef item, uint64_t size, EdsStreamRef stream)
{
    Library& l = Library::instance();
    return download(l, item, GP_FILE_TYPE_NORMAL, size, stream);
}

// The item's download under way returns at once, cancelled; its data is dropped.
GP2_EXPORT EdsError EdsDownloadCancel(EdsDirectoryItemRef item)
{
    Library& l = Library::instance();
    std::lock_guard<std::mutex> lk(l.mutex);
    if (!l.find(item, Kind::Item))
        return EDS_ERR_INVALID_HANDLE;
    if (const auto it = g_transfers.find(item); it != g_transfers.end()) {
        it->second->cancelled = true;
        it->second->changed.notify_all();
    }
    return EDS_ERR_OK;
}

// A picture taken to the computer only leaves the camera's memory once it is downloaded: one
// whose download failed or was cancelled stays on the camera.
GP2_EXPORT EdsError EdsDownloadComplete(EdsDirectoryItemRef item)
{
    Library& l = Library::instance();
    {
        std::lock_guard<std::mutex> lk(l.mutex);
        Object* o = l.find(item, Kind::Item);
        if (!o)
            return EDS_ERR_INVALID_HANDLE;
        if (!o->fetched)
            return EDS_ERR_OK;  // nothing to wait for the worker for, which may still be held
    }
    return l.run([&l, item]() -> EdsError {
        Camera* camera = nullptr;
        std::string folder, name;
        {
            std::lock_guard<std::mutex> lk(l.mutex);
            Object* o = l.find(item, Kind::Item);
            if (!o)
                return EDS_ERR_INVALID_HANDLE;
            const CameraSlot& c = l.cameras[size_t(o->camera)];
            if (c.saveTo != kEdsSaveTo_Host || !c.session || !c.camera || !o->fetched)
                return EDS_ERR_OK;
            camera = c.camera;
            folder = o->folder;
            name = o->name;
        }
        gp_camera_file_delete(camera, folder.c_str(), name.c_str(), l.context);
        return EDS_ERR_OK;  // the photo is on the computer; a left-over copy harms nobody
    });
}

GP2_EXPORT EdsError EdsDownloadThumbnail(EdsDirectoryItemRef item, EdsStreamRef stream)
{
    Library& l = Library::instance();
    return download(l, item, GP_FILE_TYPE_PREVIEW, 0, stream);
}

GP2_EXPORT EdsError EdsCreateEvfImageRef(EdsStreamRef stream, EdsEvfImageRef* image)
{
    if (!image)
        return EDS_ERR_INVALID_POINTER;
    Library& l = Library::instance();
    std::lock_guard<std::mutex> lk(l.mutex);
    if (!isStream(l.find(stream)))
        return EDS_ERR_INVALID_HANDLE;
    *image = l.addEvfImage(stream);
    return EDS_ERR_OK;
}

// One live-view frame: libgphoto2's preview capture, a JPEG, into the image's stream.
GP2_EXPORT EdsError EdsDownloadEvfImage(EdsCameraRef camera, EdsEvfImageRef image)
{
    Library& l = Library::instance();
    return l.run([&l, camera, image]() -> EdsError {
        int slot = -1;
        Camera* cam = nullptr;
        {
            std::lock_guard<std::mutex> lk(l.mutex);
            if (!l.find(camera, Kind::Camera) || !l.find(image, Kind::EvfImage))
                return EDS_ERR_INVALID_HANDLE;
            CameraSlot& c = *l.slotOf(camera);
            if (c.gone)
                return EDS_ERR_COMM_DISCONNECTED;
            if (!c.session || !c.camera)
                return EDS_ERR_SESSION_NOT_OPEN;
            slot = l.find(camera)->camera;
            cam = c.camera;
        }
        CameraFile* file = nullptr;
        gp_file_new(&file);
        const int r = gp_camera_capture_preview(cam, file, l.context);
        Bytes jpeg;
        if (r >= GP_OK) {
            const char* data = nullptr;
            unsigned long length = 0;
            gp_file_get_data_and_size(file, &data, &length);
            jpeg.assign(reinterpret_cast<const uint8_t*>(data), reinterpret_cast<const uint8_t*>(data) + length);
        }
        gp_file_unref(file);
        std::lock_guard<std::mutex> lk(l.mutex);
        if (r < GP_OK) {
            if (isLostResult(r))
                cameraLost(l, slot);
            // A body that is busy gives no frame now; the caller asks again.
            return r == GP_ERROR_CAMERA_BUSY ? EDS_ERR_OBJECT_NOTREADY : errorOf(r);
        }
        Object* evf = l.find(image, Kind::EvfImage);
        Object* st = evf ? l.find(evf->stream) : nullptr;
        if (!isStream(st))
            return EDS_ERR_INVALID_HANDLE;
        int32_t width = 0, height = 0;
        jpegSize(jpeg, &width, &height);
        // The frame's one copy out of libgphoto2's file.
        const EdsError e = edsobj::putFrame(*st, std::move(jpeg));
        if (!e) {
            evf->filled = true;
            evf->width = width;
            evf->height = height;
        }
        return e;
    });
}
