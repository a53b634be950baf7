// The command calls of the libgphoto2 camera library: the release, the lens and autofocus
// drives; in the tests' build, the controls the tests drive the virtual camera with.
#include "camera/gphoto2/gpcore.h"
#include "camera/gphoto2/gpdrive.h"
#include "camera/library/edscommands.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace gp2;
using edsobj::CommandRequest;

namespace {

constexpr int kPictureAwaitedMs = 3000;  // a body's usual longest time from release to picture

// The new picture of a capture: announced after the current call, from the worker.
void announce(Library& l, int slot, const CameraFilePath& path)
{
    const std::string folder = path.folder, name = path.name;
    std::lock_guard<std::mutex> lk(l.mutex);
    l.post([slot, folder, name] { deliverItem(slot, folder, name); });
}

// A release: triggered where the body can, the picture then arrives as the camera's event;
// otherwise libgphoto2's capture call, which returns with the picture.
EdsError release(Library& l, int slot)
{
    Camera* camera = cameraOf(l, slot);
    int r = gp_camera_trigger_capture(camera, l.context);
    if (r == GP_OK) {
        std::lock_guard<std::mutex> lk(l.mutex);
        l.cameras[size_t(slot)].pictureAwaited =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kPictureAwaitedMs);
    }
    if (r == GP_ERROR_NOT_SUPPORTED) {
        CameraFilePath path{};
        r = gp_camera_capture(camera, GP_CAPTURE_IMAGE, &path, l.context);
        if (r == GP_OK)
            announce(l, slot, path);
    }
    return checked(l, slot, r);
}

// Sets one widget of the body through `set`, then hands it to the body; false when the body
// has no such widget.
template <class Set>
bool setSingle(Library& l, int slot, const char* name, Set set, EdsError* error)
{
    Camera* camera = cameraOf(l, slot);
    CameraWidget* widget = nullptr;
    if (!name || gp_camera_get_single_config(camera, name, &widget, l.context) != GP_OK || !widget)
        return false;
    int r = set(widget);
    if (r == GP_OK)
        r = gp_camera_set_single_config(camera, name, widget, l.context);
    gp_widget_free(widget);
    *error = checked(l, slot, r);
    return true;
}

// Sets the widget the request drives; false when the body has none.
bool drive(Library& l, int slot, const CommandRequest& request, int32_t param, EdsError* error)
{
    return setSingle(l, slot, driveWidgetName(request.action), [&](CameraWidget* w) {
        return setDriveValue(w, request, param);
    }, error);
}

}  // namespace

GP2_EXPORT EdsError EdsSendCommand(EdsCameraRef camera, EdsCameraCommand command, int32_t param)
{
    Library& l = Library::instance();
    return onCameraSession(l, camera, [&l, command, param](int slot) -> EdsError {
        const CommandRequest r = edsobj::commandRequest(command, param);
        EdsError e = EDS_ERR_OK;
        switch (r.action) {
        case CommandRequest::Nothing:
            return EDS_ERR_OK;
        case CommandRequest::Release:
        case CommandRequest::FullPress:  // the body focuses as it releases
            return release(l, slot);
        case CommandRequest::HalfPress:        // a body without an autofocus drive just goes on,
        case CommandRequest::CancelAutofocus:  // as one without a cancel does
            drive(l, slot, r, param, &e);
            return e;
        case CommandRequest::Autofocus:
        case CommandRequest::DriveLens:
            if (!drive(l, slot, r, param, &e))
                return EDS_ERR_NOT_SUPPORTED;
            return e;
        case CommandRequest::Invalid:
            return EDS_ERR_INVALID_PARAMETER;
        default:
            return EDS_ERR_NOT_SUPPORTED;
        }
    });
}

GP2_EXPORT EdsError EdsSendStatusCommand(EdsCameraRef camera, EdsCameraStatusCommand command,
                                         int32_t)
{
    Library& l = Library::instance();
    std::lock_guard<std::mutex> lk(l.mutex);
    if (!l.find(camera, Kind::Camera))
        return EDS_ERR_INVALID_HANDLE;
    int slot = -1;
    if (const EdsError e = sessionSlot(l, camera, &slot))
        return e;
    // libgphoto2 locks the body's controls itself while it drives the camera.
    return command == kEdsCameraStatusCommand_UILock || command == kEdsCameraStatusCommand_UIUnLock
        ? EDS_ERR_OK
        : EDS_ERR_NOT_SUPPORTED;
}

GP2_EXPORT EdsError EdsSetCapacity(EdsCameraRef camera, EdsCapacity)
{
    Library& l = Library::instance();
    std::lock_guard<std::mutex> lk(l.mutex);
    if (!l.find(camera, Kind::Camera))
        return EDS_ERR_INVALID_HANDLE;
    int slot = -1;
    return sessionSlot(l, camera, &slot);  // libgphoto2 asks for no host capacity
}

GP2_EXPORT EdsError EdsFormatVolume(EdsVolumeRef volume)
{
    Library& l = Library::instance();
    std::lock_guard<std::mutex> lk(l.mutex);
    if (!l.find(volume, Kind::Volume))
        return EDS_ERR_INVALID_HANDLE;
    int slot = -1;
    if (const EdsError e = sessionSlot(l, volume, &slot))
        return e;
    return EDS_ERR_NOT_SUPPORTED;
}

// ---- test control: only in the tests' build of the library ----
#ifdef VIMAGO_GP2_TEST_HOOKS


namespace {

// Sets a toggle to a number or another widget to the text; false when the body has none.
bool setWidget(Library& l, int slot, const char* name, const char* text, EdsError* error)
{
    return setSingle(l, slot, name, [text](CameraWidget* w) {
        CameraWidgetType type;
        gp_widget_get_type(w, &type);
        const int toggle = std::atoi(text);
        return type == GP_WIDGET_TOGGLE ? gp_widget_set_value(w, &toggle) : gp_widget_set_value(w, text);
    }, error);
}

// The first camera with an open session; -1 without one. On the worker.
int firstOpenSlot(Library& l)
{
    std::lock_guard<std::mutex> lk(l.mutex);
    for (size_t i = 0; i < l.cameras.size(); ++i)
        if (l.cameras[i].session && l.cameras[i].camera)
            return int(i);
    return -1;
}

// `work(library, slot)` on the library's thread for the first camera with an open session.
template <typename Work>
EdsError onFirstOpenSlot(Work&& work)
{
    Library& l = Library::instance();
    return l.run([&l, work = std::forward<Work>(work)]() -> EdsError {
        const int slot = firstOpenSlot(l);
        return slot < 0 ? EdsError(EDS_ERR_SESSION_NOT_OPEN) : work(l, slot);
    });
}

// The recorded preview the camera driver answers with, read once as a driver has its frame
// from the camera; empty when the file could not be read. The worker's only.
Bytes g_recordedPreview;

Bytes readWhole(const char* path)
{
    Bytes bytes;
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return bytes;
    uint8_t chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    return bytes;
}

int recordedPreview(Camera*, CameraFile* file, GPContext*)
{
    if (g_recordedPreview.empty())
        return GP_ERROR_FILE_NOT_FOUND;
    gp_file_set_mime_type(file, GP_MIME_JPEG);
    return gp_file_append(file, reinterpret_cast<const char*>(g_recordedPreview.data()),
                          g_recordedPreview.size());
}

}  // namespace

// Sets a libgphoto2 widget of the first camera with an open session to a text, through the
// library's own thread: the tests send the virtual camera's event opcode with it
// ("opcode" = "0x9999,0x0,0x64": a new picture after 100 ms). Several values, one a line, are
// set one after the other in the one call, with no wait for the camera's events between them
// (a burst of events). 0 or the library's error code.
GP2_EXPORT uint32_t VimagoGp2_SetWidget(const char* name, const char* value)
{
    if (!name || !value)
        return EDS_ERR_INVALID_POINTER;
    return onFirstOpenSlot([widget = std::string(name), values = std::string(value)](Library& l, int slot) -> EdsError {
        for (size_t start = 0; start <= values.size();) {
            size_t end = values.find('\n', start);
            if (end == std::string::npos)
                end = values.size();
            const std::string one = values.substr(start, end - start);
            EdsError e = EDS_ERR_OK;
            if (!setWidget(l, slot, widget.c_str(), one.c_str(), &e))
                return EDS_ERR_PROPERTIES_UNAVAILABLE;
            if (e)
                return e;
            start = end + 1;
        }
        return EDS_ERR_OK;
    });
}

// From now on the camera driver of the first camera with an open session answers libgphoto2's
// preview capture with a recorded preview JPEG, as the driver of a body with live view does: the
// tests give the virtual camera, which has none, a live view through libgphoto2 with it.
// 0 or the library's error code.
GP2_EXPORT uint32_t VimagoGp2_RecordedPreview(const char* jpegFile)
{
    if (!jpegFile)
        return EDS_ERR_INVALID_POINTER;
    return onFirstOpenSlot([path = std::string(jpegFile)](Library& l, int slot) -> EdsError {
        g_recordedPreview = readWhole(path.c_str());
        cameraOf(l, slot)->functions->capture_preview = recordedPreview;
        return EDS_ERR_OK;
    });
}

// The files on the camera of the first open session as libgphoto2 lists them, "folder/name" one
// a line, into `text` (cut to `size`, always with its zero). 0 or the library's error code.
GP2_EXPORT uint32_t VimagoGp2_ListFiles(char* text, uint32_t size)
{
    if (!text || size == 0)
        return EDS_ERR_INVALID_POINTER;
    // Listed into the call's own text, the caller's written once the call has returned.
    auto listed = std::make_shared<std::string>();
    const EdsError e = onFirstOpenSlot([listed](Library& l, int slot) -> EdsError {
        Camera* camera = cameraOf(l, slot);
        std::string& files = *listed;
        std::vector<std::string> folders{"/"};
        CameraList* list = nullptr;
        gp_list_new(&list);
        while (!folders.empty()) {
            const std::string folder = folders.back();
            folders.pop_back();
            const char* name = nullptr;
            gp_list_reset(list);
            if (gp_camera_folder_list_files(camera, folder.c_str(), list, l.context) >= GP_OK)
                for (int i = 0; i < gp_list_count(list); ++i)
                    if (gp_list_get_name(list, i, &name) >= GP_OK)
                        files += (folder == "/" ? "" : folder) + "/" + name + "\n";
            gp_list_reset(list);
            if (gp_camera_folder_list_folders(camera, folder.c_str(), list, l.context) >= GP_OK)
                for (int i = 0; i < gp_list_count(list); ++i)
                    if (gp_list_get_name(list, i, &name) >= GP_OK)
                        folders.push_back((folder == "/" ? "" : folder) + "/" + name);
        }
        gp_list_free(list);
        return EDS_ERR_OK;
    });
    if (e)
        return e;
    const size_t n = std::min<size_t>(size - 1, listed->size());
    std::memcpy(text, listed->data(), n);
    text[n] = 0;
    return EDS_ERR_OK;
}

#endif  // VIMAGO_GP2_TEST_HOOKS
