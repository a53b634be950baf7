#include "camera/support/cameratimer.h"

#include <QTimer>

namespace vimago {

TTimer::TTimer(int intervalMs, bool enabled)
    : m_timer(std::make_unique<QTimer>()), m_enabled(enabled), m_interval(intervalMs)
{
    // The tick holds what it uses, so the timer may be freed by its own handler.
    QObject::connect(m_timer.get(), &QTimer::timeout, [ticks = m_ticks] {
        const std::function<void()> handler = ticks->handler;
        if (!handler)
            return;
        ++ticks->depth;
        struct Leave {
            Ticks& t;
            ~Leave() { --t.depth; }
        } leave{*ticks};
        handler();
    });
    apply();
}

TTimer::~TTimer()
{
    m_ticks->handler = nullptr;
    m_timer->stop();
    if (m_ticks->depth > 0)
        m_timer.release()->deleteLater();  // still emitting: freed once the tick is over
}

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
    m_ticks->handler = std::move(handler);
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
