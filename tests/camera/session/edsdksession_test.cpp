// The camera session's connection, identity and commands on the simulated camera.
#include "tests/camera/session/sessiontest.h"

#include "platform/codepage.h"

#include <QtEndian>

using namespace vimago;
using namespace vimago::test;

namespace {

// Enumeration replaces whatever the list held, here "left over", with the simulated cameras' names
// and keeps one reference per camera. Connect takes an index into that list, so 1 selects the
// second camera.
TEST_F(CameraSession, EnumeratesAndConnectsWithIdentityAndBattery)
{
    start();
    QStringList names{QStringLiteral("left over")};
    session.EnumerateCameras(names);
    EXPECT_EQ(names, QStringList({QStringLiteral("Canon EOS 1100D"),
                                  QStringLiteral("Canon EOS 400D DIGITAL")}));
    EXPECT_EQ(cameraLibrary().CameraReferenceCount(), 2u);

    const ConnectInfoType info = session.Connect(1);
    EXPECT_EQ(info.CameraModel, 2);
    EXPECT_EQ(info.CameraModelName, QStringLiteral("Canon EOS 400D DIGITAL"));
    EXPECT_EQ(info.OwnerName, QStringLiteral("Studio"));
    EXPECT_TRUE(info.Reserved.isEmpty());
    EXPECT_EQ(info.BatterySource, 1);  // 0xFF: mains
    EXPECT_EQ(info.BatteryLevel, 1);
    EXPECT_EQ(session.Camera(), cameraLibrary().CameraReference(1));
    // All three handlers are registered for all events of their kind before the session opens.
    const std::vector<std::string> order = log();
    // Gives the index of the first log line that starts with prefix, so the EXPECT_LT checks below
    // prove that each handler was registered before the session opened.
    const auto at = [&](const std::string& prefix) {
        return std::find_if(order.begin(), order.end(),
                            [&](const std::string& l) { return l.rfind(prefix, 0) == 0; })
            - order.begin();
    };
    EXPECT_LT(at("EdsSetObjectEventHandler 0x200 = 0x00000000"), at("EdsOpenSession"));
    EXPECT_LT(at("EdsSetPropertyEventHandler 0x100 = 0x00000000"), at("EdsOpenSession"));
    EXPECT_LT(at("EdsSetCameraStateEventHandler 0x300 = 0x00000000"), at("EdsOpenSession"));

    // A second enumeration releases the references of the first: only the two new ones live.
    session.EnumerateCameras(names);
    EXPECT_EQ(names.size(), 2);
    cameraLibrary().ReleaseCameraReferences();
    EXPECT_EQ(liveObjects(), 0);
}

// Traced from the script: "0xFF" gives source 1, level 1; 80, 49 and 9 give source 2 with levels
// 1, 2 and 3; 50 and 0 give source 0, level 0. 0x150 counts only by its low byte 0x50, which is
// 80, so it matches 80.
TEST_F(CameraSession, BatteryLevelByExactLowByte)
{
    struct Case {
        const char* battery;
        uint8_t source, level;
    };
    const Case cases[] = {{"0xFF", 1, 1}, {"80", 2, 1}, {"49", 2, 2}, {"9", 2, 3},
                          {"50", 0, 0}, {"0x150", 2, 1}, {"0", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.battery);
        start(QByteArray("[Camera1]\nBattery=") + c.battery + "\n");
        const ConnectInfoType info = connect(0);
        EXPECT_EQ(info.BatterySource, c.source);
        EXPECT_EQ(info.BatteryLevel, c.level);
        // Ends this simulated camera so that the next start builds a fresh one from the next
        // script.
        TearDown();
    }
}

TEST_F(CameraSession, ConnectRefusesBadCameraNumbers)
{
    start("[Simulator]\nCameras=1\n");
    // Before any enumeration even index 0 is refused, because the session knows no cameras yet.
    EXPECT_EQ(camError([&] { session.Connect(0); }),
              "There seems to be no connected EOS cameras connected. Have you called the "
              "EnumerateCameras function before calling Connect?");
    QStringList names;
    session.EnumerateCameras(names);
    // Negative indexes and indexes at or past the camera count are refused with the parameter's
    // name and value.
    EXPECT_EQ(camError([&] { session.Connect(-1); }),
              "Not valid value in parameter ConnectToCamera when calling Connect. Value must be "
              "at least zero. Currently ConnectToCamera = -1");
    EXPECT_EQ(camError([&] { session.Connect(1); }),
              "Not valid value in parameter ConnectToCamera when calling Connect. There are only "
              "1 EOS cameras connected. Currently is parameter ConnectToCamera = 1");
    // None of the refusals opens a session, and the connection info keeps model 0.
    EXPECT_TRUE(calls("EdsOpenSession").empty());
    EXPECT_EQ(session.ConnectionInfo().CameraModel, 0);
}

TEST_F(CameraSession, CheckedCallsNameTheCallAndTheCode)
{
    struct Case {
        const char* fault;
        const char* text;
        uint8_t model;  // the session's camera mode once the call failed
    };
    // Each fault names a library call, optionally with a property id, and the code it answers
    // with. The error names the call, and for property reads also the property constant, then
    // gives the code in eight hex digits and its description. Failures up to and including opening
    // the session leave model 0, while failed property reads leave the model already read, 2.
    const Case cases[] = {
        {"EdsOpenSession=0xC1,0", "EdsOpenSession errorcode 0x000000C1, Communication disconnected", 0},
        {"EdsGetPropertyData.0x4=0x81,0",
         "EdsGetPropertyData, kEdsPropID_OwnerName errorcode 0x00000081, Device busy", 2},
        {"EdsGetPropertyData.0x8=0x50,0",
         "EdsGetPropertyData, kEdsPropID_BatteryLevel errorcode 0x00000050, Properties unavailable", 2},
        {"EdsSetObjectEventHandler=0x2,0", "EdsSetObjectEventHandler errorcode 0x00000002, Internal error", 0},
        // another program holds the camera: what to do, in the default language
        {"EdsOpenSession=0xC0,0",
         "Aparat jest używany przez inny program (np. menedżer plików). Odmontuj lub wysuń aparat "
         "w menedżerze plików albo zamknij program do importu zdjęć i połącz ponownie.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        start(QByteArray("[Faults]\n") + c.fault + "\n");
        QStringList names;
        session.EnumerateCameras(names);
        EXPECT_EQ(camError([&] { session.Connect(0); }), QString::fromUtf8(c.text));
        EXPECT_EQ(session.ConnectionInfo().CameraModel, c.model);
        TearDown();
    }
}

TEST_F(CameraSession, EnumerationReleasesTheListWhenAChildFails)
{
    // EdsGetDeviceInfo fails as the fault line sets it. The first camera's name is already in the
    // list when the error is thrown.
    start("[Simulator]\nCameras=2\n[Faults]\nEdsGetDeviceInfo=0x81,1,1\n");
    QStringList names;
    EXPECT_EQ(camError([&] { session.EnumerateCameras(names); }),
              "EdsGetDeviceInfo errorcode 0x00000081, Device busy");
    EXPECT_EQ(names, QStringList{QStringLiteral("Canon EOS 1100D")});
    cameraLibrary().ReleaseCameraReferences();
    // No objects are left alive, so the failed enumeration released both the camera list and the
    // camera whose description failed.
    EXPECT_EQ(liveObjects(), 0);  // the list and the camera whose description failed
}

// The longest run of whole characters of `text` whose UTF-8 fits in `bytes`.
QString fitting(const QString& text, qsizetype bytes)
{
    QString fit;
    for (QChar c : text) {
        // Stops at the first character that would overflow, so a multi-byte character that
        // straddles the limit is left out. With 254 bytes of text followed by the two-byte "ó",
        // fitting(…, 255) keeps the 254 bytes.
        if ((fit + c).toUtf8().size() > bytes)
            break;
        fit += c;
    }
    return fit;
}

// Property words (hex, little-endian) that hold the bytes.
QByteArray wordsOf(QByteArray bytes)
{
    // Pads with zero bytes to whole 32-bit words. Each word is read little-endian and written in
    // hex without leading zeros, so the bytes 01 02 03 04 become 0x4030201.
    while (bytes.size() % 4)
        bytes.append('\0');
    QByteArrayList words;
    for (qsizetype i = 0; i < bytes.size(); i += 4)
        words << "0x" + QByteArray::number(qFromLittleEndian<uint32_t>(bytes.constData() + i), 16);
    return words.join(',');
}

TEST_F(CameraSession, TextsAreTheFieldsUpToTheirZeroInUtf8OrCp1250)
{
    // Longer than the fields, with a character on the last byte the library keeps (the 255th).
    QString longText = QStringLiteral("Zakład fotograficzny ");
    // Filled with single-byte 'x' to exactly 254 UTF-8 bytes, so the two-byte "ó" that follows
    // spans bytes 255 and 256.
    while (longText.toUtf8().size() < 254)
        longText += QLatin1Char('x');
    longText += QStringLiteral("ółw, Śródmieście");
    struct Case {
        const char* name;
        QByteArray camera;
        QString model, owner;
    };
    // The CP1250 case writes the owner as raw property words of script type 2 and still reads back
    // the same text. With type 9 and 256 non-zero bytes, the whole field becomes the owner.
    const Case cases[] = {
        {"plain", "Description=Canon EOS 1100D\nOwner=Foto Łódź\n", QStringLiteral("Canon EOS 1100D"),
         QStringLiteral("Foto Łódź")},
        // The library cuts a longer text at the end of its field, here inside a character.
        {"cut by the library", "Description=" + longText.toUtf8() + "\nOwner=" + longText.toUtf8() + "\n",
         fitting(longText, 255), fitting(longText, 255)},
        {"CP1250", "Prop.0x4=" + wordsOf(toCp1250(QStringLiteral("Foto Łódź"))) + "\nType.0x4=2\n",
         QStringLiteral("Canon EOS 1100D"), QStringLiteral("Foto Łódź")},
        {"no zero in the field", "Prop.0x4=" + wordsOf(QByteArray(256, 'A')) + "\nType.0x4=9\n",
         QStringLiteral("Canon EOS 1100D"), QString(256, QLatin1Char('A'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start("[Camera1]\n" + c.camera);
        QStringList names;
        session.EnumerateCameras(names);
        EXPECT_EQ(names, QStringList{c.model});
        const ConnectInfoType info = session.Connect(0);
        EXPECT_EQ(info.CameraModelName, c.model);
        EXPECT_EQ(info.OwnerName, c.owner);
        TearDown();
    }
}

TEST_F(CameraSession, OwnerNameLengthAndType)
{
    // Camera 2 gives its owner property another type; the last check uses it for the type error.
    start("[Camera1]\nOwner=Studio\n[Camera2]\nType.0x4=9\n[Simulator]\nCameras=2\n");
    connect(0);
    const QString longest(31, QLatin1Char('x'));
    // 31 characters are accepted; camError gives an empty string when nothing is thrown.
    EXPECT_EQ(camError([&] { session.SetOwnerName(longest); }), QString());
    char owner[64] = {};
    // Reads the property straight from the library to see that the written text reached the
    // camera.
    ASSERT_EQ(eds().EdsGetPropertyData(session.Camera(), kEdsPropID_OwnerName, 0, sizeof owner, owner), 0u);
    EXPECT_EQ(QString::fromLatin1(owner), longest);
    EXPECT_EQ(calls("EdsSetPropertyData 0x4").size(), 1u);

    ASSERT_TRUE(waitIdle());  // the write's property event is logged from the simulator's thread
    clearLog();
    // 32 characters are refused only after the size query, and nothing is written.
    EXPECT_EQ(camError([&] { session.SetOwnerName(QString(32, QLatin1Char('x'))); }),
              "The owner name to set is too long");
    EXPECT_EQ(calls("EdsGetPropertySize 0x4").size(), 1u);  // refused after the type check
    EXPECT_TRUE(calls("EdsSetPropertyData").empty());

    clearLog();
    // 255 characters are refused before any library call, so the log stays empty.
    EXPECT_EQ(camError([&] { session.SetOwnerName(QString(255, QLatin1Char('x'))); }),
              "The owner name to set is too long");
    EXPECT_TRUE(log().empty());  // refused before anything is asked

    session.Disconnect();
    session.Connect(1);
    EXPECT_EQ(camError([&] { session.SetOwnerName(QStringLiteral("Foto")); }),
              "SetOwnerName : Owner name is of incorrect type");
}

TEST_F(CameraSession, ClockIsWrittenAsSevenWords)
{
    start("[Simulator]\nCameras=2\n[Camera2]\nType.0x6=9\n");
    connect(0);
    const QDateTime when(QDate(2026, 12, 15), QTime(21, 7, 5, 250));
    // The milliseconds of the time are kept and land in the seventh word.
    session.SetTimeInCamera(when);
    EdsTime t{};
    ASSERT_EQ(eds().EdsGetPropertyData(session.Camera(), kEdsPropID_DateTime, 0, sizeof t, &t), 0u);
    const uint32_t words[7] = {t.year, t.month, t.day, t.hour, t.minute, t.second, t.milliseconds};
    const uint32_t expected[7] = {2026, 12, 15, 21, 7, 5, 250};
    EXPECT_TRUE(std::equal(words, words + 7, expected));

    // Camera 2's script gives the date property another type, so setting the clock fails with the
    // type error.
    session.Disconnect();
    session.Connect(1);
    EXPECT_EQ(camError([&] { session.SetTimeInCamera(when); }),
              "SetTimeInCamera : Date/Time is of incorrect type");
}

TEST_F(CameraSession, BodyIdPicturesLeftAndCommands)
{
    start("[Camera1]\nBodyID=ZX81-2026\nShots=321\n");
    connect(0);
    EXPECT_EQ(session.GetBodyID(), QStringLiteral("ZX81-2026"));
    EXPECT_EQ(session.GetPicturesLeft(), 321);
    EXPECT_TRUE(session.SupportsRemote());
    // The session refuses this command for the camera with a message that carries no error code.
    EXPECT_EQ(camError([&] { session.RemoteAFLock(); }),
              "RemoteAFLock is not supported for your EOS camera.");
    clearLog();
    session.TakePicture();
    session.ExtendShutDownTimer();
    // TakePicture and ExtendShutDownTimer each send one command with parameter 0: command 0x0 and
    // 0x1 respectively.
    EXPECT_EQ(calls("EdsSendCommand"),
              (std::vector<std::string>{"EdsSendCommand 0x0 0x0 = 0x00000000",
                                        "EdsSendCommand 0x1 0x0 = 0x00000000"}));
}

// A body that does not offer the shots count has none; any other failure of the read is the
// camera's error.
TEST_F(CameraSession, PicturesLeftOfABodyThatDoesNotCountThem)
{
    const struct {
        const char* script;
        int32_t left;
        const char* error;
    } cases[] = {
        {"[Camera1]\nProp.0x40A=none\n", kPicturesLeftUnknown, ""},
        {"[Faults]\nEdsGetPropertyData.0x40A=0x7\n", kPicturesLeftUnknown, ""},
        {"[Faults]\nEdsGetPropertyData.0x40A=0x81\n", 0,
         "EdsGetPropertyData, kEdsPropID_AvailableShots errorcode 0x00000081, Device busy"},
    };
    for (const auto& c : cases) {
        start(c.script);
        connect(0);
        int32_t left = 0;
        EXPECT_EQ(camError([&] { left = session.GetPicturesLeft(); }).toStdString(), std::string(c.error))
            << c.script;
        EXPECT_EQ(left, c.left) << c.script;
        session.Disconnect();
    }
}

TEST_F(CameraSession, FormattingTheCardReleasesTheVolume)
{
    // The format fails once with 0x88 and then succeeds; camera 2 has no volumes at all.
    start("[Simulator]\nCameras=2\n[Camera2]\nVolumes=0\n[Faults]\nEdsFormatVolume=0x88,1\n");
    connect(0);
    EXPECT_EQ(camError([&] { session.FormatCameraCard(); }),
              "EdsFormatVolume errorcode 0x00000088, Device disk error");
    EXPECT_EQ(camError([&] { session.FormatCameraCard(); }), QString());
    EXPECT_EQ(calls("EdsFormatVolume").size(), 2u);
    session.Disconnect();
    session.Connect(1);
    EXPECT_EQ(camError([&] { session.FormatCameraCard(); }), "FormatCameraCard : No volumes found");
    // No objects remain alive, so the volume taken by each format attempt, whether it failed or
    // not, was released.
    cameraLibrary().ReleaseCameraReferences();
    EXPECT_EQ(liveObjects(), 0);
}

TEST_F(CameraSession, ShutterButtonIsRepeatedWhileTheCameraIsBusy)
{
    struct Case {
        int failures;  // busy answers before the camera takes it; 0 in the script means always
        size_t sends;
        int waits;
        const char* error;
    };
    // Traced from the cases: with no fault there is one send and no wait. Each busy answer adds a
    // send and a wait of 200, up to 25 waits. 26 busy answers still succeed on the 27th send with
    // no 26th wait. A camera that is always busy gets 27 sends, 25 waits and the busy error.
    const Case cases[] = {{-1, 1, 0, ""}, {1, 2, 1, ""}, {25, 26, 25, ""},
                          {26, 27, 25, ""}, {0, 27, 25, "EdsSendCommand errorcode 0x00000081, Device busy"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failures);
        // The recorded waits are cleared at each pass so that the counts belong to one case.
        waits.clear();
        QByteArray script = "[Camera1]\nSubType=1\n";
        if (c.failures >= 0)
            script += "[Faults]\nEdsSendCommand.4=0x81," + QByteArray::number(c.failures) + "\n";
        start(script);
        connect(0);
        clearLog();
        EXPECT_EQ(camError([&] { session.PressShutterButton(4); }), QString::fromLatin1(c.error));
        const std::vector<std::string> sends = calls("EdsSendCommand 0x4 0x10003");
        EXPECT_EQ(sends.size(), c.sends);
        EXPECT_EQ(waitsOf(200), c.waits);
        // Since this count equals the count of waits of 200, every wait in these cases was of 200.
        EXPECT_EQ(int(waits.size()), c.waits);
        TearDown();
    }
}

TEST_F(CameraSession, DisconnectWithoutALibraryOrCameraIsHarmless)
{
    // The session object here is never connected. Disconnecting or terminating it without a bound
    // library must not throw; this is checked only when no library is bound yet.
    TEDSDK fresh;
    if (!cameraLibraryBound()) {
        EXPECT_NO_THROW(fresh.Disconnect());
        EXPECT_NO_THROW(fresh.TerminateSDK());
    }
    start();
    EXPECT_NO_THROW(fresh.Disconnect());
    // Even with the library loaded, disconnecting the unconnected object closes no session.
    EXPECT_TRUE(calls("EdsCloseSession").empty());
    connect(0);
    session.Disconnect();
    EXPECT_EQ(calls("EdsCloseSession").size(), 1u);
}

}  // namespace
