#pragma once
// A program folder holding the camera library files, for the camera tests.
#include "camera/binding/cameralibrary.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace vimago::test {

// Links `linkName` in `folder` to `target` (an absolute path).
inline bool linkFile(const QString& folder, const QString& linkName, const QString& target)
{
    const QString link = QDir(folder).filePath(linkName);
    QFile::remove(link);
    return QFile::link(target, link);
}

// The simulated library's real files in the build's program folder.
inline QString simulatorFile(const char* linkName)
{
    return QFileInfo(binFile(QString::fromLatin1(linkName))).canonicalFilePath();
}

// Both library links in the folder point at the simulator.
inline void linkSimulator(const QString& folder)
{
    linkFile(folder, QString::fromLatin1(kEdsdkFileName), simulatorFile(kEdsdkFileName));
    linkFile(folder, QString::fromLatin1(kEdsImageFileName), simulatorFile(kEdsImageFileName));
}

}  // namespace vimago::test
