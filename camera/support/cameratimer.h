#pragma once
// A timer as the camera component keeps them: an interval and an enabled switch, ticking on
// the thread that made it. Whether it is enabled may be asked from any thread (the library's
// handlers look at the live-view timer).
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

class QTimer;

namespace vimago {

class TTimer {
public:
    explicit TTimer(int intervalMs = 1000, bool enabled = true);
    // May be called from inside the timer's own tick.
    ~TTimer();
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;

    // Any thread.
    bool Enabled() const { return m_enabled.load(std::memory_order_acquire); }
    // The thread that made the timer. It ticks only while enabled with an interval above 0.
    void SetEnabled(bool on);
    int Interval() const { return m_interval; }
    void SetInterval(int ms);
    // Called on every tick; replaces the handler given before.
    void SetHandler(std::function<void()> handler);
    bool Running() const;

private:
    struct Ticks {
        std::function<void()> handler;
        int depth = 0;  // ticks under way (a handler may run a nested event loop)
    };
    void apply();

    std::unique_ptr<QTimer> m_timer;
    std::shared_ptr<Ticks> m_ticks = std::make_shared<Ticks>();
    std::atomic<bool> m_enabled;
    int m_interval;
};

}  // namespace vimago
