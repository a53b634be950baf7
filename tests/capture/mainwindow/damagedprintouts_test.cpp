// Both programs started on a program folder whose printouts file is no printouts file: nested far
// deeper than any, or larger than any. Each starts, says so in the same box, and leaves the file
// as it was.
#include "printout/xmlfile.h"
#include "tests/support/testsupport.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <tuple>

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

// A printouts file one byte over the limit: its start a real one, the rest spaces.
QByteArray hugePrintouts()
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VimagoPrint version=\"01.60.000\">";
    xml.append(qsizetype(kMaxPrintoutsFileSize) + 1 - xml.size() - 15, ' ');
    return xml + "</VimagoPrint>\n";
}

struct DamagedStart {
    const char* program;
    const char* argument;
};

struct DamagedFile {
    const char* name;
    QByteArray (*bytes)();
    const char* words;   // what the box says, in the operator's language
};

const DamagedFile kDamagedFiles[] = {
    {"Deep", deepPrintouts, "Plik jest uszkodzony: elementy zagnieżdżone głębiej niż 100 poziomów"},
    {"TooLarge", hugePrintouts, "Plik jest za duży na plik wydruków: ponad 64 MB"},
};

class DamagedPrintoutsAtStart
    : public testing::TestWithParam<std::tuple<DamagedStart, DamagedFile>> {};

TEST_P(DamagedPrintoutsAtStart, ProgramStartsAndNamesTheFileDamaged)
{
    test::ProgramFolder folder{{QStringLiteral("installation.ini"), QStringLiteral("Polish.ini"),
                                QStringLiteral("P_PaszportIcon.bmp"), QStringLiteral("Podstawowy.wmf")}};
    const QByteArray depth = QByteArray::number(QGuiApplication::primaryScreen()->depth());
    folder.write(QStringLiteral("vimago.ini"), "[Ustawienia]\nIsCamera=0\nDaneTeleAdresowe=Foto\n"
                                               "Language=Polish.ini\nColorDepth=" + depth + "\n");
    const auto [start, file] = GetParam();
    QByteArray digest;
    {
        const QByteArray damaged = file.bytes();
        digest = QCryptographicHash::hash(damaged, QCryptographicHash::Sha256);
        folder.write(QStringLiteral("VimagoPrintoutsPL.xml"), damaged);
    }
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
    if (*start.argument)
        arguments << QString::fromLatin1(start.argument);
    program.start(test::binFile(QString::fromLatin1(start.program)), arguments);
    ASSERT_TRUE(program.waitForStarted(60000));
    // The programs write the words of an error box to the standard error as well.
    const QByteArray words = file.words;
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
    EXPECT_EQ(QCryptographicHash::hash(folder.read(QStringLiteral("VimagoPrintoutsPL.xml")),
                                       QCryptographicHash::Sha256),
              digest);
}

INSTANTIATE_TEST_SUITE_P(
    BothPrograms, DamagedPrintoutsAtStart,
    testing::Combine(testing::Values(DamagedStart{"Vimago", ""}, DamagedStart{"VimagoDruk", "-e"}),
                     testing::ValuesIn(kDamagedFiles)),
    [](const testing::TestParamInfo<std::tuple<DamagedStart, DamagedFile>>& info) {
        return std::string(std::get<0>(info.param).program) + std::get<1>(info.param).name;
    });

}  // namespace
