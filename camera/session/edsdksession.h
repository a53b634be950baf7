#pragma once
// The session object of the camera component: connects to one EOS camera, opens remote mode and
// probes the accepted shooting-parameter values (with the probe cache), reads and writes the
// shooting parameters as one record, and downloads released pictures. Every checked library
// call goes through CheckEdsError with the call's text.
#include "camera/binding/camdefines.h"
#include "camera/binding/cameralibrary.h"
#include "camera/binding/edsdk.h"
#include "camera/binding/focusinfo.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace vimago {

// The handlers the owning component gives to the library. Each is called with the address of
// the session's instance index as context.
struct TEDSDKHandlers {
    EdsObjectEventHandler ObjectHandler = nullptr;
    EdsPropertyEventHandler PropertyHandler = nullptr;
    EdsStateEventHandler StateHandler = nullptr;
    EdsProgressCallback ProgressHandler = nullptr;
};

// Camera number i of TEDSDK::Connect is the library owner's camera reference i, of the last
// enumeration by any session of the process.
class TEDSDK : public CameraLibraryUser {
public:
    // Waits the given number of milliseconds; the retries and the older bodies' probing pause.
    using WaitFunction = std::function<void(int ms)>;
    // Queues the probe progress for the component; empty while nothing listens.
    using ProbeProgressFunction = std::function<void(int percent)>;

    TEDSDK();
    ~TEDSDK();
    TEDSDK(const TEDSDK&) = delete;
    TEDSDK& operator=(const TEDSDK&) = delete;

    // The owning component's index in its registry. Its address is the handlers' context, so
    // the session never moves.
    int32_t InstanceIndex = 0;
    void* Context() { return &InstanceIndex; }

    TEDSDKHandlers Handlers;
    ProbeProgressFunction OnProbeProgress;
    // Every wait of the session.
    void SetWaitFunction(WaitFunction wait);

    // Start and stop the process's library (cameralibrary.h): the first start counts, and a
    // stop releases every session's pictures and the camera references first.
    void InitializeSDK();
    void TerminateSDK();
    // The library stops: the pending pictures are released and the camera is forgotten.
    void ReleaseBeforeTerminate() override;
    void EnumerateCameras(QStringList& names);
    ConnectInfoType Connect(int32_t cameraNumber);
    void Disconnect();
    void SetTimeInCamera(const QDateTime& when);
    QString GetBodyID();
    void SetOwnerName(const QString& owner);
    void FormatCameraCard();
    bool SupportsRemote() const { return true; }
    void OpenRemoteMode(ReleaseModeType releaseMode, RemoteCapabilitiesType& caps,
                        const QString& cacheFolder, bool probe);
    void CloseRemoteMode() {}
    // kPicturesLeftUnknown for a body that does not count its shots (not every PTP camera does).
    int32_t GetPicturesLeft();
    void GetRemoteParameters(RemoteParametersType& params);
    // The fields whose value the body refused (answered "invalid device property value"), as
    // they were asked; the others 0.
    RemoteParametersType SetRemoteParameters(const RemoteParametersType& params);
    void TakePicture();
    void PressShutterButton(int state);
    void ExtendShutDownTimer();
    // kind 0: the thumbnail (the picture stays pending), 1: the picture itself, which the
    // session then holds, still on the camera, until FinishPicture.
    void DownloadPicture(const QString& fileName, int kind);
    // Any thread: the picture under way is told to stop (a library returns from the download
    // at once, even with a read of it still waiting for the camera).
    void CancelDownload();
    // The picture downloaded last, held; null when none.
    EdsDirectoryItemRef HeldPicture() const;
    // The held `picture`'s end: `safe`, its file is where the next shot cannot overwrite it, and
    // the camera may drop its copy; else the camera keeps it. Nothing for another picture.
    void FinishPicture(EdsDirectoryItemRef picture, bool safe);
    // Called by the object handler on the library's thread; the session owns the reference.
    void AddPendingPicture(EdsDirectoryItemRef item);
    void AddPendingMovie(EdsDirectoryItemRef item);
    void ReportProbeProgress(int percent);
    void RemoteAFLock();

    // ---- live view ----
    // Mode on, output to the computer (retried for about 5 s), camera unlocked.
    void StartViewfinder();
    // Output and mode off; both results are ignored.
    void StopViewfinder();
    // n 0: adds the camera's screen to the output; 2: the computer only; else nothing.
    void SetViewfinderOnLCD(uint8_t n);
    void DriveLensEvf(int step);
    void DoClickWBEvf(int32_t x, int32_t y);
    void SetEvfAFMode(int listIndex);
    int GetEvfAFMode();
    // A failed read leaves the record empty.
    void GetFocusInfo(FocusInfoType& info);
    void SetEvfZoom(int listIndex);
    void SetEvfZoomPosition(int32_t x, int32_t y);
    void SetDepthOfFieldPreview(bool on);
    bool GetDepthOfFieldPreview();
    void DoEvfAf(bool on);

    int PendingPictureCount() const;
    int PendingMovieCount() const;
    // 1 only while EdsDownload of a picture runs; read by the progress handler on any thread.
    uint8_t DownloadState() const { return m_downloadState.load(std::memory_order_relaxed); }
    bool LiveViewSupported() const { return m_liveViewSupported; }
    const ConnectInfoType& ConnectionInfo() const { return m_info; }
    EdsCameraRef Camera() const { return m_camera; }

private:
    // The library's calls; raises ECamException while it is not started.
    static const EdsLibrary& library();
    bool newerBody();
    void probe(bool newer, RemoteCapabilitiesType& caps, RemoteParametersType& saved);
    void probeImageQuality(bool newer, RemoteCapabilitiesType& caps, RemoteParametersType& saved,
                           int& step);
    // A write that must take: retried every 100 ms while the body is busy, for up to 5 s by the
    // clock from the first try; the body's last answer. Seconds long: off the window's thread.
    EdsError writeRetried(EdsPropertyID id, int32_t value);
    EdsError writeRetried(EdsPropertyID id, const void* data, uint32_t size);
    bool tryWrite(EdsPropertyID id, int32_t value);
    bool tryRead(EdsPropertyID id, uint32_t& value);
    bool tryRead(EdsPropertyID id, void* data, uint32_t size);
    std::vector<int32_t> describedList(EdsPropertyID id);
    void releasePending();

    ConnectInfoType m_info;
    EdsCameraRef m_camera = nullptr;
    mutable std::mutex m_pendingLock;
    std::deque<EdsDirectoryItemRef> m_pendingPictures;
    EdsDirectoryItemRef m_heldPicture = nullptr;
    std::vector<EdsDirectoryItemRef> m_pendingMovies;
    std::atomic<uint8_t> m_downloadState{0};
    bool m_liveViewSupported = false;
    // On the calling thread: the live view's start, seconds long while the mirror moves, runs
    // as a job off the window's thread.
    WaitFunction m_wait;
};

// True when the camera library finds a camera and opens a session on it (closed again at once):
// a camera that another program held, or that was away, is free to connect to. A look from any
// thread but the window's, for a window that waits for its camera: a bound library whose start
// was refused is started first (false while it still refuses); false while it is not bound.
bool CameraFreeToConnect();

}  // namespace vimago
