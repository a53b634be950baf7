#pragma once
#include <QString>
#include <QStringList>

namespace vimago {

enum TFileOperation : int { foCopy = 0, foDelete = 1, foMove = 2, foRename = 3 };

// The shell's file operation with the options the capture program sets: files only, no
// questions (an existing file is replaced, missing folders of a copy or move are created),
// nothing shown, no recycle bin (a deleted file is gone).
class TShellFileOperation {
public:
    int Operation = foCopy;
    QStringList SourceFiles;
    // One destination per source; a single one serves every source. Unused when deleting.
    // An existing folder as destination receives the file under its own name.
    QStringList DestFiles;

    // Works through the sources in order and stops at the first failure, naming it in *error.
    bool Execute(QString* error = nullptr) const;
};

}  // namespace vimago
