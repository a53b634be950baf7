/*
 * Keeps a pool of helper threads for the program's lifetime and lends them to runWithHelpers
 * calls. A caller posts a Job from its own frame into a shared queue, runs the work itself, then
 * withdraws the Job and waits until every helper that took it has finished. Helpers take a job
 * under the one mutex, counting wanted down and running up. The pool only grows, up to the largest
 * helper count ever asked for.
 */
#include "picture/rowbands.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <vector>

namespace vimago {

namespace {

class HelperPool {
public:
    static HelperPool& instance()
    {
        static HelperPool pool;
        return pool;
    }

    ~HelperPool()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        for (std::thread& t : m_threads)
            t.join();
    }

    // The Job lives in this frame, which is left only after the Job is out of the queue and
    // running is back to 0.
    void run(int helpers, const std::function<void()>& work)
    {
        Job job;
        job.work = &work;
        job.wanted = helpers;
        {
            std::lock_guard lock(m_mutex);
            startThreads(helpers);
            // If no thread could be started at all, the caller does the work alone.
            if (!m_threads.empty())
                m_jobs.push_back(&job);
        }
        m_wake.notify_all();
        work();
        std::unique_lock lock(m_mutex);
        // No helper joins from now on; wait for those that did.
        std::erase(m_jobs, &job);
        job.done.wait(lock, [&] { return job.running == 0; });
    }

private:
    struct Job {
        const std::function<void()>* work = nullptr;
        int wanted = 0;  // helpers still welcome
        int running = 0;
        std::condition_variable done;
    };

    // Under the lock. Fewer threads than asked for when the system has none to give.
    void startThreads(int wanted)
    {
        while (int(m_threads.size()) < wanted) {
            try {
                m_threads.emplace_back([this] { serve(); });
            } catch (const std::system_error&) {
                return;
            }
        }
    }

    void serve()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_stop || !m_jobs.empty(); });
            if (m_stop)
                return;
            Job* job = m_jobs.front();
            // The helper that takes the last wanted place removes the job, so at most `helpers`
            // threads run it.
            if (--job->wanted == 0)
                m_jobs.pop_front();
            ++job->running;
            lock.unlock();
            (*job->work)();
            lock.lock();
            // Under the lock: the caller cannot see 0 and leave before this returns.
            if (--job->running == 0)
                job->done.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job*> m_jobs;
    std::vector<std::thread> m_threads;
    bool m_stop = false;
};

}  // namespace

void runWithHelpers(int helpers, const std::function<void()>& work)
{
    if (helpers <= 0) {
        work();
        return;
    }
    HelperPool::instance().run(helpers, work);
}

}  // namespace vimago
