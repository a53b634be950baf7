#pragma once
// The disk's faults during a shot, one table for the tests of each camera library (the boxes a
// shot brings up: tests/support/answeredboxes.h).
#include "platform/systemtext.h"
#include "tests/support/answeredboxes.h"


#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace vimago::test {

enum class DiskFault { ProgramFolderFull, PhotoFolderReadOnly, PhotoFolderFull, TargetImmutable, CloseFails };

struct DiskCase {
    const char* name;
    DiskFault fault;
    int why;          // the system error the box names
    bool keptBeside;  // else the camera keeps the picture
};

// The program folder full while the picture comes in, the photo folder read-only or full,
// "G7.jpg" that cannot be replaced, the download's close that loses the file's end.
inline constexpr DiskCase kDiskCases[] = {
    {"ProgramFolderFull", DiskFault::ProgramFolderFull, ENOSPC, false},
    {"PhotoFolderReadOnly", DiskFault::PhotoFolderReadOnly, EROFS, true},
    {"PhotoFolderFull", DiskFault::PhotoFolderFull, ENOSPC, true},
    {"TargetImmutable", DiskFault::TargetImmutable, EPERM, false},
    {"CloseFails", DiskFault::CloseFails, EIO, false},
};

inline std::string diskCaseName(const ::testing::TestParamInfo<DiskCase>& info)
{
    return info.param.name;
}

// The one box of the fault, in the operator's language, naming the cause (the system error
// `why`) and not the connection or the library; its text.
inline QString oneBoxNamingTheCause(const QStringList& texts, int why)
{
    EXPECT_EQ(texts.size(), 1) << texts.join(QLatin1Char('|')).toStdString();
    if (texts.isEmpty())
        return QString();
    const QString box = texts.front();
    EXPECT_TRUE(box.contains(SystemErrorText(why))) << box.toStdString();
    EXPECT_FALSE(box.contains(QStringLiteral("połączenie"))) << box.toStdString();
    EXPECT_FALSE(box.contains(QStringLiteral("Eds"))) << box.toStdString();
    return box;
}

}  // namespace vimago::test
