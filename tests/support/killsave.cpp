/*
 * Drives the vimago_writer_driver tool through its "prepare", "once" and "serve" commands to check
 * that a writer's saves survive being interrupted. In "serve" mode the driver takes a "go" line on
 * its standard input for each child it forks. It then reports "started <pid>", "saved" lines and
 * finally an "ended" line, and both expectSavesSurviveKills and InterruptedSave read these one
 * trimmed line at a time with the same wait loop. expectSavesSurviveKills kills each child after a
 * random number of reported saves, then checks the file and every new entry beside it.
 * InterruptedSave instead watches the folder for a fresh temporary that grows past a size and
 * signals the child at that moment. The driver's standard error is appended to driver-errors.txt
 * in the root, which the failure messages quote.
 */
#include "tests/support/killsave.h"

#include "tests/support/testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <csignal>
#include <random>
#include <thread>

#include <signal.h>

namespace vimago::test {
namespace {

QSet<QString> entries(const QString& folder)
{
    // Hidden and system entries are listed too, so that no leftover escapes the comparison with
    // the seeded set.
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    return QSet<QString>(names.begin(), names.end());
}

// The name a temporary file beside `name` gets from the writers: the name, a dot and six
// random letters and digits. No reader opens it: each reads its file by its exact name, and
// the six letters stand where a file type would be.
bool isTemporaryOf(const QString& leftover, const QString& name)
{
    static const QRegularExpression random(QStringLiteral("^\\.~vimago[A-Za-z0-9]{6}$"));
    // For example, name "a.xmp" and leftover "a.xmp.~vimagoAb12Cd" leave ".~vimagoAb12Cd", which
    // matches; "a.xmp.bak" or a suffix of five letters does not.
    return leftover.startsWith(name) && random.match(leftover.mid(name.size())).hasMatch();
}

}  // namespace

void expectSavesSurviveKills(const QString& writer, int kills, const WholeFile& whole)
{
    const QString driver = binFile(QStringLiteral("vimago_writer_driver"));
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QByteArray out;
    QByteArray err;
    ASSERT_EQ(runTool(driver, {writer, root.path(), QStringLiteral("prepare")}, &out, &err), 0)
        << err.constData();
    ASSERT_TRUE(out.startsWith("prepared ")) << out.constData();
    // "prepared " is nine characters, so the rest of the line is the target's path.
    const QString target = QString::fromLocal8Bit(out.mid(9).trimmed());
    const QByteArray versionA = readFile(root.filePath(QStringLiteral("ref/A")));
    const QByteArray versionB = readFile(root.filePath(QStringLiteral("ref/B")));
    // A custom check may accept content other than the two reference versions, so the two versions
    // only have to differ when the default byte comparison is used.
    if (!whole) {
        ASSERT_FALSE(versionA.isEmpty());
        ASSERT_NE(versionA, versionB) << "the two versions must differ";
    }
    const QString folder = QFileInfo(target).absolutePath();
    // Taken before any save: every later entry outside this set counts as something a killed save
    // left behind.
    const QSet<QString> seeded = entries(folder);
    ASSERT_TRUE(seeded.contains(QFileInfo(target).fileName()));

    const unsigned seed = std::random_device{}();
    // The seed is part of every failure message, so a failing sequence of kill timings can be
    // replayed by seeding mt19937 with it.
    SCOPED_TRACE(testing::Message() << writer.toStdString() << ", random seed " << seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> savesBeforeKill(1, 3);
    std::uniform_int_distribution<int> extraMicroseconds(0, 20000);
    int leftovers = 0;
    // One driver for all kills; each kill is of a child it forks.
    QProcess p;
    p.setStandardErrorFile(root.filePath(QStringLiteral("driver-errors.txt")), QIODevice::Append);
    p.start(driver, {writer, root.path(), QStringLiteral("serve")});
    ASSERT_TRUE(p.waitForStarted(60000));
    // A child left saving by a failed check is killed with the test.
    struct Child {
        qint64 pid = 0;
        // A fatal assertion returns from the function mid-loop, and this destructor then kills a
        // child that is still saving.
        ~Child()
        {
            if (pid > 0)
                ::kill(pid_t(pid), SIGKILL);
        }
    } child;
    const auto errors = [&] { return readFile(root.filePath(QStringLiteral("driver-errors.txt"))); };
    // The driver's next line; empty when it has stopped.
    const auto nextLine = [&p]() -> QByteArray {
        // Each wait lasts at most two minutes; once the driver has stopped or gone quiet, a
        // complete line already buffered is still returned before the empty one.
        while (!p.canReadLine())
            if (p.state() != QProcess::Running || !p.waitForReadyRead(120000))
                return p.canReadLine() ? p.readLine().trimmed() : QByteArray();
        return p.readLine().trimmed();
    };
    for (int kill = 0; kill < kills; ++kill) {
        SCOPED_TRACE(testing::Message() << "kill " << kill + 1);
        p.write("go\n");
        // Killed mid-loop: after some saves it reported, then at a random moment.
        const int wanted = savesBeforeKill(random);
        int saved = 0;
        child.pid = 0;
        // The pid and the wanted number of saves must both be known, whichever order the lines
        // arrive in, before the kill.
        while (saved < wanted || child.pid == 0) {
            const QByteArray line = nextLine();
            ASSERT_FALSE(line.isEmpty() || line.startsWith("ended"))
                << "the writer stopped before saving: " << line.constData() << " "
                << errors().constData();
            if (line.startsWith("started "))
                child.pid = line.mid(8).toLongLong();
            else if (line.startsWith("saved "))
                ++saved;
        }
        // Up to 20 ms more, so the kill lands at different points inside the next save instead of
        // right after a report.
        std::this_thread::sleep_for(std::chrono::microseconds(extraMicroseconds(random)));
        ASSERT_EQ(::kill(pid_t(child.pid), SIGKILL), 0);
        QByteArray ended;
        // Saves reported before the kill landed are still queued; they are skipped until the
        // "ended" line.
        while (!ended.startsWith("ended")) {
            ended = nextLine();
            ASSERT_FALSE(ended.isEmpty()) << "the driver stopped: " << errors().constData();
        }
        child.pid = 0;
        // Signal 9 is SIGKILL; any other ending means the child finished without being killed.
        ASSERT_EQ(ended, "ended signal 9") << "the writer ended by itself: " << errors().constData();

        const QByteArray left = readFile(target);
        if (whole) {
            const QString wrong = whole(left);
            ASSERT_TRUE(wrong.isEmpty()) << wrong.toStdString();
        } else {
            ASSERT_TRUE(left == versionA || left == versionB)
                << "neither version, " << left.size() << " bytes (versions of " << versionA.size()
                << " and " << versionB.size() << ")";
        }
        // Each new entry must be a temporary of some seeded file; each one found is counted for
        // the recorded property.
        for (const QString& name : entries(folder) - seeded) {
            bool temporary = false;
            for (const QString& file : seeded)
                temporary = temporary || isTemporaryOf(name, file);
            ASSERT_TRUE(temporary) << "a file no writer leaves: " << name.toStdString();
            ++leftovers;
        }
        // What is left is cleared, so each kill shows its own.
        for (const QString& name : entries(folder) - seeded)
            QFile::remove(QDir(folder).filePath(name));
    }
    // Closing standard input tells the serving driver that no more "go" lines come, and it must
    // then exit with code 0.
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << errors().constData();
    testing::Test::RecordProperty("kills", kills);
    testing::Test::RecordProperty("temporaries_left", leftovers);
}

QStringList writerTemporaries(const QString& folder)
{
    // Unlike isTemporaryOf, this matches any non-empty name before the mark, and it lists files
    // only.
    static const QRegularExpression pattern(QStringLiteral("^.+\\.~vimago[A-Za-z0-9]{6}$"));
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).filter(pattern);
    names.sort();
    return names;
}

QString prepareSaves(const QString& writer, const QString& root)
{
    QByteArray out;
    QByteArray err;
    const int code = runTool(binFile(QStringLiteral("vimago_writer_driver")),
                             {writer, root, QStringLiteral("prepare")}, &out, &err, 300000);
    EXPECT_EQ(code, 0) << err.constData();
    EXPECT_TRUE(out.startsWith("prepared ")) << out.constData();
    // The empty path is returned after a non-fatal failure, so the caller's test continues and can
    // check for it.
    return code == 0 && out.startsWith("prepared ") ? QString::fromLocal8Bit(out.mid(9).trimmed()) : QString();
}

bool saveOnce(const QString& writer, const QString& root, QByteArray* said)
{
    QByteArray out;
    QByteArray err;
    const int code = runTool(binFile(QStringLiteral("vimago_writer_driver")),
                             {writer, root, QStringLiteral("once")}, &out, &err, 300000);
    if (said)
        *said = "exit " + QByteArray::number(code) + "\nout: " + out + "\nerr: " + err;
    // Success needs exit code 0 and an output line that is exactly "saved".
    return code == 0 && out.split('\n').contains("saved");
}

InterruptedSave::InterruptedSave(const QString& writer, const QString& root, const QString& folder,
                                 int signal, qint64 bytes)
    : m_folder(folder)
{
    // The ASSERTs inside interrupt only return from interrupt; the check below then kills a child
    // left running or stopped.
    interrupt(writer, root, signal, bytes);
    if (!ok() && m_child > 0) {
        ::kill(pid_t(m_child), SIGKILL);
        m_child = 0;
    }
}

InterruptedSave::~InterruptedSave()
{
    // This covers the SIGSTOP case, where a held child lives until the object ends.
    if (m_child > 0)
        ::kill(pid_t(m_child), SIGKILL);
    if (m_driver) {
        // Closing the input lets the driver end by itself; it is killed only if it has not
        // finished within a minute.
        m_driver->closeWriteChannel();
        if (!m_driver->waitForFinished(60000))
            m_driver->kill();
        m_driver->waitForFinished(60000);
    }
}

QByteArray InterruptedSave::nextLine()
{
    while (!m_driver->canReadLine())
        if (m_driver->state() != QProcess::Running || !m_driver->waitForReadyRead(120000))
            return m_driver->canReadLine() ? m_driver->readLine().trimmed() : QByteArray();
    return m_driver->readLine().trimmed();
}

// The driver's report of the child's end, its reports of saves passed.
QByteArray InterruptedSave::childEnd()
{
    // Returns the "ended" report, or an empty line when the driver has stopped.
    QByteArray line;
    do
        line = nextLine();
    while (line.startsWith("saved "));
    return line;
}

void InterruptedSave::interrupt(const QString& writer, const QString& root, int signal, qint64 bytes)
{
    m_driver = std::make_unique<QProcess>();
    m_driver->setStandardErrorFile(QDir(root).filePath(QStringLiteral("driver-errors.txt")), QIODevice::Append);
    m_driver->start(binFile(QStringLiteral("vimago_writer_driver")), {writer, root, QStringLiteral("serve")});
    ASSERT_TRUE(m_driver->waitForStarted(60000));
    // A save that ended between the look and the signal was not stopped in its middle: the next
    // child's is.
    for (int attempt = 0; attempt < 20; ++attempt) {
        // Only a temporary that is absent from this snapshot counts as this child's save.
        const QStringList before = writerTemporaries(m_folder);
        m_driver->write("go\n");
        const QByteArray started = nextLine();
        ASSERT_TRUE(started.startsWith("started ")) << started.constData();
        m_child = started.mid(8).toLongLong();
        ASSERT_GT(m_child, 0);
        QString growing;
        QElapsedTimer clock;
        clock.start();
        // Polls every 200 µs, for at most two minutes, for a new temporary larger than `bytes`
        // (one MiB by default).
        while (growing.isEmpty() && clock.elapsed() < 120000) {
            for (const QString& name : writerTemporaries(m_folder)) {
                if (!before.contains(name) && QFileInfo(QDir(m_folder).filePath(name)).size() > bytes)
                    growing = name;
            }
            if (growing.isEmpty())
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_FALSE(growing.isEmpty()) << "no temporary grew past " << bytes << " bytes in "
                                        << m_folder.toStdString();
        ASSERT_EQ(::kill(pid_t(m_child), signal), 0);
        // After SIGKILL, the loop waits for the child's end before checking the temporary; a
        // SIGSTOPped child stays alive and is remembered for the destructor.
        if (signal == SIGKILL) {
            ASSERT_EQ(childEnd(), "ended signal 9");
            m_child = 0;
        }
        // A temporary still on the disk means the save was caught in its middle; otherwise it
        // finished between the look and the signal.
        if (QFile::exists(QDir(m_folder).filePath(growing))) {
            m_temporary = growing;
            return;
        }
        // The child of a missed attempt is killed and its end awaited, so the next attempt starts
        // with no child of its own left.
        if (m_child > 0) {
            ::kill(pid_t(m_child), SIGKILL);
            ASSERT_EQ(childEnd(), "ended signal 9");
            m_child = 0;
        }
    }
    ADD_FAILURE() << "no save was stopped in its middle";
}

}  // namespace vimago::test
