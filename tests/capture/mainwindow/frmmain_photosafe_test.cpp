// The picture between the camera and the disk, on the simulated camera: whatever the disk does
// during a shot (the program folder full, the photo folder read-only or full, "G7.jpg" that
// cannot be replaced, a close that loses the file's end), the picture is afterwards on the
// camera or whole on the disk under a name the next shot does not reuse; the one real box
// names the cause; and the next shot works once the cause is gone.
#include "tests/capture/mainwindow/frmmaincameratest.h"

#include "camera/support/camerajobs.h"
#include "common/widgetmessages.h"
#include "platform/systemtext.h"
#include "tests/camera/portfaults.h"
#include "tests/support/smalldisk.h"
#include "tests/support/windowpointer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>
#include <QtTest/QTest>

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <memory>
#include <sys/ioctl.h>
#include <unistd.h>

namespace vimago::test {
namespace {

enum class Fault { ProgramFolderFull, PhotoFolderReadOnly, PhotoFolderFull, TargetImmutable, CloseFails };

struct DiskCase {
    const char* name;
    Fault fault;
    int why;          // the system error the box names
    bool keptBeside;  // else the camera keeps the picture
};

// Sets or clears a file's immutable flag (as chattr does); false where the file system has none.
bool setImmutable(const QString& file, bool on)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

class MainWindowPhotoSafeAtThePort : public MainWindowCamera,
                                     public ::testing::WithParamInterface<DiskCase> {
protected:
    // The real boxes, each answered with Enter through its own window; their texts kept.
    void answerBoxes()
    {
        m_service = std::make_unique<ScopedMessageService>(&m_realBoxes);
        m_answer.setInterval(5);
        QObject::connect(&m_answer, &QTimer::timeout, main.get(), [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || !box->windowHandle() || !box->windowHandle()->isExposed())
                return;
            if (box->property("answered").isNull())
                texts.push_back(box->text());
            box->setProperty("answered", true);
            QTest::keyClick(box->windowHandle(), Qt::Key_Return);
        });
        m_answer.start();
    }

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

    WidgetMessages m_realBoxes;
    std::unique_ptr<ScopedMessageService> m_service;
    QTimer m_answer;
    QStringList texts;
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
    if (c.fault == Fault::TargetImmutable) {
        writeFile(g7, "the shot before");
        if (!setImmutable(g7, true))
            GTEST_SKIP() << "the file system has no immutable files";
    }

    startShownWindow();
    answerBoxes();
    ASSERT_TRUE(pumpUntil([&] { return main->Form().btnShoot->isEnabled(); }));
    clearLog();
    if (c.fault == Fault::CloseFails)
        ASSERT_TRUE(faults.arm("closefail", 0));
    if (c.fault == Fault::PhotoFolderReadOnly)
        ASSERT_TRUE(photoDisk.setReadOnly(true));
    if (c.fault == Fault::PhotoFolderFull)
        ASSERT_TRUE(photoDisk.fill());
    // The program folder fills while the picture comes in.
    holdDownloads(c.fault == Fault::ProgramFolderFull ? 50 : -1);
    shoot();
    if (c.fault == Fault::ProgramFolderFull) {
        ASSERT_TRUE(pumpUntil([&] { return heldDownloads() > 0; }));
        ASSERT_TRUE(program.fill());
        holdDownloads(-1);
    }
    ASSERT_TRUE(pumpUntil([&] { return !texts.isEmpty() && !cameraJobRunning(); }));
    ASSERT_TRUE(pumpUntil([&] { return !QApplication::activeModalWidget(); }));

    // One box, in the operator's language, naming the cause and not the connection.
    ASSERT_EQ(texts.size(), 1) << texts.join(QLatin1Char('|')).toStdString();
    const QString box = texts.front();
    EXPECT_TRUE(box.contains(SystemErrorText(c.why))) << box.toStdString();
    EXPECT_FALSE(box.contains(QStringLiteral("połączenie"))) << box.toStdString();
    EXPECT_FALSE(box.contains(QStringLiteral("Eds"))) << box.toStdString();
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
                     && c.fault != Fault::TargetImmutable);
    }

    // The cause gone, the next shot arrives whole in the photo folder and leaves the camera.
    faults.clear();
    program.free();
    photoDisk.free();
    ASSERT_TRUE(photoDisk.setReadOnly(false));
    if (c.fault == Fault::TargetImmutable)
        ASSERT_TRUE(setImmutable(g7, false));
    texts.clear();
    clearLog();
    main->PhotoArea().PhotoReceived = false;
    shoot();
    ASSERT_TRUE(pumpUntil([&] { return main->PhotoArea().PhotoReceived || !texts.isEmpty(); }));
    EXPECT_TRUE(texts.isEmpty()) << texts.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(photoFiles().size(), 1);
    EXPECT_EQ(readFile(QDir(photos()).filePath(photoFiles().front())), picture());
    EXPECT_TRUE(pumpUntil([&] { return completes() == 1; }));
    m_answer.stop();
}

INSTANTIATE_TEST_SUITE_P(
    Disk, MainWindowPhotoSafeAtThePort,
    ::testing::Values(DiskCase{"ProgramFolderFull", Fault::ProgramFolderFull, ENOSPC, false},
                      DiskCase{"PhotoFolderReadOnly", Fault::PhotoFolderReadOnly, EROFS, true},
                      DiskCase{"PhotoFolderFull", Fault::PhotoFolderFull, ENOSPC, true},
                      DiskCase{"TargetImmutable", Fault::TargetImmutable, EPERM, false},
                      DiskCase{"CloseFails", Fault::CloseFails, EIO, false}),
    [](const ::testing::TestParamInfo<DiskCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vimago::test
