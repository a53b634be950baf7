// A kill in the middle of a save leaves the capture program's settings and the sheet files it
// writes whole: the old version or the new one.
#include "tests/support/killsave.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

class KillDuringCaptureSave : public ::testing::TestWithParam<const char*> {};

TEST_P(KillDuringCaptureSave, FileIsOldOrNew)
{
    vimago::test::expectSavesSurviveKills(QString::fromLatin1(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Writers, KillDuringCaptureSave,
                         ::testing::Values("vimago.ini", "password.ini", "ColorCor.INI", "bmp",
                                           "jpeg", "tiff"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name;
                             for (const char* c = info.param; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });
