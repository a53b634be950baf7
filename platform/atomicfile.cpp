#include "platform/atomicfile.h"

#include "platform/systemtext.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vimago {

// The temporary file's descriptor with a buffer of its own: every failed call keeps its errno,
// so that the reason reaches the operator in their language.
class AtomicFileDevice : public QIODevice {
public:
    explicit AtomicFileDevice(int fd) : m_fd(fd) { QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    ~AtomicFileDevice() override { closeHandle(); }

    int handle() const { return m_fd; }
    int errorCode() const { return m_error; }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }

    bool seek(qint64 pos) override
    {
        if (!flushBuffer())
            return false;
        if (::lseek(m_fd, off_t(pos), SEEK_SET) < 0) {
            m_error = errno;
            return false;
        }
        return QIODevice::seek(pos);
    }

    bool flushBuffer()
    {
        const char* at = m_buffer.constData();
        qsizetype left = m_buffer.size();
        while (left > 0 && m_error == 0) {
            const ssize_t n = ::write(m_fd, at, size_t(left));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                m_error = n < 0 ? errno : ENOSPC;
            else {
                at += n;
                left -= n;
            }
        }
        m_buffer.clear();
        return m_error == 0;
    }

    // The descriptor's own close, with its result (a network file system reports a lost write
    // here).
    bool closeHandle()
    {
        if (m_fd < 0)
            return true;
        const int fd = m_fd;
        m_fd = -1;
        if (isOpen())
            QIODevice::close();
        if (::close(fd) != 0 && errno != EINTR) {
            m_error = m_error ? m_error : errno;
            return false;
        }
        return true;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override
    {
        if (m_error)
            return -1;
        m_buffer.append(data, qsizetype(len));
        if (m_buffer.size() >= kBuffer && !flushBuffer())
            return -1;
        m_size = std::max(m_size, pos() + len);
        return len;
    }

private:
    static constexpr qsizetype kBuffer = 1 << 16;
    int m_fd;
    int m_error = 0;
    qint64 m_size = 0;
    QByteArray m_buffer;
};

namespace {

const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kRandomLetters = 6;
// Only this writer names files so: its leftovers are told from the studio's own files by it.
const char kMark[] = ".~vimago";

QString randomLetters()
{
    QString out;
    for (int i = 0; i < kRandomLetters; ++i)
        out += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)]);
    return out;
}

// The temporary file's name less its random letters: the target's name, shortened where the
// whole would pass the file system's limit (the rename then drops the shortening).
QByteArray temporaryStem(const QString& path)
{
    QString name = QFileInfo(path).fileName();
    const qsizetype suffix = qsizetype(sizeof kMark - 1) + kRandomLetters;
    while (!name.isEmpty() && QFile::encodeName(name).size() + suffix > NAME_MAX) {
        name.chop(1);
        if (!name.isEmpty() && name.back().isHighSurrogate())
            name.chop(1);
    }
    return QFile::encodeName(name) + kMark;
}

QString folderOf(const QString& path)
{
    const qsizetype cut = path.size() - QFileInfo(path).fileName().size();
    return path.left(cut);
}

// Whether a name of a folder is a temporary of this writer: a name, the mark and the random
// letters, as temporaryStem and randomLetters make it.
bool isTemporaryName(const QByteArray& name)
{
    const qsizetype mark = qsizetype(sizeof kMark - 1);
    const qsizetype stem = name.size() - mark - kRandomLetters;
    if (stem <= 0 || name.mid(stem, mark) != kMark)
        return false;
    for (qsizetype i = stem + mark; i < name.size(); ++i) {
        if (name[i] == '\0' || !std::strchr(kLetters, name[i]))
            return false;
    }
    return true;
}

// Whether `path` still names the file open as `fd` (no sweep removed it, nothing else took the
// name).
bool namesFile(const QByteArray& path, int fd)
{
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::lstat(path.constData(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// The file a chain of links ends in (each relative link read from its own folder); the path
// itself when it is no link. ELOOP in *code for a chain without end.
QString finalTarget(const QString& path, int* code)
{
    QByteArray at = QFile::encodeName(path);
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(at.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return QFile::decodeName(at);
        QByteArray link(PATH_MAX, '\0');
        const ssize_t n = ::readlink(at.constData(), link.data(), size_t(link.size()));
        if (n < 0)
            return QFile::decodeName(at);
        link.truncate(qsizetype(n));
        if (!link.startsWith('/')) {
            const qsizetype slash = at.lastIndexOf('/');
            link = (slash < 0 ? QByteArray() : at.left(slash + 1)) + link;
        }
        at = link;
    }
    *code = ELOOP;
    return QFile::decodeName(at);
}

bool writableByUs(const struct stat& st, const QByteArray& path, int* code)
{
    if (::geteuid() == 0) {
        // Root passes every permission check; a file without a write bit is read-only to it too.
        if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
            *code = EACCES;
            return false;
        }
        return true;
    }
    if (::faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) != 0) {
        *code = errno;
        return false;
    }
    return true;
}

}  // namespace

QString ReadOnlyFileText()
{
    return PlatformText(QString::fromUtf8("plik jest tylko do odczytu"), QStringLiteral("FileReadOnly"));
}

AtomicFile::AtomicFile(QString path) : m_path(std::move(path))
{
    int code = 0;
    m_path = finalTarget(m_path, &code);
    if (code)
        fail(code);
}

AtomicFile::~AtomicFile()
{
    cancel();
}

QIODevice& AtomicFile::device()
{
    if (!m_device)
        m_device = std::make_unique<AtomicFileDevice>(-1);
    return *m_device;
}

int AtomicFile::errorCode() const
{
    if (m_code == 0 && m_device)
        return m_device->errorCode();
    return m_code;
}

QString AtomicFile::errorString() const
{
    if (m_error.isEmpty() && errorCode() != 0)
        return SystemErrorText(errorCode());
    return m_error;
}

bool AtomicFile::fail(int code)
{
    return fail(code, SystemErrorText(code));
}

bool AtomicFile::fail(int code, const QString& why)
{
    if (!m_failed) {
        m_code = code;
        m_error = why;
    }
    m_failed = true;
    return false;
}

bool AtomicFile::open()
{
    cancel();
    if (m_code == ELOOP)
        return false;
    m_failed = false;
    m_error.clear();
    m_code = 0;
    const QByteArray target = QFile::encodeName(m_path);
    struct stat old {};
    const bool exists = ::stat(target.constData(), &old) == 0;
    if (exists) {
        int code = 0;
        if (!writableByUs(old, target, &code))
            return code == EACCES || code == EPERM ? fail(code, ReadOnlyFileText()) : fail(code);
    }
    const QString folder = folderOf(m_path);
    RemoveDeadTemporaries(folder);
    int fd = -1;
    int code = 0;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        m_temporary = folder + QFile::decodeName(temporaryStem(m_path)) + randomLetters();
        const QByteArray name = QFile::encodeName(m_temporary);
        fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            code = errno;
            if (code != EEXIST)
                break;
            continue;
        }
        // Locked before a byte is written, and held until the rename or the removal, on a
        // reading descriptor of its own that the device's close leaves open: a sweep of the
        // folder tells the temporary in use from one a killed writer left by it. A sweep that
        // came between the creation and the lock holds the lock or has removed the file: the
        // writer takes another name. On a file system without locks, or where the user may not
        // read the temporary (a umask without the owner's read), it stays unlocked, and sweeps
        // leave it alone.
        const int lock = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (lock < 0 && errno != ENOENT && namesFile(name, fd))
            break;
        if (lock >= 0) {
            const int locked = ::flock(lock, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
            if (locked != EWOULDBLOCK && namesFile(name, fd) && namesFile(name, lock)) {
                m_lock = lock;
                break;
            }
            ::close(lock);
        }
        ::close(fd);
        fd = -1;
        code = EEXIST;
    }
    if (fd < 0) {
        m_temporary.clear();
        return fail(code ? code : EEXIST);
    }
    if (exists) {
        // The owner first: a change of owner clears the set-id bits the mode then puts back.
        // A user who may not give the file away keeps what the system allows.
        struct stat made {};
        if (::fstat(fd, &made) == 0 && (made.st_uid != old.st_uid || made.st_gid != old.st_gid)) {
            if (::fchown(fd, old.st_uid, old.st_gid) != 0)
                (void)::fchown(fd, uid_t(-1), old.st_gid);
        }
        ::fchmod(fd, old.st_mode & 07777);
    }
    m_device = std::make_unique<AtomicFileDevice>(fd);
    return true;
}

bool AtomicFile::write(const QByteArray& bytes)
{
    if (!m_device || m_device->handle() < 0)
        return fail(EBADF, PlatformText(QString::fromUtf8("plik nie jest otwarty"), QStringLiteral("FileNotOpen")));
    if (m_device->write(bytes) != bytes.size())
        return fail(m_device->errorCode() ? m_device->errorCode() : EIO);
    return true;
}

bool AtomicFile::commit()
{
    if (!m_device || m_device->handle() < 0) {
        if (!m_failed)
            fail(EBADF, PlatformText(QString::fromUtf8("plik nie jest otwarty"), QStringLiteral("FileNotOpen")));
        return false;
    }
    AtomicFileDevice& d = *m_device;
    const qint64 written = d.pos();
    bool ok = !m_failed && d.errorCode() == 0;
    if (ok && !d.flushBuffer())
        ok = fail(d.errorCode());
    if (ok && ::fsync(d.handle()) != 0)
        ok = fail(errno);
    struct stat onDisk {};
    if (ok && ::fstat(d.handle(), &onDisk) != 0)
        ok = fail(errno);
    if (ok && onDisk.st_size != written)
        ok = fail(ENOSPC);
    if (!d.closeHandle() && ok)
        ok = fail(d.errorCode() ? d.errorCode() : EIO);
    if (!ok) {
        if (!m_failed)
            fail(d.errorCode() ? d.errorCode() : EIO);
        cancel();
        return false;
    }
    if (::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_path).constData()) != 0) {
        const int code = errno;
        cancel();
        return fail(code);
    }
    m_temporary.clear();
    releaseLock();
    // The rename reaches the disk with the folder; until then a power loss may undo it.
    if (const int code = SyncFolderOf(m_path))
        return fail(code, PlatformText(QString::fromUtf8("plik zapisano, lecz zmiany w folderze nie "
                                                         "utrwalono na dysku (%1)"),
                                       QStringLiteral("FolderNotSynced"))
                              .arg(SystemErrorText(code)));
    return true;
}

int SyncFolderOf(const QString& path)
{
    const QString folder = folderOf(path);
    const int dir = ::open(folder.isEmpty() ? "." : QFile::encodeName(folder).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return errno;
    const int synced = ::fsync(dir);
    const int code = errno;
    ::close(dir);
    // A file system that cannot sync a folder (EINVAL) has nothing to sync.
    return synced != 0 && code != EINVAL ? code : 0;
}

int RenameWithoutReplacing(const QString& from, const QString& to)
{
    const QByteArray a = QFile::encodeName(from), b = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the flag: a hard link cannot replace either.
    if (::link(a.constData(), b.constData()) != 0)
        return errno;
    if (::unlink(a.constData()) != 0) {
        const int code = errno;
        ::unlink(b.constData());
        return code;
    }
    return 0;
}

void AtomicFile::cancel()
{
    if (m_device)
        m_device->closeHandle();
    if (!m_temporary.isEmpty()) {
        ::unlink(QFile::encodeName(m_temporary).constData());
        m_temporary.clear();
    }
    releaseLock();
}

void AtomicFile::releaseLock()
{
    if (m_lock >= 0)
        ::close(m_lock);
    m_lock = -1;
}

int RemoveDeadTemporaries(const QString& folder)
{
    const QByteArray at = QFile::encodeName(folder.isEmpty() || folder.endsWith(QLatin1Char('/'))
                                                ? folder
                                                : folder + QLatin1Char('/'));
    DIR* dir = ::opendir(at.isEmpty() ? "." : at.constData());
    if (!dir)
        return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!isTemporaryName(name))
            continue;
        const QByteArray path = at + name;
        // Neither a link nor a device is followed or waited on.
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat st {};
        // The writer holds the lock while it writes; a free lock is a writer gone. The name is
        // removed only while it is still the file looked at.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            namesFile(path, fd) && ::unlink(path.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    AtomicFile file(path);
    const bool ok = file.open() && file.write(bytes) && file.commit();
    if (!ok && error)
        *error = file.errorString();
    return ok;
}

}  // namespace vimago
