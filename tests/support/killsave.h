#pragma once
// Saves that survive a kill: the writer driver (tests/killsave) saves one file over and over
// through a program's own writer, alternating two versions, and is killed at random moments.
#include <QByteArray>
#include <QString>

#include <functional>

namespace vimago::test {

// Whether the bytes left after a kill are a whole version of the file; an empty text when
// they are, else what is wrong with them.
using WholeFile = std::function<QString(const QByteArray& bytes)>;

// Has the driver start its WRITER `kills` times, in a child process each, kills each child with
// SIGKILL at a random moment after one to three completed saves, and checks that the file is whole (by default:
// byte for byte one of the two versions the driver keeps) and that every file left beside
// it that the folder did not hold before is a temporary of a writer, named so that no reader
// takes it for the file. Google Test failures report what went wrong.
void expectSavesSurviveKills(const QString& writer, int kills = 50, const WholeFile& whole = {});

}  // namespace vimago::test
