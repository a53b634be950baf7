// The picture between the camera and the disk, on the simulated camera: whatever the disk does
// during a shot (the program folder full, the photo folder read-only or full, "G7.jpg" that
// cannot be replaced, a close that loses the file's end), the picture is afterwards on the
// camera or whole on the disk under a name the next shot does not reuse; the one real box
// names the cause; and the next shot works once the cause is gone.
#include "tests/capture/mainwindow/frmmaincameratest.h"

#include "camera/support/camerajobs.h"
#include "platform/systemtext.h"
#include "tests/camera/portfaults.h"
#include "tests/capture/mainwindow/photosafetest.h"
#include "tests/support/smalldisk.h"
#include "tests/support/windowpointer.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <optional>

namespace vimago::test {
namespace {

class MainWindowPhotoSafeAtThePort : public MainWindowCamera,
                                     public ::testing::WithParamInterface<DiskCase> {
protected:
    QString photos() const { return folder.file(QStringLiteral("photos")); }
    QByteArray picture() const { return readFile(folder.file(QStringLiteral("SimPhoto.jpg"))); }
    QStringList photoFiles() const { return QDir(photos()).entryList({QStringLiteral("F*.jpg")}, QDir::Files); }
    size_t completes() { return calls("EdsDownloadComplete").size(); }

    void shoot()
    {
        if (!main->Form().btnCameraControl->isChecked())
            clickOn(main->Form().btnCameraControl);
        ASSERT_TRUE(pumpUntil([&] { return main->Form().btnShoot->isEnabled() && !cameraJobRunning(); }));
        clickOn(main->Form().btnShoot);
    }

    std::optional<AnsweredBoxes> realBoxes;
    PortFaults faults;
};

TEST_P(MainWindowPhotoSafeAtThePort, ThePictureIsOnTheCameraOrWholeOnDiskAndTheBoxNamesTheCause)
{
    const DiskCase& c = GetParam();
    if (const QString why = PortFaults::missing(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    SmallDisk program(folder.path(), "24m");
    if (!program.mounted())
        GTEST_SKIP() << program.why();
    ASSERT_TRUE(QDir().mkpath(photos()));
    SmallDisk photoDisk(photos(), "8m");
    ASSERT_TRUE(photoDisk.mounted()) << photoDisk.why();
    const QString g7 = folder.file(QStringLiteral("G7.jpg"));
    if (c.fault == DiskFault::TargetImmutable) {
        writeFile(g7, "the shot before");
        if (!setImmutable(g7, true))
            GTEST_SKIP() << "the file system has no immutable files";
    }

    startShownWindow();
    realBoxes.emplace();
    QStringList& texts = realBoxes->texts;
    ASSERT_TRUE(pumpUntil([&] { return main->Form().btnShoot->isEnabled(); }));
    clearLog();
    if (c.fault == DiskFault::CloseFails) {
        ASSERT_TRUE(faults.arm("closefail", 0));
    }
    if (c.fault == DiskFault::PhotoFolderReadOnly) {
        ASSERT_TRUE(photoDisk.setReadOnly(true));
    }
    if (c.fault == DiskFault::PhotoFolderFull) {
        ASSERT_TRUE(photoDisk.fill());
    }
    // The program folder fills while the picture comes in.
    holdDownloads(c.fault == DiskFault::ProgramFolderFull ? 50 : -1);
    shoot();
    if (c.fault == DiskFault::ProgramFolderFull) {
        ASSERT_TRUE(pumpUntil([&] { return heldDownloads() > 0; }));
        ASSERT_TRUE(program.fill());
        holdDownloads(-1);
    }
    ASSERT_TRUE(pumpUntil([&] { return !texts.isEmpty() && !cameraJobRunning(); }));
    ASSERT_TRUE(pumpUntil([&] { return !QApplication::activeModalWidget(); }));

    const QString box = oneBoxNamingTheCause(texts, c.why);
    ASSERT_FALSE(box.isEmpty());
    EXPECT_TRUE(photoFiles().isEmpty());
    EXPECT_FALSE(QFile::exists(g7) && readFile(g7) != picture() && readFile(g7) != "the shot before")
        << "no part of a picture passes for the photo";
    if (c.keptBeside) {
        // Whole beside "G7.jpg" under a name of its own, which the box names: the camera may
        // drop its copy.
        const QStringList kept = QDir(folder.path()).entryList({QStringLiteral("G7-*.jpg")}, QDir::Files);
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(readFile(folder.file(kept.front())), picture());
        EXPECT_TRUE(box.contains(kept.front())) << box.toStdString();
        EXPECT_TRUE(pumpUntil([&] { return completes() == 1; }));
    } else {
        // The camera keeps it.
        EXPECT_TRUE(box.contains(QDir::toNativeSeparators(folder.path()))) << box.toStdString();
        EXPECT_EQ(completes(), 0u);
        EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("G7.jpg.part")))
                     && c.fault != DiskFault::TargetImmutable);
    }

    // The cause gone, the next shot arrives whole in the photo folder and leaves the camera.
    faults.clear();
    program.free();
    photoDisk.free();
    ASSERT_TRUE(photoDisk.setReadOnly(false));
    if (c.fault == DiskFault::TargetImmutable) {
        ASSERT_TRUE(setImmutable(g7, false));
    }
    texts.clear();
    clearLog();
    main->PhotoArea().PhotoReceived = false;
    shoot();
    ASSERT_TRUE(pumpUntil([&] { return main->PhotoArea().PhotoReceived || !texts.isEmpty(); }));
    EXPECT_TRUE(texts.isEmpty()) << texts.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(photoFiles().size(), 1);
    EXPECT_EQ(readFile(QDir(photos()).filePath(photoFiles().front())), picture());
    EXPECT_TRUE(pumpUntil([&] { return completes() == 1; }));
}

INSTANTIATE_TEST_SUITE_P(Disk, MainWindowPhotoSafeAtThePort, ::testing::ValuesIn(kDiskCases), diskCaseName);

}  // namespace
}  // namespace vimago::test
