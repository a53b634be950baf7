// The picture between the camera and the disk on the camera library for real cameras, driving
// libgphoto2's virtual camera through the main window: whatever the disk does during a shot (the
// program folder fills while the picture comes in, the photo folder is read-only or full,
// "G7.jpg" cannot be replaced, the download's close loses the file's end), the picture is
// afterwards still among the camera's files as libgphoto2 lists them (and stays there through
// the next shot), or whole beside "G7.jpg" and gone from the camera; the one real box names the
// cause; and the next shot works, and leaves the camera, once the cause is gone.
#ifdef VIMAGO_HAVE_GPHOTO2
#include "tests/capture/mainwindow/frmmaingphoto2test.h"

#include "camera/support/camerajobs.h"
#include "platform/systemtext.h"
#include "tests/camera/gphoto2/virtualcamera.h"
#include "tests/camera/portfaults.h"
#include "tests/capture/mainwindow/photosafetest.h"
#include "tests/support/pump.h"
#include "tests/support/smalldisk.h"
#include "tests/support/windowpointer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QToolButton>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

namespace vimago::test {
namespace {

// The camera's files, in order.
QStringList sortedCameraFiles()
{
    QStringList files = cameraFiles();
    files.sort();
    return files;
}

// A thread beside the test, told to stop and joined when the object ends.
class Beside {
public:
    explicit Beside(std::function<void(const std::atomic<bool>& stop)> work)
        : m_thread([this, work = std::move(work)] { work(m_stop); })
    {
    }
    ~Beside()
    {
        m_stop = true;
        m_thread.join();
    }
    Beside(const Beside&) = delete;
    Beside& operator=(const Beside&) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A camera whose picture is a JPEG of several MB, at the faults of its USB port; the program
// folder and the photo folder each on a small disk of its own.
class MainWindowVirtualCameraPhotoSafeAtThePort : public MainWindowVirtualCamera,
                                                  public ::testing::WithParamInterface<DiskCase> {
protected:
    void SetUp() override
    {
        if (const QString why = PortFaults::missing(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(writeNoisePicture(large, QSize(2000, 1500), 31, 4 * 1024 * 1024));
        pictures = large.path();
        if (const QString why = prepare(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        program.emplace(folder.path(), "24m");
        if (!program->mounted())
            GTEST_SKIP() << program->why();
        ASSERT_TRUE(QDir().mkpath(photos()));
        photoDisk.emplace(photos(), "8m");
        ASSERT_TRUE(photoDisk->mounted()) << photoDisk->why();
        if (GetParam().fault == DiskFault::TargetImmutable) {
            writeFile(g7(), "the shot before");
            if (!setImmutable(g7(), true))
                GTEST_SKIP() << "the file system has no immutable files";
        }
        start();
        ASSERT_TRUE(pumpUntil([&] { return main->Form().btnShoot->isEnabled(); }, kCameraDeadlineMs))
            << boxes.texts().join(QLatin1Char('|')).toStdString();
        // The connection's one box, the note that the body gives no live view, was recorded;
        // from here on the boxes are the real ones.
        ASSERT_TRUE(pumpUntil([&] { return boxes.texts().contains(kNoLiveViewNote); }, kCameraDeadlineMs))
            << boxes.texts().join(QLatin1Char('|')).toStdString();
        realBoxes.emplace();
    }

    void TearDown() override
    {
        MainWindowVirtualCamera::TearDown();
        if (GetParam().fault == DiskFault::TargetImmutable)
            setImmutable(g7(), false);
    }

    QString photos() const { return folder.file(QStringLiteral("photos")); }
    QString g7() const { return folder.file(QStringLiteral("G7.jpg")); }
    QStringList photoFiles() const { return QDir(photos()).entryList({QStringLiteral("F*.jpg")}, QDir::Files); }

    // A click on the shoot button through the window, once the button is on.
    void clickShoot()
    {
        toTheCameraPage();
        ASSERT_TRUE(pumpUntil([&] { return main->Form().btnShoot->isEnabled() && !cameraJobRunning(); },
                              kCameraDeadlineMs));
        clickOn(main->Form().btnShoot);
    }

    // Until the camera work the shot began has ended, its boxes answered.
    void untilTheShotIsOver(const std::function<bool()>& told)
    {
        ASSERT_TRUE(pumpUntil([&] { return told() && !cameraJobRunning(); }, kCameraDeadlineMs))
            << realBoxes->texts.join(QLatin1Char('|')).toStdString();
        ASSERT_TRUE(pumpUntil([&] { return !QApplication::activeModalWidget() && !cameraJobRunning(); },
                              kCameraDeadlineMs));
    }

    static constexpr qint64 kIntoTheDownload = 3 * 1024 * 1024;
    QTemporaryDir large;
    std::optional<SmallDisk> program, photoDisk;
    std::optional<AnsweredBoxes> realBoxes;
    PortFaults faults;
};

TEST_P(MainWindowVirtualCameraPhotoSafeAtThePort, ThePictureStaysOnTheCameraUntilItIsSafeAndTheBoxNamesTheCause)
{
    const DiskCase& c = GetParam();
    QStringList& texts = realBoxes->texts;
    const QStringList before = sortedCameraFiles();
    ASSERT_FALSE(before.isEmpty()) << "the camera's files are listed";

    if (c.fault == DiskFault::CloseFails) {
        ASSERT_TRUE(faults.arm("closefail", 0));
    }
    if (c.fault == DiskFault::PhotoFolderReadOnly) {
        ASSERT_TRUE(photoDisk->setReadOnly(true));
    }
    if (c.fault == DiskFault::PhotoFolderFull) {
        ASSERT_TRUE(photoDisk->fill());
    }
    // The program folder fills while the picture comes in: a read of the download is held a
    // few MB in, and goes on once not one more byte fits (from a thread of its own, whatever
    // the window's thread waits for meanwhile).
    std::atomic<bool> filled{false};
    std::optional<Beside> filling;
    if (c.fault == DiskFault::ProgramFolderFull) {
        ASSERT_TRUE(faults.arm("hold", kIntoTheDownload));
        filling.emplace([&](const std::atomic<bool>& stop) {
            while (!faults.isHeld() && !stop)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            filled = !stop && program->fill();
            faults.clear();
        });
    }
    clickShoot();
    untilTheShotIsOver([&] { return !texts.isEmpty(); });
    filling.reset();
    EXPECT_EQ(filled, c.fault == DiskFault::ProgramFolderFull) << "the program folder filled mid-download";

    const QString box = oneBoxNamingTheCause(texts, c.why);
    ASSERT_FALSE(box.isEmpty());
    EXPECT_TRUE(photoFiles().isEmpty());
    EXPECT_FALSE(QFile::exists(g7()) && readFile(g7()) != vusb.picture && readFile(g7()) != "the shot before")
        << "no part of a picture passes for the photo";
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    const QStringList after = sortedCameraFiles();
    if (c.keptBeside) {
        // Whole beside "G7.jpg" under a name of its own, which the box names: the camera has
        // dropped its copy.
        const QStringList kept = QDir(folder.path()).entryList({QStringLiteral("G7-*.jpg")}, QDir::Files);
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(readFile(folder.file(kept.front())), vusb.picture) << "byte for byte the camera's picture";
        EXPECT_TRUE(box.contains(kept.front())) << box.toStdString();
        EXPECT_EQ(after.join(QLatin1Char(' ')).toStdString(), before.join(QLatin1Char(' ')).toStdString());
    } else {
        // The camera keeps it: one file more than before the shot.
        EXPECT_TRUE(box.contains(QDir::toNativeSeparators(folder.path()))) << box.toStdString();
        EXPECT_EQ(after.size(), before.size() + 1) << after.join(QLatin1Char(' ')).toStdString();
        for (const QString& file : before)
            EXPECT_TRUE(after.contains(file)) << file.toStdString();
        EXPECT_FALSE(QFile::exists(g7() + QStringLiteral(".part")) && c.fault != DiskFault::TargetImmutable);
    }

    // The cause gone, the next shot arrives whole in the photo folder and leaves the camera;
    // a picture the camera kept is still there (the session it was taken in goes on).
    faults.clear();
    program->free();
    photoDisk->free();
    ASSERT_TRUE(photoDisk->setReadOnly(false));
    if (c.fault == DiskFault::TargetImmutable) {
        ASSERT_TRUE(setImmutable(g7(), false));
    }
    texts.clear();
    main->PhotoArea().PhotoReceived = false;
    clickShoot();
    untilTheShotIsOver([&] { return main->PhotoArea().PhotoReceived || !texts.isEmpty(); });
    EXPECT_TRUE(texts.isEmpty()) << texts.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(photoFiles().size(), 1);
    EXPECT_EQ(readFile(QDir(photos()).filePath(photoFiles().front())), vusb.picture)
        << "byte for byte the camera's picture";
    EXPECT_EQ(sortedCameraFiles().join(QLatin1Char(' ')).toStdString(), after.join(QLatin1Char(' ')).toStdString())
        << "the next shot's picture left the camera, and only that one";
}

INSTANTIATE_TEST_SUITE_P(Disk, MainWindowVirtualCameraPhotoSafeAtThePort, ::testing::ValuesIn(kDiskCases),
                         diskCaseName);

}  // namespace
}  // namespace vimago::test

#endif  // VIMAGO_HAVE_GPHOTO2
