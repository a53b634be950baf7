#pragma once
// The camera component the windows use. It wraps the session behind operations that check
// the component's state first, turns the library's event calls and download progress into
// entries of a locked event queue that a 25 ms timer on the main thread hands to the
// published events one at a time, and saves and loads the shooting parameters as a file.
#include "camera/binding/camdefines.h"
#include "camera/support/cameratimer.h"
#include "camera/session/edsdksession.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

class QBuffer;

namespace vimago {

// The camera names of an enumeration; camera number i of TCamRemote::Connect is line i of
// the EOS list.
struct CameraEnumerationType {
    QStringList PowerShotCameras;  // always empty: that family is not driven
    QStringList EOSCameras;        // device descriptions in enumeration order
};

// Camera modes of the connection info.
inline constexpr uint8_t CamModNone = 0;
inline constexpr uint8_t CamModPowerShot = 1;
inline constexpr uint8_t CamModEOS = 2;

// Kinds of the event queue: which published event an entry is for.
enum CameraEventKind : uint8_t {
    kQueueCameraEvent = 0,         // OnEvent, 2 bytes EventCallbackType
    kQueueViewfinder = 1,          // OnViewfinderEvent, the frame's bytes
    kQueueRemoteEvent = 2,         // OnRemoteEvent, 12 bytes
    kQueueRemoteTakePicture = 3,   // the rest: a 32-bit percentage
    kQueueRemoteGetPicture = 4,
    kQueueRemoteGetMovie = 5,
    kQueueGetPicture = 6,
    kQueueRemoteProbeParam = 7,
    kQueueRawDevelop = 8,
};

// A published event. Assigned and called on the main thread; whether it is assigned may be
// asked from the library's thread.
template <typename... Args>
class TCameraEvent {
public:
    using Handler = std::function<void(Args...)>;
    TCameraEvent& operator=(Handler handler)
    {
        m_handler = std::move(handler);
        m_assigned.store(bool(m_handler), std::memory_order_release);
        return *this;
    }
    explicit operator bool() const { return m_assigned.load(std::memory_order_acquire); }
    void operator()(Args... args) const
    {
        if (m_handler)
            m_handler(std::forward<Args>(args)...);
    }

private:
    Handler m_handler;
    std::atomic<bool> m_assigned{false};
};

using TNotifyCameraEvent = TCameraEvent<EventCallbackType>;
using TNotifyRemoteEvent = TCameraEvent<RemoteEventCallbackType, AdditionNotifyRemoteEventType&>;
using TNotifyPercentEvent = TCameraEvent<int32_t>;
using TNotifyGetPictureEvent = TNotifyPercentEvent;
using TNotifyRemoteTakePictureEvent = TNotifyPercentEvent;
using TNotifyRemoteGetPictureEvent = TNotifyPercentEvent;
using TNotifyRemoteGetMovieEvent = TNotifyPercentEvent;
using TNotifyRemoteProbeParamEvent = TNotifyPercentEvent;
using TNotifyRawDevelopEvent = TNotifyPercentEvent;
// The frame's JPEG bytes, open for reading at position 0, and the frame's metadata.
using TNotifyViewfinderEvent = TCameraEvent<QBuffer&, ViewfinderPositionType&>;

// The parameter file: the stamp 48, then the 48-byte record, 52 bytes.
inline constexpr int32_t RemoteParametersFileStamp = 48;
inline constexpr int kRemoteParametersFileSize = 4 + int(sizeof(RemoteParametersType));
// folder + "/" + camera model name + " " + "v3RemoteParamFile.dta"; the camera's own name is
// made safe as a file name first.
QString RemoteParametersFilePath(const QString& folder, const QString& cameraModelName);

class TCamRemote : public QObject {
public:
    static constexpr int kDispatchIntervalMs = 25;

    explicit TCamRemote(QObject* owner = nullptr);
    ~TCamRemote() override;
    TCamRemote(const TCamRemote&) = delete;
    TCamRemote& operator=(const TCamRemote&) = delete;

    // ---- published ----
    float Version = 7.0f;
    int EOSViewfinderRefreshInterval = 50;  // ms; the live-view frame timer's interval
    TNotifyCameraEvent OnEvent;
    TNotifyGetPictureEvent OnGetPictureEvent;  // never raised
    TNotifyRemoteEvent OnRemoteEvent;
    TNotifyRemoteTakePictureEvent OnRemoteTakePictureEvent;
    TNotifyRemoteGetPictureEvent OnRemoteGetPictureEvent;  // never raised
    TNotifyRemoteGetMovieEvent OnRemoteGetMovieEvent;      // never raised
    TNotifyRemoteProbeParamEvent OnRemoteProbeParamEvent;
    TNotifyRawDevelopEvent OnRawDevelopEvent;  // never raised
    TNotifyViewfinderEvent OnViewfinderEvent;
    ReleaseDataKindType ReleaseDataKind() const { return m_releaseDataKind; }
    ReleaseModeType ReleaseMode() const { return m_releaseMode; }
    // The live-view frame timer: created disabled; the live-view operations give it its tick
    // (the frame fetch) and switch it on and off. Property changes are queued only while it is
    // enabled.
    TTimer& TimerEOSViewfinder() { return *m_viewfinderTimer; }
    // The metadata of the last live-view frame, passed with every frame.
    ViewfinderPositionType& ViewfinderPosition() { return m_viewfinderPosition; }

    // An error raised by an event handler that the dispatch timer called. Without a receiver
    // it goes on to the application object, which catches what timers raise.
    std::function<void(std::exception_ptr)> OnDispatchException;

    // ---- operations (main thread) ----
    // Raise ECamException with fixed texts when the component's state does not allow them.
    void StartTheSDKs();
    // EnumerateCameras, then OpenEventQueue.
    CameraEnumerationType OpenCameraEnumeration();
    // The SDKs started and the cameras named; may run off the main thread, as a camera job
    // (the library's start and the detection take their time). Connect, GetBodyID,
    // SupportsRemote and OpenRemoteMode may too.
    CameraEnumerationType EnumerateCameras();
    // Main thread: the queue of the camera's events and the timer that delivers them.
    void OpenEventQueue();
    ConnectInfoType Connect(uint8_t cameraMode, int32_t cameraNumber);
    // May run off the main thread, as a camera job.
    void Disconnect();
    // TerminateSDKs, then CloseEventQueue.
    void StopTheSDKs();
    // The library stopped (its limit bounds a body that does not answer): may run off the main
    // thread, as a camera job.
    void TerminateSDKs();
    // Main thread: the dispatch timer and the events still queued go.
    void CloseEventQueue();
    void SetTimeInCamera(const QDateTime& when);
    void SetOwnerName(const QString& owner);
    QString GetBodyID();
    void FormatCameraCard();
    bool SupportsRemote();
    void OpenRemoteMode(ReleaseModeType releaseMode, ReleaseDataKindType releaseDataKind,
                        RemoteCapabilitiesType& caps, const QString& cacheFolder, bool probe);
    void CloseRemoteMode();
    int32_t GetPicturesLeft();
    void TakePicture();
    // 0 off, 1 halfway, 2 completely, 3 halfway without AF, 4 completely without AF.
    void PressShutterButton(int state);
    // kind 0: the thumbnail, 1: the picture.
    void DownloadPicture(const QString& fileName, int kind);
    // Any thread: the download under way, and any after it, is cancelled at its next progress
    // report (the program is closing and waits no longer for the camera).
    void GiveUpDownloads()
    {
        m_giveUpDownloads.store(true, std::memory_order_relaxed);
        m_session->CancelDownload();
    }
    bool DownloadsGivenUp() const { return m_giveUpDownloads.load(std::memory_order_relaxed); }
    void GetRemoteParameters(RemoteParametersType& params);
    // The shooting mode is never written, nor the values the mode itself sets. Returns the
    // fields whose value the body refused, as asked; the others 0.
    RemoteParametersType SetRemoteParameters(const RemoteParametersType& params);
    // Writes the file's parameters to the camera, keeping the camera's shooting mode. A file
    // that is not a parameter file raises before anything is sent to the camera.
    void LoadParametersFromFile(const QString& path);
    // The camera's parameters into the file, through a temporary file and a rename: a failed
    // read or write leaves an existing file as it was.
    void SaveParametersToFile(const QString& path);
    void GetZoomInfo(int32_t& position, int32_t& maximum, int32_t& third);
    void SetZoom(int32_t position);
    void RemoteAFLock();
    void ExtendShutDownTimer();

    // ---- live view (main thread) ----
    // The argument has no effect. The two halves below, one after the other.
    void StartViewfinder(uint8_t thread = 0);
    // The body's live view on, retried while its mirror moves (seconds): any thread, as a job
    // while the window leaves the camera alone.
    void BeginViewfinder();
    // Main thread, once BeginViewfinder has returned: the frames are fetched.
    void ViewfinderStarted();
    // ViewfinderStopping, then EndViewfinder.
    void StopViewfinder();
    // Main thread: the frames no longer fetched.
    void ViewfinderStopping();
    // The body's live view off: any thread, as BeginViewfinder.
    void EndViewfinder();
    void SetViewfinderOnLCD(uint8_t n);
    // 1-3 nearer, 4-6 farther, in growing steps.
    void DriveLensEvf(int step);
    void DoClickWBEvf(int32_t x, int32_t y);
    void SetEvfAFMode(int listIndex);
    int GetEvfAFMode();
    // The header is cleared even when a guard raises.
    void GetFocusInfo(FocusInfoType& info);
    // 1 x5, 2 x10, other Fit.
    void SetEvfZoom(int listIndex);
    void SetEvfZoomPosition(int32_t x, int32_t y);
    void SetDepthOfFieldPreview(bool on);
    bool GetDepthOfFieldPreview();
    void DoEvfAf(bool on);
    // One tick of TimerEOSViewfinder: fetches one frame and hands it to OnViewfinderEvent.
    void TimerEOSViewfinderTimer();
    // An error raised by a frame tick the timer ran. Without a receiver it goes on to the
    // application object.
    std::function<void(std::exception_ptr)> OnViewfinderException;

    // The dispatch timer's tick: the oldest queued entry, if any, goes to its event.
    void DispatchCameraEvents();
    // Any thread: appends an entry; false when the queue does not exist. A download's progress
    // report replaces one of its kind still waiting, in that one's place.
    bool QueueEvent(uint8_t kind, QByteArray payload);
    int QueuedEventCount() const;

    // ---- the library's handlers (its thread); each answers 0 ----
    static EdsError HandlePropertyEvent(EdsPropertyEvent event, EdsPropertyID property,
                                        uint32_t parameter, void* context);
    static EdsError HandleStateEvent(EdsStateEvent event, uint32_t eventData, void* context);
    static EdsError HandleObjectEvent(EdsObjectEvent event, EdsBaseRef item, void* context);
    static EdsError HandleDownloadProgress(uint32_t percent, void* context, EdsBool* cancel);

    // ---- state ----
    uint8_t CameraMode() const { return m_cameraMode.load(std::memory_order_acquire); }
    const ConnectInfoType& ConnectionInfo() const { return m_info; }
    bool RemoteModeActive() const { return m_remote; }
    // Its owner goes while a camera job still works on it: no event, frame or error reaches
    // the owner any more, and its timers stop.
    void Unhook();
    // The camera went (its shut-down event, or the link gone under the live view) since the
    // last connection: nothing more is asked of it until it is connected again.
    bool CameraLost() const { return m_lost.load(std::memory_order_acquire); }
    int32_t CameraNumber() const { return m_cameraNumber; }
    int32_t InstanceIndex() const { return m_session->InstanceIndex; }
    TEDSDK& Session() { return *m_session; }
    // The dispatch timer; null before the first enumeration and after StopTheSDKs.
    const TTimer* DispatchTimer() const { return m_dispatchTimer.get(); }

    // Process-wide: the cells of the instance registry (0 when it does not exist), and
    // whether the camera library is started (CameraLibrary, which every component shares).
    static int InstanceRegistrySize();
    static bool SDKStarted();

private:
    struct QueuedEvent {
        uint8_t kind;
        QByteArray payload;
    };

    // The guards: R remote mode, C a camera, P not a PowerShot camera.
    void requireRemote() const;
    void requireCamera() const;
    void requireNotPowerShot() const;
    bool eos() const { return CameraMode() == CamModEOS; }
    void setCameraMode(uint8_t mode);
    bool queueExists() const;
    void queuePercent(uint8_t kind, int32_t percent);
    void deliver(const QueuedEvent& entry);
    void onDispatchTick();
    void onViewfinderTick();
    void freeQueue();

    ConnectInfoType m_info;
    std::atomic<uint8_t> m_cameraMode{CamModNone};
    std::atomic<bool> m_giveUpDownloads{false};
    std::atomic<bool> m_lost{false};
    bool m_remote = false;
    int32_t m_cameraNumber = 0;
    ReleaseModeType m_releaseMode = ReleaseModeOnlyToPC;
    ReleaseDataKindType m_releaseDataKind = ReleaseDataKindTakeOnlyThumbnail;
    std::unique_ptr<TEDSDK> m_session;
    std::unique_ptr<TTimer> m_dispatchTimer;
    std::unique_ptr<TTimer> m_viewfinderTimer;
    ViewfinderPositionType m_viewfinderPosition;
    bool m_viewfinderFaultReported = false;  // since the last frame handed on

    mutable std::mutex m_queueLock;
    bool m_queueExists = false;
    std::deque<QueuedEvent> m_queue;  // entry 0 the oldest
};

}  // namespace vimago
