/*
 * Keeps, per camera model and shooting mode, a fixed-size binary record of probed remote
 * capabilities in the user's cache folder. A record is a 4-byte little-endian ProbeCacheStamp
 * followed by kProbeCacheFlagsSize raw bytes copied from RemoteCapabilitiesType at
 * kProbeCacheFlagsOffset. Loading rejects short files and other stamps without touching caps.
 * Saving first creates the folders and then writes the whole file atomically.
 */
#include "camera/session/probecache.h"

#include "platform/atomicfile.h"
#include "platform/programfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace vimago {

namespace {

// The byte limit for one file-name component, used by SanitizeCameraFileName.
constexpr int kFileNameMaxBytes = 255;

// Creates every missing folder of `path` with mode 0700: the cache holds what one user's
// cameras reported and is nobody else's business.
bool makeFolders(const QString& path)
{
    // Walks from the root: for "/a/b" it creates "/a", then "/a/b", accepting folders that exist;
    // the final isDir catches a part that exists as a file.
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QStringList parts = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current;
    for (const QString& part : parts) {
        current += QLatin1Char('/') + part;
        const QByteArray native = QFile::encodeName(current);
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return QFileInfo(absolute).isDir();
}

}  // namespace

QString ProbeCacheFolder()
{
    const QString xdg = qEnvironmentVariable("XDG_CACHE_HOME");
    // A relative XDG_CACHE_HOME is ignored, so the folder is always absolute.
    const QString base = !xdg.isEmpty() && QDir::isAbsolutePath(xdg)
        ? xdg
        : QDir::homePath() + QStringLiteral("/.cache");
    return QDir::cleanPath(base) + QStringLiteral("/VuvuviZedavado");
}

QString SanitizeCameraFileName(const QString& cameraName, int reservedBytes)
{
    QString name = cameraName;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        // Neighbours are read from the unmodified name, so "a..b" becomes "a__b", while a lone dot
        // in "v1.2" stays.
        const bool dotPair = c == QLatin1Char('.')
            && ((i > 0 && cameraName.at(i - 1) == QLatin1Char('.'))
                || (i + 1 < cameraName.size() && cameraName.at(i + 1) == QLatin1Char('.')));
        // A ':' at the start would make Qt take the whole path for one of its resources.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':')
            || c.category() == QChar::Other_Control
            || c.category() == QChar::Other_Format || dotPair)
            name[i] = QLatin1Char('_');
    }
    // Cut whole characters until the encoded name leaves room for the rest of the file name.
    const int budget = std::max(0, kFileNameMaxBytes - reservedBytes);
    // Each pass drops one character; a low surrogate's high half goes with it, so no half pair
    // remains.
    while (!name.isEmpty() && QFile::encodeName(name).size() > budget) {
        name.chop(1);
        if (!name.isEmpty() && name.back().isHighSurrogate())
            name.chop(1);
    }
    return name;
}

QString ProbeCachePath(const QString& folder, const QString& cameraModelName,
                       RemoteFormatShootingModeType mode)
{
    // The suffix is ASCII, so its characters count as bytes: mode 3 gives " Mode3", six bytes,
    // which leaves 249 for the name.
    const QString suffix = QStringLiteral(" Mode") + QString::number(int(mode));
    return folderWithSlash(folder) + SanitizeCameraFileName(cameraModelName, int(suffix.size()))
        + suffix;
}

bool LoadProbeCache(const QString& path, RemoteCapabilitiesType& caps)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.read(kProbeCacheFileSize);
    if (bytes.size() != kProbeCacheFileSize)
        return false;
    if (qFromLittleEndian<qint32>(bytes.constData()) != ProbeCacheStamp)
        return false;
    // Only the flag bytes of caps are overwritten; its other fields keep what the caller had.
    std::memcpy(reinterpret_cast<uint8_t*>(&caps) + kProbeCacheFlagsOffset, bytes.constData() + 4,
                size_t(kProbeCacheFlagsSize));
    return true;
}

bool SaveProbeCache(const QString& path, const RemoteCapabilitiesType& caps)
{
    if (!makeFolders(QFileInfo(path).absolutePath()))
        return false;
    // Bytes past the stamp and the flags stay zero.
    QByteArray bytes(kProbeCacheFileSize, '\0');
    qToLittleEndian<qint32>(ProbeCacheStamp, bytes.data());
    std::memcpy(bytes.data() + 4, reinterpret_cast<const uint8_t*>(&caps) + kProbeCacheFlagsOffset,
                size_t(kProbeCacheFlagsSize));
    return WriteFileAtomically(path, bytes);
}

}  // namespace vimago
