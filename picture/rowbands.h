#pragma once
#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

namespace vimago {

// Runs `work` on the calling thread and at the same time on up to `helpers` threads of a pool
// that lives as long as the program (starting threads for every call costs more than a small
// picture's work). Returns when the caller's run and every helper's run have finished; helpers
// that had not started by the time the caller finished do not start.
void runWithHelpers(int helpers, const std::function<void()>& work);

// Runs fn(firstRow, endRow) over bands of rows on several threads. Rows are independent, so
// the result is the same as one pass from row 0 to the last row. The bands are small and taken
// in turn, so a thread that the system holds back does not hold up a large share of the work.
// fn must not throw.
template <class Fn>
void forRowBands(int rows, long long bytesOfWork, Fn&& fn)
{
    constexpr long long kWorkPerThread = 1 << 20;
    const unsigned hw = std::thread::hardware_concurrency();
    const int threads = static_cast<int>(std::max<long long>(
        std::min<long long>({hw ? hw : 1, 8, rows, bytesOfWork / kWorkPerThread}), 1));
    if (threads == 1) {
        fn(0, rows);
        return;
    }
    const int bandRows = std::max(16, rows / (threads * 6));
    std::atomic<int> next{0};
    runWithHelpers(threads - 1, [&] {
        for (;;) {
            const int first = next.fetch_add(bandRows);
            if (first >= rows)
                return;
            fn(first, std::min(rows, first + bandRows));
        }
    });
}

}  // namespace vimago
