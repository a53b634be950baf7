/*
 * Turns a libgphoto2 detection list into model and port pairs. Entries missing a name or value are
 * skipped, as is the bare "usb:" entry. With a port given, only that port is kept; a null list
 * gives none.
 */
#include "camera/gphoto2/gpdetect.h"

#include <cstring>

namespace gp2 {

std::vector<std::pair<std::string, std::string>> detectedCameras(CameraList* found, const char* port)
{
    std::vector<std::pair<std::string, std::string>> cameras;
    const int count = found ? gp_list_count(found) : 0;
    for (int i = 0; i < count; ++i) {
        const char* model = nullptr;
        const char* path = nullptr;
        gp_list_get_name(found, i, &model);
        gp_list_get_value(found, i, &path);
        if (!model || !path || std::strcmp(path, "usb:") == 0)
            continue;
        if (port && std::strcmp(port, path) != 0)
            continue;
        cameras.emplace_back(model, path);
    }
    return cameras;
}

}  // namespace gp2
