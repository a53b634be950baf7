#include "tests/support/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vimago;

namespace {

// A small configured tree whose only target is the program folder's data target, made by the
// same function as the real build's, from a copy of data/ that a test may change as a new
// version of the suite would.
class ProgramFolderBuild : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir().mkpath(data()));
        const QDir shipped(QStringLiteral(VIMAGO_SOURCE_DIR "/data"));
        for (const QString& name : shipped.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(shipped.filePath(name), data() + u'/' + name)) << name.toStdString();
        test::writeFile(m_dir.filePath(QStringLiteral("src/CMakeLists.txt")),
                        QStringLiteral("cmake_minimum_required(VERSION 3.25)\n"
                                       "project(folder NONE)\n"
                                       "include(\"" VIMAGO_SOURCE_DIR "/cmake/Vimago.cmake\")\n"
                                       "vimago_program_folder_data(vimago_data \"%1\" DATA \"%2\")\n")
                            .arg(folder(), data())
                            .toUtf8());
        QStringList configure{QStringLiteral("-S"), m_dir.filePath(QStringLiteral("src")),
                              QStringLiteral("-B"), m_dir.filePath(QStringLiteral("build"))};
        if (test::haveTool(QStringLiteral("ninja")))
            configure << QStringLiteral("-G") << QStringLiteral("Ninja");
        QByteArray out, err;
        ASSERT_EQ(test::runTool(QStringLiteral("cmake"), configure, &out, &err), 0) << err.constData();
    }

    QString data() const { return m_dir.filePath(QStringLiteral("data")); }
    QString folder() const { return m_dir.filePath(QStringLiteral("bin")); }
    QString inFolder(const char* name) const { return folder() + u'/' + QString::fromUtf8(name); }
    QString inData(const char* name) const { return data() + u'/' + QString::fromUtf8(name); }

    // What the developer's `cmake --build` (and scripts/run) does to the program folder.
    void build()
    {
        QByteArray out, err;
        ASSERT_EQ(test::runTool(QStringLiteral("cmake"),
                                {QStringLiteral("--build"), m_dir.filePath(QStringLiteral("build")),
                                 QStringLiteral("--target"), QStringLiteral("vimago_data")},
                                &out, &err),
                  0)
            << out.constData() << err.constData();
    }

    QTemporaryDir m_dir;
};

}  // namespace

TEST_F(ProgramFolderBuild, KeepsWhatTheStudioEditedAndRestoresWhatIsMissing)
{
    ASSERT_NO_FATAL_FAILURE(build());
    for (const char* name : {"VimagoPrintoutsPL.xml", "Polish.ini", "English.ini", "BurnerPolish.ini"})
        EXPECT_TRUE(test::readFile(inFolder(name)) == test::readFile(inData(name))) << name;
    EXPECT_TRUE(QFileInfo::exists(inFolder("vimago.ini")));
    EXPECT_TRUE(QFileInfo::exists(inFolder("password.ini")));

    // The designer saved a template, the studio enabled burning in its language file, someone
    // removed a file of the folder.
    const QByteArray printouts = test::readFile(inFolder("VimagoPrintoutsPL.xml"))
                                     .replace("</", "<!-- studio's template -->\n</");
    test::writeFile(inFolder("VimagoPrintoutsPL.xml"), printouts);
    const QByteArray language = test::readFile(inFolder("Polish.ini")) + "\n; burning enabled\n";
    test::writeFile(inFolder("Polish.ini"), language);
    ASSERT_TRUE(QFile::remove(inFolder("English.ini")));

    ASSERT_NO_FATAL_FAILURE(build());
    EXPECT_TRUE(test::readFile(inFolder("VimagoPrintoutsPL.xml")) == printouts);
    EXPECT_TRUE(test::readFile(inFolder("Polish.ini")) == language);
    EXPECT_TRUE(test::readFile(inFolder("English.ini")) == test::readFile(inData("English.ini")));

    // A new version of the suite changes shipped files: the unedited copy follows, the edited
    // one stays the studio's until it is removed from the folder.
    const QByteArray newFrench = test::readFile(inData("French.ini")) + "\n; new version\n";
    test::writeFile(inData("French.ini"), newFrench);
    test::writeFile(inData("Polish.ini"), test::readFile(inData("Polish.ini")) + "\n; new version\n");
    ASSERT_NO_FATAL_FAILURE(build());
    EXPECT_TRUE(test::readFile(inFolder("French.ini")) == newFrench);
    EXPECT_TRUE(test::readFile(inFolder("Polish.ini")) == language);

    ASSERT_TRUE(QFile::remove(inFolder("Polish.ini")));
    ASSERT_NO_FATAL_FAILURE(build());
    EXPECT_TRUE(test::readFile(inFolder("Polish.ini")) == test::readFile(inData("Polish.ini")));
}

// scripts/run builds this target: the programs, their libraries and the program folder's files,
// none of the test programs or benchmarks.
TEST(ProgramsTarget, BuildsTheProgramsAndNothingOfTheTests)
{
    const QString build = QStringLiteral(VIMAGO_BIN_DIR "/..");
    if (!QFileInfo::exists(build + QStringLiteral("/build.ninja")) || !test::haveTool(QStringLiteral("ninja")))
        GTEST_SKIP() << "the build is not a Ninja build";
    QByteArray out, err;
    ASSERT_EQ(test::runTool(QStringLiteral("ninja"),
                            {QStringLiteral("-C"), build, QStringLiteral("-t"), QStringLiteral("commands"),
                             QStringLiteral("vimago_programs")},
                            &out, &err),
              0)
        << out.constData() << err.constData();
    const QString commands = QString::fromUtf8(out);
    for (const char* program : {"bin/Vimago ", "bin/VimagoDruk ", "bin/VimagoDrukEN ",
                                "bin/VimagoDrukFR ", "bin/VimagoDrukNL ",
                                "bin/libEDSDK.so", "bin/libEdsImage.so", "/data "})
        EXPECT_TRUE(commands.contains(QString::fromUtf8(program))) << program;
    for (const QString& line : commands.split(u'\n'))
        EXPECT_FALSE(line.contains(QStringLiteral("tests/")) || line.contains(QStringLiteral("bench/")) ||
                     line.contains(QStringLiteral("fuzz")))
            << line.left(300).toStdString();
}
