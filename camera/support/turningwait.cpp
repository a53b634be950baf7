#include "camera/support/turningwait.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <exception>
#include <thread>
#include <utility>
#include <vector>

namespace vimago {

namespace {

// The operator's input while a call turns: dropped where it enters the application. Held back
// instead (as an event loop without user input does), a key or click made during a download
// would reach the window rebuilt by its end: a key the focused control of the new layout, a
// click the shoot button enabled again.
class InputDropped : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        // What a key's shortcut would trigger: the override taken, so the key is a plain key.
        case QEvent::ShortcutOverride:
            event->accept();
            return true;
        case QEvent::Shortcut:
            return true;
        default:
            break;
        }
        if (!event->spontaneous())
            return false;
        switch (event->type()) {
        case QEvent::Close:
            event->ignore();
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
            return true;
        default:
            return false;
        }
    }
};

struct TurningState {
    int depth = 0;
    InputDropped* filter = nullptr;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> after;
};

// Touched on the main thread only.
TurningState& state()
{
    static TurningState s;
    return s;
}

// One call's turn: the input filter while the outermost lasts, and the steps left for after it.
class Turn {
public:
    explicit Turn(QCoreApplication* app) : m_app(app)
    {
        TurningState& s = state();
        if (s.depth++ == 0) {
            s.filter = new InputDropped;
            app->installEventFilter(s.filter);
        }
    }
    ~Turn()
    {
        TurningState& s = state();
        if (--s.depth > 0)
            return;
        m_app->removeEventFilter(s.filter);
        delete s.filter;
        s.filter = nullptr;
        auto steps = std::move(s.after);
        s.after.clear();
        for (auto& [context, step] : steps) {
            QObject* receiver = context.isNull() ? nullptr : context.data();
            if (receiver)
                QTimer::singleShot(0, receiver, std::move(step));
        }
    }
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;

private:
    QCoreApplication* m_app;
};

bool onMainThread(QCoreApplication* app)
{
    return app && QThread::currentThread() == app->thread();
}

}  // namespace

bool callTurning()
{
    return onMainThread(QCoreApplication::instance()) && state().depth > 0;
}

void afterTurningCall(QObject* context, std::function<void()> step)
{
    if (!callTurning()) {
        step();
        return;
    }
    state().after.emplace_back(QPointer<QObject>(context), std::move(step));
}

void callWhileEventsTurn(const std::function<void()>& call)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!onMainThread(app)) {
        call();
        return;
    }
    Turn turn(app);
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
    // Every event, the operator's too: what is waiting is taken and dropped, not replayed after.
    loop.exec(QEventLoop::AllEvents);
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace vimago
