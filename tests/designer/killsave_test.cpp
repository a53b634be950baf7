// A kill in the middle of the designer's save leaves the printouts file whole.
#include "tests/support/killsave.h"

#include <gtest/gtest.h>

TEST(KillDuringDesignerSave, PrintoutsFileIsOldOrNew)
{
    vimago::test::expectSavesSurviveKills(QStringLiteral("designer-xml"));
}
