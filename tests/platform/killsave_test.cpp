// A kill in the middle of a save leaves the registry file whole.
#include "tests/support/killsave.h"

#include <gtest/gtest.h>

TEST(KillDuringSave, RegistryFileIsOldOrNew)
{
    vimago::test::expectSavesSurviveKills(QStringLiteral("registry"));
}
