/*
 * Drives the main window's camera session through the MainCameraTest fixture. The fixture provides
 * a simulated camera set up by the text passed to startCamera, a host whose buttons, sliders,
 * timers and waits the tests set and read, and a remote whose ops list names each step it took.
 * Each test sets the studio settings and connects with initNow, then presses buttons or fires
 * timers on camera. It checks host state, remote ops and the camera calls that cameraCalls filters
 * by prefix. Tests that loop over cases call startCamera at the top of each case and nextCase at
 * its end.
 */
#include "tests/capture/mainwindow/camerasessiontest.h"

#include "camera/binding/camdefines.h"
#include "camera/binding/camerrors.h"

#include <gtest/gtest.h>

namespace vimago::test {
namespace {

using Host = MainCameraHost;
using Remote = MainCameraRemote;

// Formats v as 0x plus uppercase hex digits without padding, the form the logged call lines use
// for codes, as in "EdsSetPropertyData 0x501"; the 16-byte buffer easily holds 0xFFFFFFFF and its
// terminator.
std::string hex(uint32_t v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", v);
    return buf;
}

class MainCameraSession : public MainCameraTest {
protected:
    // The settings of a studio with the Zarv device, the live view in the main window.
    void zarvStudio(bool led = false)
    {
        // Camera on, the Zarv device with or without its LED, no other flash, and live view
        // allowed. Aperture 20 and light 16 are where the slider tests start, and 300000 ms is the
        // inactivity time the wake-up timer is checked against.
        settings.UseCamera = true;
        settings.UseZarvDevice = true;
        settings.UseZarvLEDDevice = led;
        settings.UseOtherFlash = false;
        settings.UseViewControl = true;
        settings.OnlineViewEnabled = true;
        settings.ZarvApertureIndex = 20;
        settings.LiveBrightnessIndex = 16;
        settings.WakeUpInterval = 300000;
    }
    // The operator presses the live-view toggle.
    void pressVideo(bool down)
    {
        // The toggle's new state is set before the click, as a real toggle flips before its
        // handler runs, so pressVideo(false) stops the live view.
        host.buttonDown[Host::Video] = down;
        camera.BtnVideoClick();
    }
};

TEST_F(MainCameraSession, ProgramStartConnectsSetsTheZarvPresetsAndStartsTheLiveView)
{
    startCamera();
    zarvStudio();
    settings.InitCameraFromFile = true;
    // The true argument marks the program start; with InitCameraFromFile set, the remote loads
    // from the file between reading and writing the presets, as the ops below show.
    ASSERT_TRUE(initNow(camera, true));

    EXPECT_EQ(host.cameraReady, 1);
    EXPECT_TRUE(host.newerEOS);
    EXPECT_TRUE(remote.kind.NewerEOS);
    EXPECT_FALSE(remote.kind.Type4000D);
    // Read, loaded from the file at the program start, then the presets written.
    EXPECT_EQ(remote.ops, (std::vector<std::string>{"start", "get", "load", "set"}));
    EXPECT_TRUE(remote.initFromFile);
    EXPECT_EQ(remote.ListItem(Remote::ImageMode), 1);
    EXPECT_EQ(remote.ListItem(Remote::Av), 20);
    EXPECT_EQ(remote.ListItem(Remote::ISO), settings.ZarvISOIndex);
    EXPECT_EQ(remote.ListItem(Remote::WhiteBalance), 5);
    EXPECT_EQ(remote.ListItem(Remote::Quality), 2);
    EXPECT_EQ(remote.ListItem(Remote::SizePic2), -1);
    // Every list the Zarv presets fix is locked against the operator.
    for (Remote::List l : {Remote::ImageMode, Remote::ExpComp, Remote::Tv, Remote::Av, Remote::ISO,
                           Remote::WhiteBalance, Remote::SizePic2, Remote::QualityPic2})
        EXPECT_FALSE(remote.listEnabled(l)) << l;
    EXPECT_FALSE(remote.otherLampEnabled);
    EXPECT_TRUE(host.PanelVisible(Host::ApertureControl));
    EXPECT_TRUE(host.PanelVisible(Host::CameraInfo));
    // Without the LED device the aperture slider gets the base range, the same as
    // ApertureRange(false, ...).
    EXPECT_EQ(host.sliders[Host::Aperture].range, (SliderRange{18, 26}));
    EXPECT_TRUE(host.sliders[Host::Light].active);

    // The camera's clock was set and the live view runs.
    EXPECT_FALSE(cameraCalls("EdsSetPropertyData " + hex(kEdsPropID_DateTime)).empty());
    EXPECT_TRUE(cam->TimerEOSViewfinder().Enabled());
    EXPECT_TRUE(host.updateViewfinder.isActive());
    EXPECT_TRUE(remote.viewfinderActive);
    EXPECT_TRUE(shown.shown.empty());
    // The two keys read with write-back are in the file now.
    EXPECT_EQ(setting("SetTimeInCamera"), QStringLiteral("1"));
    // Only the key's presence is checked, not its value.
    EXPECT_TRUE(folder.read(QStringLiteral("vimago.ini")).contains("CanonType4000D="));
}

TEST_F(MainCameraSession, LedApertureRangeStaysShiftedOnceOverReconnections)
{
    startCamera();
    zarvStudio(true);
    // Three rounds catch a shift added on each connection: applied cumulatively, the range would
    // drift to 12..20 and then 9..17.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(initNow(camera, false));
        EXPECT_EQ(host.sliders[Host::Aperture].range, (SliderRange{15, 23})) << i;
        // With the LED device the ISO preset follows ZarvLEDISOIndex instead of ZarvISOIndex.
        EXPECT_EQ(remote.ListItem(Remote::ISO), settings.ZarvLEDISOIndex);
        ASSERT_TRUE(disconnectNow(camera));
        EXPECT_EQ(host.cameraReady, 0);
    }
    // Without the LED device the base range is back.
    settings.UseZarvLEDDevice = false;
    ASSERT_TRUE(initNow(camera, false));
    EXPECT_EQ(host.sliders[Host::Aperture].range, (SliderRange{18, 26}));
}

TEST_F(MainCameraSession, ConnectionRetriedOnceAfterTwoSeconds)
{
    struct Case {
        int failures;
        bool result;
        int starts;
    };
    // failures counts the failing connection starts: one is survived by a single retry after a
    // 2000 ms wait, while two end in failure with no third start.
    for (const Case& c : {Case{0, true, 1}, Case{1, true, 2}, Case{2, false, 2}}) {
        SCOPED_TRACE(c.failures);
        startCamera();
        remote.startFailures = c.failures;
        host.waits.clear();
        remote.ops.clear();
        EXPECT_EQ(connectNow(camera), c.result);
        // Only start attempts reach ops here, one each.
        EXPECT_EQ(int(remote.ops.size()), c.starts);
        EXPECT_EQ(host.waitsOf(2000), c.starts - 1);
        // Connected already: nothing more happens.
        if (c.result) {
            // A second connect on a live connection neither starts nor waits again.
            EXPECT_TRUE(connectNow(camera));
            EXPECT_EQ(int(remote.ops.size()), c.starts);
        }
        nextCase();
    }
}

TEST_F(MainCameraSession, ConnectionThatFailsTwiceShowsTheErrorAndLeavesNoCamera)
{
    // Cameras=0 leaves the simulator with no camera, so both attempts fail.
    startCamera("[Simulator]\nCameras=0\n");
    zarvStudio();
    host.buttonDown[Host::Video] = true;
    EXPECT_FALSE(initNow(camera, true));
    EXPECT_EQ(host.cameraReady, 0);
    // One retry wait and then one error message; the pressed live-view toggle is released because
    // no live view can run.
    EXPECT_EQ(host.waitsOf(2000), 1);
    ASSERT_EQ(shown.shown.size(), 1u);
    EXPECT_EQ(shown.shown[0].kind, MsgKind::Error);
    EXPECT_TRUE(shown.shown[0].text.startsWith(QStringLiteral("Błąd w inicjalizacji aparatu!")));
    EXPECT_FALSE(host.ButtonDown(Host::Video));
    EXPECT_FALSE(camera.LiveViewRunning());
}

TEST_F(MainCameraSession, NoCameraInTheSettingsDisablesTheCameraButtonsQuietly)
{
    startCamera();
    // With UseCamera off, the camera buttons are disabled and the toggle released, without any
    // remote op or message.
    settings.UseCamera = false;
    host.buttonDown[Host::Video] = true;
    EXPECT_FALSE(initNow(camera, true));
    EXPECT_FALSE(host.ButtonEnabled(Host::Shoot));
    EXPECT_FALSE(host.ButtonEnabled(Host::Video));
    EXPECT_FALSE(host.ButtonDown(Host::Video));
    EXPECT_TRUE(remote.ops.empty());
    EXPECT_TRUE(shown.shown.empty());
}

TEST_F(MainCameraSession, NewerBodyOffItsManualDialGetsNoFlashPresets)
{
    // AEMode 1 is the program mode: not M.
    startCamera(QByteArray(kOneNewerBody) + "Prop.0x400=1\n");
    zarvStudio();
    ASSERT_TRUE(initNow(camera, false));
    // Off the manual mode the presets are skipped: no set op, white balance left at -1, no
    // aperture panel, and one plain message.
    ASSERT_EQ(shown.shown.size(), 1u);
    EXPECT_EQ(shown.shown[0].kind, MsgKind::Plain);
    EXPECT_TRUE(shown.shown[0].text.contains(QStringLiteral("lampą,\nponieważ")));
    EXPECT_EQ(remote.ListItem(Remote::WhiteBalance), -1);
    EXPECT_FALSE(host.PanelVisible(Host::ApertureControl));
    EXPECT_EQ(std::count(remote.ops.begin(), remote.ops.end(), "set"), 0);
    // The live view starts all the same.
    EXPECT_TRUE(cam->TimerEOSViewfinder().Enabled());
}

TEST_F(MainCameraSession, BodiesOfThe4000DTypeGetManualFocusWithTheZarvDevice)
{
    struct Case {
        const char* model;
        const char* type4000DList;
        bool led;
        int afItem;  // -1: left as read
        bool afEnabled;
    };
    // A 4000D-type body, named so or listed in CanonType4000D, gets AF item 3, and the AF list is
    // locked only with the LED device. A 90D missing from the list keeps its AF mode as read.
    const std::vector<Case> cases = {
        {"Canon EOS 4000D", "", false, 3, true},
        {"Canon EOS 4000D", "", true, 3, false},
        {"Canon EOS 90D", "Canon EOS 90D", true, 3, false},
        {"Canon EOS 90D", "", true, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.type4000DList + (c.led ? " LED" : ""));
        startCamera(QByteArray("[Simulator]\nCameras=1\nTransferDelay=0\n[Camera1]\nSubType=1\nDescription=")
                    + c.model + "\n");
        zarvStudio(c.led);
        // The 4000D list comes from this settings key, written before connecting.
        settings.WriteSettingText(QStringLiteral("CanonType4000D"), QString::fromLatin1(c.type4000DList));
        ASSERT_TRUE(initNow(camera, false));
        EXPECT_EQ(remote.ListItem(Remote::AFMode), c.afItem);
        EXPECT_EQ(remote.listEnabled(Remote::AFMode), c.afEnabled);
        nextCase();
    }
}

TEST_F(MainCameraSession, OtherLampAloneLeavesAvIsoAndWhiteBalanceFree)
{
    startCamera();
    zarvStudio();
    settings.UseZarvDevice = false;
    settings.UseOtherFlash = true;
    ASSERT_TRUE(initNow(camera, false));
    // With only the other lamp, Tv is fixed at item 16 and locked, while aperture, ISO and white
    // balance stay with the operator.
    for (Remote::List l : {Remote::Av, Remote::ISO, Remote::WhiteBalance})
        EXPECT_TRUE(remote.listEnabled(l)) << l;
    EXPECT_FALSE(remote.listEnabled(Remote::Tv));
    EXPECT_EQ(remote.ListItem(Remote::Tv), 16);
    EXPECT_TRUE(remote.otherLampEnabled);
    EXPECT_FALSE(host.PanelVisible(Host::ApertureControl));
}

TEST_F(MainCameraSession, WithoutFlashTheLightSliderIsInactive)
{
    startCamera();
    zarvStudio();
    settings.UseZarvDevice = false;
    settings.UseOtherFlash = false;
    ASSERT_TRUE(initNow(camera, false));
    // With no flash of any kind nothing is preset, the lists stay free and the light slider is
    // inactive.
    EXPECT_FALSE(host.sliders[Host::Light].active);
    EXPECT_TRUE(remote.listEnabled(Remote::ImageMode));
    EXPECT_TRUE(remote.listEnabled(Remote::Tv));
    EXPECT_EQ(std::count(remote.ops.begin(), remote.ops.end(), "set"), 0);
}

TEST_F(MainCameraSession, LiveViewStartRetriesBusyAnswers)
{
    struct Case {
        int busy;  // busy answers to the live-view mode write after InitCamera's
        bool raises;
    };
    // busy is the number of busy answers to the start's own mode write after the one swallowed
    // before it; four make the step give up and raise.
    for (const Case& c : {Case{0, false}, Case{2, false}, Case{4, true}}) {
        SCOPED_TRACE(c.busy);
        // The first write of the mode is InitCamera's own start of the live view; the next, the
        // mode off before the start's settings, takes a busy answer without a word.
        startCamera(c.busy == 0 ? QByteArray(kOneNewerBody)
                                : QByteArray(kOneNewerBody) + "[Faults]\nEdsSetPropertyData.0x501=0x81,"
                                      + QByteArray::number(c.busy + 1) + ",1\n");
        zarvStudio();
        ASSERT_TRUE(initNow(camera, false));
        // Waits and the call log left from connecting are cleared, so only the live-view start is
        // counted.
        host.waits.clear();
        clearLog();
        QString error;
        try {
            pressVideo(true);
        } catch (const ECamException& e) {
            error = e.message();
        }
        // One 1000 ms pause per busy answer, as in RunStartStep's retry.
        EXPECT_EQ(host.waitsOf(1000), c.busy);
        EXPECT_EQ(!error.isEmpty(), c.raises);
        // The busy writes of the mode and the one that succeeded; four busy ones end it.
        EXPECT_EQ(int(cameraCalls("EdsSetPropertyData 0x501 0x1").size()), std::min(c.busy + 1, 4));
        if (c.raises) {
            EXPECT_TRUE(error.contains(QLatin1String("0x00000081"))) << error.toStdString();
            EXPECT_FALSE(camera.LiveViewRunning());
            // A failed start skips the 300 ms wait that a successful start makes exactly once.
            EXPECT_EQ(host.waitsOf(300), 0);
        } else {
            EXPECT_TRUE(camera.LiveViewRunning());
            EXPECT_EQ(host.waitsOf(300), 1);
            EXPECT_TRUE(host.PanelVisible(Host::LiveImage));
            EXPECT_TRUE(host.ButtonEnabled(Host::Nearer));
            EXPECT_TRUE(host.ButtonDown(Host::InitCamera));
            EXPECT_FALSE(host.ButtonEnabled(Host::Shoot));
            EXPECT_EQ(host.status, QStringLiteral("CZEKAJ! Start podglądu online 2."));
            // Face live mode for a newer body with face detection.
            EXPECT_EQ(cameraCalls("EdsSetPropertyData 0x50E").back(),
                      "EdsSetPropertyData 0x50E " + hex(EvfAFModeToCode(3)) + " = 0x00000000");
        }
        nextCase();
    }
}

TEST_F(MainCameraSession, LiveViewStartEndsOnOtherErrorsAndSkipsABusyAfMode)
{
    struct Case {
        const char* fault;
        bool raises;
        int pauses;
    };
    // The mode's writes before the start's own: InitCamera's, and the mode off before the
    // start's settings.
    const std::vector<Case> cases = {
        {"EdsSetPropertyData.0x501=0x2,1,2", true, 0},
        {"EdsSetPropertyData.0x50E=0x81,1", false, 1},
        {"EdsSetPropertyData.0x50E=0x2,1", true, 0},
    };
    // A non-busy error on the mode write raises at once with no pause. A busy answer on the AF
    // mode write gets one pause and the start goes on without it; another error there raises.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        startCamera(QByteArray(kOneNewerBody) + "[Faults]\n" + c.fault + "\n");
        zarvStudio();
        ASSERT_TRUE(initNow(camera, false));
        host.waits.clear();
        bool raised = false;
        try {
            pressVideo(true);
        } catch (const ECamException&) {
            raised = true;
        }
        EXPECT_EQ(raised, c.raises);
        EXPECT_EQ(host.waitsOf(1000), c.pauses);
        nextCase();
    }
}

TEST_F(MainCameraSession, LiveFramesAreCopiedTurnedByTheOrientation)
{
    for (int orientation : {0, 90, 270}) {
        SCOPED_TRACE(orientation);
        startCamera();
        zarvStudio();
        settings.CameraOrientation = orientation;
        ASSERT_TRUE(initNow(camera, false));
        pressVideo(true);
        ASSERT_TRUE(waitForFrame());
        // framesDecoded stays put while two more frames are offered: a frame waiting to be shown
        // blocks the decoding of newer ones.
        const int decoded = remote.framesDecoded;
        // Frames that come while one waits are dropped.
        const int offered = remote.framesOffered;
        ASSERT_TRUE(pumpUntil([&] { return remote.framesOffered >= offered + 2; }));
        EXPECT_EQ(remote.framesDecoded, decoded);
        // Shoot is disabled first so the test can see the viewfinder tick enable it again.
        host.buttonEnabled[Host::Shoot] = false;
        camera.TimerUpdateViewfinderTimer();
        EXPECT_FALSE(remote.frameReady);
        EXPECT_EQ(host.framesShown, 1);
        // The upright frame is 320 by 224; orientations 90 and 270 swap it to 224 by 320.
        EXPECT_EQ(host.liveImage.size(), orientation == 0 ? QSize(320, 224) : QSize(224, 320));
        EXPECT_EQ(host.status, QStringLiteral("Podgląd 12 8 640x480"));
        EXPECT_TRUE(host.ButtonEnabled(Host::Shoot));
        // Nothing waits: nothing happens.
        camera.TimerUpdateViewfinderTimer();
        EXPECT_EQ(host.framesShown, 1);
        nextCase();
    }
}

TEST_F(MainCameraSession, SensorSavingStopsDisconnectsAndRestartsAfterOk)
{
    startCamera();
    zarvStudio();
    ASSERT_TRUE(initNow(camera, false));
    pressVideo(true);
    ASSERT_TRUE(camera.LiveViewRunning());
    EXPECT_TRUE(host.wakeUp.isActive());
    // While the live view runs, the wake-up timer counts down the inactivity time from the
    // settings.
    EXPECT_EQ(host.wakeUp.interval(), 300000);

    // Five minutes without use.
    camera.TimerWakeUpTimer();
    // The first tick stops the live view, disconnects and rearms the timer for 2000 ms without a
    // message; the second tick brings the offer.
    EXPECT_FALSE(camera.LiveViewRunning());
    EXPECT_FALSE(host.ButtonDown(Host::Video));
    EXPECT_FALSE(remote.started);
    EXPECT_FALSE(cam->TimerEOSViewfinder().Enabled());
    EXPECT_EQ(host.cameraReady, 0);
    EXPECT_FALSE(host.ButtonDown(Host::InitCamera));
    EXPECT_TRUE(host.wakeUp.isActive());
    EXPECT_EQ(host.wakeUp.interval(), 2000);
    EXPECT_TRUE(shown.shown.empty());

    // Two seconds later the offer; OK reconnects and restarts the live view.
    camera.TimerWakeUpTimer();
    ASSERT_EQ(shown.shown.size(), 1u);
    EXPECT_EQ(shown.shown[0].kind, MsgKind::Plain);
    EXPECT_TRUE(shown.shown[0].text.startsWith(QStringLiteral("Program włączył tryb oszczędzania")));
    EXPECT_TRUE(remote.started);
    EXPECT_EQ(host.cameraReady, 1);
    EXPECT_TRUE(camera.LiveViewRunning());
    EXPECT_TRUE(host.ButtonDown(Host::Video));
    EXPECT_EQ(host.wakeUp.interval(), 300000);
    EXPECT_TRUE(host.wakeUp.isActive());
}

TEST_F(MainCameraSession, ShotWritesTheFlashShutterSpeedBeforeTheRelease)
{
    struct Case {
        bool led;
        bool viewControl;
        int tvItem;  // written alone before the release; -1: none
    };
    // Item 34 with the LED device and 37 without, the two FlashTvItem values; without view control
    // no Tv is written at all.
    for (const Case& c : {Case{true, true, 34}, Case{false, true, 37}, Case{false, false, -1}}) {
        SCOPED_TRACE(c.tvItem);
        startCamera();
        zarvStudio(c.led);
        settings.UseViewControl = c.viewControl;
        settings.PhotoFolder = folder.file(QStringLiteral("photos/"));
        ASSERT_TRUE(initNow(camera, false));
        pressVideo(true);
        // Ops, waits and the call log are cleared, so only the shot is checked.
        remote.ops.clear();
        host.waits.clear();
        clearLog();
        camera.btnShootClick();

        EXPECT_EQ(remote.folder, settings.PhotoFolder);
        EXPECT_EQ(host.blankPhotos, 1);
        const std::vector<std::string> expected =
            c.tvItem < 0 ? std::vector<std::string>{"take"} : std::vector<std::string>{"tv", "take"};
        EXPECT_EQ(remote.ops, expected);
        const std::vector<std::string> log = cameraCalls("Eds");
        // The release is the first logged EdsSendCommand with code 0x0, and the Tv write is looked
        // for only in the calls before it.
        const auto release = std::find_if(log.begin(), log.end(), [](const std::string& l) {
            return l.rfind("EdsSendCommand 0x0 ", 0) == 0;
        });
        ASSERT_NE(release, log.end());
        const std::string tvWrite = "EdsSetPropertyData " + hex(kEdsPropID_Tv) + " ";
        const auto tv = std::find_if(log.begin(), release, [&](const std::string& l) {
            return l.rfind(tvWrite, 0) == 0;
        });
        if (c.tvItem < 0) {
            EXPECT_EQ(tv, release);
        } else {
            ASSERT_NE(tv, release);
            EXPECT_EQ(*tv, tvWrite + hex(TvToCode(RemoteFormatTVType(c.tvItem + 1))) + " = 0x00000000");
        }
        // Autofocus off and the live view stopped before the release; after it, off for good.
        EXPECT_NE(std::find(log.begin(), release, "EdsSendCommand 0x102 0x0 = 0x00000000"), release);
        EXPECT_FALSE(camera.LiveViewRunning());
        EXPECT_FALSE(host.ButtonDown(Host::Video));
        EXPECT_FALSE(remote.viewfinderActive);
        EXPECT_FALSE(cam->TimerEOSViewfinder().Enabled());
        // One 600 ms wait after the release; Shoot is enabled again while the wait cursor stays
        // on.
        EXPECT_EQ(host.waitsOf(600), 1);
        EXPECT_TRUE(host.ButtonEnabled(Host::Shoot));
        EXPECT_TRUE(host.waitCursor);  // until the photo has come
        nextCase();
    }
}

TEST_F(MainCameraSession, ShotWithoutACameraOrWithAFailedReleaseTakesNoPicture)
{
    startCamera();
    zarvStudio();
    camera.btnShootClick();
    // Without a connection nothing is released; the button and cursor are restored and the view is
    // resized once.
    EXPECT_TRUE(remote.ops.empty());
    EXPECT_TRUE(host.ButtonEnabled(Host::Shoot));
    EXPECT_FALSE(host.waitCursor);
    EXPECT_EQ(host.resizes, 1);

    // A release the camera refuses reaches the error handler; the button works again.
    ASSERT_TRUE(initNow(camera, false));
    // remote.stop takes the camera away after connecting, so the release fails with ECamException.
    remote.stop();  // the camera has gone meanwhile
    EXPECT_THROW(camera.btnShootClick(), ECamException);
    EXPECT_TRUE(host.ButtonEnabled(Host::Shoot));
    EXPECT_FALSE(host.waitCursor);
}

// A download that failed closed the remote mode under the connection: the next shot stops and
// starts the remote process again before it releases, and the release is taken.
TEST_F(MainCameraSession, ShotAfterAFailedDownloadRestartsTheRemoteProcessFirst)
{
    startCamera();
    ASSERT_TRUE(initNow(camera, false));
    // Closing remote mode and marking the remote as not started leaves it still connected but with
    // remote mode closed.
    remote.cam.CloseRemoteMode();
    remote.started = false;  // as the window's download error leaves it: still connected
    ASSERT_TRUE(remote.RemoteModeClosedUnderConnection());
    remote.ops.clear();
    ASSERT_NO_THROW(camera.btnShootClick());
    // at gives the index of the first matching op, or ops.size() when there is none, so the last
    // check proves a take happened.
    const auto at = [&](const char* op) {
        return std::find(remote.ops.begin(), remote.ops.end(), op) - remote.ops.begin();
    };
    ASSERT_LT(at("stop"), at("start"));
    ASSERT_LT(at("start"), at("take"));
    EXPECT_LT(at("take"), std::ptrdiff_t(remote.ops.size()));
    EXPECT_TRUE(remote.RemoteProcessStarted());
    EXPECT_TRUE(host.ButtonDown(Host::InitCamera));
}

TEST_F(MainCameraSession, AutofocusOnTheShootButtonFollowsBodyAndFocusMode)
{
    struct Case {
        const char* model;
        int focusMode;
        std::vector<std::string> enter;  // the AF commands on entering, then on leaving
        std::vector<std::string> leave;
    };
    const std::string off = "EdsSendCommand 0x102 0x0 = 0x00000000";
    const std::string on = "EdsSendCommand 0x102 0x1 = 0x00000000";
    // Focus mode 1 turns AF off then on when entering over the 1100D, only on over the M50. Focus
    // mode 0 sends nothing on entering, and the 400D gets no AF command at all. Leaving turns AF
    // off except on the 400D.
    const std::vector<Case> cases = {
        {"Canon EOS 1100D", 1, {off, on}, {off}},
        {"Canon EOS M50", 1, {on}, {off}},
        {"Canon EOS 1100D", 0, {}, {off}},
        {"Canon EOS 400D DIGITAL", 1, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + std::to_string(c.focusMode));
        startCamera(QByteArray("[Simulator]\nCameras=1\nTransferDelay=0\n[Camera1]\nSubType=1\nDescription=")
                    + c.model + "\n");
        zarvStudio();
        settings.FocusMode = uint8_t(c.focusMode);
        ASSERT_TRUE(initNow(camera, false));
        pressVideo(true);
        // The timer is stopped first so that its check after entering shows that entering restarts
        // the inactivity count.
        host.wakeUp.stop();
        clearLog();
        camera.btnShootMouseEnter();
        EXPECT_EQ(cameraCalls("EdsSendCommand 0x102"), c.enter);
        // The inactivity count runs on while the live view does.
        EXPECT_TRUE(host.wakeUp.isActive());
        EXPECT_EQ(host.wakeUp.interval(), 300000);
        clearLog();
        camera.btnShootMouseLeave();
        EXPECT_EQ(cameraCalls("EdsSendCommand 0x102"), c.leave);
        nextCase();
    }
}

TEST_F(MainCameraSession, LensButtonsDriveByThirds)
{
    startCamera();
    zarvStudio();
    ASSERT_TRUE(initNow(camera, false));
    host.SetButtonEnabled(Host::Nearer, true);
    host.SetButtonEnabled(Host::Farther, true);
    struct Case {
        bool farther;
        int x;
        int step;
    };
    // A width of 100 splits at 33.3 and 66.7, so x = 10, 50 and 95 hit the three thirds.
    for (const Case& c : {Case{false, 10, 3}, Case{false, 95, 1}, Case{true, 10, 4}, Case{true, 50, 5},
                          Case{true, 95, 6}}) {
        clearLog();
        camera.LensMouseDown(c.farther, c.x, 100);
        EXPECT_EQ(cameraCalls("EdsSendCommand 0x103"),
                  std::vector<std::string>{"EdsSendCommand 0x103 " + hex(DriveLensCode(c.step))
                                           + " = 0x00000000"})
            << c.x;
    }
    // A disabled button drives nothing, nor does any button without the camera in use.
    host.SetButtonEnabled(Host::Farther, false);
    clearLog();
    camera.LensMouseDown(true, 10, 100);
    EXPECT_TRUE(cameraCalls("EdsSendCommand 0x103").empty());
    // With UseCamera off, even the enabled nearer button drives nothing.
    settings.UseCamera = false;
    camera.LensMouseDown(false, 10, 100);
    EXPECT_TRUE(cameraCalls("EdsSendCommand 0x103").empty());
}

TEST_F(MainCameraSession, ApertureAndLightSlidersWriteAndStore)
{
    startCamera();
    zarvStudio();
    ASSERT_TRUE(initNow(camera, false));
    remote.ops.clear();

    // Aperture 20 to 22 pushes the light from 16 to 14, as LightAfterApertureMove does.
    host.SetSliderPosition(Host::Aperture, 22);
    EXPECT_EQ(settings.ZarvApertureIndex, 22);
    EXPECT_EQ(settings.LiveBrightnessIndex, 14);
    EXPECT_EQ(host.SliderPosition(Host::Light), 14);
    EXPECT_EQ(remote.ListItem(Remote::Av), 22);
    EXPECT_EQ(remote.ListItem(Remote::Tv), 14);
    // One write: the light's own handler finds its position stored already.
    EXPECT_EQ(remote.ops, std::vector<std::string>{"set"});
    EXPECT_EQ(setting("ZarvDeviceApertureIndex"), QStringLiteral("22"));
    // The light the aperture moved is stored too.
    EXPECT_EQ(setting("CanonLiveBrightness"), QStringLiteral("14"));

    remote.ops.clear();
    host.SetSliderPosition(Host::Light, 20);
    EXPECT_EQ(settings.LiveBrightnessIndex, 20);
    EXPECT_EQ(remote.ListItem(Remote::Tv), 20);
    EXPECT_EQ(remote.ops, std::vector<std::string>{"set"});
    EXPECT_EQ(setting("CanonLiveBrightness"), QStringLiteral("20"));

    // The light at an end of its range stays there.
    host.SetSliderPosition(Host::Light, 10);
    // Aperture 22 to 24 would push the light below 10, its minimum, so the light stays at 10.
    host.SetSliderPosition(Host::Aperture, 24);
    EXPECT_EQ(host.SliderPosition(Host::Light), 10);
    EXPECT_EQ(settings.LiveBrightnessIndex, 10);

    // A hidden aperture panel ignores the slider.
    host.panelVisible[Host::ApertureControl] = false;
    remote.ops.clear();
    host.SetSliderPosition(Host::Aperture, 19);
    EXPECT_EQ(settings.ZarvApertureIndex, 24);
    EXPECT_TRUE(remote.ops.empty());
}

TEST_F(MainCameraSession, ConnectToggleAndFaceFrame)
{
    startCamera();
    zarvStudio();
    host.buttonDown[Host::InitCamera] = true;
    host.buttonEnabled[Host::CameraControl] = false;
    // Pressing the toggle connects and enables the camera control button.
    camera.btnInitCameraClick();
    EXPECT_TRUE(remote.started);
    EXPECT_TRUE(host.ButtonEnabled(Host::CameraControl));
    pressVideo(true);

    host.buttonDown[Host::InitCamera] = false;
    host.waits.clear();
    // Releasing it stops the live view, waits 1000 ms once and disconnects.
    camera.btnInitCameraClick();
    EXPECT_FALSE(host.ButtonDown(Host::Video));
    EXPECT_FALSE(camera.LiveViewRunning());
    EXPECT_EQ(host.waits, std::vector<int>{1000});
    EXPECT_FALSE(remote.started);
    EXPECT_EQ(host.cameraReady, 0);

    // The same face and frame as the first FaceFrameFromCamera case in the rules tests.
    host.face = {400, 300, 600, 600};
    camera.PlaceFrameOnFace();
    EXPECT_EQ(host.faceFrame, QRect(340, 120, 320, 411));
    // The frame is reset first so the test can see that a zero-width face places nothing.
    host.faceFrame.reset();
    host.face = {600, 300, 600, 600};
    camera.PlaceFrameOnFace();
    EXPECT_FALSE(host.faceFrame);
}

TEST_F(MainCameraSession, LiveViewEndSwitchesThePhotoControls)
{
    startCamera();
    zarvStudio();
    // A received photo of output kind 4, the EXIF photo of the check below, is what the accept
    // controls return to when the live view ends.
    host.photoReceived = true;
    host.outputKind = 4;
    ASSERT_TRUE(initNow(camera, false));
    pressVideo(true);
    EXPECT_FALSE(host.ButtonEnabled(Host::Accept));
    EXPECT_FALSE(host.ButtonEnabled(Host::AcceptExt));
    // eyeControls records each switch of the eye controls: off for the live view, on again at its
    // end.
    EXPECT_EQ(host.eyeControls.back(), false);
    pressVideo(false);
    EXPECT_TRUE(host.ButtonEnabled(Host::Accept));
    EXPECT_FALSE(host.ButtonEnabled(Host::AcceptExt));  // the EXIF photo has no drop-down
    EXPECT_EQ(host.eyeControls.back(), true);
    EXPECT_EQ(host.status, QStringLiteral("Zdjęcie 1200x1600 pikseli"));
    EXPECT_FALSE(host.ButtonEnabled(Host::Nearer));
    host.outputKind = 0;
    // Pressing off again with output kind 0 enables the drop-down as well.
    pressVideo(false);
    EXPECT_TRUE(host.ButtonEnabled(Host::AcceptExt));

    // The live view switched off in the settings: the toggle starts and stops nothing.
    settings.OnlineViewEnabled = false;
    clearLog();
    pressVideo(true);
    EXPECT_FALSE(camera.LiveViewRunning());
    EXPECT_TRUE(cameraCalls("EdsSetPropertyData 0x501").empty());
}

TEST_F(MainCameraSession, InactivityTimeOfZeroNeverStopsTheLiveView)
{
    startCamera();
    zarvStudio();
    // An inactivity time of zero never arms the wake-up timer, not even when entering the shoot
    // button restarts the count.
    settings.WakeUpInterval = 0;
    ASSERT_TRUE(initNow(camera, false));
    pressVideo(true);
    ASSERT_TRUE(camera.LiveViewRunning());
    EXPECT_FALSE(host.wakeUp.isActive());
    camera.btnShootMouseEnter();
    EXPECT_FALSE(host.wakeUp.isActive());
}

TEST_F(MainCameraSession, WithoutTheRemoteWindowThereIsNoCamera)
{
    startCamera();
    zarvStudio();
    // With no remote window, connecting fails and disconnecting still reports success. The
    // viewfinder tick and the shot show nothing and leave Shoot enabled.
    camera.SetRemote(nullptr);
    EXPECT_FALSE(initNow(camera, true));
    EXPECT_EQ(host.cameraReady, 0);
    EXPECT_TRUE(disconnectNow(camera));
    camera.TimerUpdateViewfinderTimer();
    camera.btnShootClick();
    EXPECT_EQ(host.framesShown, 0);
    EXPECT_TRUE(host.ButtonEnabled(Host::Shoot));
}

}  // namespace
}  // namespace vimago::test
