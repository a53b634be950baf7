// Every writer of the studio's files, through the kill tests' driver (the programs' own code in a
// process of its own): a read-only file stays as it is and the writer says so, a chain of links
// keeps its links and the file at its end gets the content, the owner, group and mode stay, and
// what killed saves left in the file's folder goes at the next save.
#include "platform/atomicfile.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace vimago;
using vimago::test::binFile;
using vimago::test::readFile;
using vimago::test::runTool;
using vimago::test::writeFile;

namespace {

// A prepared program folder with one writer's file; save() is one save through the writer.
class PreparedWriter {
public:
    explicit PreparedWriter(const char* writer) : m_writer(QString::fromLatin1(writer))
    {
        QByteArray out, err;
        EXPECT_TRUE(m_root.isValid());
        EXPECT_EQ(runTool(driver(), {m_writer, m_root.path(), QStringLiteral("prepare")}, &out, &err, 300000), 0)
            << err.constData();
        EXPECT_TRUE(out.startsWith("prepared ")) << out.constData();
        m_target = QString::fromLocal8Bit(out.mid(9).trimmed());
    }
    QString target() const { return m_target; }
    QString folder() const { return QFileInfo(m_target).absolutePath(); }
    QString root() const { return m_root.path(); }

    // True when the writer said it saved; *said gets all it wrote.
    bool save(QByteArray* said)
    {
        QByteArray out, err;
        const int code = runTool(driver(), {m_writer, m_root.path(), QStringLiteral("once")}, &out, &err, 300000);
        *said = "exit " + QByteArray::number(code) + "\nout: " + out + "\nerr: " + err;
        return code == 0 && out.split('\n').contains("saved");
    }

private:
    static QString driver() { return binFile(QStringLiteral("vimago_writer_driver")); }
    QTemporaryDir m_root;
    QString m_writer;
    QString m_target;
};

class StudioFileWriter : public testing::TestWithParam<const char*> {};

TEST_P(StudioFileWriter, RefusesAReadOnlyFileAndSaysSo)
{
    PreparedWriter w(GetParam());
    ASSERT_FALSE(w.target().isEmpty());
    const QByteArray before = readFile(w.target());
    // Read-only as a studio marks it; root too must leave it alone.
    ASSERT_TRUE(QFile::setPermissions(w.target(), QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                      QFileDevice::ReadOther));
    QByteArray said;
    EXPECT_FALSE(w.save(&said)) << said.constData();
    EXPECT_TRUE(said.contains(ReadOnlyFileText().toUtf8())) << said.constData();
    EXPECT_EQ(readFile(w.target()), before);
    EXPECT_EQ(QFileInfo(w.target()).permissions() & QFileDevice::WriteOwner, 0);
}

TEST_P(StudioFileWriter, ReplacesTheFileAtTheEndOfALinkChain)
{
    PreparedWriter w(GetParam());
    ASSERT_FALSE(w.target().isEmpty());
    // target -> mid (relative) -> elsewhere/studio-file (absolute)
    const QString elsewhere = QDir(w.root()).filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString real = QDir(elsewhere).filePath(QStringLiteral("studio-file"));
    const QString mid = QDir(w.folder()).filePath(QStringLiteral("mid.link"));
    ASSERT_TRUE(QFile::rename(w.target(), real));
    ASSERT_EQ(::symlink(QFile::encodeName(real).constData(), QFile::encodeName(mid).constData()), 0);
    ASSERT_EQ(::symlink("mid.link", QFile::encodeName(w.target()).constData()), 0);
    const QByteArray before = readFile(real);

    QByteArray said;
    ASSERT_TRUE(w.save(&said)) << said.constData();
    EXPECT_EQ(QFileInfo(w.target()).symLinkTarget(), QFileInfo(mid).absoluteFilePath()) << "the first link stays";
    EXPECT_TRUE(QFileInfo(mid).isSymLink()) << "the link in the middle stays a link";
    EXPECT_EQ(QFileInfo(mid).symLinkTarget(), real);
    EXPECT_NE(readFile(real), before) << "the file at the end got the new content";
    const QStringList left = QDir(elsewhere).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, QStringList{QStringLiteral("studio-file")}) << left.join(u' ').toStdString();
}

TEST_P(StudioFileWriter, KeepsOwnerGroupAndMode)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    PreparedWriter w(GetParam());
    ASSERT_FALSE(w.target().isEmpty());
    // The studio user's file, merged or saved by a root process.
    const QByteArray path = QFile::encodeName(w.target());
    ASSERT_EQ(::chown(path.constData(), 4321, 4322), 0);
    ASSERT_EQ(::chmod(path.constData(), 0640), 0);
    const QByteArray before = readFile(w.target());
    QByteArray said;
    ASSERT_TRUE(w.save(&said)) << said.constData();
    struct stat st {};
    ASSERT_EQ(::stat(path.constData(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4322u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_NE(readFile(w.target()), before);
}

TEST_P(StudioFileWriter, RemovesWhatAKilledSaveLeftAndNothingElse)
{
    PreparedWriter w(GetParam());
    ASSERT_FALSE(w.target().isEmpty());
    const QString name = QFileInfo(w.target()).fileName();
    // What killed saves of this file and of another file of the folder (a sheet of its own
    // name) leave, and the studio's own files beside them.
    const QStringList leftovers = {w.target() + QStringLiteral(".~vimagoY4gY5c"),
                                   QDir(w.folder()).filePath(QStringLiteral("x") + name + QStringLiteral(".~vimagoAbCdEf"))};
    const QStringList studios = {w.target() + QStringLiteral(".Y4gY5c"), w.target() + QStringLiteral(".~vimagoY4g"),
                                 w.target() + QStringLiteral(".~vimagoY4gY5c7"), w.target() + QStringLiteral(".~vimagoY4-Y5c"),
                                 QDir(w.folder()).filePath(QStringLiteral(".~vimagoAbCdEf"))};
    for (const QString& file : leftovers)
        writeFile(file, QByteArray(100000, 'x'));
    for (const QString& file : studios)
        writeFile(file, "the studio's");
    // A folder and a link of the pattern are no temporaries either.
    const QString folderOfThePattern = w.target() + QStringLiteral(".~vimagoFolder");
    const QString linkOfThePattern = w.target() + QStringLiteral(".~vimagoLinkXY");
    ASSERT_TRUE(QDir().mkpath(folderOfThePattern));
    ASSERT_TRUE(QFile::link(studios[0], linkOfThePattern));
    QByteArray said;
    ASSERT_TRUE(w.save(&said)) << said.constData();
    for (const QString& file : leftovers)
        EXPECT_FALSE(QFile::exists(file)) << file.toStdString();
    EXPECT_TRUE(QFileInfo(folderOfThePattern).isDir());
    EXPECT_TRUE(QFileInfo(linkOfThePattern).isSymLink());
    QDir(folderOfThePattern).removeRecursively();
    QFile::remove(linkOfThePattern);
    for (const QString& file : studios)
        EXPECT_EQ(readFile(file), QByteArray("the studio's")) << file.toStdString();
    // The save itself leaves nothing either.
    const QStringList temporaries = QDir(w.folder())
                                        .entryList(QDir::Files | QDir::Hidden)
                                        .filter(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(name) +
                                                                   QStringLiteral("\\.~vimago[A-Za-z0-9]{6}$")));
    EXPECT_TRUE(temporaries.isEmpty()) << temporaries.join(u' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Writers, StudioFileWriter,
                         testing::Values("vimago.ini", "password.ini", "ColorCor.INI", "designer-xml",
                                         "language-merge", "bmp", "jpeg", "tiff"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             QString name = QString::fromLatin1(info.param);
                             name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
                             return name.toStdString();
                         });

}  // namespace
