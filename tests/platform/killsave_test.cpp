// A kill in the middle of a save leaves the registry file whole.
#include "tests/support/killsave.h"

#include <gtest/gtest.h>

TEST(KillDuringRegistrySave, RegistryFileIsOldOrNew)
{
    vimago::test::expectSavesSurviveKills(QStringLiteral("registry"));
}
