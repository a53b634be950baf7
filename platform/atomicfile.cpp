#include "platform/atomicfile.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vimago {
namespace {

QString errnoText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

QString temporarySuffix()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString out(QLatin1Char('.'));
    for (int i = 0; i < 6; ++i)
        out += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    return out;
}

// The temporary file sits beside the target; a target whose name is near the file system's limit
// gets a shortened temporary name, which the rename then drops.
QString temporaryBeside(const QString& path)
{
    const QFileInfo info(path);
    QString name = info.fileName();
    const QString suffix = temporarySuffix();
    while (!name.isEmpty() && QFile::encodeName(name + suffix).size() > NAME_MAX) {
        name.chop(1);
        if (!name.isEmpty() && name.back().isHighSurrogate())
            name.chop(1);
    }
    const qsizetype cut = path.size() - info.fileName().size();
    return path.left(cut) + name + suffix;
}

}  // namespace

AtomicFile::AtomicFile(QString path) : m_path(std::move(path))
{
    // A link is followed, so that the file it names is replaced and the link stays; a link to
    // a folder that is not there makes the save fail, as the file cannot be made there.
    const QFileInfo info(m_path);
    if (info.isSymLink())
        m_path = info.symLinkTarget();
}

AtomicFile::~AtomicFile()
{
    cancel();
}

bool AtomicFile::fail(const QString& why)
{
    if (!m_failed)
        m_error = why;
    m_failed = true;
    return false;
}

bool AtomicFile::open()
{
    cancel();
    m_failed = false;
    m_error.clear();
    const QByteArray target = QFile::encodeName(m_path);
    struct stat old {};
    const bool exists = ::stat(target.constData(), &old) == 0;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        m_temporary = temporaryBeside(m_path);
        fd = ::open(QFile::encodeName(m_temporary).constData(),
                    O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        const int code = errno;
        m_temporary.clear();
        return fail(errnoText(code));
    }
    // The new file keeps the old one's permissions, as a save in place would.
    if (exists)
        ::fchmod(fd, old.st_mode & 07777);
    if (!m_file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        ::unlink(QFile::encodeName(m_temporary).constData());
        m_temporary.clear();
        return fail(m_file.errorString());
    }
    return true;
}

bool AtomicFile::write(const QByteArray& bytes)
{
    if (!m_file.isOpen())
        return fail(QStringLiteral("The file is not open"));
    if (m_file.write(bytes) != bytes.size())
        return fail(m_file.errorString());
    return true;
}

bool AtomicFile::commit()
{
    if (!m_file.isOpen())
        return fail(m_error.isEmpty() ? QStringLiteral("The file is not open") : m_error);
    const qint64 written = m_file.pos();
    bool ok = !m_failed && m_file.error() == QFileDevice::NoError;
    if (ok && !m_file.flush())
        ok = fail(m_file.errorString());
    if (ok && m_file.error() != QFileDevice::NoError)
        ok = fail(m_file.errorString());
    if (ok && ::fsync(m_file.handle()) != 0)
        ok = fail(errnoText(errno));
    struct stat onDisk {};
    if (ok && ::fstat(m_file.handle(), &onDisk) != 0)
        ok = fail(errnoText(errno));
    if (ok && onDisk.st_size != written)
        ok = fail(errnoText(ENOSPC));
    m_file.close();
    if (ok && m_file.error() != QFileDevice::NoError)
        ok = fail(m_file.errorString());
    if (!ok) {
        if (m_error.isEmpty())
            m_error = m_file.errorString();
        cancel();
        return false;
    }
    if (::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_path).constData()) != 0) {
        const int code = errno;
        cancel();
        return fail(errnoText(code));
    }
    m_temporary.clear();
    // The rename itself reaches the disk with the folder.
    const int dir = ::open(QFile::encodeName(QFileInfo(m_path).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void AtomicFile::cancel()
{
    if (m_file.isOpen())
        m_file.close();
    if (!m_temporary.isEmpty()) {
        ::unlink(QFile::encodeName(m_temporary).constData());
        m_temporary.clear();
    }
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
