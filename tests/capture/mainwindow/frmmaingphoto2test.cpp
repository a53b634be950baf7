/*
 * Builds the fixture that drives the main window and the remote-control window on libgphoto2's
 * virtual camera, compiled only with VIMAGO_HAVE_GPHOTO2. SetUp prepares the virtual camera and
 * the program folder, or skips the test with the reason prepare gives. It then builds the windows
 * and waits for the shoot button to turn on. The shot helpers clear PhotoReceived, click the shoot
 * button and wait for the photo. The session's waits are recorded rather than waited, so
 * writeRetries can count them.
 */
#ifdef VIMAGO_HAVE_GPHOTO2
#include "tests/capture/mainwindow/frmmaingphoto2test.h"

#include "camera/binding/cameralibrary.h"
#include "camera/component/camremote.h"
#include "capture/mainwindow/camerasession.h"
#include "picture/jpegcodec.h"
#include "tests/camera/component/componenttest.h"
#include "tests/capture/mainwindow/remotewindowtest.h"
#include "tests/support/windowpointer.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QToolButton>

#include <algorithm>

// libgphoto2's virtual port driver keeps its emulated camera's allocations for the life of the
// process; they are libgphoto2's, reached only through its port library.
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer's suppression list: leaks whose stack passes through that module are not
    // reported.
    return "leak:libgphoto2_port.so\n";
}

namespace vimago::test {

bool writeNoisePicture(const QTemporaryDir& dir, QSize size, quint32 seed, qint64 atLeast)
{
    const QString folder = dir.filePath(QStringLiteral("DCIM/100VIMAG"));
    // Fails if the temporary folder is invalid or the pictures folder cannot be made.
    if (!dir.isValid() || !QDir().mkpath(folder))
        return false;
    QImage noise(size, QImage::Format_RGB32);
    // The same seed always gives the same picture.
    QRandomGenerator random(seed);
    for (int y = 0; y < noise.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x)
            line[x] = random.generate() | 0xFF000000u;
    }
    JpegEncodeOptions best;
    best.quality = 100;
    best.optimizeCoding = false;
    const QString file = folder + QStringLiteral("/IMG_0001.JPG");
    // The encoder's result is not checked; the size test below also catches a file that is
    // missing.
    encodeJpegFile(noise, file, best);
    return QFileInfo(file).size() > atLeast;
}

void MainWindowVirtualCamera::SetUp()
{
    // A non-empty reason skips the test before any window is made.
    if (const QString why = prepare(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    start();
    // The failure message lists every box shown, separated by '|'.
    ASSERT_TRUE(pumpUntil([&] { return main->Form().btnShoot->isEnabled(); }, kCameraDeadlineMs))
        << boxes.texts().join(QLatin1Char('|')).toStdString();
}

QString MainWindowVirtualCamera::prepare()
{
    // An empty `pictures` lets the virtual camera use its built folder.
    if (const QString why = vusb.prepare(pictures); !why.isEmpty())
        return why;
    writeProgramFolder();
    linkGphoto2(folder.path());
    FreeCameraLibrary();
    return QString();
}

void MainWindowVirtualCamera::writeProgramFolder()
{
    folder.write(QStringLiteral("vimago.ini"),
                 "[Ustawienia]\nLanguage=Polish.ini\nIsCamera=2\nOnlineView=2\nZarvDevice=0\n"
                 "OtherFlash=0\nCanonInitSettings=0\nDaneTeleAdresowe=Studio\nPathFoto="
                     + QFile::encodeName(folder.file(QStringLiteral("photos/"))) + "\n");
    for (const char* name : {"installation.ini", "Polish.ini", "VimagoPrintoutsPL.xml", "Podstawowy.wmf"})
        folder.write(QString::fromLatin1(name), readFile(sourceDataFile(QString::fromLatin1(name))));
}

void MainWindowVirtualCamera::start()
{
    main = std::make_unique<TfrmMain>();
    main->CameraSide().CameraPause = [](int) {};
    WindowServicesSetup setup;
    form = std::make_unique<TFormRemote>(nullptr, nullptr, setup);
    // Each wait is recorded in milliseconds and returns at once.
    form->CamRemote->Session().SetWaitFunction([this](int ms) { waits.push_back(ms); });
    main->CameraSide().SetFormRemote(form.get());
    main->setWindowState(Qt::WindowNoState);  // the clicks go where the window system has it
    main->resize(1280, 1024);
    main->show();
}

void MainWindowVirtualCamera::TearDown()
{
    vimago::test::closeRemoteAndMain(form, main);
    FreeCameraLibrary();
}

void MainWindowVirtualCamera::toTheCameraPage()
{
    if (!main->Form().btnCameraControl->isChecked())
        clickOn(main->Form().btnCameraControl);
    ASSERT_TRUE(main->Form().btnShoot->isVisible());
}

void MainWindowVirtualCamera::shoot()
{
    main->PhotoArea().PhotoReceived = false;
    // Reset, unlike in shootThroughTheWindow, so a test can see the progress bar move again for
    // this shot.
    main->Form().ProgressBar->setValue(0);
    toTheCameraPage();
    // As the operator, once the button is on: it is off while camera work runs.
    ASSERT_TRUE(pumpUntil([&] { return main->Form().btnShoot->isEnabled(); }, kCameraDeadlineMs));
    clickOn(main->Form().btnShoot);
    ASSERT_TRUE(pumpUntil([&] { return main->PhotoArea().PhotoReceived; }, kCameraDeadlineMs))
        << boxes.texts().join(QLatin1Char('|')).toStdString();
}

void MainWindowVirtualCamera::shootThroughTheWindow()
{
    main->PhotoArea().PhotoReceived = false;
    toTheCameraPage();
    // As the operator, once the button is on: it is off while camera work runs.
    ASSERT_TRUE(pumpUntil([&] { return main->Form().btnShoot->isEnabled(); }, kCameraDeadlineMs));
    clickOn(main->Form().btnShoot);
    ASSERT_TRUE(pumpUntil([&] { return main->PhotoArea().PhotoReceived; }, kCameraDeadlineMs))
        << boxes.texts().join(QLatin1Char('|')).toStdString();
}

void MainWindowVirtualCamera::expectOnlyTheNoLiveViewNote() const
{
    // Exact match: a second note, or any other box, adds text after a '|' and fails.
    EXPECT_EQ(boxes.texts().join(QLatin1Char('|')).toStdString(), kNoLiveViewNote.toStdString());
}

int MainWindowVirtualCamera::writeRetries() const
{
    // Only waits of exactly 100 ms count, one for each retry; the session's other waits are
    // ignored.
    return int(std::count(waits.begin(), waits.end(), 100));
}

}  // namespace vimago::test

#endif  // VIMAGO_HAVE_GPHOTO2
