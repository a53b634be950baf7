#include "camera/support/messagethread.h"

#include "camera/support/appexception.h"
#include "camera/support/debuglog.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QDateTime>
#include <QWidget>

#include <cerrno>
#include <condition_variable>
#include <system_error>

#include <sys/eventfd.h>
#include <unistd.h>
#include <utility>

namespace vimago {

namespace {

// One job on its way to the main thread and its outcome.
struct MainThreadCall {
    std::function<void()> job;
    bool finished = false;
    std::exception_ptr error;
};

}  // namespace

// Shared by the thread object and the calls it handed to the main thread, which may still be
// waiting or running (a box open in a nested event loop) after the thread object is gone. The
// job passes under this lock; Qt's queue carries only a knock on the door, so nothing of ours
// crosses between the threads under Qt's own lock, which the thread sanitizer cannot see.
struct MainThreadCallState {
    std::mutex lock;
    std::condition_variable changed;
    bool closed = false;  // the thread object is going: nothing more is run or awaited
    std::deque<std::shared_ptr<MainThreadCall>> waiting;
};

namespace {

// Lives on the main thread: a knock on its event counter wakes the main thread's event loop,
// which runs the calls that wait. The worker touches nothing of Qt's for it (a posted event
// would pass through Qt's queue under Qt's own lock).
class MainThreadDoor : public QObject {
public:
    explicit MainThreadDoor(std::shared_ptr<MainThreadCallState> state)
        : m_state(std::move(state)), m_knocks(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
    {
        if (m_knocks < 0)
            throw std::system_error(errno, std::generic_category(), "eventfd");
        auto* heard = new QSocketNotifier(m_knocks, QSocketNotifier::Read, this);
        connect(heard, &QSocketNotifier::activated, this, [this] {
            uint64_t knocks = 0;
            while (::read(m_knocks, &knocks, sizeof knocks) < 0 && errno == EINTR) {
            }
            open();
        });
    }
    ~MainThreadDoor() override { ::close(m_knocks); }

    // Any thread.
    void knock() const
    {
        const uint64_t one = 1;
        while (::write(m_knocks, &one, sizeof one) < 0 && errno == EINTR) {
        }
    }

private:
    void open()
    {
        const std::shared_ptr<MainThreadCallState> state = m_state;
        for (;;) {
            std::shared_ptr<MainThreadCall> call;
            {
                std::lock_guard<std::mutex> guard(state->lock);
                if (state->closed || state->waiting.empty())
                    return;
                call = std::move(state->waiting.front());
                state->waiting.pop_front();
            }
            std::exception_ptr error;
            try {
                call->job();
            } catch (...) {
                error = std::current_exception();
            }
            // What the job holds (the box's texts, shared with what the box kept) goes here,
            // on the thread that used it last.
            call->job = nullptr;
            {
                std::lock_guard<std::mutex> guard(state->lock);
                call->finished = true;
                call->error = error;
            }
            state->changed.notify_all();
        }
    }

    std::shared_ptr<MainThreadCallState> m_state;
    const int m_knocks;
};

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
      m_calls(std::make_shared<MainThreadCallState>()),
      m_door(std::make_unique<MainThreadDoor>(m_calls))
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
    // its box) holds the state itself, so nothing it touches afterwards goes with this object,
    // and the door it came through goes only once that box is done.
    m_door.release()->deleteLater();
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
    const std::shared_ptr<MainThreadCallState> state = m_calls;
    const auto call = std::make_shared<MainThreadCall>();
    call->job = std::move(job);
    {
        std::lock_guard<std::mutex> guard(state->lock);
        if (state->closed)
            return false;
        state->waiting.push_back(call);
    }
    if (!QCoreApplication::instance())
        throw std::runtime_error("The main thread cannot be reached");
    static_cast<const MainThreadDoor*>(m_door.get())->knock();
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
