#pragma once
// The cameras of libgphoto2's detection, chosen as libgphoto2's own auto-detection
// (gp_camera_autodetect) chooses them.
#include <gphoto2/gphoto2-list.h>

#include <string>
#include <utility>
#include <vector>

namespace gp2 {

// Model and port of each detected camera, in the detection's order. The bare "usb:" entry,
// which names no device, is left out; with `port` given, only the camera on that port is kept.
std::vector<std::pair<std::string, std::string>> detectedCameras(CameraList* found, const char* port);

}  // namespace gp2
