#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vimago {

// A thread's pause, replaceable so that tests run in virtual time. wake() ends the current
// pause and every later one at once: it is how a worker is told to stop.
class Sleeper {
public:
    virtual ~Sleeper() = default;
    virtual void sleep(std::chrono::milliseconds duration) = 0;
    virtual void wake() = 0;
};

// Sleeps on the system clock.
class SystemSleeper : public Sleeper {
public:
    void sleep(std::chrono::milliseconds duration) override;
    void wake() override;

private:
    std::mutex m_lock;
    std::condition_variable m_woken;
    bool m_awake = false;
};

}  // namespace vimago
