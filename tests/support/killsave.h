#pragma once
// Saves that survive a kill: the writer driver (tests/killsave) saves one file over and over
// through a program's own writer, alternating two versions, and is killed at random moments.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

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

// The temporaries of the writers' pattern in `folder` ("name.~vimago" and six letters or
// digits), sorted.
QStringList writerTemporaries(const QString& folder);

// Has the driver seed ROOT for WRITER (its "prepare"); the file it saved last, empty after a
// test failure.
QString prepareSaves(const QString& writer, const QString& root);
// One save of WRITER on a prepared ROOT by the driver (its "once"): true when it saved.
bool saveOnce(const QString& writer, const QString& root, QByteArray* said = nullptr);

// A save of WRITER on a prepared ROOT, in a child of the driver, stopped in its middle: once a
// new temporary of its save in `folder` (the folder of the writer's file) has passed `bytes` on
// the disk, the child gets `signal`. SIGKILL leaves the temporary as a killed save leaves it; SIGSTOP holds a save under
// way (its temporary open and locked) until the object ends, which kills it. Google Test
// failures report what went wrong, and ok() is false then.
class InterruptedSave {
public:
    InterruptedSave(const QString& writer, const QString& root, const QString& folder, int signal,
                    qint64 bytes = 1 << 20);
    ~InterruptedSave();
    InterruptedSave(const InterruptedSave&) = delete;
    InterruptedSave& operator=(const InterruptedSave&) = delete;

    bool ok() const { return !m_temporary.isEmpty(); }
    // The name of the interrupted save's temporary in the folder.
    QString temporary() const { return m_temporary; }

private:
    void interrupt(const QString& writer, const QString& root, int signal, qint64 bytes);
    QByteArray nextLine();
    QByteArray childEnd();

    std::unique_ptr<QProcess> m_driver;
    qint64 m_child = 0;
    QString m_folder;
    QString m_temporary;
};

}  // namespace vimago::test
