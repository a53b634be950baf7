#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace vimago {

// A program and its arguments taken from one command-line text.
struct CommandLine {
    QString program;  // absolute path in the program folder
    QStringList arguments;
};

// Splits the text as a command line (blanks separate, double quotes group, no shell
// expansion of any kind) and resolves the program in the program folder: a bare name, or a
// path there; a name ending in ".exe" also finds the program without it. Nothing when the
// text is empty or the program is no executable file of the program folder.
std::optional<CommandLine> ParseCommandLine(const QString& text);

// Starts another program of the program folder without waiting for it, in the caller's
// environment and current folder; never through a shell or the search path. True when the
// process started; nothing is shown either way.
bool RunCommandLine(const QString& commandLine);

// The process start RunCommandLine uses; tests put their own in (null restores the real one).
using ProcessStarter = std::function<bool(const QString& program, const QStringList& arguments,
                                          const QString& workingFolder)>;
void setProcessStarter(ProcessStarter starter);

// The folder dialog: opens at the start folder (a trailing separator removed) below the
// root folder (anywhere when empty), with the other windows blocked while it is open. True
// with the chosen folder in `chosen` when the operator picked one; Cancel leaves it empty.
// The status-line flag has no counterpart in this dialog; the chosen path shows in its box.
bool BrowseForFolder(const QString& title, const QString& startFolder, const QString& rootFolder,
                     QString& chosen, bool statusLine = false);

}  // namespace vimago
