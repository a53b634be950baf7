// Closing the main window with the real remote-control window on the simulated camera.
#include "camera/component/camremote.h"
#include "tests/support/pump.h"
#include "camera/remotewindow/formremote.h"
#include "capture/mainwindow/frmmain.h"
#include "platform/messages.h"
#include "tests/camera/session/sessiontest.h"

#include <QCheckBox>
#include <gtest/gtest.h>

namespace vimago::test {
namespace {

class MainWindowClose : public CameraSession {
protected:
    static constexpr const char* kOneBody =
        "[Simulator]\nCameras=1\nTransferDelay=0\n[Camera1]\nDescription=Canon EOS 1100D\n";

    // The main window and the remote-control window in remote mode, as a session would
    // leave them; `isCamera` is the stored camera choice.
    void startRemote(const QByteArray& isCamera)
    {
        folder.write(QStringLiteral("vimago.ini"),
                     "[Ustawienia]\nIsCamera=" + isCamera + "\nDaneTeleAdresowe=Studio\n");
        folder.write(QStringLiteral("installation.ini"),
                     readFile(sourceDataFile(QStringLiteral("installation.ini"))));
        start(kOneBody);
        main = std::make_unique<TfrmMain>();
        form = std::make_unique<TFormRemote>();
        form->CamRemote->Session().SetWaitFunction([](int) {});
        form->CheckBoxProbeRemoteParameters->setChecked(false);
        main->CameraSide().SetFormRemote(form.get());
        startRemoteAndWait(*form);
        ASSERT_TRUE(form->RemoteProcessStarted);
    }

    void TearDown() override
    {
        // The window first: without it the camera may be stopped from here.
        if (form)
            main->CameraSide().SetFormRemote(nullptr);
        main.reset();
        if (form) {
            form->CamRemote->StopTheSDKs();
            form.reset();
        }
        CameraSession::TearDown();
    }

    // The window's close ends remote mode and the connection however it was set, in a camera
    // job; the window closes once it has ended.
    void expectCloseEndsTheCameraUse()
    {
        bool closed = false;
        QObject::connect(main.get(), &TfrmMain::Closed, [&closed] { closed = true; });
        main->close();
        ASSERT_TRUE(pumpUntil([&closed] { return closed; }));
        EXPECT_FALSE(form->RemoteProcessStarted);
        EXPECT_FALSE(form->CameraConnected);
        EXPECT_FALSE(main->Engine().Canvas());
        EXPECT_TRUE(boxes.shown.empty());
    }

    ConfigHome config;
    RecordingMessages boxes;
    ScopedMessageService service{&boxes};
    std::unique_ptr<TfrmMain> main;
    std::unique_ptr<TFormRemote> form;
};

TEST_F(MainWindowClose, WithTheCameraStopsTheRemoteProcess)
{
    startRemote("2");
    expectCloseEndsTheCameraUse();
}

TEST_F(MainWindowClose, WithoutTheCameraTheRemoteWindowEndsWhatWasStarted)
{
    startRemote("0");
    expectCloseEndsTheCameraUse();
}

}  // namespace
}  // namespace vimago::test
