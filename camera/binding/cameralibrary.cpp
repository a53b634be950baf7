/*
 * Loads the camera library from the program folder, after checking that it and its image library
 * resolve to files whose version suffix matches the four expected numbers. It then resolves the
 * library's exports into a table of function pointers and runs its initialize and terminate calls.
 * A process-wide singleton guards binding, starting, stopping and the held camera references with
 * one recursive mutex. Start binds on demand, Stop releases users' objects and camera references
 * before terminating, and Unbind stops and then closes the library. Every call goes through Calls,
 * which throws while a CallsBarred guard lives on the thread and reports calls made on the
 * application thread while windows exist.
 */
#include "camera/binding/cameralibrary.h"

#include "camera/binding/camerrors.h"
#include "platform/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <mutex>

#include <cstdlib>
#include <dlfcn.h>
#include <vector>

// The test programs' own report of a camera call on the window's thread.
extern "C" void vimago_window_thread_camera_call() __attribute__((weak));

namespace vimago {

namespace {

// Count of live CallsBarred guards on this thread; nested guards stack, and Calls throws while it
// is above zero.
thread_local int t_callsBarred = 0;

// Net count of WindowsExist(true) minus WindowsExist(false) across all threads; the
// application-thread check runs only while it is positive.
std::atomic<int> g_windows{0};

void windowThreadCall()
{
    // The weak declaration leaves this address null unless a test program defines the function, so
    // this picks between the test's report and the warning.
    if (vimago_window_thread_camera_call) {
        vimago_window_thread_camera_call();
        return;
    }
    // The warning is logged once per process, however many such calls occur.
    static std::once_flag logged;
    std::call_once(logged, [] {
        qWarning("The camera library was called on the window's thread, which waits there for the"
                 " camera");
    });
}

bool onApplicationThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    // False before a QCoreApplication exists, so calls made then are never reported.
    return app && QThread::currentThread() == app->thread();
}

// One named export, the address of the table member that receives it, and whether binding fails
// without it.
struct Export {
    const char* name;
    void** slot;
    bool required;
};

// Turns a typed function-pointer member into a void** so dlsym's result can be stored through it;
// members already of type void* are passed by plain address in the table.
template <typename F>
void** slotOf(F*& member)
{
    return reinterpret_cast<void**>(&member);
}

// The exports in the order they are resolved.
std::vector<Export> exportsOf(EdsLibrary& l)
{
    // Bind reports only the first missing required export, so this order decides which name
    // appears in the error.
    return {
        {"EdsInitializeSDK", slotOf(l.EdsInitializeSDK), true},
        {"EdsTerminateSDK", slotOf(l.EdsTerminateSDK), true},
        {"EdsRetain", slotOf(l.EdsRetain), false},
        {"EdsRelease", slotOf(l.EdsRelease), true},
        {"EdsGetChildCount", slotOf(l.EdsGetChildCount), true},
        {"EdsGetChildAtIndex", slotOf(l.EdsGetChildAtIndex), true},
        {"EdsGetParent", slotOf(l.EdsGetParent), false},
        {"EdsGetPropertySize", slotOf(l.EdsGetPropertySize), true},
        {"EdsGetPropertyData", slotOf(l.EdsGetPropertyData), true},
        {"EdsSetPropertyData", slotOf(l.EdsSetPropertyData), true},
        {"EdsGetPropertyDesc", slotOf(l.EdsGetPropertyDesc), true},
        {"EdsGetCameraList", slotOf(l.EdsGetCameraList), true},
        {"EdsGetDeviceInfo", slotOf(l.EdsGetDeviceInfo), true},
        {"EdsOpenSession", slotOf(l.EdsOpenSession), true},
        {"EdsCloseSession", slotOf(l.EdsCloseSession), true},
        {"EdsSendCommand", slotOf(l.EdsSendCommand), true},
        {"EdsSendStatusCommand", slotOf(l.EdsSendStatusCommand), true},
        {"EdsSetCapacity", slotOf(l.EdsSetCapacity), true},
        {"EdsGetVolumeInfo", &l.EdsGetVolumeInfo, false},
        {"EdsFormatVolume", slotOf(l.EdsFormatVolume), true},
        {"EdsGetDirectoryItemInfo", slotOf(l.EdsGetDirectoryItemInfo), true},
        {"EdsDeleteDirectoryItem", &l.EdsDeleteDirectoryItem, false},
        {"EdsDownload", slotOf(l.EdsDownload), true},
        {"EdsDownloadCancel", slotOf(l.EdsDownloadCancel), false},
        {"EdsDownloadComplete", slotOf(l.EdsDownloadComplete), true},
        {"EdsDownloadThumbnail", slotOf(l.EdsDownloadThumbnail), true},
        {"EdsGetAttribute", &l.EdsGetAttribute, false},
        {"EdsSetAttribute", &l.EdsSetAttribute, false},
        {"EdsCreateFileStream", slotOf(l.EdsCreateFileStream), true},
        {"EdsCreateMemoryStream", slotOf(l.EdsCreateMemoryStream), true},
        {"EdsCreateFileStreamEx", &l.EdsCreateFileStreamEx, false},
        {"EdsCreateMemoryStreamFromPointer", &l.EdsCreateMemoryStreamFromPointer, false},
        {"EdsGetPointer", slotOf(l.EdsGetPointer), true},
        {"EdsRead", slotOf(l.EdsRead), false},
        {"EdsWrite", slotOf(l.EdsWrite), false},
        {"EdsSeek", slotOf(l.EdsSeek), false},
        {"EdsGetPosition", slotOf(l.EdsGetPosition), false},
        {"EdsGetLength", slotOf(l.EdsGetLength), true},
        {"EdsCopyData", &l.EdsCopyData, false},
        {"EdsSetProgressCallback", slotOf(l.EdsSetProgressCallback), true},
        {"EdsCreateImageRef", &l.EdsCreateImageRef, false},
        {"EdsGetImageInfo", &l.EdsGetImageInfo, false},
        {"EdsGetImage", &l.EdsGetImage, false},
        {"EdsSaveImage", &l.EdsSaveImage, false},
        {"EdsCacheImage", &l.EdsCacheImage, false},
        {"EdsReflectImageProperty", &l.EdsReflectImageProperty, false},
        {"EdsCreateEvfImageRef", slotOf(l.EdsCreateEvfImageRef), true},
        {"EdsDownloadEvfImage", slotOf(l.EdsDownloadEvfImage), true},
        {"EdsSetCameraAddedHandler", slotOf(l.EdsSetCameraAddedHandler), false},
        {"EdsSetPropertyEventHandler", slotOf(l.EdsSetPropertyEventHandler), true},
        {"EdsSetObjectEventHandler", slotOf(l.EdsSetObjectEventHandler), true},
        {"EdsSetCameraStateEventHandler", slotOf(l.EdsSetCameraStateEventHandler), true},
        {"_EdsCreateStream@8", &l.EdsCreateStreamDecorated, false},
        {"EdsGetEvent", slotOf(l.EdsGetEvent), false},
    };
}

// Registered with atexit by Start; Unbind stops the library, releasing held objects, and then
// closes it.
void exitHook()
{
    CameraLibrary::instance().Unbind();
}

}  // namespace

QString cameraLibraryPath(const char* fileName)
{
    // The file is always looked for beside the program and never in the working folder.
    return QDir(programFolder()).absoluteFilePath(QString::fromLatin1(fileName));
}

void CheckLibraryVersion(const QString& path, int major, int minor, int release, int build)
{
    // The version is read from the name of the file the path resolves to, e.g. a link libX.so
    // pointing at libX.so.1.2.3.4.
    const QFileInfo link(path);
    const QString name = link.fileName();
    const QString real = link.canonicalFilePath();  // empty for a missing file or dangling link
    if (real.isEmpty() || !QFileInfo(real).isFile())
        throw EInOutError(name + QLatin1String(" could not be found"));

    const QString realName = QFileInfo(real).fileName();
    bool matches = false;
    // For name libX.so and real name libX.so.3.12.0.9, the suffix splits into 3, 12, 0 and 9,
    // compared in turn with major, minor, release and build; a missing prefix, a part count other
    // than four or a non-numeric part fails.
    if (realName.startsWith(name + QLatin1Char('.'))) {
        const QStringList parts = realName.mid(name.size() + 1).split(QLatin1Char('.'));
        const int wanted[4] = {major, minor, release, build};
        matches = parts.size() == 4;
        for (int i = 0; matches && i < 4; ++i) {
            bool ok = false;
            const uint n = parts[i].toUInt(&ok);
            // A leading plus sign is refused here, even where toUInt would accept it.
            matches = ok && !parts[i].startsWith(QLatin1Char('+')) && n == uint(wanted[i]);
        }
    }
    if (!matches) {
        throw EInOutError(name + QLatin1String(" is of incorrect file version. ")
                          + QLatin1String("Please update the redist files from TCamRemote ")
                          + QLatin1String("zip-file"));
    }
}

CameraLibrary& CameraLibrary::instance()
{
    // A function-local static, created on first use; the exit hook reaches this same object.
    static CameraLibrary library;
    return library;
}

void CameraLibrary::Bind()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Binding again is a no-op, so Start can call Bind whenever it is not yet started.
    if (Bound())
        return;
    const int* v = kCameraLibraryVersion;
    const QString edsdk = cameraLibraryPath(kEdsdkFileName);
    // Both files are checked before anything is loaded, so a version mismatch throws with no
    // handle open.
    CheckLibraryVersion(edsdk, v[0], v[1], v[2], v[3]);
    CheckLibraryVersion(cameraLibraryPath(kEdsImageFileName), v[0], v[1], v[2], v[3]);

    // The checked real file, by absolute path: never the search path or the current folder.
    const QByteArray real = QFile::encodeName(QFileInfo(edsdk).canonicalFilePath());
    // RTLD_NOW resolves the library's own symbols at load, so a missing dependency fails here and
    // not on a later call; RTLD_LOCAL keeps its symbols out of the global namespace.
    void* handle = dlopen(real.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw EInOutError(QLatin1String(kEdsdkFileName) + QLatin1String(" could not be loaded"));

    // Stored before resolving so that unbindLocked can close it if a required export is missing.
    m_handle = handle;
    QString missing;
    // Every export is looked up even after a required one is missing; optional ones simply stay
    // null.
    for (const Export& e : exportsOf(m_calls)) {
        *e.slot = dlsym(handle, e.name);
        if (!*e.slot && e.required && missing.isEmpty())
            missing = QString::fromLatin1(e.name);
    }
    if (!missing.isEmpty()) {
        unbindLocked();
        throw EInOutError(QLatin1String(kEdsdkFileName) + QLatin1String(" lacks the export ")
                          + missing);
    }
    // Set only after the whole table is filled, with release ordering, so a thread that sees Bound
    // true also sees the pointers.
    m_bound.store(true, std::memory_order_release);
}

void CameraLibrary::Unbind()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Stop comes first so users and camera references are released through the still-loaded
    // library before it is closed.
    Stop();
    unbindLocked();
}

void CameraLibrary::unbindLocked()
{
    m_bound.store(false, std::memory_order_release);
    // While m_keepLoaded is set the file stays loaded, only the handle and table are forgotten,
    // and the exit hook stays registered.
    if (m_handle && !m_keepLoaded.load(std::memory_order_acquire)) {
        dlclose(m_handle);
        m_exitHookRegistered = false;  // a new load makes new state, destroyed after this hook
    }
    m_handle = nullptr;
    // Resetting the table nulls every pointer, so no address from a closed file survives.
    m_calls = EdsLibrary{};
}

void CameraLibrary::Start()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (Started())
        return;
    // If Bind throws, the library stays not started and no hook is registered.
    Bind();
    // m_started is set only if this call returns, so a throw here leaves the library bound but not
    // started.
    CheckEdsError(Calls().EdsInitializeSDK(), QStringLiteral("EdsInitializeSDK"));
    m_started.store(true, std::memory_order_release);
    // The exit hook stops the library; it must run before the library's own state is destroyed
    // at exit. That state is made by the library's first calls and destroyed in the reverse
    // order of making, so the hook is registered after the start, once for each load of the file.
    if (!m_exitHookRegistered) {
        std::atexit(exitHook);
        m_exitHookRegistered = true;
    }
}

void CameraLibrary::Stop()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!Started())
        return;
    // The library frees its objects at terminate: whatever is still held is released first,
    // and nothing is left to be released afterwards.
    releaseLocked();
    // Cleared before terminate, so AdoptCameraReference refuses any reference from here on.
    m_started.store(false, std::memory_order_release);
    Calls().EdsTerminateSDK();
}

void CameraLibrary::releaseLocked()
{
    // Users release first, then the adopted camera references; the lock is recursive, so users may
    // call back into the library here.
    for (CameraLibraryUser* user : m_users)
        user->ReleaseBeforeTerminate();
    ReleaseCameraReferences();
}

void CameraLibrary::WindowsExist(bool exist)
{
    // E.g. two windows opened and one closed leaves the count at 1, so the checks stay on.
    g_windows.fetch_add(exist ? 1 : -1, std::memory_order_acq_rel);
}

const EdsLibrary& CameraLibrary::Calls() const
{
    // A guard anywhere up this thread's stack makes every library call throw, even from code that
    // holds no guard itself.
    if (t_callsBarred > 0)
        throw ECamException(
            QStringLiteral("The camera library was called under the camera registry's lock"));
    // Only reports; the table is still returned and the call goes ahead.
    if (g_windows.load(std::memory_order_acquire) > 0 && onApplicationThread())
        windowThreadCall();
    // Not locked; when unbound every pointer in the returned table is null.
    return m_calls;
}

void* CameraLibrary::Symbol(const char* name) const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Finds any symbol, including ones outside the export table; null while unbound.
    return m_handle ? dlsym(m_handle, name) : nullptr;
}

void CameraLibrary::AdoptCameraReference(EdsCameraRef camera)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!Started()) {
        // Not the library's any more once it stopped; nothing may keep it.
        throw ECamException(QStringLiteral("The camera library is not started"));
    }
    // Duplicates are kept, so a camera adopted twice is released twice.
    m_cameras.push_back(camera);
}

size_t CameraLibrary::CameraReferenceCount() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_cameras.size();
}

EdsCameraRef CameraLibrary::CameraReference(size_t number) const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // An out-of-range number gives null instead of throwing.
    return number < m_cameras.size() ? m_cameras[number] : nullptr;
}

void CameraLibrary::ReleaseCameraReferences()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // When unbound the references are only forgotten, since no release function is loaded.
    if (Bound())
        for (EdsCameraRef camera : m_cameras)
            Calls().EdsRelease(camera);
    m_cameras.clear();
}

void CameraLibrary::AddUser(CameraLibraryUser* user)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_users.push_back(user);
}

void CameraLibrary::RemoveUser(CameraLibraryUser* user)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Removes every entry equal to the user; a user not in the list is ignored.
    m_users.erase(std::remove(m_users.begin(), m_users.end(), user), m_users.end());
}

CameraLibrary::CallsBarred::CallsBarred()
{
    // Per thread, so a guard on one thread never bars calls on another.
    ++t_callsBarred;
}

CameraLibrary::CallsBarred::~CallsBarred()
{
    --t_callsBarred;
}

}  // namespace vimago
