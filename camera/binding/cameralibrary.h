#pragma once
// The camera library, bound at run time, and the one object that owns it. The library files are
// taken only from the program folder, by absolute path, and bound only when both carry exactly
// the version the camera code was built for: the version is the suffix of the real file name
// (libEDSDK.so -> libEDSDK.so.3.8.20.0).
#include "camera/binding/edsdk.h"

#include <QString>

#include <atomic>
#include <mutex>
#include <vector>

namespace vimago {

// One entry per export the binding resolves; an entry stays empty when the library lacks it.
// Only the calls the camera code makes are required (see kRequiredCameraExports).
struct EdsLibrary {
    EdsInitializeSDK_t* EdsInitializeSDK = nullptr;
    EdsTerminateSDK_t* EdsTerminateSDK = nullptr;
    EdsRetain_t* EdsRetain = nullptr;
    EdsRelease_t* EdsRelease = nullptr;
    EdsGetChildCount_t* EdsGetChildCount = nullptr;
    EdsGetChildAtIndex_t* EdsGetChildAtIndex = nullptr;
    EdsGetParent_t* EdsGetParent = nullptr;
    EdsGetPropertySize_t* EdsGetPropertySize = nullptr;
    EdsGetPropertyData_t* EdsGetPropertyData = nullptr;
    EdsSetPropertyData_t* EdsSetPropertyData = nullptr;
    EdsGetPropertyDesc_t* EdsGetPropertyDesc = nullptr;
    EdsGetCameraList_t* EdsGetCameraList = nullptr;
    EdsGetDeviceInfo_t* EdsGetDeviceInfo = nullptr;
    EdsOpenSession_t* EdsOpenSession = nullptr;
    EdsCloseSession_t* EdsCloseSession = nullptr;
    EdsSendCommand_t* EdsSendCommand = nullptr;
    EdsSendStatusCommand_t* EdsSendStatusCommand = nullptr;
    EdsSetCapacity_t* EdsSetCapacity = nullptr;
    void* EdsGetVolumeInfo = nullptr;
    EdsFormatVolume_t* EdsFormatVolume = nullptr;
    EdsGetDirectoryItemInfo_t* EdsGetDirectoryItemInfo = nullptr;
    void* EdsDeleteDirectoryItem = nullptr;
    EdsDownload_t* EdsDownload = nullptr;
    EdsDownloadCancel_t* EdsDownloadCancel = nullptr;
    EdsDownloadComplete_t* EdsDownloadComplete = nullptr;
    EdsDownloadThumbnail_t* EdsDownloadThumbnail = nullptr;
    void* EdsGetAttribute = nullptr;
    void* EdsSetAttribute = nullptr;
    EdsCreateFileStream_t* EdsCreateFileStream = nullptr;
    EdsCreateMemoryStream_t* EdsCreateMemoryStream = nullptr;
    void* EdsCreateFileStreamEx = nullptr;
    void* EdsCreateMemoryStreamFromPointer = nullptr;
    EdsGetPointer_t* EdsGetPointer = nullptr;
    EdsRead_t* EdsRead = nullptr;
    EdsWrite_t* EdsWrite = nullptr;
    EdsSeek_t* EdsSeek = nullptr;
    EdsGetPosition_t* EdsGetPosition = nullptr;
    EdsGetLength_t* EdsGetLength = nullptr;
    void* EdsCopyData = nullptr;
    EdsSetProgressCallback_t* EdsSetProgressCallback = nullptr;
    void* EdsCreateImageRef = nullptr;
    void* EdsGetImageInfo = nullptr;
    void* EdsGetImage = nullptr;
    void* EdsSaveImage = nullptr;
    void* EdsCacheImage = nullptr;
    void* EdsReflectImageProperty = nullptr;
    EdsCreateEvfImageRef_t* EdsCreateEvfImageRef = nullptr;
    EdsDownloadEvfImage_t* EdsDownloadEvfImage = nullptr;
    EdsSetCameraAddedHandler_t* EdsSetCameraAddedHandler = nullptr;
    EdsSetPropertyEventHandler_t* EdsSetPropertyEventHandler = nullptr;
    EdsSetObjectEventHandler_t* EdsSetObjectEventHandler = nullptr;
    EdsSetCameraStateEventHandler_t* EdsSetCameraStateEventHandler = nullptr;
    void* EdsCreateStreamDecorated = nullptr;  // "_EdsCreateStream@8"
    EdsGetEvent_t* EdsGetEvent = nullptr;
};

inline constexpr int kCameraExportCount = 54;
inline constexpr int kRequiredCameraExportCount = 31;

// File names in the program folder, and the version both must carry.
inline constexpr const char* kEdsdkFileName = "libEDSDK.so";
inline constexpr const char* kEdsImageFileName = "libEdsImage.so";
inline constexpr int kCameraLibraryVersion[4] = {3, 8, 20, 0};

// Raises EInOutError unless `path` exists and its real file name carries exactly this version.
void CheckLibraryVersion(const QString& path, int major, int minor, int release, int build);
// Absolute path of a library file in the program folder.
QString cameraLibraryPath(const char* fileName);

// Whatever holds library objects of its own besides the camera references (a session's pending
// pictures): told to release them before the library terminates.
class CameraLibraryUser {
public:
    virtual void ReleaseBeforeTerminate() = 0;

protected:
    ~CameraLibraryUser() = default;
};

// The process's one camera library: bound (the file loaded and its exports resolved), started
// (EdsInitializeSDK answered), and the camera references of the last enumeration, which exist
// only while it is started. Stop releases every reference, and has every user release its own
// objects, before it terminates the library; Unbind stops first. So no reference the camera
// code holds outlives the library's terminate.
//
// Bind, Unbind, Start, Stop and the references belong to the main thread. Bound and Started
// may be asked on any thread and never wait, nor does Calls: the library's thread reaches them
// from the handlers while the main thread may be inside Stop.
class CameraLibrary {
public:
    static CameraLibrary& instance();

    // Binds the library unless it is bound already; raises EInOutError on failure and leaves
    // it unbound, so that the next connection tries again.
    void Bind();
    // Stops the library when it runs, then frees it; also the process-exit hook of Start.
    void Unbind();
    // A thread is left inside the library (a call the camera never answered): it is not
    // unloaded any more, only unbound.
    void KeepLoaded() { m_keepLoaded.store(true, std::memory_order_release); }
    bool Bound() const { return m_bound.load(std::memory_order_acquire); }

    // Binds, then starts the library (checked), unless it is started already.
    void Start();
    // Releases what is held, then terminates the library; nothing when it is not started.
    void Stop();
    bool Started() const { return m_started.load(std::memory_order_acquire); }

    // The resolved exports, all empty while unbound. Raises ECamException on a thread that
    // holds the lock of the camera components' registry: a call may wait for the library's
    // thread, whose handlers wait for that lock.
    const EdsLibrary& Calls() const;
    // An export by name (nullptr when unbound or absent): reaches the simulator's test controls.
    void* Symbol(const char* name) const;

    // ---- the window's guard ----
    // Once the capture program's windows exist, the application's thread (the window's) never
    // calls the camera library: it would wait there for as long as the camera does. Calls asks
    // on every call; one made on that thread fails the test that made it in the test programs
    // (their vimago_window_thread_camera_call), and is logged once in the programs.
    // Counted: the windows that exist.
    static void WindowsExist(bool exist);

    // ---- the camera references of the last enumeration (main thread) ----
    // Takes over a reference the library gave while started; camera number i of a connection
    // is the i-th one taken since the last release.
    void AdoptCameraReference(EdsCameraRef camera);
    size_t CameraReferenceCount() const;
    // nullptr for a number not taken.
    EdsCameraRef CameraReference(size_t number) const;
    // Releases (unchecked) and forgets them.
    void ReleaseCameraReferences();

    // Users are told to release their objects by Stop; a user leaves before it goes.
    void AddUser(CameraLibraryUser* user);
    void RemoveUser(CameraLibraryUser* user);

    // While one lives on a thread, Calls raises there: the registry holds it with its lock.
    class CallsBarred {
    public:
        CallsBarred();
        ~CallsBarred();
        CallsBarred(const CallsBarred&) = delete;
        CallsBarred& operator=(const CallsBarred&) = delete;
    };

private:
    CameraLibrary() = default;
    void unbindLocked();
    void releaseLocked();

    mutable std::recursive_mutex m_lock;
    std::atomic<bool> m_bound{false};
    std::atomic<bool> m_started{false};
    void* m_handle = nullptr;
    EdsLibrary m_calls;
    std::vector<EdsCameraRef> m_cameras;
    std::vector<CameraLibraryUser*> m_users;
    bool m_exitHookRegistered = false;
    std::atomic<bool> m_keepLoaded{false};
};

inline CameraLibrary& cameraLibrary()
{
    return CameraLibrary::instance();
}

// Shorthands of the owner's binding, as the camera code and its tests call them.
inline const EdsLibrary& eds()
{
    return cameraLibrary().Calls();
}
inline void LoadCameraLibrary()
{
    cameraLibrary().Bind();
}
inline void FreeCameraLibrary()
{
    cameraLibrary().Unbind();
}
inline bool cameraLibraryBound()
{
    return cameraLibrary().Bound();
}
inline void* cameraLibrarySymbol(const char* name)
{
    return cameraLibrary().Symbol(name);
}

}  // namespace vimago
