/*
 * Runs a test on a screen of a chosen size by starting the same test program again as a child on
 * Qt's offscreen platform, whose one screen comes from a JSON file written for it, and checks
 * windows against their screen's free area. A test calls runsOnScreen first and carries on only
 * when it returns true, which happens in the child alone. The parent waits for the child and turns
 * its result into failures of its own.
 */
#include "tests/support/screensize.h"

#include "tests/support/testsupport.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace vimago::test {

bool runsOnScreen(QSize size)
{
    // In the child, a primary screen of another size means the config file was not taken.
    if (qEnvironmentVariableIsSet("VIMAGO_SCREEN_CHILD")) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        EXPECT_TRUE(screen && screen->size() == size) << "the child runs on another screen";
        return true;
    }
    // The folder outlives the child, which reads the config file when it starts.
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    writeFile(config, QStringLiteral("{\"screens\": [{\"name\": \"Studio\", \"x\": 0, \"y\": 0, "
                                     "\"width\": %1, \"height\": %2, \"logicalDpi\": 96, "
                                     "\"logicalBaseDpi\": 96, \"dpr\": 1}]}\n")
                          .arg(size.width())
                          .arg(size.height())
                          .toUtf8());
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    env.insert(QStringLiteral("VIMAGO_SCREEN_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2")
                     .arg(QLatin1String(test->test_suite_name()), QLatin1String(test->name()))});
    const bool finished = child.waitForFinished(600000);
    const QByteArray output = child.readAll();
    EXPECT_TRUE(finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0)
        << output.toStdString();
    // A filter that matched no test still exits with 0; only the summary line proves that the test
    // ran.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << "the child ran no test";
    return false;
}

QStringList windowsOffScreen(const QList<QWidget*>& windows)
{
    QStringList off;
    for (const QWidget* w : windows) {
        const QScreen* screen = w->screen();
        // Without a screen the free area is an empty rectangle, which contains no frame, so such a
        // window is always listed.
        const QRect free = screen ? screen->availableGeometry() : QRect();
        const QRect frame = w->frameGeometry();
        if (!free.contains(frame))
            off << QStringLiteral("%1 %2,%3 %4x%5 (free %6x%7)")
                       .arg(w->objectName())
                       .arg(frame.x())
                       .arg(frame.y())
                       .arg(frame.width())
                       .arg(frame.height())
                       .arg(free.width())
                       .arg(free.height());
    }
    return off;
}

}  // namespace vimago::test
