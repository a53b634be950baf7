/*
 * Tests TDebugLog, which writes each message to a file as a timestamped line ending in CR LF. The
 * fixture gives the log a fixed clock and fixed date and time formats, so every line starts with
 * the prefix that `line` builds, and it keeps the file in a temporary folder. The tests cover a
 * log that is switched off, a file that cannot be opened, lines reaching the file at once, the
 * size at which an old file is started anew instead of appended to, a line cut short by a kill, a
 * write the disk has no room for, and the start lines with the version and system data.
 */
#include "camera/support/debuglog.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace vimago;
using vimago::test::readFile;
using vimago::test::writeFile;

namespace {

// The one moment the log's clock ever returns; with the fixture's formats it gives the prefix that
// `line` writes.
const QDateTime kNow(QDate(2026, 12, 15), QTime(20, 30, 5));

struct LogFixture : ::testing::Test {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("log.txt"));
    // The log asks this function for the time of each line, so every line gets the same stamp.
    TDebugLog log{[] { return kNow; }};

    LogFixture()
    {
        // The formats are set before any open, so that every line written matches `line`.
        log.setShortDateFormat(QStringLiteral("yyyy-MM-dd"));
        log.setLongTimeFormat(QStringLiteral("HH:mm:ss"));
    }
};

QByteArray line(const QByteArray& message)
{
    // The prefix is the short date, a space, the long time and a colon. The message is taken as
    // raw bytes, so a test can build the line in whichever encoding it expects.
    return "2026-12-15 20:30:05:" + message + "\r\n";
}

}  // namespace

TEST_F(LogFixture, LogFileIsInTheProgramFolder)
{
    vimago::test::ProgramFolder folder;
    EXPECT_EQ(TDebugLog::GetLogFileName(), folder.file(QStringLiteral("log.txt")));
}

TEST_F(LogFixture, SwitchOffCreatesNothingAndWritesNothing)
{
    // open(false) still succeeds, but the log stays closed: no file is created and every later
    // write is dropped.
    ASSERT_TRUE(log.open(false, path));
    log.WriteDebugLog(QStringLiteral("never"));
    log.writeStartLines(QStringLiteral("1.60.0 Build:0"), queryOsVersion());
    EXPECT_FALSE(log.isOpen());
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(LogFixture, LinesAreTimeColonMessageCrLfAndOfAnyLength)
{
    ASSERT_TRUE(log.open(true, path));
    // 600 extra characters check that a line is never cut to some length.
    const QString longMessage = QStringLiteral("Remote callback event=") + QString(600, QLatin1Char('x'));
    log.WriteDebugLog(QStringLiteral("Camera connected"));
    log.WriteDebugLog(longMessage);
    // For this text the expected bytes are its UTF-8 form; the ASCII lines have the same bytes in
    // Latin-1.
    log.WriteDebugLog(QStringLiteral("Zdjęcie"));
    // Each line is in the file at once, before the log is closed.
    EXPECT_EQ(readFile(path), line("Camera connected") + line(longMessage.toLatin1()) +
                                  line(QStringLiteral("Zdjęcie").toUtf8()));
    EXPECT_TRUE(log.lastWriteError().isEmpty());
}

TEST_F(LogFixture, BigLogIsStartedAnewOthersAreAppendedTo)
{
    const struct {
        qint64 size;
        bool kept;
    } cases[] = {{0, true}, {64999, true}, {65000, true}, {65001, false}, {200000, false}};
    for (const auto& c : cases) {
        const QByteArray old(c.size, 'o');
        writeFile(path, old);
        ASSERT_TRUE(log.open(true, path));
        log.WriteDebugLog(QStringLiteral("next"));
        // Closing between the cases makes the next open look at the file's size again.
        log.close();
        EXPECT_EQ(readFile(path), (c.kept ? old + (old.isEmpty() ? "" : "\r\n") : QByteArray()) +
                                      line("next"))
            << c.size;
    }
}

// A program killed while it wrote a line leaves the line cut; the next start keeps it and ends
// it, so its own lines are whole.
TEST_F(LogFixture, LineCutByAKillIsKeptAndEnded)
{
    const struct {
        QByteArray before;
        QByteArray kept;
    } cases[] = {
        {line("first") + "2026-12-15 20:30:05:Sho", line("first") + "2026-12-15 20:30:05:Sho\r\n"},
        {line("first") + "2026-12-15 20:30:05:Shot\r", line("first") + "2026-12-15 20:30:05:Shot\r\n"},
        {line("first"), line("first")},
    };
    for (const auto& c : cases) {
        writeFile(path, c.before);
        ASSERT_TRUE(log.open(true, path));
        log.WriteDebugLog(QStringLiteral("next"));
        log.close();
        EXPECT_EQ(readFile(path), c.kept + line("next")) << c.before.constData();
    }
}

TEST_F(LogFixture, FileThatCannotBeOpenedIsAnError)
{
    // There are two paths that cannot be opened: a file in a folder that does not exist, and a
    // folder itself.
    for (const QString& bad : {dir.filePath(QStringLiteral("missing/log.txt")), dir.path()}) {
        QString error;
        EXPECT_FALSE(log.open(true, bad, &error));
        // Only the start is checked, because the system's reason may follow the path.
        EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot open the debug log ") + bad))
            << qPrintable(error);
        EXPECT_FALSE(log.isOpen());
    }
}

TEST_F(LogFixture, LineTheDiskHasNoRoomForLeavesEarlierLinesWhole)
{
    ASSERT_TRUE(log.open(true, path));
    log.WriteDebugLog(QStringLiteral("first"));
    log.WriteDebugLog(QStringLiteral("second"));
    const QByteArray before = readFile(path);

    // A file-size limit a few bytes past the end: the next line is only partly written.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit tight = old;
    // Worked: the limit is 10 bytes past the current end, while the next line is a prefix plus 100
    // characters, so only part of it fits.
    tight.rlim_cur = rlim_t(before.size() + 10);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    log.WriteDebugLog(QString(100, QLatin1Char('y')));
    const QString error = log.lastWriteError();
    // The old limit is restored before the checks, so that the following writes and tests run
    // under it.
    setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_FALSE(error.isEmpty());
    // The failed line must leave no partial bytes behind: the file equals what it held before.
    EXPECT_EQ(readFile(path), before);
    log.WriteDebugLog(QStringLiteral("third"));
    // After a failure the log goes on writing normally.
    EXPECT_EQ(readFile(path), before + line("third"));
}

TEST_F(LogFixture, StartLinesNameTheVersionTheTimeAndTheSystem)
{
    OsVersionInfo os;
    os.recordSize = 390;
    os.major = 6;
    os.minor = 1;
    os.build = 55;
    os.additional = QStringLiteral("Linux 6.1.55");
    const struct {
        int platformId;
        QByteArray platformLine;
    } cases[] = {{0, line("Win16 running Win32s")},
                 {1, line("Win32 Windows, probably Win95")},
                 {2, line("WinNT, full 32-bit")},
                 {-1, QByteArray()},
                 {3, QByteArray()}};
    for (const auto& c : cases) {
        QFile::remove(path);
        ASSERT_TRUE(log.open(true, path));
        os.platformId = c.platformId;
        log.writeStartLines(QStringLiteral("1.60.0 Build:0"), os);
        log.close();
        EXPECT_EQ(readFile(path),
                  line("") + line("") + line("Vuvuvi zedavado version 1.60.0 Build:0 started") +
                      line("Date and time=2026-12-15 20:30:05") +
                      line("Size of OS-version text:390") + line("Major OS-version:6") +
                      line("Minor OS-version:1") + line("Build of OS-version:55") +
                      c.platformLine + line("Additional OS data:Linux 6.1.55"))
            << c.platformId;
    }

    // A failed query writes no system lines.
    QFile::remove(path);
    ASSERT_TRUE(log.open(true, path));
    log.LogOSVersion(std::nullopt);
    EXPECT_EQ(readFile(path), QByteArray());
}

TEST(DebugLogVersion, VersionTextHasFourParts)
{
    EXPECT_EQ(GetVersionText(FileVersion{1, 60, 0, 0}), QStringLiteral("1.60.0 Build:0"));
    // Each of the four numbers appears in full, even the highest 16-bit value.
    EXPECT_EQ(GetVersionText(FileVersion{65535, 2, 3, 4711}), QStringLiteral("65535.2.3 Build:4711"));
    EXPECT_EQ(GetVersionText(std::nullopt), QString());
    // The program's own version in this build is expected to read 1.60.0 with build 0.
    EXPECT_EQ(GetVersionText(programFileVersion()), QStringLiteral("1.60.0 Build:0"));

    const auto os = queryOsVersion();
    ASSERT_TRUE(os.has_value());
    EXPECT_GT(os->major, 0u);
    // The test expects a real query on its platform to succeed and to describe a Linux system.
    EXPECT_TRUE(os->additional.startsWith(QStringLiteral("Linux")));
}
