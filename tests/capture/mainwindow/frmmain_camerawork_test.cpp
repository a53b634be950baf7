// Camera work the operator starts runs as camera jobs: the shot, the connection, the
// disconnection, a setting written while the live view runs, and the remote window's (its
// buttons, its other-lamp box, its showing). A body slow to answer leaves the window taking
// input, and a box that comes up meanwhile is an ordinary box.
#include "tests/capture/mainwindow/frmmaincameratest.h"

#include "camera/component/camremote.h"
#include "camera/remotewindow/shootingparams.h"
#include "camera/support/camerajobs.h"
#include "capture/dialogs/settingsdialog.h"
#include "capture/mainwindow/camerasession.h"
#include "capture/mainwindow/frmmain_camera.h"
#include "common/widgetmessages.h"
#include "platform/inifile.h"
#include "tests/support/windowpointer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QLabel>
#include <QScopeGuard>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QThread>
#include <QWindow>
#include <QtEndian>
#include <QtTest/QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vimago::test {
namespace {

class MainWindowCameraWork : public MainWindowCamera {
protected:
    // While the calls of `call` are held by the body: the window turns, and a camera event's box
    // closes with the first Enter (or click on its button) while the call still waits. Then
    // the body answers. `holdNow` false: the operator's step has the body hold them itself.
    void boxWhileHeld(const char* call, bool click, const std::function<void()>& operatorStep,
                      bool holdNow = true)
    {
        if (holdNow)
            holdCalls(call);
        auto lift = qScopeGuard([this] { holdCalls(nullptr); });  // a failed step goes on
        operatorStep();
        ASSERT_TRUE(pumpUntil([&] { return heldCalls() > 0; }));
        ASSERT_NO_FATAL_FAILURE(letTheLoopTurn());
        ASSERT_EQ(inject(kEdsStateEvent_CaptureError, 0), 0u);
        const BoxAnswer a = answerTheBox(main.get(), click, [&] { return heldCalls() > 0; });
        EXPECT_EQ(a.answers, 1) << a.text.toStdString();
        EXPECT_TRUE(a.text.startsWith(QStringLiteral("Camera event-"))) << a.text.toStdString();
        EXPECT_TRUE(a.closedDuring) << "closed while the body held " << call;
        holdCalls(nullptr);
        lift.dismiss();
        ASSERT_TRUE(waitForCameraJobs());
    }

    // The body holds the calls of `call` once `control`'s own handler has run (a click, or a
    // check box set by code): its work has begun, and what the window's thread asks of the
    // camera before it (the live view's frames and stop) is done.
    void holdOnceHandled(QAbstractButton* control, const char* call)
    {
        auto* once = new QObject(control);
        const auto hold = [this, once, call] {
            holdCalls(call);
            once->deleteLater();
        };
        if (control->isCheckable())
            QObject::connect(control, &QAbstractButton::toggled, once, hold);
        else
            QObject::connect(control, &QAbstractButton::clicked, once, hold);
    }

    // The remote-control window shown beside the main window, its own read of the camera done.
    void showTheRemoteWindow()
    {
        form->show();
        ASSERT_TRUE(pumpUntil([&] { return form->windowHandle() && form->windowHandle()->isExposed(); }));
        ASSERT_TRUE(waitForCameraJobs());
    }

    // The remote window's buttons that start camera work.
    std::vector<QPushButton*> cameraButtons() const
    {
        return {form->ButtonGetCamSet, form->ButtonSetCameraSettings, form->ButtonSaveParameters,
                form->ButtonLoadParameters, form->ButtonSetTime};
    }

    // The program folder's password is the installation's: the settings window opens without a
    // question.
    void freeSettings()
    {
        const std::optional<QString> digest =
            readProfileValue(folder.file(QStringLiteral("installation.ini")), QStringLiteral("Installation"),
                             QStringLiteral("DefaultPasswordDigest"));
        ASSERT_TRUE(digest);
        folder.write(QStringLiteral("password.ini"), "[Autoryzacja]\nHaslo=" + digest->toUtf8() + "\n");
    }

    // The calls of the log that wrote `value` as the body's `id`.
    std::vector<std::string> writesOf(EdsPropertyID id, uint32_t value)
    {
        const auto hex = [](uint32_t v) { return "0x" + QString::number(v, 16).toUpper().toStdString(); };
        return calls("EdsSetPropertyData " + hex(id) + " " + hex(value) + " ");
    }
};

// The body holds a call of the shot while the operator shoots through the window: the release
// itself, or (a studio flash with the view's brightness control, the live view on) the live
// view's stop and the shutter speed written before the release. The window turns meanwhile and
// the shoot button stays off; once the body answers the shot ends, its photo arrives, and the
// window takes the next shot.
TEST_F(MainWindowCameraWork, BoxDuringAShotTheBodyHoldsTakesTheFirstKeyOrClick)
{
    const struct {
        const char* held;
        const char* body;
        const char* settings;
        bool click;
    } cases[] = {
        {"EdsSendCommand", "Canon EOS 400D DIGITAL", "", false},
        {"EdsSetPropertyData", "Canon EOS 1100D", "ZarvDevice=1\nZarvLEDDevice=1\nViewControl=1\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held);
        WidgetMessages realBoxes;
        ScopedMessageService real(&realBoxes);
        QByteArray script = kOneBody;
        script.replace("Canon EOS 1100D", c.body);
        showWindow(script, c.settings);
        ASSERT_TRUE(pumpUntil([&] { return main->CameraSide().Camera().LiveViewRunning(); }));
        ASSERT_TRUE(waitForCameraJobs());
        clearLog();
        boxWhileHeld(c.held, c.click, [&] {
            ASSERT_NO_FATAL_FAILURE(clickShoot());
            ASSERT_TRUE(pumpUntil([&] { return heldCalls() > 0; }));
            EXPECT_FALSE(main->Form().btnShoot->isEnabled()) << "no second shot meanwhile";
            EXPECT_TRUE(calls("EdsDownload ").empty());
        });
        ASSERT_TRUE(pumpUntil([&] { return main->PhotoArea().PhotoReceived; }, 20000));
        EXPECT_EQ(calls("EdsSendCommand 0x0 ").size(), 1u);
        EXPECT_EQ(readFile(folder.file(QStringLiteral("G7.jpg"))), readFile(folder.file(QStringLiteral("SimPhoto.jpg"))));
        if (std::string(c.held) == "EdsSetPropertyData") {
            EXPECT_EQ(cameraTv(), TvToCode(RemoteFormatTVType(35))) << "1/60 s for the flash";
        }
        EXPECT_FALSE(main->CameraSide().Camera().LiveViewRunning());
        ASSERT_TRUE(waitForCameraJobs());
        EXPECT_TRUE(main->Form().btnShoot->isEnabled());
        shootThroughTheWindow();
        EXPECT_EQ(calls("EdsSendCommand 0x0 ").size(), 2u);
        ASSERT_TRUE(waitForCameraJobs());
        TearDown();
    }
}

// The count of pictures left on the camera, read once a picture has downloaded, is camera work
// of the download's job: the body holds it, the window turns and a box takes the first Enter;
// then the photo arrives and the window shows the count.
TEST_F(MainWindowCameraWork, BoxWhileTheBodyHoldsThePicturesLeftAfterADownloadTakesTheFirstKey)
{
    WidgetMessages realBoxes;
    ScopedMessageService real(&realBoxes);
    startShownWindow();
    ASSERT_TRUE(waitForCameraJobs());
    holdDownloads(0);
    ASSERT_NO_FATAL_FAILURE(clickShoot());
    // The live view has ended with the shot's pause: its frames ask nothing of the body now.
    ASSERT_TRUE(pumpUntil([&] { return heldDownloads() > 0; }));
    form->LabelPicturesLeft->clear();
    boxWhileHeld("EdsGetPropertyData", false, [&] {
        holdDownloads(-1);
        ASSERT_TRUE(pumpUntil([&] { return heldCalls() > 0; }));
        EXPECT_FALSE(main->PhotoArea().PhotoReceived);
    });
    ASSERT_TRUE(pumpUntil([&] { return main->PhotoArea().PhotoReceived; }, 20000));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Pictures left: \\d+$")).match(form->LabelPicturesLeft->text()).hasMatch())
        << form->LabelPicturesLeft->text().toStdString();
    EXPECT_EQ(readFile(folder.file(QStringLiteral("G7.jpg"))), readFile(folder.file(QStringLiteral("SimPhoto.jpg"))));
    shootThroughTheWindow();
}

// The body holds its session's opening while the operator connects it (the connect button,
// released and pressed again through the window); the connect button is off meanwhile. Then
// the connection ends and the window takes the next shot.
TEST_F(MainWindowCameraWork, BoxDuringAConnectionTakesTheFirstKeyOrClick)
{
    for (const bool click : {false, true}) {
        SCOPED_TRACE(click ? "a click on its button" : "Enter");
        WidgetMessages realBoxes;
        ScopedMessageService real(&realBoxes);
        startShownWindow();
        ASSERT_TRUE(waitForCameraJobs());
        clickOn(main->Form().btnInitCamera);  // released: disconnected a second later
        ASSERT_TRUE(pumpUntil([&] { return !form->RemoteProcessStarted && !cameraJobRunning(); }));

        boxWhileHeld("EdsOpenSession", click, [&] {
            clickOn(main->Form().btnInitCamera);  // pressed: connect
            ASSERT_TRUE(pumpUntil([&] { return heldCalls() > 0; }));
            EXPECT_FALSE(form->RemoteProcessStarted);
            EXPECT_FALSE(main->Form().btnInitCamera->isEnabled()) << "no second connection meanwhile";
        });
        EXPECT_TRUE(form->RemoteProcessStarted);
        EXPECT_TRUE(main->Form().btnInitCamera->isChecked());
        shootThroughTheWindow();
        ASSERT_TRUE(waitForCameraJobs());
        TearDown();
    }
}

// The body holds its session's close when the operator releases the connect button: the
// window turns meanwhile; then the camera is disconnected, and connected again it shoots.
TEST_F(MainWindowCameraWork, BoxDuringADisconnectionTakesTheFirstKeyOrClick)
{
    for (const bool click : {false, true}) {
        SCOPED_TRACE(click ? "a click on its button" : "Enter");
        WidgetMessages realBoxes;
        ScopedMessageService real(&realBoxes);
        startShownWindow();
        ASSERT_TRUE(waitForCameraJobs());
        boxWhileHeld("EdsCloseSession", click, [&] {
            clickOn(main->Form().btnInitCamera);  // released: disconnected a second later
        });
        EXPECT_FALSE(form->CameraConnected);
        EXPECT_FALSE(form->SDKStarted);
        EXPECT_FALSE(main->Form().btnInitCamera->isChecked());
        EXPECT_EQ(main->CameraSide().CameraReady, 0);
        clickOn(main->Form().btnInitCamera);  // pressed: connect
        ASSERT_TRUE(pumpUntil([&] { return form->RemoteProcessStarted && !cameraJobRunning(); }));
        shootThroughTheWindow();
        ASSERT_TRUE(waitForCameraJobs());
        TearDown();
    }
}

// The light slider moved through the window while the live view runs (a studio flash with
// the view's brightness control): the body takes no setting while it streams, so the live view
// stops, the value is written and the live view starts again, while the body holds its writes.
// Then the body has the new value, the live view runs, and the window shoots.
TEST_F(MainWindowCameraWork, BoxDuringASettingWrittenUnderTheLiveViewTakesTheFirstKeyOrClick)
{
    for (const bool click : {false, true}) {
        SCOPED_TRACE(click ? "a click on its button" : "Enter");
        WidgetMessages realBoxes;
        ScopedMessageService real(&realBoxes);
        showWindow(kOneBody, "ZarvDevice=1\nZarvLEDDevice=1\nViewControl=1\n");
        ASSERT_TRUE(pumpUntil([&] { return main->CameraSide().Camera().LiveViewRunning(); }));
        ASSERT_TRUE(waitForCameraJobs());
        if (!main->Form().btnCameraControl->isChecked())
            clickOn(main->Form().btnCameraControl);
        QSlider* light = main->Form().TrackBarLight;
        ASSERT_TRUE(light->isVisible());
        const int before = light->value();

        boxWhileHeld("EdsSetPropertyData", click, [&] {
            // Clicked (its lower end lies below the test screen's), then a key through the
            // window: one item brighter.
            clickOn(light, QPoint(light->width() / 2, light->height() / 8));
            ASSERT_TRUE(light->hasFocus());
            ASSERT_LT(before, light->maximum());
            QTest::keyClick(main->windowHandle(), Qt::Key_Down);
            ASSERT_EQ(light->value(), before + 1);
        });
        EXPECT_EQ(cameraTv(), TvToCode(RemoteFormatTVType(light->value() + 1)));
        EXPECT_EQ(main->Settings().LiveBrightnessIndex, light->value());
        EXPECT_TRUE(form->ViewfinderActive) << "the live view runs again";
        shootThroughTheWindow();
        ASSERT_TRUE(waitForCameraJobs());
        TearDown();
    }
}

// The settings window opened while the body holds a call ticks the remote window's other-lamp
// box (the studio works with another lamp): the box's write of the lamp's shutter speed waits
// for the body behind what it holds, the dialog and the window take input meanwhile. Then the
// body is asked for the lamp's speed, the page shows it, and the window shoots.
TEST_F(MainWindowCameraWork, BoxWhileTheSettingsWindowsOtherLampWaitsForTheBodyTakesTheFirstKeyOrClick)
{
    for (const bool click : {false, true}) {
        SCOPED_TRACE(click ? "a click on its button" : "Enter");
        WidgetMessages realBoxes;
        ScopedMessageService real(&realBoxes);
        showWindow(kOneBody, "OtherFlash=1\n");
        ASSERT_NO_FATAL_FAILURE(freeSettings());
        ASSERT_TRUE(pumpUntil([&] { return main->CameraSide().Camera().LiveViewRunning(); }));
        ASSERT_TRUE(waitForCameraJobs());
        ASSERT_FALSE(form->chkInnaLampa->isChecked());
        ASSERT_NE(form->ComboBoxTv->currentText(), QStringLiteral("1/125"));
        clearLog();

        bool ticked = false;
        bool heldWhileOpen = false;
        boxWhileHeld("EdsSetPropertyData", click, [&] {
            // The dialog's opening stops the live view first (on the window's thread).
            holdOnceHandled(form->chkInnaLampa, "EdsSetPropertyData");
            whenModal<TfrmUstawienia>([&](TfrmUstawienia& dlg) {
                ticked = form->chkInnaLampa->isChecked();
                heldWhileOpen = pumpUntil([&] { return heldCalls() > 0; });
                clickOn(dlg.btnOK);
            });
            clickOn(main->Form().btnUstawienia);
            EXPECT_FALSE(frmUstawienia()) << "the dialog took the click while the body held its call";
        }, false);
        EXPECT_TRUE(ticked);
        EXPECT_TRUE(heldWhileOpen);
        EXPECT_FALSE(writesOf(kEdsPropID_Tv, TvToCode(RemoteFormatTV1_125)).empty()) << "the lamp's speed";
        EXPECT_EQ(form->ComboBoxTv->currentText(), QStringLiteral("1/125"));
        EXPECT_TRUE(form->chkViewControl->isEnabled());
        EXPECT_TRUE(main->Settings().UseOtherFlash);
        shootThroughTheWindow();
        ASSERT_TRUE(waitForCameraJobs());
        TearDown();
    }
}

// The remote window's own controls that talk to the camera, clicked through its window while
// the body holds their calls: the window turns, the page's camera buttons are off meanwhile,
// and a box opened meanwhile takes the first Enter or click. Once the body answers the page or
// the body shows what was asked, and the next shot's photo arrives.
TEST_F(MainWindowCameraWork, BoxDuringTheRemoteWindowsCameraWorkTakesTheFirstKeyOrClick)
{
    struct Case {
        const char* name;
        const char* held;
        QAbstractButton* (*control)(TFormRemote&);
        std::function<void()> before;
        std::function<void()> after;
    };
    int bodyAv = -1;
    const QString file = folder.file(QStringLiteral("Canon EOS 1100D v3RemoteParamFile.dta"));
    const auto av = [&] { return cameraWordOf(kEdsPropID_Av); };
    const std::vector<Case> cases = {
        {"get camera settings", "EdsGetPropertyData", [](TFormRemote& f) -> QAbstractButton* { return f.ButtonGetCamSet; },
         [&] {
             bodyAv = form->ComboBoxAv->currentIndex();
             form->ComboBoxAv->setCurrentIndex(bodyAv + 3);  // the page's, not the body's
         },
         [&] { EXPECT_EQ(form->ComboBoxAv->currentIndex(), bodyAv) << "the body's value"; }},
        {"set camera time", "EdsSetPropertyData", [](TFormRemote& f) -> QAbstractButton* { return f.ButtonSetTime; },
         [&] { clearLog(); },
         [&] { EXPECT_EQ(calls("EdsSetPropertyData 0x6 ").size(), 1u) << "the body's clock"; }},
        {"save parameters", "EdsSetPropertyData", [](TFormRemote& f) -> QAbstractButton* { return f.ButtonSaveParameters; },
         [&] {
             QFile::remove(file);
             form->ComboBoxAv->setCurrentIndex(RemoteFormatAV5_6 - 1);
         },
         [&] {
             EXPECT_EQ(av(), AvToCode(RemoteFormatAV5_6));
             EXPECT_EQ(readFile(file).size(), kRemoteParametersFileSize);
         }},
        {"load parameters", "EdsSetPropertyData", [](TFormRemote& f) -> QAbstractButton* { return f.ButtonLoadParameters; },
         [&] {
             // The file holds 5.6; the body has 11 since.
             form->ComboBoxAv->setCurrentIndex(RemoteFormatAV5_6 - 1);
             form->ButtonSaveParametersClick();
             ASSERT_TRUE(waitForCameraJobs());
             form->ComboBoxAv->setCurrentIndex(RemoteFormatAV11_0 - 1);
             form->ButtonSetCameraSettingsClick();
             ASSERT_TRUE(waitForCameraJobs());
             ASSERT_EQ(av(), AvToCode(RemoteFormatAV11_0));
         },
         [&] {
             EXPECT_EQ(av(), AvToCode(RemoteFormatAV5_6));
             EXPECT_EQ(form->ComboBoxAv->currentText(), QStringLiteral("5.6"));
         }},
        {"other lamp", "EdsSetPropertyData", [](TFormRemote& f) -> QAbstractButton* { return f.chkInnaLampa; },
         [&] { ASSERT_FALSE(form->chkInnaLampa->isChecked()); },
         [&] {
             EXPECT_TRUE(form->chkInnaLampa->isChecked());
             EXPECT_EQ(cameraTv(), TvToCode(RemoteFormatTV1_125));
             EXPECT_EQ(form->ComboBoxTv->currentText(), QStringLiteral("1/125"));
             EXPECT_TRUE(form->chkViewControl->isEnabled());
         }},
    };
    bool click = false;
    for (const Case& k : cases) {
        click = !click;
        SCOPED_TRACE(std::string(k.name) + (click ? ", a click on its button" : ", Enter"));
        WidgetMessages realBoxes;
        ScopedMessageService real(&realBoxes);
        startShownWindow();
        ASSERT_TRUE(waitForCameraJobs());
        ASSERT_NO_FATAL_FAILURE(showTheRemoteWindow());
        ASSERT_NO_FATAL_FAILURE(k.before());
        QAbstractButton* control = k.control(*form);
        boxWhileHeld(
            k.held, click,
            [&] {
                holdOnceHandled(control, k.held);
                // A check box takes its click on its mark.
                if (qobject_cast<QCheckBox*>(control))
                    clickOn(control, QPoint(6, control->height() / 2));
                else
                    clickOn(control);
                ASSERT_TRUE(pumpUntil([&] { return heldCalls() > 0; }));
                for (QPushButton* b : cameraButtons())
                    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString() << " while the body works";
            },
            false);
        for (QPushButton* b : cameraButtons())
            EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        k.after();
        form->hide();
        shootThroughTheWindow();
        ASSERT_TRUE(waitForCameraJobs());
        TearDown();
    }
}

// The remote window shown while the body holds a download (its showing reads the camera's
// settings): nothing is asked of the camera until the download has ended; then the page shows
// what the camera has, and the photo arrives.
TEST_F(MainWindowCameraWork, RemoteWindowShownDuringAHeldDownloadAsksTheCameraNothingUntilItsEnd)
{
    startShownWindow();
    ASSERT_TRUE(waitForCameraJobs());
    const int bodyAv = form->ComboBoxAv->currentIndex();
    form->ComboBoxAv->setCurrentIndex(bodyAv + 3);  // the page's, not the body's
    std::vector<std::string> asked;
    bool shownDuring = false;
    holdDownloads(50);
    duringHeldDownload({{[] { return true; },
                         [&] {
                             clearLog();
                             form->show();
                         }},
                        {[&] { return form->windowHandle() && form->windowHandle()->isExposed(); },
                         [&] {
                             letTheLoopTurn();
                             for (const std::string& c : log())
                                 if (c.rfind("Eds", 0) == 0)
                                     asked.push_back(c);
                             shownDuring = heldDownloads() > 0;
                         }}});
    ASSERT_NO_FATAL_FAILURE(clickShoot());
    ASSERT_TRUE(pumpUntil([&] { return main->PhotoArea().PhotoReceived; }, 20000));
    ASSERT_TRUE(waitForCameraJobs());
    EXPECT_TRUE(shownDuring);
    EXPECT_TRUE(asked.empty()) << asked.front();
    const std::vector<std::string> all = log();
    const auto first = [&](const std::string& prefix) {
        return std::find_if(all.begin(), all.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
    };
    ASSERT_NE(first("EdsGetPropertyData "), all.end());
    EXPECT_LT(first("EdsDownload "), first("EdsGetPropertyData ")) << "the showing's read after the download";
    EXPECT_EQ(form->ComboBoxAv->currentIndex(), bodyAv) << "the page shows the body's";
    EXPECT_TRUE(form->ButtonGetCamSet->isEnabled());
}

// At the program's start with the camera to be set from its parameter file: the file's values
// are written while the body holds its writes (those of the connection before it pass), the
// window turns and a box meanwhile takes the first Enter or click. Then the body and the page
// have the file's aperture, and the window shoots.
TEST_F(MainWindowCameraWork, BoxDuringTheParameterFilesLoadAtTheStartTakesTheFirstKeyOrClick)
{
    for (const bool click : {false, true}) {
        SCOPED_TRACE(click ? "a click on its button" : "Enter");
        WidgetMessages realBoxes;
        ScopedMessageService real(&realBoxes);
        RemoteParametersType stored{};
        stored.Av = RemoteFormatAV5_6;  // the rest not used
        QByteArray file(4, '\0');
        qToLittleEndian<int32_t>(RemoteParametersFileStamp, file.data());
        file.append(reinterpret_cast<const char*>(&stored), qsizetype(sizeof stored));
        folder.write(QStringLiteral("Canon EOS 1100D v3RemoteParamFile.dta"), file);

        boxWhileHeld("EdsSetPropertyData", click, [&] {
            showWindow(kOneBody, "CanonInitSettings=1\nSetTimeInCamera=0\n");
            holdCalls("EdsSetPropertyData");  // the connection's jobs begin from the event loop
            // The connection's own writes (the remote mode's) go on; the page shows the body's
            // settings once it has read them, and the file's load follows.
            ASSERT_TRUE(pumpUntil([&] {
                const bool read = form->ComboBoxISO->currentIndex() >= 0;
                if (heldCalls() > 0 && !read) {
                    holdCalls(nullptr);
                    pumpUntil([&] { return heldCalls() == 0; });
                    holdCalls("EdsSetPropertyData");
                }
                return heldCalls() > 0 && read;
            }));
            EXPECT_TRUE(writesOf(kEdsPropID_Av, AvToCode(RemoteFormatAV5_6)).empty()) << "not yet";
            EXPECT_FALSE(main->Form().btnInitCamera->isEnabled()) << "the connection's work goes on";
        }, false);
        EXPECT_FALSE(writesOf(kEdsPropID_Av, AvToCode(RemoteFormatAV5_6)).empty());
        EXPECT_EQ(cameraWordOf(kEdsPropID_Av), AvToCode(RemoteFormatAV5_6));
        EXPECT_EQ(form->ComboBoxAv->currentText(), QStringLiteral("5.6"));
        EXPECT_TRUE(form->chkInitFromFile->isChecked());
        ASSERT_TRUE(pumpUntil([&] { return main->CameraSide().Camera().LiveViewRunning(); }));
        shootThroughTheWindow();
        ASSERT_TRUE(waitForCameraJobs());
        TearDown();
    }
}

// A body busy for three seconds just after it connected (writing its card, say): the live
// view's start asks it again for the page's settings, by the clock and off the window's thread,
// until it takes them. The window turns all the while and a box opened meanwhile takes the
// first Enter; then the live view runs with the page's shutter speed on the body, and the shot
// is taken.
TEST_F(MainWindowCameraWork, BodyBusyAtTheLiveViewsStartLeavesTheWindowTurningThenShoots)
{
    WidgetMessages realBoxes;
    ScopedMessageService real(&realBoxes);
    // The box's camera event is looked at when the test lets the message thread look.
    heldMessagePauses = true;
    showWindow(QByteArray(kOneBody) + "[Faults]\nEdsSetPropertyData.0x406=0x81,0,0,3000\n");
    // The session's pauses as the program makes them, and where.
    std::atomic<int> pausesOnTheWindowThread{0};
    form->CamRemote->Session().SetWaitFunction([&](int ms) {
        if (QThread::currentThread() == qApp->thread())
            ++pausesOnTheWindowThread;
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    });
    const auto tvAnswers = [&](const char* answer) {
        const std::vector<std::string> writes = calls("EdsSetPropertyData 0x406 ");
        return std::count_if(writes.begin(), writes.end(), [&](const std::string& w) {
            return w.size() >= 10 && w.compare(w.size() - 10, 10, answer) == 0;
        });
    };
    const auto stillBusy = [&] { return tvAnswers("0x00000000") == 0; };
    ASSERT_TRUE(pumpUntil([&] { return tvAnswers("0x00000081") > 0; }, 20000));
    ASSERT_NO_FATAL_FAILURE(letTheLoopTurn());
    EXPECT_TRUE(stillBusy()) << "the window turned while the body answered busy";
    ASSERT_EQ(inject(kEdsStateEvent_CaptureError, 0), 0u);
    ASSERT_TRUE(pumpUntil([&] { return form->MessageThread()->queuedCount() == 1; }));
    letTheMessageThreadLook();
    const BoxAnswer a = answerTheBox(main.get(), false, stillBusy);
    EXPECT_EQ(a.answers, 1) << a.text.toStdString();
    EXPECT_TRUE(a.text.startsWith(QStringLiteral("Camera event-"))) << a.text.toStdString();
    EXPECT_TRUE(a.closedDuring) << "closed while the body answered busy";

    ASSERT_TRUE(pumpUntil([&] { return main->CameraSide().Camera().LiveViewRunning(); }, 20000));
    ASSERT_TRUE(waitForCameraJobs());
    EXPECT_GE(tvAnswers("0x00000081"), 2) << "asked again while busy";
    EXPECT_EQ(tvAnswers("0x00000000"), 1) << "taken once the body was free";
    EXPECT_EQ(pausesOnTheWindowThread.load(), 0);
    // Read as the program reads the camera: in a camera job.
    uint32_t bodyTv = 0;
    bool read = false;
    runCameraJob(
        main.get(),
        [&] { eds().EdsGetPropertyData(form->CamRemote->Session().Camera(), kEdsPropID_Tv, 0, 4, &bodyTv); },
        [&](std::exception_ptr) { read = true; });
    ASSERT_TRUE(pumpUntil([&] { return read; }));
    EXPECT_EQ(shootingParamText(kParamTv, uint8_t(TvFromCode(bodyTv))).toStdString(),
              form->ComboBoxTv->currentText().toStdString());
    ASSERT_NO_FATAL_FAILURE(shootThroughTheWindow());
    EXPECT_EQ(readFile(folder.file(QStringLiteral("G7.jpg"))),
              readFile(folder.file(QStringLiteral("SimPhoto.jpg"))));
}

}  // namespace
}  // namespace vimago::test
