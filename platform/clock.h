#pragma once
#include <QDateTime>

namespace vimago {

// Days since 1899-12-30 with the time of day as the fraction: the date-time form that time
// stamps and photo names are computed from.
using TDateTime = double;

TDateTime toTDateTime(const QDateTime& local);
QDateTime fromTDateTime(TDateTime t);

// The clock the programs read the local date and time from; tests install a fixed one.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

// The installed clock's time; the system clock until one is installed.
QDateTime currentDateTime();
TDateTime Now();
// Installs a clock (nullptr restores the system clock); the caller keeps ownership.
void setClock(const Clock* clock);

class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime t) : m_time(std::move(t)) {}
    QDateTime now() const override { return m_time; }
    void set(const QDateTime& t) { m_time = t; }

private:
    QDateTime m_time;
};

// Installs a clock for the lifetime of the guard.
class ScopedClock {
public:
    explicit ScopedClock(const Clock* clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    const Clock* m_previous;
};

}  // namespace vimago
