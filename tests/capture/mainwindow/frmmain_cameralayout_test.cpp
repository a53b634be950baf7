// Where the camera panel's controls sit, with the live view on and off, on the simulated camera.
#include "camera/remotewindow/formremote.h"
#include "capture/mainwindow/frmmain.h"
#include "capture/mainwindow/camerasession.h"
#include "capture/mainwindow/frmmain_camera.h"
#include "platform/messages.h"
#include "tests/camera/session/sessiontest.h"
#include "tests/capture/mainwindow/remotewindowtest.h"
#include "tests/support/pump.h"
#include "tests/support/testsupport.h"
#include "tests/support/windowpointer.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace vimago::test {
namespace {

class CameraPanelLayout : public CameraSession {
protected:
    void TearDown() override
    {
        closeRemoteAndMain(form, main);
        CameraSession::TearDown();
    }

    // The window as the program shows it, in Polish, with every language on its menu, for a
    // studio flash whose live view has the light slider: it connects and starts the live view.
    void showWindow()
    {
        for (const char* name : {"Polish.ini", "English.ini", "French.ini", "Dutch.ini",
                                 "VimagoPrintoutsPL.xml", "VimagoPrintoutsEN.xml",
                                 "VimagoPrintoutsFR.xml", "VimagoPrintoutsNL.xml", "Podstawowy.wmf",
                                 "installation.ini"})
            folder.write(QString::fromLatin1(name), readFile(sourceDataFile(QString::fromLatin1(name))));
        folder.write(QStringLiteral("vimago.ini"),
                     "[Ustawienia]\nLanguage=Polish.ini\nLangs=_PL_FR_EN_NL\nIsCamera=2\n"
                     "OnlineView=2\nZarvDevice=0\nOtherFlash=1\nViewControl=1\nCanonInitSettings=0\n"
                     "DaneTeleAdresowe=Studio\nPathFoto="
                         + QFile::encodeName(folder.file(QStringLiteral("photos/"))) + "\n");
        start("[Simulator]\nCameras=1\nTransferDelay=0\nDownloadChunk=4096\n"
              "LiveViewWidth=320\nLiveViewHeight=208\n"
              "[Camera1]\nDescription=Canon EOS 1100D\nSubType=1\n");
        main = std::make_unique<TfrmMain>();
        main->CameraSide().CameraPause = [](int) {};
        WindowServicesSetup setup;
        form = std::make_unique<TFormRemote>(nullptr, nullptr, setup);
        form->CamRemote->Session().SetWaitFunction([](int) {});
        form->CheckBoxProbeRemoteParameters->setChecked(false);
        main->CameraSide().SetFormRemote(form.get());
        main->setWindowState(Qt::WindowNoState);
        main->resize(1280, 1024);
        main->show();
    }

    bool liveView() { return main->CameraSide().Camera().LiveViewRunning(); }
    // The layouts a shown or hidden panel asked for, done (each may ask its parent's again).
    static void letLayoutSettle()
    {
        for (int depth = 0; depth < 8; ++depth)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }

    // The controls the operator's hand goes to, in window coordinates.
    std::map<std::string, QRect> controls() const
    {
        std::map<std::string, QRect> at;
        for (const QWidget* w : {static_cast<QWidget*>(main->Form().btnShoot),
                                 static_cast<QWidget*>(main->Form().BtnVideo),
                                 static_cast<QWidget*>(main->Form().btnBlizej),
                                 static_cast<QWidget*>(main->Form().btnDalej)})
            at[w->objectName().toStdString()] = QRect(w->mapTo(main.get(), QPoint(0, 0)), w->size());
        return at;
    }

    RecordingMessages boxes;
    ScopedMessageService service{&boxes};
    std::unique_ptr<TfrmMain> main;
    std::unique_ptr<TFormRemote> form;
};

std::string describe(const std::map<std::string, QRect>& at)
{
    std::string text;
    for (const auto& [name, r] : at)
        text += name + " " + std::to_string(r.x()) + "," + std::to_string(r.y()) + " "
                + std::to_string(r.width()) + "x" + std::to_string(r.height()) + "; ";
    return text;
}

// The live view's end hides the light slider's panel and leaves its room empty: the shoot
// button, the live-view toggle and the lens buttons stay where they were, in every language.
TEST_F(CameraPanelLayout, ControlsStayWhereTheyAreWhenTheLiveViewEnds)
{
    showWindow();
    ASSERT_TRUE(pumpUntil([&] { return liveView() && main->Form().btnShoot->isEnabled(); }));
    ASSERT_TRUE(main->Form().pnlCameraControl->isVisible());
    const TMainForm& f = main->Form();
    for (QAction* language : {f.ENEnglish1, f.FRFranais1, f.NLNederlands1, f.PLPolski1}) {
        SCOPED_TRACE(language->objectName().toStdString());
        ASSERT_TRUE(chooseFromMenu(f.speedLanguage, language));
        if (!liveView())
            clickOn(f.BtnVideo);
        ASSERT_TRUE(pumpUntil([&] { return liveView() && f.pnlViewControl->isVisible(); }));
        letLayoutSettle();
        const auto withLiveView = controls();

        clickOn(f.BtnVideo);
        ASSERT_TRUE(pumpUntil([&] { return !liveView() && f.pnlViewControl->isHidden(); }));
        letLayoutSettle();
        EXPECT_EQ(describe(controls()), describe(withLiveView));

        clickOn(f.BtnVideo);
        ASSERT_TRUE(pumpUntil([&] { return liveView() && f.pnlViewControl->isVisible(); }));
        letLayoutSettle();
        EXPECT_EQ(describe(controls()), describe(withLiveView));
    }
    EXPECT_TRUE(boxes.shown.empty()) << boxes.texts().join(QLatin1Char('|')).toStdString();
}

}  // namespace
}  // namespace vimago::test
