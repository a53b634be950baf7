#pragma once
// The main window's camera controls offscreen, with the real remote-control window on the
// simulated camera: the fixture of the frmmain_camera*_test files.
#include "camera/binding/edsdk.h"
#include "camera/remotewindow/formremote.h"
#include "capture/mainwindow/frmmain.h"
#include "platform/messages.h"
#include "platform/sleeper.h"
#include "tests/camera/component/componenttest.h"
#include "tests/support/testsupport.h"

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace vimago::test {

// The pause of the message thread (the worker of the camera's boxes) after each look at its
// queue, ended by the test instead of a second: a box queued meanwhile comes up when the test
// lets the worker look. The window's end wakes it for good.
class MessageLooks : public Sleeper {
public:
    void sleep(std::chrono::milliseconds) override;
    void wake() override;
    // The worker's next look at its queue.
    void look();
    // How often the worker has come back to its pause: once more after a look, the box of
    // what it took from its queue has been shown and answered.
    int pausesBegun();

private:
    std::mutex m_lock;
    int m_pausesBegun = 0;
    std::condition_variable m_changed;
    int m_looks = 0;
    bool m_awake = false;
};

struct BoxAnswer {
    int answers = 0;
    QString text;
    bool openDuring = false;    // `during` held when it was first seen open
    bool closedDuring = false;  // `during` held when it closed
};

// The next box of the message service answered as the operator answers it: Enter, or a click on
// its button, through its own window once that is shown; until no box is left open.
BoxAnswer answerTheBox(QObject* context, bool click, const std::function<bool()>& during);

class MainWindowCamera : public CameraSession {
protected:
    static constexpr const char* kOneBody =
        "[Simulator]\nCameras=1\nTransferDelay=0\nDownloadChunk=4096\n"
        "LiveViewWidth=320\nLiveViewHeight=208\n"
        "[Camera1]\nDescription=Canon EOS 1100D\nSubType=1\n";

    void startWindow(const QByteArray& settings = QByteArray(), const QByteArray& script = kOneBody);

    void TearDown() override;

    // The window shown as the program shows it, which connects and starts the live view.
    void startShownWindow();
    void showWindow(const QByteArray& script = kOneBody, const QByteArray& settings = QByteArray());

    // The connection at the program's start and the live view the window then starts.
    void startLiveView();

    uint32_t cameraWordOf(EdsPropertyID id);
    uint32_t cameraTv() { return cameraWordOf(kEdsPropID_Tv); }

    // Steps run from inside the window's wait for a download the camera holds, each once its
    // condition holds and the one before it has run; the download then goes on.
    using Step = std::pair<std::function<bool()>, std::function<void()>>;
    void duringHeldDownload(std::vector<Step> steps);
    // Modal windows that come up (Help, a message) are counted and closed.
    void closeModals();
    // A point of a control of the main window, in the window's own coordinates.
    QPoint windowPoint(const QWidget* w) const { return w->mapTo(main.get(), w->rect().center()); }
    // A shot as the operator takes it: the camera's page, a click through the window on the
    // shoot button once it is on; the last photo's mark cleared.
    void clickShoot();
    // Such a shot, and its photo arrives.
    void shootThroughTheWindow();
    // Once the event loop has turned after what came before.
    void letTheLoopTurn();
    std::vector<std::string> callsSince(const std::string& first);

    // Set before the window starts: the message thread's pauses are held until look().
    bool heldMessagePauses = false;
    // Set before the window starts: the camera library is not started before the windows, so
    // that the window's connection starts it.
    bool libraryLeftToTheWindow = false;
    void letTheMessageThreadLook() { messagePauses.back()->look(); }

    // Before the windows: they end before these go.
    std::vector<std::unique_ptr<MessageLooks>> messagePauses;
    ConfigHome config;
    RecordingMessages boxes;
    std::vector<QString> modals;
    ScopedMessageService service{&boxes};
    std::unique_ptr<TfrmMain> main;
    std::unique_ptr<TFormRemote> form;
    std::vector<int> pauses;
    // The pause after a shot, as the program makes it: the window's event loop turns through it.
    bool inShotPause();
};

}  // namespace vimago::test
