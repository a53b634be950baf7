#include "camera/support/turningwait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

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
    // The loop looks for the end itself: a call posted from the worker would hand Qt's objects
    // between the threads under Qt's own lock, which the thread sanitizer cannot see.
    QEventLoop loop;
    QTimer look;
    look.setInterval(2);
    std::exception_ptr failure;
    std::atomic<bool> ended{false};
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (ended.load())
            loop.quit();
    });
    std::thread worker([&] {
        try {
            call();
        } catch (...) {
            failure = std::current_exception();
        }
        ended.store(true);
    });
    look.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace vimago
