// The capture program itself, started as a new installation starts it (the shipped files and the
// first-install settings in a program folder of its own), ended by an end request (a logout, a
// kill) while the camera's picture downloads: on the simulated camera sending it slowly, and on
// libgphoto2's virtual camera whose read waits at the port (the suite ...AtThePort). The program
// ends within a limit, normally, and the photo is in the program folder whole or not at all.
// The operator's answers and clicks reach the child through its windows (tests/support/windowdriver).
#include "tests/camera/camtest.h"
#include "tests/support/pump.h"
#include "tests/support/testsupport.h"
#ifdef VIMAGO_HAVE_GPHOTO2
#include "tests/camera/portfaults.h"
#include "tests/camera/vusbtest.h"
#endif

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace vimago::test {
namespace {

constexpr int kEndLimitMs = 20000;  // an end request is answered well within a logout's patience
constexpr int kStartLimitMs = 120000;

struct EndCase {
    const char* name;
    bool atThePort;  // libgphoto2's virtual camera, its read held; else the simulated camera
    int chunk;       // the simulated camera's bytes between two progress reports
    int delayMs;     // and its pause after each
};

// SimPhoto.jpg (15 KB) in 256-byte chunks: about 2.5 s, and two minutes.
const EndCase kSlowCameras[] = {
    {"download_ends_within_the_limit", false, 256, 40},
    {"download_far_longer_than_the_limit", false, 256, 2000},
};
const EndCase kHeldReads[] = {{"read_held_mid_download", true, 0, 0}};

class ProgramEnd : public ::testing::TestWithParam<EndCase> {
protected:
    void SetUp() override
    {
        for (const QString& name : QDir(sourceDataFile(QString())).entryList(QDir::Files))
            QFile::copy(sourceDataFile(name), folder.file(name));
        for (const char* name : {"vimago.ini", "password.ini"})
            QFile::copy(QStringLiteral(VIMAGO_SOURCE_DIR "/cmake/firstinstall/") + QLatin1String(name),
                        folder.file(QLatin1String(name)));
        // The remote-control window's own defaults, with its debug log on: the log tells when
        // the camera is connected.
        writeFile(user.filePath(QStringLiteral("config/VuvuviZedavado/registry.ini")),
                  "[Software\\VuvuviZedavado]\nCheckBoxDebug=1\n");
        if (GetParam().atThePort)
            prepareHeldRead();
        else
            prepareSlowCamera();
        before = entries();
    }

    void prepareSlowCamera()
    {
        linkSimulator(folder.path());
        QByteArray script = readFile(folder.file(QStringLiteral("simcamera.ini")));
        ASSERT_TRUE(script.contains("\nDownloadChunk=4096\n") && script.contains("\nDownloadDelay=0\n"));
        script.replace("\nDownloadChunk=4096\n", "\nDownloadChunk=" + QByteArray::number(GetParam().chunk) + '\n');
        script.replace("\nDownloadDelay=0\n", "\nDownloadDelay=" + QByteArray::number(GetParam().delayMs) + '\n');
        folder.write(QStringLiteral("simcamera.ini"), script);
        picture = readFile(folder.file(QStringLiteral("SimPhoto.jpg")));
        part = folder.file(QStringLiteral("G7.jpg.part"));
        downloading = [this] { return QFileInfo::exists(part); };
    }

    void prepareHeldRead()
    {
#ifdef VIMAGO_HAVE_GPHOTO2
        if (const QString why = PortFaults::missing(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        // Some MB of noise, so that the hold falls inside the picture's download.
        const QString dcim = pictures.filePath(QStringLiteral("DCIM/100VIMAG"));
        ASSERT_TRUE(QDir().mkpath(dcim));
        QImage noise(2000, 1500, QImage::Format_RGB32);
        QRandomGenerator random(31);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, random.generate() | 0xFF000000u);
        ASSERT_TRUE(noise.save(dcim + QStringLiteral("/IMG_0001.JPG"), "JPG", 100));
        ASSERT_GT(QFileInfo(dcim + QStringLiteral("/IMG_0001.JPG")).size(), 2 * kIntoTheDownload);
        vusb.emplace();
        if (const QString why = vusb->prepare(pictures.path()); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        linkGphoto2(folder.path());
        faults.emplace();
        picture = vusb->picture;
        part = folder.file(QStringLiteral("G7.jpg.part"));
        downloading = [this] { return faults->isHeld(); };
#else
        GTEST_SKIP() << "built without the libgphoto2 camera library";
#endif
    }

    // The read held once the camera is connected, before the shot (its byte count then falls in
    // the download); nothing to do on the simulated camera.
    bool armHold()
    {
#ifdef VIMAGO_HAVE_GPHOTO2
        if (faults)
            return faults->arm("hold", kIntoTheDownload);
#endif
        return true;
    }

    // A program a test left running ends with the test.
    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
    }

    // The real program on the program folder, the operator's hands reading `hands`.
    void startProgram(const QString& hands)
    {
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
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(binFile(QStringLiteral("Vimago")), {});
        ASSERT_TRUE(program.waitForStarted(kStartLimitMs));
    }

    QSet<QString> entries() const
    {
        const QStringList names = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        return QSet<QString>(names.begin(), names.end());
    }
    QByteArray log() const { return readFile(folder.file(QStringLiteral("log.txt"))); }

    static constexpr qint64 kIntoTheDownload = 2 * 1024 * 1024;
    ProgramFolder folder;
    QTemporaryDir user;  // the user's folders and the runtime folder of the single-instance lock
    QTemporaryDir pictures;
#ifdef VIMAGO_HAVE_GPHOTO2
    std::optional<VirtualCameraSetup> vusb;
    std::optional<PortFaults> faults;
#endif
    QProcess program;
    QByteArray picture;  // what the camera sends
    QString part;        // where it is written until it is whole
    std::function<bool()> downloading;
    QSet<QString> before;
};

TEST_P(ProgramEnd, RequestDuringADownloadEndsItWithThePhotoWholeOrNone)
{
    ASSERT_FALSE(picture.isEmpty());
    // The first start asks for the studio's address, the camera's notes are acknowledged; once
    // the camera is connected the operator shoots.
    const QString hands = user.filePath(QStringLiteral("hands"));
    writeFile(hands, "type Foto Studio\nanswer\n");
    startProgram(hands);
    const auto running = [&] { return program.state() == QProcess::Running; };
    const auto tail = [&] {
        return (program.readAll() + "\n--- answered:\n" + readFile(hands + QStringLiteral(".answered"))
                + "\n--- log.txt:\n" + log().right(3000))
            .toStdString();
    };

    // Connected, the shot clicked, the picture on its way.
    ASSERT_TRUE(pumpUntil([&] { return !running() || log().contains("Camera connected"); }, kStartLimitMs))
        << "the camera was not connected: " << tail();
    ASSERT_TRUE(armHold());
    QFile more(hands);
    ASSERT_TRUE(more.open(QIODevice::Append) && more.write("click btnShoot\n") > 0);
    more.close();
    ASSERT_TRUE(pumpUntil([&] { return !running() || readFile(hands + QStringLiteral(".done")).contains("3\n"); },
                          kStartLimitMs))
        << "the shot was not clicked: " << tail();
    ASSERT_TRUE(pumpUntil([&] { return !running() || downloading(); }, kStartLimitMs)) << "no download began: " << tail();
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

// A camera that does not answer from the connection on (every read held at the port from the
// first byte): an end request (a logout's, a kill's) ends the program all the same, soon enough
// for a logout, normally, and with nothing half-written left in the program folder.
class ProgramEndUnanswered : public ProgramEnd {};

TEST_P(ProgramEndUnanswered, RequestWhileTheConnectionWaitsForTheCameraEndsWithinFiveSeconds)
{
#ifdef VIMAGO_HAVE_GPHOTO2
    ASSERT_TRUE(faults->arm("hold", 0));
    const QString hands = user.filePath(QStringLiteral("hands"));
    writeFile(hands, "type Foto Studio\n");
    ASSERT_NO_FATAL_FAILURE(startProgram(hands));
    const auto running = [&] { return program.state() == QProcess::Running; };
    // The window up (the studio's address typed) and the connection held in the camera's read.
    ASSERT_TRUE(pumpUntil([&] { return !running() || (readFile(hands + QStringLiteral(".done")).contains("1\n")
                                                      && faults->isHeld()); },
                          kStartLimitMs))
        << program.readAll().toStdString();
    ASSERT_TRUE(running()) << program.readAll().toStdString();
    QElapsedTimer ended;
    ended.start();
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(kEndLimitMs)) << "the program did not end";
    EXPECT_LT(ended.elapsed(), 5000) << "a logout waits that long at most";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << program.readAll().toStdString();
    EXPECT_EQ(program.exitCode(), 0) << program.readAll().toStdString();
    for (const QString& name : entries() - before)
        EXPECT_FALSE(name.contains(QLatin1String(".part")) || name.contains(QLatin1String(".~vimago")))
            << name.toStdString() << " was left half-written";
#endif
}

const auto caseName = [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(SlowCamera, ProgramEnd, ::testing::ValuesIn(kSlowCameras), caseName);
INSTANTIATE_TEST_SUITE_P(HeldReadAtThePort, ProgramEnd, ::testing::ValuesIn(kHeldReads), caseName);
const EndCase kUnanswered[] = {{"no_answer_from_the_connection_on", true, 0, 0}};
INSTANTIATE_TEST_SUITE_P(ConnectionHeldAtThePort, ProgramEndUnanswered, ::testing::ValuesIn(kUnanswered), caseName);

}  // namespace
}  // namespace vimago::test
