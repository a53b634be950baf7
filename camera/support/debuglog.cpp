/*
 * Writes the program's debug log and gathers the version data its start lines report. open() takes
 * a file descriptor, starting an oversized file anew and ending a line cut by an earlier run;
 * WriteDebugLog then appends timestamped CR LF lines through it, and writeStartLines and
 * LogOSVersion are built on WriteDebugLog. Write failures are kept as text in m_writeError, never
 * raised, and close() or the destructor gives the descriptor back.
 */
#include "camera/support/debuglog.h"

#include "platform/programfolder.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#ifndef VIMAGO_VERSION_PARTS
#define VIMAGO_VERSION_PARTS 0, 0, 0, 0
#endif

namespace vimago {
namespace {

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Leading decimal digits of `text` (0 when there are none).
uint32_t leadingNumber(const QString& text)
{
    // Counts only the leading digits, so "15-generic" gives 15 and "rc1" gives 0, since toUInt of
    // an empty string yields 0.
    int n = 0;
    while (n < text.size() && text[n].isDigit())
        ++n;
    return text.left(n).toUInt();
}

}  // namespace

std::optional<OsVersionInfo> queryOsVersion()
{
    struct utsname u {};
    if (uname(&u) != 0)
        return std::nullopt;
    OsVersionInfo info;
    info.recordSize = int(sizeof u);
    // The release text is split at dots: "6.5.0-28-generic" gives major 6, minor 5 and build 0;
    // parts that are missing stay 0.
    const QStringList parts = QString::fromLocal8Bit(u.release).split(QLatin1Char('.'));
    info.major = parts.size() > 0 ? leadingNumber(parts[0]) : 0;
    info.minor = parts.size() > 1 ? leadingNumber(parts[1]) : 0;
    info.build = parts.size() > 2 ? leadingNumber(parts[2]) : 0;
    info.additional = QString::fromLocal8Bit(u.sysname) + QLatin1Char(' ') +
                      QString::fromLocal8Bit(u.release) + QLatin1Char(' ') +
                      QString::fromLocal8Bit(u.version);
    return info;
}

std::optional<FileVersion> programFileVersion()
{
    // An all-zero version counts as none built in, and GetVersionText then returns an empty
    // string.
    const FileVersion v{VIMAGO_VERSION_PARTS};
    if (v == FileVersion{0, 0, 0, 0})
        return std::nullopt;
    return v;
}

QString GetVersionText(const std::optional<FileVersion>& version)
{
    if (!version)
        return QString();
    const FileVersion& v = *version;
    // Example: {2, 1, 0, 57} gives "2.1.0 Build:57".
    return QStringLiteral("%1.%2.%3 Build:%4").arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]);
}

TDebugLog::TDebugLog(Clock clock)
    : m_clock(std::move(clock)),
      m_shortDate(QLocale::system().dateFormat(QLocale::ShortFormat)),
      m_longTime(QLocale::system().timeFormat(QLocale::LongFormat))
{
}

TDebugLog::~TDebugLog()
{
    close();
}

QString TDebugLog::GetLogFileName()
{
    return QDir(programFolder()).filePath(QStringLiteral("log.txt"));
}

bool TDebugLog::open(bool debugSwitch, const QString& path, QString* error)
{
    // Any earlier descriptor is dropped first, so with the switch off the log ends up closed and
    // later writes do nothing.
    close();
    if (!debugSwitch)
        return true;
    const QByteArray name = QFile::encodeName(path);
    // O_APPEND puts each write at the current end of the file, whatever offset lseek left.
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    struct stat st {};
    int code = 0;
    // Each failing step leaves its errno in code; a path that is not a regular file, such as a
    // directory, is refused with EINVAL.
    if (fd < 0 || fstat(fd, &st) != 0)
        code = errno;
    else if (!S_ISREG(st.st_mode))
        code = EINVAL;
    else if (st.st_size > kDebugLogRestartSize && ftruncate(fd, 0) != 0)
        code = errno;
    if (code == 0) {
        m_fd = fd;
        m_writeError.clear();
        // After truncation there is nothing left to end, hence size 0: a file of 70000 bytes is
        // emptied, while one of 64000 keeps its lines and gets its last line ended.
        endCutLine(st.st_size > kDebugLogRestartSize ? 0 : st.st_size);
        return true;
    }
    if (fd >= 0)
        ::close(fd);
    if (error)
        *error = QStringLiteral("Cannot open the debug log %1: %2").arg(path, systemError(code));
    return false;
}

// A program killed in the middle of a line leaves it cut; it is ended, so that the lines of
// this start do not run into it. What it says is kept: it may be the last word of a crash.
void TDebugLog::endCutLine(qint64 size)
{
    char last = '\n';
    // An empty file, a last byte that cannot be read, or a file already ending in LF needs
    // nothing.
    if (size <= 0 || pread(m_fd, &last, 1, off_t(size - 1)) != 1 || last == '\n')
        return;
    // Cut between its CR and LF, only the LF is missing.
    const QByteArray end = last == '\r' ? QByteArrayLiteral("\n") : QByteArrayLiteral("\r\n");
    if (::write(m_fd, end.constData(), size_t(end.size())) != end.size())
        m_writeError = systemError(errno);
}

void TDebugLog::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

QDateTime TDebugLog::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

QString TDebugLog::dateTimeText(const QDateTime& t) const
{
    return t.toString(m_shortDate + QLatin1Char(' ') + m_longTime);
}

void TDebugLog::WriteDebugLog(const QString& message)
{
    if (m_fd < 0)
        return;
    const QByteArray line =
        (dateTimeText(now()) + QLatin1Char(':') + message).toUtf8() + "\r\n";
    // The end offset before writing lets a partly written line be truncated away; when lseek fails
    // (-1), that truncation is skipped.
    const off_t before = lseek(m_fd, 0, SEEK_END);
    qsizetype done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(m_fd, line.constData() + done, size_t(line.size() - done));
        // A write interrupted by a signal is tried again with nothing counted.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, so it is reported as ENOSPC.
            QString why = systemError(n < 0 ? errno : ENOSPC);
            // A half line would run into the next one; the lines before stay as they are.
            if (done > 0 && before >= 0 && ftruncate(m_fd, before) != 0)
                why += QLatin1String("; the cut line stays at the end");
            m_writeError = why;
            return;
        }
        done += n;
    }
}

void TDebugLog::writeStartLines(const QString& versionText,
                                const std::optional<OsVersionInfo>& os)
{
    // Each empty message still gives a timestamp and a colon, which sets this start apart from the
    // lines of the run before.
    WriteDebugLog(QString());
    WriteDebugLog(QString());
    WriteDebugLog(QLatin1String("Vuvuvi zedavado version ") + versionText +
                  QLatin1String(" started"));
    WriteDebugLog(QLatin1String("Date and time=") + dateTimeText(now()));
    LogOSVersion(os);
}

void TDebugLog::LogOSVersion(const std::optional<OsVersionInfo>& os)
{
    if (!os)
        return;
    WriteDebugLog(QLatin1String("Size of OS-version text:") + QString::number(os->recordSize));
    WriteDebugLog(QLatin1String("Major OS-version:") + QString::number(os->major));
    WriteDebugLog(QLatin1String("Minor OS-version:") + QString::number(os->minor));
    WriteDebugLog(QLatin1String("Build of OS-version:") + QString::number(os->build));
    switch (os->platformId) {
    case 0:
        WriteDebugLog(QStringLiteral("Win16 running Win32s"));
        break;
    case 1:
        WriteDebugLog(QStringLiteral("Win32 Windows, probably Win95"));
        break;
    case 2:
        WriteDebugLog(QStringLiteral("WinNT, full 32-bit"));
        break;
    default:
        break;
    }
    WriteDebugLog(QLatin1String("Additional OS data:") + os->additional);
}

}  // namespace vimago
