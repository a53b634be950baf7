/*
 * Keeps a program to one running copy per user. The first start takes an exclusive flock on a file
 * in the runtime folder and listens on a local socket next to it. A later start finds the lock
 * held, sends its command line over that socket and waits for a one-byte answer. Both sides build
 * their file names the same way, through ApplicationTitle, InstanceLockName and InstanceFilePath,
 * so they meet only when those names agree. Messages travel as CopyDataMessage frames: an 8-byte
 * header, then UTF-8 text ending in NUL.
 */
#include "platform/singleinstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vimago {
namespace {

// Four bytes of tag, then four bytes of data length, both little-endian.
constexpr int kHeaderSize = 8;
// A running copy answers each message with this byte once it has taken it.
constexpr char kTaken = '\x06';

// Where the lock and socket files live; the temporary folder is used when the system names no
// runtime location.
QString runtimeFolder()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}

}  // namespace

QString ApplicationTitle(const QString& executablePath)
{
    QString name = executablePath;
    // Backslashes become slashes so a Windows-style path also splits into folder and file here:
    // "C:\Apps\EDITOR.EXE" gives "EDITOR.EXE", then "EDITOR", then "Editor".
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = QFileInfo(name).fileName();
    const int dot = int(name.indexOf(QLatin1Char('.')));
    if (dot >= 0)
        name.truncate(dot);
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

QString InstanceLockName(const QString& title)
{
    return QStringLiteral("PREVINST:") + title;
}

QString ForwardedCommandLine(const QStringList& arguments)
{
    return arguments.join(QLatin1Char(' ')).left(kForwardedCommandLineMax);
}

QString CopyDataMessage::text() const
{
    QByteArray bytes = data;
    // Reading stops at the first NUL, so the terminator that fromText appends never reaches the
    // string, and empty data gives an empty text.
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return QString::fromUtf8(bytes);
}

CopyDataMessage CopyDataMessage::fromText(quint32 tag, const QString& text)
{
    CopyDataMessage message;
    message.dwData = tag;
    if (!text.isEmpty()) {
        message.data = text.toUtf8();
        // For "ab" the data is the three bytes a, b and NUL, so cbData is 3 and encode yields 11
        // bytes.
        message.data.append('\0');
    }
    return message;
}

QByteArray CopyDataMessage::encode() const
{
    QByteArray bytes(kHeaderSize, '\0');
    qToLittleEndian<quint32>(dwData, bytes.data());
    qToLittleEndian<quint32>(cbData(), bytes.data() + 4);
    return bytes + data;
}

std::unique_ptr<CopyDataMessage> CopyDataMessage::decode(const QByteArray& bytes, int* used)
{
    if (used)
        *used = 0;
    if (bytes.size() < kHeaderSize)
        return nullptr;
    const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + 4);
    // Far more than a forwarded line can need: a peer that says otherwise is not one of us.
    if (size > 16 * kForwardedCommandLineMax)
        throw std::runtime_error("copy-data message too long");
    // A partial frame returns null with *used at 0; the caller keeps the bytes and tries again
    // when more arrive.
    if (bytes.size() < kHeaderSize + qsizetype(size))
        return nullptr;
    auto message = std::make_unique<CopyDataMessage>();
    message->dwData = qFromLittleEndian<quint32>(bytes.constData());
    message->data = bytes.mid(kHeaderSize, size);
    if (used)
        *used = kHeaderSize + int(size);
    return message;
}

QString InstanceFilePath(const QString& lockName, const QString& suffix)
{
    QString name = lockName;
    // Slashes and control characters would split the path or spoil the file name, so each becomes
    // '_'; "PREVINST:Editor" passes unchanged.
    for (QChar& c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32)
            c = QLatin1Char('_');
    }
    return QDir(runtimeFolder()).filePath(name + suffix);
}

SingleInstanceLock::SingleInstanceLock(const QString& lockName) : m_name(lockName)
{
    const QString file = InstanceFilePath(lockName, QStringLiteral(".lock"));
    const QByteArray path = QFile::encodeName(file);
    // O_CREAT lets whichever start comes first make the file. O_CLOEXEC keeps the descriptor, and
    // with it the lock, from passing to programs started with exec.
    m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        m_error = file + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    // LOCK_NB makes the test immediate. EWOULDBLOCK means another process holds the lock, so this
    // is a second copy with m_first false and no error. Any other failure sets m_error.
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
        m_first = true;
    } else if (errno != EWOULDBLOCK) {
        m_error = file + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    }
}

QString RunningExecutableFile(const QString& argument0)
{
    // Resolving the /proc link gives the real executable even when the program was started through
    // a link or a relative path. Without /proc, the canonical argument 0 is used, then argument 0
    // as given.
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (!self.isEmpty())
        return self;
    const QString given = QFileInfo(argument0).canonicalFilePath();
    return given.isEmpty() ? argument0 : given;
}

SingleInstanceLock::~SingleInstanceLock()
{
    // Closing the descriptor releases the flock; m_fd stays -1 when open failed.
    if (m_fd >= 0)
        ::close(m_fd);
}

TStWMDataCopy::TStWMDataCopy(QObject* parent) : QObject(parent) {}

TStWMDataCopy::~TStWMDataCopy() = default;

bool TStWMDataCopy::Listen(const QString& lockName, QString* error)
{
    // A second Listen replaces the earlier server.
    delete m_server;
    m_server = new QLocalServer(this);
    // Only the same user may connect.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString path = InstanceFilePath(lockName, QStringLiteral(".socket"));
    // We hold the lock, so a socket file left there belongs to a copy that has ended.
    QLocalServer::removeServer(path);
    if (!m_server->listen(path)) {
        if (error)
            *error = m_server->errorString();
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &TStWMDataCopy::acceptConnection);
    return true;
}

bool TStWMDataCopy::Listening() const
{
    return m_server && m_server->isListening();
}

void TStWMDataCopy::acceptConnection()
{
    // Drains every pending connection, since one newConnection signal can stand for several.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Bytes of an incomplete frame are kept in the socket's "buffer" property between
            // readyRead calls and put in front of the new ones.
            QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
            try {
                int used = 0;
                while (auto message = CopyDataMessage::decode(buffer, &used)) {
                    buffer.remove(0, used);
                    if (OnBringToFront)
                        OnBringToFront();
                    if (OnDataReceived)
                        OnDataReceived(*message);
                    // One kTaken byte per message is sent after both callbacks have run;
                    // ForwardToRunningCopy waits for it.
                    socket->write(&kTaken, 1);
                }
                socket->setProperty("buffer", buffer);
            } catch (const std::exception&) {
                // A length that decode rejects drops the connection; the disconnected signal then
                // schedules the socket's deletion.
                socket->abort();
            }
        });
    }
}

bool ForwardToRunningCopy(const QString& lockName, const QString& text, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(InstanceFilePath(lockName, QStringLiteral(".socket")));
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(CopyDataMessage::fromText(kCopyDataTag, text).encode());
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // Each wait may take up to timeoutMs; a copy that accepts the connection but never answers
    // makes the result false.
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    }
    // Anything but the kTaken byte counts as not taken.
    return socket.read(1) == QByteArray(1, kTaken);
}

}  // namespace vimago
