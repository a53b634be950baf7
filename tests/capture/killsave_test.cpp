// A kill in the middle of a save leaves the capture program's settings and the sheet files it
// writes whole: the old version or the new one; the next save removes what it left.
#include "tests/support/killsave.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

#include <cctype>
#include <string>

class KillDuringCaptureSave : public ::testing::TestWithParam<const char*> {};

TEST_P(KillDuringCaptureSave, FileIsOldOrNew)
{
    vimago::test::expectSavesSurviveKills(QString::fromLatin1(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Writers, KillDuringCaptureSave,
                         ::testing::Values("vimago.ini", "password.ini", "ColorCor.INI", "bmp",
                                           "jpeg", "tiff"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name;
                             for (const char* c = info.param; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });

// A large sheet killed while it is written (power cut, logout, kill -9) leaves its temporary in
// the photo folder; each sheet has a name of its own ("FSET_<time>B"), so the next save is of
// another file. That next save removes what the killed ones left there (before, 20 killed
// saves of a 1200 dpi TIFF left 0.9 GB for good), and only that: a sheet another process is
// still writing keeps its temporary, and the studio's files, those named near the writers'
// pattern too, stay.
class KilledSheetSave : public ::testing::TestWithParam<const char*> {};

TEST_P(KilledSheetSave, NextSaveRemovesWhatKilledSavesLeftAndNothingElse)
{
    using namespace vimago::test;
    const QString writer = QString::fromLatin1(GetParam());
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString last = prepareSaves(writer, root.path());
    ASSERT_FALSE(last.isEmpty());
    const QString folder = QFileInfo(last).absolutePath();
    const QStringList studios = {QStringLiteral("Notatki.~vimago"), QStringLiteral("FSET_x.tif.~vimagoAB"),
                                 QStringLiteral("FSET_x.tif.~vimagoABCDEFG"), QStringLiteral("zdjecie.tif")};
    for (const QString& name : studios)
        writeFile(QDir(folder).filePath(name), "the studio's");
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("album.~vimagoABCDEF")));

    const auto left = [&] { return writerTemporaries(folder).join(QLatin1Char(' ')).toStdString(); };
    const auto sorted = [](QStringList names) {
        names.sort();
        return names.join(QLatin1Char(' ')).toStdString();
    };
    // Another process's save, held in its middle: its temporary stays through all that follows.
    InterruptedSave live(writer, root.path(), folder, SIGSTOP);
    ASSERT_TRUE(live.ok());
    ASSERT_EQ(left(), live.temporary().toStdString());
    for (int kill = 0; kill < 3; ++kill) {
        SCOPED_TRACE(testing::Message() << "kill " << kill + 1);
        InterruptedSave killed(writer, root.path(), folder, SIGKILL);
        ASSERT_TRUE(killed.ok());
        // The killed child's own first save removed what the kill before left.
        EXPECT_EQ(left(), sorted({live.temporary(), killed.temporary()}));
    }
    QByteArray said;
    ASSERT_TRUE(saveOnce(writer, root.path(), &said)) << said.constData();
    EXPECT_EQ(left(), live.temporary().toStdString())
        << "the killed save's temporary is gone, the one still written stays";
    for (const QString& name : studios)
        EXPECT_EQ(readFile(QDir(folder).filePath(name)), QByteArray("the studio's")) << name.toStdString();
    EXPECT_TRUE(QFileInfo(QDir(folder).filePath(QStringLiteral("album.~vimagoABCDEF"))).isDir());
}

INSTANTIATE_TEST_SUITE_P(Sheets, KilledSheetSave, ::testing::Values("sheet-tiff-large", "sheet-bmp-large"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name;
                             for (const char* c = info.param; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });
