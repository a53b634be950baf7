#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QLocalServer;

namespace vimago {

// The tag a forwarded command line travels with.
constexpr quint32 kCopyDataTag = 44975;
// At most this many characters of a command line are forwarded.
constexpr int kForwardedCommandLineMax = 1024;

// The application title the lock is named after: the executable's file name without its
// folder, cut before its first dot, every character after the first in lower case.
QString ApplicationTitle(const QString& executablePath);
// "PREVINST:" and the title.
QString InstanceLockName(const QString& title);
// The running executable's own file, links resolved, so that a start through a link of
// another name meets the same lock; argument 0 when the system does not tell.
QString RunningExecutableFile(const QString& argument0);
// All arguments, the program path first, joined by single blanks and cut to 1024 characters.
QString ForwardedCommandLine(const QStringList& arguments);

// One copy-data message: a tag and the text's bytes with their NUL (none for an empty text).
struct CopyDataMessage {
    quint32 dwData = 0;
    QByteArray data;
    quint32 cbData() const { return quint32(data.size()); }
    QString text() const;
    static CopyDataMessage fromText(quint32 tag, const QString& text);
    // The bytes on the local socket: tag and length in little-endian order, then the data.
    QByteArray encode() const;
    // Null when the bytes hold no complete message yet; *used gets the bytes it took.
    static std::unique_ptr<CopyDataMessage> decode(const QByteArray& bytes, int* used);
};

// The system-wide lock that marks the first copy of a program: a lock on a file in the
// user's runtime folder, held while this object lives and released by the system when the
// process ends, however it ends.
class SingleInstanceLock {
public:
    explicit SingleInstanceLock(const QString& lockName);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // True when this process holds the lock.
    bool firstInstance() const { return m_first; }
    // True when the lock could not be made at all (the runtime folder unusable): neither a
    // first copy nor a second one. The reason, naming the lock file, in error().
    bool failed() const { return !m_error.isEmpty(); }
    QString error() const { return m_error; }
    QString lockName() const { return m_name; }

private:
    QString m_name;
    QString m_error;
    int m_fd = -1;
    bool m_first = false;
};

// The user's runtime folder entry of a lock or socket name (made safe as a file name).
QString InstanceFilePath(const QString& lockName, const QString& suffix);

// The running copy's receiver: listens under the lock's name; on each message it first
// brings the program to the front (OnBringToFront), then reports the message.
class TStWMDataCopy : public QObject {
    Q_OBJECT
public:
    explicit TStWMDataCopy(QObject* parent = nullptr);
    ~TStWMDataCopy() override;

    // False when the name could not be listened on (the error in *error).
    bool Listen(const QString& lockName, QString* error = nullptr);
    bool Listening() const;

    std::function<void()> OnBringToFront;
    std::function<void(const CopyDataMessage& message)> OnDataReceived;

private:
    void acceptConnection();
    QLocalServer* m_server = nullptr;
};

// The second start's side: sends the text to the copy listening under the lock's name and
// waits until it has been taken. False when no copy answered in time (it may still be
// starting); nothing is shown either way.
bool ForwardToRunningCopy(const QString& lockName, const QString& text, int timeoutMs = 5000);

}  // namespace vimago
