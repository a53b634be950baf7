#include "platform/termination.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <csignal>

using namespace vimago;

namespace {

bool pumpUntil(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

TEST(TerminationRequests, EachEndRequestArrivesOnTheMainThread)
{
    int requests = 0;
    TerminationRequests termination([&] { ++requests; });
    ASSERT_TRUE(termination.Installed());
    // One handler at a time.
    TerminationRequests second([] {});
    EXPECT_FALSE(second.Installed());

    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        const int before = requests;
        std::raise(signal);
        EXPECT_TRUE(pumpUntil([&] { return requests > before; })) << signal;
    }
    EXPECT_EQ(requests, 3);
}

TEST(TerminationRequests, AnotherCanTakeOverOnceTheFirstHasGone)
{
    { TerminationRequests first([] {}); }
    int requests = 0;
    TerminationRequests next([&] { ++requests; });
    ASSERT_TRUE(next.Installed());
    std::raise(SIGTERM);
    EXPECT_TRUE(pumpUntil([&] { return requests == 1; }));
}

}  // namespace
