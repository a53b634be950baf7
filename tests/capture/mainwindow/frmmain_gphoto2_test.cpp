// The main window and the real remote-control window offscreen on the camera library for real
// cameras (libgphoto2), driving libgphoto2's own virtual camera (the fixture:
// frmmaingphoto2test.h).
#ifdef VIMAGO_HAVE_GPHOTO2
#include "tests/capture/mainwindow/frmmaingphoto2test.h"

#include "camera/binding/cameralibrary.h"
#include "camera/binding/camerrors.h"
#include "camera/binding/edsdk.h"
#include "camera/component/camremote.h"
#include "camera/remotewindow/shootingparams.h"
#include "camera/support/camerajobs.h"
#include "capture/dialogs/settingsdialog.h"
#include "capture/mainwindow/camerasession.h"
#include "capture/widgets/imagebox.h"
#include "tests/camera/component/componenttest.h"
#include "common/widgetmessages.h"
#include "tests/camera/portfaults.h"
#include "tests/capture/mainwindow/frmmaincameratest.h"
#include "tests/support/windowpointer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <clocale>
#include <csignal>
#include <functional>
#include <memory>
#include <libintl.h>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

namespace vimago::test {
namespace {

TEST_F(MainWindowVirtualCamera, ShotFromTheShootButtonArrivesAsTheNewPhoto)
{
    EXPECT_TRUE(form->RemoteProcessStarted);
    EXPECT_EQ(main->CameraSide().CameraReady, 1);
    EXPECT_TRUE(main->Form().btnInitCamera->isChecked());
    EXPECT_EQ(form->CameraInfo.CameraModelName, QStringLiteral("Nikon DSC D750"));
    // The virtual camera gives no preview: the live view does not run, and the program goes on.
    EXPECT_FALSE(main->CameraSide().Camera().LiveViewRunning());

    shoot();
    EXPECT_EQ(form->EditPCDirectory->text(), main->Settings().PhotoFolder);
    EXPECT_EQ(main->Form().ProgressBar->value(), 100);
    EXPECT_EQ(readFile(folder.file(QStringLiteral("G7.jpg"))), vusb.picture)
        << "byte for byte the camera's picture";
    EXPECT_TRUE(QFileInfo(main->Photo().File()).absoluteFilePath().startsWith(
        QDir(folder.file(QStringLiteral("photos"))).absolutePath()));
    EXPECT_FALSE(main->Form().Foto->Picture().isNull());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    expectOnlyTheNoLiveViewNote();
}

// The virtual camera does not count its shots (libgphoto2 offers no "availableshots" for it):
// the connection goes on without a box for what the body lacks, and the count is left out.
TEST_F(MainWindowVirtualCamera, ConnectionShowsNoBoxForWhatTheBodyLacks)
{
    EXPECT_TRUE(form->mReleaseProcessActive);
    EXPECT_EQ(form->LabelPicturesLeft->text(), QStringLiteral("Pictures left: "));
    // As the connection and every shot show it again.
    form->LabelPicturesLeft->clear();
    EXPECT_NO_THROW(form->ShowPicturesLeft());
    EXPECT_EQ(form->LabelPicturesLeft->text(), QStringLiteral("Pictures left: "));
    expectOnlyTheNoLiveViewNote();
}

// The camera unplugged after a shot: the library's shut-down event reaches the operator, the
// next release fails with the error the program reports, and the photo already taken stays.
TEST_F(MainWindowVirtualCamera, CameraUnpluggedAfterAShotLosesNothing)
{
    shoot();
    const QString photo = main->Photo().File();
    const QByteArray taken = readFile(folder.file(QStringLiteral("G7.jpg")));
    ASSERT_EQ(taken, vusb.picture);

    ASSERT_TRUE(vusb.unplug());
    ASSERT_TRUE(pumpUntil([&] {
        return boxes.texts().join(QLatin1Char('|')).contains(QLatin1String("Shutdown"));
    }, kCameraDeadlineMs)) << boxes.texts().join(QLatin1Char('|')).toStdString();

    // The next release is refused with the error the program reports.
    boxes.shown.clear();
    main->PhotoArea().PhotoReceived = false;
    QString refused;
    try {
        toTheCameraPage();
        if (main->Form().btnShoot->isEnabled())
            clickOn(main->Form().btnShoot);
    } catch (const ECamException& e) {
        refused = e.message();
    }
    EXPECT_TRUE(!refused.isEmpty() || pumpUntil([&] { return !boxes.shown.empty(); }, kCameraDeadlineMs))
        << "the release after the camera went is refused";
    EXPECT_FALSE(main->PhotoArea().PhotoReceived);
    EXPECT_EQ(main->Photo().File(), photo);
    EXPECT_EQ(readFile(folder.file(QStringLiteral("G7.jpg"))), taken);
    EXPECT_FALSE(main->Form().Foto->Picture().isNull());
}

// A body whose driver gives previews (the virtual camera's driver answering libgphoto2's preview
// capture with a recorded preview JPEG): the live view starts and its frames reach the live image.
TEST_F(MainWindowVirtualCamera, RecordedPreviewFramesReachTheLiveImage)
{
    using Recorded = uint32_t(const char*);
    auto* recorded = reinterpret_cast<Recorded*>(cameraLibrarySymbol("VimagoGp2_RecordedPreview"));
    ASSERT_NE(recorded, nullptr);
    ASSERT_EQ(recorded(VIMAGO_SOURCE_DIR "/tests/camera/gphoto2/fixtures/preview.jpg"), 0u);
    main->Form().Image->setPicture(QImage());
    main->Form().BtnVideo->setChecked(true);
    main->CameraSide().BtnVideoClick();
    ASSERT_TRUE(pumpUntil([&] { return main->Form().Image->Picture().size() == QSize(640, 424); },
                          kCameraDeadlineMs))
        << boxes.texts().join(QLatin1Char('|')).toStdString();
    // Frames flow from the body's start on; the start's last steps (the focus mode) follow.
    EXPECT_TRUE(pumpUntil([&] { return main->CameraSide().Camera().LiveViewRunning(); }));
    EXPECT_TRUE(pumpUntil([&] { return main->Form().btnShoot->isEnabled(); }));
}

// A new installation: the program folder as the build makes it (data/, then the first-install
// files), the remote window's own defaults (probing the accepted values on), the studio's
// address typed at the first start. The body lacks some of the probed settings and refuses
// the shutter speeds it does not offer: the connection goes on, the shot arrives, and no
// refused value is asked for again and again.
class MainWindowVirtualCameraFirstInstall : public MainWindowVirtualCamera {
protected:
    void writeProgramFolder() override
    {
        ASSERT_EQ(runTool(QStringLiteral("cmake"),
                          {QStringLiteral("-E"), QStringLiteral("copy_directory"),
                           QStringLiteral(VIMAGO_SOURCE_DIR "/data"), folder.path()}),
                  0);
        ASSERT_EQ(runTool(QStringLiteral("cmake"),
                          {QStringLiteral("-DSOURCE_DIR=" VIMAGO_SOURCE_DIR "/cmake/firstinstall"),
                           QStringLiteral("-DTARGET_DIR=") + folder.path(), QStringLiteral("-P"),
                           QStringLiteral(VIMAGO_SOURCE_DIR "/cmake/CopyIfMissing.cmake")}),
                  0);
        boxes.inputs = {QStringLiteral("Foto Studio, ul. Długa 1")};
    }
};

TEST_F(MainWindowVirtualCameraFirstInstall, ConnectsProbesAndShootsWithoutRetryingRefusedValues)
{
    EXPECT_TRUE(form->CheckBoxProbeRemoteParameters->isChecked());
    EXPECT_TRUE(form->RemoteProcessStarted);
    EXPECT_EQ(main->CameraSide().CameraReady, 1);
    EXPECT_TRUE(main->Form().btnInitCamera->isChecked());
    // What the body offers was probed; what it lacks is left out.
    EXPECT_GT(form->ComboBoxTv->count(), 0);
    EXPECT_GT(form->ComboBoxAv->count(), 0);
    EXPECT_EQ(writeRetries(), 0) << "a refused value is not asked for again";
    shoot();
    EXPECT_EQ(readFile(folder.file(QStringLiteral("G7.jpg"))), vusb.picture)
        << "byte for byte the camera's picture";
    EXPECT_FALSE(main->Form().Foto->Picture().isNull());
    EXPECT_EQ(main->Form().ProgressBar->value(), 100);
    EXPECT_EQ(writeRetries(), 0) << "nor before the release";
    // The installation's lighting is the Zarv device, which wants the body in M: this body has no
    // exposure mode to set, and says so; then the note that it gives no live view; then, once,
    // that it keeps its own shutter speed for the flash's, which it does not offer (the remote
    // window's message thread hands that one on, so it may come after the photo).
    pumpUntil([&] { return boxes.texts().size() >= 3; }, kCameraDeadlineMs);
    const QStringList texts = boxes.texts();
    ASSERT_EQ(texts.size(), 3) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Wystąpił problem z ustawieniem aparatu w tryb pracy M")))
        << texts[0].toStdString();
    EXPECT_EQ(texts[1], kNoLiveViewNote);
    EXPECT_TRUE(texts[2].startsWith(QStringLiteral("Aparat nie przyjął wartości Tv 1/125")))
        << texts[2].toStdString();
}

// The camera held by another program (a second gphoto2, as the desktop's file manager holds a
// real one): the main window's start-up connection tells the operator so, in the program's
// words and libgphoto2's, and the window goes on without the camera.
class MainWindowVirtualCameraInUse : public MainWindowVirtualCamera {
protected:
    void SetUp() override
    {
        if (const QString why = prepare(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        if (!haveTool(QStringLiteral("gphoto2")))
            GTEST_SKIP() << "the gphoto2 program is not installed";
        holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // It ends with the test program, also one a sanitizer stops: held on, it would keep
        // the camera and ctest's end of the error channel for its ten minutes.
        holder.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        holder.start(QStringLiteral("gphoto2"),
                     {QStringLiteral("--port"), QStringLiteral("usb:>rec"), QStringLiteral("--camera"),
                      QStringLiteral("Nikon DSC D750"), QStringLiteral("--wait-event=600s")});
        ASSERT_TRUE(holder.waitForStarted());
        ASSERT_TRUE(pumpUntil([&] { return held() || holder.state() == QProcess::NotRunning; },
                              kCameraDeadlineMs));
        ASSERT_TRUE(held()) << "the second program did not take the camera";
    }

    void TearDown() override
    {
        MainWindowVirtualCamera::TearDown();
        if (holder.state() != QProcess::NotRunning) {
            holder.kill();
            holder.waitForFinished();
        }
    }

    // The virtual camera's claim (scripts/vusb-camera.d/4-claim.patch) is held by the other
    // program: a lock on ">rec" in the kernel's list. Trying the lock instead would hold it for a
    // moment, and a program claiming the camera just then would be refused.
    static bool held()
    {
        struct stat st {};
        if (::stat(">rec", &st) != 0)
            return false;
        const QString file = QStringLiteral("%1:%2:%3")
                                 .arg(major(st.st_dev), 2, 16, QLatin1Char('0'))
                                 .arg(minor(st.st_dev), 2, 16, QLatin1Char('0'))
                                 .arg(quint64(st.st_ino));
        QFile locks(QStringLiteral("/proc/locks"));
        if (!locks.open(QIODevice::ReadOnly))
            return false;
        // "1: FLOCK  ADVISORY  WRITE 2837 fe:00:10953329 0 EOF"
        for (const QByteArray& line : locks.readAll().split('\n')) {
            const QList<QByteArray> f = line.simplified().split(' ');
            if (f.size() > 5 && f[1] == "FLOCK" && QString::fromLatin1(f[5]) == file)
                return true;
        }
        return false;
    }

    QProcess holder;
};

TEST_F(MainWindowVirtualCameraInUse, StartUpConnectionSaysTheCameraIsInUse)
{
    start();
    ASSERT_TRUE(pumpUntil([&] { return !boxes.shown.empty(); }, kCameraDeadlineMs));
    const QString all = boxes.texts().join(QLatin1Char('|'));
    ASSERT_EQ(boxes.texts().size(), 1) << all.toStdString();
    const QString box = boxes.texts().front();
    EXPECT_TRUE(box.startsWith(QStringLiteral("Błąd w inicjalizacji aparatu!"))) << box.toStdString();
    EXPECT_TRUE(box.contains(QStringLiteral("Aparat jest używany przez inny program"))) << box.toStdString();
    // libgphoto2's own words, in the desktop's language
    EXPECT_TRUE(box.contains(QString::fromUtf8(dgettext("libgphoto2_port-12", "Could not claim the USB device"))))
        << box.toStdString();
    EXPECT_EQ(main->CameraSide().CameraReady, 0);
    EXPECT_FALSE(main->Form().btnInitCamera->isChecked());
}

// The other program lets the camera go: the window finds the camera by itself (its look every
// second) and connects quietly, leaving the page the operator has in front; on the camera's
// page the shot works without a restart of the program and without the connect button.
TEST_F(MainWindowVirtualCameraInUse, FreedByTheOtherProgramTheCameraComesBackByItself)
{
    start();
    ASSERT_TRUE(pumpUntil([&] { return !boxes.shown.empty(); }, kCameraDeadlineMs));
    ASSERT_EQ(main->CameraSide().CameraReady, 0);
    EXPECT_FALSE(main->Form().btnShoot->isVisible());
    holder.kill();
    holder.waitForFinished();
    ASSERT_FALSE(held());
    boxes.shown.clear();
    ASSERT_TRUE(pumpUntil([&] { return main->CameraSide().CameraReady == 1; }, kCameraDeadlineMs))
        << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(main->Form().btnShoot->isVisible()) << "the page stays as the operator left it";
    shootThroughTheWindow();
    EXPECT_EQ(readFile(folder.file(QStringLiteral("G7.jpg"))), vusb.picture);
    EXPECT_EQ(main->CameraSide().CameraReady, 1);
    EXPECT_TRUE(main->Form().btnInitCamera->isChecked());
    // Quietly: the live view was off when the camera went, so it is not started (nor its note).
    EXPECT_TRUE(boxes.shown.empty()) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(main->Form().BtnVideo->isChecked());
}

// A Polish desktop (ctest runs this suite under LANG=pl_PL.UTF-8, which the application took
// at its start, LC_NUMERIC too) with libgphoto2's translations installed, and the program
// folder's first-install settings: libgphoto2 names the save target "Wewnętrzny RAM" and
// prints the f-numbers as "f/5,6".
class MainWindowVirtualCameraPolishDesktop : public MainWindowVirtualCameraFirstInstall {
protected:
    void SetUp() override
    {
        const char* messages = std::setlocale(LC_MESSAGES, nullptr);
        ASSERT_TRUE(messages && QByteArray(messages).startsWith("pl_PL"))
            << "run under LANG=pl_PL.UTF-8, as ctest does (scripts/install-deps makes the locale)";
        ASSERT_STRNE(dgettext("libgphoto2-6", "Internal RAM"), "Internal RAM")
            << "libgphoto2's translations (libgphoto2-l10n) are not installed";
        MainWindowVirtualCameraFirstInstall::SetUp();
    }
};

TEST_F(MainWindowVirtualCameraPolishDesktop, ConnectsShootsAndReadsTheBodysSettings)
{
    EXPECT_TRUE(form->RemoteProcessStarted);
    EXPECT_EQ(main->CameraSide().CameraReady, 1);
    // the battery's "50%", read at the connection: on battery, half full
    EXPECT_EQ(form->CameraInfo.BatterySource, 2);
    EXPECT_EQ(form->CameraInfo.BatteryLevel, 2);

    shoot();
    EXPECT_EQ(readFile(folder.file(QStringLiteral("G7.jpg"))), vusb.picture)
        << "byte for byte the camera's picture";
    EXPECT_FALSE(main->Form().Foto->Picture().isNull());

    // The body's settings as the library reads them from libgphoto2's Polish texts: the f-number,
    // shutter speed and compensation (printed with a decimal comma) as codes, the battery, and
    // the save target the connection chose. (The virtual camera has no white balance: the
    // value-table tests read it from the Polish settings of real bodies.)
    const auto word = [&](EdsPropertyID id) {
        uint32_t v = 0xFFFFFFFFu;
        const EdsCameraRef camera = form->CamRemote->Session().Camera();
        EXPECT_EQ(besideTheWindow([&] { return eds().EdsGetPropertyData(camera, id, 0, 4, &v); }), 0u) << id;
        return v;
    };
    EXPECT_NE(word(kEdsPropID_Av), 0xFFFFFFFFu);
    EXPECT_NE(word(kEdsPropID_Tv), 0xFFFFFFFFu);
    EXPECT_NE(word(kEdsPropID_ExposureCompensation), 0xFFFFFFFFu);
    EXPECT_EQ(word(kEdsPropID_BatteryLevel), 49u);
    EXPECT_EQ(word(kEdsPropID_SaveTo), kEdsSaveTo_Host);
}

// The camera unplugged and plugged back during a session: the operator is told the camera went
// (the shut-down box, in words), and the next shot from the shoot button works without the
// connect button being touched; the photo taken before stays.
TEST_F(MainWindowVirtualCamera, CameraPluggedBackTheNextShotWorks)
{
    shoot();
    const QByteArray taken = readFile(folder.file(QStringLiteral("G7.jpg")));
    ASSERT_EQ(taken, vusb.picture);
    const QString before = main->Photo().File();

    ASSERT_TRUE(vusb.unplug());
    ASSERT_TRUE(pumpUntil([&] {
        return boxes.texts().join(QLatin1Char('|')).contains(QLatin1String("Camera event-Shutdown"));
    }, kCameraDeadlineMs)) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(readFile(folder.file(QStringLiteral("G7.jpg"))), taken);
    EXPECT_TRUE(QFileInfo::exists(before));

    ASSERT_TRUE(vusb.plugBack());
    boxes.shown.clear();
    ASSERT_TRUE(main->Form().btnShoot->isEnabled());
    shoot();
    EXPECT_TRUE(main->Form().btnInitCamera->isChecked());
    EXPECT_EQ(readFile(folder.file(QStringLiteral("G7.jpg"))), vusb.picture);
    EXPECT_NE(main->Photo().File(), before);
    EXPECT_TRUE(QFileInfo::exists(before)) << "the photo taken before the camera went";
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(QLatin1Char('|')).toStdString();
}

// A camera whose picture is a 20 MB JPEG.
class MainWindowVirtualCameraLargePicture : public MainWindowVirtualCamera {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(writeNoisePicture(large, QSize(3400, 2600), 23, 15 * 1024 * 1024));
        pictures = large.path();
        MainWindowVirtualCamera::SetUp();
    }
    QTemporaryDir large;
};

// While the picture downloads, the main window's event loop keeps turning (a timer of the window's
// thread ticks), and the progress bar shows the download's progress on its way to 100.
TEST_F(MainWindowVirtualCameraLargePicture, TheWindowTurnsAndShowsTheProgressWhileThePictureDownloads)
{
    const TEDSDK& session = form->CamRemote->Session();
    int ticksDuring = 0;
    std::set<int> shown;
    const auto look = [&] {
        const int value = main->Form().ProgressBar->value();
        if (value > 0 && value < 100)
            shown.insert(value);
    };
    QTimer beat;
    beat.setInterval(5);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        if (session.DownloadState() != 0)
            ++ticksDuring;
        look();
    });
    QObject::connect(main->Form().ProgressBar, &QProgressBar::valueChanged, look);
    beat.start();
    shoot();
    beat.stop();
    EXPECT_GE(ticksDuring, 2) << "the event loop turned while the picture downloaded";
    // How many values a busy machine lets the window show depends on its load (a newer report
    // replaces one not yet shown); bench_gphoto2 holds the goal of three.
    EXPECT_GE(shown.size(), 1u) << "progress values shown";
    EXPECT_EQ(main->Form().ProgressBar->value(), 100);
    EXPECT_EQ(readFile(folder.file(QStringLiteral("G7.jpg"))), vusb.picture) << "byte for byte";
    EXPECT_FALSE(main->Form().Foto->Picture().isNull());
    expectOnlyTheNoLiveViewNote();
}

// The first-install program folder on a camera whose picture is a JPEG of several MB, with the
// faults at its USB port (a read held in the middle of the download, tests/support/portfaults).
class MainWindowVirtualCameraAtThePort : public MainWindowVirtualCameraFirstInstall {
protected:
    void SetUp() override
    {
        if (const QString why = PortFaults::missing(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(writeNoisePicture(large, QSize(2000, 1500), 29, 4 * 1024 * 1024));
        pictures = large.path();
        MainWindowVirtualCameraFirstInstall::SetUp();
    }

    // The operator's words that the shot is lost, in the program's language.
    bool toldToShootAgain() const
    {
        return boxes.texts().join(QLatin1Char('|')).contains(kShootAgain);
    }

    // A shot whose download is held at the port a few MB in; `world` acts once the read waits
    // (from a thread of its own: the window is in the download meanwhile). Returns when the
    // operator has been told.
    void shotHeldMidDownload(const std::function<void()>& world)
    {
        ASSERT_TRUE(faults.arm("hold", kIntoTheDownload));
        std::thread acting([&] {
            if (faults.waitHeld())
                world();
        });
        boxes.shown.clear();
        main->PhotoArea().PhotoReceived = false;
        toTheCameraPage();
        clickOn(main->Form().btnShoot);
        const bool told = pumpUntil([&] { return toldToShootAgain(); }, kCameraDeadlineMs);
        acting.join();
        ASSERT_TRUE(told) << boxes.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(main->PhotoArea().PhotoReceived);
        EXPECT_EQ(main->Form().ProgressBar->value(), 0) << "the bar shows no download";
        EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("G7.jpg"))));
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }

    // The camera unplugged while a read of the download waits, plugged back once the operator was
    // told: the next shot arrives, the connect button untouched.
    void cameraLostMidDownload()
    {
        shotHeldMidDownload([&] {
            vusb.unplug();
            faults.clear();
        });
        // One box for the lost download, in words: not the library's error beside it.
        const QString all = boxes.texts().join(QLatin1Char('|'));
        EXPECT_FALSE(all.contains(QLatin1String("EdsDownload"))) << all.toStdString();
        EXPECT_EQ(boxes.texts().filter(kShootAgain).size(), 1) << all.toStdString();
        ASSERT_TRUE(vusb.plugBack());
        boxes.shown.clear();
        shootThroughTheWindow();
        EXPECT_EQ(readFile(folder.file(QStringLiteral("G7.jpg"))), vusb.picture) << "byte for byte";
        EXPECT_EQ(main->Form().ProgressBar->value(), 100);
        EXPECT_TRUE(main->Form().btnInitCamera->isChecked());
    }

    static constexpr qint64 kIntoTheDownload = 3 * 1024 * 1024;
    const QString kShootAgain = QString::fromUtf8("Zrób zdjęcie ponownie.");
    QTemporaryDir large;
    PortFaults faults;
};

TEST_F(MainWindowVirtualCameraAtThePort, CameraLostMidDownloadTheNextShotArrivesOncePluggedBack)
{
    cameraLostMidDownload();
}

// A read that the camera never answers: the download ends at the library's limit (shortened for
// the tests' build), while the read still waits, the operator is told, and once the camera
// answers again the next shot arrives.
TEST_F(MainWindowVirtualCameraAtThePort, StalledDownloadEndsWithAMessageAndTheNextShotWorks)
{
    // The held download's limit; the next shot's download takes the library's own.
    std::optional<ScopedEnv> limit;
    limit.emplace("VIMAGO_GP2_STALL_MS", "5000");
    shotHeldMidDownload([] {});
    EXPECT_TRUE(faults.isHeld() && faults.armed()) << "ended by the limit, the read still held";
    faults.clear();
    limit.reset();
    boxes.shown.clear();
    shootThroughTheWindow();
    EXPECT_EQ(readFile(folder.file(QStringLiteral("G7.jpg"))), vusb.picture) << "byte for byte";
    EXPECT_TRUE(main->Form().btnInitCamera->isChecked());
}

// A stalled download given up, and a shot while the camera still holds the read: the
// connection cannot be made again then (the given-up read holds the port), and the operator is
// told so. Once the camera answers, the next press of the shoot button brings the photo.
TEST_F(MainWindowVirtualCameraAtThePort, ShotDuringAStallTheNextShotArrivesOnceTheCameraAnswers)
{
    std::optional<ScopedEnv> limit;
    limit.emplace("VIMAGO_GP2_STALL_MS", "5000");
    shotHeldMidDownload([] {});
    ASSERT_TRUE(faults.isHeld() && faults.armed()) << "ended by the limit, the read still held";
    boxes.shown.clear();
    toTheCameraPage();
    ASSERT_TRUE(pumpUntil([&] { return main->Form().btnShoot->isEnabled(); }, kCameraDeadlineMs));
    clickOn(main->Form().btnShoot);
    ASSERT_TRUE(pumpUntil([&] {
        return boxes.texts().join(QLatin1Char('|')).contains(QStringLiteral("Błąd w inicjalizacji aparatu!"));
    }, kCameraDeadlineMs)) << boxes.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(pumpUntil([&] { return main->Form().btnShoot->isEnabled() && !cameraJobRunning(); },
                          kCameraDeadlineMs));
    EXPECT_TRUE(faults.isHeld()) << "the shot came while the camera held the read";
    EXPECT_FALSE(main->PhotoArea().PhotoReceived);

    faults.clear();
    limit.reset();
    boxes.shown.clear();
    shootThroughTheWindow();
    EXPECT_EQ(readFile(folder.file(QStringLiteral("G7.jpg"))), vusb.picture) << "byte for byte";
    EXPECT_TRUE(main->Form().btnInitCamera->isChecked());
}

// The settings window opened through the main window while a download stalls, closed with
// OK (its other-lamp box ticks the remote window's, whose handler asks the camera that does not
// answer), and the camera answering again: after the next shot, whose press opens the remote
// mode again, the parameters page shows the shutter speed the body has.
TEST_F(MainWindowVirtualCameraAtThePort, SettingsWindowDuringAStallThePageShowsTheBodysShutterSpeed)
{
    // The body's Tv, read as the program reads the camera: in a camera job.
    const auto bodyTv = [&] {
        auto read = std::make_shared<RemoteParametersType>();
        bool done = false;
        TCamRemote* cam = form->CamRemote;
        runCameraJob(
            main.get(), [cam, read] { cam->GetRemoteParameters(*read); },
            [&](std::exception_ptr) { done = true; });
        EXPECT_TRUE(pumpUntil([&] { return done; }, kCameraDeadlineMs));
        return shootingParamText(kParamTv, read->Tv);
    };
    std::optional<ScopedEnv> limit;
    limit.emplace("VIMAGO_GP2_STALL_MS", "5000");
    ASSERT_TRUE(faults.arm("hold", kIntoTheDownload));
    toTheCameraPage();
    clickOn(main->Form().btnShoot);
    ASSERT_TRUE(pumpUntil([&] { return faults.isHeld(); }, kCameraDeadlineMs));
    bool opened = false;
    whenModal<TfrmUstawienia>(
        [&](TfrmUstawienia& dlg) {
            opened = true;
            clickOn(dlg.btnOK);
        },
        kCameraDeadlineMs);
    clickOn(main->Form().btnUstawienia);
    ASSERT_TRUE(opened);
    ASSERT_TRUE(pumpUntil([&] { return toldToShootAgain(); }, kCameraDeadlineMs))
        << boxes.texts().join(QLatin1Char('|')).toStdString();
    faults.clear();
    limit.reset();
    // The remote mode the failed download closed opens again at the next press.
    ASSERT_TRUE(waitForCameraJobs(kCameraDeadlineMs));

    shootThroughTheWindow();
    EXPECT_EQ(readFile(folder.file(QStringLiteral("G7.jpg"))), vusb.picture) << "byte for byte";
    ASSERT_TRUE(waitForCameraJobs(kCameraDeadlineMs));
    EXPECT_EQ(bodyTv().toStdString(), form->ComboBoxTv->currentText().toStdString()) << "after the shot";
}

// The camera stops answering while the operator connects it (every read at the port held from
// the connect button's press): the window turns and takes input meanwhile, with the connect
// button off; once the camera answers, the connection ends and the next shot arrives.
TEST_F(MainWindowVirtualCameraAtThePort, ConnectionWithAReadHeldLeavesTheWindowTurning)
{
    clickOn(main->Form().btnInitCamera);  // released: disconnected a second later
    ASSERT_TRUE(pumpUntil([&] { return !form->RemoteProcessStarted && !cameraJobRunning(); },
                          kCameraDeadlineMs));
    ASSERT_FALSE(main->Form().btnInitCamera->isChecked());
    ASSERT_TRUE(faults.arm("hold", 0));
    clickOn(main->Form().btnInitCamera);  // pressed: connect
    ASSERT_TRUE(pumpUntil([&] { return faults.isHeld(); }, kCameraDeadlineMs));
    bool turned = false;
    QTimer::singleShot(0, main.get(), [&] { turned = true; });
    ASSERT_TRUE(pumpUntil([&] { return turned; }));
    EXPECT_TRUE(faults.isHeld()) << "the window turned while the read waited";
    EXPECT_FALSE(form->RemoteProcessStarted);
    EXPECT_FALSE(main->Form().btnInitCamera->isEnabled()) << "no second connection meanwhile";
    faults.clear();
    ASSERT_TRUE(pumpUntil([&] { return form->RemoteProcessStarted && !cameraJobRunning(); },
                          kCameraDeadlineMs))
        << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(main->Form().btnInitCamera->isChecked());
    shootThroughTheWindow();
    EXPECT_EQ(readFile(folder.file(QStringLiteral("G7.jpg"))), vusb.picture) << "byte for byte";
}

// The camera stops answering at a shot (every read at the port held from the click on): the
// window turns and takes input meanwhile, a box that comes up (a camera's warning) takes the
// first Enter while the read still waits, and the shoot button stays off; once the camera
// answers, the shot ends and its photo arrives, byte for byte.
TEST_F(MainWindowVirtualCameraAtThePort, ShotWithAReadHeldLeavesTheWindowTurning)
{
    // The boxes of the connection are shown first, one after the other, as they were recorded.
    MessageQueueElementType last;
    last.text = QStringLiteral("the connection's boxes are over");
    form->MessageThread()->AddMessage(last);
    ASSERT_TRUE(pumpUntil([&] { return boxes.texts().contains(last.text); }, kCameraDeadlineMs));
    WidgetMessages realBoxes;
    std::optional<ScopedMessageService> real;
    real.emplace(&realBoxes);
    main->PhotoArea().PhotoReceived = false;
    toTheCameraPage();
    ASSERT_TRUE(pumpUntil([&] { return main->Form().btnShoot->isEnabled() && !cameraJobRunning(); },
                          kCameraDeadlineMs));
    ASSERT_TRUE(faults.arm("hold", 0));
    clickOn(main->Form().btnShoot);
    ASSERT_TRUE(pumpUntil([&] { return faults.isHeld(); }, kCameraDeadlineMs));
    bool turned = false;
    QTimer::singleShot(0, main.get(), [&] { turned = true; });
    ASSERT_TRUE(pumpUntil([&] { return turned; }));
    EXPECT_TRUE(faults.isHeld()) << "the window turned while the read waited";
    EXPECT_FALSE(main->Form().btnShoot->isEnabled()) << "no second shot meanwhile";
    const auto held = [&] { return faults.isHeld() && faults.armed(); };
    form->CamRemoteEvent(EventCallbackType{2, 5});
    const BoxAnswer a = answerTheBox(main.get(), false, held);
    EXPECT_EQ(a.answers, 1) << a.text.toStdString();
    EXPECT_TRUE(a.text.startsWith(QStringLiteral("Camera event-"))) << a.text.toStdString();
    EXPECT_TRUE(a.closedDuring) << "closed while the read waited";
    EXPECT_FALSE(main->PhotoArea().PhotoReceived);
    real.reset();
    faults.clear();
    ASSERT_TRUE(pumpUntil([&] { return main->PhotoArea().PhotoReceived; }, kCameraDeadlineMs));
    EXPECT_EQ(readFile(folder.file(QStringLiteral("G7.jpg"))), vusb.picture) << "byte for byte";
    ASSERT_TRUE(pumpUntil([&] { return main->Form().btnShoot->isEnabled() && !cameraJobRunning(); },
                          kCameraDeadlineMs));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The same on a Polish desktop with libgphoto2's translations (see ...PolishDesktop above).
class MainWindowVirtualCameraAtThePortPolishDesktop : public MainWindowVirtualCameraAtThePort {
protected:
    void SetUp() override
    {
        const char* messages = std::setlocale(LC_MESSAGES, nullptr);
        ASSERT_TRUE(messages && QByteArray(messages).startsWith("pl_PL"))
            << "run under LANG=pl_PL.UTF-8, as ctest does (scripts/install-deps makes the locale)";
        MainWindowVirtualCameraAtThePort::SetUp();
    }
};

TEST_F(MainWindowVirtualCameraAtThePortPolishDesktop, CameraLostMidDownloadTheNextShotArrivesOncePluggedBack)
{
    cameraLostMidDownload();
}

}  // namespace
}  // namespace vimago::test

#endif  // VIMAGO_HAVE_GPHOTO2
