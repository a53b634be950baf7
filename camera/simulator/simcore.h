#pragma once
// Inner state of the simulated camera library. One process-wide Simulator guarded by one mutex;
// events and progress reports are delivered by the simulator's own thread with the mutex
// released, so a handler may call back into the library.
#include "camera/binding/edsdk.h"
#include "camera/library/edsobjects.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sim {

using edsobj::Bytes;

struct Property {
    EdsDataType type = kEdsDataType_UInt32;
    Bytes data;                  // the value as the library hands it out
    std::vector<int32_t> list;   // the described list of values
    std::vector<int32_t> accept; // values a write may set; empty: the list, or anything
    bool readOnly = false;
};

struct CameraScript {
    std::string description = "Canon EOS 1100D";
    std::string port = "usb:001,004";
    uint32_t subType = 1;
    int volumes = 1;
    int focusFrames = -1;  // frames the focus info reports regardless of the AF mode; -1: by mode
    bool hasFocusRect = false;  // the focus info reports this one frame in any AF mode
    EdsRect focusRect{};
    std::map<uint32_t, Property> props;
};

// A call that fails with `code`: optionally only for one property id or command, after `skip`
// matching calls, `count` times (0: always); with `forMs`, only for that long from its first
// failure on, as a body busy for a while.
struct Fault {
    std::string call;
    bool anyTarget = true;
    uint32_t target = 0;
    uint32_t code = 0;
    int count = 1;
    int skip = 0;
    int forMs = 0;
    int seen = 0;
    int fired = 0;
    std::chrono::steady_clock::time_point firstFired{};
};

struct Script {
    std::string path;  // the file read, empty when built in
    std::vector<CameraScript> cameras;
    std::string picture;  // absolute path of the delivered picture
    int transferDelayMs = 150;
    int downloadChunk = 64 * 1024;
    int downloadDelayMs = 0;
    int lastProgress = 100;  // the percentage reported when the download is complete
    uint32_t refuseCode = EDS_ERR_INVALID_DEVICEPROP_VALUE;
    bool propertyEvents = true;
    int evfWidth = 768;
    int evfHeight = 512;
    std::vector<uint32_t> evfSequence;  // download codes in order; 0 gives a frame
    std::string disconnectCall;          // the camera is gone from this call on
    int disconnectAt = 0;
    std::vector<Fault> faults;
};

using edsobj::Kind;

struct EvfMeta {
    bool filled = false;
    EdsPoint zoomPosition{};
    EdsRect zoomRect{};
    EdsPoint imagePosition{};
    EdsSize coordinateSystem{};
    uint32_t zoom = 1;
    Bytes histogram;
};

struct Object : edsobj::ObjectBase {
    // item
    std::string fileName;
    std::shared_ptr<const Bytes> content;
    // live-view image
    EvfMeta meta;
};

struct CameraState {
    CameraScript script;
    EdsBaseRef handle = nullptr;  // the camera object while someone holds it
    bool session = false;
    bool gone = false;
    edsobj::EventHandlers handlers{};
    int pictures = 0;
    int evfIndex = 0;
    uint64_t frames = 0;
    int focus = 30;  // lens position; 50 is sharp
    bool locked = false;
};

// The handle table is guarded by the mutex too.
class Simulator : public edsobj::Handles<Object> {
public:
    static Simulator& instance();

    std::mutex mutex;

    // ---- state, guarded by mutex ----
    bool scriptLoaded = false;
    Script script;
    std::vector<CameraState> cameras;
    std::deque<std::string> log;
    std::map<std::string, int> callCounts;
    bool initialized = false;
    std::shared_ptr<const Bytes> pictureBytes;  // the delivered picture
    long long scriptStamp = 0;                  // modification time of the script read
    // Downloads stop at their first progress at or above holdAt (-1: none) until it is lifted.
    int holdAt = -1;
    int heldDownloads = 0;
    // Calls of this name wait until it is lifted (empty: none), as a body slow to answer one.
    std::string heldCall;
    int heldCalls = 0;
    std::condition_variable holdLifted;
    // Call with the mutex held.
    void waitWhileHeld(std::unique_lock<std::mutex>& lk, const char* name);

    CameraState* cameraOf(EdsBaseRef ref) { return cameraEntry(ref, cameras); }  // a camera, volume or item reference
    void destroy(uintptr_t key) { Handles::destroy(key, cameras); }
    void freeAll();  // every object, whatever its count

    void record(const std::string& call, const std::string& args, EdsError result);
    // Counts the call; gives a scripted fault's code (or the disconnect) when one applies.
    EdsError fault(const std::string& call, uint32_t target, CameraState* camera);
    void disconnect(CameraState& camera);  // queues the shut-down state event

    // ---- the simulator's thread ----
    void startWorker();
    void stopWorker();
    // Runs fn on the worker after delayMs, without the mutex held. Call with the mutex held.
    void post(int delayMs, std::function<void()> fn);
    // Runs fn on the worker and waits for it; inline when already on the worker. Call without
    // the mutex held.
    void runOnWorker(const std::function<void()>& fn);
    bool waitIdle(int timeoutMs);

    void loadScript();  // simscript.cpp; call with the mutex held
    void reset();

private:
    Simulator() : Handles(0x10000) {}
    ~Simulator();
    void workerLoop();

    struct Task {
        std::chrono::steady_clock::time_point due;
        uint64_t order;
        std::function<void()> fn;
        bool mustRun;
    };
    std::vector<Task> m_tasks;
    uint64_t m_order = 0;
    int m_running = 0;
    bool m_stop = false;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::thread m_worker;
};

// Event delivery, run on the worker with the mutex released.
void deliverObjectEvent(int camera, EdsObjectEvent event, bool movie);
void deliverPropertyEvent(int camera, EdsPropertyEvent event, EdsPropertyID property);
void deliverStateEvent(int camera, EdsStateEvent event, uint32_t data);
void schedulePicture(Simulator& s, int camera);  // mutex held

// Frames and pictures (simframes.cpp).
struct SceneState {
    uint64_t frame = 0;
    int focus = 50;
    uint32_t zoom = 1;
    EdsPoint zoomPosition{};
    EdsSize coordinateSystem{};
};
Bytes renderLiveFrame(int width, int height, const SceneState& scene, Bytes* histogram);
Bytes renderStill(int width, int height);
// Where the face of the scene is in the coordinate system for a frame number.
EdsRect faceRect(const SceneState& scene);

std::string hex(uint32_t v);

}  // namespace sim
