// A kill in the middle of the upgrade of an old printouts file, or of the save of a JPEG photo
// with EXIF, leaves the file whole.
#include "tests/support/killsave.h"

#include <gtest/gtest.h>

TEST(KillDuringPrintoutSave, UpgradedPrintoutsFileIsOldOrNew)
{
    vimago::test::expectSavesSurviveKills(QStringLiteral("upgrade-xml"));
}

TEST(KillDuringPrintoutSave, JpegWithExifIsOldOrNew)
{
    vimago::test::expectSavesSurviveKills(QStringLiteral("jpeg-exif"));
}
