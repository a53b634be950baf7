// Row bands on the helper threads: every row exactly once, whoever calls and however often.
#include "picture/rowbands.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace vimago;

namespace {

// How often each row was handed out by one forRowBands call.
std::vector<int> rowCounts(int rows, long long work)
{
    // Atomic counters because bands may run on several threads at once; the vector's elements
    // start at zero.
    std::vector<std::atomic<int>> seen(static_cast<size_t>(rows));
    forRowBands(rows, work, [&](int first, int end) {
        // An ASSERT inside the lambda returns only from that band, but the failure is still
        // recorded.
        ASSERT_LE(0, first);
        ASSERT_LT(first, end);
        ASSERT_LE(end, rows);
        for (int y = first; y < end; ++y)
            seen[static_cast<size_t>(y)].fetch_add(1);
    });
    std::vector<int> counts;
    for (const auto& s : seen)
        counts.push_back(s.load());
    return counts;
}

TEST(RowBands, EveryRowOnceForSmallAndLargeWork)
{
    struct Case {
        int rows;
        long long work;
    };
    // Cases run from a single row with no work up to thousands of rows with large work, so both a
    // single band and many bands are covered.
    for (const Case c : {Case{1, 0}, Case{1, 1LL << 30}, Case{17, 1LL << 30}, Case{1000, 100},
                         Case{1772, 6LL << 20}, Case{3508, 26LL << 20}}) {
        const std::vector<int> counts = rowCounts(c.rows, c.work);
        EXPECT_EQ(counts, std::vector<int>(static_cast<size_t>(c.rows), 1)) << c.rows << " rows";
    }
}

TEST(RowBands, CallersOnSeveralThreadsAndNestedCallsAllFinish)
{
    std::atomic<int> wrong{0};
    auto caller = [&] {
        for (int round = 0; round < 20; ++round) {
            std::atomic<int> inner{0};
            // Each band starts a call of its own from whatever thread runs it.
            forRowBands(64, 64LL << 20, [&](int first, int end) {
                for (int y = first; y < end; ++y) {
                    const std::vector<int> counts = rowCounts(40, 40LL << 20);
                    if (counts != std::vector<int>(40, 1))
                        wrong.fetch_add(1);
                    inner.fetch_add(1);
                }
            });
            // Each of the 64 outer rows must have been visited once, or the round counts as wrong.
            if (inner.load() != 64)
                wrong.fetch_add(1);
        }
    };
    std::vector<std::thread> callers;
    for (int i = 0; i < 4; ++i)
        callers.emplace_back(caller);
    for (auto& t : callers)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(RowBands, WithoutHelpersTheCallerRunsTheWorkOnce)
{
    int runs = 0;
    const std::thread::id self = std::this_thread::get_id();
    // With zero helpers, the work must run exactly once and on the calling thread.
    runWithHelpers(0, [&] {
        ++runs;
        EXPECT_EQ(std::this_thread::get_id(), self);
    });
    EXPECT_EQ(runs, 1);
}

}  // namespace
