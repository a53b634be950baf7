/*
 * Tests TBurner, which writes files to a disc or to a `stdio:` image file through xorriso and
 * reports its work through `message`, `progress` and `finished` signals. `burnTo` runs one burn
 * inside a local event loop and collects those signals into an `Outcome`. Burns to image files are
 * checked against what xorriso itself extracts back. Shell scripts set through `setProgram` play
 * xorriso's part, so output parsing, cancel grace and destruction mid-burn can be driven without a
 * drive. `ParseXorrisoDevices` is checked on its own against a captured device listing.
 */
#include "platform/burner.h"
#include "tests/support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QThread>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vimago;
using vimago::test::readFile;
using vimago::test::runTool;

namespace {

// What one burn reported; `result` starts as Failed until `finished` sets it.
struct Outcome {
    TBurner::Result result = TBurner::Result::Failed;
    QString error;
    QStringList messages;
};

// Runs one burn of `files` to `target` until the burner reports its end.
Outcome burnTo(TBurner& burner, const QString& target, bool cancelAtOnce = false)
{
    Outcome out;
    QEventLoop loop;
    bool ended = false;
    // The loop is the context object, so these connections drop when the loop is destroyed at
    // return, before the captured locals go out of scope.
    QObject::connect(&burner, &TBurner::message, &loop,
                     [&](const QString& text, quint8) { out.messages << text; });
    QObject::connect(&burner, &TBurner::finished, &loop,
                     [&](TBurner::Result result, const QString& error) {
                         out.result = result;
                         out.error = error;
                         ended = true;
                         loop.quit();
                     });
    // The cancel is only sent when `burn` accepted the job, and it goes out before the loop has
    // run any events.
    if (burner.burn(target) && cancelAtOnce)
        burner.cancel();
    // `finished` may already have come during `burn` or `cancel`; a `quit` sent before `exec` does
    // not end a later `exec`, so the loop would wait forever.
    if (!ended)
        loop.exec();
    return out;
}

// The file as it stands on the disc image, extracted by xorriso itself.
QByteArray extracted(const QString& image, const QString& discPath, const QString& folder)
{
    // The old output is removed first, so a failed extraction cannot hand back the bytes of an
    // earlier one.
    const QString out = QDir(folder).filePath(QStringLiteral("extracted"));
    QFile::remove(out);
    // `-iso_rr_pattern off` makes xorriso take `discPath` literally, so names holding `*` or
    // quotes are not expanded as patterns.
    const int rc = runTool(QStringLiteral("xorriso"),
                           {QStringLiteral("-osirrox"), QStringLiteral("on"),
                            QStringLiteral("-indev"), QStringLiteral("stdio:") + image,
                            QStringLiteral("-iso_rr_pattern"), QStringLiteral("off"),
                            QStringLiteral("-extract"), discPath, out});
    EXPECT_EQ(rc, 0) << "xorriso could not extract " << discPath.toStdString();
    return readFile(out);
}

class BurnerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // `QFile::copy` does not overwrite an existing file, so any earlier copy is removed first.
    QString copyPhoto(const QString& name)
    {
        const QString path = dir.filePath(name);
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(vimago::test::sourceDataFile(QStringLiteral("FExifTest.jpg")),
                                path));
        return path;
    }
    QTemporaryDir dir;
};

}  // namespace

TEST_F(BurnerTest, BurnsFilesToAnImageThatReadsBackByteForByte)
{
    // Names that a shell or an option parser would take apart.
    for (const QString& name : {QStringLiteral("photo.jpg"), QStringLiteral("-dash start.jpg"),
                               QStringLiteral("it's \"quoted\" *.jpg")}) {
        SCOPED_TRACE(name.toStdString());
        const QString photo = copyPhoto(name);
        const QString image = dir.filePath(QStringLiteral("disc image.iso"));
        TBurner burner;
        // The backslash names the disc's root, which is why the file is read back at "/" + name.
        ASSERT_TRUE(burner.addFile(QStringLiteral("\\"), photo));
        const Outcome out = burnTo(burner, QStringLiteral("stdio:") + image);
        ASSERT_EQ(out.result, TBurner::Result::Done) << out.error.toStdString();
        EXPECT_TRUE(out.messages.first().startsWith(QLatin1String("STARTING WRITE PROCESS ON ")));
        // `filter` matches substrings, so any file whose name contains ".part" counts as a work
        // file left behind.
        EXPECT_EQ(extracted(image, QLatin1Char('/') + name, dir.path()), readFile(photo));
        // No work file is left beside the image.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(".part").size(),
                  0);
    }
}

TEST_F(BurnerTest, FailuresAreReportedAndLeaveTheFormerImageWhole)
{
    const QString photo = copyPhoto(QStringLiteral("photo.jpg"));
    const QString image = dir.filePath(QStringLiteral("old.iso"));
    // Every case must leave this text unchanged: a failed or cancelled burn may not touch the
    // image it would replace.
    vimago::test::writeFile(image, "former image");
    struct Case {
        const char* what;
        QString source;
        QString target;
        bool cancel;
        TBurner::Result expected;
    } cases[] = {
        {"missing file", dir.filePath(QStringLiteral("gone.jpg")), QStringLiteral("stdio:") + image,
         false, TBurner::Result::Failed},
        {"folder that does not exist", photo,
         QStringLiteral("stdio:") + dir.filePath(QStringLiteral("no/such/x.iso")), false,
         TBurner::Result::Failed},
        {"target is a folder", photo, QStringLiteral("stdio:") + dir.path(), false,
         TBurner::Result::Failed},
        {"drive that does not exist", photo, QStringLiteral("/dev/vimago-no-drive"), false,
         TBurner::Result::Failed},
        // A closed disc, to xorriso; refused rather than written over.
        {"file that is no disc image", photo, QStringLiteral("stdio:") + image, false,
         TBurner::Result::Failed},
        {"cancelled", photo, QStringLiteral("stdio:") + image, true, TBurner::Result::Cancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TBurner burner;
        // The file is opened by no one; it serves only to ask whether the source exists.
        QFile missing(c.source);
        if (missing.exists()) {
            ASSERT_TRUE(burner.addFile(QStringLiteral("\\"), c.source));
        } else {
            // The burner refuses the file at once; a burn of nothing fails too.
            EXPECT_FALSE(burner.addFile(QStringLiteral("\\"), c.source));
        }
        const Outcome out = burnTo(burner, c.target, c.cancel);
        EXPECT_EQ(out.result, c.expected) << out.error.toStdString();
        // Every ending other than Done, cancel included, comes with an error text.
        EXPECT_FALSE(out.error.isEmpty());
        EXPECT_EQ(readFile(image), QByteArray("former image"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(".part").size(),
                  0);
    }
}

TEST_F(BurnerTest, AFileRemovedAfterItWasAddedFailsTheBurn)
{
    const QString photo = copyPhoto(QStringLiteral("photo.jpg"));
    TBurner burner;
    ASSERT_TRUE(burner.addFile(QStringLiteral("\\"), photo));
    // The file goes after `addFile` accepted it, so only the burn itself can notice.
    QFile::remove(photo);
    const Outcome out =
        burnTo(burner, QStringLiteral("stdio:") + dir.filePath(QStringLiteral("x.iso")));
    EXPECT_EQ(out.result, TBurner::Result::Failed);
    // The error names the missing file, and no image is made.
    EXPECT_TRUE(out.error.contains(photo));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.iso"))));
}

TEST(BurnerDevices, ParsesWritableDrivesOfXorrisoDevices)
{
    // Only drives whose permission column holds a "w" are kept, so sr1 (r-----) is dropped. The
    // third address is shell-quoted as '/dev/it'"'"'s', which the parser must join into /dev/it's.
    // Lines outside the device list are ignored.
    const QByteArray output =
        "xorriso 1.5.4 : RockRidge filesystem manipulator, libburnia project.\n\n"
        "Beginning to scan for devices ...\n"
        "Full drive scan done\n"
        "-----------------------------------------------------------------------------\n"
        "0  -dev '/dev/sr0' rwrw-- :  'HL-DT-ST' 'DVDRAM GH24NSD1'\n"
        "1  -dev '/dev/sr1' r----- :  'ASUS' 'DRW-24D5MT'\n"
        "2  -dev '/dev/it'\"'\"'s' rwrw-- :  'TSSTcorp' 'CDDVDW SH-S203B'\n"
        "-----------------------------------------------------------------------------\n";
    const auto drives = ParseXorrisoDevices(output);
    ASSERT_EQ(drives.size(), 2u);
    EXPECT_EQ(drives[0].address, QStringLiteral("/dev/sr0"));
    EXPECT_EQ(drives[0].description, QStringLiteral("HL-DT-ST DVDRAM GH24NSD1"));
    EXPECT_EQ(drives[1].address, QStringLiteral("/dev/it's"));
    EXPECT_TRUE(ParseXorrisoDevices("xorriso : SORRY : No drives found\n").empty());
}

TEST(BurnerDevices, AScanWithoutDrivesOrProgramGivesNoneAndSaysSo)
{
    // The real program, which may find no drive, and a path where no program exists.
    for (const QString& program : {QStringLiteral("xorriso"), QStringLiteral("/nonexistent/xorriso")}) {
        TBurner burner;
        burner.setProgram(program);
        int said = 0;
        // No context object: the connection lives as long as the burner does, which is inside this
        // iteration.
        QObject::connect(&burner, &TBurner::message, [&] { ++said; });
        const auto drives = burner.ScanDrives();
        // A build machine has no optical drive; a studio's drives come back listed.
        if (drives.empty()) {
            EXPECT_GE(said, 1);
        }
    }
}

// A stand-in for xorriso that writes a part of the image it is given, notes that it runs,
// and then writes until it is stopped; `onTerm` is its answer to a request to end.
static QString slowBurner(const QString& folder, const char* onTerm)
{
    // The script traps TERM with `onTerm`, and an empty `onTerm` makes the shell ignore TERM. A
    // `-devices` scan exits at once. It takes the value after `-dev`, strips `stdio:` and writes
    // "partial" there, so a leftover image would show. It prints one progress line, writes the
    // "started" mark into `folder`, then loops until it is stopped.
    const QString fake = QDir(folder).filePath(QStringLiteral("slow-xorriso"));
    vimago::test::writeFile(
        fake, QByteArray("#!/bin/sh\n"
                         "trap '") + onTerm + "' TERM\n"
                         "[ \"$1\" = -devices ] && exit 0\n"
                         "while [ $# -gt 0 ]; do [ \"$1\" = -dev ] && target=\"${2#stdio:}\"; shift; done\n"
                         "[ -n \"$target\" ] && echo partial > \"$target\"\n"
                         "echo 'xorriso : UPDATE : Writing:   1s   1.0%'\n"
                         "echo started > \"" + QFile::encodeName(folder) + "/started\"\n"
                         "while :; do sleep 0.05; done\n");
    // Owner read and execute only, so the file runs as a script.
    QFile::setPermissions(fake, QFile::ReadOwner | QFile::ExeOwner);
    return fake;
}

static bool waitForFile(const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    // The loop polls for up to 60 s and lets events run meanwhile, so the burner can read its
    // program's output while the test waits.
    while (!QFileInfo::exists(path) && timer.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return QFileInfo::exists(path);
}

// Destroyed while burning, the burner ends the burn as its cancel does: it asks the program
// to end and waits; a program that does not answer within the grace time is killed. Either
// way no part of the image is left.
TEST_F(BurnerTest, ABurnerDestroyedWhileBurningLeavesNoFiles)
{
    const QString photo = copyPhoto(QStringLiteral("photo.jpg"));
    const QString image = QStringLiteral("stdio:") + dir.filePath(QStringLiteral("x.iso"));
    {
        // Destroyed right after `burn` starts: neither the image nor a work file may stay, only
        // the photo.
        TBurner burner;  // the real program
        ASSERT_TRUE(burner.addFile(QStringLiteral("\\"), photo));
        ASSERT_TRUE(burner.burn(image));
        EXPECT_TRUE(burner.busy());
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("photo.jpg")});

    // A burner that answers is given all the time a busy machine may need to run its trap; one
    // that does not is killed after a short grace.
    const struct {
        const char* what;
        const char* onTerm;
        int graceMs;
        bool endsInOrder;
    } cases[] = {
        {"ends when asked", "echo ended > \"$(dirname \"$0\")/ended\"; exit 143", 120000, true},
        {"does not answer", "", 500, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir marks;
        ASSERT_TRUE(marks.isValid());
        {
            TBurner burner;
            burner.setProgram(slowBurner(marks.path(), c.onTerm));
            burner.setCancelGrace(c.graceMs);
            ASSERT_TRUE(burner.addFile(QStringLiteral("\\"), photo));
            ASSERT_TRUE(burner.burn(image));
            ASSERT_TRUE(waitForFile(marks.filePath(QStringLiteral("started"))));
            EXPECT_TRUE(burner.busy());
        }
        // The "ended" mark exists only if the trap ran: it tells a program that ended when asked
        // apart from one that was killed.
        EXPECT_EQ(QFileInfo::exists(marks.filePath(QStringLiteral("ended"))), c.endsInOrder);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("photo.jpg")});
    }
}

// The cancel's grace ends with its burn: a later burn is not killed by it.
TEST_F(BurnerTest, ACancelledBurnsGraceDoesNotReachTheNextBurn)
{
    const QString photo = copyPhoto(QStringLiteral("photo.jpg"));
    QTemporaryDir marks;
    ASSERT_TRUE(marks.isValid());
    TBurner burner;
    burner.setProgram(slowBurner(marks.path(), "exit 143"));
    // The first burn ends quickly, since its trap exits at once. The grace of 300 ms is shorter
    // than the one second the next program sleeps, so a grace timer left running would kill that
    // burn.
    burner.setCancelGrace(300);
    ASSERT_TRUE(burner.addFile(QStringLiteral("\\"), photo));
    EXPECT_EQ(burnTo(burner, QStringLiteral("/dev/fake-drive"), true).result,
              TBurner::Result::Cancelled);
    // The next burn outlasts the grace and ends by itself.
    const QString quick = marks.filePath(QStringLiteral("quick-xorriso"));
    // The script exits 0 after its sleep, so the burn reports Done only if nothing stopped it
    // early.
    vimago::test::writeFile(quick, QByteArray("#!/bin/sh\nsleep 1\necho 'xorriso : UPDATE : 100% done'\n"));
    QFile::setPermissions(quick, QFile::ReadOwner | QFile::ExeOwner);
    burner.setProgram(quick);
    const Outcome out = burnTo(burner, QStringLiteral("/dev/fake-drive"));
    EXPECT_EQ(out.result, TBurner::Result::Done) << out.error.toStdString();
}

TEST_F(BurnerTest, ASecondBurnAddsASessionAndKeepsTheFirstFile)
{
    const QString first = copyPhoto(QStringLiteral("first.jpg"));
    const QString second = dir.filePath(QStringLiteral("second.jpg"));
    ASSERT_TRUE(QFile::copy(vimago::test::sourceDataFile(QStringLiteral("SimPhoto.jpg")), second));
    const QString image = dir.filePath(QStringLiteral("disc.iso"));
    // Each burner writes to the same image; the second meets an image that already holds a session
    // and must add one rather than start over.
    for (const QString& photo : {first, second}) {
        TBurner burner;
        ASSERT_TRUE(burner.addFile(QStringLiteral("\\"), photo));
        const Outcome out = burnTo(burner, QStringLiteral("stdio:") + image);
        ASSERT_EQ(out.result, TBurner::Result::Done) << out.error.toStdString();
    }
    EXPECT_EQ(extracted(image, QStringLiteral("/first.jpg"), dir.path()), readFile(first));
    EXPECT_EQ(extracted(image, QStringLiteral("/second.jpg"), dir.path()), readFile(second));
}

TEST_F(BurnerTest, ProgressAndProblemsComeFromTheProgramsOutput)
{
    // A stand-in for xorriso that prints what it prints while writing.
    const struct {
        const char* exit;
        TBurner::Result result;
    } cases[] = {{"0", TBurner::Result::Done}, {"32", TBurner::Result::Failed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exit);
        const QString fake = dir.filePath(QStringLiteral("fake-xorriso"));
        // `%%` prints a single `%`. The first line ends in a carriage return, not a newline, so
        // the burner must also split its output there.
        vimago::test::writeFile(
            fake, QByteArray("#!/bin/sh\n"
                             "printf 'xorriso : UPDATE : Writing:   10s   42.5%%   fifo 100%%  "
                             "buf  50%%\\r'\n"
                             "printf 'xorriso : UPDATE :   80.0%% done\\n'\n"
                             "echo 'xorriso : SORRY : simulated problem'\n"
                             "exit ") + c.exit + "\n");
        QFile::setPermissions(fake, QFile::ReadOwner | QFile::ExeOwner);
        TBurner burner;
        burner.setProgram(fake);
        QList<int> percents;
        QObject::connect(&burner, &TBurner::progress, [&](int p) { percents << p; });
        ASSERT_TRUE(burner.addFile(QStringLiteral("\\"), copyPhoto(QStringLiteral("p.jpg"))));
        const Outcome out = burnTo(burner, QStringLiteral("/dev/fake-drive"));
        EXPECT_EQ(out.result, c.result);
        // 42.5 rounds to 43, and the "fifo 100%" and "buf 50%" on the same line give no progress.
        EXPECT_EQ(percents, (QList<int>{43, 80}));
        if (c.result == TBurner::Result::Failed) {
            // Exit 32 fails the burn, and the SORRY line becomes its error. With exit 0 the same
            // line still reaches the messages but does not fail the burn.
            EXPECT_EQ(out.error, QStringLiteral("xorriso : SORRY : simulated problem"));
        }
        EXPECT_TRUE(out.messages.contains(QStringLiteral("xorriso : SORRY : simulated problem")));
    }
}
