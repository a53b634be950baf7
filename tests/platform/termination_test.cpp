/*
 * Checks that TerminationRequests turns SIGTERM, SIGINT and SIGHUP into calls of its callback,
 * waited for through test::pumpUntil, and that only one instance installs at a time, another
 * installing once the first is destroyed.
 */
#include "platform/termination.h"
#include "tests/support/pump.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace vimago;

namespace {

TEST(TerminationRequests, EachEndRequestArrivesOnTheMainThread)
{
    int requests = 0;
    TerminationRequests termination([&] { ++requests; });
    ASSERT_TRUE(termination.Installed());
    // One handler at a time.
    TerminationRequests second([] {});
    EXPECT_FALSE(second.Installed());

    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        // Each signal must raise the count past its own start; the final check of 3 also rules out
        // duplicate calls.
        const int before = requests;
        std::raise(signal);
        EXPECT_TRUE(test::pumpUntil([&] { return requests > before; }, 120000)) << signal;
    }
    EXPECT_EQ(requests, 3);
}

TEST(TerminationRequests, AnotherCanTakeOverOnceTheFirstHasGone)
{
    { TerminationRequests first([] {}); }
    int requests = 0;
    // The first instance was destroyed at the end of its block, so this one may install.
    TerminationRequests next([&] { ++requests; });
    ASSERT_TRUE(next.Installed());
    std::raise(SIGTERM);
    EXPECT_TRUE(test::pumpUntil([&] { return requests == 1; }, 120000));
}

}  // namespace
