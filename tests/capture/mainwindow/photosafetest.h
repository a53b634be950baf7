#pragma once
// The disk's faults during a shot, one table for the tests of each camera library, and the real
// boxes a shot brings up, answered as the operator answers them.
#include "common/widgetmessages.h"
#include "platform/messages.h"

#include <QStringList>
#include <QTimer>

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

// The real boxes while the object lives, each answered with Enter through its own window once
// the window is shown; their texts kept.
class AnsweredBoxes {
public:
    AnsweredBoxes();
    AnsweredBoxes(const AnsweredBoxes&) = delete;
    AnsweredBoxes& operator=(const AnsweredBoxes&) = delete;

    QStringList texts;

private:
    WidgetMessages m_boxes;
    ScopedMessageService m_service{&m_boxes};
    QTimer m_answer;
};

}  // namespace vimago::test
