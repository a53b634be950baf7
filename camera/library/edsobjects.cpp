/*
 * Helpers behind the exported stream calls: each takes an object found under the library's lock
 * and checks it is a stream before touching it. A memory stream keeps its bytes in `memory` and
 * `position`, while a file stream goes through a stdio FILE and keeps `position` next to the
 * FILE's own offset. Write, sync and close failures go through fileErrorOf, which maps errno to
 * the disk-full and permission codes and otherwise returns the code each caller passes.
 */
#include "camera/library/edsobjects.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace edsobj {

bool isStream(const ObjectBase* o)
{
    return o && (o->kind == Kind::FileStream || o->kind == Kind::MemoryStream);
}

EdsError writeStream(ObjectBase& o, const uint8_t* data, size_t size)
{
    if (o.kind == Kind::MemoryStream) {
        // Writing past the end grows the buffer with zero fill: position 10, size 4 on 8 bytes
        // resizes it to 14.
        if (o.position + size > o.memory.size())
            o.memory.resize(size_t(o.position) + size);
        if (size)
            std::memcpy(o.memory.data() + o.position, data, size);
        o.position += size;
        return EDS_ERR_OK;
    }
    if (!o.file)
        return EDS_ERR_STREAM_NOT_OPEN;
    // Once set by a non-empty write, `written` stays true; closeFile flushes, syncs and reports
    // close errors only for such a file.
    o.written = o.written || size > 0;
    if (size && std::fwrite(data, 1, size, o.file) != size)
        return fileErrorOf(errno, EDS_ERR_STREAM_WRITE_ERROR);
    o.position += size;
    return EDS_ERR_OK;
}

// A memory stream takes the frame's buffer by move and drops what it held, so each live-view frame
// is the whole stream with the position at its end. A file stream appends it like any write.
EdsError putFrame(ObjectBase& o, Bytes&& jpeg)
{
    if (o.kind != Kind::MemoryStream)
        return writeStream(o, jpeg.data(), jpeg.size());
    o.memory = std::move(jpeg);
    o.position = o.memory.size();
    return EDS_ERR_OK;
}

Progress progressOf(const ObjectBase& o)
{
    return {o.progress, o.progressContext, o.progressOption};
}

bool Progress::report(uint32_t percent) const
{
    EdsBool cancel = 0;
    callback(percent, context, &cancel);
    return cancel != 0;
}

void fillItemInfo(EdsDirectoryItemInfo* info, uint64_t size, const std::string& fileName)
{
    std::memset(info, 0, sizeof *info);
    info->size = size;
    // After the memset, copying at most size minus one bytes keeps the last byte zero, so a long
    // name is cut but stays terminated.
    std::strncpy(info->szFileName, fileName.c_str(), sizeof info->szFileName - 1);
}

void EventHandlers::set(EdsObjectEventHandler handler, void* context)
{
    object = handler;
    // Clearing a handler clears its context too, so no stale context outlives it.
    objectContext = handler ? context : nullptr;
}

void EventHandlers::set(EdsPropertyEventHandler handler, void* context)
{
    property = handler;
    propertyContext = handler ? context : nullptr;
}

void EventHandlers::set(EdsStateEventHandler handler, void* context)
{
    state = handler;
    stateContext = handler ? context : nullptr;
}

// The flush makes buffered writes count. The seek to the end and back leaves the position as it
// was, and a failed ftell gives 0.
uint64_t streamLength(ObjectBase& o)
{
    if (o.kind == Kind::MemoryStream)
        return o.memory.size();
    if (!o.file)
        return 0;
    std::fflush(o.file);
    const long here = std::ftell(o.file);
    std::fseek(o.file, 0, SEEK_END);
    const long end = std::ftell(o.file);
    std::fseek(o.file, here, SEEK_SET);
    return end < 0 ? 0 : uint64_t(end);
}

EdsError openFileStream(const char* fileName, uint32_t disposition, uint32_t access, FILE** file)
{
    const char* mode = nullptr;
    switch (disposition) {
    // The "x" flag makes CreateNew fail when the file already exists. Any access but ReadWrite
    // opens it write-only.
    case kEdsFileCreateDisposition_CreateNew: mode = access == kEdsAccess_ReadWrite ? "w+bx" : "wbx"; break;
    case kEdsFileCreateDisposition_CreateAlways: mode = access == kEdsAccess_ReadWrite ? "w+b" : "wb"; break;
    // OpenExisting opens for reading and writing under any access but Read.
    case kEdsFileCreateDisposition_OpenExisting: mode = access == kEdsAccess_Read ? "rb" : "r+b"; break;
    default: return EDS_ERR_INVALID_PARAMETER;
    }
    *file = std::fopen(fileName, mode);
    if (*file)
        return EDS_ERR_OK;
    // A missing file or a missing directory in the path both count as not found.
    return errno == ENOENT || errno == ENOTDIR ? EDS_ERR_FILE_NOT_FOUND
                                               : fileErrorOf(errno, EDS_ERR_FILE_OPEN_ERROR);
}

EdsError fileErrorOf(int code, EdsError otherwise)
{
    switch (code) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return EDS_ERR_FILE_DISK_FULL_ERROR;
    case EROFS:
    case EACCES:
    case EPERM:
        return EDS_ERR_FILE_PERMISSION_ERROR;
    default:
        return otherwise;
    }
}

EdsError closeFile(FILE* file, bool written)
{
    EdsError e = EDS_ERR_OK;
    if (written) {
        if (std::fflush(file) != 0)
            e = fileErrorOf(errno, EDS_ERR_FILE_WRITE_ERROR);
        else if (::fsync(fileno(file)) != 0 && errno != EINVAL)
            e = fileErrorOf(errno, EDS_ERR_FILE_WRITE_ERROR);
    }
    // A close failure counts only when nothing failed before and the file was written.
    if (std::fclose(file) != 0 && !e)
        e = written ? fileErrorOf(errno, EDS_ERR_FILE_CLOSE_ERROR) : EDS_ERR_OK;
    return e;
}

EdsError streamPointer(ObjectBase* o, void** pointer)
{
    if (!pointer)
        return EDS_ERR_INVALID_POINTER;
    if (!isStream(o))
        return EDS_ERR_INVALID_HANDLE;
    if (o->kind != Kind::MemoryStream)
        return EDS_ERR_NOT_SUPPORTED;
    *pointer = o->memory.data();
    return EDS_ERR_OK;
}

EdsError streamLengthOf(ObjectBase* o, uint64_t* length)
{
    if (!length)
        return EDS_ERR_INVALID_POINTER;
    if (!isStream(o))
        return EDS_ERR_INVALID_HANDLE;
    *length = streamLength(*o);
    return EDS_ERR_OK;
}

EdsError streamPosition(ObjectBase* o, uint64_t* position)
{
    if (!position)
        return EDS_ERR_INVALID_POINTER;
    if (!isStream(o))
        return EDS_ERR_INVALID_HANDLE;
    *position = o->position;
    return EDS_ERR_OK;
}

EdsError seekStream(ObjectBase* o, int64_t offset, uint32_t origin)
{
    if (!isStream(o))
        return EDS_ERR_INVALID_HANDLE;
    // An origin above End takes the current position as its base and is then refused below. For
    // example, End with offset -4 on 100 bytes goes to 96.
    const int64_t base = origin == kEdsSeek_Begin ? 0
        : origin == kEdsSeek_End                  ? int64_t(streamLength(*o))
                                                  : int64_t(o->position);
    const int64_t to = base + offset;
    if (origin > kEdsSeek_End || to < 0)
        return EDS_ERR_STREAM_SEEK_ERROR;
    // A memory stream has no FILE, so its position may pass the end: reads there give 0 bytes, and
    // writes grow the buffer.
    if (o->file && std::fseek(o->file, long(to), SEEK_SET) != 0)
        return EDS_ERR_STREAM_SEEK_ERROR;
    o->position = uint64_t(to);
    return EDS_ERR_OK;
}

EdsError readStream(ObjectBase* o, uint64_t size, void* buffer, uint64_t* read)
{
    if (!buffer || !read)
        return EDS_ERR_INVALID_POINTER;
    if (!isStream(o))
        return EDS_ERR_INVALID_HANDLE;
    if (o->kind == Kind::MemoryStream) {
        // A read past the end gives 0 bytes; otherwise the count is clamped to the bytes left, so
        // 10 asked at position 95 of 100 gives 5.
        const uint64_t n = o->position >= o->memory.size()
            ? 0 : std::min<uint64_t>(size, o->memory.size() - o->position);
        if (n)
            std::memcpy(buffer, o->memory.data() + o->position, size_t(n));
        o->position += n;
        *read = n;
    } else {
        *read = std::fread(buffer, 1, size_t(size), o->file);
        o->position += *read;
    }
    return EDS_ERR_OK;
}

EdsError writeToStream(ObjectBase* o, uint64_t size, const void* buffer, uint64_t* written)
{
    if (!buffer || !written)
        return EDS_ERR_INVALID_POINTER;
    if (!isStream(o))
        return EDS_ERR_INVALID_HANDLE;
    const EdsError e = writeStream(*o, static_cast<const uint8_t*>(buffer), size_t(size));
    *written = e ? 0 : size;
    return e;
}

EdsError setProgress(ObjectBase* o, EdsProgressCallback callback, uint32_t option, void* context)
{
    if (!isStream(o))
        return EDS_ERR_INVALID_HANDLE;
    // Options above Periodically are refused, and the stream's old callback stays.
    if (option > kEdsProgressOption_Periodically)
        return EDS_ERR_INVALID_PARAMETER;
    o->progress = callback;
    o->progressOption = option;
    o->progressContext = context;
    return EDS_ERR_OK;
}

}  // namespace edsobj
