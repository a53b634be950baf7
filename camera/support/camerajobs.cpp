#include "camera/support/camerajobs.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include "camera/binding/cameralibrary.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace vimago {

namespace {

// A job's thread and what it hands back. The thread touches no Qt object: the window thread
// looks for its end on a timer, and the result passes under a mutex the thread sanitizer sees.
struct Worker {
    std::thread thread;
    std::mutex lock;
    std::condition_variable endedChanged;
    bool ended = false;
    std::exception_ptr failure;
};

struct Job {
    QPointer<QObject> context;
    bool hasContext = false;
    std::function<void()> work;  // empty for a pause
    int pauseMs = 0;
    CameraJobDone done;
    bool quiet = false;
};

struct Listener {
    QPointer<QObject> context;
    std::function<void(bool)> busy;
};

struct JobsState {
    std::deque<Job> queue;
    bool running = false;  // the front of the queue is out
    std::shared_ptr<Worker> worker;
    QPointer<QTimer> look;  // the application's child
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> after;
    std::vector<Listener> listeners;
    bool busyTold = false;
    bool afterPending = false;  // steps that waited for the jobs are on their way
    // Jobs held in the camera that were left to end by themselves, and what waits for them.
    std::vector<std::shared_ptr<Worker>> left;
    std::vector<std::function<void()>> afterLeft;
    QPointer<QTimer> lookLeft;  // the application's child

    ~JobsState()
    {
        // The program ends under a job (it was killed in the middle): its thread goes with it.
        if (worker && worker->thread.joinable())
            worker->thread.detach();
    }
};

JobsState& state()
{
    static JobsState s;
    return s;
}

bool onWindowThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void tellBusy(bool busy)
{
    // Copied: a listener may add another.
    const std::vector<Listener> listeners = state().listeners;
    for (const Listener& l : listeners)
        if (l.context)
            l.busy(busy);
}

void startNext();

void finishFront(std::exception_ptr failure)
{
    JobsState& s = state();
    Job job = std::move(s.queue.front());
    s.queue.pop_front();
    if (job.done && (!job.hasContext || job.context)) {
        try {
            job.done(failure);
        } catch (...) {
            // A step that throws is its owner's failure; the jobs after it still run.
            s.running = false;
            startNext();
            throw;
        }
    }
    s.running = false;
    startNext();
}

void lookForEnd()
{
    JobsState& s = state();
    if (!s.worker)
        return;
    std::exception_ptr failure;
    {
        std::lock_guard<std::mutex> guard(s.worker->lock);
        if (!s.worker->ended)
            return;
        failure = s.worker->failure;
    }
    s.look->stop();
    // It has only to return from its function: the join is immediate.
    s.worker->thread.join();
    s.worker.reset();
    finishFront(failure);
}

void startNext()
{
    JobsState& s = state();
    if (s.running)
        return;
    // A job whose owner has gone before it began is dropped: what it would work on may be gone
    // with it.
    while (!s.queue.empty() && s.queue.front().hasContext && !s.queue.front().context)
        s.queue.pop_front();
    if (s.queue.empty()) {
        if (s.after.empty()) {
            if (std::exchange(s.busyTold, false))
                tellBusy(false);
            return;
        }
        // The steps that waited for the jobs, from the event loop: the controls stay off until
        // they have run, as they may start the next camera work.
        auto steps = std::make_shared<std::vector<std::pair<QPointer<QObject>, std::function<void()>>>>(
            std::move(s.after));
        s.after.clear();
        s.afterPending = true;
        QTimer::singleShot(0, QCoreApplication::instance(), [steps] {
            JobsState& st = state();
            st.afterPending = false;
            std::exception_ptr failure;
            for (auto& [context, step] : *steps) {
                if (!context)
                    continue;
                try {
                    step();
                } catch (...) {
                    failure = std::current_exception();
                }
            }
            if (!st.running && st.queue.empty() && !st.afterPending)
                startNext();
            if (failure)
                std::rethrow_exception(failure);
        });
        return;
    }
    s.running = true;
    Job& job = s.queue.front();
    if (!s.look) {
        s.look = new QTimer(QCoreApplication::instance());
        s.look->setInterval(2);
        QObject::connect(s.look, &QTimer::timeout, s.look, [] { lookForEnd(); });
    }
    if (!job.work) {
        QTimer::singleShot(job.pauseMs, s.look, [] { finishFront(nullptr); });
        return;
    }
    auto worker = std::make_shared<Worker>();
    s.worker = worker;
    worker->thread = std::thread([worker, work = std::move(job.work)] {
        std::exception_ptr failure;
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard<std::mutex> guard(worker->lock);
        worker->failure = failure;
        worker->ended = true;
        worker->endedChanged.notify_all();
    });
    s.look->start();
}

void enqueue(Job job)
{
    JobsState& s = state();
    const bool idle = s.queue.empty();
    const bool quiet = job.quiet;
    s.queue.push_back(std::move(job));
    if (!quiet && !s.busyTold) {
        s.busyTold = true;
        tellBusy(true);
    }
    if (idle) {
        // From the event loop: the caller finishes what it does before the job's first step.
        QTimer::singleShot(0, QCoreApplication::instance(), [] { startNext(); });
    }
}

}  // namespace

void runCameraJob(QObject* context, std::function<void()> work, CameraJobDone done, bool quiet)
{
    if (!onWindowThread()) {
        std::exception_ptr failure;
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        if (done)
            done(failure);
        return;
    }
    enqueue(Job{QPointer<QObject>(context), context != nullptr, std::move(work), 0, std::move(done),
                quiet});
}

void runCameraPause(QObject* context, int ms, std::function<void()> done)
{
    if (!onWindowThread()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        if (done)
            done();
        return;
    }
    enqueue(Job{QPointer<QObject>(context), context != nullptr, {}, ms,
                [done = std::move(done)](std::exception_ptr) {
                    if (done)
                        done();
                },
                false});
}

bool endCameraJobs(std::chrono::milliseconds limit)
{
    if (!onWindowThread())
        return true;
    JobsState& s = state();
    bool ended = true;
    if (s.worker) {
        if (s.look)
            s.look->stop();
        {
            std::unique_lock<std::mutex> lock(s.worker->lock);
            ended = s.worker->endedChanged.wait_for(lock, limit, [&] { return s.worker->ended; });
        }
        if (ended) {
            s.worker->thread.join();
        } else {
            // Held in a call the camera does not answer: it owns its share of the worker, and
            // the library it is inside of must not be unloaded under it.
            s.worker->thread.detach();
            s.left.push_back(s.worker);
            cameraLibrary().KeepLoaded();
        }
        s.worker.reset();
    }
    const bool pause = s.running && !s.queue.empty() && !s.queue.front().work;
    // A pause under way has its timer on `look`: it is dropped with the queue.
    if (pause && s.look) {
        delete s.look.data();
    }
    s.queue.clear();
    s.running = false;
    startNext();
    return ended;
}

bool cameraJobLeftRunning()
{
    auto& left = state().left;
    std::erase_if(left, [](const std::shared_ptr<Worker>& w) {
        std::lock_guard<std::mutex> guard(w->lock);
        return w->ended;
    });
    return !left.empty();
}

void afterLeftCameraJobs(std::function<void()> step)
{
    if (!onWindowThread() || !cameraJobLeftRunning()) {
        step();
        return;
    }
    JobsState& s = state();
    s.afterLeft.push_back(std::move(step));
    if (!s.lookLeft) {
        s.lookLeft = new QTimer(QCoreApplication::instance());
        s.lookLeft->setInterval(50);
        QObject::connect(s.lookLeft, &QTimer::timeout, s.lookLeft, [] {
            JobsState& st = state();
            if (cameraJobLeftRunning())
                return;
            st.lookLeft->stop();
            const auto steps = std::exchange(st.afterLeft, {});
            for (const auto& step : steps)
                step();
        });
    }
    s.lookLeft->start();
}

bool cameraJobRunning()
{
    return onWindowThread() && (!state().queue.empty() || state().afterPending);
}

void afterCameraJobs(QObject* context, std::function<void()> step)
{
    if (!cameraJobRunning()) {
        step();
        return;
    }
    state().after.emplace_back(QPointer<QObject>(context), std::move(step));
}

void onCameraJobsBusy(QObject* context, std::function<void(bool)> busy)
{
    auto& listeners = state().listeners;
    std::erase_if(listeners, [](const Listener& l) { return l.context.isNull(); });
    listeners.push_back(Listener{QPointer<QObject>(context), std::move(busy)});
}

}  // namespace vimago
