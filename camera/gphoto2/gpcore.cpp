#include "camera/gphoto2/gpcore.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace gp2 {

namespace {
constexpr int kPollMs = 1;        // one wait for a camera's events
constexpr int kPollPauseMs = 30;  // from the start of one wait to the next
constexpr int kPollAwaitedMs = 100;  // the same while a released picture is awaited
constexpr int kPollAfterCallMs = 5;  // the least pause between a call and the next wait
constexpr int kDrainMax = 64;     // events of one camera handled in one go
constexpr int kTurnLimitMs = 10000;  // a caller's wait for the thread to take up its call
using Clock = std::chrono::steady_clock;

// What libgphoto2 said while the worker's current call ran. Kept in a plain buffer: a
// thread-local with a destructor, run as a given-up worker ends, is freed by another thread
// without an order the thread sanitizer can see.
struct CallError {
    char text[1024];
    size_t size;
    std::string_view view() const { return {text, size}; }
    void append(std::string_view part)
    {
        const size_t n = std::min(part.size(), sizeof text - size);
        std::memcpy(text + size, part.data(), n);
        size += n;
    }
};
thread_local CallError t_callError{};

void keepError(GPContext*, const char* text, void*)
{
    if (!text || !*text || t_callError.view().find(text) != std::string_view::npos)
        return;
    if (t_callError.size > 0)
        t_callError.append("; ");
    t_callError.append(text);
}
}  // namespace

namespace {
// The process's reference to the library: at exit the library stops, and a thread given up
// meanwhile keeps its own reference.
struct Holder {
    std::shared_ptr<Library> library;
    ~Holder() { library->stop(); }
};
}  // namespace

std::shared_ptr<Library> Library::shared()
{
    static Holder holder{std::shared_ptr<Library>(new Library, [](Library* l) { delete l; })};
    return holder.library;
}

Library& Library::instance()
{
    static Library& l = *shared();
    return l;
}

EdsError Library::start()
{
    std::unique_lock<std::mutex> lk(mutex);
    if (m_worker.joinable())
        return EDS_ERR_OK;
    // Two threads must never speak to one camera: the given-up one still holds its port. One
    // whose read the camera has just answered ends within moments (its download cancelled, its
    // sessions closed): it is waited for as long as a stop would wait for it.
    if (m_running && !m_ended.wait_for(lk, kStopLimit, [this] { return !m_running; })) {
        lastError = "the camera does not answer: the library's last connection is still waiting"
                    " in a read of the camera's port";
        return EDS_ERR_DEVICE_BUSY;
    }
    m_stop = false;
    m_running = true;
    // The thread's first step takes the mutex: it finds its id set.
    m_worker = std::thread([self = shared()] {
        self->loop();
        std::lock_guard<std::mutex> ended(self->mutex);
        self->m_workerId = std::thread::id();
        self->m_running = false;
        self->m_ended.notify_all();
    });
    m_workerId = m_worker.get_id();
    return EDS_ERR_OK;
}

void Library::stop()
{
    std::unique_lock<std::mutex> lk(mutex);
    if (!m_worker.joinable())
        return;
    m_stop = true;
    std::thread worker = std::move(m_worker);
    m_wake.notify_all();
    if (worker.get_id() == std::this_thread::get_id()) {
        worker.detach();  // ended from inside a handler: the loop ends on its own
        return;
    }
    // A call is given its limit from its own start: one that has run that long already (a
    // camera job the program's end left held) is not waited for again.
    const auto now = std::chrono::steady_clock::now();
    const auto until = m_callSince == std::chrono::steady_clock::time_point{}
        ? now + kStopLimit
        : std::max(now, std::min(now + kStopLimit, m_callSince + kStopLimit));
    if (m_ended.wait_until(lk, until, [this] { return !m_running; })) {
        lk.unlock();
        worker.join();
        return;
    }
    // Held in a call the camera does not answer: the thread is left to end by itself. Nobody
    // waits for it any more; what it would have done next is answered or dropped now.
    for (Task& t : m_tasks)
        if (t.call) {
            t.call->result = EDS_ERR_DEVICE_BUSY;
            t.call->done = true;
        }
    m_tasks.clear();
    m_callChanged.notify_all();
    cancelTransfers();
    // A handler under way is the caller's own code, which queues and returns: once it has, no
    // other is called.
    m_ended.wait(lk, [this] { return m_handlerCalls == 0; });
    lk.unlock();
    worker.detach();
}

bool Library::handlerCallBegins()
{
    if (m_stop)
        return false;
    ++m_handlerCalls;
    return true;
}

void Library::handlerCallEnded()
{
    std::lock_guard<std::mutex> lk(mutex);
    --m_handlerCalls;
    m_ended.notify_all();
}

std::chrono::milliseconds callLimit()
{
#ifdef VIMAGO_GP2_TEST_HOOKS
    // The tests' build: a shorter limit keeps a test of a silent camera short.
    if (const char* ms = std::getenv("VIMAGO_GP2_CALL_MS"); ms && std::atoi(ms) > 0)
        return std::chrono::milliseconds(std::atoi(ms));
#endif
    return kCallLimit;
}

EdsError Library::run(const std::function<EdsError()>& fn)
{
    if (onWorker())
        return fn();
    // Alive for the wait, also should the process's own reference go meanwhile.
    const std::shared_ptr<Library> self = shared();
    auto call = std::make_shared<Call>();
    call->fn = fn;
    std::unique_lock<std::mutex> lk(mutex);
    if (!m_worker.joinable() || m_stop)
        return EDS_ERR_INTERNAL_ERROR;
    // A download or a call given up holds the worker until the camera answers its read: the
    // call is taken up as soon as it does, but waits no longer than a stop would, so that its
    // caller (the window) does not look dead meanwhile.
    const auto turnLimit = workerHeldByGivenUpFetch() || m_givenUpCalls > 0
        ? std::chrono::milliseconds(kStopLimit)
        : std::chrono::milliseconds(kTurnLimitMs);
    const uint64_t id = ++m_lastTask;
    m_tasks.push_back({id, [this, call] {
                           const EdsError e = noted(call->fn);
                           std::lock_guard<std::mutex> ended(mutex);
                           call->result = e;
                           call->done = true;
                           if (call->givenUp)
                               --m_givenUpCalls;
                           m_callChanged.notify_all();
                       },
                       call});
    m_wake.notify_all();
    // A camera that hangs in one call must not hold every later caller (the window's jobs) for
    // ever: a call the thread has not taken up in time is withdrawn, and one taken up that does
    // not return within its limit is left to the worker; either is answered busy.
    const auto asked = Clock::now();
    const auto limit = callLimit();
    for (;;) {
        if (call->done)
            return call->result;
        const auto now = Clock::now();
        if (!call->taken) {
            if (now >= asked + turnLimit) {
                const auto it = std::find_if(m_tasks.begin(), m_tasks.end(),
                                             [id](const Task& t) { return t.id == id; });
                if (it != m_tasks.end())
                    m_tasks.erase(it);
                return EDS_ERR_DEVICE_BUSY;
            }
            m_callChanged.wait_until(lk, asked + turnLimit);
            continue;
        }
        if (now >= call->since + limit) {
            call->givenUp = true;
            ++m_givenUpCalls;
            lastError = "the camera does not answer: its call still waits in a read of the camera's port";
            return EDS_ERR_DEVICE_BUSY;
        }
        m_callChanged.wait_until(lk, call->since + limit);
    }
}

EdsError Library::noted(const std::function<EdsError()>& fn)
{
    t_callError.size = 0;
    const EdsError e = fn();
    std::lock_guard<std::mutex> lk(mutex);
    lastError = e == EDS_ERR_OK ? std::string() : std::string(t_callError.view());
    return e;
}

bool Library::post(std::function<void()> fn)
{
    if (!m_worker.joinable() || m_stop)
        return false;
    m_tasks.push_back({0, std::move(fn)});
    m_wake.notify_all();
    return true;
}

void Library::watchErrors()
{
    if (context)
        gp_context_set_error_func(context, keepError, nullptr);
}

void Library::loop()
{
    using Clock = std::chrono::steady_clock;
    std::unique_lock<std::mutex> lk(mutex);
    Clock::time_point nextPoll = Clock::now();
    for (;;) {
        if (!m_tasks.empty()) {
            std::function<void()> fn = std::move(m_tasks.front().fn);
            m_callSince = Clock::now();
            if (const std::shared_ptr<Call>& call = m_tasks.front().call) {
                call->taken = true;
                call->since = m_callSince;
                m_callChanged.notify_all();
            }
            m_tasks.pop_front();
            lk.unlock();
            fn();
            lk.lock();
            m_callSince = {};
            // A caller's next call right after its last (a download, then its completion) goes
            // first: a wait for the camera's events between them would empty the camera's queue,
            // and libgphoto2's delete then waits twice 150 ms for an event that does not come.
            // A release's picture is waited for at once.
            nextPoll = pictureAwaited(*this)
                ? Clock::now()
                : std::max(nextPoll, Clock::now() + std::chrono::milliseconds(kPollAfterCallMs));
            continue;
        }
        if (m_stop)
            break;
        bool open = false;
        for (const CameraSlot& c : cameras)
            open = open || (c.session && c.camera);
        if (!open) {
            m_wake.wait(lk, [this] { return m_stop || !m_tasks.empty(); });
            continue;
        }
        // The events are polled on their own beat, not after every call: a call that comes
        // while the thread waits for the camera's events waits with it, and the calls of a
        // running live view (one frame after the other) would each wait for a poll.
        if (Clock::now() >= nextPoll) {
            m_callSince = Clock::now();
            lk.unlock();
            pollEvents();
            lk.lock();
            m_callSince = {};
            nextPoll = Clock::now() + std::chrono::milliseconds(pictureAwaited(*this) ? 0 : kPollPauseMs);
            continue;
        }
        m_wake.wait_until(lk, nextPoll, [this] { return m_stop || !m_tasks.empty(); });
    }
    closeAll(lk);
}

void Library::closeAll(std::unique_lock<std::mutex>& lk)
{
    // Sessions left open when the library ends are closed by the thread that owns them, and
    // libgphoto2's objects freed by it: a thread given up by the stop still uses them.
    std::vector<Camera*> open;
    for (CameraSlot& c : cameras) {
        if (c.camera)
            open.push_back(c.camera);
        c.camera = nullptr;
        c.session = false;
    }
    lk.unlock();
    for (Camera* camera : open) {
        gp_camera_exit(camera, context);
        gp_camera_unref(camera);
    }
    if (abilities)
        gp_abilities_list_free(abilities);
    if (ports)
        gp_port_info_list_free(ports);
    if (context)
        gp_context_unref(context);
    abilities = nullptr;
    ports = nullptr;
    context = nullptr;
}

EdsError errorOf(int r)
{
    // Each libgphoto2 answer as the library's closest code of its own, so that a caller can tell
    // them apart; libgphoto2's words for it are kept beside (Library::lastError).
    switch (r) {
    case GP_OK: return EDS_ERR_OK;
    case GP_ERROR_NOT_SUPPORTED: return EDS_ERR_NOT_SUPPORTED;
    case GP_ERROR_CAMERA_BUSY: return EDS_ERR_DEVICE_BUSY;
    case GP_ERROR_IO_USB_CLAIM:
    case GP_ERROR_IO_LOCK: return EDS_ERR_COMM_PORT_IS_IN_USE;
    case GP_ERROR_MODEL_NOT_FOUND:
    case GP_ERROR_IO_USB_FIND:
    case GP_ERROR_UNKNOWN_PORT: return EDS_ERR_DEVICE_NOT_FOUND;
    case GP_ERROR_BAD_PARAMETERS:
    case GP_ERROR_PATH_NOT_ABSOLUTE: return EDS_ERR_INVALID_PARAMETER;
    case GP_ERROR_NO_MEMORY: return 0x00000003;             // memory allocation failed
    case GP_ERROR_CANCEL: return edsobj::kOperationCancelled;
    case GP_ERROR_LIBRARY: return 0x00000006;               // incompatible version
    case GP_ERROR_OS_FAILURE: return EDS_ERR_FILE_IO_ERROR;
    case GP_ERROR_FILE_NOT_FOUND: return 0x00000022;        // file not found
    case GP_ERROR_FILE_EXISTS: return 0x0000002B;           // file already exists
    case GP_ERROR_CORRUPTED_DATA: return 0x0000002D;        // file data corrupt
    case GP_ERROR_DIRECTORY_NOT_FOUND: return 0x00000040;   // directory not found
    case GP_ERROR_DIRECTORY_EXISTS: return 0x00000043;      // directory entry exists
    case GP_ERROR_CAMERA_ERROR: return 0x00000085;          // device internal error
    case GP_ERROR_NO_SPACE: return 0x00000084;              // device memory full
    case GP_ERROR_IO_SUPPORTED_SERIAL:
    case GP_ERROR_IO_SUPPORTED_USB: return 0x000000C2;      // communication device incompatible
    case GP_ERROR_IO_USB_CLEAR_HALT: return 0x000000C4;     // communication USB bus error
    case GP_ERROR_FIXED_LIMIT_EXCEEDED: return EDS_ERR_INVALID_LENGTH;
    case GP_ERROR_TIMEOUT: return 0x000000F4;               // wait timeout
    default:
        return isLostResult(r) ? EDS_ERR_COMM_DISCONNECTED : EDS_ERR_INTERNAL_ERROR;
    }
}

void noteResult(int r, GPPort* port)
{
    if (r >= GP_OK)
        return;
    std::string text = gp_result_as_string(r);
    const std::string own = port && gp_port_get_error(port) ? gp_port_get_error(port) : "";
    // A port without an error of its own says so in words: those are left out.
    GPPort* fresh = nullptr;
    const std::string none = gp_port_new(&fresh) == GP_OK && gp_port_get_error(fresh) ? gp_port_get_error(fresh) : "";
    if (fresh)
        gp_port_free(fresh);
    if (!own.empty() && own != none)
        text += ": " + own;
    keepError(nullptr, text.c_str(), nullptr);
}

bool isLostResult(int r)
{
    return r == GP_ERROR_IO || r == GP_ERROR_IO_READ || r == GP_ERROR_IO_WRITE
        || r == GP_ERROR_IO_INIT || r == GP_ERROR_IO_UPDATE || r == GP_ERROR_IO_USB_FIND;
}

void cameraLost(Library& l, int slot)
{
    CameraSlot& c = l.cameras[size_t(slot)];
    if (c.gone)
        return;
    c.gone = true;
    if (c.session)
        c.lostSession = true;
    c.session = false;
    l.post([slot] { deliverState(slot, kEdsStateEvent_Shutdown); });
}

EdsError sessionSlot(Library& l, EdsBaseRef ref, int* slot)
{
    Object* o = l.find(ref);
    if (!o || (o->kind != Kind::Camera && o->kind != Kind::Volume && o->kind != Kind::Item))
        return EDS_ERR_INVALID_HANDLE;
    CameraSlot* c = l.slotOf(ref);
    if (!c)
        return EDS_ERR_INVALID_HANDLE;
    if (c->gone)
        return EDS_ERR_COMM_DISCONNECTED;
    if (!c->session || !c->camera)
        return EDS_ERR_SESSION_NOT_OPEN;
    *slot = o->camera;
    return EDS_ERR_OK;
}

EdsError onCameraSession(Library& l, EdsBaseRef camera, const std::function<EdsError(int slot)>& fn)
{
    return l.run([&l, camera, fn]() -> EdsError {
        int slot = -1;
        EdsError e = EDS_ERR_OK;
        {
            std::lock_guard<std::mutex> lk(l.mutex);
            if (!l.find(camera, Kind::Camera))
                return EDS_ERR_INVALID_HANDLE;
            e = sessionSlot(l, camera, &slot);
            if (e == EDS_ERR_COMM_DISCONNECTED)
                slot = l.find(camera)->camera;
        }
        // A session whose camera went: opened again once the body is back, so that the next
        // shot after a replug works without a new connection.
        if (e == EDS_ERR_COMM_DISCONNECTED && reviveSession(l, slot, &e))
            e = EDS_ERR_OK;
        if (e)
            return e;
        return fn(slot);
    });
}

EdsError checked(Library& l, int slot, int r)
{
    if (r >= GP_OK)
        return EDS_ERR_OK;
    if (Camera* camera = cameraOf(l, slot))
        noteResult(r, camera->port);
    if (isLostResult(r)) {
        std::lock_guard<std::mutex> lk(l.mutex);
        cameraLost(l, slot);
    }
    return errorOf(r);
}

Camera* cameraOf(Library& l, int slot)
{
    std::lock_guard<std::mutex> lk(l.mutex);
    return l.cameras[size_t(slot)].camera;
}

void deliverItem(int slot, const std::string& folder, const std::string& name)
{
    Library& l = Library::instance();
    Camera* camera = nullptr;
    {
        std::lock_guard<std::mutex> lk(l.mutex);
        camera = l.cameras[size_t(slot)].camera;
    }
    uint64_t size = 0;
    CameraFileInfo info{};
    if (camera && gp_camera_file_get_info(camera, folder.c_str(), name.c_str(), &info, l.context) == GP_OK
        && (info.file.fields & GP_FILE_INFO_SIZE))
        size = info.file.size;

    EdsObjectEventHandler handler = nullptr;
    void* context = nullptr;
    EdsBaseRef item = nullptr;
    EdsObjectEvent event = kEdsObjectEvent_DirItemRequestTransfer;
    {
        std::lock_guard<std::mutex> lk(l.mutex);
        CameraSlot& c = l.cameras[size_t(slot)];
        c.pictureAwaited = {};
        if (!c.session || c.gone || !c.handlers.object || !l.handlerCallBegins())
            return;
        handler = c.handlers.object;
        context = c.handlers.objectContext;
        // Saved on the card only: a new item, not a transfer request.
        if (!(c.saveTo & kEdsSaveTo_Host))
            event = kEdsObjectEvent_DirItemCreated;
        auto o = std::make_unique<Object>();
        o->kind = Kind::Item;
        o->camera = slot;
        o->folder = folder;
        o->name = name;
        o->size = size;
        item = l.add(std::move(o));
    }
    handler(event, item, context);
    l.handlerCallEnded();
}

void deliverProperty(int slot, EdsPropertyID property)
{
    Library& l = Library::instance();
    EdsPropertyEventHandler handler = nullptr;
    void* context = nullptr;
    {
        std::lock_guard<std::mutex> lk(l.mutex);
        CameraSlot& c = l.cameras[size_t(slot)];
        if (!c.session || c.gone || !c.handlers.property || !l.handlerCallBegins())
            return;
        handler = c.handlers.property;
        context = c.handlers.propertyContext;
    }
    handler(kEdsPropertyEvent_PropertyChanged, property, 0, context);
    l.handlerCallEnded();
}

void deliverState(int slot, EdsStateEvent event)
{
    Library& l = Library::instance();
    EdsStateEventHandler handler = nullptr;
    void* context = nullptr;
    {
        std::lock_guard<std::mutex> lk(l.mutex);
        CameraSlot& c = l.cameras[size_t(slot)];
        if (!c.handlers.state || !l.handlerCallBegins())
            return;
        handler = c.handlers.state;
        context = c.handlers.stateContext;
    }
    handler(event, 0, context);
    l.handlerCallEnded();
}

bool pictureAwaited(const Library& l)
{
    const auto now = std::chrono::steady_clock::now();
    for (const CameraSlot& c : l.cameras)
        if (c.session && c.camera && now < c.pictureAwaited)
            return true;
    return false;
}

void pollEvents()
{
    Library& l = Library::instance();
    std::vector<std::pair<int, Camera*>> open;
    std::vector<bool> awaited;
    {
        std::lock_guard<std::mutex> lk(l.mutex);
        const auto now = std::chrono::steady_clock::now();
        for (size_t i = 0; i < l.cameras.size(); ++i)
            if (l.cameras[i].session && l.cameras[i].camera) {
                open.emplace_back(int(i), l.cameras[i].camera);
                awaited.push_back(now < l.cameras[i].pictureAwaited);
            }
    }
    // A released picture's camera is waited for long, as a program that only shoots would wait:
    // its event is handed on as it comes; a call meanwhile waits for the wait's end.
    // Each camera's pending events all at once: a body that sends a burst after a shot must not
    // keep the new picture waiting a beat for each event before it. Bounded, so that the calls
    // waiting for the thread get their turn even from a camera that never stops talking.
    for (size_t i = 0; i < open.size(); ++i) {
        const auto [slot, camera] = open[i];
        const int wait = awaited[i] ? kPollAwaitedMs : kPollMs;
        for (int n = 0; n < kDrainMax; ++n) {
            CameraEventType type = GP_EVENT_UNKNOWN;
            void* data = nullptr;
            const int r = gp_camera_wait_for_event(camera, n == 0 ? wait : 0, &type, &data, l.context);
            if (r < GP_OK) {
                if (isLostResult(r)) {
                    std::lock_guard<std::mutex> lk(l.mutex);
                    cameraLost(l, slot);
                }
                break;
            }
            if (type == GP_EVENT_FILE_ADDED && data) {
                const auto* path = static_cast<CameraFilePath*>(data);
                deliverItem(slot, path->folder, path->name);
            }
            std::free(data);
            if (type == GP_EVENT_TIMEOUT)
                break;
        }
    }
}

}  // namespace gp2

// libgphoto2's own words for the last call that failed, cut to the buffer, always with its
// zero; an empty text when libgphoto2 gave none. Not a call of the camera maker's library: the
// caller looks for it and goes without it when the library lacks it.
GP2_EXPORT EdsError EdsGetLibraryErrorText(char* text, uint32_t size)
{
    if (!text || size == 0)
        return EDS_ERR_INVALID_POINTER;
    gp2::Library& l = gp2::Library::instance();
    std::lock_guard<std::mutex> lk(l.mutex);
    const size_t n = std::min<size_t>(size - 1, l.lastError.size());
    std::memcpy(text, l.lastError.data(), n);
    text[n] = 0;
    return EDS_ERR_OK;
}
