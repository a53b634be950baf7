/*
 * Keeps the simulated library's process-wide state behind one mutex: objects, cameras, the call
 * log, scripted faults and a single worker thread that runs timed tasks. Library calls take that
 * mutex, are counted and possibly failed by fault, and queue events with post. The worker picks
 * tasks by due time, then by insertion order, and runs each with the mutex released, so event
 * handlers may call back into the library. The delivery functions copy a handler under the mutex
 * and invoke it unlocked. stopWorker must be called without the mutex held, because it joins a
 * worker that needs that mutex.
 */
#include "camera/simulator/simcore.h"

#include <algorithm>
#include <cstdio>
#include <future>

namespace sim {

std::string hex(uint32_t v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", v);
    return buf;
}

Simulator& Simulator::instance()
{
    // A function-local static, so there is one simulator per process, built on first use.
    static Simulator s;
    return s;
}

Simulator::~Simulator()
{
    // The worker is stopped before the files still held by objects are closed.
    stopWorker();
    for (auto& [key, o] : objects)
        if (o->file)
            std::fclose(o->file);
}

void Simulator::freeAll()
{
    for (auto& [key, o] : objects)
        if (o->file)
            std::fclose(o->file);
    objects.clear();
}

void Simulator::record(const std::string& call, const std::string& args, EdsError result)
{
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", result);
    log.push_back(call + (args.empty() ? "" : " " + args) + " = " + code);
    // The log keeps only the newest 20000 lines and drops older ones from the front.
    if (log.size() > 20000)
        log.pop_front();
}

EdsError Simulator::fault(const std::string& call, uint32_t target, CameraState* camera)
{
    // The per-name counter rises on every call, including calls then failed for a gone camera.
    // With disconnectAt 3, the third call of that name disconnects.
    const int n = ++callCounts[call];
    if (camera && camera->gone)
        return EDS_ERR_COMM_DISCONNECTED;
    if (!script.disconnectCall.empty() && call == script.disconnectCall
        && n == script.disconnectAt) {
        CameraState* c = camera;
        // With no camera given, the first camera with an open session is disconnected. If there is
        // none, the call goes on to the scripted faults.
        for (size_t i = 0; !c && i < cameras.size(); ++i)
            if (cameras[i].session)
                c = &cameras[i];
        if (c) {
            disconnect(*c);
            return EDS_ERR_COMM_DISCONNECTED;
        }
    }
    // Faults are tried in script order, and the first one that fires wins. Each matching call
    // bumps seen: the first skip matches pass, then up to count calls fail (0 means no limit).
    // With forMs set, a fault stops firing once that many ms have passed since it first fired.
    // With skip 2 and count 1, only the third matching call fails.
    for (Fault& f : script.faults) {
        if (f.call != call || (!f.anyTarget && f.target != target))
            continue;
        if (f.seen++ < f.skip)
            continue;
        if (f.count == 0 || f.fired < f.count) {
            const auto now = std::chrono::steady_clock::now();
            if (f.fired == 0)
                f.firstFired = now;
            else if (f.forMs > 0 && now - f.firstFired >= std::chrono::milliseconds(f.forMs))
                continue;
            ++f.fired;
            return f.code;
        }
    }
    return EDS_ERR_OK;
}

void Simulator::disconnect(CameraState& camera)
{
    // A repeated disconnect does nothing, so the shutdown event goes out once. deliverStateEvent
    // does not require a session, so the event still reaches the handler.
    if (camera.gone)
        return;
    camera.gone = true;
    camera.session = false;
    const int index = int(&camera - cameras.data());
    post(0, [index] { deliverStateEvent(index, kEdsStateEvent_Shutdown, 0); });
}

void Simulator::startWorker()
{
    // Callers hold the mutex here, so the new thread's first lock in workerLoop waits until the
    // caller's call returns.
    if (m_worker.joinable())
        return;
    m_stop = false;
    m_worker = std::thread([this] { workerLoop(); });
}

void Simulator::stopWorker()
{
    std::thread worker;
    {
        std::lock_guard<std::mutex> lk(mutex);
        if (!m_worker.joinable())
            return;
        m_stop = true;
        // Queued events are dropped except the tasks runOnWorker waits on. Because m_stop is set,
        // the worker then runs those at once, ignoring their due time.
        m_tasks.erase(std::remove_if(m_tasks.begin(), m_tasks.end(),
                                     [](const Task& t) { return !t.mustRun; }),
                      m_tasks.end());
        worker = std::move(m_worker);
    }
    // The join happens outside the lock, because the worker needs the mutex to finish its loop.
    m_wake.notify_all();
    if (worker.get_id() == std::this_thread::get_id())
        worker.detach();  // terminated from inside a handler: the loop ends on its own
    else
        worker.join();
    std::lock_guard<std::mutex> lk(mutex);
    // m_stop is cleared after the thread ends, so a later startWorker and post work again;
    // waitIdle waiters are woken.
    m_stop = false;
    m_idle.notify_all();
}

void Simulator::post(int delayMs, std::function<void()> fn)
{
    // Callers hold the mutex. Tasks with equal due times keep their queue order through m_order.
    if (!m_worker.joinable() || m_stop)
        return;  // no SDK running: events are lost like a real unplugged bus
    m_tasks.push_back({std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs),
                       m_order++, std::move(fn), false});
    m_wake.notify_all();
}

void Simulator::runOnWorker(const std::function<void()>& fn)
{
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    bool runHere = false;
    {
        std::lock_guard<std::mutex> lk(mutex);
        // The function runs inline on the worker itself, which would otherwise wait on its own
        // queue, and when no worker would take the task. The task may capture by reference because
        // the caller blocks until done is set.
        runHere = m_worker.get_id() == std::this_thread::get_id() || !m_worker.joinable() || m_stop;
        if (!runHere) {
            post(0, [&fn, &done] {
                fn();
                done.set_value();
            });
            m_tasks.back().mustRun = true;  // a stopping worker still runs it: the caller waits
        }
    }
    if (runHere)
        fn();
    else
        finished.wait();
}

bool Simulator::waitIdle(int timeoutMs)
{
    std::unique_lock<std::mutex> lk(mutex);
    return m_idle.wait_for(lk, std::chrono::milliseconds(timeoutMs),
                           [this] { return m_tasks.empty() && m_running == 0; });
}

void Simulator::workerLoop()
{
    std::unique_lock<std::mutex> lk(mutex);
    while (!m_stop || !m_tasks.empty()) {
        if (m_tasks.empty()) {
            m_idle.notify_all();
            m_wake.wait(lk);
            continue;
        }
        auto next = std::min_element(m_tasks.begin(), m_tasks.end(), [](const Task& a, const Task& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        if (!m_stop && next->due > std::chrono::steady_clock::now()) {
            m_wake.wait_until(lk, next->due);
            continue;
        }
        std::function<void()> fn = std::move(next->fn);
        m_tasks.erase(next);
        // m_running keeps waitIdle from reporting idle while a task runs. The mutex is released so
        // the task can call into the library.
        ++m_running;
        lk.unlock();
        fn();
        lk.lock();
        --m_running;
        if (m_tasks.empty() && m_running == 0)
            m_idle.notify_all();
    }
}

void Simulator::reset()
{
    // stopWorker runs before the lock is taken here, because it locks and joins on its own.
    stopWorker();
    std::lock_guard<std::mutex> lk(mutex);
    freeAll();
    cameras.clear();
    log.clear();
    callCounts.clear();
    script = Script{};
    scriptLoaded = false;
    initialized = false;
    holdAt = -1;
    heldCall.clear();
    // The call hold is lifted, so any call waiting in waitWhileHeld resumes.
    holdLifted.notify_all();
}

void Simulator::waitWhileHeld(std::unique_lock<std::mutex>& lk, const char* name)
{
    if (heldCall.empty() || heldCall != name)
        return;
    ++heldCalls;
    // The wait releases the mutex, so other calls and the hold control can proceed meanwhile;
    // heldCalls lets tests count the waiters.
    holdLifted.wait(lk, [&] { return heldCall != name; });
    --heldCalls;
}

// ---- event delivery on the worker ----

void deliverObjectEvent(int camera, EdsObjectEvent event, bool movie)
{
    Simulator& s = Simulator::instance();
    EdsObjectEventHandler handler = nullptr;
    void* context = nullptr;
    EdsBaseRef item = nullptr;
    {
        std::lock_guard<std::mutex> lk(s.mutex);
        if (camera < 0 || camera >= int(s.cameras.size()))
            return;
        CameraState& c = s.cameras[size_t(camera)];
        // Object events need an open session, a camera that is not gone and a registered handler;
        // otherwise they are dropped without a log line.
        if (!c.session || c.gone || !c.handlers.object)
            return;
        handler = c.handlers.object;
        context = c.handlers.objectContext;
        auto o = std::make_unique<Object>();
        o->kind = Kind::Item;
        o->camera = camera;
        char name[32];
        // The picture counter rises once per delivered item: the first gives IMG_0001.JPG, or
        // MVI_0001.MOV for a movie.
        std::snprintf(name, sizeof name, movie ? "MVI_%04d.MOV" : "IMG_%04d.JPG", ++c.pictures);
        o->fileName = name;
        o->content = s.pictureBytes;
        item = s.add(std::move(o));
        s.record("ObjectEvent", hex(event) + " " + name, EDS_ERR_OK);
    }
    // The handler runs after the lock is released, so it can call library functions that take the
    // same mutex.
    handler(event, item, context);
}

void deliverPropertyEvent(int camera, EdsPropertyEvent event, EdsPropertyID property)
{
    Simulator& s = Simulator::instance();
    EdsPropertyEventHandler handler = nullptr;
    void* context = nullptr;
    {
        std::lock_guard<std::mutex> lk(s.mutex);
        if (camera < 0 || camera >= int(s.cameras.size()))
            return;
        CameraState& c = s.cameras[size_t(camera)];
        if (!c.session || c.gone || !c.handlers.property)
            return;
        handler = c.handlers.property;
        context = c.handlers.propertyContext;
        s.record("PropertyEvent", hex(event) + " " + hex(property), EDS_ERR_OK);
    }
    handler(event, property, 0, context);
}

void deliverStateEvent(int camera, EdsStateEvent event, uint32_t data)
{
    Simulator& s = Simulator::instance();
    EdsStateEventHandler handler = nullptr;
    void* context = nullptr;
    {
        std::lock_guard<std::mutex> lk(s.mutex);
        if (camera < 0 || camera >= int(s.cameras.size()))
            return;
        CameraState& c = s.cameras[size_t(camera)];
        if (!c.handlers.state)
            return;
        handler = c.handlers.state;
        context = c.handlers.stateContext;
        s.record("StateEvent", hex(event) + " " + hex(data), EDS_ERR_OK);
    }
    handler(event, data, context);
}

}  // namespace sim
