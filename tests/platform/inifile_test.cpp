#include "platform/codepage.h"
#include "platform/atomicfile.h"
#include "platform/inifile.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <vector>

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
    EXPECT_TRUE(error.contains(ReadOnlyFileText())) << error.toStdString();
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(readFile(path), QByteArray("[S]\nK=old\n"));

    error.clear();
    EXPECT_FALSE(writeProfileString("S", "K", "v", dir.filePath("no/such/folder/x.ini"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(IniFixture, ReadsWindows1250AndWritesItBackInIt)
{
    // "Zdjęcie" and "Łódź" in Windows-1250.
    const QByteArray old("[Misc]\r\nA=Zdj\xEA" "cie\r\nB=\xA3\xF3" "d\x9F\r\n");
    writeFile(path, old);
    EXPECT_EQ(readProfileValue(path, "Misc", "A"), QString::fromUtf8("Zdjęcie"));
    EXPECT_EQ(readProfileValue(path, "Misc", "B"), QString::fromUtf8("Łódź"));
    ASSERT_TRUE(writeProfileString("Misc", "C", QString::fromUtf8("ą"), path));
    EXPECT_EQ(readFile(path), old + "C=\xB9\r\n");
    EXPECT_EQ(readProfileValue(path, "Misc", "A"), QString::fromUtf8("Zdjęcie"));

    // A text Windows-1250 cannot hold is refused with the reason, and the file stays as it was:
    // never part of it in another encoding.
    QString error;
    EXPECT_FALSE(writeProfileString("Misc", "D", QString::fromUtf8("€ ж"), path, &error));
    EXPECT_TRUE(error.contains("Windows-1250")) << error.toStdString();
    EXPECT_EQ(readFile(path), old + "C=\xB9\r\n");
    EXPECT_EQ(readProfileValue(path, "Misc", "D"), std::nullopt);
}

// Every byte of a Windows-1250 file comes back as it was, the five the code page leaves
// without a character too; and a file whose only non-UTF-8 bytes an edit replaced is written
// so that it reads back as it was written, not as UTF-8.
TEST_F(IniFixture, Windows1250FilesReadBackAsWritten)
{
    const QByteArray odd("[S\x98]\nA=\x81\x83\x88\x90\x98\n");
    writeFile(path, odd);
    ASSERT_TRUE(writeProfileString(QString::fromUtf8("S\u0098"), "B", "1", path));
    EXPECT_EQ(readFile(path), odd + "B=1\n");

    // "ZdjÄ™cia" in Windows-1250 is "Zdjęcia" in UTF-8; "\xD1\xD1" (ŃŃ) is no UTF-8.
    writeFile(path, "[S]\nDir=Zdj\xC4\x99" "cia\nDebug=\xD1\xD1\n");
    const QString dir = QString::fromUtf8("ZdjÄ™cia");
    ASSERT_EQ(readProfileValue(path, "S", "Dir"), dir);
    ASSERT_TRUE(writeProfileString("S", "Debug", "0", path));
    EXPECT_EQ(readProfileValue(path, "S", "Dir"), dir);
    EXPECT_EQ(readProfileValue(path, "S", "Debug"), QStringLiteral("0"));
}

// A file as a Windows editor saves "Unicode" (UTF-16 with its byte-order mark, either byte
// order) or UTF-8 with its mark: read, and written back in the same encoding, whole.
TEST_F(IniFixture, ReadsUtf16AndUtf8WithTheirMarksAndKeepsThem)
{
    const QString text = QString::fromUtf8("[Ustawienia]\r\nLanguage=Polish.ini\r\nAdres=Łódź\r\n");
    struct Case {
        const char* name;
        QStringConverter::Encoding encoding;
    };
    for (const Case& c : {Case{"UTF-16LE", QStringConverter::Utf16LE}, Case{"UTF-16BE", QStringConverter::Utf16BE},
                          Case{"UTF-8", QStringConverter::Utf8}}) {
        SCOPED_TRACE(c.name);
        const auto encode = [&](const QString& t) {
            QStringEncoder e(c.encoding, QStringEncoder::Flag::WriteBom);
            return QByteArray(e.encode(t));
        };
        writeFile(path, encode(text));
        EXPECT_EQ(readProfileValue(path, "ustawienia", "language"), QStringLiteral("Polish.ini"));
        EXPECT_EQ(readProfileValue(path, "Ustawienia", "Adres"), QString::fromUtf8("Łódź"));
        ASSERT_TRUE(writeProfileString("Ustawienia", "Studio", QString::fromUtf8("Zdjęcia € ж"), path));
        EXPECT_EQ(readFile(path), encode(text + QString::fromUtf8("Studio=Zdjęcia € ж\r\n")));
        EXPECT_EQ(readProfileValue(path, "Ustawienia", "Studio"), QString::fromUtf8("Zdjęcia € ж"));
    }
}

// UTF-16 without a byte-order mark (as some editors and tools save it), in either order, is told
// by its NUL bytes and read (before, it was read as UTF-8, where NUL bytes are valid: no key was
// found, and the first write dropped its CRs and added its keys in UTF-8). It is written back
// the same way: UTF-16 of its order, without a mark, its line ends kept.
TEST_F(IniFixture, ReadsUtf16WithoutAMarkByItsNulBytesAndKeepsIt)
{
    const QString text = QString::fromUtf8("[Ustawienia]\r\nLanguage=Polish.ini\r\nAdres=Łódź, ul. Ósma 8\r\n"
                                           "PathFoto=D:\\Zdjęcia\\\r\n");
    for (const auto order : {QStringConverter::Utf16LE, QStringConverter::Utf16BE}) {
        SCOPED_TRACE(order == QStringConverter::Utf16LE ? "UTF-16LE" : "UTF-16BE");
        const auto encode = [&](const QString& t) {
            QStringEncoder e(order);
            return QByteArray(e.encode(t));
        };
        ASSERT_FALSE(encode(text).startsWith("\xFF\xFE") || encode(text).startsWith("\xFE\xFF"));
        writeFile(path, encode(text));
        EXPECT_EQ(IniDocument::load(path).encoding(), order == QStringConverter::Utf16LE
                                                          ? IniDocument::Encoding::Utf16LE
                                                          : IniDocument::Encoding::Utf16BE);
        EXPECT_EQ(readProfileValue(path, "ustawienia", "language"), QStringLiteral("Polish.ini"));
        EXPECT_EQ(readProfileValue(path, "Ustawienia", "Adres"), QString::fromUtf8("Łódź, ul. Ósma 8"));
        EXPECT_EQ(readProfileValue(path, "Ustawienia", "PathFoto"), QString::fromUtf8("D:\\Zdjęcia\\"));
        ASSERT_TRUE(writeProfileString("Ustawienia", "Studio", QString::fromUtf8("Zdjęcia € ж 上"), path));
        EXPECT_EQ(readFile(path), encode(text + QString::fromUtf8("Studio=Zdjęcia € ж 上\r\n")));
        EXPECT_EQ(readProfileValue(path, "Ustawienia", "Studio"), QString::fromUtf8("Zdjęcia € ж 上"));
    }
}

// NUL bytes alone make no UTF-16: a UTF-8 file padded with zeros (a crash's tail), one of odd
// length or one whose NULs follow no order is read as before; a text with NUL characters whose
// bytes would pass for UTF-16 goes out behind the UTF-8 mark, so that it reads back as written.
TEST_F(IniFixture, NulBytesThatAreNoUtf16TextLeaveTheFileAsItWasRead)
{
    const QByteArray settings = "[Ustawienia]\nLanguage=Polish.ini\n";
    for (const QByteArray& tail : {QByteArray(4096, '\0'), QByteArray("\0", 1), QByteArray("x\0\0y", 4)}) {
        const IniDocument doc = IniDocument::fromText(settings + tail);
        EXPECT_EQ(doc.encoding(), IniDocument::Encoding::Utf8);
        EXPECT_EQ(doc.value("Ustawienia", "Language"), QStringLiteral("Polish.ini"));
        EXPECT_EQ(IniDocument::fromText(doc.toBytes()).toBytes(), doc.toBytes());
    }
    // Half the units of each order: no order wins.
    EXPECT_EQ(IniDocument::fromText(QByteArray("a\0\0b", 4)).encoding(), IniDocument::Encoding::Utf8);

    // The line end the writer puts after the last line turns this into a unit of UTF-16.
    const QByteArray odd("\0", 1);
    const IniDocument doc = IniDocument::fromText(odd);
    EXPECT_EQ(doc.encoding(), IniDocument::Encoding::Utf8);
    const QByteArray written = doc.toBytes();
    EXPECT_TRUE(written.startsWith("\xEF\xBB\xBF")) << written.toHex().constData();
    EXPECT_EQ(IniDocument::fromText(written).toBytes(), written);
    EXPECT_EQ(IniDocument::fromText(written).sections(), doc.sections());
}

// What the module writes it reads back unchanged, whichever encoding it took the bytes for: every
// text up to six bytes long of NULs, line ends, an ASCII letter, half of a surrogate and the
// marks' bytes, but for those behind a UTF-16 mark (the fuzz target's rule, over the bytes where
// UTF-16 without a mark is told from UTF-8 and Windows-1250).
TEST(IniDocumentTest, WrittenBytesReadBackUnchangedAroundNulBytes)
{
    const char alphabet[] = {'\0', '\n', '\r', 'a', '\xD8', '\xFE', '\xFF', '\xEF'};
    constexpr int symbols = int(sizeof alphabet);
    int cases = 0;
    for (int length = 1; length <= 6; ++length) {
        std::vector<int> at(size_t(length), 0);
        for (;;) {
            QByteArray bytes;
            for (const int i : at)
                bytes += alphabet[i];
            // Behind a UTF-16 mark the decoder drops a second mark: not the question here.
            const bool marked = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
            const QByteArray written = IniDocument::fromText(marked ? QByteArray() : bytes).toBytes();
            ASSERT_EQ(IniDocument::fromText(written).toBytes().toHex().toStdString(), written.toHex().toStdString())
                << "from " << bytes.toHex().constData();
            ++cases;
            int digit = 0;
            while (digit < length && ++at[size_t(digit)] == symbols)
                at[size_t(digit++)] = 0;
            if (digit == length)
                break;
        }
    }
    EXPECT_GT(cases, 250000);
}

// The file is read once and kept while it stays the same on the disk; a change by another
// program (another size or time) is read again. A batch writes its changes once, at its end.
TEST_F(IniFixture, ReadsOnceWritesOncePerBatchAndSeesOtherWriters)
{
    writeFile(path, "[S]\nK=1\n");
    EXPECT_EQ(readProfileValue(path, "S", "K"), QStringLiteral("1"));
    writeFile(path, "[S]\nK=22\n");
    EXPECT_EQ(readProfileValue(path, "S", "K"), QStringLiteral("22"));
    {
        IniWriteBatch batch;
        ASSERT_TRUE(writeProfileString("S", "A", "a", path));
        ASSERT_TRUE(writeProfileString("S", "B", "b", path));
        EXPECT_EQ(readProfileValue(path, "S", "A"), QStringLiteral("a"));
        EXPECT_EQ(readFile(path), QByteArray("[S]\nK=22\n")) << "written before the batch's end";
    }
    EXPECT_EQ(readFile(path), QByteArray("[S]\nK=22\nA=a\nB=b\n"));
    // A batch whose write fails says so, and the file and the next reads are the disk's.
    {
        IniWriteBatch batch;
        ASSERT_TRUE(writeProfileString("S", "C", "c", path));
        QFile::setPermissions(path, QFileDevice::ReadOwner);
        QString error;
        EXPECT_FALSE(batch.commit(&error));
        EXPECT_TRUE(error.contains(ReadOnlyFileText())) << error.toStdString();
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    EXPECT_EQ(readFile(path), QByteArray("[S]\nK=22\nA=a\nB=b\n"));
    EXPECT_EQ(readProfileValue(path, "S", "C"), std::nullopt);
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
