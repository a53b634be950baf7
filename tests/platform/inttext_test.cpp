/*
 * Pins one integer rule shared by StrToInt and parseInt32. Leading spaces, one sign and decimal
 * digits within the 32-bit range are accepted. Anything else, such as a trailing blank, a tab,
 * hex, a comma or overflow, makes StrToInt throw EConvertError and parseInt32 return nullopt.
 */
#include "platform/inttext.h"

#include <gtest/gtest.h>

using namespace vimago;

// One rule for the settings file, the profile entries and the camera's Kelvin edit.
TEST(StrToInt, AcceptsLeadingBlanksAndASign)
{
    // The minimum is spelled -2147483647 - 1 because the literal 2147483648 does not fit an int
    // before the minus applies.
    const struct {
        const char* text;
        int value;
    } good[] = {
        {"5600", 5600},        {"   +0000078", 78}, {"-12", -12},
        {" -12", -12},         {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
    };
    for (const auto& g : good) {
        EXPECT_EQ(StrToInt(QLatin1String(g.text)), g.value) << g.text;
        EXPECT_EQ(parseInt32(QLatin1String(g.text)), g.value) << g.text;
    }
    for (const char* bad : {"", " ", "1 ", " -12 ", "0x10", "+", "2147483648", "1,5", "\t5"}) {
        EXPECT_THROW(StrToInt(QLatin1String(bad)), EConvertError) << bad;
        EXPECT_EQ(parseInt32(QLatin1String(bad)), std::nullopt) << bad;
    }
}

TEST(StrToInt, ConversionErrorNamesTheText)
{
    for (const char* bad : {"", "abc", "12a", "2147483648", "1.5"}) {
        try {
            StrToInt(QString::fromLatin1(bad));
            ADD_FAILURE() << bad;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("'%1' is not a valid integer value").arg(bad));
            EXPECT_EQ(std::string(e.what()), e.message().toStdString());
        }
    }
}
