// The capture program's application object, driven by its own event loop: this test program
// has a main of its own, because it needs that object in place of a plain QApplication.
#include "camera/support/appexception.h"
#include "camera/binding/camerrors.h"
#include "platform/messages.h"

#include <QLineEdit>
#include <QMetaObject>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vimago;

namespace {

// One report as the handler received it: the object it was given (null or the window whose event
// failed) and the message text.
struct Caught {
    QObject* sender;
    QString message;
};

// Records what reaches the handler while the fixture lives.
struct ApplicationFixture : ::testing::Test {
    std::vector<Caught> caught;
    RecordingMessages boxes;
    ScopedMessageService service{&boxes};
    // Holds the handler that was in place before the test set its own; the destructor puts it
    // back, so each test leaves the process-wide handler as it found it.
    ApplicationExceptionHandler previous;

    void install()
    {
        // The lambda captures `this`, so the destructor must restore `previous` before `caught`
        // goes away.
        previous = setApplicationExceptionHandler([this](QObject* sender, const QString& m) {
            caught.push_back({sender, m});
        });
    }
    ~ApplicationFixture() override { setApplicationExceptionHandler(previous); }

    // Runs the loop until the calls posted before have run.
    static int runLoop()
    {
        // A zero-delay timer runs after the calls already posted, so exit(7) ends the loop once
        // they have run; the 7 lets a test tell this exit from any other.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(7); });
        return QCoreApplication::exec();
    }
};

// A window whose own event handler fails.
class ThrowingEdit : public QLineEdit {
protected:
    // Throws on every custom event, whether it is delivered directly or through the queue.
    void customEvent(QEvent*) override { throw ECamException(QStringLiteral("Refresh failed")); }
};

}  // namespace

TEST_F(ApplicationFixture, ErrorsOfTimersAndQueuedCallsReachTheHandlerAndTheLoopGoesOn)
{
    install();
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [] {
        throw ECamException(QStringLiteral("Camera not in remote mode"));
    });
    timer.start(0);
    QObject context;
    QMetaObject::invokeMethod(&context, [] { throw std::runtime_error("Queued call failed"); },
                              Qt::QueuedConnection);
    // A thrown int carries no message; the test expects it to reach the handler as "Unknown
    // exception".
    QTimer::singleShot(1, qApp, [] { throw 42; });
    // The exit comes 5 ms after the 0 and 1 ms timers. The expected 7 shows that the loop outlived
    // all three throws.
    QTimer::singleShot(5, qApp, [] { QCoreApplication::exit(7); });
    EXPECT_EQ(QCoreApplication::exec(), 7);

    ASSERT_EQ(caught.size(), 3u);
    QStringList messages;
    for (const Caught& c : caught)
        messages << c.message;
    // The three errors may arrive in any order, so their texts are sorted before the comparison.
    messages.sort();
    EXPECT_EQ(messages, QStringList({QStringLiteral("Camera not in remote mode"),
                                     QStringLiteral("Queued call failed"),
                                     QStringLiteral("Unknown exception")}));
    // While a handler is set, no message box is shown.
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ApplicationFixture, ErrorOfAWindowsEventNamesTheWindow)
{
    install();
    ThrowingEdit edit;
    edit.show();
    QEvent refresh(QEvent::User);
    // The direct delivery's throw is caught and reported, and sendEvent is expected to return
    // false. The posted copy is reported from the loop, so there are two reports and both must
    // name the edit.
    EXPECT_FALSE(QApplication::sendEvent(&edit, &refresh));
    QApplication::postEvent(&edit, new QEvent(QEvent::User));
    EXPECT_EQ(runLoop(), 7);
    ASSERT_EQ(caught.size(), 2u);
    for (const Caught& c : caught) {
        EXPECT_EQ(c.sender, &edit);
        EXPECT_EQ(c.message, QStringLiteral("Refresh failed"));
    }
}

TEST_F(ApplicationFixture, SilentAbortIsDropped)
{
    install();
    QTimer::singleShot(0, qApp, [] { throw ESilentAbort(); });
    EXPECT_EQ(runLoop(), 7);
    EXPECT_TRUE(caught.empty());
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ApplicationFixture, WithoutAHandlerTheStandardErrorBoxIsShown)
{
    // An empty handler removes the current one. The old one is still kept for the destructor to
    // restore.
    previous = setApplicationExceptionHandler({});
    QTimer::singleShot(0, qApp, [] { throw EInOutError(QStringLiteral("Disk full")); });
    EXPECT_EQ(runLoop(), 7);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, MsgKind::Error);
    EXPECT_EQ(boxes.shown[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Disk full"));
}

TEST_F(ApplicationFixture, HandlerThatFailsItselfDoesNotEndTheProgram)
{
    previous = setApplicationExceptionHandler(
        [](QObject*, const QString&) { throw std::runtime_error("handler failed"); });
    QTimer::singleShot(0, qApp, [] { throw std::runtime_error("first"); });
    // Only the exit code is checked: the handler's own throw must not escape the loop.
    EXPECT_EQ(runLoop(), 7);
}

int main(int argc, char** argv)
{
    // Widgets need a display platform; "offscreen" is used unless the environment already names
    // one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    // Built after InitGoogleTest has taken its own flags out of argv. It must exist before the
    // tests run, because they call exec on it.
    VimagoApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
