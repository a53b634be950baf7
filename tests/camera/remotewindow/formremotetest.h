#pragma once
// The remote-control window on the simulated camera: a main window that records what it is
// told, boxes recorded, the registry and the log in folders of the test's own.
#include "camera/remotewindow/formremote.h"
#include "camera/remotewindow/remotehost.h"
#include "tests/camera/liveview/liveviewtest.h"
#include "platform/messages.h"
#include "platform/sleeper.h"
#include "tests/camera/session/sessiontest.h"

#include <QImage>
#include <QMap>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace vimago::test {

// What the main window is told and asked.
class FakeHost : public FakeLiveView<TRemoteHost> {
public:
    int photos = 0;
    std::vector<QByteArray> photoFiles;  // "G7.jpg" as PhotoTaken found it
    std::function<void()> onPhotoTaken;
    // Each photo's answer whether it is stored; given at once (true) while storesPhotos.
    std::vector<std::function<void(bool)>> storedReplies;
    bool storesPhotos = true;
    std::vector<int> progress;
    int progressPosition = 0;
    QMap<QString, int> settings;
    QStringList settingsWritten;
    bool zarv = false, zarvLed = false, otherFlash = false;

    void PhotoTaken(std::function<void(bool)> stored) override;
    void SetProgressPosition(int percent) override
    {
        progress.push_back(percent);
        progressPosition = percent;
    }
    int ProgressPosition() const override { return progressPosition; }
    int ReadSettingInt(const QString& key, int defaultValue) override
    {
        if (!settings.contains(key))
            settings[key] = defaultValue;
        return settings[key];
    }
    void WriteSettingInt(const QString& key, int value) override
    {
        settings[key] = value;
        settingsWritten << key + QLatin1Char('=') + QString::number(value);
    }
    bool UseZarvDevice() const override { return zarv; }
    bool UseZarvLEDDevice() const override { return zarvLed; }
    bool UseOtherFlash() const override { return otherFlash; }
    void SetUseOtherFlash(bool on) override { otherFlash = on; }
};

// Pauses of the message thread last a millisecond.
class QuickSleeper : public Sleeper {
public:
    void sleep(std::chrono::milliseconds) override
    {
        if (!m_awake)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void wake() override { m_awake = true; }

private:
    std::atomic<bool> m_awake{false};
};

class RemoteWindow : public CameraSession {
protected:
    // One newer body, pictures offered at once in several progress steps.
    static constexpr const char* kOneBody =
        "[Simulator]\nCameras=1\nTransferDelay=0\nDownloadChunk=4096\n"
        "LiveViewWidth=320\nLiveViewHeight=208\n"
        "[Camera1]\nDescription=Canon EOS 1100D\nSubType=1\nBattery=49\nOwner=Studio\n"
        "BodyID=0123456789\n";

    RemoteWindow();
    ~RemoteWindow() override;
    void TearDown() override;

    // Binds the simulator with the script and creates the window; `registry` holds lines of
    // the window's registry key stored beforehand.
    void startWindow(const QByteArray& script = kOneBody, const QByteArray& registry = {});
    // The window's close by the main window, then its destruction.
    void closeWindow();
    // Connected and in remote mode without probing, shots going to a photo folder of the test.
    void startRemote(const QByteArray& script = kOneBody, const QByteArray& registry = {});
    QString registryFile() const;
    QStringList logLines() const;
    QString g7() const { return folder.file(QStringLiteral("G7.jpg")); }
    QByteArray simPhoto() const { return readFile(folder.file(QStringLiteral("SimPhoto.jpg"))); }

    QTemporaryDir config;
    QByteArray oldConfig;
    RecordingMessages boxes;
    ScopedMessageService service{&boxes};
    QuickSleeper sleeper;
    FakeHost host;
    std::unique_ptr<TFormRemote> form;
    std::vector<int> cameraWaits;
};

// The ECamException or EInOutError text of a call, or "" when it raised neither.
QString raisedText(const std::function<void()>& f);

}  // namespace vimago::test
