/*
 * Runs one camera's remote session through the process-wide camera library, whose owner keeps the
 * camera references that enumeration finds and that Connect picks by index. Pictures announced by
 * the library's thread are queued under m_pendingLock. DownloadPicture takes the front of that
 * queue and, when the download succeeds, moves it to m_heldPicture, where it stays until
 * FinishPicture or a release. releasePending empties the queues and the held picture; it runs on
 * disconnect, destruction and library stop. CameraFreeToConnect is a separate probe that opens and
 * closes a session on the first camera found.
 */
#include "camera/session/edsdksession.h"

#include "camera/binding/cameralibrary.h"
#include "camera/binding/camerrors.h"
#include "common/langfile.h"
#include "platform/codepage.h"

#include <QFile>

#include <chrono>
#include <cstring>
#include <exception>
#include <utility>
#include <thread>

namespace vimago {

namespace {

// PressShutterButton sends once, then up to 25 more times with this pause before each, then a last
// time whose error is raised: 27 sends and 25 × 200 = 5000 ms of waiting at most.
constexpr int kShutterRetryMs = 200;
constexpr int kShutterRepeats = 25;
// Counted in QString characters (UTF-16 units), not in encoded bytes, and checked before any file
// is created.
constexpr int kMaxFileNameLength = 254;

// Runs `body`, then the clean-up steps in order, each even when an earlier one failed. As in a
// chain of finally blocks, the last failure is the one that reaches the caller.
template <typename Body>
void withCleanup(Body body, std::initializer_list<std::function<void()>> cleanup)
{
    std::exception_ptr failure;
    try {
        body();
    } catch (...) {
        failure = std::current_exception();
    }
    for (const auto& step : cleanup) {
        try {
            step();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace

const EdsLibrary& TEDSDK::library()
{
    // Methods that call this fail with ECamException before they use m_camera while the library is
    // stopped.
    if (!cameraLibrary().Started())
        throw ECamException(QStringLiteral("The camera library is not started"));
    return eds();
}

// The default wait blocks the calling thread; SetWaitFunction replaces it for every later retry.
TEDSDK::TEDSDK()
    : m_wait([](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); })
{
    // As a registered user, the session has ReleaseBeforeTerminate called when the library stops.
    cameraLibrary().AddUser(this);
}

TEDSDK::~TEDSDK()
{
    // releasePending checks cameraLibraryBound itself, so destruction also works after the library
    // was unbound.
    cameraLibrary().RemoveUser(this);
    releasePending();
}

void TEDSDK::ReleaseBeforeTerminate()
{
    releasePending();
    // Forgetting the camera keeps a later Disconnect from closing a session on a reference the
    // library no longer holds.
    m_camera = nullptr;
}

void TEDSDK::SetWaitFunction(WaitFunction wait)
{
    m_wait = std::move(wait);
}

void TEDSDK::InitializeSDK()
{
    cameraLibrary().Start();
}

void TEDSDK::TerminateSDK()
{
    cameraLibrary().Stop();
}

void TEDSDK::EnumerateCameras(QStringList& names)
{
    names.clear();
    CameraLibrary& owner = cameraLibrary();
    // The old references are dropped first, so the indices that Connect uses restart at 0 for this
    // enumeration.
    owner.ReleaseCameraReferences();
    const EdsLibrary& l = library();
    EdsCameraListRef list = nullptr;
    CheckEdsError(l.EdsGetCameraList(&list), QStringLiteral("EdsGetCameraList"));
    // The list is released whether or not a child call failed; cameras adopted before a failure
    // stay with the owner and stay in `names`.
    withCleanup(
        [&] {
            int32_t count = 0;
            CheckEdsError(l.EdsGetChildCount(list, &count), QStringLiteral("EdsGetChildCount"));
            for (int32_t i = 0; i < count; ++i) {
                EdsCameraRef camera = nullptr;
                CheckEdsError(l.EdsGetChildAtIndex(list, i, &camera),
                              QStringLiteral("EdsGetChildAtIndex"));
                EdsDeviceInfo info{};
                const EdsError e = l.EdsGetDeviceInfo(camera, &info);
                if (e != EDS_ERR_OK)
                    l.EdsRelease(camera);  // not listed, so nobody else would release it
                CheckEdsError(e, QStringLiteral("EdsGetDeviceInfo"));
                // Appending and adopting together keep name i and owner reference i the same
                // camera, which Connect relies on.
                names.append(
                    decodeTextField(info.szDeviceDescription, sizeof info.szDeviceDescription));
                owner.AdoptCameraReference(camera);
            }
        },
        {[&] { CheckEdsError(l.EdsRelease(list), QStringLiteral("EdsRelease")); }});
}

ConnectInfoType TEDSDK::Connect(int32_t cameraNumber)
{
    const CameraLibrary& shared = cameraLibrary();
    if (cameraNumber < 0) {
        throw ECamException(
            QStringLiteral("Not valid value in parameter ConnectToCamera when calling Connect. "
                           "Value must be at least zero. Currently ConnectToCamera = ")
            + QString::number(cameraNumber));
    }
    // With 2 cameras, numbers 0 and 1 pass; 2 fails the test below (2 > 1).
    const size_t cameras = shared.CameraReferenceCount();
    if (cameras == 0) {
        throw ECamException(QStringLiteral(
            "There seems to be no connected EOS cameras connected. Have you called the "
            "EnumerateCameras function before calling Connect?"));
    }
    if (cameraNumber > int32_t(cameras) - 1) {
        throw ECamException(
            QStringLiteral("Not valid value in parameter ConnectToCamera when calling Connect. "
                           "There are only ")
            + QString::number(cameras)
            + QStringLiteral(" EOS cameras connected. Currently is parameter ConnectToCamera = ")
            + QString::number(cameraNumber));
    }
    const EdsLibrary& l = library();
    // Reset before the session opens and set to 2 only once it has opened, so any failure in
    // between leaves 0.
    m_info.CameraModel = 0;
    m_camera = shared.CameraReference(size_t(cameraNumber));

    // The handlers are installed before the session opens, so events from the session's start
    // already reach the component with Context(), the address of InstanceIndex.
    CheckEdsError(l.EdsSetObjectEventHandler(m_camera, kEdsObjectEvent_All, Handlers.ObjectHandler,
                                             Context()),
                  QStringLiteral("EdsSetObjectEventHandler"));
    CheckEdsError(l.EdsSetPropertyEventHandler(m_camera, kEdsPropertyEvent_All,
                                               Handlers.PropertyHandler, Context()),
                  QStringLiteral("EdsSetPropertyEventHandler"));
    CheckEdsError(l.EdsSetCameraStateEventHandler(m_camera, kEdsStateEvent_All,
                                                  Handlers.StateHandler, Context()),
                  QStringLiteral("EdsSetCameraStateEventHandler"));
    const EdsError opened = l.EdsOpenSession(m_camera);
    // Another program holds the camera, mostly the desktop's file manager: say what to do.
    if (opened == EDS_ERR_COMM_PORT_IS_IN_USE) {
        throw ECamException(WithLibraryErrorText(MiscText(
            QStringLiteral("Aparat jest używany przez inny program (np. menedżer plików). "
                           "Odmontuj lub wysuń aparat w menedżerze plików albo zamknij program "
                           "do importu zdjęć i połącz ponownie."),
            QStringLiteral("CameraInUse"))));
    }
    // Any other error is raised here with the call's text.
    CheckEdsError(opened, QStringLiteral("EdsOpenSession"));
    m_info.CameraModel = 2;

    EdsDeviceInfo info{};
    CheckEdsError(l.EdsGetDeviceInfo(m_camera, &info), QStringLiteral("EdsGetDeviceInfo"));
    m_info.CameraModelName =
        decodeTextField(info.szDeviceDescription, sizeof info.szDeviceDescription).left(255);

    // Zero-filled, so a name the camera does not terminate within the buffer is still bounded by
    // the size given to decodeTextField.
    char owner[256] = {};
    CheckEdsError(l.EdsGetPropertyData(m_camera, kEdsPropID_OwnerName, 0, sizeof owner, owner),
                  QStringLiteral("EdsGetPropertyData, kEdsPropID_OwnerName"));
    m_info.OwnerName = decodeTextField(owner, sizeof owner);

    uint32_t battery = 0;
    CheckEdsError(l.EdsGetPropertyData(m_camera, kEdsPropID_BatteryLevel, 0, 4, &battery),
                  QStringLiteral("EdsGetPropertyData, kEdsPropID_BatteryLevel"));
    // Only the low byte counts: a read of 0x150 has low byte 0x50 = 80 and gives source 2, level
    // 1; any byte not listed gives 0 and 0.
    switch (battery & 0xFF) {
    case 0xFF: m_info.BatterySource = 1; m_info.BatteryLevel = 1; break;
    case 80: m_info.BatterySource = 2; m_info.BatteryLevel = 1; break;
    case 49: m_info.BatterySource = 2; m_info.BatteryLevel = 2; break;
    case 9: m_info.BatterySource = 2; m_info.BatteryLevel = 3; break;
    default: m_info.BatterySource = 0; m_info.BatteryLevel = 0; break;
    }
    return m_info;
}

void TEDSDK::Disconnect()
{
    // The component disconnects in every camera mode, also before any library was bound.
    if (cameraLibraryBound() && m_camera)
        eds().EdsCloseSession(m_camera);
    releasePending();
}

void TEDSDK::releasePending()
{
    // The containers are swapped out under the lock and released after it, so no library call runs
    // while AddPendingPicture waits on the mutex. When the library is not bound, the references
    // are discarded without a release.
    std::deque<EdsDirectoryItemRef> pictures;
    std::vector<EdsDirectoryItemRef> movies;
    {
        std::lock_guard<std::mutex> guard(m_pendingLock);
        pictures.swap(m_pendingPictures);
        movies.swap(m_pendingMovies);
        if (m_heldPicture)
            pictures.push_back(std::exchange(m_heldPicture, nullptr));
    }
    if (!cameraLibraryBound())
        return;
    for (EdsDirectoryItemRef item : pictures)
        eds().EdsRelease(item);
    for (EdsDirectoryItemRef item : movies)
        eds().EdsRelease(item);
}

void TEDSDK::SetTimeInCamera(const QDateTime& when)
{
    const EdsLibrary& l = library();
    EdsDataType type = 0;
    uint32_t size = 0;
    // The type is checked before anything is written; the reported size is not used.
    CheckEdsError(l.EdsGetPropertySize(m_camera, kEdsPropID_DateTime, 0, &type, &size),
                  QStringLiteral("EdsGetPropertySize"));
    if (type != kEdsDataType_Time)
        throw ECamException(QStringLiteral("SetTimeInCamera : Date/Time is of incorrect type"));
    const QDate d = when.date();
    const QTime t = when.time();
    // The fields are filled in the order year, month, day, hour, minute, second, millisecond.
    const EdsTime value{uint32_t(d.year()),   uint32_t(d.month()),  uint32_t(d.day()),
                        uint32_t(t.hour()),   uint32_t(t.minute()), uint32_t(t.second()),
                        uint32_t(t.msec())};
    CheckEdsError(l.EdsSetPropertyData(m_camera, kEdsPropID_DateTime, 0, sizeof value, &value),
                  QStringLiteral("EdsSetPropertyData, kEdsPropID_DateTime"));
}

QString TEDSDK::GetBodyID()
{
    const EdsLibrary& l = library();
    // 2001 zero bytes, all of them offered to the camera and to decodeTextField.
    std::vector<char> buffer(2001, '\0');
    CheckEdsError(l.EdsGetPropertyData(m_camera, kEdsPropID_BodyIDEx, 0, uint32_t(buffer.size()),
                                       buffer.data()),
                  QStringLiteral("EdsGetPropertyData, kEdsPropID_BodyIDEx"));
    return decodeTextField(buffer.data(), buffer.size()).left(255);
}

void TEDSDK::SetOwnerName(const QString& owner)
{
    const QString tooLong = QStringLiteral("The owner name to set is too long");
    // The 254 limit is tested before the library is needed, the 31 limit only after the type
    // check: a 100-character name fails at once, while a 40-character one fails only when the
    // library is started and the property is a string.
    if (owner.size() > 254)
        throw ECamException(tooLong);
    const EdsLibrary& l = library();
    EdsDataType type = 0;
    uint32_t size = 0;
    CheckEdsError(l.EdsGetPropertySize(m_camera, kEdsPropID_OwnerName, 0, &type, &size),
                  QStringLiteral("EdsGetPropertySize"));
    if (type != kEdsDataType_String)
        throw ECamException(QStringLiteral("SetOwnerName : Owner name is of incorrect type"));
    if (owner.size() > 31)
        throw ECamException(tooLong);
    // One byte a character, as the camera's field counts them.
    QByteArray bytes = toCp1250(owner);
    // The terminator counts in the size sent: 31 characters make 32 bytes.
    bytes.append('\0');
    CheckEdsError(l.EdsSetPropertyData(m_camera, kEdsPropID_OwnerName, 0, uint32_t(bytes.size()),
                                       bytes.constData()),
                  QStringLiteral("EdsSetPropertyData, kEdsPropID_OwnerName"));
}

void TEDSDK::FormatCameraCard()
{
    const EdsLibrary& l = library();
    int32_t count = 0;
    CheckEdsError(l.EdsGetChildCount(m_camera, &count), QStringLiteral("EdsGetChildCount"));
    if (count <= 0)
        throw ECamException(QStringLiteral("FormatCameraCard : No volumes found"));
    EdsVolumeRef volume = nullptr;
    // Only the first volume (index 0) is formatted; it is released even when the format fails.
    CheckEdsError(l.EdsGetChildAtIndex(m_camera, 0, &volume), QStringLiteral("EdsGetChildAtIndex"));
    withCleanup([&] { CheckEdsError(l.EdsFormatVolume(volume), QStringLiteral("EdsFormatVolume")); },
                {[&] { CheckEdsError(l.EdsRelease(volume), QStringLiteral("EdsRelease")); }});
}

int32_t TEDSDK::GetPicturesLeft()
{
    int32_t shots = 0;
    const EdsError e = library().EdsGetPropertyData(m_camera, kEdsPropID_AvailableShots, 0, 4, &shots);
    // A body that does not offer the property gives kPicturesLeftUnknown; other errors are raised.
    if (IsPropertyNotOffered(e))
        return kPicturesLeftUnknown;
    CheckEdsError(e, QStringLiteral("EdsGetPropertyData, kEdsPropID_AvailableShots"));
    return shots;
}

void TEDSDK::TakePicture()
{
    CheckEdsError(library().EdsSendCommand(m_camera, kEdsCameraCommand_TakePicture, 0),
                  QStringLiteral("EdsSendCommand"));
}

void TEDSDK::ExtendShutDownTimer()
{
    CheckEdsError(library().EdsSendCommand(m_camera, kEdsCameraCommand_ExtendShutDownTimer, 0),
                  QStringLiteral("EdsSendCommand"));
}

void TEDSDK::PressShutterButton(int state)
{
    const EdsLibrary& l = library();
    const int32_t code = int32_t(ShutterButtonCode(state));
    const auto send = [&] {
        return l.EdsSendCommand(m_camera, kEdsCameraCommand_PressShutterButton, code);
    };
    if (send() == EDS_ERR_OK)
        return;
    for (int i = 0; i < kShutterRepeats; ++i) {
        m_wait(kShutterRetryMs);
        if (send() == EDS_ERR_OK)
            return;
    }
    // The last try's error is the one raised, not an earlier one.
    CheckEdsError(send(), QStringLiteral("EdsSendCommand"));
}

void TEDSDK::RemoteAFLock()
{
    // Raised whatever the camera or library state.
    throw ECamException(QStringLiteral("RemoteAFLock is not supported for your EOS camera."));
}

void TEDSDK::AddPendingPicture(EdsDirectoryItemRef item)
{
    std::lock_guard<std::mutex> guard(m_pendingLock);
    // Runs on the library's thread, so the queue changes only under m_pendingLock.
    m_pendingPictures.push_back(item);
}

void TEDSDK::AddPendingMovie(EdsDirectoryItemRef item)
{
    std::lock_guard<std::mutex> guard(m_pendingLock);
    m_pendingMovies.push_back(item);
}

int TEDSDK::PendingPictureCount() const
{
    std::lock_guard<std::mutex> guard(m_pendingLock);
    return int(m_pendingPictures.size());
}

int TEDSDK::PendingMovieCount() const
{
    std::lock_guard<std::mutex> guard(m_pendingLock);
    return int(m_pendingMovies.size());
}

void TEDSDK::DownloadPicture(const QString& fileName, int kind)
{
    EdsDirectoryItemRef item = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_pendingLock);
        if (m_pendingPictures.empty())
            throw ECamException(QStringLiteral("There are no pictures to download"));
        item = m_pendingPictures.front();  // stays pending until the download is over
    }
    // An empty queue is reported before a name that is too long.
    if (fileName.size() > kMaxFileNameLength)
        throw ECamException(QStringLiteral("Filename ") + fileName + QStringLiteral(" too long"));

    const EdsLibrary& l = library();
    // The path goes to the library in the platform's file-name encoding.
    const QByteArray path = QFile::encodeName(fileName);
    EdsStreamRef stream = nullptr;
    CheckEdsError(l.EdsCreateFileStream(path.constData(), kEdsFileCreateDisposition_CreateAlways,
                                        kEdsAccess_Write, &stream),
                  QStringLiteral("EdsCreateFileStream"));
    // Kind 0 downloads the thumbnail; any kind other than 0 or 1 downloads nothing, yet the file
    // is still created (CreateAlways) and the stream released.
    const bool picture = kind == 1;
    const auto releaseStream = [&] { CheckEdsError(l.EdsRelease(stream), QStringLiteral("EdsRelease")); };
    if (!picture) {
        withCleanup(
            [&] {
                if (kind == 0)
                    CheckEdsError(l.EdsDownloadThumbnail(item, stream), QStringLiteral("EdsDownloadThumbnail"));
            },
            {releaseStream});
        return;
    }
    // Seconds for a large picture: the caller runs it as a job off the window's thread. The
    // download state lasts to the end, so that no live-view frame is fetched while the library
    // still finishes the picture. A picture is done with whatever happened: it is never offered
    // a second time. The stream's close is checked (a close that fails may have lost the end of
    // the file). The camera is not told the picture is taken yet: it keeps its copy until the
    // caller has the file safe (FinishPicture), and for good when the download failed.
    std::exception_ptr failure;
    try {
        EdsDirectoryItemInfo info{};
        CheckEdsError(l.EdsGetDirectoryItemInfo(item, &info), QStringLiteral("EdsGetDirectoryItemInfo"));
        CheckEdsError(l.EdsSetProgressCallback(stream, Handlers.ProgressHandler,
                                               kEdsProgressOption_Periodically, Context()),
                      QStringLiteral("EdsSetProgressCallback"));
        // Set only after the item info and progress callback are in place, so CancelDownload acts
        // only on a running EdsDownload.
        m_downloadState.store(1, std::memory_order_relaxed);
        CheckEdsError(l.EdsDownload(item, info.size, stream), QStringLiteral("EdsDownload"));
    } catch (...) {
        failure = std::current_exception();
    }
    // Unlike withCleanup, the first failure is kept here: a close error is raised only when the
    // download itself succeeded.
    try {
        releaseStream();
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    EdsDirectoryItemRef earlier = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_pendingLock);
        // The front is compared first, since releasePending may have emptied the queue while the
        // download ran.
        if (!m_pendingPictures.empty() && m_pendingPictures.front() == item)
            m_pendingPictures.pop_front();
        if (!failure)
            earlier = std::exchange(m_heldPicture, item);
    }
    // One not finished (its caller went away): it stays on the camera.
    if (earlier)
        l.EdsRelease(earlier);
    // A failed picture has already left the queue, so releasing it here ends it for good.
    if (failure)
        l.EdsRelease(item);
    // Cleared after the releases, so until then CancelDownload may still pick the queue's new
    // front.
    m_downloadState.store(0, std::memory_order_relaxed);
    if (failure)
        std::rethrow_exception(failure);
}

void TEDSDK::CancelDownload()
{
    EdsDirectoryItemRef item = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_pendingLock);
        if (m_downloadState.load(std::memory_order_relaxed) == 1 && !m_pendingPictures.empty())
            item = m_pendingPictures.front();
    }
    // The cancel call is used only when the bound library offers it.
    if (item && cameraLibraryBound() && eds().EdsDownloadCancel)
        eds().EdsDownloadCancel(item);
}

EdsDirectoryItemRef TEDSDK::HeldPicture() const
{
    std::lock_guard<std::mutex> guard(m_pendingLock);
    return m_heldPicture;
}

void TEDSDK::FinishPicture(EdsDirectoryItemRef picture, bool safe)
{
    EdsDirectoryItemRef item = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_pendingLock);
        // Only the held picture is finished: null, another picture or a second call for the same
        // one does nothing, since the swap below clears the slot under the lock.
        if (!picture || picture != m_heldPicture)
            return;
        std::swap(item, m_heldPicture);
    }
    if (!cameraLibraryBound())
        return;
    const EdsLibrary& l = eds();
    // A camera that cannot be told keeps a copy more, which loses nothing.
    if (safe)
        l.EdsDownloadComplete(item);
    l.EdsRelease(item);
}

bool CameraFreeToConnect()
{
    CameraLibrary& owner = cameraLibrary();
    // An unbound library is answered at once, with no start tried.
    if (!owner.Bound())
        return false;
    // A start refused at the last connection (the library's thread given up in a read the camera
    // did not answer still held its port) is asked again: that thread may have ended since.
    if (!owner.Started()) {
        try {
            owner.Start();
        } catch (const ECamException&) {
            return false;
        }
    }
    // The calls are taken from the owner directly, as the library has just been started above.
    const EdsLibrary& l = owner.Calls();
    EdsCameraListRef list = nullptr;
    if (l.EdsGetCameraList(&list) != EDS_ERR_OK)
        return false;
    int32_t count = 0;
    EdsCameraRef camera = nullptr;
    bool free = false;
    // Only the first camera in the list is tried; an empty list or a failed child call leaves
    // false.
    if (l.EdsGetChildCount(list, &count) == EDS_ERR_OK && count > 0
        && l.EdsGetChildAtIndex(list, 0, &camera) == EDS_ERR_OK) {
        free = l.EdsOpenSession(camera) == EDS_ERR_OK;
        if (free)
            l.EdsCloseSession(camera);
        // The camera is released before the list that produced it.
        l.EdsRelease(camera);
    }
    l.EdsRelease(list);
    return free;
}

}  // namespace vimago
