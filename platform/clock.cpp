/*
 * Converts between QDateTime and day-count TDateTime and lets tests replace the time source
 * through one global clock pointer. currentDateTime and Now read that pointer; setClock and
 * ScopedClock change it. Each guard restores the clock it found, so guards must end in the reverse
 * order of their creation.
 */
#include "platform/clock.h"

#include <cmath>

namespace vimago {
namespace {

constexpr qint64 kMsPerDay = 86400000;

const QDate& epoch()
{
    static const QDate d(1899, 12, 30);
    return d;
}

// Not owned; the installer must keep the clock alive while it is installed.
const Clock* g_clock = nullptr;

}  // namespace

TDateTime toTDateTime(const QDateTime& local)
{
    const QDateTime t = local.toLocalTime();
    const qint64 days = epoch().daysTo(t.date());
    // Local 1900-01-01 18:00 gives 2 days plus 0.75 of a day, so 2.75.
    return double(days) + double(t.time().msecsSinceStartOfDay()) / double(kMsPerDay);
}

QDateTime fromTDateTime(TDateTime t)
{
    // Floor rather than truncation keeps the fraction positive for negative values: -0.25 gives
    // day -1 plus 0.75, which is 1899-12-29 18:00.
    const double days = std::floor(t);
    const qint64 ms = qint64(std::llround((t - days) * double(kMsPerDay)));
    return QDateTime(epoch().addDays(qint64(days)), QTime(0, 0)).addMSecs(ms);
}

QDateTime currentDateTime()
{
    return g_clock ? g_clock->now() : QDateTime::currentDateTime();
}

TDateTime Now()
{
    return toTDateTime(currentDateTime());
}

void setClock(const Clock* clock)
{
    g_clock = clock;
}

ScopedClock::ScopedClock(const Clock* clock) : m_previous(g_clock)
{
    g_clock = clock;
}

ScopedClock::~ScopedClock()
{
    g_clock = m_previous;
}

}  // namespace vimago
