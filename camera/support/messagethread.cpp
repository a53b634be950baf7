#include "camera/support/messagethread.h"

#include "camera/support/appexception.h"
#include "camera/support/debuglog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QWidget>

#include <condition_variable>
#include <utility>

namespace vimago {

// Shared by the thread object and the calls it queued on the main thread, which may still be
// waiting or running (a box open in a nested event loop) after the thread object is gone.
struct MainThreadCallState {
    std::mutex lock;
    std::condition_variable changed;
    bool closed = false;  // the thread object is going: nothing more is run or awaited
};

namespace {

// One job on its way to the main thread and its outcome.
struct MainThreadCall {
    bool finished = false;
    std::exception_ptr error;
};

// Queues `call` to the application object. A function of its own, not inlined, so that the
// thread sanitizer's reports of Qt's event queue, which the call passes through under Qt's own
// lock, name runOnMainThread (tests/tsan.supp).
template <typename Call>
[[gnu::noinline]] bool queueToApplication(QCoreApplication* app, Call&& call)
{
    return QMetaObject::invokeMethod(app, std::forward<Call>(call), Qt::QueuedConnection);
}

}  // namespace

MessageBoxStyle messageBoxStyle(int32_t flags)
{
    MessageBoxStyle style{MsgKind::Plain, MsgButtons::Ok};
    switch (flags & 0xF0) {
    case 0x10:
        style.kind = MsgKind::Error;
        break;
    case 0x20:
        style.kind = MsgKind::Confirmation;
        break;
    case 0x30:
        style.kind = MsgKind::Warning;
        break;
    case 0x40:
        style.kind = MsgKind::Information;
        break;
    default:
        break;
    }
    const bool secondIsDefault = (flags & 0xF00) == 0x100;
    switch (flags & 0x0F) {
    case 1:
        style.buttons = MsgButtons::OkCancel;
        break;
    case 3:
        style.buttons = MsgButtons::YesNoCancel;
        break;
    case 4:
        style.buttons = secondIsDefault ? MsgButtons::YesNoDefaultNo : MsgButtons::YesNo;
        break;
    default:
        break;
    }
    return style;
}

TMessageThread::TMessageThread(TDebugLog* log, Sleeper* sleeper)
    : m_log(log),
      m_ownSleeper(sleeper ? nullptr : std::make_unique<SystemSleeper>()),
      m_sleeper(sleeper ? sleeper : m_ownSleeper.get()),
      m_calls(std::make_shared<MainThreadCallState>())
{
    // The queue and everything above exist before the worker starts.
    m_thread = std::thread([this] { Execute(); });
}

TMessageThread::~TMessageThread()
{
    Terminate();
    {
        std::lock_guard<std::mutex> guard(m_calls->lock);
        m_calls->closed = true;
    }
    m_calls->changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    // A queued call still to come finds the state closed; one running (destroyed from inside
    // its box) holds the state itself, so nothing it touches afterwards goes with this object.
}

void TMessageThread::AddMessage(const MessageQueueElementType& element)
{
    MessageQueueElementType entry;
    entry.text = element.text;
    entry.caption = element.caption;
    entry.flags = element.flags;
    std::lock_guard<std::mutex> guard(m_queueLock);
    m_queue.push_back(std::move(entry));
}

void TMessageThread::Terminate()
{
    m_terminated.store(true);
    m_sleeper->wake();
}

int TMessageThread::queuedCount() const
{
    std::lock_guard<std::mutex> guard(m_queueLock);
    return int(m_queue.size());
}

std::optional<MessageQueueElementType> TMessageThread::takeOldest()
{
    std::lock_guard<std::mutex> guard(m_queueLock);
    if (m_queue.empty())
        return std::nullopt;
    MessageQueueElementType e = std::move(m_queue.front());
    m_queue.pop_front();
    return e;
}

bool TMessageThread::runOnMainThread(std::function<void()> job)
{
    QCoreApplication* app = QCoreApplication::instance();
    const std::shared_ptr<MainThreadCallState> state = m_calls;
    const auto call = std::make_shared<MainThreadCall>();
    {
        std::lock_guard<std::mutex> guard(state->lock);
        if (state->closed)
            return false;
    }
    // Queued to the application object, which outlives every box: the call holds all it uses.
    const bool queued = app && queueToApplication(
        app,
        [state, call, job = std::move(job)] {
            {
                std::lock_guard<std::mutex> guard(state->lock);
                if (state->closed)
                    return;
            }
            std::exception_ptr error;
            try {
                job();
            } catch (...) {
                error = std::current_exception();
            }
            {
                std::lock_guard<std::mutex> guard(state->lock);
                call->finished = true;
                call->error = error;
            }
            state->changed.notify_all();
        });
    if (!queued)
        throw std::runtime_error("The main thread cannot be reached");
    std::exception_ptr error;
    {
        std::unique_lock<std::mutex> lock(state->lock);
        state->changed.wait(lock, [&] { return state->closed || call->finished; });
        if (!call->finished)
            return false;
        error = call->error;
    }
    if (error)
        std::rethrow_exception(error);
    return true;
}

void TMessageThread::Execute()
{
    try {
        while (!m_terminated.load()) {
            if (std::optional<MessageQueueElementType> entry = takeOldest()) {
                runOnMainThread([entry = std::move(*entry)] {
                    const MessageBoxStyle style = messageBoxStyle(entry.flags);
                    messages().show(style.kind, entry.caption, entry.text, style.buttons);
                });
            }
            m_sleeper->sleep(kPause);
        }
    } catch (...) {
        HandleException(std::current_exception());
    }
    m_finished.store(true);
}

void TMessageThread::HandleException(std::exception_ptr error)
{
    m_exception = std::move(error);
    if (!isSilentAbort(m_exception)) {
        try {
            runOnMainThread([this] { ShowThreadException(); });
        } catch (...) {
            // The report failed as well; the worker ends all the same.
        }
    }
    m_exception = nullptr;
}

void TMessageThread::ShowThreadException()
{
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    const QString message = exceptionMessage(m_exception);
    if (m_log) {
        m_log->WriteDebugLog(QLatin1String("Exception:") + message + QLatin1String(" Time=") +
                             m_log->now().toString(QStringLiteral("yyMMddHHmmss")));
    }
    showStandardErrorBox(message);
}

}  // namespace vimago
