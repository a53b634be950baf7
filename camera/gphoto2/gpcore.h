#pragma once
// Inner state of the libgphoto2 camera library. libgphoto2 is called only from the library's
// own thread, which owns every open camera: the exported calls hand their work to it and wait,
// and between calls it waits for the cameras' events. Event handlers and progress callbacks
// run on that thread without any lock of the library held, so they may call back in; they must
// return promptly (queue and go), as a stop waits for one under way.
//
// A stop waits for the thread only a bounded time: a thread held in a read the camera never
// answers is left to end by itself. It keeps the library's state alive through its own shared
// pointer, frees its libgphoto2 objects itself when it ends, and calls no handler once the stop
// has begun. Until it has ended the library does not start again.
#include "camera/binding/edsdk.h"
#include "camera/library/edsobjects.h"

#include <gphoto2/gphoto2.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#define GP2_EXPORT extern "C" __attribute__((visibility("default")))

namespace gp2 {

using edsobj::Bytes;

using edsobj::Kind;

struct Object : edsobj::ObjectBase {
    // item: the file on the camera
    std::string folder, name;
    uint64_t size = 0;
    bool fetched = false;  // the whole file reached a stream: the camera's copy may go
    // live-view image
    bool filled = false;
    int32_t width = 0, height = 0;
};

struct CameraSlot {
    std::string model, port;
    EdsBaseRef handle = nullptr;  // the camera object while someone holds it
    Camera* camera = nullptr;     // while the session is open; touched only by the worker
    bool session = false;
    bool gone = false;
    bool lostSession = false;  // the session was open when the body went: opened again once back
    bool pinned = false;  // found on the port VIMAGO_GPHOTO2_PORT names: followed across replugs
    std::string serial{};  // the body's serial number where its driver gives one
    // The detections made to find the lost body again: a few at once (the first calls after a
    // replug find it), then at most one a second however often the window calls.
    std::chrono::steady_clock::time_point lastLook{};
    double looksLeft = 0;
    // Until then a released picture is awaited: the worker waits for the camera's events in
    // long waits, which end as the picture's event comes.
    std::chrono::steady_clock::time_point pictureAwaited{};
    uint32_t saveTo = kEdsSaveTo_Host;
    uint32_t evfMode = 0, evfOutput = 0;  // a body without live-view widgets: the library's own
    bool newerBody = false;  // a Canon EOS body, known from its open session
    edsobj::EventHandlers handlers{};
};

// The handle table is guarded by the mutex too.
class Library : public edsobj::Handles<Object> {
public:
    static Library& instance();

    std::mutex mutex;  // guards everything below but the libgphoto2 objects
    bool initialized = false;
    std::vector<CameraSlot> cameras;

    CameraSlot* slotOf(EdsBaseRef ref) { return cameraEntry(ref, cameras); }
    void destroy(uintptr_t key) { Handles::destroy(key, cameras); }

    // ---- the worker; libgphoto2 state below is the worker's only ----
    GPContext* context = nullptr;
    GPPortInfoList* ports = nullptr;
    CameraAbilitiesList* abilities = nullptr;

    // Starts the thread; EDS_ERR_DEVICE_BUSY, with the words in lastError, when the thread of
    // the last start, given up by its stop, is still held in a call after kStopLimit more.
    EdsError start();
    // Ends the thread, waiting for it at most kStopLimit, and cuts its handlers off: no handler
    // is called once stop returned. Calls not yet taken up are answered busy, downloads under
    // way cancelled.
    void stop();
    // True once a stop has begun. Mutex held.
    bool stopping() const { return m_stop; }
    // A handler is about to be called: false once stopping (it must not be). Mutex held; each
    // true is followed by handlerCallEnded after the call, mutex not held.
    bool handlerCallBegins();
    void handlerCallEnded();
    bool onWorker() const { return std::this_thread::get_id() == m_workerId; }
    // Runs fn on the worker and gives its result; inline when already there. Call without the
    // mutex held. EDS_ERR_INTERNAL_ERROR when the library is not running, EDS_ERR_DEVICE_BUSY
    // when the worker, held by another call, did not take fn up within the time limit, or when
    // fn, taken up, has not returned within callLimit(). fn is copied for the worker: it must
    // capture by value what it uses, as a call given up runs on after its caller has returned.
    EdsError run(const std::function<EdsError()>& fn);
    // Queues fn for the worker, e.g. an event delivery after the current call. Mutex held.
    // False when the library is not running.
    bool post(std::function<void()> fn);
    // Runs fn, a call's work on the worker, keeping libgphoto2's words for its failure in
    // lastError. Mutex not held.
    EdsError noted(const std::function<EdsError()>& fn);
    // libgphoto2's own words for the failure of the last call that failed ("" when it gave none
    // or the last call went well). Mutex held.
    std::string lastError;
    // Has libgphoto2 report its error texts through the context. On the worker.
    void watchErrors();

private:
    Library() : Handles(0x20000) {}
    ~Library() = default;
    // The one library, owned by the process and by its running thread.
    static std::shared_ptr<Library> shared();
    void loop();
    // The end of the thread: the sessions left open closed, libgphoto2's objects freed.
    void closeAll(std::unique_lock<std::mutex>& lk);

    // A call of run, shared by its caller and the worker: a caller that gave up leaves the
    // worker what it needs. Guarded by the mutex but fn.
    struct Call {
        std::function<EdsError()> fn;
        bool taken = false, done = false;
        bool givenUp = false;  // its caller returned while it ran
        EdsError result = EDS_ERR_OK;
        std::chrono::steady_clock::time_point since{};  // taken up
    };
    struct Task {
        uint64_t id;  // 0: posted, never withdrawn
        std::function<void()> fn;
        std::shared_ptr<Call> call{};  // the call of a caller waiting in run
    };
    std::deque<Task> m_tasks;
    uint64_t m_lastTask = 0;
    int m_givenUpCalls = 0;  // calls given up by their callers that still hold the worker
    std::condition_variable m_callChanged;  // a call was taken up or ended
    bool m_stop = false;
    bool m_running = false;  // the thread has not ended yet, also once given up
    int m_handlerCalls = 0;  // handlers being called now
    std::chrono::steady_clock::time_point m_callSince{};  // the thread's call under way began
    std::condition_variable m_wake;
    std::condition_variable m_ended;  // the thread ended, or a handler call did
    std::thread m_worker;
    std::atomic<std::thread::id> m_workerId{};
};

// How long a stop waits for the library's thread to end. Longer than the slowest call that ends
// by itself (a picture's download, up to about 1.4 s over USB) and the closing of the sessions
// after it; short enough that a window stopping the library does not look dead. A thread still
// in a call after it is held by the camera and left to end by itself.
constexpr std::chrono::milliseconds kStopLimit{2000};

// How long a caller waits for its call once the worker has taken it up. Longer than any call that
// ends by itself: a transfer the camera does not answer ends at libgphoto2's port timeout for a PTP
// body (20 s), and a studio body's release, focus or setting within seconds; a download does not
// come through here (its stall limit ends it). A call still held after it is the camera's
// silence: its caller is answered busy, and the call runs on by itself.
constexpr std::chrono::milliseconds kCallLimit{30000};
std::chrono::milliseconds callLimit();

// Every download under way given up: its caller returns cancelled. Mutex held.
void cancelTransfers();
// A download given up (stalled, or cancelled) whose fetch still holds the worker: libgphoto2's
// read of it waits for the camera. Mutex held.
bool workerHeldByGivenUpFetch();

// libgphoto2's result as the library's error code.
EdsError errorOf(int gpResult);
// Keeps libgphoto2's words for a failed result, and the port driver's own (why the USB device
// could not be claimed, say), for the caller of the current call. On the worker.
void noteResult(int gpResult, GPPort* port = nullptr);
// A libgphoto2 failure that means the camera is gone: marks the slot, queues the shut-down
// state event. Mutex held.
void cameraLost(Library& l, int slot);
bool isLostResult(int gpResult);

// The camera slot of a camera, volume or item reference with an open session, or the error to
// give. Mutex held.
EdsError sessionSlot(Library& l, EdsBaseRef ref, int* slot);
// Runs fn on the worker with the camera slot of a camera reference that has an open session;
// else the error to give.
EdsError onCameraSession(Library& l, EdsBaseRef camera, const std::function<EdsError(int slot)>& fn);
// A libgphoto2 call's result; a lost camera becomes the shut-down event. On the worker.
EdsError checked(Library& l, int slot, int gpResult);
Camera* cameraOf(Library& l, int slot);
// The session of a camera that was lost, opened again on the body once it is back (on its old
// port or, replugged, on a new one, the same body where its serial number tells); false while it
// is not, and `error` set when the body came back but refused the session's save target. After
// a few detections, at most one a second. On the worker, mutex not held.
bool reviveSession(Library& l, int slot, EdsError* error);

// Event delivery on the worker, mutex not held.
void deliverItem(int slot, const std::string& folder, const std::string& name);
void deliverProperty(int slot, EdsPropertyID property);
void deliverState(int slot, EdsStateEvent event);
// Handles the pending events of each open camera, waiting briefly for the first (long for a
// camera whose released picture is awaited); on the worker, mutex not held.
void pollEvents();
// True while a camera's released picture is awaited. On the worker, mutex held.
bool pictureAwaited(const Library& l);


}  // namespace gp2
