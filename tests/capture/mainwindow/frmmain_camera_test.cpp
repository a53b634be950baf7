// The main window's camera controls offscreen, with the real remote-control window on the
// simulated camera.
#include "camera/binding/camdefines.h"
#include "camera/component/camremote.h"
#include "camera/binding/cameralibrary.h"
#include "camera/binding/edsdk.h"
#include "camera/remotewindow/formremote.h"
#include "capture/mainwindow/camerarules.h"
#include "capture/mainwindow/frmmain.h"
#include "capture/mainwindow/frmmain_camera.h"
#include "capture/dialogs/photobrowser.h"
#include "capture/widgets/sizerect.h"
#include "capture/widgets/imagebox.h"
#include "capture/mainwindow/camerasession.h"
#include "platform/messages.h"
#include "picture/jpegcodec.h"
#include "tests/camera/component/componenttest.h"
#include "tests/capture/mainwindow/remotewindowtest.h"
#include "tests/support/testsupport.h"
#include "tests/support/windowpointer.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include <chrono>
#include <thread>
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>

namespace vimago::test {
namespace {

// Paint events anywhere in the application while a flag holds.
class PaintsWhile : public QObject {
public:
    explicit PaintsWhile(const std::atomic<bool>& on) : m_on(on) { qApp->installEventFilter(this); }
    ~PaintsWhile() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_on.load())
            ++count;
        return false;
    }

private:
    const std::atomic<bool>& m_on;
};

class MainWindowCamera : public CameraSession {
protected:
    static constexpr const char* kOneBody =
        "[Simulator]\nCameras=1\nTransferDelay=0\nDownloadChunk=4096\n"
        "LiveViewWidth=320\nLiveViewHeight=208\n"
        "[Camera1]\nDescription=Canon EOS 1100D\nSubType=1\n";

    void startWindow(const QByteArray& settings = QByteArray(), const QByteArray& script = kOneBody)
    {
        // The test's own keys first: the first of two equal keys counts.
        folder.write(QStringLiteral("vimago.ini"),
                     "[Ustawienia]\n" + settings
                         + "IsCamera=2\nOnlineView=2\nZarvDevice=0\nOtherFlash=0\n"
                           "CanonInitSettings=0\nDaneTeleAdresowe=Studio\nPathFoto="
                         + QFile::encodeName(folder.file(QStringLiteral("photos/"))) + "\n");
        // The data module's cipher needs the installation's key text.
        folder.write(QStringLiteral("installation.ini"),
                     readFile(sourceDataFile(QStringLiteral("installation.ini"))));
        start(script);
        main = std::make_unique<TfrmMain>();
        realPause = main->CameraSide().CameraPause;
        main->CameraSide().CameraPause = [this](int ms) { pauses.push_back(ms); };
        WindowServicesSetup setup;
        form = std::make_unique<TFormRemote>(nullptr, nullptr, setup);
        form->CamRemote->Session().SetWaitFunction([](int) {});
        form->CheckBoxProbeRemoteParameters->setChecked(false);
        main->CameraSide().SetFormRemote(form.get());
    }

    void TearDown() override
    {
        vimago::test::closeRemoteAndMain(form, main);
        CameraSession::TearDown();
    }

    // The window shown as the program shows it, which connects and starts the live view.
    void startShownWindow()
    {
        showWindow();
        ASSERT_TRUE(pumpUntil([&] { return main->CameraSide().Camera().LiveViewRunning(); }));
    }
    void showWindow(const QByteArray& script = kOneBody)
    {
        for (const char* name : {"Polish.ini", "VimagoPrintoutsPL.xml", "Podstawowy.wmf"})
            folder.write(QString::fromLatin1(name), readFile(sourceDataFile(QString::fromLatin1(name))));
        startWindow("Language=Polish.ini\n", script);
        // Not maximised: the test screen is smaller than the window the tests lay out, and the
        // clicks go where the window system has the window.
        main->setWindowState(Qt::WindowNoState);
        main->resize(1280, 1024);
        main->show();
    }

    // The connection at the program's start and the live view the window then starts.
    void startLiveView()
    {
        ASSERT_TRUE(main->CameraSide().InitCamera(true));
        main->Form().BtnVideo->setChecked(true);
        main->CameraSide().BtnVideoClick();
        ASSERT_TRUE(main->CameraSide().Camera().LiveViewRunning());
    }

    uint32_t cameraWordOf(EdsPropertyID id)
    {
        uint32_t v = 0;
        EXPECT_EQ(eds().EdsGetPropertyData(form->CamRemote->Session().Camera(), id, 0, 4, &v), 0u);
        return v;
    }
    uint32_t cameraTv() { return cameraWordOf(kEdsPropID_Tv); }

    // Steps run from inside the window's wait for a download the camera holds, each once its
    // condition holds and the one before it has run; the download then goes on.
    using Step = std::pair<std::function<bool()>, std::function<void()>>;
    void duringHeldDownload(std::vector<Step> steps)
    {
        auto* look = new QTimer(main.get());
        look->setInterval(1);
        auto next = std::make_shared<size_t>(0);
        auto busy = std::make_shared<bool>(false);
        QObject::connect(look, &QTimer::timeout, look, [this, look, steps, next, busy] {
            if (*busy || heldDownloads() == 0)
                return;
            *busy = true;
            while (*next < steps.size() && steps[*next].first())
                steps[(*next)++].second();
            *busy = false;
            if (*next == steps.size()) {
                look->stop();
                holdDownloads(-1);
            }
        });
        look->start();
    }
    // Modal windows that come up (Help, a message) are counted and closed.
    void closeModals()
    {
        auto* look = new QTimer(main.get());
        look->setInterval(1);
        QObject::connect(look, &QTimer::timeout, look, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                modals.push_back(QString::fromLatin1(modal->metaObject()->className()));
                modal->close();
            }
        });
        look->start();
    }
    // A point of a control of the main window, in the window's own coordinates.
    QPoint windowPoint(const QWidget* w) const { return w->mapTo(main.get(), w->rect().center()); }
    // Once the event loop has turned after what came before.
    void letTheLoopTurn()
    {
        bool turned = false;
        QTimer::singleShot(0, main.get(), [&] { turned = true; });
        ASSERT_TRUE(pumpUntil([&] { return turned; }));
    }
    std::vector<std::string> callsSince(const std::string& first)
    {
        const std::vector<std::string> all = log();
        const auto from = std::find_if(all.begin(), all.end(),
                                       [&](const std::string& l) { return l.rfind(first, 0) == 0; });
        return std::vector<std::string>(from, all.end());
    }

    ConfigHome config;
    RecordingMessages boxes;
    std::vector<QString> modals;
    ScopedMessageService service{&boxes};
    std::unique_ptr<TfrmMain> main;
    std::unique_ptr<TFormRemote> form;
    std::vector<int> pauses;
    // The window's own pause, as the program has it.
    std::function<void(int)> realPause;
    // The pause after a shot as the program makes it, the others skipped; `inPause` is set while
    // it lasts, which is until `over` holds as well (on the pause's own thread).
    std::atomic<bool> inPause{false};
    std::atomic<int> shotPauses{0};
    void realShotPause(std::function<bool()> over = {})
    {
        main->CameraSide().CameraPause = [this, over](int ms) {
            if (ms != TMainCamera::kAfterShotPauseMs)
                return;
            inPause = true;
            realPause(ms);
            for (int i = 0; over && i < 20000 && !over(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            inPause = false;
            ++shotPauses;
        };
    }
};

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

TEST_F(MainWindowCamera, ShotFromTheShootButtonArrivesAsTheNewPhoto)
{
    startShownWindow();
    ASSERT_TRUE(pumpUntil([&] { return main->Form().btnShoot->isEnabled(); }));
    main->Form().ProgressBar->setValue(0);
    test::clickOn(main->Form().btnShoot);
    EXPECT_EQ(form->EditPCDirectory->text(), main->Settings().PhotoFolder);
    EXPECT_FALSE(main->Form().BtnVideo->isChecked());
    EXPECT_FALSE(main->CameraSide().Camera().LiveViewRunning());
    EXPECT_EQ(std::count(pauses.begin(), pauses.end(), 600), 1);
    EXPECT_TRUE(main->Form().btnShoot->isEnabled());

    // The download fills "G7.jpg", its 100 % hands the photo on and ends the wait pointer.
    ASSERT_TRUE(pumpUntil([&] { return main->PhotoArea().PhotoReceived; }));
    EXPECT_EQ(main->Form().ProgressBar->value(), 100);
    const QString g7 = folder.file(QStringLiteral("G7.jpg"));
    EXPECT_EQ(readFile(g7), readFile(folder.file(QStringLiteral("SimPhoto.jpg"))));
    EXPECT_TRUE(QFileInfo(main->Photo().File()).absoluteFilePath().startsWith(
        QDir(folder.file(QStringLiteral("photos"))).absolutePath()));
    EXPECT_FALSE(main->Form().Foto->Picture().isNull());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The camera's own shutter while the selection view is open on a sample: the shot ends the
// view, and the sheet written next holds the shot, not the sample the view was made on.
TEST_F(MainWindowCamera, ShotArrivingDuringAViewEndsIt)
{
    QImage sample(600, 800, QImage::Format_BGR888);
    sample.fill(QColor(220, 30, 30));
    ASSERT_TRUE(sample.save(folder.file(QStringLiteral("P_paszport.bmp")), "BMP"));
    QImage shot(1200, 800, QImage::Format_BGR888);
    shot.fill(QColor(30, 40, 220));
    JpegEncodeOptions options;
    options.quality = 95;
    encodeJpegFile(shot, folder.file(QStringLiteral("SimPhoto.jpg")), options);
    startShownWindow();
    ASSERT_TRUE(pumpUntil([&] { return main->Form().btnShoot->isEnabled(); }));

    main->Form().Zdjcietestowe1->trigger();
    main->Form().btnSelection->click();
    ASSERT_EQ(main->Photo().View(), TPhotoView::Selection);
    ASSERT_EQ(inject(kEdsObjectEvent_DirItemRequestTransfer, 0), 0u);
    ASSERT_TRUE(pumpUntil([&] { return main->PhotoArea().PhotoReceived; }, 20000));
    EXPECT_EQ(main->Photo().View(), TPhotoView::Normal);
    EXPECT_FALSE(main->Form().btnSelection->isChecked());
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("_WorkingBitmap.bmp"))));

    const int index = main->Form().cbPrintouts->findText(QStringLiteral("Plik BMP 35x45 (2x2) 300 dpi"));
    ASSERT_GE(index, 0);
    main->Form().cbPrintouts->setCurrentIndex(index);
    main->Form().btnZatwierdz->click();
    const QStringList sheets = QDir(folder.file(QStringLiteral("photos")))
                                   .entryList({QStringLiteral("FSET_*.bmp")}, QDir::Files);
    ASSERT_EQ(sheets.size(), 1) << main->Form().StatusText(1).toStdString();
    const QImage sheet =
        QImage(folder.file(QStringLiteral("photos/") + sheets[0])).convertToFormat(QImage::Format_RGB32);
    int red = 0, blue = 0;
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x) {
            const QColor c = sheet.pixelColor(x, y);
            red += c.red() > 180 && c.green() < 80 && c.blue() < 80;
            blue += c.blue() > 180 && c.red() < 80 && c.green() < 80;
        }
    EXPECT_EQ(red, 0);
    EXPECT_GT(blue, 0);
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
    EXPECT_EQ(cameraTv(), TvToCode(RemoteFormatTVType(35)));
    ASSERT_TRUE(pumpUntil([&] { return main->PhotoArea().PhotoReceived; }));
}

TEST_F(MainWindowCamera, SensorSavingStopsTheLiveViewAndOffersToRestartIt)
{
    startWindow("WakeUpInterval=300000\n");
    startLiveView();
    main->CameraSide().TimerWakeUpTimer();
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
    EXPECT_TRUE(form->RemoteProcessStarted);
    EXPECT_TRUE(main->Form().BtnVideo->isChecked());
    EXPECT_TRUE(main->CameraSide().Camera().LiveViewRunning());
    EXPECT_EQ(main->Form().TimerWakeUp->interval(), 300000);
}

TEST_F(MainWindowCamera, ConnectToggleAndLensButtonsDriveTheCamera)
{
    startWindow();
    main->Form().btnInitCamera->click();  // pressed: connect
    EXPECT_TRUE(form->RemoteProcessStarted);
    EXPECT_TRUE(main->Form().btnCameraControl->isEnabled());
    main->Form().BtnVideo->click();
    ASSERT_TRUE(main->CameraSide().Camera().LiveViewRunning());
    EXPECT_TRUE(main->Form().btnDalej->isEnabled());

    main->Form().btnInitCamera->click();  // released: live view off, a second, disconnect
    EXPECT_FALSE(main->CameraSide().Camera().LiveViewRunning());
    EXPECT_FALSE(form->RemoteProcessStarted);
    EXPECT_EQ(std::count(pauses.begin(), pauses.end(), 1000), 1);
    EXPECT_FALSE(main->Form().btnDalej->isEnabled());
}

TEST_F(MainWindowCamera, LensButtonsDriveTheLensOnlyWhileEnabled)
{
    startWindow();
    main->resize(1280, 1024);
    main->Form().btnInitCamera->click();
    ASSERT_TRUE(form->RemoteProcessStarted);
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
        if (main->Form().BtnVideo->isChecked() != step.liveView)
            main->Form().BtnVideo->click();
        ASSERT_EQ(main->CameraSide().Camera().LiveViewRunning(), step.liveView);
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

        test::clickOn(main->Form().btnShoot);
        EXPECT_TRUE(pumpUntil([&] { return main->PhotoArea().PhotoReceived; }, 20000));
        TearDown();
    }
}

// The face the live view found places the face frame on the photo of that shot, and on no
// other: not on a sample, nor on a later shot taken without the live view.
TEST_F(MainWindowCamera, FaceFrameGoesOnTheFaceOnlyOnThePhotoItWasFoundOn)
{
    folder.write(QStringLiteral("P_paszport.bmp"), readFile(sourceDataFile(QStringLiteral("P_paszport.bmp"))));
    startShownWindow();
    // The face comes with a live frame of its own; the shot takes the one shown at its release.
    ASSERT_TRUE(pumpUntil([&] {
        return main->Form().btnShoot->isEnabled() && main->CameraSide().CameraFaceRect.Left > 0;
    }));
    const TFaceRect face = main->CameraSide().CameraFaceRect;
    const auto onFace = [&]() -> ::testing::AssertionResult {
        const auto frame = FaceFrameFromCamera({face.Left, face.Top, face.Right, face.Bottom},
                                               main->Form().FotoView->geometry(),
                                               main->Engine().Canvas()->GetAspectWidth(),
                                               main->Engine().Canvas()->GetAspectHeight());
        if (!frame)
            return ::testing::AssertionFailure() << "no face";
        // The frame rule keeps the frame whole on the photo, to the printout's proportion in
        // whole pixels: the face's frame, moved onto the photo where it sticks out.
        const QRect view = main->Form().FotoView->geometry();
        const QRect placed = main->Form().sr->geometry();
        const int left = std::clamp(frame->left(), view.left(), view.right() + 1 - placed.width());
        const int top = std::clamp(frame->top(), view.top(), view.bottom() + 1 - placed.height());
        // Within a hundredth of the view: the face is known in thousandths of the live image,
        // and the frame's edges are 1.6 face widths apart.
        const int nearX = std::max(2, view.width() / 100);
        const int near = std::max(2, view.height() / 100);
        // Centred on the face: the frame rule run after the placement keeps its centre.
        if (std::abs((placed.left() + placed.width() / 2) - (left + frame->width() / 2)) <= nearX
            && std::abs(placed.top() - top) <= near
            && std::abs(placed.width() - frame->width()) <= near
            && std::abs(placed.height() - frame->height()) <= near)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "frame " << placed.x() << "," << placed.y() << " " << placed.width() << "x"
               << placed.height() << ", on the face " << left << "," << top << " "
               << frame->width() << "x" << frame->height();
    };
    test::clickOn(main->Form().btnShoot);
    ASSERT_TRUE(pumpUntil([&] { return main->PhotoArea().PhotoReceived; }));
    EXPECT_TRUE(onFace());
    const QString shot = main->Photo().File();

    main->Form().Zdjcietestowe1->trigger();
    ASSERT_EQ(main->Photo().File().toStdString(), "P_paszport.bmp");
    EXPECT_FALSE(onFace());

    test::clickOn(main->Form().btnCameraControl);
    ASSERT_FALSE(main->CameraSide().Camera().LiveViewRunning());
    test::clickOn(main->Form().btnShoot);
    ASSERT_TRUE(pumpUntil([&] { return main->PhotoArea().PhotoReceived && main->Photo().File() != shot
                                       && main->Photo().File() != QStringLiteral("P_paszport.bmp"); }));
    EXPECT_FALSE(onFace());
}

// A browser picture taken over while the camera is connected: the status bar tells its size.
TEST_F(MainWindowCamera, BrowserPictureWithTheCameraConnectedShowsItsSize)
{
    folder.write(QStringLiteral("FExifTest.jpg"), readFile(sourceDataFile(QStringLiteral("FExifTest.jpg"))));
    startShownWindow();
    test::clickOn(main->Form().btnPhotoPrepare);
    ASSERT_FALSE(main->CameraSide().Camera().LiveViewRunning());
    whenModal<TfrmReadImage>([&](TfrmReadImage& browser) {
        ASSERT_TRUE(browser.SelectFile(folder.file(QStringLiteral("FExifTest.jpg"))));
        test::clickOn(browser.btnReadFile);
    });
    test::clickOn(main->Form().btnReadFile);
    ASSERT_EQ(main->Photo().File().toStdString(), "Plik");
    const QSize size = main->Form().FotoView->Picture().size();
    EXPECT_EQ(main->Form().StatusText(1).toStdString(),
              QStringLiteral("Zdjęcie %1x%2 pikseli").arg(size.width()).arg(size.height()).toStdString());
    EXPECT_TRUE(form->RemoteProcessStarted);
}

// What the operator types or clicks while a picture downloads is not kept for later: the keys
// that would click the focused shoot button or open Help, and a click on the shoot button,
// change nothing once the photo is there.
TEST_F(MainWindowCamera, KeysAndClicksDuringADownloadChangeNothingAfterIt)
{
    startShownWindow();
    ASSERT_TRUE(pumpUntil([&] { return main->Form().btnShoot->isEnabled(); }));
    QWindow* window = main->windowHandle();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(main->Form().SpeedButton1->isVisible());
    folder.write(QStringLiteral("pomocvm.rtf"), readFile(sourceDataFile(QStringLiteral("pomocvm.rtf"))));
    closeModals();
    clearLog();
    holdDownloads(0);
    // The camera's own button during the live view: the shoot button stays enabled meanwhile.
    ASSERT_EQ(inject(kEdsObjectEvent_DirItemRequestTransfer, 0), 0u);
    bool shootEnabled = false;
    duringHeldDownload({{[] { return true; },
                         [&] {
                             shootEnabled = main->Form().btnShoot->isEnabled();
                             // The keys on the focused shoot button, then on the focused Help.
                             for (QWidget* focused : {static_cast<QWidget*>(main->Form().btnShoot),
                                                      static_cast<QWidget*>(main->Form().SpeedButton1)}) {
                                 focused->setFocus();
                                 QTest::keyClick(window, Qt::Key_Space);
                                 QTest::keyClick(window, Qt::Key_Return);
                                 QTest::keyClick(window, Qt::Key_Enter);
                             }
                             QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                                               windowPoint(main->Form().btnShoot));
                         }}});
    ASSERT_TRUE(pumpUntil([&] { return main->PhotoArea().PhotoReceived; }, 20000));
    letTheLoopTurn();
    ASSERT_TRUE(pumpUntil([&] {
        return form->PicturesToReceive == 0 && form->CamRemote->QueuedEventCount() == 0;
    }));
    letTheLoopTurn();
    EXPECT_TRUE(shootEnabled);
    EXPECT_TRUE(calls("EdsSendCommand 0x0 ").empty()) << "no second shot";
    EXPECT_EQ(calls("EdsDownload ").size(), 1u);
    EXPECT_TRUE(modals.empty()) << modals.front().toStdString();
    EXPECT_TRUE(boxes.shown.empty()) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(readFile(folder.file(QStringLiteral("G7.jpg"))),
              readFile(folder.file(QStringLiteral("SimPhoto.jpg"))));
    // The keys and clicks after the download count as ever: Help, the camera's panel, a shot.
    main->Form().SpeedButton1->setFocus();
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_EQ(modals, std::vector<QString>{QStringLiteral("vimago::TfrmHelp")});
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, windowPoint(main->Form().btnCameraControl));
    ASSERT_TRUE(main->Form().btnShoot->isVisible());
    ASSERT_TRUE(pumpUntil([&] { return main->Form().btnShoot->isEnabled(); }));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, windowPoint(main->Form().btnShoot));
    EXPECT_EQ(calls("EdsSendCommand 0x0 ").size(), 1u);
    EXPECT_TRUE(pumpUntil([&] { return calls("EdsDownload ").size() == 2; }, 20000));
}

// The inactivity timer running out while a picture downloads (released with the camera's own
// button during the live view): the session stays whole until the photo is there.
TEST_F(MainWindowCamera, InactivityDuringADownloadWaitsForItsEnd)
{
    startShownWindow();
    ASSERT_TRUE(pumpUntil([&] { return main->Form().btnShoot->isEnabled(); }));
    QTimer* inactivity = main->Form().TimerWakeUp;
    ASSERT_TRUE(inactivity->isActive());
    int ticks = 0;
    QObject::connect(inactivity, &QTimer::timeout, main.get(), [&] { ++ticks; });
    clearLog();
    holdDownloads(0);
    ASSERT_EQ(inject(kEdsObjectEvent_DirItemRequestTransfer, 0), 0u);
    bool wholeDuring = false;
    duringHeldDownload({{[] { return true; }, [&] { inactivity->start(1); }},  // the operator's time is up
                        {[&] { return ticks > 0; },
                         [&] { wholeDuring = form->RemoteProcessStarted && calls("EdsCloseSession").empty(); }}});
    ASSERT_TRUE(pumpUntil([&] { return main->PhotoArea().PhotoReceived; }, 20000));
    EXPECT_TRUE(wholeDuring);
    EXPECT_EQ(readFile(folder.file(QStringLiteral("G7.jpg"))),
              readFile(folder.file(QStringLiteral("SimPhoto.jpg"))));
    // The session whole through the download and the photo's hand-over.
    EXPECT_TRUE(calls("EdsCloseSession").empty());
    EXPECT_TRUE(calls("EdsTerminateSDK").empty());
    const std::vector<std::string> after = callsSince("EdsDownload ");
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.front().substr(after.front().size() - 10), "0x00000000") << after.front();
    EXPECT_FALSE(calls("EdsDownloadComplete").empty());
    // The photo's panel ends the live view, and with it the inactivity count: the camera stays
    // connected, ready for the next shot.
    ASSERT_TRUE(pumpUntil([&] { return !inactivity->isActive(); }, 20000));
    EXPECT_FALSE(main->CameraSide().Camera().LiveViewRunning());
    EXPECT_FALSE(main->Form().Foto->Picture().isNull());
    EXPECT_TRUE(form->RemoteProcessStarted);
    EXPECT_TRUE(main->Form().btnInitCamera->isChecked());
    EXPECT_TRUE(calls("EdsCloseSession").empty());
}

// The 100 % report may reach the window before the download call has returned: the wait
// pointer stays until the photo is shown.
TEST_F(MainWindowCamera, WaitPointerStaysUntilThePhotoIsShown)
{
    startShownWindow();
    ASSERT_TRUE(pumpUntil([&] { return main->Form().btnShoot->isEnabled(); }));
    main->Form().ProgressBar->setValue(0);
    holdDownloads(100);
    bool waitingAtFull = false;
    bool shownAtFull = true;
    duringHeldDownload({{[&] { return main->Form().ProgressBar->value() == 100; }, [&] {
                             const QCursor* c = QGuiApplication::overrideCursor();
                             waitingAtFull = c && c->shape() == Qt::WaitCursor;
                             shownAtFull = main->PhotoArea().PhotoReceived;
                         }}});
    QTest::mouseClick(main->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      windowPoint(main->Form().btnShoot));
    ASSERT_TRUE(pumpUntil([&] { return main->PhotoArea().PhotoReceived; }, 20000));
    EXPECT_TRUE(waitingAtFull);
    EXPECT_FALSE(shownAtFull);
    EXPECT_FALSE(main->Form().Foto->Picture().isNull());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The pause after the release is the camera's, not the window's: the window paints and its
// timers run meanwhile, and nothing talks to the camera until the pause is over.
TEST_F(MainWindowCamera, WindowTurnsThroughThePauseAfterTheShot)
{
    startShownWindow();
    ASSERT_TRUE(pumpUntil([&] { return main->Form().btnShoot->isEnabled(); }));
    realShotPause();
    // The program's calls from the release on; the camera's own events are logged too.
    const auto callsSinceRelease = [&] {
        std::vector<std::string> made;
        for (const std::string& c : callsSince("EdsSendCommand 0x0 "))
            if (c.rfind("Eds", 0) == 0)
                made.push_back(c);
        return made;
    };
    int ticks = 0;
    std::vector<std::string> callsInPause;
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, main.get(), [&] {
        if (!inPause)
            return;
        if (ticks++ == 0)
            main->update();  // to be painted while the pause lasts
        callsInPause = callsSinceRelease();
    });
    PaintsWhile paints(inPause);
    tick.start();
    clearLog();
    test::clickOn(main->Form().btnShoot);
    tick.stop();
    EXPECT_EQ(shotPauses.load(), 1);
    EXPECT_GE(ticks, 3) << "the window's timer waited for the pause";
    EXPECT_GE(paints.count, 1) << "the window did not paint during the pause";
    // During the pause the release was the camera's last call: the live view's end and the
    // download come after it.
    ASSERT_FALSE(callsInPause.empty());
    std::string seen;
    for (const std::string& c : callsInPause)
        seen += c + " | ";
    EXPECT_EQ(callsInPause.size(), 1u) << seen;
    EXPECT_GT(callsSinceRelease().size(), callsInPause.size());
    ASSERT_TRUE(pumpUntil([&] { return main->PhotoArea().PhotoReceived; }, 20000));
    EXPECT_FALSE(main->CameraSide().Camera().LiveViewRunning());
    EXPECT_EQ(calls("EdsDownload ").size(), 1u);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// A picture the camera announces during the pause after the release is fetched as soon as the
// pause is over: with the remote window's receive timer stopped, the shot still arrives.
TEST_F(MainWindowCamera, PictureAnnouncedDuringThePauseIsFetchedWhenItEnds)
{
    startShownWindow();
    ASSERT_TRUE(pumpUntil([&] { return main->Form().btnShoot->isEnabled(); }));
    // On a busy machine the announcement's tick may come late: the pause lasts until then.
    std::atomic<bool> announced{false};
    realShotPause([&] { return announced.load(); });
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, main.get(), [&] {
        if (inPause && form->PicturesToReceive > 0)
            announced = true;
    });
    watch.start();
    form->TimerReceivePictures->stop();
    clearLog();
    test::clickOn(main->Form().btnShoot);
    watch.stop();
    EXPECT_TRUE(announced.load());
    EXPECT_TRUE(pumpUntil([&] { return main->PhotoArea().PhotoReceived; }, 20000))
        << "the picture waited for the receive timer";
    EXPECT_EQ(calls("EdsDownload ").size(), 1u);
}

// What the operator types or clicks while the window waits for the camera after the release,
// or while a large photo is decoded, is dropped as during the download; the window's timer
// runs meanwhile.
TEST_F(MainWindowCamera, KeysAndClicksDuringThePauseAndTheDecodeChangeNothingAfterThem)
{
    QImage shot(4000, 3000, QImage::Format_RGB888);
    for (int y = 0; y < shot.height(); ++y) {
        uchar* line = shot.scanLine(y);
        for (int x = 0; x < shot.width(); ++x) {
            line[3 * x] = uchar(x * 255 / shot.width());
            line[3 * x + 1] = uchar(y * 255 / shot.height());
            line[3 * x + 2] = uchar((x + y) & 0xff);
        }
    }
    JpegEncodeOptions options;
    options.quality = 95;
    encodeJpegFile(shot, folder.file(QStringLiteral("SimPhoto.jpg")), options);
    QByteArray script = kOneBody;
    script.replace("DownloadChunk=4096", "DownloadChunk=262144");
    showWindow(script);
    ASSERT_TRUE(pumpUntil([&] { return main->CameraSide().Camera().LiveViewRunning(); }));
    ASSERT_TRUE(pumpUntil([&] { return main->Form().btnShoot->isEnabled(); }));
    QWindow* window = main->windowHandle();
    ASSERT_NE(window, nullptr);
    folder.write(QStringLiteral("pomocvm.rtf"), readFile(sourceDataFile(QStringLiteral("pomocvm.rtf"))));
    closeModals();

    realShotPause();
    const QString photos = folder.file(QStringLiteral("photos"));
    const auto photoStored = [&] {
        return QDirIterator(photos, {QStringLiteral("F*.jpg")}, QDir::Files, QDirIterator::Subdirectories)
            .hasNext();
    };
    struct Phase {
        const char* name;
        std::function<bool()> holds;
        int ticks = 0;
    };
    std::vector<Phase> phases = {
        {"the pause after the release", [&] { return inPause.load(); }},
        {"the decode of the photo", [&] { return photoStored() && !main->PhotoArea().PhotoReceived; }},
    };
    const auto operatorInput = [&] {
        // Help by its key and by a click, and a click on the shoot button.
        main->Form().SpeedButton1->setFocus();
        QTest::keyClick(window, Qt::Key_Space);
        QTest::keyClick(window, Qt::Key_Return);
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, windowPoint(main->Form().SpeedButton1));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, windowPoint(main->Form().btnShoot));
    };
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, main.get(), [&] {
        for (Phase& phase : phases)
            if (phase.holds() && phase.ticks++ == 0)
                operatorInput();
    });
    tick.start();
    clearLog();
    test::clickOn(main->Form().btnShoot);
    ASSERT_TRUE(pumpUntil([&] { return main->PhotoArea().PhotoReceived; }, 30000));
    tick.stop();
    letTheLoopTurn();
    ASSERT_TRUE(pumpUntil([&] {
        return form->PicturesToReceive == 0 && form->CamRemote->QueuedEventCount() == 0;
    }));
    letTheLoopTurn();
    for (const Phase& phase : phases)
        EXPECT_GE(phase.ticks, 2) << "the window's timer waited for " << phase.name;
    EXPECT_EQ(calls("EdsSendCommand 0x0 ").size(), 1u) << "no second shot";
    EXPECT_EQ(calls("EdsDownload ").size(), 1u);
    EXPECT_TRUE(modals.empty()) << modals.front().toStdString();
    EXPECT_EQ(main->Form().Foto->Picture().size(), shot.size());
    // Afterwards the keys count as ever.
    main->Form().SpeedButton1->setFocus();
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_EQ(modals, std::vector<QString>{QStringLiteral("vimago::TfrmHelp")});
}

}  // namespace
}  // namespace vimago::test
