#include "camera/messagethread.h"

#include "camera/appexception.h"
#include "camera/debuglog.h"

#include <QDateTime>
#include <QObject>
#include <QSocketNotifier>
#include <QWidget>

#include <cerrno>
#include <condition_variable>
#include <sys/eventfd.h>
#include <unistd.h>

namespace vimago {

// What the worker hands to the main thread. Shared with the receiving object, which may
// outlive the thread object while a box is still open.
struct MainThreadCallState {
    std::mutex lock;
    std::condition_variable changed;
    std::function<void()> job;  // waiting to be run
    bool running = false;
    bool closed = false;        // the thread object is going: nothing more is run
    unsigned long finished = 0; // jobs run to their end
    std::exception_ptr error;   // of the last finished job
};

// Lives on the main thread. The worker only bumps an event counter, which the main thread's
// event loop watches; the job itself passes through the shared state under its lock. So no
// Qt object is ever made or touched on the worker.
class MainThreadCaller : public QObject {
public:
    explicit MainThreadCaller(std::shared_ptr<MainThreadCallState> state)
        : m_state(std::move(state)), m_wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
        if (m_wake < 0)
            throw std::runtime_error("The message thread's wake-up cannot be made");
        m_notifier = new QSocketNotifier(m_wake, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &MainThreadCaller::runPending);
    }
    ~MainThreadCaller() override
    {
        delete m_notifier;
        ::close(m_wake);
    }

    bool running() const
    {
        std::lock_guard<std::mutex> guard(m_state->lock);
        return m_state->running;
    }

    // Worker: asks the main thread to run the job waiting in the shared state.
    bool post() const
    {
        const uint64_t one = 1;
        ssize_t n;
        do {
            n = ::write(m_wake, &one, sizeof one);
        } while (n < 0 && errno == EINTR);
        return n == ssize_t(sizeof one);
    }

private:
    void runPending()
    {
        uint64_t count = 0;
        while (::read(m_wake, &count, sizeof count) < 0 && errno == EINTR) {
        }
        std::function<void()> job;
        {
            std::lock_guard<std::mutex> guard(m_state->lock);
            if (m_state->closed || !m_state->job)
                return;
            job.swap(m_state->job);
            m_state->running = true;
        }
        std::exception_ptr error;
        try {
            job();
        } catch (...) {
            error = std::current_exception();
        }
        job = nullptr;
        {
            std::lock_guard<std::mutex> guard(m_state->lock);
            m_state->running = false;
            m_state->error = error;
            ++m_state->finished;
        }
        m_state->changed.notify_all();
    }

    std::shared_ptr<MainThreadCallState> m_state;
    int m_wake;
    QSocketNotifier* m_notifier = nullptr;
};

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
      m_calls(std::make_shared<MainThreadCallState>()),
      m_caller(new MainThreadCaller(m_calls))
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
        m_calls->job = nullptr;
    }
    m_calls->changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    // Destroyed from inside a box it is showing: the receiver goes once the box is closed.
    if (m_caller->running())
        m_caller->deleteLater();
    else
        delete m_caller;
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
    unsigned long ticket = 0;
    {
        std::lock_guard<std::mutex> guard(m_calls->lock);
        if (m_calls->closed)
            return false;
        m_calls->job = std::move(job);
        m_calls->error = nullptr;
        ticket = m_calls->finished + 1;
    }
    if (!m_caller->post())
        throw std::runtime_error("The main thread cannot be reached");
    std::exception_ptr error;
    {
        std::unique_lock<std::mutex> lock(m_calls->lock);
        m_calls->changed.wait(lock, [&] { return m_calls->closed || m_calls->finished >= ticket; });
        if (m_calls->finished < ticket)
            return false;
        error = m_calls->error;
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
