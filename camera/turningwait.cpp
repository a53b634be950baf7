/*
 * Runs a call on a worker thread while the main thread's event loop turns with user input held
 * back, until the worker queues a quit; off the main thread, or without an application, the call
 * runs directly.
 */
#include "camera/turningwait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <atomic>
#include <exception>
#include <thread>

namespace vimago {

void callWhileEventsTurn(const std::function<void()>& call)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        call();
        return;
    }
    QEventLoop loop;
    std::exception_ptr failure;
    std::atomic<bool> ended{false};
    std::thread worker([&] {
        try {
            call();
        } catch (...) {
            failure = std::current_exception();
        }
        ended.store(true);
        // Queued, the quit runs inside loop.exec; failure is set before this, and join makes it
        // visible to the rethrow below.
        QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    if (!ended.load())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace vimago
