/*
 * Test doubles for the main window's camera side, and the fixture that joins them. SimRemote
 * drives the real camera component `cam` for connecting, remote mode, parameters and pictures, and
 * logs each operation's name in `ops`. FakeHost keeps the window's state in plain fields and
 * records each `Wait` rather than sleeping. MainCameraTest sends viewfinder frames from the
 * component into `SimRemote::onFrame`, which keeps at most one frame until `TakeNewFrame` takes
 * it. Slider changes in FakeHost call back into the main camera's trackbar handlers. `nextCase`
 * tears down and resets both doubles so each table row starts alike.
 */
#include "tests/capture/mainwindow/camerasessiontest.h"

#include "camera/binding/camerrors.h"

#include <QBuffer>

namespace vimago::test {

void SimRemote::StartRemoteProcess(std::function<void(std::exception_ptr)> done)
{
    RunAtOnce([this] { start(); }, done);
}

void SimRemote::start()
{
    ops.push_back("start");
    // Each failing start uses up one of `startFailures` and throws before touching the camera,
    // though `ops` still gets "start". For example, 2 makes the first two starts fail and the
    // third connect.
    if (startFailures > 0) {
        --startFailures;
        throw ECamException(QStringLiteral("No camera is connected to the computer"));
    }
    // The camera is connected only when not already connected, so a start while
    // `RemoteModeClosedUnderConnection` holds only reopens remote mode.
    if (!connected) {
        cam.OpenCameraEnumeration();
        model = cam.Connect(CamModEOS, 0).CameraModelName;
        connected = true;
    }
    RemoteCapabilitiesType caps{};
    cam.OpenRemoteMode(ReleaseModeOnlyToPC, ReleaseDataKingTakeBothThumbAndPic, caps, QString(), false);
    started = true;
}

void SimRemote::StopRemoteProcess(std::function<void(std::exception_ptr)> done)
{
    RunAtOnce([this] { stop(); }, done);
}

void SimRemote::stop()
{
    ops.push_back("stop");
    // The steps undo start in reverse: remote mode is closed, then the camera disconnected, then
    // the SDKs stopped.
    cam.CloseRemoteMode();
    started = false;
    cam.Disconnect();
    cam.StopTheSDKs();
    connected = false;
}

bool SimRemote::TakeNewFrame(QImage& frame)
{
    if (!frameReady)
        return false;
    // The one waiting frame is handed over and `frameReady` cleared, so `onFrame` may decode the
    // next; with none waiting, `frame` is left untouched.
    frame = bitmap;
    frameReady = false;
    return true;
}

void SimRemote::onFrame(QBuffer& jpeg)
{
    ++framesOffered;
    // Frames arriving while one waits untaken are counted but not decoded: three frames before a
    // take give `framesOffered` 3 and `framesDecoded` 1.
    if (frameReady)
        return;
    bitmap = QImage::fromData(jpeg.data(), "JPEG");
    frameReady = true;
    ++framesDecoded;
}

void SimRemote::ButtonGetCamSetClick()
{
    ops.push_back("get");
    RemoteParametersType p{};
    cam.GetRemoteParameters(p);
    // An item is the camera value minus one: value 5 becomes item 4, and value 0 becomes -1, the
    // same as an unset list.
    items[ImageMode] = int(p.ImageMode) - 1;
    items[Tv] = int(p.Tv) - 1;
    items[Av] = int(p.Av) - 1;
    for (List l : {ExpComp, Av, Tv})
        enabled[l] = true;
}

void SimRemote::write(bool tvOnly)
{
    RemoteParametersType p{};
    // The reverse of the reading above: item 4 writes 5, and -1 or lower writes 0. With `tvOnly`,
    // Av keeps the zero of the value-initialised `p`.
    p.Tv = RemoteFormatTVType(std::max(0, ListItem(Tv) + 1));
    if (!tvOnly)
        p.Av = RemoteFormatAVType(std::max(0, ListItem(Av) + 1));
    cam.SetRemoteParameters(p);
}

void SimRemote::ButtonSetCameraSettingsClick()
{
    // Nothing is written or logged unless the remote process is started.
    if (!started)
        return;
    // The window's own stop and restart of the live view around the write is left out, so
    // the live-view calls a test counts are the main window's.
    ops.push_back("set");
    write(false);
    // What the camera accepted: its shooting mode is its own.
    RemoteParametersType p{};
    // Only ImageMode is read back; the Tv and Av items keep what was written.
    cam.GetRemoteParameters(p);
    items[ImageMode] = int(p.ImageMode) - 1;
}

void SimRemote::SetRemoteParameters(bool tvOnly)
{
    ops.push_back(tvOnly ? "tv" : "params");
    write(tvOnly);
}

void SimRemote::ButtonTakePicClick()
{
    ops.push_back("take");
    cam.TakePicture();
}

int SimRemote::ListItem(List list) const
{
    const auto it = items.find(list);
    return it == items.end() ? -1 : it->second;
}

bool SimRemote::listEnabled(List list) const
{
    const auto it = enabled.find(list);
    // A list counts as enabled unless explicitly disabled, unlike buttons and panels, which count
    // as off until set.
    return it == enabled.end() || it->second;
}

void SimRemote::reset()
{
    started = connected = viewfinderActive = frameReady = initFromFile = false;
    otherLampEnabled = true;
    startFailures = framesDecoded = framesOffered = 0;
    model.clear();
    folder.clear();
    kind = {};
    items.clear();
    enabled.clear();
    ops.clear();
}

FakeHost::FakeHost()
{
    reset();
}

void FakeHost::reset()
{
    cameraReady = 0;
    newerEOS = false;
    face = {};
    buttonDown.clear();
    panelVisible.clear();
    status.clear();
    waitCursor = false;
    liveImage = QImage();
    framesShown = resizes = blankPhotos = processed = outputKind = 0;
    photoReceived = false;
    eyeControls.clear();
    faceFrame.reset();
    waits.clear();
    wakeUp.stop();
    updateViewfinder.stop();
    // Direct assignment here bypasses `SetSliderPosition`, so `reset` never fires
    // `onSliderChanged`.
    sliders[Aperture] = {{18, 26}, 20, true, true};
    sliders[Light] = {{10, 24}, 16, true, true};
    // `ButtonEnabled` uses `at`, so a button not in this list throws until it is set.
    for (Button b : {Shoot, Video, InitCamera, CameraControl, Nearer, Farther, Accept, AcceptExt})
        buttonEnabled[b] = true;
    updateViewfinder.setInterval(50);
    wakeUp.setInterval(300000);
}

bool FakeHost::ButtonEnabled(Button b) const
{
    return buttonEnabled.at(b);
}

bool FakeHost::ButtonDown(Button b) const
{
    const auto it = buttonDown.find(b);
    return it != buttonDown.end() && it->second;
}

bool FakeHost::PanelVisible(Panel p) const
{
    const auto it = panelVisible.find(p);
    return it != panelVisible.end() && it->second;
}

void FakeHost::SetSliderRange(Slider s, SliderRange r)
{
    SliderState& state = sliders[s];
    state.range = r;
    // The current position is re-applied so it is clamped into the new range. A position of 20
    // with a new range of 22 to 30 becomes 22 and fires the handler.
    SetSliderPosition(s, state.position);
}

void FakeHost::SetSliderPosition(Slider s, int position)
{
    SliderState& state = sliders[s];
    const int clamped = std::clamp(position, state.range.min, state.range.max);
    // An unchanged position fires no handler: 30 on a range of 18 to 26 clamps to 26, and a second
    // 30 does nothing.
    if (clamped == state.position)
        return;
    state.position = clamped;
    if (onSliderChanged)
        onSliderChanged(s);
}

int FakeHost::waitsOf(int ms) const
{
    return int(std::count(waits.begin(), waits.end(), ms));
}

MainCameraTest::MainCameraTest()
{
    cam->EOSViewfinderRefreshInterval = 20;
    // The position argument is ignored; only the JPEG reaches the safe preview.
    cam->OnViewfinderEvent = [this](QBuffer& jpeg, ViewfinderPositionType&) { remote.onFrame(jpeg); };
    host.onSliderChanged = [this](MainCameraHost::Slider s) {
        // Any slider other than Aperture goes to the light handler.
        if (s == MainCameraHost::Aperture)
            camera.TrackBarApertureChange();
        else
            camera.TrackBarLightChange();
    };
}

void MainCameraTest::TearDown()
{
    cam->StopViewfinder();
    CameraComponent::TearDown();
}

void MainCameraTest::startCamera(const QByteArray& script)
{
    startComponent(script);
    settings.LoadSettings();
}

QString MainCameraTest::setting(const char* key)
{
    return settings.ReadSettingText(QString::fromLatin1(key), QString(), false);
}

std::vector<std::string> MainCameraTest::cameraCalls(const std::string& prefix)
{
    // Waiting first lets queued camera jobs log their calls before the log is read.
    waitIdle();
    return calls(prefix);
}

void MainCameraTest::nextCase()
{
    // The camera is ended first, then `host.reset` stops both timers and `remote.reset` clears the
    // log.
    TearDown();
    host.reset();
    remote.reset();
}

bool MainCameraTest::waitForFrame()
{
    return pumpUntil([this] { return remote.frameReady; });
}

}  // namespace vimago::test
