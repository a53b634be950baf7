/*
 * Tests ShellFileOperation and TShellFileOperation, which copy, move, rename and delete files.
 * Each case works inside a temporary folder through helpers that turn names into paths there. run
 * leaves an empty name empty, so a missing source or destination reaches the operation as such. A
 * failure returns false, gives a message through the optional error text and leaves every file as
 * it was. ShellFileOperation also records its last request in the data module's fopFoto, and
 * TShellFileOperation takes several sources and stops at the first one that fails.
 */
#include "capture/datamodule/datamodule.h"
#include "capture/datamodule/shellfileop.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace vimago;
using test::readFile;
using test::writeFile;

namespace {

class ShellFiles : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    bool exists(const QString& name) const { return QFileInfo::exists(path(name)); }
    QByteArray read(const QString& name) const { return readFile(path(name)); }
    void write(const QString& name, const QByteArray& bytes) const
    {
        // Creates missing parent folders first, so names such as photos/x.jpg can be written
        // directly.
        QDir().mkpath(QFileInfo(path(name)).path());
        writeFile(path(name), bytes);
    }
    bool run(const QString& from, const QString& to, int kind, QString* error = nullptr) const
    {
        // An empty name stays an empty QString instead of becoming a path inside dir.
        return ShellFileOperation(from.isEmpty() ? QString() : path(from),
                                  to.isEmpty() ? QString() : path(to), kind, error);
    }

    QTemporaryDir dir;
};

}  // namespace

// Copy, move and rename replace without asking; copy and move create missing folders and
// drop the file into a folder given as destination.
TEST_F(ShellFiles, CopyMoveAndRenameOutcomes)
{
    const struct {
        const char* what;
        int kind;
        const char* destination;
        bool destinationExists;
        const char* result;  // where the file ends up
        bool sourceStays;
    } cases[] = {
        {"copy to a new name", foCopy, "b.jpg", false, "b.jpg", true},
        {"copy over a file", foCopy, "b.jpg", true, "b.jpg", true},
        {"copy into missing folders", foCopy, "2024/2024_01/F1.jpg", false,
         "2024/2024_01/F1.jpg", true},
        {"copy into a folder", foCopy, "photos", false, "photos/G7.jpg", true},
        {"move to a new name", foMove, "b.jpg", false, "b.jpg", false},
        {"move over a file", foMove, "b.jpg", true, "b.jpg", false},
        {"move into missing folders", foMove, "x/y/b.jpg", false, "x/y/b.jpg", false},
        {"move into a folder", foMove, "photos", false, "photos/G7.jpg", false},
        {"rename", foRename, "b.jpg", false, "b.jpg", false},
        {"rename over a file", foRename, "b.jpg", true, "b.jpg", false},
    };
    for (const auto& c : cases) {
        // Each case starts from a folder holding only the source and photos, so what an earlier
        // case left cannot satisfy this one.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        QDir().mkpath(path("photos"));
        write("G7.jpg", "the new photo");
        if (c.destinationExists)
            write(c.destination, "an older file, longer than the new one");
        QString error;
        EXPECT_TRUE(run("G7.jpg", c.destination, c.kind, &error))
            << c.what << ": " << error.toStdString();
        EXPECT_EQ(read(c.result), QByteArray("the new photo")) << c.what;
        EXPECT_EQ(exists("G7.jpg"), c.sourceStays) << c.what;
        // No temporary file is left beside the result.
        const QDir folder = QFileInfo(path(c.result)).dir();
        // Two files are expected only when the result sits in the top folder next to a kept
        // source. For example, a copy to b.jpg leaves G7.jpg and b.jpg. In every other case the
        // result is alone in its folder.
        EXPECT_EQ(folder.entryList(QDir::Files).size(),
                  folder == QDir(dir.path()) && c.sourceStays ? 2 : 1)
            << c.what;
    }
}

TEST_F(ShellFiles, FailuresAreReportedAndChangeNothing)
{
    write("a.jpg", "photo");
    write("b.jpg", "keep me");
    QDir().mkpath(path("folder"));
    write("folder/inside.jpg", "inside");
    const struct {
        const char* what;
        const char* source;
        const char* destination;
        int kind;
        const char* error;
    } cases[] = {
        {"copy of a missing file", "none.jpg", "b.jpg", foCopy, "Nie znaleziono pliku"},
        {"move of a missing file", "none.jpg", "b.jpg", foMove, "Nie znaleziono pliku"},
        {"rename of a missing file", "none.jpg", "b.jpg", foRename, "Nie znaleziono pliku"},
        {"delete of a missing file", "none.jpg", "", foDelete, "Nie znaleziono pliku"},
        {"copy of a folder", "folder", "copy", foCopy, "To nie jest plik"},
        {"move of a folder", "folder", "moved", foMove, "To nie jest plik"},
        {"rename of a folder", "folder", "renamed", foRename, "To nie jest plik"},
        {"delete of a folder", "folder", "", foDelete, "To nie jest plik"},
        {"copy onto itself", "a.jpg", "a.jpg", foCopy, "ten sam plik"},
        {"copy over a folder", "a.jpg", "folder/inside.jpg/x", foCopy, "Nie można utworzyć"},
        {"rename onto a folder", "a.jpg", "folder", foRename, "Nie można zmienić nazwy"},
        {"copy without destination", "a.jpg", "", foCopy, "Nie podano miejsca docelowego"},
        {"unknown kind", "a.jpg", "c.jpg", 4, "Nieznana operacja na plikach 4"},
        {"negative kind", "a.jpg", "c.jpg", -1, "Nieznana operacja na plikach -1"},
        {"no source", "", "c.jpg", foCopy, "Nie znaleziono pliku"},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(run(c.source, c.destination, c.kind, &error)) << c.what;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << c.what << ": "
                                                            << error.toStdString();
        // After each refusal, the three existing files keep their contents and c.jpg never
        // appears.
        EXPECT_EQ(read("a.jpg"), QByteArray("photo")) << c.what;
        EXPECT_EQ(read("b.jpg"), QByteArray("keep me")) << c.what;
        EXPECT_EQ(read("folder/inside.jpg"), QByteArray("inside")) << c.what;
        EXPECT_FALSE(exists("c.jpg")) << c.what;
    }
    // Without an error pointer, a failure still returns false.
    EXPECT_FALSE(ShellFileOperation(path("a.jpg"), path("c.jpg"), 9));
}

TEST_F(ShellFiles, DeleteRemovesTheFileForGood)
{
    write("a.jpg", "photo");
    write("keep.jpg", "other");
    EXPECT_TRUE(run("a.jpg", "", foDelete));
    EXPECT_FALSE(exists("a.jpg"));
    EXPECT_TRUE(exists("keep.jpg"));
    // A link goes, the file it points at stays.
    ASSERT_TRUE(QFile::link(path("keep.jpg"), path("link.jpg")));
    // Deleting link.jpg removes the link itself and does not follow it to keep.jpg.
    EXPECT_TRUE(run("link.jpg", "", foDelete));
    EXPECT_FALSE(QFileInfo(path("link.jpg")).isSymLink());
    EXPECT_EQ(read("keep.jpg"), QByteArray("other"));
}

// A copy that breaks off while reading leaves the file it would have replaced whole.
TEST_F(ShellFiles, ABrokenCopyKeepsTheOldFile)
{
    write("b.jpg", "old");
    QString error;
    // A file whose first read fails.
    EXPECT_FALSE(ShellFileOperation(QStringLiteral("/proc/self/mem"), path("b.jpg"), foCopy,
                                    &error));
    EXPECT_TRUE(error.contains(QString::fromUtf8("Nie można odczytać"))) << error.toStdString();
    EXPECT_EQ(read("b.jpg"), QByteArray("old"));
    // Only b.jpg remains, so no partial or temporary file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"b.jpg"});
}

// A move to another file system copies, and removes the source only after a whole copy.
TEST_F(ShellFiles, MoveAcrossFileSystems)
{
    // /dev/shm is usually a separate in-memory file system. The test skips when it is missing or
    // shares a device with the temporary folder.
    QTemporaryDir other(QStringLiteral("/dev/shm/vimago-move-XXXXXX"));
    struct stat here {}, there {};
    if (!other.isValid() || stat(QFile::encodeName(dir.path()).constData(), &here) != 0 ||
        stat(QFile::encodeName(other.path()).constData(), &there) != 0 ||
        here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system to move to";
    write("a.jpg", "photo");
    const QString target = other.filePath("sub/a.jpg");
    QString error;
    // The missing sub folder on the other file system is created as part of the move.
    EXPECT_TRUE(ShellFileOperation(path("a.jpg"), target, foMove, &error)) << error.toStdString();
    EXPECT_FALSE(exists("a.jpg"));
    EXPECT_EQ(readFile(target), QByteArray("photo"));
}

TEST_F(ShellFiles, TheDataModuleKeepsTheLastKind)
{
    test::ProgramFolder folder;
    // The data module is created from this installation file in the test's program folder.
    folder.write("installation.ini", "[Installation]\nCipherKeyText=abcdefghijklmnopqrstuvwx\n");
    ASSERT_TRUE(CreateDataModule());
    write("a.jpg", "photo");
    EXPECT_TRUE(run("a.jpg", "b.jpg", foMove));
    // fopFoto keeps the kind and the single source and destination of the last call.
    EXPECT_EQ(dtmMain()->fopFoto.Operation, foMove);
    EXPECT_EQ(dtmMain()->fopFoto.SourceFiles, QStringList{path("a.jpg")});
    EXPECT_EQ(dtmMain()->fopFoto.DestFiles, QStringList{path("b.jpg")});
    // A failed call is recorded as well: the kind changes to copy even though nothing was copied.
    EXPECT_FALSE(run("none.jpg", "c.jpg", foCopy));
    EXPECT_EQ(dtmMain()->fopFoto.Operation, foCopy);
    DestroyDataModule();
}

TEST_F(ShellFiles, SeveralSourcesStopAtTheFirstFailure)
{
    write("a.jpg", "a");
    write("c.jpg", "c");
    QDir().mkpath(path("out"));
    TShellFileOperation op;
    op.Operation = foCopy;
    op.SourceFiles = {path("a.jpg"), path("b.jpg"), path("c.jpg")};
    // One destination folder serves every source, and each file goes into it under its own name,
    // as out/a.jpg shows.
    op.DestFiles = {path("out")};
    QString error;
    // b.jpg is missing, so a.jpg is copied, the run stops at b.jpg and c.jpg is never tried. The
    // error names the source that failed.
    EXPECT_FALSE(op.Execute(&error));
    EXPECT_TRUE(error.contains(path("b.jpg"))) << error.toStdString();
    EXPECT_TRUE(exists("out/a.jpg"));
    EXPECT_FALSE(exists("out/c.jpg"));
    // An operation with no sources fails with its own message.
    EXPECT_FALSE(TShellFileOperation{}.Execute(&error));
    EXPECT_TRUE(error.contains(QString::fromUtf8("Nie podano pliku")));
}
