// Boxes that come up while camera work runs are ordinary boxes: the real box of the message
// service, answered through its own window.
#include "tests/capture/mainwindow/frmmaincameratest.h"

#include "camera/support/camerajobs.h"
#include "capture/mainwindow/camerasession.h"
#include "capture/mainwindow/frmmain.h"
#include "capture/mainwindow/frmmain_camera.h"
#include "common/widgetmessages.h"
#include "tests/camera/portfaults.h"
#include "tests/support/windowpointer.h"

#include <QAbstractButton>
#include <functional>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <QtTest/QTest>

namespace vimago::test {
namespace {

// A camera event told while a picture downloads (the camera holds the download) puts the
// message thread's box up during the download's job: it closes with the first Enter, or the
// first click on its button, while the download still waits; then the photo arrives and the
// window takes the next shot.
TEST_F(MainWindowCamera, BoxDuringADownloadTakesTheFirstKeyOrClick)
{
    for (const bool click : {false, true}) {
        SCOPED_TRACE(click ? "a click on its button" : "Enter");
        startShownWindow();
        WidgetMessages realBoxes;
        ScopedMessageService real(&realBoxes);
        ASSERT_TRUE(pumpUntil([&] { return main->Form().btnShoot->isEnabled(); }));
        holdDownloads(0);
        // The camera's own button during the live view: the download starts and is held.
        ASSERT_EQ(inject(kEdsObjectEvent_DirItemRequestTransfer, 0), 0u);
        ASSERT_TRUE(pumpUntil([&] { return heldDownloads() > 0; }));
        ASSERT_TRUE(cameraJobRunning());
        ASSERT_EQ(inject(kEdsStateEvent_CaptureError, 0), 0u);

        const BoxAnswer a =
            answerTheBox(main.get(), click, [&] { return cameraJobRunning() && heldDownloads() > 0; });
        EXPECT_EQ(a.answers, 1) << a.text.toStdString();
        EXPECT_TRUE(a.text.startsWith(QStringLiteral("Camera event-"))) << a.text.toStdString();
        EXPECT_TRUE(a.closedDuring) << "closed under the download";

        holdDownloads(-1);
        ASSERT_TRUE(pumpUntil([&] { return main->PhotoArea().PhotoReceived; }, 20000));
        ASSERT_TRUE(waitForCameraJobs());
        const size_t releases = calls("EdsSendCommand 0x0 ").size();
        ASSERT_NO_FATAL_FAILURE(shootThroughTheWindow());
        EXPECT_EQ(calls("EdsSendCommand 0x0 ").size(), releases + 1);
        ASSERT_TRUE(waitForCameraJobs());
        TearDown();
    }
}

// The live view's start while the body answers busy (its steps and the pauses between its
// tries are camera jobs): the message thread's box closes with the first Enter or click while
// the start still waits for the body; then the live view runs and the window shoots.
TEST_F(MainWindowCamera, BoxDuringALiveViewStartThatWaitsForTheBodyTakesTheFirstKeyOrClick)
{
    for (const bool click : {false, true}) {
        SCOPED_TRACE(click ? "a click on its button" : "Enter");
        WidgetMessages realBoxes;
        ScopedMessageService real(&realBoxes);
        // The live-view mode refused as busy twice at the operator's press (after the writes of
        // the connection's start and of the release): the start tries again a second later.
        showWindow(QByteArray(kOneBody) + "[Faults]\nEdsSetPropertyData.0x501=0x81,2,4\n");
        ASSERT_TRUE(pumpUntil([&] { return main->CameraSide().Camera().LiveViewRunning(); }));
        ASSERT_TRUE(waitForCameraJobs());
        clickOn(main->Form().BtnVideo);  // released
        ASSERT_FALSE(main->CameraSide().Camera().LiveViewRunning());
        clickOn(main->Form().BtnVideo);  // pressed: the body is busy
        const auto busyAnswered = [&] {
            for (const std::string& c : calls("EdsSetPropertyData 0x501 0x1 "))
                if (c.size() >= 10 && c.substr(c.size() - 10) == "0x00000081")
                    return true;
            return false;
        };
        ASSERT_TRUE(pumpUntil([&] { return busyAnswered() && cameraJobRunning(); }));
        ASSERT_FALSE(main->CameraSide().Camera().LiveViewRunning());
        ASSERT_EQ(inject(kEdsStateEvent_CaptureError, 0), 0u);
        const BoxAnswer a = answerTheBox(main.get(), click, [&] {
            return cameraJobRunning() && !main->CameraSide().Camera().LiveViewRunning();
        });
        EXPECT_EQ(a.answers, 1) << a.text.toStdString();
        EXPECT_TRUE(a.text.startsWith(QStringLiteral("Camera event-"))) << a.text.toStdString();
        EXPECT_TRUE(a.closedDuring) << "closed while the start waited";

        ASSERT_TRUE(pumpUntil([&] { return main->CameraSide().Camera().LiveViewRunning(); }));
        ASSERT_TRUE(waitForCameraJobs());
        ASSERT_NO_FATAL_FAILURE(shootThroughTheWindow());
        ASSERT_TRUE(waitForCameraJobs());
        TearDown();
    }
}

// The pause after a release (a camera job on a timer): the message thread's box that comes up
// while it lasts closes with the first Enter, or the first click on its button, within the
// pause; the picture the camera holds meanwhile then arrives, and the window takes the next
// shot. The camera's event waits in the message thread's queue until the worker's next look,
// which the test lets come right after the release; the pause ends in a step of the window's
// thread that turns the shoot button on again, so what the box saw of it is exact. A machine
// so loaded that the box still comes only after the pause has the shot taken again.
TEST_F(MainWindowCamera, BoxDuringThePauseAfterTheReleaseTakesTheFirstKeyOrClick)
{
    heldMessagePauses = true;
    for (const bool click : {false, true}) {
        SCOPED_TRACE(click ? "a click on its button" : "Enter");
        startShownWindow();
        WidgetMessages realBoxes;
        ScopedMessageService real(&realBoxes);
        const QWidget* shoot = main->Form().btnShoot;
        // From the release, which turned the shoot button off, to the pause's end; the download
        // comes after it.
        const auto inThePause = [&] {
            return shoot->testAttribute(Qt::WA_ForceDisabled) && inShotPause() && heldDownloads() == 0
                && calls("EdsDownload ").empty();
        };
        BoxAnswer a;
        int shots = 0;
        for (; shots < 10 && !a.openDuring; ++shots) {
            ASSERT_TRUE(waitForCameraJobs());
            holdDownloads(0);
            clearLog();
            ASSERT_EQ(inject(kEdsStateEvent_CaptureError, 0), 0u);
            ASSERT_TRUE(pumpUntil([&] { return form->MessageThread()->queuedCount() == 1; }));
            ASSERT_NO_FATAL_FAILURE(clickShoot());
            ASSERT_TRUE(pumpUntil(inThePause));
            letTheMessageThreadLook();
            a = answerTheBox(main.get(), click, inThePause);
            EXPECT_EQ(a.answers, 1) << a.text.toStdString();
            EXPECT_TRUE(a.text.startsWith(QStringLiteral("Camera event-"))) << a.text.toStdString();
            // The download after the pause waits for the camera, however the box went.
            ASSERT_TRUE(pumpUntil([&] { return heldDownloads() > 0; }));
            EXPECT_EQ(calls("EdsSendCommand 0x0 ").size(), 1u);
            holdDownloads(-1);
            ASSERT_TRUE(pumpUntil([&] { return main->PhotoArea().PhotoReceived; }, 20000));
        }
        EXPECT_TRUE(a.openDuring) << "no box came up during the pause in " << shots << " shots";
        EXPECT_TRUE(a.closedDuring) << "closed within the pause";

        ASSERT_TRUE(waitForCameraJobs());
        clearLog();
        ASSERT_NO_FATAL_FAILURE(shootThroughTheWindow());
        EXPECT_EQ(calls("EdsSendCommand 0x0 ").size(), 1u);
        ASSERT_TRUE(waitForCameraJobs());
        TearDown();
    }
}

// The disk's faults (tests/support/portfaults) are preloaded into this suite by its name.
class MainWindowCameraBoxAtThePort : public MainWindowCamera {};

// The photo's copy into the photo folder and its decode (a camera job) on a disk whose sync
// takes long: the message thread's box that comes up while the copy waits for the disk closes
// with the first Enter, or the first click on its button, the copy still waiting; then the
// photo arrives whole and the window takes the next shot.
TEST_F(MainWindowCameraBoxAtThePort, BoxDuringThePhotosCopyOnASlowDiskTakesTheFirstKeyOrClick)
{
    if (const QString why = PortFaults::missing(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    PortFaults slowDisk;
    for (const bool click : {false, true}) {
        SCOPED_TRACE(click ? "a click on its button" : "Enter");
        startShownWindow();
        WidgetMessages realBoxes;
        ScopedMessageService real(&realBoxes);
        ASSERT_TRUE(pumpUntil([&] { return main->Form().btnShoot->isEnabled(); }));
        // The sync of the photo's temporary, which the atomic writer makes beside the photo.
        ASSERT_TRUE(slowDisk.arm("holdsync", 0, ".jpg"));
        ASSERT_NO_FATAL_FAILURE(clickShoot());
        ASSERT_TRUE(pumpUntil([&] { return slowDisk.isHeld(); }, 20000));
        const QString held = slowDisk.heldFile();
        const QString photos = QFileInfo(folder.file(QStringLiteral("photos"))).canonicalFilePath();
        EXPECT_TRUE(held.startsWith(photos + QLatin1Char('/'))) << held.toStdString();
        const qsizetype mark = held.lastIndexOf(QStringLiteral(".~vimago"));
        ASSERT_GT(mark, 0) << held.toStdString();
        const QString photo = held.left(mark);
        ASSERT_TRUE(cameraJobRunning());
        ASSERT_FALSE(main->PhotoArea().PhotoReceived);
        ASSERT_EQ(inject(kEdsStateEvent_CaptureError, 0), 0u);

        const BoxAnswer a = answerTheBox(main.get(), click, [&] {
            return slowDisk.armed() && cameraJobRunning() && !main->PhotoArea().PhotoReceived
                && !QFile::exists(photo);
        });
        EXPECT_EQ(a.answers, 1) << a.text.toStdString();
        EXPECT_TRUE(a.text.startsWith(QStringLiteral("Camera event-"))) << a.text.toStdString();
        EXPECT_TRUE(a.closedDuring) << "closed while the copy waited for the disk";

        slowDisk.clear();
        ASSERT_TRUE(pumpUntil([&] { return main->PhotoArea().PhotoReceived; }, 20000));
        EXPECT_EQ(readFile(photo), readFile(folder.file(QStringLiteral("SimPhoto.jpg"))));
        EXPECT_FALSE(QFile::exists(held));
        ASSERT_TRUE(waitForCameraJobs());
        clearLog();
        ASSERT_NO_FATAL_FAILURE(shootThroughTheWindow());
        EXPECT_EQ(calls("EdsSendCommand 0x0 ").size(), 1u);
        ASSERT_TRUE(waitForCameraJobs());
        TearDown();
    }
}

// The pointer that comes onto the shoot button starts the live view's autofocus; while a picture
// downloads it asks nothing of the camera, and once the photo is there it does again.
TEST_F(MainWindowCamera, PointerOnTheShootButtonDuringADownloadAsksNothingOfTheCamera)
{
    startShownWindow();
    ASSERT_TRUE(pumpUntil([&] { return main->Form().btnShoot->isEnabled(); }));
    QWindow* window = main->windowHandle();
    ASSERT_NE(window, nullptr);
    const QPoint away = windowPoint(main->Form().btnInitCamera);
    const QPoint onShoot = windowPoint(main->Form().btnShoot);
    const auto autofocusCalls = [&] { return calls("EdsSendCommand 0x102 ").size(); };
    holdDownloads(0);
    ASSERT_EQ(inject(kEdsObjectEvent_DirItemRequestTransfer, 0), 0u);
    ASSERT_TRUE(pumpUntil([&] { return heldDownloads() > 0; }));
    clearLog();
    QTest::mouseMove(window, away);
    QTest::mouseMove(window, onShoot);
    QTest::mouseMove(window, away);
    EXPECT_EQ(autofocusCalls(), 0u) << "the camera is asked nothing while it downloads";
    holdDownloads(-1);
    ASSERT_TRUE(pumpUntil([&] { return main->PhotoArea().PhotoReceived; }, 20000));
    ASSERT_TRUE(waitForCameraJobs());
    // With the live view running again, the pointer starts the autofocus as ever.
    if (!main->Form().btnCameraControl->isChecked())
        clickOn(main->Form().btnCameraControl);
    if (!main->Form().BtnVideo->isChecked())
        clickOn(main->Form().BtnVideo);
    ASSERT_TRUE(pumpUntil([&] { return main->CameraSide().Camera().LiveViewRunning(); }));
    ASSERT_TRUE(waitForCameraJobs());
    clearLog();
    QTest::mouseMove(window, windowPoint(main->Form().btnInitCamera));
    QTest::mouseMove(window, windowPoint(main->Form().btnShoot));
    EXPECT_GT(autofocusCalls(), 0u);
}

// The window closed while a picture downloads (the operator's close, or a logout's or a kill
// request's, which end the program the same way): the download ends first, whole, and only
// then does the window close and the camera's library stop.
TEST_F(MainWindowCamera, CloseDuringADownloadWaitsForTheWholePhoto)
{
    startShownWindow();
    ASSERT_TRUE(pumpUntil([&] { return main->Form().btnShoot->isEnabled(); }));
    bool closed = false;
    QObject::connect(main.get(), &TfrmMain::Closed, [&] { closed = true; });
    holdDownloads(0);
    ASSERT_EQ(inject(kEdsObjectEvent_DirItemRequestTransfer, 0), 0u);
    ASSERT_TRUE(pumpUntil([&] { return heldDownloads() > 0; }));
    clearLog();
    main->windowHandle()->close();
    letTheLoopTurn();
    EXPECT_FALSE(closed) << "closed under the download";
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(calls("EdsTerminateSDK").empty());
    holdDownloads(-1);
    ASSERT_TRUE(pumpUntil([&] { return closed; }, 20000));
    EXPECT_EQ(readFile(folder.file(QStringLiteral("G7.jpg"))), readFile(folder.file(QStringLiteral("SimPhoto.jpg"))));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("G7.jpg.part"))));
    const std::vector<std::string> after = log();
    const auto download = std::find_if(after.begin(), after.end(),
                                       [](const std::string& l) { return l.rfind("EdsDownload ", 0) == 0; });
    const auto stop = std::find_if(after.begin(), after.end(),
                                   [](const std::string& l) { return l.rfind("EdsTerminateSDK", 0) == 0; });
    EXPECT_NE(download, after.end());
    EXPECT_TRUE(stop == after.end() || download < stop) << "the library stopped after the download";
}

// The window closed while the camera sends its picture slowly (minutes): the close waits a few
// seconds for it, then gives the download up; the window closes, the camera let go, and no part
// of the picture is left.
TEST_F(MainWindowCamera, CloseDuringASlowDownloadGivesItUpAndCloses)
{
    QByteArray script = kOneBody;
    script.replace("DownloadChunk=4096", "DownloadChunk=256\nDownloadDelay=2000");
    showWindow(script);
    ASSERT_TRUE(pumpUntil([&] { return main->Form().btnShoot->isEnabled(); }));
    bool closed = false;
    QObject::connect(main.get(), &TfrmMain::Closed, [&] { closed = true; });
    clearLog();
    QTest::mouseClick(main->windowHandle(), Qt::LeftButton, Qt::NoModifier, windowPoint(main->Form().btnShoot));
    ASSERT_TRUE(pumpUntil([&] { return form->CamRemote->Session().DownloadState() != 0; }, 20000));
    main->windowHandle()->close();
    letTheLoopTurn();
    EXPECT_FALSE(closed) << "closed under the download";
    ASSERT_TRUE(pumpUntil([&] { return closed; }, 60000)) << "the close waits for the whole download";
    EXPECT_FALSE(form->RemoteProcessStarted);
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("G7.jpg"))));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("G7.jpg.part"))));
    const std::vector<std::string> downloads = calls("EdsDownload ");
    ASSERT_EQ(downloads.size(), 1u);
    EXPECT_EQ(downloads[0].substr(downloads[0].size() - 10), "0x00000005") << "not cancelled: " << downloads[0];
}

// The camera cannot be reached at the start (both tries of the connection refused): the box says
// so, and the window looks for the camera only once it is answered; then the camera comes back
// quietly, and the camera's page shoots.
TEST_F(MainWindowCamera, CameraBackAfterTheInitErrorBoxShoots)
{
    struct Case {
        const char* name;
        const char* fault;
        bool libraryLeftToTheWindow;
    };
    const Case cases[] = {
        {"the session refused", "EdsOpenSession=0x2,2,0", false},
        // As while the library's thread given up in a stalled read still holds the port: the
        // look for the camera starts the library again.
        {"the library's start refused busy", "EdsInitializeSDK=0x81,2,0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        libraryLeftToTheWindow = c.libraryLeftToTheWindow;
        WidgetMessages realBoxes;
        ScopedMessageService real(&realBoxes);
        int answered = 0;
        int readyWhileOpen = -1;
        QTimer answer;
        answer.setInterval(5);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || !box->windowHandle() || !box->windowHandle()->isExposed())
                return;
            if (box->text().startsWith(QStringLiteral("Błąd w inicjalizacji aparatu")))
                readyWhileOpen = main ? main->CameraSide().CameraReady : -1;
            ++answered;
            QTest::keyClick(box->windowHandle(), Qt::Key_Return);
        });
        answer.start();
        showWindow(QByteArray(kOneBody) + "[Faults]\n" + c.fault + "\n");
        // Connected again, and the connection's camera jobs over.
        ASSERT_TRUE(pumpUntil([&] { return main->CameraSide().CameraReady == 1 && !cameraJobRunning(); },
                              20000));
        answer.stop();
        EXPECT_EQ(readyWhileOpen, 0);
        EXPECT_GE(answered, 1);
        EXPECT_TRUE(main->Form().btnInitCamera->isChecked());
        ASSERT_TRUE(waitForCameraJobs());
        ASSERT_NO_FATAL_FAILURE(shootThroughTheWindow());
        ASSERT_TRUE(waitForCameraJobs());
        TearDown();
    }
}

}  // namespace
}  // namespace vimago::test
