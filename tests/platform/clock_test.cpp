/*
 * Tests the conversion between QDateTime and TDateTime, a count of days from 1899-12-30 whose
 * fraction is the time of day. It also tests that a FixedClock installed through ScopedClock is
 * what `currentDateTime` and `Now` return, and only until the scope ends.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

using namespace vimago;

TEST(Clock, DaysSinceTheEndOf1899)
{
    const struct {
        QDateTime time;
        TDateTime days;
    } cases[] = {
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0.0},
        {QDateTime(QDate(1899, 12, 31), QTime(6, 0)), 1.25},
        {QDateTime(QDate(1900, 1, 1), QTime(12, 0)), 2.5},
        {QDateTime(QDate(2024, 1, 1), QTime(0, 0)), 45292.0},
        {QDateTime(QDate(2024, 1, 1), QTime(18, 0)), 45292.75},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(toTDateTime(c.time), c.days) << c.time.toString().toStdString();
        EXPECT_EQ(fromTDateTime(c.days), c.time) << c.days;
    }
    // Milliseconds must survive the round trip through the fractional day count.
    const QDateTime odd(QDate(2017, 8, 2), QTime(16, 9, 3, 744));
    EXPECT_EQ(fromTDateTime(toTDateTime(odd)), odd);
}

TEST(Clock, ReplaceableForTests)
{
    const QDateTime fixed(QDate(2020, 2, 29), QTime(23, 59, 59));
    FixedClock clock(fixed);
    {
        ScopedClock installed(&clock);
        EXPECT_EQ(currentDateTime(), fixed);
        EXPECT_DOUBLE_EQ(Now(), toTDateTime(fixed));
    }
    // Once the scope ends, the system clock is back, within five seconds.
    EXPECT_LE(qAbs(currentDateTime().secsTo(QDateTime::currentDateTime())), 5);
}
