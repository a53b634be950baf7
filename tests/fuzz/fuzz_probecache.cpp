// Feeds arbitrary bytes to the probe cache: read as a cache file, a file it takes gives exactly
// its flags and any other leaves the capabilities untouched; and read as the camera's
// description field (up to its zero, decoded as the binding decodes the camera's texts), the
// name of the cache file, which must stay one file of the cache folder that is written and read
// back.
#include "camera/binding/edsdk.h"
#include "camera/session/probecache.h"
#include "platform/codepage.h"
#include "tests/fuzz/fuzzsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

using namespace vimago;

void readCacheFile(const uint8_t* data, size_t size)
{
    const QString path = fuzz::writeInput(QStringLiteral("Canon EOS 1100D Mode3"),
                                          fuzz::bytesOf(data, size));
    if (path.isEmpty())
        return;
    RemoteCapabilitiesType caps;
    std::memset(&caps, 0xA5, sizeof caps);
    const RemoteCapabilitiesType before = caps;
    if (!LoadProbeCache(path, caps)) {
        if (std::memcmp(&caps, &before, sizeof caps) != 0)
            std::abort();
        return;
    }
    if (size < size_t(kProbeCacheFileSize) ||
        std::memcmp(reinterpret_cast<const char*>(&caps) + kProbeCacheFlagsOffset, data + 4,
                    size_t(kProbeCacheFlagsSize)) != 0 ||
        std::memcmp(&caps, &before, kProbeCacheFlagsOffset) != 0)
        std::abort();
}

void cacheOfCameraNamed(const uint8_t* data, size_t size)
{
    char field[sizeof(EdsDeviceInfo::szDeviceDescription)] = {};
    std::memcpy(field, data, std::min(size, sizeof field));
    const QString camera = decodeTextField(field, sizeof field);

    const QString folder = fuzz::workFolder().filePath(QStringLiteral("cache"));
    const QString path = ProbeCachePath(folder, camera, RemoteFormatShootingModeType(3));
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (QDir::cleanPath(info.absolutePath()) != QDir::cleanPath(folder) ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1String("..")) ||
        QFile::encodeName(name).size() > 255)
        std::abort();

    RemoteCapabilitiesType caps{};
    for (size_t i = 0; i < sizeof caps; ++i)
        reinterpret_cast<uint8_t*>(&caps)[i] = uint8_t(i * 7 + size);
    if (!SaveProbeCache(path, caps))
        std::abort();
    RemoteCapabilitiesType back{};
    if (!LoadProbeCache(path, back) ||
        std::memcmp(reinterpret_cast<const char*>(&back) + kProbeCacheFlagsOffset,
                    reinterpret_cast<const char*>(&caps) + kProbeCacheFlagsOffset,
                    size_t(kProbeCacheFlagsSize)) != 0)
        std::abort();
    QFile::remove(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    readCacheFile(data, size);
    cacheOfCameraNamed(data, size);
    return 0;
}
