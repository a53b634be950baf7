#include "capture/mainwindow/vimagoprogram.h"
#include "capture/mainwindow/frmmain.h"
#include "capture/dialogs/helpwindow.h"
#include "platform/messages.h"
#include "platform/singleinstance.h"
#include "tests/support/killsave.h"
#include "tests/support/testsupport.h"
#include "tests/support/windowpointer.h"

#include <QApplication>
#include <QAction>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMainWindow>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <stdexcept>

using namespace vimago;

namespace {

// Notes each raise of a window (the z-order change it reports).
class RaiseRecorder : public QObject {
public:
    RaiseRecorder(QWidget* window, QString name, QStringList* log)
        : m_window(window), m_name(std::move(name)), m_log(log)
    {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::ZOrderChange)
            m_log->append(m_name);
        return false;
    }

private:
    QWidget* m_window;
    QString m_name;
    QStringList* m_log;
};

// The capture program run as separate processes on one program folder and runtime folder.
class ProgramStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QByteArray depth = QByteArray::number(QGuiApplication::primaryScreen()->depth());
        folder.write("vimago.ini", "[Ustawienia]\nIsCamera=0\nDaneTeleAdresowe=Foto\nColorDepth=" +
                                       depth + "\n");
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VIMAGO_HOME"), folder.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        // The remote-control window keeps its values in the user's folders: ours for the test.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), runtime.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), runtime.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }

    void start(QProcess& process, const QStringList& arguments = {})
    {
        process.setProcessEnvironment(env);
        process.start(test::binFile(QStringLiteral("Vimago")), arguments);
        ASSERT_TRUE(process.waitForStarted(20000));
    }
    // The first copy listens once its window exists.
    bool listening() const
    {
        return QFileInfo::exists(runtime.filePath(QStringLiteral("PREVINST:Vimago.socket")));
    }
    bool waitListening(QProcess& process) const
    {
        QElapsedTimer clock;
        clock.start();
        while (!listening() && process.state() == QProcess::Running && clock.elapsed() < 60000)
            QThread::msleep(20);
        return listening();
    }
    static void stop(QProcess& process)
    {
        process.kill();
        process.waitForFinished(20000);
    }

    test::ProgramFolder folder{{QStringLiteral("installation.ini")}};
    QTemporaryDir runtime;
    QProcessEnvironment env;
};

TEST_F(ProgramStart, SecondStartHandsOverAndEndsWhileTheFirstRunsOn)
{
    QProcess first;
    start(first);
    ASSERT_TRUE(waitListening(first));

    for (const QStringList& arguments : {QStringList{}, QStringList{QString(1500, QLatin1Char('x'))}}) {
        QProcess second;
        start(second, arguments);
        ASSERT_TRUE(second.waitForFinished(30000));
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0);
    }
    EXPECT_EQ(first.state(), QProcess::Running);
    // The first copy wrote its settings; the second ones did not start a window to do so.
    EXPECT_TRUE(test::readFile(folder.file("vimago.ini")).contains("FQuality="));
    // An end request closes it as the operator would, while its hidden windows stay.
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(30000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);

    // The lock went with the process: the next start is a first one.
    QProcess next;
    start(next);
    EXPECT_TRUE(waitListening(next));
    EXPECT_EQ(next.state(), QProcess::Running);
    stop(next);
}

TEST_F(ProgramStart, SecondStartWithoutARunningWindowEndsSilently)
{
    // A copy holding the lock that has no window yet (one still starting up).
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    SingleInstanceLock held(InstanceLockName(QStringLiteral("Vimago")));
    ASSERT_TRUE(held.firstInstance());
    QProcess second;
    start(second);
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(test::readFile(folder.file("vimago.ini")).contains("FQuality="));
}

TEST_F(ProgramStart, StartThroughALinkOfAnotherNameIsASecondStart)
{
    QProcess first;
    start(first);
    ASSERT_TRUE(waitListening(first));

    const QString link = runtime.filePath(QStringLiteral("vimago"));
    ASSERT_TRUE(QFile::link(test::binFile(QStringLiteral("Vimago")), link));
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(link, {});
    ASSERT_TRUE(second.waitForStarted(20000));
    ASSERT_TRUE(second.waitForFinished(30000)) << "the link started a second copy";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    stop(first);
    if (second.state() != QProcess::NotRunning)
        stop(second);
}

TEST_F(ProgramStart, LockThatCannotBeMadeIsReportedAndEndsWithAnError)
{
    // A folder where the lock file should be.
    ASSERT_TRUE(QDir(runtime.path()).mkdir(QStringLiteral("PREVINST:Vimago.lock")));
    QProcess program;
    start(program);
    QByteArray errors;
    QElapsedTimer clock;
    clock.start();
    while (!errors.contains("PREVINST:Vimago.lock") && clock.elapsed() < 60000
           && program.state() == QProcess::Running) {
        program.waitForReadyRead(100);
        errors += program.readAllStandardError();
    }
    errors += program.readAllStandardError();
    ASSERT_TRUE(errors.contains("PREVINST:Vimago.lock")) << errors.toStdString();
    // The same text waits in a box; an end request answers it.
    EXPECT_EQ(program.state(), QProcess::Running);
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(program.exitCode(), 0);
    EXPECT_FALSE(test::readFile(folder.file("vimago.ini")).contains("FQuality="));
}

TEST_F(ProgramStart, DebugLogThatCannotBeOpenedDoesNotEndTheProgram)
{
    ASSERT_TRUE(QDir().mkpath(folder.file(QStringLiteral("log.txt"))));  // a folder in its place
    const QString registry = runtime.filePath(QStringLiteral("config/VuvuviZedavado/registry.ini"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(registry).absolutePath()));
    test::writeFile(registry, "[Software\\VuvuviZedavado]\nCheckBoxDebug=1\n");
    QProcess program;
    start(program);
    ASSERT_TRUE(waitListening(program)) << program.readAllStandardError().toStdString();
    // The error box holds the start; an end request answers it and ends the program as the
    // operator's close would, the debug switch kept for the next start.
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(30000));
    const QByteArray errors = program.readAllStandardError();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_FALSE(errors.contains("terminate called")) << errors.toStdString();
    EXPECT_TRUE(test::readFile(registry).contains("CheckBoxDebug=1"));
    EXPECT_TRUE(test::readFile(registry).contains("EditPCDirectory="));
}

// The first copy's start and end in this process, on the windows the program makes, its
// boxes recorded.
class FirstCopy : public ::testing::Test {
protected:
    FirstCopy()
    {
        m_oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        const QByteArray depth = QByteArray::number(QGuiApplication::primaryScreen()->depth());
        folder.write("vimago.ini", "[Ustawienia]\nIsCamera=0\nDaneTeleAdresowe=Foto\n"
                                   "Language=Polish.ini\nColorDepth=" + depth + "\n");
    }
    ~FirstCopy() override { qputenv("XDG_RUNTIME_DIR", m_oldRuntime); }

    // Runs the first copy; `whileShown` acts once on the started window. A program that does
    // not end by itself is closed after a generous deadline, and the test fails.
    void run(const std::function<void(TfrmMain&)>& whileShown = {})
    {
        bool acted = false;
        QTimer watch;
        QElapsedTimer clock;
        clock.start();
        QObject::connect(&watch, &QTimer::timeout, [&] {
            TfrmMain* window = frmMain();
            if (!window || !window->isVisible() || !window->PhotoArea().PhotoAreaReady
                || QApplication::activeModalWidget())
                return;
            if (clock.elapsed() > 60000) {
                endedByTheTest = true;
                window->RequestClose();
            } else if (!acted) {
                acted = true;
                if (whileShown)
                    whileShown(*window);
            }
        });
        watch.start(20);
        exitCode = RunFirstCopy(QStringLiteral("PREVINST:VimagoFirstCopyTest"));
        // The application object outlives the program here: a quit the last window's close
        // left queued must not end the next run.
        QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
    }
    QString boxes() const { return recorder.texts().join(QLatin1Char('|')); }

    test::ProgramFolder folder{{QStringLiteral("installation.ini"), QStringLiteral("Polish.ini"),
                                QStringLiteral("VimagoPrintoutsPL.xml"),
                                QStringLiteral("Podstawowy.wmf")}};
    test::ConfigHome config;
    QTemporaryDir runtime;
    RecordingMessages recorder;
    ScopedMessageService service{&recorder};
    bool endedByTheTest = false;
    int exitCode = -1;

private:
    QByteArray m_oldRuntime;
};

TEST_F(FirstCopy, DebugLogThatCannotBeOpenedIsNamedAndTheProgramRunsWithoutIt)
{
    ASSERT_TRUE(QDir().mkpath(folder.file(QStringLiteral("log.txt"))));
    const QString registry = config.file(QStringLiteral("VuvuviZedavado/registry.ini"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(registry).absolutePath()));
    test::writeFile(registry, "[Software\\VuvuviZedavado]\nCheckBoxDebug=1\n");
    bool started = false;
    run([&](TfrmMain& window) {
        started = window.CameraSide().FormRemote() != nullptr;
        window.RequestClose();
    });
    EXPECT_TRUE(started);
    EXPECT_FALSE(endedByTheTest);
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(recorder.shown.size(), 1u) << boxes().toStdString();
    EXPECT_EQ(recorder.shown[0].kind, MsgKind::Error);
    EXPECT_TRUE(recorder.shown[0].text.contains(folder.file(QStringLiteral("log.txt"))))
        << boxes().toStdString();
    EXPECT_TRUE(QFileInfo(folder.file(QStringLiteral("log.txt"))).isDir());
    // The remote-control window lived and ended, the operator's switch kept.
    EXPECT_TRUE(test::readFile(registry).contains("EditPCDirectory="));
    EXPECT_TRUE(test::readFile(registry).contains("CheckBoxDebug=1"));
}

// A box the start cannot show: its error ends the start, as an error of the program does.
class FailingBoxes : public RecordingMessages {
public:
    MsgResult show(MsgKind kind, const QString& title, const QString& text,
                   MsgButtons buttons) override
    {
        if (!failed) {
            failed = true;
            throw std::runtime_error("No screen for the box");
        }
        return RecordingMessages::show(kind, title, text, buttons);
    }
    bool failed = false;
};

// An error during the start that no window event catches gets the application's box and
// ends the program with the exit code of a failed start, its windows gone.
TEST_F(FirstCopy, ErrorDuringTheStartGetsTheBoxAndAFailedExitCode)
{
    // The start's first box: the debug log that cannot be opened.
    ASSERT_TRUE(QDir().mkpath(folder.file(QStringLiteral("log.txt"))));
    const QString registry = config.file(QStringLiteral("VuvuviZedavado/registry.ini"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(registry).absolutePath()));
    test::writeFile(registry, "[Software\\VuvuviZedavado]\nCheckBoxDebug=1\n");
    FailingBoxes failing;
    ScopedMessageService failingService(&failing);
    bool shown = false;
    EXPECT_NO_THROW(run([&](TfrmMain&) { shown = true; }));
    EXPECT_TRUE(failing.failed);
    EXPECT_FALSE(shown);
    EXPECT_FALSE(endedByTheTest);
    EXPECT_EQ(exitCode, kStartFailedExitCode);
    ASSERT_EQ(failing.shown.size(), 1u) << failing.texts().join('|').toStdString();
    EXPECT_EQ(failing.shown[0].kind, MsgKind::Error);
    EXPECT_EQ(failing.shown[0].text, "No screen for the box");
    EXPECT_EQ(frmMain(), nullptr);
}

TEST_F(FirstCopy, PrintoutsFileOfANewerProgramEndsItAfterTheBox)
{
    const QByteArray xml = test::readFile(folder.file(QStringLiteral("VimagoPrintoutsPL.xml")));
    QByteArray newer = xml;
    newer.replace("version=\"01.60.000\"", "version=\"01.61.000\"");
    ASSERT_NE(newer, xml);
    const QString tooNew = QString::fromUtf8("BŁĄD!! Wersja pliku XML ustawień wydruków jest "
                                             "przygotowana dla nowszej wersji programu.");
    for (const bool atStart : {true, false}) {
        SCOPED_TRACE(atStart ? "met at the start" : "met at a reload");
        recorder.shown.clear();
        endedByTheTest = false;
        folder.write(QStringLiteral("VimagoPrintoutsPL.xml"), atStart ? newer : xml);
        bool reloaded = false;
        run([&](TfrmMain& window) {
            if (atStart)
                return;  // the program runs on: the watch ends it and the test fails
            folder.write(QStringLiteral("VimagoPrintoutsPL.xml"), newer);
            reloaded = true;
            window.Form().PLPolski1->trigger();
        });
        EXPECT_EQ(reloaded, !atStart);
        EXPECT_FALSE(endedByTheTest) << "the program did not end after the box";
        EXPECT_EQ(exitCode, 0);
        EXPECT_TRUE(boxes().contains(tooNew)) << boxes().toStdString();
        EXPECT_EQ(frmMain(), nullptr);
    }
}

// A vimago.ini saved as a Windows editor saves "Unicode" (UTF-16 with its byte-order mark, in
// either order): the program finds its keys (no question for the studio's address, no colour
// depth note), and the settings it adds at the start keep the file in UTF-16 of its order.
TEST_F(FirstCopy, FindsTheKeysOfAUtf16SettingsFileAndKeepsItsEncoding)
{
    const QString text = test::readFile(folder.file(QStringLiteral("vimago.ini"))).replace('\n', "\r\n");
    for (const auto encoding : {QStringConverter::Utf16LE, QStringConverter::Utf16BE}) {
        SCOPED_TRACE(encoding == QStringConverter::Utf16LE ? "UTF-16LE" : "UTF-16BE");
        recorder.shown.clear();
        recorder.prompts.clear();
        QStringEncoder encoder(encoding, QStringEncoder::Flag::WriteBom);
        folder.write(QStringLiteral("vimago.ini"), encoder.encode(text));
        run([](TfrmMain& window) { window.RequestClose(); });
        EXPECT_FALSE(endedByTheTest);
        EXPECT_EQ(exitCode, 0);
        EXPECT_TRUE(recorder.shown.empty()) << boxes().toStdString();
        EXPECT_TRUE(recorder.prompts.isEmpty()) << recorder.prompts.join('|').toStdString();

        const QByteArray after = test::readFile(folder.file(QStringLiteral("vimago.ini")));
        QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
        const QString decoded = decoder.decode(after);
        EXPECT_FALSE(decoder.hasError());
        QStringEncoder again(encoding, QStringEncoder::Flag::WriteBom);
        EXPECT_EQ(QByteArray(again.encode(decoded)), after) << "one encoding, with its mark";
        EXPECT_TRUE(decoded.startsWith(text.chopped(2))) << decoded.left(200).toStdString();
        EXPECT_TRUE(decoded.contains(QStringLiteral("\r\nPathFoto="))) << "the start's settings were added";
    }
}

// The same file without a byte-order mark (as some editors and tools save UTF-16), in either
// order: told by its NUL bytes, its keys are found at the start (before, it was read as UTF-8:
// the studio's address was asked for, and the file was rewritten with its CRs dropped and the
// new keys in UTF-8, so that the next start asked again). The settings the start adds keep it
// UTF-16 of its order without a mark, its CR LF line ends and the studio's texts, and the next
// start finds them too.
TEST_F(FirstCopy, FindsTheKeysOfAUtf16SettingsFileWithoutAMarkAndKeepsItsEncoding)
{
    const QString text = QString::fromUtf8("[Ustawienia]\r\nIsCamera=0\r\nDaneTeleAdresowe=Zakład "
                                           "Fotograficzny Łódź\r\nLanguage=Polish.ini\r\nColorDepth=") +
                         QString::number(QGuiApplication::primaryScreen()->depth()) + QStringLiteral("\r\n");
    for (const auto encoding : {QStringConverter::Utf16LE, QStringConverter::Utf16BE}) {
        SCOPED_TRACE(encoding == QStringConverter::Utf16LE ? "UTF-16LE" : "UTF-16BE");
        QStringEncoder encoder(encoding);
        const QByteArray unmarked = encoder.encode(text);
        ASSERT_FALSE(unmarked.startsWith("\xFF\xFE") || unmarked.startsWith("\xFE\xFF"));
        folder.write(QStringLiteral("vimago.ini"), unmarked);
        QByteArray afterFirst;
        for (const char* start : {"first start", "next start"}) {
            SCOPED_TRACE(start);
            recorder.shown.clear();
            recorder.prompts.clear();
            run([](TfrmMain& window) { window.RequestClose(); });
            EXPECT_FALSE(endedByTheTest);
            EXPECT_EQ(exitCode, 0);
            EXPECT_TRUE(recorder.shown.empty()) << boxes().toStdString();
            EXPECT_TRUE(recorder.prompts.isEmpty()) << recorder.prompts.join('|').toStdString();

            const QByteArray after = test::readFile(folder.file(QStringLiteral("vimago.ini")));
            QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
            const QString decoded = decoder.decode(after);
            EXPECT_FALSE(decoder.hasError());
            QStringEncoder again(encoding);
            EXPECT_EQ(QByteArray(again.encode(decoded)), after) << "one encoding, without a mark";
            EXPECT_FALSE(after.startsWith("\xFF\xFE") || after.startsWith("\xFE\xFF"));
            EXPECT_TRUE(decoded.startsWith(text)) << decoded.left(200).toStdString();
            EXPECT_TRUE(decoded.contains(QStringLiteral("\r\nPathFoto="))) << "the start's settings were added";
            EXPECT_FALSE(decoded.contains(QRegularExpression(QStringLiteral("[^\r]\n"))))
                << "every line ends in CR LF";
            if (afterFirst.isEmpty())
                afterFirst = after;
            else
                EXPECT_EQ(after, afterFirst) << "the next start found every key";
        }
    }
}

// The start removes what the program's writers left in the folders it writes into when they
// were killed: the temporaries of large sheets killed in the middle of their save in the photo
// folder (through the real writers, in the kill tests' driver), one in the folder of this month's
// photos, one in the program folder. A sheet another process is still writing keeps its
// temporary, and the studio's files named near the writers' pattern stay.
TEST_F(FirstCopy, StartRemovesWhatKilledSavesLeftAndLeavesASaveUnderWay)
{
    using namespace vimago::test;
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString writer = QStringLiteral("sheet-tiff-large");
    const QString last = prepareSaves(writer, root.path());
    ASSERT_FALSE(last.isEmpty());
    const QString photos = QFileInfo(last).absolutePath();
    InterruptedSave live(writer, root.path(), photos, SIGSTOP);
    ASSERT_TRUE(live.ok());
    InterruptedSave killedSave(writer, root.path(), photos, SIGKILL);
    ASSERT_TRUE(killedSave.ok());
    QStringList killed{killedSave.temporary()};
    // The photos of the month in the year/year_month structure, and the program folder.
    const QDate today = QDate::currentDate();
    const QString month = photos + today.toString(QStringLiteral("/yyyy/yyyy_MM"));
    ASSERT_TRUE(QDir().mkpath(month));
    const QString monthLeftover = month + QStringLiteral("/FSET_2026_01_02_03_04_05B.bmp.~vimagoQ1w2E3");
    const QString homeLeftover = folder.file(QStringLiteral("_TiffStage.bmp.~vimagoZx9Yw8"));
    const QStringList studios = {photos + QStringLiteral("/Notatki.~vimago"), month + QStringLiteral("/zdjecie.~vimagoAB"),
                                 folder.file(QStringLiteral("kopia.ini.~vimagoA-b-c-"))};
    for (const QString& file : QStringList{monthLeftover, homeLeftover} + studios)
        writeFile(file, "left");
    folder.write(QStringLiteral("vimago.ini"),
                 test::readFile(folder.file(QStringLiteral("vimago.ini"))) + "PathFoto=" +
                     QFile::encodeName(photos) + "\nFilePathStructure=1\n");
    const QStringList before = writerTemporaries(photos);
    killed << live.temporary();
    killed.sort();
    ASSERT_EQ(before.join(' ').toStdString(), killed.join(' ').toStdString());

    run([](TfrmMain& window) { window.RequestClose(); });
    EXPECT_FALSE(endedByTheTest);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(writerTemporaries(photos).join(' ').toStdString(), live.temporary().toStdString())
        << "the killed save's temporary is gone, the one still written stays";
    if (QDate::currentDate() == today)
        EXPECT_FALSE(QFile::exists(monthLeftover));
    EXPECT_FALSE(QFile::exists(homeLeftover));
    for (const QString& file : studios)
        EXPECT_EQ(test::readFile(file), QByteArray("left")) << file.toStdString();
}

// A help file whose paragraph spacing runs far beyond any page (the parameter reaches 32 bits),
// over paragraphs that would lay out taller than Qt's text browser can: the help opens from its
// button and shows what fits, the program keeps turning while it is open, and an end request
// ends it. (Before, the window spun in its layout and never answered the request.)
TEST_F(FirstCopy, HelpWithLengthsBeyondThePageShowsAndTheProgramEndsOnRequest)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0 Arial;}}\\pard"
                     "\\sa99999999999960\\li-99999999999\\fi99999999999 ";
    for (int i = 0; i < 20000; ++i)
        rtf += "Pomoc " + QByteArray::number(i) + "\\par ";
    folder.write(QStringLiteral("pomocvm.rtf"), rtf + "}");
    THelpLogic::Load load = THelpLogic::Load::Missing;
    QString shown;
    int turns = 0;
    run([&](TfrmMain& window) {
        test::whenModal<TfrmHelp>([&](TfrmHelp& help) {
            load = help.lastLoad();
            shown = help.richHelp->toPlainText();
            // To the help's end, painted, while a timer of the program's loop goes on ticking.
            QScrollBar* bar = help.richHelp->verticalScrollBar();
            bar->setValue(bar->maximum());
            help.grab();
            auto* ticks = new QTimer(&help);
            QObject::connect(ticks, &QTimer::timeout, [&turns] {
                if (++turns == 5)
                    std::raise(SIGTERM);
            });
            ticks->start(10);
        });
        test::clickOn(window.Form().SpeedButton1);
    });
    EXPECT_EQ(load, THelpLogic::Load::ShownDamaged);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Pomoc 0\nPomoc 1\n")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Pomoc 999\n")));
    EXPECT_TRUE(boxes().isEmpty()) << boxes().toStdString();
    EXPECT_GE(turns, 5);
    EXPECT_FALSE(endedByTheTest);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(frmMain(), nullptr);
}

TEST(BringToFront, RestoresTheMainWindowOrFrontsTheOpenDialog)
{
    QMainWindow main;
    main.show();
    main.setWindowState(Qt::WindowMinimized | Qt::WindowMaximized);
    BringProgramToFront(&main);
    EXPECT_FALSE(main.isMinimized());
    EXPECT_TRUE(main.windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(main.isVisible());

    // With a question open, the question is raised over the window, not the window.
    QDialog dialog(&main);
    QStringList raised;
    RaiseRecorder mainRaises(&main, QStringLiteral("main"), &raised);
    RaiseRecorder dialogRaises(&dialog, QStringLiteral("dialog"), &raised);
    QTimer::singleShot(0, &dialog, [&] {
        raised.clear();
        BringProgramToFront(&main);
        dialog.reject();
    });
    dialog.exec();
    EXPECT_EQ(raised, QStringList{QStringLiteral("dialog")});
    BringProgramToFront(nullptr);
}

TEST(CancelOpenDialogs, EveryOpenQuestionIsCancelled)
{
    QDialog outer;
    QDialog inner;
    int innerResult = -1;
    QTimer::singleShot(0, &outer, [&] {
        QTimer::singleShot(0, &inner, [] { CancelOpenDialogs(); });
        innerResult = inner.exec();
    });
    EXPECT_EQ(outer.exec(), QDialog::Rejected);
    EXPECT_EQ(innerResult, QDialog::Rejected);
    CancelOpenDialogs();  // none open: nothing happens
}

}  // namespace
