/*
 * Tests TWindowServices, which reads the debug switch and the stored window values from a registry
 * file, writes the debug log, and sends exceptions that reach handleApplicationException to that
 * log while the object lives. The fixture gives each test its own program folder and a temporary
 * XDG_CONFIG_HOME, records message boxes through a scoped message service, and fixes the clock so
 * that log stamps are known. A services object is built from a Setup, used, ended with end(values)
 * and then destroyed. The tests then check the log file, the recorded boxes and the registry file.
 */
#include "camera/support/appexception.h"
#include "camera/binding/camerrors.h"
#include "camera/remotewindow/windowservices.h"
#include "tests/support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vimago;
using vimago::test::readFile;
using vimago::test::writeFile;

namespace {

// The clock in setup() returns this time, so lines logged after start carry 2026-12-15 20:30:05.
const QDateTime kNow(QDate(2026, 12, 15), QTime(20, 30, 5));

// A program folder and a config folder of the test's own; boxes are recorded.
struct WindowServicesFixture : ::testing::Test {
    vimago::test::ProgramFolder folder;
    QTemporaryDir config;
    // Read before the constructor body changes the variable, so that the destructor can put the
    // old value back.
    QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    RecordingMessages boxes;
    // Declared after boxes, so it is built after the recorder it points to and destroyed before
    // it.
    ScopedMessageService service{&boxes};

    WindowServicesFixture() { qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit()); }
    ~WindowServicesFixture() override { qputenv("XDG_CONFIG_HOME", oldConfig); }

    // Writes "name=value" lines under the program's key section into the registry file inside the
    // test's config folder.
    void storeRegistry(const QByteArray& entries)
    {
        const QString file = registryFileName();
        QDir().mkpath(QFileInfo(file).absolutePath());
        writeFile(file, "[Software\\VuvuviZedavado]\n" + entries);
    }
    TWindowServices::Setup setup() const
    {
        TWindowServices::Setup s;
        s.clock = [] { return kNow; };
        return s;
    }
    // Every log line ends with CRLF, so splitting leaves an empty last piece, which removeLast
    // drops.
    QStringList logLines() const
    {
        QStringList lines = QString::fromUtf8(folder.read(QStringLiteral("log.txt")))
                                .split(QStringLiteral("\r\n"));
        lines.removeLast();
        return lines;
    }
};

}  // namespace

TEST_F(WindowServicesFixture, FirstStartWithoutDebugWritesNoLogAndStoresTheValues)
{
    {
        TWindowServices services(setup());
        services.setLongTimeFormat();
        services.startMessageThread();
        EXPECT_FALSE(services.debugSwitch());
        const RemoteRegistryValues v = services.readValues({}, QStringLiteral("/start"));
        EXPECT_EQ(v.pcDirectory, QStringLiteral("/start"));
        // With no stored values, the PC directory comes from the start folder passed in and the
        // rest take their defaults.
        EXPECT_EQ(v.transferMode, -1);
        EXPECT_EQ(v.viewfinderThread, 1);
        EXPECT_TRUE(v.probeRemoteParameters);
        services.WriteDebugLog(QStringLiteral("nothing"));

        // Errors reaching the message loop get the standard error box.
        handleApplicationException(nullptr, std::make_exception_ptr(ECamException(
                                                QStringLiteral("No camera is connected"))));
        // end stores the values: the checks below show the directory and the probe switch stored
        // as strings, with "1" for true, and the transfer mode stored as an integer.
        services.end(v);
    }
    // With the debug switch off, no log file is created, not even by WriteDebugLog.
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("log.txt"))));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, MsgKind::Error);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("No camera is connected"));
    RegistryKey key;
    key.open(QString::fromLatin1(kRemoteRegistryKey));
    EXPECT_EQ(key.readString(QStringLiteral("EditPCDirectory"), QString()), QStringLiteral("/start"));
    EXPECT_EQ(key.kind(QStringLiteral("ComboBoxTransferMode")), RegistryValueKind::Integer);
    EXPECT_EQ(key.readInteger(QStringLiteral("ComboBoxTransferMode"), 0), -1);
    EXPECT_EQ(key.readString(QStringLiteral("CheckBoxProbeRemoteParameters"), QString()),
              QStringLiteral("1"));
}

TEST_F(WindowServicesFixture, DebugSwitchOnLogsTheStartAndEveryErrorOfTheLoop)
{
    // The switch is stored before construction, and debugSwitch is already true right after the
    // object is built.
    storeRegistry("CheckBoxDebug=1\n");
    // An existing log is appended to, so its line stays first.
    folder.write(QStringLiteral("log.txt"), "2026-12-14 10:00:00:yesterday\r\n");
    {
        TWindowServices services(setup());
        EXPECT_TRUE(services.debugSwitch());
        services.setLongTimeFormat();
        services.log().setShortDateFormat(QStringLiteral("yyyy-MM-dd"));
        services.WriteDebugLog(QStringLiteral("Enters Initvar"));
        handleApplicationException(nullptr, std::make_exception_ptr(ECamException(
                                                QStringLiteral("Camera not in remote mode"))));
        // A silent abort neither shows a box nor logs anything: the box count stays 1 and the last
        // log line is the earlier exception.
        handleApplicationException(nullptr, std::make_exception_ptr(ESilentAbort()));
        RemoteRegistryValues v = services.readValues({}, QStringLiteral("/start"));
        EXPECT_TRUE(v.debug);
        services.end(v);
        // After end nothing more is logged; the last line is still the exception.
        services.WriteDebugLog(QStringLiteral("after the end"));
    }
    const QStringList lines = logLines();
    ASSERT_GE(lines.size(), 8);
    EXPECT_EQ(lines[0], QStringLiteral("2026-12-14 10:00:00:yesterday"));
    // The two colon-ended lines, the start banner, the date line and the OS line are checked only
    // by their endings or parts.
    EXPECT_TRUE(lines[1].endsWith(QLatin1Char(':')));
    EXPECT_TRUE(lines[2].endsWith(QLatin1Char(':')));
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral(":Vuvuvi zedavado version 1.60.0 Build:0 started")));
    EXPECT_TRUE(lines[4].contains(QStringLiteral(":Date and time=")));
    EXPECT_TRUE(lines[5].contains(QStringLiteral(":Size of OS-version text:")));
    EXPECT_EQ(lines[lines.size() - 2], QStringLiteral("2026-12-15 20:30:05:Enters Initvar"));
    EXPECT_EQ(lines.last(),
              QStringLiteral("2026-12-15 20:30:05:AppException. Exception=Camera not in remote mode"));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Camera not in remote mode"));

    // The window is gone: the handler is no longer its own.
    boxes.shown.clear();
    // Once the services object is destroyed, the handler no longer writes to the log, and the box
    // shows the exception's own text.
    handleApplicationException(nullptr, std::make_exception_ptr(std::runtime_error("later")));
    EXPECT_EQ(logLines().size(), lines.size());
    EXPECT_EQ(boxes.texts(), QStringList({QStringLiteral("later")}));
}

TEST_F(WindowServicesFixture, LogThatCannotBeOpenedFailsTheCreation)
{
    storeRegistry("CheckBoxDebug=1\n");
    TWindowServices::Setup s = setup();
    // The log sits in a folder that does not exist, so opening it fails and the constructor throws
    // EInOutError rather than running without a log.
    s.logFileName = folder.file(QStringLiteral("missing/log.txt"));
    try {
        TWindowServices services(s);
        FAIL() << "created without a log";
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot open the debug log ")));
    }
    // After the failed construction, exceptions still reach an ordinary error box.
    handleApplicationException(nullptr, std::make_exception_ptr(std::runtime_error("x")));
    EXPECT_EQ(boxes.texts(), QStringList({QStringLiteral("x")}));
}
