#pragma once
#include "platform/messages.h"
#include "platform/sleeper.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace vimago {

class TDebugLog;
struct MainThreadCallState;

// One queued message box.
struct MessageQueueElementType {
    QString text;
    QString caption;
    int32_t flags = 0;  // message-box style flags
    uint8_t spare = 0;
};

// The flags of the camera's warning and shutdown boxes: warning icon, OK button.
inline constexpr int32_t kCameraEventBoxFlags = 48;

// Message-box style flags as the message service shows them: the icon (0x10 stop, 0x20
// question, 0x30 warning, 0x40 information), the buttons (0 OK, 1 OK/Cancel, 3 Yes/No/Cancel,
// 4 Yes/No; others OK) and 0x100 for the second button as the default.
struct MessageBoxStyle {
    MsgKind kind;
    MsgButtons buttons;
};
MessageBoxStyle messageBoxStyle(int32_t flags);

// The worker that shows the camera's warning boxes without holding up the main thread: one
// box at a time, then a pause of a second, so boxes never come faster than one a second.
// The boxes themselves are shown on the main thread (the thread that creates the object),
// through the message service; the worker waits until each is closed.
class TMessageThread {
public:
    static constexpr std::chrono::milliseconds kPause{1000};

    // Starts running at once. `log` takes the line of an error that ends the worker; `sleeper`
    // replaces the system clock's pause (both are kept by the caller and must outlive this).
    explicit TMessageThread(TDebugLog* log = nullptr, Sleeper* sleeper = nullptr);
    // Requests termination, waits until the worker has finished and frees the queue. A box
    // that was handed to the main thread but is not yet shown is dropped.
    ~TMessageThread();
    TMessageThread(const TMessageThread&) = delete;
    TMessageThread& operator=(const TMessageThread&) = delete;

    // Any thread: a copy of the element goes to the end of the queue. Returns at once.
    void AddMessage(const MessageQueueElementType& element);
    // The worker stops at its next look at the flag: after the box on screen is closed.
    void Terminate();
    bool Finished() const { return m_finished.load(); }
    int queuedCount() const;

    // Main thread, for an error that ended the worker: a log line, then the error box.
    void ShowThreadException();

private:
    void Execute();
    void HandleException(std::exception_ptr error);
    std::optional<MessageQueueElementType> takeOldest();
    // Runs `job` on the main thread and waits for its end; false when the object is being
    // destroyed first. An error of the job is raised here.
    bool runOnMainThread(std::function<void()> job);

    TDebugLog* m_log;
    std::unique_ptr<Sleeper> m_ownSleeper;
    Sleeper* m_sleeper;
    mutable std::mutex m_queueLock;
    std::deque<MessageQueueElementType> m_queue;
    std::exception_ptr m_exception;  // the error being reported; empty outside a report
    std::atomic<bool> m_terminated{false};
    std::atomic<bool> m_finished{false};
    std::shared_ptr<MainThreadCallState> m_calls;
    std::unique_ptr<QObject> m_door;  // the main thread's side of runOnMainThread
    std::thread m_thread;
};

}  // namespace vimago
