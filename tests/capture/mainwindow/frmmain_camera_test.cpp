// The main window's camera controls offscreen, with the real remote-control window on the
// simulated camera: the connection, the live view and the controls that drive the camera.
#include "tests/capture/mainwindow/frmmaincameratest.h"

#include "camera/binding/camdefines.h"
#include "capture/mainwindow/camerasession.h"
#include "capture/mainwindow/frmmain_camera.h"
#include "capture/widgets/imagebox.h"
#include "tests/support/windowpointer.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QProgressBar>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace vimago::test {
namespace {

TEST_F(MainWindowCamera, ConnectsAtStartAndLiveFramesReachTheImage)
{
    startWindow();
    startLiveView();
    EXPECT_EQ(main->CameraSide().CameraReady, 1);
    EXPECT_TRUE(main->CameraSide().NewerEOS());
    EXPECT_TRUE(form->NewerEOS);
    EXPECT_TRUE(form->RemoteProcessStarted);
    EXPECT_TRUE(form->ViewfinderActive);
    EXPECT_TRUE(main->Form().btnInitCamera->isChecked());
    EXPECT_TRUE(main->Form().TimerWakeUp->isActive());
    EXPECT_EQ(main->Form().TimerWakeUp->interval(), 300000);
    EXPECT_TRUE(boxes.shown.empty()) << boxes.texts().join(QLatin1Char('|')).toStdString();
    // Without a flash the light slider shows no thumb and says why.
    EXPECT_FALSE(main->Form().TrackBarLight->toolTip().isEmpty());

    // The direct preview paints every frame itself.
    // The frame and its status line come on the same tick; a busy machine may see the picture of
    // an earlier tick first.
    ASSERT_TRUE(pumpUntil([&] {
        return !main->Form().Image->Picture().isNull() &&
               main->Form().StatusText(1).startsWith(QStringLiteral("Podgląd "));
    })) << main->Form().StatusText(1).toStdString();
    EXPECT_EQ(main->Form().Image->Picture().size(), QSize(320, 208));
    EXPECT_TRUE(main->Form().btnShoot->isEnabled());

    // The safe preview leaves the copy to the window's 50 ms timer, turned by the orientation.
    main->Settings().CameraOrientation = 90;
    form->ComboBoxViewfinderThread->setCurrentIndex(0);
    main->Form().Image->setPicture(QImage());
    // A frame of the direct preview may still be on its way; the turned copies follow it.
    EXPECT_TRUE(pumpUntil([&] { return main->Form().Image->Picture().size() == QSize(208, 320); }))
        << main->Form().Image->Picture().width() << " x " << main->Form().Image->Picture().height();
}

TEST_F(MainWindowCamera, ShowingTheWindowConnectsAndStartsTheLiveView)
{
    startShownWindow();
    EXPECT_TRUE(form->RemoteProcessStarted);
    EXPECT_TRUE(main->Form().btnInitCamera->isChecked());
    EXPECT_TRUE(main->Form().BtnVideo->isChecked());
    EXPECT_TRUE(main->Form().pnlCameraControl->isVisible());
    ASSERT_TRUE(pumpUntil([&] { return main->Form().btnShoot->isEnabled(); }));
    EXPECT_FALSE(main->Form().Image->Picture().isNull());
    EXPECT_TRUE(boxes.shown.empty()) << boxes.texts().join(QLatin1Char('|')).toStdString();
}

// A relative "PathFoto", written the Windows way, is the same folder in the program folder for
// the camera's download as for the photo's name, whatever the current folder is.
TEST_F(MainWindowCamera, RelativePhotoFolderIsTheDownloadFolderToo)
{
    QTemporaryDir elsewhere;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    for (const char* name : {"Polish.ini", "VimagoPrintoutsPL.xml", "Podstawowy.wmf"})
        folder.write(QString::fromLatin1(name), readFile(sourceDataFile(QString::fromLatin1(name))));
    startWindow("Language=Polish.ini\nPathFoto=Zdjecia\\\n");
    main->resize(1280, 1024);
    main->show();
    ASSERT_TRUE(pumpUntil([&] { return main->Form().btnShoot->isEnabled(); }));
    main->Form().btnShoot->click();
    const QString photos = QDir(folder.path()).absoluteFilePath(QStringLiteral("Zdjecia"));
    EXPECT_EQ(form->EditPCDirectory->text(), photos + QLatin1Char('/'));
    EXPECT_TRUE(pumpUntil([&] { return main->PhotoArea().PhotoReceived; }));
    EXPECT_EQ(QFileInfo(main->Photo().File()).absolutePath(), photos);
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot))
        << QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(' ').toStdString();
    QDir::setCurrent(before);
}

TEST_F(MainWindowCamera, CameraErrorDuringTheShowingStillClearsThePhotoArea)
{
    // The live view refused at the connection's own start: the camera stays connected.
    for (const char* fault : {"EdsSetPropertyData.0x501=0x2,1"}) {
        SCOPED_TRACE(fault);
        boxes.shown.clear();
        showWindow(QByteArray(kOneBody) + "[Faults]\n" + fault + "\n");
        ASSERT_TRUE(pumpUntil([&] { return !boxes.shown.empty(); }));
        EXPECT_TRUE(boxes.texts().join(QLatin1Char('|')).contains(QLatin1String("0x00000002")))
            << boxes.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(main->CameraSide().Camera().LiveViewRunning());
        // The photo area got its first layout and the status its text.
        EXPECT_EQ(main->Form().StatusText(1), QStringLiteral("Brak zdjęcia"));
        EXPECT_TRUE(main->PhotoArea().PhotoAreaReady);
        EXPECT_GT(main->Form().FotoView->width(), 100);
        EXPECT_GT(main->Form().FotoView->height(), 30);
        // The connect button tells the connection as it is.
        EXPECT_TRUE(form->RemoteProcessStarted);
        EXPECT_TRUE(main->Form().btnInitCamera->isChecked());
        TearDown();
    }
}

TEST_F(MainWindowCamera, ZarvLedShotWritesOneSixtiethBeforeTheRelease)
{
    startWindow("ZarvDevice=1\nZarvLEDDevice=1\nViewControl=1\n");
    startLiveView();
    EXPECT_TRUE(main->Form().pnlApertureControl->isVisibleTo(main.get()));
    EXPECT_EQ(main->Form().TrackBarAperture->minimum(), 15);
    EXPECT_EQ(main->Form().TrackBarAperture->maximum(), 23);
    EXPECT_FALSE(form->ComboBoxAv->isEnabled());
    EXPECT_FALSE(form->ComboBoxTv->isEnabled());
    EXPECT_FALSE(form->ComboBoxImageMode->isEnabled());
    // The live view's brightness runs on the light slider: 1 s for the stored item 16.
    EXPECT_EQ(main->Settings().LiveBrightnessIndex, 16);
    EXPECT_EQ(cameraTv(), TvToCode(RemoteFormatTVType(17)));
    EXPECT_TRUE(main->Form().TrackBarLight->toolTip().isEmpty());

    // A nearer subject: one aperture item up, the light one item brighter, both stored.
    const int aperture = main->Settings().ZarvApertureIndex;
    EXPECT_EQ(main->Form().TrackBarAperture->value(), aperture);
    main->Form().TrackBarAperture->setValue(aperture - 1);
    // With the live view on, the writes are camera jobs.
    ASSERT_TRUE(waitForCameraJobs());
    EXPECT_EQ(main->Settings().ZarvApertureIndex, aperture - 1);
    EXPECT_EQ(main->Settings().LiveBrightnessIndex, 17);
    EXPECT_EQ(main->Form().TrackBarLight->value(), 17);
    EXPECT_EQ(cameraWordOf(kEdsPropID_Av), AvToCode(RemoteFormatAVType(aperture)));
    EXPECT_EQ(cameraWordOf(kEdsPropID_Tv), TvToCode(RemoteFormatTVType(18)));
    EXPECT_EQ(main->Settings().ReadSettingInt(QStringLiteral("ZarvDeviceApertureIndex"), 0, false), aperture - 1);
    EXPECT_EQ(main->Settings().ReadSettingInt(QStringLiteral("CanonLiveBrightness"), 0, false), 17);

    ASSERT_TRUE(pumpUntil([&] { return main->Form().btnShoot->isEnabled(); }));
    main->Form().btnShoot->click();
    EXPECT_EQ(form->ComboBoxTv->currentText(), QStringLiteral("1/60"));
    // The shot's camera part is a camera job: the value is the body's once it has released.
    ASSERT_TRUE(pumpUntil([&] { return !calls("EdsSendCommand 0x0 ").empty(); }));
    EXPECT_EQ(cameraTv(), TvToCode(RemoteFormatTVType(35)));
    ASSERT_TRUE(pumpUntil([&] { return main->PhotoArea().PhotoReceived; }));
}

TEST_F(MainWindowCamera, SensorSavingStopsTheLiveViewAndOffersToRestartIt)
{
    startWindow("WakeUpInterval=300000\n");
    startLiveView();
    main->CameraSide().TimerWakeUpTimer();
    ASSERT_TRUE(waitForCameraJobs());  // the disconnection's
    EXPECT_FALSE(main->Form().BtnVideo->isChecked());
    EXPECT_FALSE(form->RemoteProcessStarted);
    EXPECT_FALSE(form->CameraConnected);
    EXPECT_FALSE(main->Form().btnInitCamera->isChecked());
    EXPECT_TRUE(main->Form().TimerWakeUp->isActive());
    EXPECT_EQ(main->Form().TimerWakeUp->interval(), 2000);
    EXPECT_TRUE(boxes.shown.empty());

    main->CameraSide().TimerWakeUpTimer();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("Program włączył tryb oszczędzania")));
    EXPECT_TRUE(pumpUntil([&] { return form->RemoteProcessStarted; }));
    EXPECT_TRUE(main->Form().BtnVideo->isChecked());
    EXPECT_TRUE(pumpUntil([&] { return main->CameraSide().Camera().LiveViewRunning(); }));
    EXPECT_EQ(main->Form().TimerWakeUp->interval(), 300000);
}

TEST_F(MainWindowCamera, ConnectToggleAndLensButtonsDriveTheCamera)
{
    startWindow();
    main->Form().btnInitCamera->click();  // pressed: connect, in camera jobs
    ASSERT_TRUE(pumpUntil([&] { return form->RemoteProcessStarted && !cameraJobRunning(); }));
    EXPECT_TRUE(main->Form().btnCameraControl->isEnabled());
    ASSERT_TRUE(waitForCameraJobs());
    main->Form().BtnVideo->click();
    ASSERT_TRUE(pumpUntil([&] { return main->CameraSide().Camera().LiveViewRunning(); }));
    ASSERT_TRUE(waitForCameraJobs());
    EXPECT_TRUE(main->Form().btnDalej->isEnabled());

    main->Form().btnInitCamera->click();  // released: live view off, a second, disconnect
    EXPECT_FALSE(main->CameraSide().Camera().LiveViewRunning());
    EXPECT_TRUE(form->RemoteProcessStarted) << "the disconnect comes a second later";
    EXPECT_TRUE(pumpUntil([&] { return !form->RemoteProcessStarted; }));
    EXPECT_FALSE(main->Form().btnDalej->isEnabled());
}

TEST_F(MainWindowCamera, LensButtonsDriveTheLensOnlyWhileEnabled)
{
    startWindow();
    main->resize(1280, 1024);
    main->Form().btnInitCamera->click();
    ASSERT_TRUE(pumpUntil([&] { return form->RemoteProcessStarted && !cameraJobRunning(); }));
    auto press = [&](QPushButton* button) {
        const QPointF at(button->width() / 6.0, button->height() / 2.0);
        QMouseEvent down(QEvent::MouseButtonPress, at, button->mapToGlobal(at), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(button, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, at, button->mapToGlobal(at), Qt::LeftButton,
                       Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(button, &up);
    };
    auto lensCalls = [&] {
        press(main->Form().btnDalej);
        press(main->Form().btnBlizej);
        return calls("EdsSendCommand 0x103");
    };
    struct Step {
        const char* what;
        bool liveView;
        size_t lensCalls;
    };
    for (const Step& step : {Step{"live view", true, 2}, Step{"live view ended", false, 0},
                             Step{"live view again", true, 2}, Step{"ended again", false, 0}}) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(waitForCameraJobs());
        if (main->Form().BtnVideo->isChecked() != step.liveView)
            main->Form().BtnVideo->click();
        ASSERT_TRUE(pumpUntil([&] { return main->CameraSide().Camera().LiveViewRunning() == step.liveView; }));
        ASSERT_TRUE(waitForCameraJobs());
        EXPECT_EQ(main->Form().btnDalej->isEnabled(), step.liveView);
        EXPECT_EQ(main->Form().btnBlizej->isEnabled(), step.liveView);
        clearLog();
        EXPECT_EQ(lensCalls().size(), step.lensCalls);
    }
}

// The camera refuses the live view's start, at the window's showing or when the operator presses
// the live-view button again: the error is told, and the window is as without live view, so
// the next shot is one click away.
TEST_F(MainWindowCamera, RefusedLiveViewStartLeavesTheWindowReadyToShoot)
{
    const struct {
        const char* when;
        const char* fault;  // the live-view mode write, refused after so many good ones
        bool pressAgain;
    } cases[] = {
        {"at the showing", "0x2,1,2", false},
        {"at the operator's press", "0x2,2,4", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        boxes.shown.clear();
        pauses.clear();
        showWindow(QByteArray(kOneBody) + "[Faults]\nEdsSetPropertyData.0x501=" + c.fault + "\n");
        if (c.pressAgain) {
            ASSERT_TRUE(pumpUntil([&] { return main->CameraSide().Camera().LiveViewRunning(); }));
            test::clickOn(main->Form().BtnVideo);  // released
            ASSERT_FALSE(main->CameraSide().Camera().LiveViewRunning());
            test::clickOn(main->Form().BtnVideo);  // pressed: refused
        }
        ASSERT_TRUE(pumpUntil([&] { return !boxes.shown.empty(); }));
        EXPECT_TRUE(boxes.texts().join(QLatin1Char('|')).contains(QLatin1String("0x00000002")))
            << boxes.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(main->CameraSide().Camera().LiveViewRunning());
        EXPECT_FALSE(main->Form().BtnVideo->isChecked());
        ASSERT_TRUE(main->Form().btnShoot->isEnabled());
        EXPECT_FALSE(main->Form().btnDalej->isEnabled());
        EXPECT_FALSE(main->Form().btnBlizej->isEnabled());
        EXPECT_FALSE(main->Form().Image->isVisible());
        EXPECT_EQ(main->Form().StatusText(1).toStdString(), "Brak zdjęcia");

        ASSERT_TRUE(waitForCameraJobs());
        test::clickOn(main->Form().btnShoot);
        EXPECT_TRUE(pumpUntil([&] { return main->PhotoArea().PhotoReceived; }, 20000))
            << boxes.texts().join(QLatin1Char('|')).toStdString() << " jobs " << cameraJobRunning() << " ready " << main->CameraSide().CameraReady << " shootEnabled " << main->Form().btnShoot->isEnabled() << " started " << form->RemoteProcessStarted
            << " toReceive " << form->PicturesToReceive << " log " << [&] { auto l = log(); std::string out; for (size_t i = l.size() > 40 ? l.size() - 40 : 0; i < l.size(); ++i) out += l[i] + "\n"; return out; }();
        TearDown();
    }
}

// The status line and the progress bar follow what they report: a camera connected again by
// the connect button, without the live view, leaves no live-view text; a shot the camera refuses
// leaves no full bar from the shot before.
TEST_F(MainWindowCamera, StatusAndProgressFollowTheCameraAfterAReconnectAndAFailedShot)
{
    showWindow(QByteArray(kOneBody) + "[Faults]\nEdsSendCommand.0x0=0x2,1,1\n");
    ASSERT_TRUE(pumpUntil([&] { return main->CameraSide().Camera().LiveViewRunning(); }));
    ASSERT_TRUE(pumpUntil([&] { return main->Form().StatusText(1).startsWith(QStringLiteral("Podgląd ")); }));
    // A first shot fills the bar.
    ASSERT_TRUE(pumpUntil([&] { return main->Form().btnShoot->isEnabled(); }));
    test::clickOn(main->Form().btnShoot);
    ASSERT_TRUE(pumpUntil([&] { return main->PhotoArea().PhotoReceived; }, 20000));
    ASSERT_TRUE(waitForCameraJobs());
    EXPECT_EQ(main->Form().ProgressBar->value(), 100);
    // The next one the camera refuses.
    if (!main->Form().btnCameraControl->isChecked())
        test::clickOn(main->Form().btnCameraControl);
    ASSERT_TRUE(pumpUntil([&] { return main->Form().btnShoot->isEnabled(); }));
    boxes.shown.clear();
    test::clickOn(main->Form().btnShoot);
    ASSERT_TRUE(pumpUntil([&] { return !boxes.shown.empty(); }));
    ASSERT_TRUE(waitForCameraJobs());
    EXPECT_EQ(main->Form().ProgressBar->value(), 0) << "the bar shows no download";

    // Disconnected and connected again by the connect button: frames come, the live view is off.
    test::clickOn(main->Form().btnInitCamera);
    ASSERT_TRUE(pumpUntil([&] { return !form->RemoteProcessStarted; }));
    ASSERT_TRUE(waitForCameraJobs());
    main->Form().Image->setPicture(QImage());
    test::clickOn(main->Form().btnInitCamera);
    ASSERT_TRUE(pumpUntil([&] { return form->RemoteProcessStarted; }));
    ASSERT_TRUE(pumpUntil([&] { return !main->Form().Image->Picture().isNull(); }));
    letTheLoopTurn();
    EXPECT_FALSE(main->Form().BtnVideo->isChecked());
    EXPECT_FALSE(main->Form().StatusText(1).startsWith(QStringLiteral("Podgląd"))) << main->Form().StatusText(1).toStdString();
}

}  // namespace
}  // namespace vimago::test
