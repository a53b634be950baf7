// Feeds arbitrary bytes to the probe cache reader: a file it takes gives exactly its flags,
// any other leaves the capabilities untouched.
#include "camera/probecache.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vimago;
    const QString path = fuzz::writeInput(QStringLiteral("Canon EOS 1100D Mode3"),
                                          fuzz::bytesOf(data, size));
    if (path.isEmpty())
        return 0;
    RemoteCapabilitiesType caps;
    std::memset(&caps, 0xA5, sizeof caps);
    RemoteCapabilitiesType before = caps;
    if (!LoadProbeCache(path, caps)) {
        if (std::memcmp(&caps, &before, sizeof caps) != 0)
            std::abort();
        return 0;
    }
    if (size < size_t(kProbeCacheFileSize) ||
        std::memcmp(reinterpret_cast<const char*>(&caps) + kProbeCacheFlagsOffset, data + 4,
                    size_t(kProbeCacheFlagsSize)) != 0 ||
        std::memcmp(&caps, &before, kProbeCacheFlagsOffset) != 0)
        std::abort();
    return 0;
}
