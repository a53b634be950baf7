// The capture program itself, started as a new installation starts it (the shipped files and the
// first-install settings in a program folder of its own), on the simulated camera sending its
// picture slowly: an end request (a logout, a kill) while the picture downloads ends the program
// within a limit, normally, and the photo is in the program folder whole or not at all.
// The operator's answers and clicks reach the child through its windows (tests/support/windowdriver).
#include "tests/camera/camtest.h"
#include "tests/support/pump.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vimago::test {
namespace {

constexpr int kEndLimitMs = 20000;  // an end request is answered well within a logout's patience
constexpr int kStartLimitMs = 120000;

struct SlowCamera {
    const char* name;
    int chunk;    // bytes the camera sends between two progress reports
    int delayMs;  // and its pause after each
};

// SimPhoto.jpg (15 KB) in 256-byte chunks: about 2.5 s, and two minutes.
const SlowCamera kCameras[] = {
    {"download_ends_within_the_limit", 256, 40},
    {"download_far_longer_than_the_limit", 256, 2000},
};

class ProgramEnd : public ::testing::TestWithParam<SlowCamera> {
protected:
    void SetUp() override
    {
        for (const QString& name : QDir(sourceDataFile(QString())).entryList(QDir::Files))
            QFile::copy(sourceDataFile(name), folder.file(name));
        for (const char* name : {"vimago.ini", "password.ini"})
            QFile::copy(QStringLiteral(VIMAGO_SOURCE_DIR "/cmake/firstinstall/") + QLatin1String(name),
                        folder.file(QLatin1String(name)));
        linkSimulator(folder.path());
        QByteArray script = readFile(folder.file(QStringLiteral("simcamera.ini")));
        ASSERT_TRUE(script.contains("\nDownloadChunk=4096\n") && script.contains("\nDownloadDelay=0\n"));
        script.replace("\nDownloadChunk=4096\n", "\nDownloadChunk=" + QByteArray::number(GetParam().chunk) + '\n');
        script.replace("\nDownloadDelay=0\n", "\nDownloadDelay=" + QByteArray::number(GetParam().delayMs) + '\n');
        folder.write(QStringLiteral("simcamera.ini"), script);
        picture = readFile(folder.file(QStringLiteral("SimPhoto.jpg")));
        ASSERT_FALSE(picture.isEmpty());
        // The remote-control window's own defaults, with its debug log on: the log tells when
        // the camera is connected and the download begins.
        writeFile(user.filePath(QStringLiteral("config/VuvuviZedavado/registry.ini")),
                  "[Software\\VuvuviZedavado]\nCheckBoxDebug=1\n");
        before = entries();
    }

    QSet<QString> entries() const
    {
        const QStringList names = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        return QSet<QString>(names.begin(), names.end());
    }
    QByteArray log() const { return readFile(folder.file(QStringLiteral("log.txt"))); }

    ProgramFolder folder;
    QTemporaryDir user;  // the user's folders and the runtime folder of the single-instance lock
    QByteArray picture;  // what the camera sends
    QSet<QString> before;
};

TEST_P(ProgramEnd, RequestDuringADownloadEndsItWithThePhotoWholeOrNone)
{
    // The first start asks for the studio's address; then the operator shoots.
    const QString hands = user.filePath(QStringLiteral("hands"));
    writeFile(hands, "type Foto Studio\nclick btnShoot\n");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VIMAGO_HOME"), folder.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), user.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), user.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), user.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VIMAGO_WINDOW_DRIVER"), hands);
    // After a sanitizer's runtime, which must come first, and before what ctest preloads.
    QStringList preload{QStringLiteral(VIMAGO_WINDOW_DRIVER_LIBRARY)};
    if (!QStringLiteral(VIMAGO_SANITIZER_RUNTIME_LIBRARY).isEmpty())
        preload.prepend(QStringLiteral(VIMAGO_SANITIZER_RUNTIME_LIBRARY));
    if (env.contains(QStringLiteral("LD_PRELOAD")))
        preload.append(env.value(QStringLiteral("LD_PRELOAD")));
    env.insert(QStringLiteral("LD_PRELOAD"), preload.join(QLatin1Char(':')));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(binFile(QStringLiteral("Vimago")), {});
    ASSERT_TRUE(program.waitForStarted(kStartLimitMs));
    const auto running = [&] { return program.state() == QProcess::Running; };
    const auto tail = [&] { return (program.readAll() + "\n--- log.txt:\n" + log().right(3000)).toStdString(); };
    struct Stop {
        QProcess& p;
        ~Stop()
        {
            if (p.state() != QProcess::NotRunning) {
                p.kill();
                p.waitForFinished();
            }
        }
    } stop{program};

    // Connected, the shot clicked, the picture coming in beside its place.
    const QString part = folder.file(QStringLiteral("G7.jpg.part"));
    ASSERT_TRUE(pumpUntil([&] { return !running() || readFile(hands + QStringLiteral(".done")).contains("2\n"); },
                          kStartLimitMs))
        << "the shot was not clicked: " << tail();
    ASSERT_TRUE(pumpUntil([&] { return !running() || QFileInfo::exists(part); }, kStartLimitMs))
        << "no download began: " << tail();
    ASSERT_TRUE(running()) << tail();
    program.terminate();
    const bool underWay = QFileInfo::exists(part);

    ASSERT_TRUE(program.waitForFinished(kEndLimitMs)) << "the program did not end: " << tail();
    EXPECT_TRUE(underWay) << "the download had ended before the request";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << tail();
    EXPECT_EQ(program.exitCode(), 0) << tail();
    // The photo as the camera sent it, or nothing; no part of it left under any name.
    for (const QString& name : entries() - before) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray bytes = readFile(folder.file(name));
        if (name.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive))
            EXPECT_TRUE(bytes == picture) << bytes.size() << " bytes of the camera's " << picture.size();
        else
            EXPECT_FALSE(name.contains(QLatin1String(".part")) || name.contains(QLatin1String(".~vimago"))
                         || bytes.startsWith("\xFF\xD8"))
                << "a part of the photo was left";
    }
    const QByteArray lines = log();
    EXPECT_TRUE(lines.contains("Camera is disconnected")) << lines.right(3000).toStdString();
    EXPECT_FALSE(lines.contains("AppException")) << lines.right(3000).toStdString();
}

INSTANTIATE_TEST_SUITE_P(SlowCamera, ProgramEnd, ::testing::ValuesIn(kCameras),
                         [](const ::testing::TestParamInfo<SlowCamera>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vimago::test
