// The camera component: construction and its registry, starting and stopping the SDK, the
// guards of its operations, connection and remote mode.
#include "tests/camera/component/componenttest.h"

#include "common/langfile.h"

using namespace vimago;
using namespace vimago::test;

// Before any start, the component has its published version and refresh interval. Its live-view
// timer is neither enabled nor running, and there is no camera mode, remote flag, dispatch timer
// or valid viewfinder position. It takes cell 0 of a registry of size one.
TEST_F(CameraComponent, StartsWithItsPublishedDefaultsAndTakesTheNextRegistryCell)
{
    EXPECT_FLOAT_EQ(cam->Version, 7.0f);
    EXPECT_EQ(cam->EOSViewfinderRefreshInterval, 50);
    EXPECT_FALSE(cam->TimerEOSViewfinder().Enabled());
    EXPECT_FALSE(cam->TimerEOSViewfinder().Running());
    EXPECT_EQ(cam->CameraMode(), CamModNone);
    EXPECT_FALSE(cam->RemoteModeActive());
    EXPECT_EQ(cam->DispatchTimer(), nullptr);
    EXPECT_EQ(cam->ViewfinderPosition().Valid, 0);
    EXPECT_EQ(cam->InstanceIndex(), 0);
    EXPECT_EQ(TCamRemote::InstanceRegistrySize(), 1);

    // Enumerating on the fixture's two-body script leaves two camera references counted in the
    // library.
    startComponent();
    cam->OpenCameraEnumeration();
    EXPECT_EQ(cameraLibrary().CameraReferenceCount(), 2u);

    // Cells are never removed: the second component keeps its position when the first goes,
    // and the references of the enumeration stay until the last component is gone, which
    // releases them while the library still runs.
    auto second = std::make_unique<TCamRemote>();
    EXPECT_EQ(second->InstanceIndex(), 1);
    // Destroying the first component keeps its cell, so the registry stays at two and the second
    // component's index stays 1. The enumeration's references are kept as well.
    cam.reset();
    EXPECT_EQ(TCamRemote::InstanceRegistrySize(), 2);
    EXPECT_EQ(second->InstanceIndex(), 1);
    EXPECT_EQ(cameraLibrary().CameraReferenceCount(), 2u);
    clearLog();
    // Only when the last component goes does the registry empty and the reference count drop to
    // zero.
    second.reset();
    EXPECT_EQ(TCamRemote::InstanceRegistrySize(), 0);
    EXPECT_EQ(cameraLibrary().CameraReferenceCount(), 0u);
    // Each release answers zero, so the library was still running when the references were
    // released.
    const std::vector<std::string> releases = calls("EdsRelease ");
    ASSERT_EQ(releases.size(), 2u);
    for (const std::string& line : releases)
        EXPECT_TRUE(line.ends_with(" = 0x00000000")) << line;

    // A new registry starts at 0 again.
    cam = std::make_unique<TCamRemote>();
    // Once the registry has emptied, the next component starts again at index 0.
    EXPECT_EQ(cam->InstanceIndex(), 0);
}

// The SDK is initialised once per start, however many enumerations follow, and the dispatch timer
// lives exactly as long as the started SDK.
TEST_F(CameraComponent, StartsTheSdkOncePerStartAndStopsItWithTheQueue)
{
    startComponent();
    clearLog();
    const CameraEnumerationType names = cam->OpenCameraEnumeration();
    EXPECT_TRUE(names.PowerShotCameras.isEmpty());
    EXPECT_EQ(names.EOSCameras,
              QStringList({QStringLiteral("Canon EOS 1100D"), QStringLiteral("Canon EOS 400D DIGITAL")}));
    // The camera list is fetched again on every enumeration, but the SDK is not initialised again.
    cam->OpenCameraEnumeration();
    EXPECT_EQ(calls("EdsInitializeSDK").size(), 1u);
    EXPECT_EQ(calls("EdsGetCameraList").size(), 2u);
    EXPECT_TRUE(TCamRemote::SDKStarted());
    ASSERT_NE(cam->DispatchTimer(), nullptr);
    // Starting the SDK creates a dispatch timer with a 25 ms interval that is already running.
    EXPECT_EQ(cam->DispatchTimer()->Interval(), 25);
    EXPECT_TRUE(cam->DispatchTimer()->Running());

    // The second stop finds the SDK stopped and terminates nothing. The dispatch timer is removed
    // with the first stop.
    cam->StopTheSDKs();
    cam->StopTheSDKs();
    EXPECT_EQ(calls("EdsTerminateSDK").size(), 1u);
    EXPECT_FALSE(TCamRemote::SDKStarted());
    EXPECT_EQ(cam->DispatchTimer(), nullptr);

    // The next connection starts it again.
    cam->OpenCameraEnumeration();
    // After a stop, the next enumeration initialises the SDK again and brings the dispatch timer
    // back.
    EXPECT_EQ(calls("EdsInitializeSDK").size(), 2u);
    EXPECT_NE(cam->DispatchTimer(), nullptr);
}

// The library frees its objects at terminate (the simulator as well): a reference released
// afterwards would answer the invalid-handle error.
TEST_F(CameraComponent, EveryReferenceIsReleasedOnceBeforeTheLibraryTerminates)
{
    startComponent();
    clearLog();
    // Each cycle connects a camera, disconnects it and stops the SDK. The reference count must
    // reach zero before the terminate of that cycle.
    for (int camera : {0, 1}) {  // a reconnection, then the component's end
        connectComponent(camera);
        cam->Disconnect();
        cam->StopTheSDKs();
        EXPECT_EQ(cameraLibrary().CameraReferenceCount(), 0u);
    }
    cam.reset();
    const std::vector<std::string> lines = log();
    // The SDK is terminated exactly twice, once per cycle, and each terminate answers zero.
    EXPECT_EQ(calls("EdsTerminateSDK"),
              std::vector<std::string>(2, "EdsTerminateSDK 0 = 0x00000000"));
    EXPECT_EQ(calls("EdsRelease ").size(), 2u * 3u);  // each time the list and two cameras
    // No logged call answers 0x61, the invalid-handle code from the earlier comment, so no release
    // came after a terminate.
    for (const std::string& line : lines)
        EXPECT_FALSE(line.ends_with(" = 0x00000061")) << line;
    // The fixture's pointer gets a new component, as the first test also does after its reset.
    cam = std::make_unique<TCamRemote>();
}

// This test runs without the fixture. The library is freed first, and the program folder starts
// without the library files, so the start must fail.
TEST(CameraComponentLibrary, MissingLibraryFailsTheStartAndTheNextStartTriesAgain)
{
    FreeCameraLibrary();
    ProgramFolder folder;
    TCamRemote cam;
    // The failure is an I/O error ending in " could not be found". It leaves the SDK unstarted and
    // no dispatch timer behind, so the next call tries the load again.
    EXPECT_TRUE(ioError([&] { cam.OpenCameraEnumeration(); }).endsWith(QLatin1String(" could not be found")));
    EXPECT_FALSE(TCamRemote::SDKStarted());
    EXPECT_EQ(cam.DispatchTimer(), nullptr);

    // Once the links point at the simulator, the same component loads it and finds the simulator's
    // default single camera.
    linkSimulator(folder.path());
    EXPECT_EQ(cam.OpenCameraEnumeration().EOSCameras, QStringList(QStringLiteral("Canon EOS 1100D")));
    EXPECT_TRUE(TCamRemote::SDKStarted());
    // The cleanup stops the SDK, releases the references and resets the simulator through its
    // exported symbol. It then frees the library, leaving the next test to load it afresh.
    cam.StopTheSDKs();
    cameraLibrary().ReleaseCameraReferences();
    reinterpret_cast<VimagoSim_Reset_t*>(cameraLibrarySymbol("VimagoSim_Reset"))();
    FreeCameraLibrary();
}

// Each guarded call must raise its text before any EDS call is made, and leave no file or mode
// behind. With neither remote mode nor a camera, the remote-mode check is met first. A later test
// shows the camera text once the remote flag is set.
TEST_F(CameraComponent, GuardsRaiseTheirTextsBeforeAnythingReachesTheCamera)
{
    const QString notRemote = QStringLiteral("Camera not in remote mode");
    const QString noCamera = QStringLiteral("No camera is connected");
    RemoteParametersType params{};
    int32_t a = 0, b = 0, c = 0;
    const QString file = folder.file(QStringLiteral("params.dta"));
    struct Case {
        const char* name;
        std::function<void(TCamRemote&)> call;
        QString error;
    };
    // Operations that need remote mode give the remote text. Camera-level operations give the
    // camera text. CloseRemoteMode and Disconnect raise nothing when there is nothing to close.
    const Case cases[] = {
        {"GetPicturesLeft", [](TCamRemote& r) { r.GetPicturesLeft(); }, notRemote},
        {"TakePicture", [](TCamRemote& r) { r.TakePicture(); }, notRemote},
        {"DownloadPicture", [&](TCamRemote& r) { r.DownloadPicture(folder.file("G7.jpg"), 1); }, notRemote},
        {"GetRemoteParameters", [&](TCamRemote& r) { r.GetRemoteParameters(params); }, notRemote},
        {"SetRemoteParameters", [&](TCamRemote& r) { r.SetRemoteParameters(params); }, notRemote},
        {"LoadParametersFromFile", [&](TCamRemote& r) { r.LoadParametersFromFile(file); }, notRemote},
        {"SaveParametersToFile", [&](TCamRemote& r) { r.SaveParametersToFile(file); }, notRemote},
        {"GetZoomInfo", [&](TCamRemote& r) { r.GetZoomInfo(a, b, c); }, notRemote},
        {"SetZoom", [](TCamRemote& r) { r.SetZoom(1); }, notRemote},
        {"RemoteAFLock", [](TCamRemote& r) { r.RemoteAFLock(); }, notRemote},
        {"SetTimeInCamera", [](TCamRemote& r) { r.SetTimeInCamera(QDateTime::currentDateTime()); }, noCamera},
        {"SetOwnerName", [](TCamRemote& r) { r.SetOwnerName(QStringLiteral("Studio")); }, noCamera},
        {"GetBodyID", [](TCamRemote& r) { r.GetBodyID(); }, noCamera},
        {"FormatCameraCard", [](TCamRemote& r) { r.FormatCameraCard(); }, noCamera},
        {"SupportsRemote", [](TCamRemote& r) { r.SupportsRemote(); }, noCamera},
        {"OpenRemoteMode",
         [](TCamRemote& r) {
             RemoteCapabilitiesType caps{};
             r.OpenRemoteMode(ReleaseModeOnlyToPC, ReleaseDataKindTakeOnlyPicture, caps, QString(), true);
         },
         noCamera},
        {"PressShutterButton", [](TCamRemote& r) { r.PressShutterButton(1); }, noCamera},
        {"ExtendShutDownTimer", [](TCamRemote& r) { r.ExtendShutDownTimer(); }, noCamera},
        {"CloseRemoteMode", [](TCamRemote& r) { r.CloseRemoteMode(); }, QString()},
        {"Disconnect", [](TCamRemote& r) { r.Disconnect(); }, QString()},
    };
    // The SDK is started and the cameras are enumerated but none is connected, so only the guards
    // can answer.
    startComponent();
    cam->OpenCameraEnumeration();
    clearLog();
    for (const Case& k : cases)
        EXPECT_EQ(camError([&] { k.call(*cam); }), k.error) << k.name;
    // The log holds no EDS call at all, and SaveParametersToFile has not created its file.
    EXPECT_TRUE(calls("Eds").empty());
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(cam->CameraMode(), CamModNone);

    // The remote-mode text comes from the language file in use.
    folder.write(QStringLiteral("Dutch.ini"), readFile(sourceDataFile(QStringLiteral("Dutch.ini"))));
    // The remote-mode guard text is taken from the open language file, here the Dutch one copied
    // into the program folder.
    ASSERT_TRUE(OpenLanguageFile(QStringLiteral("Dutch.ini")));
    EXPECT_EQ(camError([&] { cam->TakePicture(); }),
              QStringLiteral("Camera staat niet in de modus voor bediening op afstand"));
    // Opening with an empty name afterwards undoes the choice for the following tests.
    OpenLanguageFile(QString());
}

// Camera 1 of the two-body script connects as the 400D, reports battery source 1, and records its
// camera number.
TEST_F(CameraComponent, SecondConnectionIsRefusedUntilTheFirstIsClosed)
{
    startComponent();
    const ConnectInfoType info = connectComponent(1);
    EXPECT_EQ(info.CameraModel, CamModEOS);
    EXPECT_EQ(info.CameraModelName, QStringLiteral("Canon EOS 400D DIGITAL"));
    EXPECT_EQ(info.BatterySource, 1);
    EXPECT_EQ(cam->CameraNumber(), 1);

    clearLog();
    // A second Connect is refused before any EDS call, whatever camera it names. The existing
    // connection, its information and its body ID stay usable.
    EXPECT_EQ(camError([&] { cam->Connect(CamModEOS, 0); }), QStringLiteral("Camera already connected."));
    EXPECT_TRUE(calls("Eds").empty());
    EXPECT_EQ(cam->CameraMode(), CamModEOS);
    EXPECT_EQ(cam->ConnectionInfo().CameraModelName, QStringLiteral("Canon EOS 400D DIGITAL"));
    EXPECT_EQ(cam->GetBodyID(), QStringLiteral("0123456789"));

    // Disconnecting closes the session once. Afterwards a new Connect may choose another camera,
    // here camera 0, the 1100D.
    cam->Disconnect();
    EXPECT_EQ(cam->CameraMode(), CamModNone);
    EXPECT_EQ(calls("EdsCloseSession").size(), 1u);
    EXPECT_EQ(cam->Connect(CamModEOS, 0).CameraModelName, QStringLiteral("Canon EOS 1100D"));
    EXPECT_EQ(cam->CameraNumber(), 0);
}

TEST_F(CameraComponent, FailedOrForeignConnectionLeavesNoCameraConnected)
{
    startComponent();
    cam->OpenCameraEnumeration();
    // With two EOS cameras, index 5 is rejected with a message giving both the count and the
    // value.
    EXPECT_EQ(camError([&] { cam->Connect(CamModEOS, 5); }),
              QStringLiteral("Not valid value in parameter ConnectToCamera when calling Connect. There "
                             "are only 2 EOS cameras connected. Currently is parameter "
                             "ConnectToCamera = 5"));
    EXPECT_EQ(cam->CameraMode(), CamModNone);
    // The mode stays none, yet CameraNumber already holds the rejected 5.
    EXPECT_EQ(cam->CameraNumber(), 5);

    // Modes other than EOS connect nothing.
    clearLog();
    // Connect with mode None or PowerShot returns info whose model is None and opens no session.
    for (uint8_t mode : {CamModNone, CamModPowerShot})
        EXPECT_EQ(cam->Connect(mode, 0).CameraModel, CamModNone) << int(mode);
    EXPECT_TRUE(calls("EdsOpenSession").empty());
    EXPECT_EQ(cam->CameraMode(), CamModNone);
    EXPECT_EQ(camError([&] { cam->GetBodyID(); }), QStringLiteral("No camera is connected"));
}

// Remote mode is a flag of the component. Opening it records the release mode and data kind and
// fills the capabilities.
TEST_F(CameraComponent, RemoteModeIsTheComponentsFlagAndOutlivesTheConnection)
{
    startComponent();
    connectComponent();
    openRemote(ReleaseModeBothPCAndCamera);
    EXPECT_TRUE(cam->RemoteModeActive());
    EXPECT_EQ(cam->ReleaseMode(), ReleaseModeBothPCAndCamera);
    EXPECT_EQ(cam->ReleaseDataKind(), ReleaseDataKingTakeBothThumbAndPic);
    EXPECT_EQ(caps.DoSupportShootingPara, 1);
    EXPECT_TRUE(cam->SupportsRemote());
    EXPECT_EQ(cam->GetPicturesLeft(), 500);

    // The zoom outputs start at 7 so that the call is seen to overwrite all three with 0 on this
    // EOS body.
    int32_t position = 7, maximum = 7, third = 7;
    clearLog();
    cam->GetZoomInfo(position, maximum, third);
    cam->SetZoom(3);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(maximum, 0);
    EXPECT_EQ(third, 0);
    // Zoom reading, SetZoom and CloseRemoteMode send nothing to the camera. RemoteAFLock is
    // refused with an EOS-specific text.
    EXPECT_EQ(camError([&] { cam->RemoteAFLock(); }),
              QStringLiteral("RemoteAFLock is not supported for your EOS camera."));
    cam->CloseRemoteMode();
    EXPECT_TRUE(calls("Eds").empty()) << "nothing reaches the camera";
    EXPECT_FALSE(cam->RemoteModeActive());
    EXPECT_EQ(camError([&] { cam->GetPicturesLeft(); }), QStringLiteral("Camera not in remote mode"));

    // Disconnecting leaves the flag; without a camera it cannot be cleared.
    openRemote();
    // Disconnecting leaves the flag set, and the camera guard now answers before the remote-mode
    // guard.
    cam->Disconnect();
    EXPECT_TRUE(cam->RemoteModeActive());
    EXPECT_EQ(camError([&] { cam->GetPicturesLeft(); }), QStringLiteral("No camera is connected"));
    // Without a camera, CloseRemoteMode neither raises nor clears the flag.
    cam->CloseRemoteMode();
    EXPECT_TRUE(cam->RemoteModeActive());
}

TEST_F(CameraComponent, FailedRemoteOpeningKeepsTheReleaseChoiceButNotTheFlag)
{
    // The script makes the write of property 0x0B answer 0x81, Device busy. The message names that
    // property kEdsPropID_SaveTo. With no count given, the fault strikes once.
    startComponent(QByteArray(kTwoBodies) + "[Faults]\nEdsSetPropertyData.0x0B=0x81\n");
    connectComponent();
    EXPECT_EQ(camError([&] { openRemote(ReleaseModeOnlyToCamera); }),
              QStringLiteral("EdsSetPropertyData, kEdsPropID_SaveTo errorcode 0x00000081, Device busy"));
    EXPECT_FALSE(cam->RemoteModeActive());
    // The requested release mode and data kind are stored before the write fails, but the remote
    // flag is not set.
    EXPECT_EQ(cam->ReleaseMode(), ReleaseModeOnlyToCamera);
    EXPECT_EQ(cam->ReleaseDataKind(), ReleaseDataKingTakeBothThumbAndPic);

    // The scripted fault is used up, so the next opening succeeds and sets the flag.
    openRemote(ReleaseModeOnlyToPC);
    EXPECT_TRUE(cam->RemoteModeActive());
}

// A TTimer runs only when it is both enabled and has an interval above zero.
TEST(CameraTimer, TicksOnlyWhileEnabledWithAnInterval)
{
    struct Case {
        bool enabled;
        int interval;
        bool running;
    };
    // Each case gives enabled, interval and the expected running state. Only enabled with 25 runs.
    const Case cases[] = {{true, 25, true}, {false, 25, false}, {true, 0, false}, {false, 0, false}};
    for (const Case& k : cases) {
        TTimer timer(k.interval, k.enabled);
        EXPECT_EQ(timer.Enabled(), k.enabled) << k.interval;
        EXPECT_EQ(timer.Running(), k.running) << k.enabled << " " << k.interval;
    }
    TTimer timer(0, true);
    int ticks = 0;
    timer.SetHandler([&] { ++ticks; });
    // Giving an enabled timer an interval starts it. Waiting for two ticks shows that it repeats,
    // and disabling it stops it.
    timer.SetInterval(5);
    EXPECT_TRUE(pumpUntil([&] { return ticks >= 2; }));
    timer.SetEnabled(false);
    EXPECT_FALSE(timer.Running());
}
