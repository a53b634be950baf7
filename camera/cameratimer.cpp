#include "camera/cameratimer.h"

#include <QTimer>

namespace vimago {

TTimer::TTimer(int intervalMs, bool enabled)
    : m_timer(std::make_unique<QTimer>()), m_enabled(enabled), m_interval(intervalMs)
{
    QObject::connect(m_timer.get(), &QTimer::timeout, [this] {
        // A copy: the handler may replace itself.
        if (const std::function<void()> handler = m_handler)
            handler();
    });
    apply();
}

TTimer::~TTimer() = default;

void TTimer::SetEnabled(bool on)
{
    m_enabled.store(on, std::memory_order_release);
    apply();
}

void TTimer::SetInterval(int ms)
{
    m_interval = ms;
    apply();
}

void TTimer::SetHandler(std::function<void()> handler)
{
    m_handler = std::move(handler);
}

bool TTimer::Running() const
{
    return m_timer->isActive();
}

void TTimer::apply()
{
    // An interval of 0 would tick on every turn of the event loop; such a timer stays still.
    if (Enabled() && m_interval > 0)
        m_timer->start(m_interval);
    else
        m_timer->stop();
}

}  // namespace vimago
