/*
 * Mounts a size-limited tmpfs over an existing folder for the life of a SmallDisk, copying the
 * folder's files aside first and then back onto the mount so they stay visible. fill, free and
 * setReadOnly then make the mount full, roomy again or read-only. The destructor detaches the
 * mount, which uncovers the folder's own files. why() names the step that failed; a failed copy
 * back still leaves the mount up, so mounted() can be true beside a reason. setImmutable stands
 * apart and works on any file.
 */
#include "tests/support/smalldisk.h"

#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <filesystem>
#include <sys/mount.h>
#include <unistd.h>

namespace vimago::test {

namespace fs = std::filesystem;

// m_size holds the mount options, e.g. "size=40m,mode=0755" for the default, and each remount
// passes them again.
SmallDisk::SmallDisk(const QString& at, const char* size)
    : m_at(QFile::encodeName(at)), m_size(QByteArray("size=") + size + ",mode=0755")
{
    // What the folder holds is carried over the mount.
    QTemporaryDir keep;
    std::error_code ec;
    const auto options = fs::copy_options::recursive | fs::copy_options::copy_symlinks;
    fs::copy(m_at.toStdString(), QFile::encodeName(keep.path()).toStdString(), options, ec);
    if (ec) {
        m_why = "cannot keep the folder's files: " + ec.message();
        return;
    }
    m_mounted = ::mount("tmpfs", m_at.constData(), "tmpfs", MS_NOSUID | MS_NODEV, m_size.constData()) == 0;
    if (!m_mounted) {
        m_why = std::string("cannot mount a tmpfs (root needed): ") + std::strerror(errno);
        return;
    }
    fs::copy(QFile::encodeName(keep.path()).toStdString(), m_at.toStdString(), options, ec);
    if (ec)
        m_why = "cannot bring the folder's files back: " + ec.message();
}

SmallDisk::~SmallDisk()
{
    if (m_mounted)
        ::umount2(m_at.constData(), MNT_DETACH);
}

bool SmallDisk::fill() const
{
    const int fd = ::open((m_at + "/filler").constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    static const char block[1 << 16] = {};
    int code = 0;
    for (;;) {
        // Full 64 KiB blocks go in until a write fails with something other than EINTR; a short
        // write counts as success and the loop goes on.
        if (::write(fd, block, sizeof block) < 0) {
            code = errno;
            if (code != EINTR)
                break;
        }
    }
    // Single bytes then take whatever room the last block could not use; the result rests on the
    // first loop's error alone.
    for (;;) {
        if (::write(fd, block, 1) < 0 && errno != EINTR)
            break;
    }
    ::close(fd);
    return code == ENOSPC;
}

void SmallDisk::free() const
{
    ::unlink((m_at + "/filler").constData());
}

bool SmallDisk::setReadOnly(bool readOnly) const
{
    // Passing the same options on the remount keeps size and mode; without MS_RDONLY the mount
    // becomes writable again.
    const unsigned long flags = MS_REMOUNT | MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0);
    return ::mount("tmpfs", m_at.constData(), "tmpfs", flags, m_size.constData()) == 0;
}

bool setImmutable(const QString& file, bool on)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

}  // namespace vimago::test
