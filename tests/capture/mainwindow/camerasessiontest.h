#pragma once
// The main window's camera side on the simulated camera: the real camera component behind a
// stand-in of the remote-control window, and a main window of plain fields whose waits are
// counted instead of slept.
#include "camera/component/camremote.h"
#include "capture/mainwindow/camerasession.h"
#include "capture/datamodule/settingsfile.h"
#include "platform/messages.h"
#include "tests/camera/component/componenttest.h"

#include <QTimer>

#include <map>
#include <string>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace vimago::test {

// The remote-control window's operations over the component, as far as the main window
// relies on them; its lists are item numbers, item i standing for value i + 1.
class SimRemote : public MainCameraRemote {
public:
    explicit SimRemote(TCamRemote& cam) : cam(cam) {}

    TCamRemote& Camera() override { return cam; }
    bool RemoteProcessStarted() const override { return started; }
    bool RemoteModeClosedUnderConnection() const override { return connected && !started; }
    // At once, as a connection without camera jobs.
    void StartRemoteProcess(std::function<void(std::exception_ptr)> done) override;
    void start();
    void StopRemoteProcess(std::function<void(std::exception_ptr)> done) override;
    void stop();
    QString CameraModelName() const override { return model; }
    void SetCameraKind(const CameraModelKind& k) override { kind = k; }
    void SetViewfinderActive(bool on) override { viewfinderActive = on; }
    bool PicturesOnTheirWay() const override { return false; }
    bool SafePreview() const override { return true; }
    bool TakeNewFrame(QImage& frame) override;
    void SetDownloadFolder(const QString& f) override { folder = f; }
    void ButtonGetCamSetClick() override;
    void ButtonLoadParametersClick() override { ops.push_back("load"); }
    void ButtonSetCameraSettingsClick() override;
    void SetRemoteParameters(bool tvOnly) override;
    void ButtonTakePicClick() override;
    int ListItem(List list) const override;
    void SetListItem(List list, int item) override { items[list] = item; }
    void SetListEnabled(List list, bool on) override { enabled[list] = on; }
    void SetOtherLampEnabled(bool on) override { otherLampEnabled = on; }
    void SetInitFromFile(bool on) override { initFromFile = on; }

    bool listEnabled(List list) const;
    void reset();
    // The safe preview: a frame is decoded only while none waits.
    void onFrame(QBuffer& jpeg);

    TCamRemote& cam;
    bool started = false;
    bool connected = false;
    int startFailures = 0;  // starts that fail before touching the camera
    QString model;
    CameraModelKind kind;
    bool viewfinderActive = false;
    bool frameReady = false;
    QImage bitmap;
    int framesDecoded = 0;
    int framesOffered = 0;  // decoded or dropped
    QString folder;
    bool otherLampEnabled = true;
    bool initFromFile = false;
    std::map<List, int> items;
    std::map<List, bool> enabled;
    std::vector<std::string> ops;

private:
    void write(bool tvOnly);
};

// The main window as fields.
class FakeHost : public MainCameraHost {
public:
    FakeHost();

    int& CameraReady() override { return cameraReady; }
    bool& NewerEOS() override { return newerEOS; }
    PerMilleRect CameraFaceRect() const override { return face; }
    void SetCameraFaceLeft(int left) override { face.left = left; }
    void SetButtonEnabled(Button b, bool on) override { buttonEnabled[b] = on; }
    bool ButtonEnabled(Button b) const override;
    void SetButtonDown(Button b, bool down) override { buttonDown[b] = down; }
    bool ButtonDown(Button b) const override;
    void SetPanelVisible(Panel p, bool on) override { panelVisible[p] = on; }
    bool PanelVisible(Panel p) const override;
    void SetSliderRange(Slider s, SliderRange r) override;
    SliderRange SliderRangeOf(Slider s) const override { return sliders.at(s).range; }
    void SetSliderPosition(Slider s, int position) override;
    int SliderPosition(Slider s) const override { return sliders.at(s).position; }
    void SetSliderEnabled(Slider s, bool on) override { sliders[s].enabled = on; }
    void SetSliderActive(Slider s, bool active) override { sliders[s].active = active; }
    QTimer& TimerWakeUp() override { return wakeUp; }
    QTimer& TimerUpdateViewfinder() override { return updateViewfinder; }
    void SetStatusText(const QString& t) override { status = t; }
    void SetWaitCursor(bool on) override { waitCursor = on; }
    void ShowLiveImage(const QImage& frame) override { liveImage = frame; ++framesShown; }
    QRect LiveImageGeometry() const override { return QRect(12, 8, 640, 480); }
    bool PhotoReceived() const override { return photoReceived; }
    QSize PhotoSize() const override { return QSize(1200, 1600); }
    int SelectedOutputKind() const override { return outputKind; }
    void UpdateEyeControls(bool on) override { eyeControls.push_back(on); }
    void FormResize() override { ++resizes; }
    void ShowBlankPhoto() override { ++blankPhotos; }
    QRect PhotoViewGeometry() const override { return photoView; }
    int AspectWidth() const override { return 35; }
    int AspectHeight() const override { return 45; }
    void SetFaceFrame(const QRect& f) override { faceFrame = f; }
    void Wait(int ms) override { waits.push_back(ms); }

    int waitsOf(int ms) const;
    // The window as it is before the program starts the camera.
    void reset();

    struct SliderState {
        SliderRange range;
        int position = 0;
        bool enabled = true;
        bool active = true;
    };
    // The slider handlers, as the window connects them.
    std::function<void(Slider)> onSliderChanged;

    int cameraReady = 0;
    bool newerEOS = false;
    PerMilleRect face;
    std::map<Button, bool> buttonEnabled;
    std::map<Button, bool> buttonDown;
    std::map<Panel, bool> panelVisible;
    std::map<Slider, SliderState> sliders;
    QTimer wakeUp;
    QTimer updateViewfinder;
    QString status;
    bool waitCursor = false;
    QImage liveImage;
    int framesShown = 0;
    bool photoReceived = false;
    int outputKind = 0;
    std::vector<bool> eyeControls;
    int resizes = 0;
    int blankPhotos = 0;
    QRect photoView{0, 0, 1000, 800};
    std::optional<QRect> faceFrame;
    int processed = 0;
    std::vector<int> waits;
};

class MainCameraTest : public CameraComponent {
protected:
    MainCameraTest();
    void TearDown() override;

    // Starts the simulator with the script and loads the settings of the program folder.
    void startCamera(const QByteArray& script = kOneNewerBody);
    // The settings file's text of a key.
    QString setting(const char* key);
    // The component's camera calls since the log was last cleared, "call args".
    std::vector<std::string> cameraCalls(const std::string& prefix);
    // Pumps until the safe preview holds a frame.
    bool waitForFrame();
    // Ends the simulated camera and resets both windows, for the next row of a table.
    void nextCase();

    static constexpr const char* kOneNewerBody =
        "[Simulator]\nCameras=1\nTransferDelay=0\nLiveViewWidth=320\nLiveViewHeight=224\n"
        "[Camera1]\nDescription=Canon EOS 1100D\nSubType=1\n";

    RecordingMessages shown;
    ScopedMessageService messageGuard{&shown};
    TMainSettings settings;
    FakeHost host;
    SimRemote remote{*cam};
    TMainCamera camera{settings, host, &remote};
};

// The connection with a host and a remote that run no camera jobs: it ends at once.
inline bool initNow(TMainCamera& camera, bool atProgramStart)
{
    std::optional<bool> connected;
    camera.InitCamera(atProgramStart, [&](bool c) { connected = c; });
    EXPECT_TRUE(connected.has_value()) << "the connection ended at once";
    return connected.value_or(false);
}

inline bool disconnectNow(TMainCamera& camera)
{
    std::optional<bool> ok;
    camera.DisconnectCamera([&](bool o) { ok = o; });
    EXPECT_TRUE(ok.has_value()) << "the disconnection ended at once";
    return ok.value_or(false);
}

inline bool connectNow(TMainCamera& camera)
{
    std::optional<bool> connected;
    camera.ConnectCamera([&](bool c) { connected = c; });
    EXPECT_TRUE(connected.has_value()) << "the connection ended at once";
    return connected.value_or(false);
}

}  // namespace vimago::test
