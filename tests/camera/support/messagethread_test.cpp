/*
 * Tests TMessageThread, a worker that takes queued messages and has each shown as a box on the
 * main thread, one at a time, with a one-second pause between them. The worker pauses through a
 * VirtualSleeper, so time is virtual: runUntil runs the main thread's events and ends each worker
 * pause at once, until a condition holds. OperatorMessages records each box and adds a reading
 * time to the virtual clock, so the tests can check the spacing of boxes, whether they nest and
 * which thread showed them. Further tests cover how messageBoxStyle reads flags, ending with
 * entries still queued, a box that fails, senders on several threads, and real modal QMessageBox
 * windows.
 */
#include "camera/support/appexception.h"
#include "camera/support/debuglog.h"
#include "camera/support/messagethread.h"

#include <QCoreApplication>
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

using namespace vimago;

namespace {

// Virtual time: a pause ends when the test moves the clock past it.
class VirtualSleeper : public Sleeper {
public:
    // Records the length, publishes the deadline and the count of sleepers for finishPause, then
    // blocks until the virtual clock reaches the deadline or wake has been called. Worked: at now
    // 3000, sleep(1000) returns once now is 4000 or more.
    void sleep(std::chrono::milliseconds d) override
    {
        std::unique_lock<std::mutex> lock(m_lock);
        durations.push_back(d.count());
        const qint64 until = m_now + d.count();
        m_until = until;
        ++m_sleeping;
        m_changed.notify_all();
        // m_awake is never reset, so after one wake every later sleep returns at once.
        m_changed.wait(lock, [&] { return m_awake || m_now >= until; });
        --m_sleeping;
        m_changed.notify_all();
    }
    void wake() override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_awake = true;
        m_changed.notify_all();
    }
    qint64 now() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_now;
    }
    void advance(qint64 ms)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_now += ms;
        m_changed.notify_all();
    }
    // Moves the clock to the end of the worker's pause when it is in one.
    bool finishPause()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_sleeping == 0)
            return false;
        // max keeps the clock from going back when advance has already moved it past the deadline,
        // for example by a box's reading time.
        m_now = std::max(m_now, m_until);
        m_changed.notify_all();
        return true;
    }
    int pauses() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return int(durations.size());
    }
    // Public for the tests, which read it directly only after the worker has finished; pauses()
    // reads it under the lock.
    std::vector<qint64> durations;  // guarded by m_lock

private:
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    qint64 m_now = 0;
    qint64 m_until = 0;
    // The number of threads now inside sleep; finishPause moves the clock only when it is above
    // zero.
    int m_sleeping = 0;
    bool m_awake = false;
};

// Boxes as the operator sees them: on screen from `shownAt` until `closedAt` in virtual time.
class OperatorMessages : public RecordingMessages {
public:
    // Each box holds the virtual clock for readingTime ms, 2500 unless given, as if the operator
    // read it before closing.
    explicit OperatorMessages(VirtualSleeper& clock, qint64 readingTime = 2500)
        : m_clock(clock), m_reading(readingTime)
    {
    }
    struct Timing {
        qint64 shownAt;
        qint64 closedAt;
        bool onMainThread;
    };
    std::vector<Timing> timings;
    int open = 0;
    // The highest number of boxes open at once; 1 means that no box was ever shown while another
    // was open.
    int mostOpen = 0;
    // Called before anything is counted or recorded, so a box whose call throws leaves no trace.
    std::function<void(const QString& text)> failOn;

    MsgResult show(MsgKind kind, const QString& title, const QString& text,
                   MsgButtons buttons) override
    {
        if (failOn)
            failOn(text);
        mostOpen = std::max(mostOpen, ++open);
        const qint64 at = m_clock.now();
        const MsgResult r = RecordingMessages::show(kind, title, text, buttons);
        // Advancing while the box is counted as open gives closedAt = shownAt + reading time,
        // against which the worker's next pause is measured.
        m_clock.advance(m_reading);
        timings.push_back({at, m_clock.now(),
                           QThread::currentThread() == QCoreApplication::instance()->thread()});
        --open;
        return r;
    }

private:
    VirtualSleeper& m_clock;
    qint64 m_reading;
};

// Runs the main thread's events and the worker's virtual clock until `done` holds.
bool runUntil(VirtualSleeper& clock, const std::function<bool()>& done)
{
    QElapsedTimer guard;
    guard.start();
    // A real-time limit of 120 s makes a stuck worker fail the test instead of hanging it.
    while (guard.elapsed() < 120000) {
        QCoreApplication::processEvents();
        if (done())
            return true;
        // Ends the worker's current pause at once. If the worker is not paused, the main thread
        // yields so that it can run.
        if (!clock.finishPause())
            std::this_thread::yield();
    }
    return false;
}

MessageQueueElementType cameraEvent(const QString& text, const QString& caption)
{
    MessageQueueElementType e;
    e.text = text;
    e.caption = caption;
    // The tests expect these flags to give a Warning box with an Ok button.
    e.flags = kCameraEventBoxFlags;
    return e;
}

struct MessageThreadFixture : ::testing::Test {
    VirtualSleeper clock;
    // Declared after clock, so it is built after the clock it uses. The service is declared last,
    // so it is destroyed first and removes the boxes before they go away.
    OperatorMessages boxes{clock};
    ScopedMessageService service{&boxes};
};

}  // namespace

TEST(MessageBoxStyle, FlagsGiveIconAndButtons)
{
    const struct {
        int32_t flags;
        MsgKind kind;
        MsgButtons buttons;
    } cases[] = {
        {48, MsgKind::Warning, MsgButtons::Ok},
        {0, MsgKind::Plain, MsgButtons::Ok},
        {0x10, MsgKind::Error, MsgButtons::Ok},
        {0x21, MsgKind::Confirmation, MsgButtons::OkCancel},
        {0x43, MsgKind::Information, MsgButtons::YesNoCancel},
        {0x24, MsgKind::Confirmation, MsgButtons::YesNo},
        {0x124, MsgKind::Confirmation, MsgButtons::YesNoDefaultNo},
        {0x32, MsgKind::Warning, MsgButtons::Ok},
        {0x70, MsgKind::Plain, MsgButtons::Ok},
    };
    for (const auto& c : cases) {
        const MessageBoxStyle s = messageBoxStyle(c.flags);
        EXPECT_EQ(s.kind, c.kind) << c.flags;
        EXPECT_EQ(s.buttons, c.buttons) << c.flags;
    }
}

TEST_F(MessageThreadFixture, QueuedBoxesFollowOneAnotherASecondApart)
{
    {
        // The thread lives only in this block, so its destructor has run before the boxes are
        // checked.
        TMessageThread paced(nullptr, &clock);
        paced.AddMessage(cameraEvent(QStringLiteral("Camera event-Battery level weak"),
                                     QStringLiteral("Camera warning event")));
        paced.AddMessage(cameraEvent(QStringLiteral("Camera event-Capture error"),
                                     QStringLiteral("Camera shutdown event")));
        // An empty caption is still shown, with the text unchanged.
        paced.AddMessage(cameraEvent(QStringLiteral("Camera event-"), QString()));
        ASSERT_TRUE(runUntil(clock, [&] { return boxes.timings.size() == 3; }));
        EXPECT_EQ(paced.queuedCount(), 0);
    }
    ASSERT_EQ(boxes.shown.size(), 3u);
    EXPECT_EQ(boxes.texts(), QStringList({QStringLiteral("Camera event-Battery level weak"),
                                          QStringLiteral("Camera event-Capture error"),
                                          QStringLiteral("Camera event-")}));
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Camera warning event"));
    EXPECT_EQ(boxes.shown[1].title, QStringLiteral("Camera shutdown event"));
    for (const auto& s : boxes.shown) {
        EXPECT_EQ(s.kind, MsgKind::Warning);
        EXPECT_EQ(s.buttons, MsgButtons::Ok);
    }
    EXPECT_EQ(boxes.mostOpen, 1);
    for (size_t i = 0; i < boxes.timings.size(); ++i) {
        EXPECT_TRUE(boxes.timings[i].onMainThread) << i;
        if (i > 0) {
            // Worked: a box shown at 0 closes at 2500, so the next may appear no sooner than 3500,
            // because the one-second pause starts only after the close.
            EXPECT_GE(boxes.timings[i].shownAt, boxes.timings[i - 1].closedAt + 1000) << i;
        }
    }
}

TEST_F(MessageThreadFixture, IdleWorkerLooksOnceASecondAndShowsNothing)
{
    TMessageThread thread(nullptr, &clock);
    // With nothing queued, the worker is left to make ten pauses.
    ASSERT_TRUE(runUntil(clock, [&] { return clock.pauses() >= 10; }));
    EXPECT_TRUE(boxes.shown.empty());
    // finishPause ended each pause at its deadline, so ten one-second pauses bring the clock to at
    // least 9000.
    EXPECT_GE(clock.now(), 9000);
    thread.Terminate();
    ASSERT_TRUE(runUntil(clock, [&] { return thread.Finished(); }));
    for (qint64 d : clock.durations)
        EXPECT_EQ(d, 1000);
    // Worked: at now 10000, no more than 11 pauses may have been taken. This rules out extra or
    // shorter looks at the queue.
    EXPECT_LE(qint64(clock.durations.size()), clock.now() / 1000 + 1);
}

TEST_F(MessageThreadFixture, EndingDropsWhatWasNotShownYet)
{
    {
        TMessageThread thread(nullptr, &clock);
        thread.AddMessage(cameraEvent(QStringLiteral("first"), QString()));
        thread.AddMessage(cameraEvent(QStringLiteral("second"), QString()));
        // The worker takes the first entry and hands it to the main thread, which does not
        // run its events: the destructor must not wait for a box that cannot come.
        QElapsedTimer guard;
        guard.start();
        // Only the worker's clock is moved, and no events run. The loop ends when the worker has
        // taken the first entry, which lowers the count to 1.
        while (thread.queuedCount() == 2 && guard.elapsed() < 120000) {
            clock.finishPause();
            std::this_thread::yield();
        }
        ASSERT_EQ(thread.queuedCount(), 1);
    }
    // The events posted for the first entry run only now, after the thread object is gone, and
    // must show nothing.
    QCoreApplication::processEvents();
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(MessageThreadFixture, FailingBoxEndsTheWorkerWithAnErrorReport)
{
    QTemporaryDir dir;
    TDebugLog log([] { return QDateTime(QDate(2026, 12, 15), QTime(20, 30, 5)); });
    ASSERT_TRUE(log.open(true, dir.filePath(QStringLiteral("log.txt"))));
    log.setShortDateFormat(QStringLiteral("yyyy-MM-dd"));
    log.setLongTimeFormat(QStringLiteral("HH:mm:ss"));
    boxes.failOn = [](const QString& text) {
        if (text == QStringLiteral("broken"))
            throw std::runtime_error("The box could not be shown");
    };
    // A window holding the mouse loses it to the error box.
    QWidget holder;
    holder.show();
    // The grab is held before the worker starts; the error box is expected to release it.
    holder.grabMouse();
    ASSERT_EQ(QWidget::mouseGrabber(), &holder);
    TMessageThread thread(&log, &clock);
    thread.AddMessage(cameraEvent(QStringLiteral("broken"), QString()));
    // The failing box ends the worker by itself; nobody calls Terminate.
    ASSERT_TRUE(runUntil(clock, [&] { return thread.Finished(); }));
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, MsgKind::Error);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("The box could not be shown"));
    EXPECT_TRUE(boxes.timings[0].onMainThread);
    QFile f(dir.filePath(QStringLiteral("log.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The report is a single log line: "Exception:", the exception text, then "Time=" with the
    // same clock's moment in compact digits.
    EXPECT_EQ(f.readAll(), QByteArray("2026-12-15 20:30:05:Exception:The box could not be shown "
                                      "Time=261215203005\r\n"));

    // Later entries stay in the queue unshown.
    thread.AddMessage(cameraEvent(QStringLiteral("later"), QString()));
    // Moving the clock and running events shows that the finished worker takes nothing more from
    // the queue.
    clock.advance(5000);
    QCoreApplication::processEvents();
    EXPECT_EQ(thread.queuedCount(), 1);
    EXPECT_EQ(boxes.shown.size(), 1u);
}

TEST_F(MessageThreadFixture, SilentAbortEndsTheWorkerWithoutAReport)
{
    // Every box throws ESilentAbort before it is recorded, so an empty list also shows that no
    // error box followed.
    boxes.failOn = [](const QString&) { throw ESilentAbort(); };
    TMessageThread thread(nullptr, &clock);
    thread.AddMessage(cameraEvent(QStringLiteral("x"), QString()));
    ASSERT_TRUE(runUntil(clock, [&] { return thread.Finished(); }));
    // Runs whatever the worker posted, so a report, had there been one, would be in the list.
    QCoreApplication::processEvents();
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(MessageThreadFixture, MessagesMayComeFromAnyThread)
{
    TMessageThread thread(nullptr, &clock);
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t) {
        // Four threads add five messages each at the same time, while the worker may already be
        // taking entries.
        senders.emplace_back([&thread, t] {
            for (int i = 0; i < 5; ++i)
                thread.AddMessage(cameraEvent(QStringLiteral("%1-%2").arg(t).arg(i), QString()));
        });
    }
    for (auto& s : senders)
        s.join();
    ASSERT_TRUE(runUntil(clock, [&] { return boxes.shown.size() == 20; }));
    // Even with concurrent senders, no box was ever opened while another was still open.
    EXPECT_EQ(boxes.mostOpen, 1);
    // Each sender's messages keep their order.
    for (int t = 0; t < 4; ++t) {
        int next = 0;
        for (const QString& text : boxes.texts()) {
            // Only one sender's texts are kept by their "t-" prefix. How the senders interleave is
            // not fixed; only the order within each sender is.
            if (text.startsWith(QString::number(t) + QLatin1Char('-'))) {
                EXPECT_EQ(text, QStringLiteral("%1-%2").arg(t).arg(next++));
            }
        }
        EXPECT_EQ(next, 5);
    }
}

namespace {

// Real modal boxes, closed by a main-thread timer that finds them as the operator would.
class WidgetBoxes : public MessageService {
public:
    MsgResult show(MsgKind, const QString& title, const QString& text, MsgButtons) override
    {
        // exec runs a nested event loop, so the main thread's timers keep firing while the box
        // waits.
        QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok);
        box.setObjectName(QStringLiteral("warningBox"));
        box.exec();
        return MsgResult::Ok;
    }
    std::optional<QString> input(const QString&, const QString&, const QString&, bool) override
    {
        return std::nullopt;
    }
};

}  // namespace

TEST(MessageThreadWindow, BoxIsAModalWindowOfTheMainThread)
{
    VirtualSleeper clock;
    WidgetBoxes boxes;
    ScopedMessageService service(&boxes);
    QStringList closed;
    int ticksWhileOpen = 0;
    QTimer operatorHand;
    QObject::connect(&operatorHand, &QTimer::timeout, [&] {
        // Finds the box the way the operator meets it: as the active modal window opened by exec.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // The main thread goes on working while the box waits for the operator.
        if (++ticksWhileOpen % 3 != 0)
            return;
        closed << box->windowTitle() + QLatin1Char('|') + box->text();
        // Clicking Ok ends the box's exec, and show returns on the main thread.
        box->button(QMessageBox::Ok)->click();
    });
    operatorHand.start(1);
    TMessageThread thread(nullptr, &clock);
    thread.AddMessage(cameraEvent(QStringLiteral("Camera event-Dial changed"),
                                  QStringLiteral("Camera warning event")));
    thread.AddMessage(cameraEvent(QStringLiteral("Camera event-CF gate opened"),
                                  QStringLiteral("Camera warning event")));
    ASSERT_TRUE(runUntil(clock, [&] { return closed.size() == 2; }));
    EXPECT_EQ(closed, QStringList({QStringLiteral("Camera warning event|Camera event-Dial changed"),
                                   QStringLiteral("Camera warning event|Camera event-CF gate opened")}));
    EXPECT_GE(ticksWhileOpen, 6);
}

// The thread object goes while its box is open in the box's own event loop (a main-window
// close, for example): the box closes normally afterwards and nothing freed is touched, which
// AddressSanitizer checks in its build.
TEST(MessageThreadWindow, DestroyedWhileItsBoxIsOpenLeavesTheBoxToCloseSafely)
{
    VirtualSleeper clock;
    WidgetBoxes boxes;
    ScopedMessageService service(&boxes);
    // Held in a unique_ptr so that the timer can destroy the thread from inside the box's own
    // event loop.
    auto thread = std::make_unique<TMessageThread>(nullptr, &clock);
    bool destroyedWhileOpen = false;
    QStringList closed;
    QTimer operatorHand;
    QObject::connect(&operatorHand, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // On the first tick with the box open, a message is queued and then the thread is
        // destroyed while its show is still inside exec. The return leaves the box open for a
        // later tick.
        if (thread) {
            thread->AddMessage(cameraEvent(QStringLiteral("never shown"), QStringLiteral("-")));
            thread.reset();
            destroyedWhileOpen = true;
            return;
        }
        // Once the thread is gone, the next tick closes the box.
        closed << box->text();
        box->button(QMessageBox::Ok)->click();
    });
    operatorHand.start(1);
    thread->AddMessage(cameraEvent(QStringLiteral("Camera event-Dial changed"),
                                   QStringLiteral("Camera warning event")));
    // Waits until the box has been closed and no modal window remains.
    ASSERT_TRUE(runUntil(clock, [&] { return !closed.isEmpty() && !QApplication::activeModalWidget(); }));
    // Whatever the loop still holds runs now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(destroyedWhileOpen);
    // Only the first box appeared; the message queued just before the destruction was never shown.
    EXPECT_EQ(closed, QStringList(QStringLiteral("Camera event-Dial changed")));
}
