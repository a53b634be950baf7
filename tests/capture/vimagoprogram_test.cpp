#include "capture/vimagoprogram.h"
#include "platform/singleinstance.h"
#include "tests/support/testsupport.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMainWindow>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vimago;

namespace {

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

TEST(BringToFront, RestoresTheMainWindowOrFrontsTheOpenDialog)
{
    QMainWindow main;
    main.show();
    main.setWindowState(Qt::WindowMinimized | Qt::WindowMaximized);
    BringProgramToFront(&main);
    EXPECT_FALSE(main.isMinimized());
    EXPECT_TRUE(main.windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(main.isVisible());

    QDialog dialog(&main);
    QWidget* fronted = nullptr;
    QTimer::singleShot(0, &dialog, [&] {
        BringProgramToFront(&main);
        fronted = QApplication::activeModalWidget();
        dialog.reject();
    });
    dialog.exec();
    EXPECT_EQ(fronted, &dialog);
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
