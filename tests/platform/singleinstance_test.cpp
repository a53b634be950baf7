/*
 * Tests the pieces that keep one copy of the program running and hand a later start's command line
 * to it. Pure helpers come first: the title and lock name taken from the executable path, the
 * forwarded command line, and the CopyDataMessage encoding with its decode checks. The
 * InstanceLock fixture gives each lock test its own XDG_RUNTIME_DIR, since the lock file is made
 * there under the lock's name, and puts the old value back afterwards. The last test runs a real
 * exchange: a TStWMDataCopy listener on the main thread and ForwardToRunningCopy on a second
 * thread, with events pumped until it returns.
 */
#include "platform/singleinstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace vimago;

namespace {

TEST(SingleInstance, TitleIsTheExecutableNameCutAtItsFirstDot)
{
    struct Row {
        const char* path;
        const char* title;
    };
    const Row rows[] = {
        {"/opt/vimago/Vimago", "Vimago"},
        {"./VIMAGO", "Vimago"},
        {"C:\\Program Files\\Vimago\\Vimago.exe", "Vimago"},
        {"/x/vimago.bin.old", "vimago"},
        {"/x/a", "a"},
    };
    // Covers Windows and POSIX separators and the cut at the first dot ("vimago.bin.old" gives
    // "vimago"); the all-capitals "VIMAGO" comes back as "Vimago".
    for (const Row& row : rows)
        EXPECT_EQ(ApplicationTitle(QLatin1String(row.path)).toStdString(), row.title) << row.path;
    // The lock name is the title behind the "PREVINST:" prefix.
    EXPECT_EQ(InstanceLockName(QStringLiteral("Vimago")), QStringLiteral("PREVINST:Vimago"));
}

TEST(SingleInstance, ForwardedLineIsTheArgumentsJoinedAndCut)
{
    EXPECT_EQ(ForwardedCommandLine({QStringLiteral("/opt/Vimago")}), QStringLiteral("/opt/Vimago"));
    // Arguments are joined by single spaces without quoting, so "a b" cannot be told apart from
    // two arguments.
    EXPECT_EQ(ForwardedCommandLine({QStringLiteral("/opt/Vimago"), QStringLiteral("a b"),
                                    QStringLiteral("c")}),
              QStringLiteral("/opt/Vimago a b c"));
    const QString line =
        ForwardedCommandLine({QStringLiteral("/opt/Vimago"), QString(2000, QLatin1Char('x'))});
    // The 2000 x's push the line past the cap, so it is cut to 1024 characters.
    EXPECT_EQ(line.size(), 1024);

    const CopyDataMessage message = CopyDataMessage::fromText(kCopyDataTag, line);
    EXPECT_EQ(message.dwData, 44975u);
    // cbData counts a terminating NUL: 1024 characters give 1025 bytes.
    EXPECT_EQ(message.cbData(), 1025u);
    EXPECT_EQ(message.data.back(), '\0');
    // An empty text sends no bytes at all, not a lone NUL.
    EXPECT_EQ(CopyDataMessage::fromText(kCopyDataTag, QString()).cbData(), 0u);
}

TEST(SingleInstance, MessagesSurviveTheWireAndRefuseNonsense)
{
    const CopyDataMessage sent = CopyDataMessage::fromText(kCopyDataTag, QStringLiteral("Vimago ż"));
    const QByteArray bytes = sent.encode();
    int used = 0;
    // One byte short is not a message: decode returns nothing and leaves used at 0.
    EXPECT_FALSE(CopyDataMessage::decode(bytes.left(bytes.size() - 1), &used));
    EXPECT_EQ(used, 0);
    // Bytes after a whole message are left alone, and used reports exactly the encoded length.
    const auto received = CopyDataMessage::decode(bytes + "next", &used);
    ASSERT_TRUE(received);
    EXPECT_EQ(used, bytes.size());
    EXPECT_EQ(received->dwData, kCopyDataTag);
    EXPECT_EQ(received->text(), QStringLiteral("Vimago ż"));

    QByteArray huge = CopyDataMessage().encode();
    // With 0x7f written over byte 7 of an empty message's encoding, decode must throw instead of
    // returning a message.
    huge[7] = '\x7f';
    EXPECT_THROW(CopyDataMessage::decode(huge, &used), std::runtime_error);
}

// Each test gets a runtime folder of its own.
class InstanceLock : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_old = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", m_dir.path().toLocal8Bit());
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", m_old); }

    QTemporaryDir m_dir;
    QByteArray m_old;
};

TEST_F(InstanceLock, OnlyTheFirstHolderIsTheFirstInstance)
{
    const QString name = QStringLiteral("PREVINST:Test");
    {
        // A second lock on the same name in the same process is refused, while a different name is
        // independent.
        SingleInstanceLock first(name);
        EXPECT_TRUE(first.firstInstance());
        SingleInstanceLock second(name);
        EXPECT_FALSE(second.firstInstance());
        SingleInstanceLock other(QStringLiteral("PREVINST:Other"));
        EXPECT_TRUE(other.firstInstance());
    }
    // Destroying the holders releases the lock, so the next one is first again.
    SingleInstanceLock afterwards(name);
    EXPECT_TRUE(afterwards.firstInstance());
}

TEST_F(InstanceLock, ProgramsStartedByTheFirstCopyDoNotKeepItsLock)
{
    const QString name = QStringLiteral("PREVINST:Test");
    QProcess child;
    {
        SingleInstanceLock first(name);
        ASSERT_TRUE(first.firstInstance());
        // The child starts while the lock is held and is still running when its holder is
        // destroyed.
        child.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
        ASSERT_TRUE(child.waitForStarted());
    }
    // The designer started from the settings may outlive the program; the next start is
    // still a first one.
    SingleInstanceLock next(name);
    // The lock must be free even though the child is alive, so it did not inherit the lock.
    EXPECT_TRUE(next.firstInstance());
    child.kill();
    child.waitForFinished();
}

TEST_F(InstanceLock, LockThatCannotBeMadeIsAFailureNamingItsFile)
{
    // A folder where the lock file should be: it cannot be opened as one.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("PREVINST:Test.lock")));
    SingleInstanceLock lock(QStringLiteral("PREVINST:Test"));
    EXPECT_FALSE(lock.firstInstance());
    EXPECT_TRUE(lock.failed());
    // The lock file is the lock name plus ".lock" inside the runtime folder, and the error gives
    // that path.
    EXPECT_TRUE(lock.error().contains(QDir(m_dir.path()).filePath(QStringLiteral("PREVINST:Test.lock"))))
        << lock.error().toStdString();

    // A lock held by another copy is no failure.
    SingleInstanceLock first(QStringLiteral("PREVINST:Other"));
    SingleInstanceLock second(QStringLiteral("PREVINST:Other"));
    EXPECT_TRUE(first.firstInstance());
    EXPECT_FALSE(first.failed());
    EXPECT_FALSE(second.firstInstance());
    // Losing to another holder is reported as not first, with failed() false.
    EXPECT_FALSE(second.failed()) << second.error().toStdString();
}

TEST(SingleInstance, TheExecutableIsItsRealFileWhateverItWasStartedAs)
{
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    ASSERT_FALSE(self.isEmpty());
    // Whatever name is passed, the result is the canonical path of the running test binary.
    for (const char* given : {"", "vimago", "/usr/bin/some-link"})
        EXPECT_EQ(RunningExecutableFile(QLatin1String(given)), self) << given;
}

TEST_F(InstanceLock, RunningCopyComesToTheFrontAndTakesTheText)
{
    const QString name = QStringLiteral("PREVINST:Test");
    // With no listener the forward fails once its 200 ms timeout runs out.
    EXPECT_FALSE(ForwardToRunningCopy(name, QStringLiteral("nobody listens"), 200));

    TStWMDataCopy receiver;
    ASSERT_TRUE(receiver.Listen(name));
    QStringList events;
    receiver.OnBringToFront = [&] { events << QStringLiteral("front"); };
    receiver.OnDataReceived = [&](const CopyDataMessage& m) {
        events << QString::number(m.dwData) + QLatin1Char(' ') + QString::number(m.cbData()) +
                      QLatin1Char(' ') + m.text();
    };
    for (const QString& text : {QStringLiteral("/opt/Vimago"), QString()}) {
        std::atomic<int> result{-1};
        // The forward blocks until it is answered, so it runs on its own thread while this thread
        // processes the events that deliver it to the receiver.
        std::thread second([&] { result = ForwardToRunningCopy(name, text) ? 1 : 0; });
        QElapsedTimer clock;
        clock.start();
        // Gives up after 20 seconds so a lost message fails the test instead of hanging it.
        while (result < 0 && clock.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        second.join();
        EXPECT_EQ(result, 1);
    }
    // Each forward brings the window to the front before the data arrives; "/opt/Vimago" is 11
    // characters plus the NUL, hence 12, and the empty text arrives as 0 bytes.
    EXPECT_EQ(events, (QStringList{QStringLiteral("front"), QStringLiteral("44975 12 /opt/Vimago"),
                                   QStringLiteral("front"), QStringLiteral("44975 0 ")}));
}

}  // namespace
