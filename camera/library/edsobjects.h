#pragma once
// What the two camera libraries (the simulated camera and the one on libgphoto2) share: the
// objects behind their references, the handle table, and the streams' calls. Compiled into each
// library; nothing here is exported.
#include "camera/binding/edsdk.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace edsobj {

using Bytes = std::vector<uint8_t>;

// The result of a call the caller's progress callback cancelled.
inline constexpr EdsError kOperationCancelled = 0x00000005;
// The largest memory stream a caller may ask for.
inline constexpr uint64_t kMemoryStreamLimit = uint64_t(1) << 31;

// The handlers a camera has been given, each with the context it is called with. The library
// takes a handler out under its lock and calls it without.
struct EventHandlers {
    EdsObjectEventHandler object = nullptr;
    void* objectContext = nullptr;
    EdsPropertyEventHandler property = nullptr;
    void* propertyContext = nullptr;
    EdsStateEventHandler state = nullptr;
    void* stateContext = nullptr;

    // A handler taken away takes its context with it.
    void set(EdsObjectEventHandler handler, void* context);
    void set(EdsPropertyEventHandler handler, void* context);
    void set(EdsStateEventHandler handler, void* context);
};

enum class Kind { CameraList, Camera, Volume, Item, FileStream, MemoryStream, EvfImage };

// The part of an object both libraries have; each adds its own.
struct ObjectBase {
    Kind kind;
    int refs = 1;
    int camera = -1;            // camera, volume and item: index of the camera
    std::vector<int> children;  // camera list: the cameras listed
    // streams
    FILE* file = nullptr;
    bool written = false;  // a file stream that was written to is synced to disk at its end
    Bytes memory;
    uint64_t position = 0;
    EdsProgressCallback progress = nullptr;
    uint32_t progressOption = 0;
    void* progressContext = nullptr;
    // live-view image: the stream it fills, which it holds
    EdsBaseRef stream = nullptr;
};

// References: opaque numbers, never reused, so a stale one is only an unknown key. The caller
// guards the table.
// The library's error for a failed file call (errno `code`): a full disk and a file or folder
// that may not be written have codes of their own, so the caller can say which it was.
EdsError fileErrorOf(int code, EdsError otherwise);
// Flushes, syncs (for a file written to) and closes; the first failure's error.
EdsError closeFile(FILE* file, bool written);

template <class Object>
class Handles {
public:
    explicit Handles(uintptr_t first) : nextHandle(first) {}

    EdsBaseRef add(std::unique_ptr<Object> o)
    {
        const uintptr_t key = nextHandle;
        nextHandle += 0x10;
        objects[key] = std::move(o);
        return reinterpret_cast<EdsBaseRef>(key);
    }
    Object* find(EdsBaseRef ref)
    {
        auto it = objects.find(reinterpret_cast<uintptr_t>(ref));
        return it == objects.end() ? nullptr : it->second.get();
    }
    Object* find(EdsBaseRef ref, Kind kind)
    {
        Object* o = find(ref);
        return o && o->kind == kind ? o : nullptr;
    }
    // The camera's entry of a camera, volume or item reference; nullptr for another.
    template <class Cameras>
    typename Cameras::value_type* cameraEntry(EdsBaseRef ref, Cameras& cameras)
    {
        Object* o = find(ref);
        if (!o || o->camera < 0 || o->camera >= int(cameras.size()))
            return nullptr;
        return &cameras[size_t(o->camera)];
    }
    // The camera's one object, held once more, or made: handlers and state stay with it.
    template <class Cameras>
    EdsBaseRef cameraObject(Cameras& cameras, int index)
    {
        auto& c = cameras[size_t(index)];
        if (Object* existing = c.handle ? find(c.handle) : nullptr) {
            ++existing->refs;
            return c.handle;
        }
        auto o = std::make_unique<Object>();
        o->kind = Kind::Camera;
        o->camera = index;
        c.handle = add(std::move(o));
        return c.handle;
    }
    // One more hold on the object: its count; 0 for an unknown reference.
    uint32_t retain(EdsBaseRef ref)
    {
        Object* o = find(ref);
        return o ? uint32_t(++o->refs) : 0;
    }
    // One hold less; the last one ends the object.
    template <class Cameras>
    EdsError release(EdsBaseRef ref, Cameras& cameras)
    {
        Object* o = find(ref);
        if (!o)
            return EDS_ERR_INVALID_HANDLE;
        if (--o->refs <= 0)
            return destroy(reinterpret_cast<uintptr_t>(ref), cameras);
        return EDS_ERR_OK;
    }
    // Child `index` of a camera list: the camera's object.
    template <class Cameras>
    EdsError listedCamera(const Object& list, int32_t index, Cameras& cameras, EdsBaseRef* child)
    {
        if (index < 0 || index >= int32_t(list.children.size()))
            return EDS_ERR_INVALID_INDEX;
        *child = cameraObject(cameras, list.children[size_t(index)]);
        return EDS_ERR_OK;
    }
    // A new volume of a camera.
    EdsBaseRef addVolume(int camera)
    {
        auto volume = std::make_unique<Object>();
        volume->kind = Kind::Volume;
        volume->camera = camera;
        return add(std::move(volume));
    }
    // A stream on an open file, which it closes at its end.
    EdsBaseRef addFileStream(FILE* file)
    {
        auto o = std::make_unique<Object>();
        o->kind = Kind::FileStream;
        o->file = file;
        return add(std::move(o));
    }
    // A memory stream of `size` zero bytes (at most kMemoryStreamLimit).
    EdsBaseRef addMemoryStream(uint64_t size)
    {
        auto o = std::make_unique<Object>();
        o->kind = Kind::MemoryStream;
        o->memory.assign(size_t(size), 0);
        return add(std::move(o));
    }
    // A live-view image filling `stream`, a stream of the table, which it holds.
    EdsBaseRef addEvfImage(EdsBaseRef stream)
    {
        ++find(stream)->refs;
        auto o = std::make_unique<Object>();
        o->kind = Kind::EvfImage;
        o->stream = stream;
        return add(std::move(o));
    }
    // Ends the object: its file closed, its camera's handle cleared (each camera has one object
    // while someone holds it), and the stream a live-view image holds let go. A file written
    // to is on the disk when this returns without an error: a picture whose close failed is
    // not taken for whole.
    template <class Cameras>
    EdsError destroy(uintptr_t key, Cameras& cameras)
    {
        auto it = objects.find(key);
        if (it == objects.end())
            return EDS_ERR_OK;
        Object& o = *it->second;
        EdsError closed = EDS_ERR_OK;
        if (o.file)
            closed = closeFile(o.file, o.written);
        if (o.kind == Kind::Camera && o.camera >= 0 && o.camera < int(cameras.size()))
            cameras[size_t(o.camera)].handle = nullptr;
        const EdsBaseRef stream = o.stream;
        objects.erase(it);
        if (stream) {
            Object* s = find(stream);
            if (s && --s->refs <= 0)
                destroy(reinterpret_cast<uintptr_t>(stream), cameras);
        }
        return closed;
    }

    std::map<uintptr_t, std::unique_ptr<Object>> objects;
    uintptr_t nextHandle;
};

bool isStream(const ObjectBase* o);
EdsError writeStream(ObjectBase& stream, const uint8_t* data, size_t size);
uint64_t streamLength(ObjectBase& stream);
// A live-view frame into its image's stream: a memory stream takes the bytes themselves.
EdsError putFrame(ObjectBase& stream, Bytes&& jpeg);

// A stream's progress callback as it was set, taken out under the library's lock so that it
// is called without.
struct Progress {
    EdsProgressCallback callback = nullptr;
    void* context = nullptr;
    uint32_t option = kEdsProgressOption_NoReport;

    // Every step is reported periodically; the last one for "done" as well.
    bool wanted(bool last) const
    {
        return callback
            && (option == kEdsProgressOption_Periodically
                || (option == kEdsProgressOption_Done && last));
    }
    // Calls the callback: true when it asked to cancel.
    bool report(uint32_t percent) const;
};
Progress progressOf(const ObjectBase& stream);

// A directory item's information: its size and file name, cut to the field.
void fillItemInfo(EdsDirectoryItemInfo* info, uint64_t size, const std::string& fileName);

// The stream calls on the object found for the reference (nullptr: none); the caller holds
// its library's lock.
EdsError openFileStream(const char* fileName, uint32_t disposition, uint32_t access, FILE** file);
EdsError streamPointer(ObjectBase* o, void** pointer);
EdsError streamLengthOf(ObjectBase* o, uint64_t* length);
EdsError streamPosition(ObjectBase* o, uint64_t* position);
EdsError seekStream(ObjectBase* o, int64_t offset, uint32_t origin);
EdsError readStream(ObjectBase* o, uint64_t size, void* buffer, uint64_t* read);
EdsError writeToStream(ObjectBase* o, uint64_t size, const void* buffer, uint64_t* written);
EdsError setProgress(ObjectBase* o, EdsProgressCallback callback, uint32_t option, void* context);

}  // namespace edsobj
