// The system clock's pause of a worker thread and its wake-up.
#include "platform/sleeper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

using namespace vimago;
using namespace std::chrono;

TEST(SystemSleeper, PauseLastsItsTimeUntilWoken)
{
    SystemSleeper sleeper;
    const auto before = steady_clock::now();
    sleeper.sleep(milliseconds(30));
    EXPECT_GE(steady_clock::now() - before, milliseconds(30));
}

TEST(SystemSleeper, WakeEndsThePauseAndEveryLaterOne)
{
    // Kept alive past a failure: a worker that never wakes must not find it freed.
    auto sleeper = std::make_shared<SystemSleeper>();
    auto inPause = std::make_shared<std::promise<void>>();
    auto ended = std::make_shared<std::atomic<int>>(0);
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    std::thread worker([sleeper, inPause, ended, done = std::move(done)]() mutable {
        inPause->set_value();
        sleeper->sleep(hours(1));
        ++*ended;
        sleeper->sleep(hours(1));  // begins after the wake
        ++*ended;
        done.set_value();
    });
    inPause->get_future().wait();
    sleeper->wake();
    const bool woke = finished.wait_for(minutes(1)) == std::future_status::ready;
    if (!woke) {
        worker.detach();
        FAIL() << "the pauses went on after the wake";
    }
    worker.join();
    EXPECT_EQ(ended->load(), 2);

    // Woken before it starts, a pause does not wait at all.
    const auto before = steady_clock::now();
    sleeper->sleep(hours(1));
    EXPECT_LT(steady_clock::now() - before, minutes(1));
}
