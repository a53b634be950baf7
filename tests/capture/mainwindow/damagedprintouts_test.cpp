// Both programs started on a program folder whose printouts file nests elements far deeper than
// any printouts file: each starts, names the file as damaged, and leaves it as it was.
#include "tests/support/testsupport.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vimago;

namespace {

// 80,000 nested elements, as a file cut and pasted into itself by a broken tool.
QByteArray deepPrintouts()
{
    constexpr int depth = 80000;
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VimagoPrint version=\"01.60.000\">";
    xml.reserve(xml.size() + depth * 7 + 32);
    for (int i = 0; i < depth; ++i)
        xml += "<a>";
    for (int i = 0; i < depth; ++i)
        xml += "</a>";
    return xml + "</VimagoPrint>\n";
}

struct DamagedStart {
    const char* program;
    const char* argument;
};

class DamagedPrintoutsAtStart : public testing::TestWithParam<DamagedStart> {};

TEST_P(DamagedPrintoutsAtStart, ProgramStartsAndNamesTheFileDamaged)
{
    test::ProgramFolder folder{{QStringLiteral("installation.ini"), QStringLiteral("Polish.ini"),
                                QStringLiteral("P_PaszportIcon.bmp"), QStringLiteral("Podstawowy.wmf")}};
    const QByteArray depth = QByteArray::number(QGuiApplication::primaryScreen()->depth());
    folder.write(QStringLiteral("vimago.ini"), "[Ustawienia]\nIsCamera=0\nDaneTeleAdresowe=Foto\n"
                                               "Language=Polish.ini\nColorDepth=" + depth + "\n");
    const QByteArray damaged = deepPrintouts();
    folder.write(QStringLiteral("VimagoPrintoutsPL.xml"), damaged);
    QTemporaryDir user;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VIMAGO_HOME"), folder.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), user.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), user.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), user.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QProcess program;
    program.setProcessEnvironment(env);
    QStringList arguments;
    if (*GetParam().argument)
        arguments << QString::fromLatin1(GetParam().argument);
    program.start(test::binFile(QString::fromLatin1(GetParam().program)), arguments);
    ASSERT_TRUE(program.waitForStarted(60000));
    // The programs write the words of an error box to the standard error as well.
    const QByteArray words = "Plik jest uszkodzony: elementy zagnieżdżone głębiej niż 100 poziomów";
    QByteArray err;
    QDeadlineTimer patience(240000);
    while (!err.contains(words) && program.state() == QProcess::Running && !patience.hasExpired()) {
        program.waitForReadyRead(1000);
        err += program.readAllStandardError();
    }
    err += program.readAllStandardError();
    SCOPED_TRACE(err.constData());
    EXPECT_TRUE(err.contains(words));
    EXPECT_TRUE(err.contains("VimagoPrintoutsPL.xml"));
    // Still there, showing the box: no crash.
    EXPECT_EQ(program.state(), QProcess::Running);
    program.kill();
    program.waitForFinished(60000);
    EXPECT_TRUE(folder.read(QStringLiteral("VimagoPrintoutsPL.xml")) == damaged);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, DamagedPrintoutsAtStart,
                         testing::Values(DamagedStart{"Vimago", ""}, DamagedStart{"VimagoDruk", "-e"}),
                         [](const testing::TestParamInfo<DamagedStart>& info) {
                             return std::string(info.param.program);
                         });

}  // namespace
