#pragma once
// Runs the event loop until a condition holds, for the tests and the benchmarks that drive
// windows; free of the test framework, so a benchmark can use it too.
#include "camera/support/camerajobs.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <thread>

namespace vimago::test {

// Runs the event loop until `done` holds; false after the deadline. Between rounds it gives
// the core away briefly, so that the threads being waited for run on a busy machine.
inline bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 60000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A test's own look at the camera (a body's value read back) with the program's windows up:
// not on the window's thread, which leaves the camera library to the camera jobs.
template <typename F>
auto besideTheWindow(F look) -> decltype(look())
{
    std::optional<decltype(look())> result;
    std::exception_ptr failure;
    std::thread([&] {
        try {
            result.emplace(look());
        } catch (...) {
            failure = std::current_exception();
        }
    }).join();
    if (failure)
        std::rethrow_exception(failure);
    return std::move(*result);
}

// Until no camera job (a download, a photo's decode, a pause) is left.
inline bool waitForCameraJobs(int timeoutMs = 60000)
{
    return pumpUntil([] { return !cameraJobRunning(); }, timeoutMs);
}

// The remote-control window's start (camera jobs) to its end: raises what it failed with, or a
// runtime_error when it did not end in time. A template, so that tests without the camera's
// window need not link it.
template <class RemoteWindow>
void startRemoteAndWait(RemoteWindow& form, int timeoutMs = 60000)
{
    std::optional<std::exception_ptr> end;
    form.StartRemoteProcess([&end](std::exception_ptr failure) { end = failure; });
    if (!pumpUntil([&end] { return end.has_value(); }, timeoutMs))
        throw std::runtime_error("the remote process's start did not end");
    if (*end)
        std::rethrow_exception(*end);
}

}  // namespace vimago::test
