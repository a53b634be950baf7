#pragma once
#include <QString>

namespace vimago {

// The folder the programs keep their files in: the executable's folder, or VIMAGO_HOME.
QString programFolder();

// A bare file name is taken from the program folder; a path with a folder is kept.
// A folder given with Windows separators ("C:\\x\\") is accepted with "/" in its place.
QString resolveInProgramFolder(const QString& name);

// A name from a settings file that stays in the program folder: not blank, not ".", and no
// "/", "\\", ".." or ":" in it. The rule of both programs.
bool isBareFileName(const QString& name);

// Normalises a stored folder: "\\" become "/", and the result ends with "/".
QString folderWithSlash(const QString& folder);

}  // namespace vimago
