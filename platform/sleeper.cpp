/*
 * A condition variable ends the pause early; the flag is never reset, so every later sleep returns
 * at once.
 */
#include "platform/sleeper.h"

namespace vimago {

void SystemSleeper::sleep(std::chrono::milliseconds duration)
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_woken.wait_for(lock, duration, [this] { return m_awake; });
}

void SystemSleeper::wake()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_awake = true;
    }
    m_woken.notify_all();
}

}  // namespace vimago
