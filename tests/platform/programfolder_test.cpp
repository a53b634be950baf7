#include "platform/programfolder.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

using namespace vimago;

// The one rule for a file name the settings give: the capture program's printouts and language
// files, the designer's printouts file.
TEST(BareFileName, StaysInTheProgramFolder)
{
    for (const char* ok : {"VimagoPrintoutsPL.xml", "a.b.xml", "Mój plik.xml", ".ukryty.ini"})
        EXPECT_TRUE(isBareFileName(QString::fromUtf8(ok))) << ok;
    for (const char* bad : {"", "  ", "..", "../x.xml", "a/b.xml", "a\\b.xml", "/abs.xml", "C:x.xml"})
        EXPECT_FALSE(isBareFileName(QString::fromUtf8(bad))) << bad;
    for (const char* bad : test::kNamesOutsideTheProgramFolder)
        EXPECT_FALSE(isBareFileName(QString::fromUtf8(bad))) << bad;
}
