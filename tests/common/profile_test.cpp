/*
 * Tests TProfile, which reads and writes one entry of an ini file chosen by file name, section and
 * entry. A fixture points it at vimago.ini in a temporary program folder and writes stored values
 * as raw file text, so every read goes through the file. Values are read as text, as an integer
 * and as a true/false state, and each setter writes the file at once.
 */
#include "common/profile.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

using namespace vimago;

namespace {

struct ProfileFixture : ::testing::Test {
    test::ProgramFolder folder;
    TProfile profile;
    void SetUp() override
    {
        profile.setFileName(folder.file("vimago.ini"));
        profile.setSection("Ustawienia");
        profile.setEntry("Key");
    }
    // Replaces the whole file with one section holding Key with the given raw bytes and CR LF line
    // ends.
    void store(const QByteArray& value)
    {
        folder.write("vimago.ini", "[Ustawienia]\r\nKey=" + value + "\r\n");
    }
};

}  // namespace

// The default file is WIN.INI with an empty section. A bare name is resolved in the program
// folder, and a fresh write uses LF line ends.
TEST(Profile, DefaultsAndBareFileNameInProgramFolder)
{
    test::ProgramFolder folder;
    TProfile p;
    EXPECT_EQ(p.fileName(), QStringLiteral("WIN.INI"));
    EXPECT_TRUE(p.section().isEmpty());
    EXPECT_EQ(p.filePath(), folder.file("WIN.INI"));
    p.setSection("S");
    p.setEntry("E");
    ASSERT_TRUE(p.setText("v"));
    EXPECT_EQ(folder.read("WIN.INI"), QByteArray("[S]\nE=v\n"));
}

// Each pass leaves one of file, section and entry empty. The profile then reads empty, false and
// 0, ignoring its default, and its setters report success without touching the stored file.
TEST_F(ProfileFixture, NotReadyReadsEmptyAndWritesNothing)
{
    store("stored");
    for (int which = 0; which < 3; ++which) {
        TProfile p;
        p.setDefaultText("1");
        p.setFileName(which == 0 ? QString() : folder.file("vimago.ini"));
        p.setSection(which == 1 ? QString() : QStringLiteral("Ustawienia"));
        p.setEntry(which == 2 ? QString() : QStringLiteral("Key"));
        EXPECT_FALSE(p.ready());
        EXPECT_EQ(p.text(), QString());
        EXPECT_FALSE(p.state());
        EXPECT_EQ(p.value(), 0);
        EXPECT_TRUE(p.setText("x"));
        EXPECT_TRUE(p.setValue(5));
        EXPECT_TRUE(p.setState(true));
    }
    EXPECT_EQ(folder.read("vimago.ini"), QByteArray("[Ustawienia]\r\nKey=stored\r\n"));
}

TEST_F(ProfileFixture, MissingKeyReadsDefault)
{
    store("x");
    profile.setEntry("Other");
    profile.setDefaultText("1");
    EXPECT_EQ(profile.text(), QStringLiteral("1"));
    EXPECT_TRUE(profile.state());
    EXPECT_EQ(profile.value(), 1);
}

// value() takes the whole text as a decimal int, else 0, and true texts read as 1. state() is true
// only for "1", "true" or "yes" in any case. So "01" reads as 1 but is not true, and "2147483648"
// overflows and reads as 0.
TEST_F(ProfileFixture, ValueAndStateRules)
{
    struct Case { QByteArray stored; int value; bool state; };
    const Case cases[] = {
        {"12", 12, false},   {"-3", -3, false},   {"TRUE", 1, true},  {"true", 1, true},
        {"Yes", 1, true},    {"abc", 0, false},   {"y", 0, false},    {"", 0, false},
        {"1", 1, true},      {"True", 1, true},   {"yes", 1, true},   {"01", 1, false},
        {"Y", 0, false},     {"on", 0, false},    {"2147483648", 0, false},
        {"-2147483648", -2147483647 - 1, false},
    };
    for (const Case& c : cases) {
        store(c.stored);
        EXPECT_EQ(profile.value(), c.value) << c.stored.constData();
        EXPECT_EQ(profile.state(), c.state) << c.stored.constData();
    }
    // The text is not trimmed, so a leading blank makes " 1" false.
    EXPECT_FALSE(TProfile::isTrueText(" 1"));
    EXPECT_TRUE(TProfile::isTrueText("tRuE"));
}

TEST_F(ProfileFixture, WritesGoStraightToTheFile)
{
    // setState(true) stores "True". A second profile on the same file, with differently cased
    // section and entry, reads what the first wrote.
    ASSERT_TRUE(profile.setState(true));
    EXPECT_EQ(profile.text(), QStringLiteral("True"));
    EXPECT_EQ(profile.value(), 1);
    ASSERT_TRUE(profile.setValue(-42));
    TProfile other;
    other.setFileName(profile.fileName());
    other.setSection("USTAWIENIA");
    other.setEntry("key");
    EXPECT_EQ(other.value(), -42);
    ASSERT_TRUE(profile.setText(QString()));
    EXPECT_EQ(folder.read("vimago.ini"), QByteArray("[Ustawienia]\nKey=\n"));
    other.setDefaultText("d");
    // An empty stored value reads as empty, not as the default.
    EXPECT_EQ(other.text(), QString());
}

TEST_F(ProfileFixture, LongValuesAreCutAndRefusedWritesReported)
{
    store(QByteArray(300, 'z'));
    // Reads give at most 255 characters, so 300 stored characters read back as 255.
    EXPECT_EQ(profile.text(), QString(255, QLatin1Char('z')));
    // A value containing a line break is refused with an error text, and the stored value stays as
    // it was.
    EXPECT_FALSE(profile.setText("a\nB=1"));
    EXPECT_FALSE(profile.lastError().isEmpty());
    EXPECT_EQ(profile.text(), QString(255, QLatin1Char('z')));
}
