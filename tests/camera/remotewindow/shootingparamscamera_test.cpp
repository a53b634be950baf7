// The shooting-parameter operations on the simulated camera: reading into the controls, the
// locks that follow, writing, the parameter file and the other flash lamp.
#include "camera/remotewindow/shootingparams.h"
#include "platform/messages.h"
#include "tests/camera/component/componenttest.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <set>

using namespace vimago;
using namespace vimago::test;

namespace {

// The shooting mode can be turned in these tests, as the operator turns the mode dial.
constexpr const char* kDialScript =
    "[Simulator]\nCameras=1\nTransferDelay=0\n"
    "[Camera1]\nDescription=Canon EOS 1100D\nSubType=1\nWritable=0x400\n";

// A port whose answers the tests set directly: whether the remote process runs, the body kind, the
// live-view flag, the flash lighting and the parameter file path. It records each other-flash
// write and every debug log message, and the live-view flag lets tests see the stop and the
// restart.
class FakePort : public ShootingParamsPort {
public:
    explicit FakePort(TCamRemote& cam) : cam(cam) {}
    TCamRemote& Camera() override { return cam; }
    bool RemoteProcessStarted() const override { return started; }
    bool NewerEOS() const override { return newerEOS; }
    bool ViewfinderActive() const override { return viewfinder; }
    void SetViewfinderActive(bool on) override { viewfinder = on; }
    FlashLighting Lighting() const override { return lighting; }
    void SetUseOtherFlash(bool on) override
    {
        useOtherFlash = on;
        otherFlashWrites.push_back(on);
    }
    QString ParameterFilePath() const override { return path; }
    void WriteDebugLog(const QString& message) override { log << message; }

    TCamRemote& cam;
    bool started = true;
    bool newerEOS = false;
    bool viewfinder = false;
    FlashLighting lighting;
    bool useOtherFlash = false;
    std::vector<bool> otherFlashWrites;
    QString path;
    QStringList log;
};

}  // namespace

// Each test starts on a connected camera in remote mode, with the controls filled for a body that
// supports picture styles and the call log cleared, so only the test's own calls are seen.
class ShootingParamsOnCamera : public CameraComponent {
protected:
    void SetUp() override
    {
        startComponent(kDialScript);
        connectComponent();
        openRemote();
        ASSERT_TRUE(waitIdle());
        // The parameter file lives in the test folder and does not exist until a test creates it.
        port.path = folder.file(QStringLiteral("Canon EOS 1100D v3RemoteParamFile.dta"));
        caps.PictureStyleSupported = 1;
        params.FillParameterCombos(c, caps);
        clearLog();
    }

    void setDial(uint32_t aeCode)
    {
        // Writes the AE mode straight through the SDK, as turning the dial would; 4 is the byte
        // size of the uint32 value.
        ASSERT_EQ(eds().EdsSetPropertyData(cam->Session().Camera(), kEdsPropID_AEMode, 0, 4, &aeCode), 0u);
    }
    std::set<uint32_t> written()
    {
        std::set<uint32_t> ids;
        // Each property-write line names the property in hex after "0x", and stoul with base 16
        // stops at the following space; the set keeps each ID once, however often it was written.
        for (const std::string& line : calls("EdsSetPropertyData "))
            ids.insert(uint32_t(std::stoul(line.substr(line.find("0x")), nullptr, 16)));
        return ids;
    }
    QString shown(int p) const { return c[p].text; }

    FakePort port{*cam};
    // port is declared before params, so it already exists when params takes its reference.
    TShootingParams params{port};
    ShootingParamControls c;
};

TEST_F(ShootingParamsOnCamera, ReadShowsTheCamerasValuesAndLogsTheRecord)
{
    params.ButtonGetCamSetClick(c);
    EXPECT_EQ(shown(kParamImageMode), QStringLiteral("Manual mode"));
    EXPECT_EQ(shown(kParamAv), shootingParamText(kParamAv, AvFromCode(0x38)));
    EXPECT_EQ(shown(kParamTv), shootingParamText(kParamTv, TvFromCode(0x70)));
    EXPECT_EQ(shown(kParamISO), QStringLiteral("100"));
    EXPECT_EQ(shown(kParamWhiteBalance), QStringLiteral("Auto"));
    EXPECT_EQ(shown(kParamQuality), QStringLiteral("Fine"));
    EXPECT_EQ(shown(kParamSize), QStringLiteral("Large"));
    EXPECT_EQ(shown(kParamFlash), QString()) << "the flash is never read";
    EXPECT_FALSE(c.kelvinEnabled);
    // The header line comes first, then the record's 40-line log, so there are at least 41 lines.
    ASSERT_GE(port.log.size(), 41);
    EXPECT_EQ(port.log[0], QStringLiteral("Sets remote parameters to dialogue"));
    EXPECT_EQ(port.log[1], QStringLiteral("Logs remote parameters"));
}

TEST_F(ShootingParamsOnCamera, ModeDialDecidesTheLocksAndIsoStaysLockedAfterAuto)
{
    struct Step {
        uint32_t ae;
        bool expComp, av, tv, iso;
    };
    const Step steps[] = {
        {3, false, true, true, true},   // Manual
        {9, true, false, false, false}, // Auto
        {3, false, true, true, false},  // Manual again: ISO stays locked
        {2, true, true, false, false},  // AV
    };
    // Each step turns the dial and reads again; the locks follow the camera's mode, except that
    // the ISO lock from Auto carries over into the next Manual read.
    for (const Step& s : steps) {
        setDial(s.ae);
        params.ButtonGetCamSetClick(c);
        EXPECT_EQ(c[kParamExpComp].enabled, s.expComp) << s.ae;
        EXPECT_EQ(c[kParamAv].enabled, s.av) << s.ae;
        EXPECT_EQ(c[kParamTv].enabled, s.tv) << s.ae;
        EXPECT_EQ(c[kParamISO].enabled, s.iso) << s.ae;
    }
    // Filling anew frees ISO.
    params.FillParameterCombos(c, caps);
    EXPECT_TRUE(c[kParamISO].enabled);
}

TEST_F(ShootingParamsOnCamera, FlashDeviceFixesTheShutterSpeedOnEveryRead)
{
    for (bool led : {true, false}) {
        // Both lighting kinds are tried, each with the view control checked beforehand, so the
        // test sees the read uncheck it.
        port.lighting = {true, led};
        c.viewControl.checked = true;
        params.ButtonGetCamSetClick(c);
        EXPECT_EQ(shown(kParamTv), led ? QStringLiteral("1/60") : QStringLiteral("1/125"));
        for (int p : {kParamImageMode, kParamTv, kParamISO, kParamAv, kParamWhiteBalance})
            EXPECT_FALSE(c[p].enabled) << shootingParamInfo(p).control;
        EXPECT_FALSE(c.otherFlash.enabled);
        EXPECT_FALSE(c.viewControl.checked);
    }
}

TEST_F(ShootingParamsOnCamera, WriteSendsTheControlsAndShowsWhatTheCameraAccepted)
{
    params.ButtonGetCamSetClick(c);
    // Items are zero-based, so a value's item is the value minus one.
    c[kParamAv].select(RemoteFormatAV8_0 - 1);
    c[kParamTv].select(kTvItem1_125);
    c[kParamWhiteBalance].select(RemoteFormatWBDaylight - 1);
    params.ButtonSetCameraSettingsClick(c);
    EXPECT_EQ(componentWord(kEdsPropID_Av), AvToCode(RemoteFormatAV8_0));
    EXPECT_EQ(componentWord(kEdsPropID_Tv), TvToCode(RemoteFormatTV1_125));
    EXPECT_EQ(componentWord(kEdsPropID_WhiteBalance), uint32_t(WhiteBalanceToCode(RemoteFormatWBDaylight)));
    // The mode is never written, so applying the settings does not turn the camera's mode.
    EXPECT_EQ(written().count(kEdsPropID_AEMode), 0u);
    EXPECT_EQ(shown(kParamAv), QStringLiteral("8.0"));
    EXPECT_EQ(shown(kParamTv), QStringLiteral("1/125"));
    EXPECT_TRUE(port.log.contains(QStringLiteral("Sets remote parameters")));
}

TEST_F(ShootingParamsOnCamera, WriteDoesNothingOutsideTheRemoteProcessAndReadRaises)
{
    port.started = false;
    params.ButtonSetCameraSettingsClick(c);
    // With the port reporting no remote process, writing makes no SDK call at all; reading after
    // remote mode is closed raises the camera error instead.
    EXPECT_TRUE(calls("Eds").empty());
    cam->CloseRemoteMode();
    EXPECT_EQ(camError([&] { params.ButtonGetCamSetClick(c); }), QStringLiteral("Camera not in remote mode"));
}

TEST_F(ShootingParamsOnCamera, WriteDuringLiveViewStopsAndRestartsIt)
{
    params.ButtonGetCamSetClick(c);
    cam->StartViewfinder();
    // The port's flag is set by hand to match the live view the camera is now running.
    port.viewfinder = true;
    c[kParamAv].select(RemoteFormatAV5_6 - 1);
    clearLog();
    params.ButtonSetCameraSettingsClick(c);
    EXPECT_TRUE(port.viewfinder);
    EXPECT_TRUE(cam->TimerEOSViewfinder().Enabled());
    EXPECT_EQ(componentWord(kEdsPropID_Av), AvToCode(RemoteFormatAV5_6));

    // In the camera's call log: the live view off (output device, then mode), every parameter
    // write, the live view on again (mode, then output device to the computer).
    std::vector<std::string> writes;
    for (const std::string& line : calls("EdsSetPropertyData "))
        writes.push_back(line.substr(0, line.find(" = ")).substr(std::string("EdsSetPropertyData ").size()));
    ASSERT_GE(writes.size(), 5u);
    const std::vector<std::string> stop = {"0x500 0x0", "0x501 0x0"};
    const std::vector<std::string> start = {"0x501 0x1", "0x500 0x2"};
    EXPECT_EQ(std::vector<std::string>(writes.begin(), writes.begin() + 2), stop);
    EXPECT_EQ(std::vector<std::string>(writes.end() - 2, writes.end()), start);
    const std::vector<std::string> between(writes.begin() + 2, writes.end() - 2);
    // The Av write must be among the writes between the stop and the restart, in the same
    // upper-case hex form the log uses, and none of those writes may touch the two live-view
    // properties.
    EXPECT_NE(std::find(between.begin(), between.end(), "0x405 0x" + QString::number(AvToCode(RemoteFormatAV5_6), 16).toUpper().toStdString()),
              between.end());
    for (const std::string& w : between)
        EXPECT_TRUE(w.rfind("0x500 ", 0) != 0 && w.rfind("0x501 ", 0) != 0) << w;
    cam->StopViewfinder();
}

TEST_F(ShootingParamsOnCamera, FailedWriteLeavesTheLiveViewStoppedAndReachesTheCaller)
{
    params.ButtonGetCamSetClick(c);
    cam->StartViewfinder();
    port.viewfinder = true;
    // An unreadable Kelvin text with the Kelvin entry selected makes building the record raise
    // after the live view was stopped; the live view is not restarted, and the exception reaches
    // the caller.
    c.kelvinText = QStringLiteral("warm");
    c[kParamWhiteBalance].select(RemoteFormatWBKelvin - 1);
    EXPECT_THROW(params.ButtonSetCameraSettingsClick(c), EConvertError);
    EXPECT_FALSE(port.viewfinder);
    EXPECT_FALSE(cam->TimerEOSViewfinder().Enabled());
}

TEST_F(ShootingParamsOnCamera, TvOnlyRecordChangesTheShutterSpeedOnly)
{
    params.ButtonGetCamSetClick(c);
    c[kParamAv].select(0);
    c[kParamTv].select(kTvItem1_60);
    clearLog();
    // The second argument asks for the Tv-only record, so the new Av selection is never written.
    params.SetRemoteParameters(c, true);
    EXPECT_EQ(written(), std::set<uint32_t>{kEdsPropID_Tv});
    EXPECT_EQ(componentWord(kEdsPropID_Tv), TvToCode(RemoteFormatTV1_60));
}

TEST_F(ShootingParamsOnCamera, LoadWithoutFileCreatesItFromTheCameraAndWritesItBack)
{
    params.ButtonGetCamSetClick(c);
    c[kParamAv].select(RemoteFormatAV5_6 - 1);
    ASSERT_FALSE(QFileInfo::exists(port.path));
    params.ButtonLoadParametersClick(c);
    const QByteArray bytes = readFile(port.path);
    ASSERT_EQ(bytes.size(), kRemoteParametersFileSize);
    RemoteParametersType stored{};
    // The record is copied from byte 4 onward; the first four bytes are not checked here.
    std::memcpy(&stored, bytes.constData() + 4, sizeof stored);
    // The new file holds what the camera had before: the controls were shown from the camera
    // first, so the changed selection never reached it.
    EXPECT_EQ(stored.Av, AvFromCode(0x38));
    RemoteParametersType now{};
    cam->GetRemoteParameters(now);
    // Loading wrote the new file's record back to the camera, so the camera now holds the same
    // record, byte for byte.
    EXPECT_EQ(std::memcmp(&now, &stored, sizeof now), 0);
    EXPECT_EQ(shown(kParamAv), shootingParamText(kParamAv, stored.Av));
}

TEST_F(ShootingParamsOnCamera, SaveWritesTheControlsToTheCameraAndTheCameraToTheFile)
{
    params.ButtonGetCamSetClick(c);
    c[kParamAv].select(RemoteFormatAV5_6 - 1);
    params.ButtonSaveParametersClick(c);
    const QByteArray bytes = readFile(port.path);
    ASSERT_EQ(bytes.size(), kRemoteParametersFileSize);
    RemoteParametersType stored{};
    std::memcpy(&stored, bytes.constData() + 4, sizeof stored);
    EXPECT_EQ(stored.Av, RemoteFormatAV5_6);

    // Loaded later, the file's values come back into the camera and the controls.
    c[kParamAv].select(RemoteFormatAV11_0 - 1);
    params.ButtonSetCameraSettingsClick(c);
    ASSERT_EQ(componentWord(kEdsPropID_Av), AvToCode(RemoteFormatAV11_0));
    params.ButtonLoadParametersClick(c);
    EXPECT_EQ(componentWord(kEdsPropID_Av), AvToCode(RemoteFormatAV5_6));
    EXPECT_EQ(shown(kParamAv), QStringLiteral("5.6"));
}

TEST_F(ShootingParamsOnCamera, BrokenParameterFileIsRefusedWithItsName)
{
    writeFile(port.path, QByteArray("not a parameter file"));
    const QString error = camError([&] { params.ButtonLoadParametersClick(c); });
    EXPECT_TRUE(error.contains(port.path)) << error.toStdString();
    // The refused file is left unchanged, and the error text names its path.
    EXPECT_EQ(readFile(port.path), QByteArray("not a parameter file"));
}

TEST_F(ShootingParamsOnCamera, OtherFlashOnADialBodyOutsideManualIsRefused)
{
    RecordingMessages boxes;
    ScopedMessageService scope(&boxes);
    port.newerEOS = true;
    setDial(9);  // Auto
    params.ButtonGetCamSetClick(c);
    clearLog();
    c.otherFlash.checked = true;
    // On a newer body outside Manual, the click shows a single message box, unchecks the box and
    // writes nothing to the camera or to the port.
    params.chkInnaLampaClick(c);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text,
              QStringLiteral("Dla podłączonego aparatu nie można ustawić współpracy z inną lampą\r\n"
                             "jeśli nie zostanie on przed włączeniem ustawiony w tryb pracy M "
                             "(Manual mode)"));
    EXPECT_FALSE(c.otherFlash.checked);
    EXPECT_FALSE(port.useOtherFlash);
    EXPECT_TRUE(written().empty());
    EXPECT_FALSE(c.viewControl.enabled);
    EXPECT_FALSE(c[kParamImageMode].enabled) << "the dial body's mode list stays locked";
}

TEST_F(ShootingParamsOnCamera, OtherFlashSetsManualAndTheSynchronisedSpeedThenFreesThemAgain)
{
    RecordingMessages boxes;
    ScopedMessageService scope(&boxes);
    // With zarvLED set, the other flash forces 1/60 instead of 1/125.
    port.lighting.zarvLED = true;
    params.ButtonGetCamSetClick(c);
    c.otherFlash.checked = true;
    params.chkInnaLampaClick(c);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(port.useOtherFlash);
    EXPECT_EQ(componentWord(kEdsPropID_Tv), TvToCode(RemoteFormatTV1_60));
    EXPECT_EQ(shown(kParamImageMode), QStringLiteral("Manual mode"));
    EXPECT_FALSE(c[kParamImageMode].enabled);
    EXPECT_FALSE(c[kParamTv].enabled);
    EXPECT_TRUE(c.viewControl.enabled);

    // The view control is checked first, so its clearing shows; unchecking the other flash frees
    // the mode and Tv lists and disables and unchecks the view control.
    c.viewControl.checked = true;
    c.otherFlash.checked = false;
    params.chkInnaLampaClick(c);
    EXPECT_FALSE(port.useOtherFlash);
    EXPECT_TRUE(c[kParamImageMode].enabled);
    EXPECT_TRUE(c[kParamTv].enabled);
    EXPECT_FALSE(c.viewControl.enabled);
    EXPECT_FALSE(c.viewControl.checked);
}
