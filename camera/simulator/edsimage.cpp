// The image half of the camera library. The camera code only checks its version; the one call
// here lets a loader see that the file is a real library.
#include <cstdint>

extern "C" __attribute__((visibility("default"))) uint32_t EdsImageLibraryVersion(void)
{
    return 0x03081400;
}
