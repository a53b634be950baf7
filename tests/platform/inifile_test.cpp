#include "platform/codepage.h"
#include "platform/inifile.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vimago;
using vimago::test::readFile;
using vimago::test::writeFile;

namespace {

struct IniFixture : ::testing::Test {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("vimago.ini"));
};

}  // namespace

TEST_F(IniFixture, NamesMatchWithoutCaseAndMissingDiffersFromEmpty)
{
    writeFile(path, "[Ustawienia]\r\nPathFoto=C:\\Foto\\\r\nEmpty=\r\n  Spaced  =  x y  \r\n");
    EXPECT_EQ(readProfileValue(path, "ustawienia", "PATHFOTO"), QStringLiteral("C:\\Foto\\"));
    EXPECT_EQ(readProfileValue(path, "USTAWIENIA", "empty"), QString());
    EXPECT_FALSE(readProfileValue(path, "Ustawienia", "Missing").has_value());
    EXPECT_FALSE(readProfileValue(path, "Other", "PathFoto").has_value());
    EXPECT_EQ(readProfileValue(path, "Ustawienia", "spaced"), QStringLiteral("x y"));
    EXPECT_EQ(getProfileString("Ustawienia", "Missing", "def", 256, path), QStringLiteral("def"));
    EXPECT_EQ(getProfileString("Ustawienia", "Empty", "def", 256, path), QString());
    EXPECT_EQ(getProfileString("S", "K", "def", 256, dir.filePath("none.ini")), QStringLiteral("def"));
}

TEST_F(IniFixture, OnlyBlanksAreTrimmedSoANoBreakSpaceIsAValue)
{
    const QString noBreak(QChar(0xA0));
    ASSERT_TRUE(writeProfileString("Ustawienia", "PrintoutInfo", noBreak, path));
    EXPECT_EQ(readProfileValue(path, "Ustawienia", "PrintoutInfo"), noBreak);
    writeFile(path, "[S]\r\nK=\t x\xc2\xa0 \r\n");
    EXPECT_EQ(readProfileValue(path, "S", "K"), QStringLiteral("x") + noBreak);
}

TEST_F(IniFixture, ReadsAreCutToCapacity)
{
    const QString longValue(300, QLatin1Char('a'));
    ASSERT_TRUE(writeProfileString("S", "K", longValue, path));
    EXPECT_EQ(getProfileString("S", "K", "", 256, path), QString(255, QLatin1Char('a')));
    EXPECT_EQ(readProfileValue(path, "S", "K")->size(), 300);
}

TEST_F(IniFixture, EditsInPlaceKeepEveryOtherLine)
{
    const QByteArray original =
        "; studio settings\r\n[Ustawienia]\r\nA=1\r\n; keep me\r\nB=2\r\n\r\n[Other]\r\nC=3\r\n";
    writeFile(path, original);
    ASSERT_TRUE(writeProfileString("ustawienia", "b", "20", path));
    ASSERT_TRUE(writeProfileString("Ustawienia", "New", "n", path));
    ASSERT_TRUE(writeProfileString("Third", "D", "", path));
    EXPECT_EQ(readFile(path),
              QByteArray("; studio settings\r\n[Ustawienia]\r\nA=1\r\n; keep me\r\nb=20\r\nNew=n\r\n"
                         "\r\n[Other]\r\nC=3\r\n[Third]\r\nD=\r\n"));
    EXPECT_EQ(readProfileValue(path, "Third", "D"), QString());
}

TEST_F(IniFixture, ValuesWithLineBreaksAreRefusedAndLeaveTheFile)
{
    writeFile(path, "[S]\nK=old\n");
    struct Case { const char* section; const char* key; const char* value; };
    const Case cases[] = {
        {"S", "K", "x\n[Injected]\nEvil=1"},
        {"S", "K", "x\rY=2"},
        {"S\n[T]", "K", "v"},
        {"S", "K=Y", "v"},
        {"S]", "K", "v"},
        {"S", "", "v"},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(writeProfileString(c.section, c.key, c.value, path, &error)) << c.value;
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(readFile(path), QByteArray("[S]\nK=old\n"));
}

TEST_F(IniFixture, FailedWritesAreReportedAndTheOldFileStays)
{
    writeFile(path, "[S]\nK=old\n");
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    QString error;
    EXPECT_FALSE(writeProfileString("S", "K", "new", path, &error));
    EXPECT_TRUE(error.contains("read-only")) << error.toStdString();
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(readFile(path), QByteArray("[S]\nK=old\n"));

    error.clear();
    EXPECT_FALSE(writeProfileString("S", "K", "v", dir.filePath("no/such/folder/x.ini"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(IniFixture, ReadsWindows1250AndWritesUtf8)
{
    // "Zdjęcie" and "Łódź" in Windows-1250.
    writeFile(path, QByteArray("[Misc]\r\nA=Zdj\xEA" "cie\r\nB=\xA3\xF3" "d\x9F\r\n"));
    EXPECT_EQ(readProfileValue(path, "Misc", "A"), QString::fromUtf8("Zdjęcie"));
    EXPECT_EQ(readProfileValue(path, "Misc", "B"), QString::fromUtf8("Łódź"));
    ASSERT_TRUE(writeProfileString("Misc", "C", QString::fromUtf8("ą"), path));
    EXPECT_EQ(readFile(path),
              QByteArray("[Misc]\r\nA=Zdj\xC4\x99" "cie\r\nB=\xC5\x81\xC3\xB3" "d\xC5\xBA\r\nC=\xC4\x85\r\n"));
    EXPECT_EQ(readProfileValue(path, "Misc", "A"), QString::fromUtf8("Zdjęcie"));
}

TEST(Codepage, RoundTripsPolishLettersAndMarksUnknowns)
{
    const QString polish = QString::fromUtf8("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
    EXPECT_EQ(toCp1250(polish), QByteArray("\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF"));
    EXPECT_EQ(fromCp1250(toCp1250(polish)), polish);
    EXPECT_EQ(toCp1250(QString::fromUtf8("a€汉")), QByteArray("a\x80?"));
}

TEST(IniDocumentTest, SectionsKeysAndRemoval)
{
    IniDocument doc = IniDocument::fromText("\xEF\xBB\xBF[One]\nA=1\nB=2\n[Two]\nC=3\n");
    EXPECT_EQ(doc.sections(), QStringList({"One", "Two"}));
    EXPECT_EQ(doc.keys("one"), QStringList({"A", "B"}));
    EXPECT_TRUE(doc.removeKey("ONE", "a"));
    EXPECT_FALSE(doc.removeKey("One", "a"));
    EXPECT_TRUE(doc.removeSection("two"));
    EXPECT_EQ(doc.toBytes(), QByteArray("\xEF\xBB\xBF[One]\nB=2\n"));
}
