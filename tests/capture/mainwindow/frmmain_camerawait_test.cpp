// The main window while it waits for the simulated camera, during a download, the pause after
// the release and the photo's decode: what the operator does meanwhile, the window's turns.
#include "tests/capture/mainwindow/frmmaincameratest.h"

#include "capture/mainwindow/camerasession.h"
#include "capture/mainwindow/frmmain_camera.h"
#include "capture/widgets/imagebox.h"
#include "picture/jpegcodec.h"
#include "tests/support/windowpointer.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <QtTest/QTest>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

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
    // The camera's own button during the live view: the shoot button is off while the picture
    // downloads, the rest of the window takes keys and clicks (Help opens).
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
    EXPECT_FALSE(shootEnabled);
    EXPECT_TRUE(calls("EdsSendCommand 0x0 ").empty()) << "no second shot";
    EXPECT_EQ(calls("EdsDownload ").size(), 1u);
    EXPECT_FALSE(modals.empty()) << "Help did not open during the download";
    modals.clear();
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
    // The release is a camera job of its own.
    EXPECT_TRUE(pumpUntil([&] { return calls("EdsSendCommand 0x0 ").size() == 1u; }));
    EXPECT_TRUE(pumpUntil([&] { return calls("EdsDownload ").size() == 2; }, 20000));
    EXPECT_EQ(calls("EdsSendCommand 0x0 ").size(), 1u);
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
    // Stored in the photo folder: the camera may drop its copy.
    EXPECT_TRUE(pumpUntil([&] { return !calls("EdsDownloadComplete").empty(); }));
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
    // The program's calls from the release on; the camera's own events are logged too.
    const auto callsSinceRelease = [&] {
        std::vector<std::string> made;
        for (const std::string& c : callsSince("EdsSendCommand 0x0 "))
            if (c.rfind("Eds", 0) == 0)
                made.push_back(c);
        return made;
    };
    int ticks = 0;
    std::atomic<bool> inPause{false};
    bool pauseSeen = false;
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, main.get(), [&] {
        inPause = inShotPause();
        if (!inPause)
            return;
        if (ticks++ == 0)
            main->update();  // to be painted while the pause lasts
        pauseSeen = true;
    });
    PaintsWhile paints(inPause);
    tick.start();
    clearLog();
    test::clickOn(main->Form().btnShoot);
    // The release's job ended before the pause, which goes on in the event loop with no call.
    ASSERT_TRUE(pumpUntil([&] { return inShotPause(); }));
    EXPECT_EQ(callsSinceRelease().size(), 1u);
    ASSERT_TRUE(pumpUntil([&] { return pauseSeen && !inShotPause(); }, 20000));
    tick.stop();
    EXPECT_GE(ticks, 3) << "the window's timer waited for the pause";
    EXPECT_GE(paints.count, 1) << "the window did not paint during the pause";
    ASSERT_TRUE(pumpUntil([&] { return main->PhotoArea().PhotoReceived; }, 20000));
    // The live view's end and the download came after the pause.
    EXPECT_GT(callsSinceRelease().size(), 1u);
    EXPECT_FALSE(main->CameraSide().Camera().LiveViewRunning());
    EXPECT_EQ(calls("EdsDownload ").size(), 1u);
    ASSERT_TRUE(waitForCameraJobs());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// A picture the camera announces during the pause after the release is fetched as soon as the
// pause is over: with the remote window's receive timer stopped, the shot still arrives.
TEST_F(MainWindowCamera, PictureAnnouncedDuringThePauseIsFetchedWhenItEnds)
{
    startShownWindow();
    ASSERT_TRUE(pumpUntil([&] { return main->Form().btnShoot->isEnabled(); }));
    bool announced = false;
    bool after = false;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, main.get(), [&] {
        if (form->PicturesToReceive > 0 && !announced && !after) {
            announced = inShotPause();
            after = !announced;
        }
    });
    watch.start();
    form->TimerReceivePictures->stop();
    clearLog();
    test::clickOn(main->Form().btnShoot);
    ASSERT_TRUE(pumpUntil([&] { return announced || after; }, 20000));
    watch.stop();
    // On a busy machine the announcement may come only after the pause: the timer fetches it.
    if (after)
        form->TimerReceivePictures->start();
    EXPECT_TRUE(pumpUntil([&] { return main->PhotoArea().PhotoReceived; }, 20000))
        << "the picture waited for the receive timer";
    EXPECT_EQ(calls("EdsDownload ").size(), 1u);
}

// While the window waits for the camera after the release, and while a large photo is decoded,
// the window takes keys and clicks (Help opens), its timer runs, and the shoot button, off
// meanwhile, starts no second shot.
TEST_F(MainWindowCamera, KeysAndClicksDuringThePauseAndTheDecodeStartNoShot)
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

    const QString photos = folder.file(QStringLiteral("photos"));
    const auto photoStored = [&] {
        return QDirIterator(photos, {QStringLiteral("F*.jpg")}, QDir::Files, QDirIterator::Subdirectories)
            .hasNext();
    };
    struct Phase {
        const char* name;
        std::function<bool()> holds;
        int ticks = 0;
        size_t helpShown = 0;
    };
    std::vector<Phase> phases = {
        {"the pause after the release", [&] { return inShotPause(); }},
        {"the decode of the photo", [&] { return photoStored() && !main->PhotoArea().PhotoReceived; }},
    };
    const auto operatorInput = [&] {
        // Help by its key, and a click on the shoot button.
        main->Form().SpeedButton1->setFocus();
        QTest::keyClick(window, Qt::Key_Space);
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, windowPoint(main->Form().btnShoot));
    };
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, main.get(), [&] {
        for (Phase& phase : phases)
            if (phase.holds() && phase.ticks++ == 0) {
                operatorInput();
                phase.helpShown = modals.size() + (QApplication::activeModalWidget() ? 1 : 0);
            }
    });
    tick.start();
    clearLog();
    test::clickOn(main->Form().btnShoot);
    ASSERT_TRUE(pumpUntil([&] { return main->PhotoArea().PhotoReceived; }, 30000));
    tick.stop();
    ASSERT_TRUE(waitForCameraJobs());
    ASSERT_TRUE(pumpUntil([&] {
        return form->PicturesToReceive == 0 && form->CamRemote->QueuedEventCount() == 0;
    }));
    letTheLoopTurn();
    for (const Phase& phase : phases) {
        EXPECT_GE(phase.ticks, 2) << "the window's timer waited for " << phase.name;
        EXPECT_GE(phase.helpShown, 1u) << "Help did not open during " << phase.name;
    }
    EXPECT_EQ(calls("EdsSendCommand 0x0 ").size(), 1u) << "no second shot";
    EXPECT_EQ(calls("EdsDownload ").size(), 1u);
    EXPECT_EQ(main->Form().Foto->Picture().size(), shot.size());
}

}  // namespace
}  // namespace vimago::test
