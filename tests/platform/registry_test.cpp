/*
 * Checks the ini-backed key store: where its file lives, how texts, 32-bit integers and booleans
 * are written and read back, how a hand-edited file keeps its other lines, and which writes are
 * refused. Each fixture test starts with a RegistryKey already opened on one section, and file()
 * names the path the tests inspect. Values are checked through the key's readers and also as the
 * raw bytes of the file, so the on-disk format is pinned as well as the calls.
 */
#include "platform/registry.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <climits>

using namespace vimago;
using vimago::test::readFile;
using vimago::test::writeFile;

namespace {

// Every TEST_F below builds a fresh fixture, so each test starts with its own config folder and a
// key already opened on the same section.
struct RegistryFixture : ::testing::Test {
    vimago::test::ConfigHome dir;
    RegistryKey key;

    // The open is only EXPECTed, not ASSERTed: a failed open lets the test body run anyway, where
    // the refused writes and default reads would show up.
    RegistryFixture() { EXPECT_TRUE(key.open(QStringLiteral("Software\\VuvuviZedavado"))); }
    QString file() const { return dir.file(QStringLiteral("VuvuviZedavado/registry.ini")); }
};

}  // namespace

TEST_F(RegistryFixture, FileLivesInTheUsersConfigFolder)
{
    EXPECT_EQ(registryFileName(), file());
    ASSERT_TRUE(key.writeString(QStringLiteral("EditPCDirectory"), QStringLiteral("/srv/foto")));
    // Pins the exact bytes of a new file: the section header is written once, then one name=value
    // line, each ended by a bare LF.
    EXPECT_EQ(readFile(file()), QByteArray("[Software\\VuvuviZedavado]\nEditPCDirectory=/srv/foto\n"));

    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    // Both an empty and a relative XDG_CONFIG_HOME are ignored, so the file falls back to .config
    // under HOME.
    for (const char* unusable : {"", "relative/config"}) {
        qputenv("XDG_CONFIG_HOME", unusable);
        EXPECT_EQ(registryFileName(), home.filePath(".config/VuvuviZedavado/registry.ini"))
            << unusable;
    }
    qputenv("HOME", oldHome);
}

TEST_F(RegistryFixture, MissingValuesGiveTheDefaults)
{
    // Nothing has been written yet, so each read must hand back the caller's default and leave no
    // file behind.
    EXPECT_EQ(key.kind(QStringLiteral("CheckBoxDebug")), RegistryValueKind::Missing);
    EXPECT_EQ(key.readString(QStringLiteral("EditPCDirectory"), QStringLiteral("/cwd")),
              QStringLiteral("/cwd"));
    EXPECT_EQ(key.readInteger(QStringLiteral("ComboBoxTransferMode"), -1), -1);
    EXPECT_TRUE(key.readBool(QStringLiteral("CheckBoxProbeRemoteParameters"), true));
    EXPECT_FALSE(key.readBool(QStringLiteral("CheckBoxDebug"), false));
    EXPECT_FALSE(QFile::exists(file()));
    EXPECT_TRUE(key.lastReadError().isEmpty());
}

TEST_F(RegistryFixture, TextsComeBackExactly)
{
    const QStringList texts = {
        QStringLiteral("/home/operator/Zdjęcia"), QString(), QStringLiteral("  leading"),
        QStringLiteral("trailing  "), QStringLiteral("\"quoted\""), QStringLiteral("dword:00000005"),
        QStringLiteral("sz:marked"), QStringLiteral("C:\\Foto\\"), QStringLiteral("a=b;c"),
        QString(600, QLatin1Char('x')),
        // Control characters at the ends, which the ini file trims as it trims blanks.
        QStringLiteral("Zdj\x10"), QStringLiteral("\x01\x1f"), QStringLiteral("\tTab")};
    // The same name is rewritten on each pass, so each text must replace the one before it, not
    // add a line.
    for (const QString& text : texts) {
        ASSERT_TRUE(key.writeString(QStringLiteral("Value"), text)) << qPrintable(text);
        EXPECT_EQ(key.kind(QStringLiteral("Value")), RegistryValueKind::Text) << qPrintable(text);
        // Reads with "value" after writing "Value": names are matched without regard to case.
        EXPECT_EQ(key.readString(QStringLiteral("value"), QStringLiteral("default")), text);
    }
}

TEST_F(RegistryFixture, IntegersAreStoredAs32BitValues)
{
    const struct {
        int value;
        const char* stored;
    } cases[] = {{0, "dword:00000000"}, {1, "dword:00000001"}, {-1, "dword:ffffffff"},
                 {INT_MAX, "dword:7fffffff"}, {INT_MIN, "dword:80000000"}};
    // Integers are kept as dword plus eight hex digits of their 32-bit two's-complement form, e.g.
    // -1 as ffffffff and INT_MIN as 80000000, and readString gives their decimal form.
    for (const auto& c : cases) {
        ASSERT_TRUE(key.writeInteger(QStringLiteral("ComboBoxTransferMode"), c.value));
        EXPECT_EQ(key.kind(QStringLiteral("ComboBoxTransferMode")), RegistryValueKind::Integer);
        EXPECT_EQ(key.readInteger(QStringLiteral("ComboBoxTransferMode"), 42), c.value);
        EXPECT_EQ(key.readString(QStringLiteral("ComboBoxTransferMode"), QString()),
                  QString::number(c.value));
        EXPECT_TRUE(readFile(file()).contains(QByteArray("ComboBoxTransferMode=") + c.stored))
            << c.stored;
    }
}

TEST_F(RegistryFixture, TextsReadAsNumbersAndBooleans)
{
    // Each row gives a stored text and what readInteger (default 7) and readBool (default true)
    // must make of it.
    const struct {
        const char* text;
        int integer;  // read with default 7
        bool flag;    // read with default true
    } cases[] = {{"12", 12, true},  {"0", 0, false},   {"1", 1, true},    {" -3 ", -3, true},
                 {"abc", 7, true},  {"", 7, true},     {"1.5", 7, true},  {"99999999999", 7, true},
                 {"True", 7, true}, {"0x10", 7, true}};
    // Surrounding blanks are allowed (" -3 " gives -3), but decimals, hex, words and values past
    // 32 bits give the default; a boolean is true for any nonzero number and false for 0.
    for (const auto& c : cases) {
        ASSERT_TRUE(key.writeString(QStringLiteral("V"), QString::fromLatin1(c.text)));
        EXPECT_EQ(key.readInteger(QStringLiteral("V"), 7), c.integer) << c.text;
        EXPECT_EQ(key.readBool(QStringLiteral("V"), true), c.flag) << c.text;
    }
    // A text that is no number gives the default in either direction.
    ASSERT_TRUE(key.writeString(QStringLiteral("V"), QStringLiteral("yes")));
    // With default false, "yes" reads false, showing that a non-number falls back to the default
    // rather than to true.
    EXPECT_FALSE(key.readBool(QStringLiteral("V"), false));
}

TEST_F(RegistryFixture, HandEditedFileKeepsItsOtherLines)
{
    QDir().mkpath(QFileInfo(file()).absolutePath());
    // CRLF endings, a comment line, another section, a lower-case section header, blanks around
    // '=' and the short "dword:0" form all have to be read as written.
    writeFile(file(), "; kept\r\n[Other]\r\nA=1\r\n[software\\vuvuvizedavado]\r\ncheckboxdebug = 1\r\n"
                      "ComboBoxViewfinderThread=dword:0\r\n");
    EXPECT_TRUE(key.readBool(QStringLiteral("CheckBoxDebug"), false));
    EXPECT_EQ(key.kind(QStringLiteral("ComboBoxViewfinderThread")), RegistryValueKind::Integer);
    ASSERT_TRUE(key.writeInteger(QStringLiteral("ComboBoxViewfinderThread"), 1));
    // Deletion also matches names without regard to case.
    ASSERT_TRUE(key.deleteValue(QStringLiteral("CHECKBOXDEBUG")));
    EXPECT_EQ(key.kind(QStringLiteral("CheckBoxDebug")), RegistryValueKind::Missing);
    // Deleting a value that was never stored counts as success.
    EXPECT_TRUE(key.deleteValue(QStringLiteral("NeverStored")));
    // Only the deleted line is gone and the changed integer is widened to eight hex digits; the
    // comment, other section, header case and CRLF endings stay as they were.
    EXPECT_EQ(readFile(file()), QByteArray("; kept\r\n[Other]\r\nA=1\r\n[software\\vuvuvizedavado]\r\n"
                                           "ComboBoxViewfinderThread=dword:00000001\r\n"));
}

TEST_F(RegistryFixture, RefusedWritesLeaveTheStoredValues)
{
    ASSERT_TRUE(key.writeString(QStringLiteral("EditPCDirectory"), QStringLiteral("/srv/foto")));
    const QByteArray before = readFile(file());
    QString error;
    // A line break inside a value is refused, and the error text has to contain the phrase checked
    // below.
    EXPECT_FALSE(key.writeString(QStringLiteral("EditPCDirectory"), QStringLiteral("a\nb"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("koniec wiersza"))) << qPrintable(error);
    // A name holding '=' is refused too; neither refused write may change the file's bytes.
    EXPECT_FALSE(key.writeInteger(QStringLiteral("Bad=Name"), 1, &error));
    EXPECT_EQ(readFile(file()), before);

    // A key that was never opened fails writes with a fixed message and gives defaults on reads.
    RegistryKey closed;
    EXPECT_FALSE(closed.writeInteger(QStringLiteral("X"), 1, &error));
    EXPECT_EQ(error, QStringLiteral("No registry key is open"));
    EXPECT_EQ(closed.readInteger(QStringLiteral("X"), 5), 5);
    // A ']' in the key path is refused, since it would end the section header early.
    EXPECT_FALSE(closed.open(QStringLiteral("Software\\Bad]Key")));
}

TEST_F(RegistryFixture, UnreadableFileIsNeverWrittenOver)
{
    // The file's place is taken by a folder: nothing can be read, so nothing is written.
    QDir().mkpath(file());
    QString error;
    // A folder in the file's place makes the read fail: the default comes back and lastReadError
    // is set.
    EXPECT_EQ(key.readInteger(QStringLiteral("X"), 5), 5);
    EXPECT_FALSE(key.lastReadError().isEmpty());
    // The write is refused, its error names the file, and the folder is left in place.
    EXPECT_FALSE(key.writeInteger(QStringLiteral("X"), 1, &error));
    EXPECT_TRUE(error.contains(file())) << qPrintable(error);
    EXPECT_TRUE(QFileInfo(file()).isDir());
}

TEST_F(RegistryFixture, ConfigFolderThatCannotBeMadeIsAnError)
{
    // A plain file is put where the config folder should be, so the folder under it cannot be made
    // and the write must fail with an error.
    writeFile(dir.file(QStringLiteral("blocked")), "a file, not a folder");
    qputenv("XDG_CONFIG_HOME", dir.file(QStringLiteral("blocked")).toLocal8Bit());
    QString error;
    EXPECT_FALSE(key.writeString(QStringLiteral("EditPCDirectory"), QStringLiteral("/x"), &error));
    EXPECT_FALSE(error.isEmpty());
}
