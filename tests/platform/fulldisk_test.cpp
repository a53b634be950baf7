// Saves on a full disk: every writer of the programs leaves the file it would replace byte for
// byte as it was, leaves no temporary file, and says that it failed.
#include "platform/atomicfile.h"
#include "platform/systemtext.h"
#include "tests/support/smalldisk.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using namespace vimago;
using vimago::test::binFile;
using vimago::test::readFile;
using vimago::test::runTool;
using vimago::test::writeFile;

namespace {

// A file system of its own in a temporary folder (a tmpfs: mounting one needs root).
struct FullDisk {
    QTemporaryDir at;
    test::SmallDisk disk{at.path()};
    bool mounted() const { return disk.mounted(); }
    const std::string& why() const { return disk.why(); }
    QString path() const { return at.path(); }
    bool fill() const { return disk.fill(); }
};

QSet<QString> entries(const QString& folder)
{
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    return QSet<QString>(names.begin(), names.end());
}

// The reason in the operator's words (no language file here: the Polish text).
const QByteArray kNoSpace = SystemErrorText(ENOSPC).toUtf8();

}  // namespace

// A camera's long model name makes a probe-cache file name of the file system's full length:
// its temporary file must still fit beside it.
TEST(AtomicFile, ReplacesAFileWhoseNameHasTheLongestLength)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const QString& name : {QString(255, QLatin1Char('n')), QString(127, QChar(0x2D9)) + QLatin1Char('n')}) {
        ASSERT_EQ(QFile::encodeName(name).size(), 255);
        const QString path = dir.filePath(name);
        for (const QByteArray& bytes : {QByteArray("first"), QByteArray("second")}) {
            QString error;
            ASSERT_TRUE(WriteFileAtomically(path, bytes, &error)) << error.toStdString();
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), bytes);
        }
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file left";
        QFile::remove(path);
    }
}

TEST(AtomicFile, FullDiskKeepsTheOldFile)
{
    FullDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.why();
    const QString path = QDir(disk.path()).filePath(QStringLiteral("settings.ini"));
    const QByteArray old = "[Ustawienia]\r\nAdres=Studio\r\n";
    ASSERT_TRUE(WriteFileAtomically(path, old));
    ASSERT_TRUE(disk.fill());
    const QSet<QString> before = entries(disk.path());
    // Small enough for any buffer, and larger than one.
    for (const QByteArray& bytes : {QByteArray("[Ustawienia]\r\nAdres=Inne\r\n"), QByteArray(100000, 'x')}) {
        QString error;
        EXPECT_FALSE(WriteFileAtomically(path, bytes, &error)) << bytes.size();
        EXPECT_EQ(error.toUtf8(), kNoSpace);
        EXPECT_EQ(readFile(path), old);
        EXPECT_EQ(entries(disk.path()), before);
    }
}

// One writer of the programs through the kill tests' driver: prepared on a disk with room, then
// one save when the disk is full.
struct FullDiskWriter {
    const char* writer;
    bool givesReason;  // the system's words reach the caller (not so the camera's cache)
    bool tellsInABox;  // the settings file: the program writes it without a caller to tell
};

class WriterOnFullDisk : public testing::TestWithParam<FullDiskWriter> {};

TEST_P(WriterOnFullDisk, KeepsTheFileAndSaysSo)
{
    FullDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.why();
    const QString driver = binFile(QStringLiteral("vimago_writer_driver"));
    const QString writer = QString::fromLatin1(GetParam().writer);
    QByteArray out;
    QByteArray err;
    ASSERT_EQ(runTool(driver, {writer, disk.path(), QStringLiteral("prepare")}, &out, &err, 300000), 0)
        << err.constData();
    ASSERT_TRUE(out.startsWith("prepared ")) << out.constData();
    const QString target = QString::fromLocal8Bit(out.mid(9).trimmed());
    const QByteArray before = readFile(target);
    ASSERT_FALSE(before.isEmpty());
    const QString folder = QFileInfo(target).absolutePath();
    const QSet<QString> names = entries(folder);
    ASSERT_TRUE(disk.fill());

    const int code = runTool(driver, {writer, disk.path(), QStringLiteral("once")}, &out, &err, 300000);
    const QByteArrayList lines = out.split('\n');
    SCOPED_TRACE(testing::Message() << "exit " << code << "\nout: " << out.constData()
                                    << "\nerr: " << err.constData());
    EXPECT_FALSE(lines.contains("saved"));
    EXPECT_TRUE(code == 2 || out.contains("\nfailed ") || out.startsWith("failed "));
    if (GetParam().givesReason) {
        EXPECT_TRUE(out.contains(kNoSpace) || err.contains(kNoSpace));
    }
    EXPECT_TRUE(readFile(target) == before) << "the file changed";
    EXPECT_EQ(entries(folder), names);
    if (GetParam().tellsInABox) {
        bool told = false;
        for (const QByteArray& line : lines)
            told = told || (line.startsWith("message ") && line.contains(kNoSpace));
        EXPECT_TRUE(told);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Writers, WriterOnFullDisk,
    testing::Values(FullDiskWriter{"vimago.ini", true, true}, FullDiskWriter{"password.ini", true, false},
                    FullDiskWriter{"ColorCor.INI", true, false}, FullDiskWriter{"registry", true, false},
                    FullDiskWriter{"designer-xml", true, false}, FullDiskWriter{"upgrade-xml", true, false},
                    FullDiskWriter{"camera-parameters", true, false},
                    FullDiskWriter{"probe-cache", false, false}, FullDiskWriter{"bmp", true, false},
                    FullDiskWriter{"jpeg", true, false}, FullDiskWriter{"tiff", true, false},
                    FullDiskWriter{"jpeg-exif", true, false}),
    [](const testing::TestParamInfo<FullDiskWriter>& info) {
        QString name = QString::fromLatin1(info.param.writer);
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
        return name.toStdString();
    });
