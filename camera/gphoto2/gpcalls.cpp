// The SDK, camera list, session and event-handler calls of the libgphoto2 camera library.
#include "camera/gphoto2/gpcore.h"
#include "camera/gphoto2/gpdetect.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace gp2;

GP2_EXPORT EdsError EdsSetPropertyData(EdsBaseRef, EdsPropertyID, int32_t, uint32_t, const void*);

namespace {

const char* portSetting()
{
    const char* port = std::getenv("VIMAGO_GPHOTO2_PORT");
    return port && *port ? port : nullptr;
}

// A newer body in the library's sense is a Canon EOS body on its own PTP extension (packed
// image quality, live view): libgphoto2 offers the EOS remote release only for those.
bool eosBody(Camera* camera, GPContext* context)
{
    CameraWidget* widget = nullptr;
    const bool eos = gp_camera_get_single_config(camera, "eosremoterelease", &widget, context) == GP_OK;
    if (widget)
        gp_widget_free(widget);
    return eos;
}

// The ports as they are now: a camera switched on or plugged in since the last look has a port
// of its own (a replugged body a new device number). A camera keeps a copy of the port it was
// given, so the old list may go. On the worker.
int refreshPorts(Library& l)
{
    GPPortInfoList* ports = nullptr;
    int r = gp_port_info_list_new(&ports);
    if (r >= GP_OK)
        r = gp_port_info_list_load(ports);
    if (r < GP_OK) {
        if (ports)
            gp_port_info_list_free(ports);
        return r;
    }
    if (l.ports)
        gp_port_info_list_free(l.ports);
    l.ports = ports;
    return GP_OK;
}

// Detections for a lost body: a few at once, then one a second.
constexpr auto kLookPause = std::chrono::duration<double>(1.0);
constexpr double kLooksAtOnce = 3;

// The body's serial number as its driver gives it (PTP bodies do); "" without one.
std::string serialOf(Camera* camera, GPContext* context)
{
    CameraWidget* widget = nullptr;
    std::string serial;
    const char* value = nullptr;
    if (gp_camera_get_single_config(camera, "serialnumber", &widget, context) == GP_OK && widget
        && gp_widget_get_value(widget, &value) == GP_OK && value)
        serial = value;
    if (widget)
        gp_widget_free(widget);
    return serial;
}

// libgphoto2's detection on fresh ports. With a port chosen, the camera on it; once chosen, the
// same body is followed to the new port a replug gives it. On the worker, mutex not held.
int detect(Library& l, std::vector<std::pair<std::string, std::string>>* detected)
{
    int r = refreshPorts(l);
    if (r < GP_OK)
        return r;
    // A port given by path joins the list (libgphoto2 adds a path its drivers take).
    const char* port = portSetting();
    const bool known = port && gp_port_info_list_lookup_path(l.ports, port) >= GP_OK;
    CameraList* found = nullptr;
    gp_list_new(&found);
    r = gp_abilities_list_detect(l.abilities, l.ports, found, l.context);
    if (r >= GP_OK)
        *detected = detectedCameras(found, port);
    if (r >= GP_OK && port && detected->empty()) {
        std::vector<std::string> followed;
        {
            std::lock_guard<std::mutex> lk(l.mutex);
            for (const CameraSlot& c : l.cameras)
                if (c.pinned)
                    followed.push_back(c.model);
        }
        for (const auto& camera : detectedCameras(found, nullptr))
            if (std::find(followed.begin(), followed.end(), camera.first) != followed.end())
                detected->push_back(camera);
        if (detected->empty() && !known)
            r = GP_ERROR_UNKNOWN_PORT;
    }
    gp_list_free(found);
    return r;
}

// True while the slot has a session or an object of the library names it. Mutex held.
bool slotInUse(Library& l, int slot)
{
    const CameraSlot& c = l.cameras[size_t(slot)];
    if (c.camera || c.session || c.handle)
        return true;
    for (const auto& entry : l.objects) {
        const Object& o = *entry.second;
        if (o.camera == slot
            || std::find(o.children.begin(), o.children.end(), slot) != o.children.end())
            return true;
    }
    return false;
}

// The slot of a detected camera: its own, the one of the same body on its earlier port (gone
// since: replugged), or a slot nobody uses any more. Mutex held.
int slotFor(Library& l, const std::string& model, const std::string& path, const std::vector<int>& taken)
{
    const auto open = [&](size_t i) {
        return std::find(taken.begin(), taken.end(), int(i)) == taken.end();
    };
    for (size_t i = 0; i < l.cameras.size(); ++i)
        if (l.cameras[i].model == model && l.cameras[i].port == path && open(i))
            return int(i);
    for (size_t i = 0; i < l.cameras.size(); ++i)
        if (l.cameras[i].model == model && l.cameras[i].gone && open(i))
            return int(i);
    const char* pinned = portSetting();
    CameraSlot fresh{model, path};
    fresh.pinned = pinned && path == pinned;
    for (size_t i = 0; i < l.cameras.size(); ++i)
        if (open(i) && !slotInUse(l, int(i))) {
            l.cameras[i] = fresh;
            return int(i);
        }
    l.cameras.push_back(fresh);
    return int(l.cameras.size()) - 1;
}

// A camera object for the body on the port, initialised; nullptr and the result otherwise.
Camera* openCamera(Library& l, const std::string& model, const std::string& port, int* result)
{
    Camera* cam = nullptr;
    gp_camera_new(&cam);
    CameraAbilities abilities{};
    GPPortInfo portInfo;
    const int m = gp_abilities_list_lookup_model(l.abilities, model.c_str());
    const int p = gp_port_info_list_lookup_path(l.ports, port.c_str());
    int r = m < GP_OK ? m : gp_abilities_list_get_abilities(l.abilities, m, &abilities);
    if (r >= GP_OK)
        r = gp_camera_set_abilities(cam, abilities);
    if (r >= GP_OK)
        r = p < GP_OK ? p : gp_port_info_list_get_info(l.ports, p, &portInfo);
    if (r >= GP_OK)
        r = gp_camera_set_port_info(cam, portInfo);
    if (r >= GP_OK)
        r = gp_camera_init(cam, l.context);
    *result = r;
    if (r < GP_OK) {
        noteResult(r, cam->port);
        gp_camera_unref(cam);
        return nullptr;
    }
    return cam;
}

}  // namespace

namespace gp2 {

bool reviveSession(Library& l, int slot, EdsError* error)
{
    std::string model, port, serial;
    {
        std::lock_guard<std::mutex> lk(l.mutex);
        CameraSlot& c = l.cameras[size_t(slot)];
        if (!c.gone || !c.lostSession)
            return false;
        // A full detection loads every port and asks each: not for every call the window
        // makes while the camera is away. The looks come back at one a second, up to a few.
        const auto now = std::chrono::steady_clock::now();
        if (c.lastLook == std::chrono::steady_clock::time_point{})
            c.looksLeft = kLooksAtOnce;
        else
            c.looksLeft = std::min(kLooksAtOnce, c.looksLeft + std::chrono::duration<double>(now - c.lastLook) / kLookPause);
        c.lastLook = now;
        if (c.looksLeft < 1)
            return false;
        c.looksLeft -= 1;
        model = c.model;
        port = c.port;
        serial = c.serial;
    }
    std::vector<std::pair<std::string, std::string>> detected;
    if (detect(l, &detected) < GP_OK)
        return false;
    // The body's own port first, then the same model on another one (a replug).
    std::vector<std::string> candidates;
    for (const auto& d : detected)
        if (d.first == model && d.second == port)
            candidates.push_back(d.second);
    for (const auto& d : detected)
        if (d.first == model && d.second != port)
            candidates.push_back(d.second);
    Camera* cam = nullptr;
    std::string found;
    for (const std::string& candidate : candidates) {
        Camera* lost = nullptr;
        {
            std::lock_guard<std::mutex> lk(l.mutex);
            bool taken = false;
            for (size_t i = 0; i < l.cameras.size(); ++i)
                taken = taken || (int(i) != slot && l.cameras[i].session && l.cameras[i].port == candidate);
            if (taken)
                continue;  // another session has that body
            CameraSlot& c = l.cameras[size_t(slot)];
            lost = c.camera;
            c.camera = nullptr;
        }
        if (lost) {
            gp_camera_exit(lost, l.context);
            gp_camera_unref(lost);
        }
        int r = GP_OK;
        cam = openCamera(l, model, candidate, &r);
        if (!cam)
            continue;
        // A second body of the same model is not the one that went.
        const std::string other = serialOf(cam, l.context);
        if (serial.empty() || other.empty() || other == serial) {
            found = candidate;
            break;
        }
        gp_camera_exit(cam, l.context);
        gp_camera_unref(cam);
        cam = nullptr;
    }
    if (!cam)
        return false;
    uint32_t saveTo = kEdsSaveTo_Host;
    EdsBaseRef handle = nullptr;
    {
        std::lock_guard<std::mutex> lk(l.mutex);
        CameraSlot& c = l.cameras[size_t(slot)];
        c.camera = cam;
        c.port = found;
        c.session = true;
        c.gone = false;
        c.lostSession = false;
        c.lastLook = {};
        saveTo = c.saveTo;
        handle = c.handle;
    }
    // The body starts again with its own save target: the session's is given back. A body that
    // stays on its card would hand no picture on; the call that found it back fails with the
    // refusal instead, and the next finds it again.
    if (handle) {
        if (const EdsError e = EdsSetPropertyData(handle, kEdsPropID_SaveTo, 0, 4, &saveTo)) {
            {
                std::lock_guard<std::mutex> lk(l.mutex);
                CameraSlot& c = l.cameras[size_t(slot)];
                c.gone = true;
                c.session = false;
            }
            *error = e;
            return false;
        }
    }
    return true;
}

}  // namespace gp2

GP2_EXPORT EdsError EdsInitializeSDK(void)
{
    Library& l = Library::instance();
    if (const EdsError busy = l.start())
        return busy;
    const EdsError e = l.run([&]() -> EdsError {
        if (!l.context) {
            l.context = gp_context_new();
            l.watchErrors();
        }
        if (!l.ports) {
            if (gp_port_info_list_new(&l.ports) < GP_OK || gp_port_info_list_load(l.ports) < GP_OK)
                return EDS_ERR_INTERNAL_ERROR;
        }
        if (!l.abilities) {
            if (gp_abilities_list_new(&l.abilities) < GP_OK
                || gp_abilities_list_load(l.abilities, l.context) < GP_OK)
                return EDS_ERR_INTERNAL_ERROR;
        }
        return EDS_ERR_OK;
    });
    std::lock_guard<std::mutex> lk(l.mutex);
    l.initialized = e == EDS_ERR_OK;
    return e;
}

// The library's thread closes the sessions left open and frees libgphoto2's objects as it ends;
// one held by the camera is not waited for beyond the stop's limit.
GP2_EXPORT EdsError EdsTerminateSDK(void)
{
    Library& l = Library::instance();
    {
        std::lock_guard<std::mutex> lk(l.mutex);
        l.initialized = false;
    }
    l.stop();
    return EDS_ERR_OK;
}

GP2_EXPORT uint32_t EdsRetain(EdsBaseRef ref)
{
    Library& l = Library::instance();
    std::lock_guard<std::mutex> lk(l.mutex);
    return l.retain(ref);
}

GP2_EXPORT EdsError EdsRelease(EdsBaseRef ref)
{
    Library& l = Library::instance();
    std::lock_guard<std::mutex> lk(l.mutex);
    return l.release(ref, l.cameras);
}

// The cameras libgphoto2 detects now; with VIMAGO_GPHOTO2_PORT set, only the one on that port.
GP2_EXPORT EdsError EdsGetCameraList(EdsCameraListRef* list)
{
    if (!list)
        return EDS_ERR_INVALID_POINTER;
    Library& l = Library::instance();
    {
        std::lock_guard<std::mutex> lk(l.mutex);
        if (!l.initialized)
            return EDS_ERR_INTERNAL_ERROR;
    }
    // The list is the caller's only once the call has returned in time.
    auto made = std::make_shared<EdsCameraListRef>(nullptr);
    const EdsError e = l.run([&l, made]() -> EdsError {
        std::vector<std::pair<std::string, std::string>> detected;
        if (const int r = detect(l, &detected); r < GP_OK)
            return errorOf(r);

        std::lock_guard<std::mutex> lk(l.mutex);
        auto o = std::make_unique<Object>();
        o->kind = Kind::CameraList;
        for (const auto& [model, path] : detected) {
            const int slot = slotFor(l, model, path, o->children);
            CameraSlot& c = l.cameras[size_t(slot)];
            if (c.gone && !c.camera && !c.lostSession)
                c.gone = false;  // plugged in again
            if (!c.camera)
                c.port = path;  // a replugged body's new port
            o->children.push_back(slot);
        }
        *made = l.add(std::move(o));
        return EDS_ERR_OK;
    });
    if (!e)
        *list = *made;
    return e;
}

GP2_EXPORT EdsError EdsGetChildCount(EdsBaseRef ref, int32_t* count)
{
    if (!count)
        return EDS_ERR_INVALID_POINTER;
    Library& l = Library::instance();
    std::lock_guard<std::mutex> lk(l.mutex);
    Object* o = l.find(ref);
    if (!o)
        return EDS_ERR_INVALID_HANDLE;
    *count = o->kind == Kind::CameraList ? int32_t(o->children.size())
        : o->kind == Kind::Camera        ? 1
                                         : 0;
    return EDS_ERR_OK;
}

GP2_EXPORT EdsError EdsGetChildAtIndex(EdsBaseRef ref, int32_t index, EdsBaseRef* child)
{
    if (!child)
        return EDS_ERR_INVALID_POINTER;
    Library& l = Library::instance();
    std::lock_guard<std::mutex> lk(l.mutex);
    Object* o = l.find(ref);
    if (!o)
        return EDS_ERR_INVALID_HANDLE;
    if (o->kind == Kind::CameraList)
        return l.listedCamera(*o, index, l.cameras, child);
    if (o->kind == Kind::Camera && index == 0) {
        *child = l.addVolume(o->camera);
        return EDS_ERR_OK;
    }
    return EDS_ERR_INVALID_INDEX;
}

GP2_EXPORT EdsError EdsGetParent(EdsBaseRef ref, EdsBaseRef* parent)
{
    if (!parent)
        return EDS_ERR_INVALID_POINTER;
    Library& l = Library::instance();
    std::lock_guard<std::mutex> lk(l.mutex);
    return l.find(ref) ? EDS_ERR_NOT_SUPPORTED : EDS_ERR_INVALID_HANDLE;
}

GP2_EXPORT EdsError EdsGetDeviceInfo(EdsCameraRef camera, EdsDeviceInfo* info)
{
    if (!info)
        return EDS_ERR_INVALID_POINTER;
    Library& l = Library::instance();
    std::lock_guard<std::mutex> lk(l.mutex);
    if (!l.find(camera, Kind::Camera))
        return EDS_ERR_INVALID_HANDLE;
    const CameraSlot& c = *l.slotOf(camera);
    std::memset(info, 0, sizeof *info);
    std::strncpy(info->szPortName, c.port.c_str(), sizeof info->szPortName - 1);
    std::strncpy(info->szDeviceDescription, c.model.c_str(), sizeof info->szDeviceDescription - 1);
    info->deviceSubType = c.newerBody ? 1 : 0;
    return EDS_ERR_OK;
}

GP2_EXPORT EdsError EdsOpenSession(EdsCameraRef camera)
{
    Library& l = Library::instance();
    return l.run([&l, camera]() -> EdsError {
        std::string model, port;
        int slot = -1;
        Camera* lost = nullptr;
        {
            std::lock_guard<std::mutex> lk(l.mutex);
            Object* o = l.find(camera, Kind::Camera);
            if (!o)
                return EDS_ERR_INVALID_HANDLE;
            CameraSlot& c = l.cameras[size_t(o->camera)];
            if (c.session)
                return EDS_ERR_SESSION_ALREADY_OPEN;
            slot = o->camera;
            model = c.model;
            port = c.port;
            lost = c.camera;  // the session of a camera that was gone, not closed since
            c.camera = nullptr;
        }
        if (lost) {
            gp_camera_exit(lost, l.context);
            gp_camera_unref(lost);
        }
        int r = GP_OK;
        Camera* cam = openCamera(l, model, port, &r);
        if (!cam)
            return errorOf(r);
        const bool newer = eosBody(cam, l.context);
        const std::string serial = serialOf(cam, l.context);
        std::lock_guard<std::mutex> lk(l.mutex);
        CameraSlot& c = l.cameras[size_t(slot)];
        c.newerBody = newer;
        c.serial = serial;
        c.lostSession = false;
        c.lastLook = {};
        c.camera = cam;
        c.session = true;
        c.gone = false;
        c.evfMode = c.evfOutput = 0;  // a new session starts without live view
        return EDS_ERR_OK;
    });
}

GP2_EXPORT EdsError EdsCloseSession(EdsCameraRef camera)
{
    Library& l = Library::instance();
    return l.run([&l, camera]() -> EdsError {
        Camera* cam = nullptr;
        {
            std::lock_guard<std::mutex> lk(l.mutex);
            if (!l.find(camera, Kind::Camera))
                return EDS_ERR_INVALID_HANDLE;
            CameraSlot& c = *l.slotOf(camera);
            cam = c.camera;
            const bool gone = c.gone;
            c.camera = nullptr;
            c.session = false;
            c.lostSession = false;
            if (!cam)
                return gone ? EDS_ERR_COMM_DISCONNECTED : EDS_ERR_SESSION_NOT_OPEN;
        }
        gp_camera_exit(cam, l.context);
        gp_camera_unref(cam);
        return EDS_ERR_OK;
    });
}

template <typename Handler>
static EdsError setHandler(EdsCameraRef camera, uint32_t event, uint32_t kind, Handler handler,
                           void* context)
{
    Library& l = Library::instance();
    std::lock_guard<std::mutex> lk(l.mutex);
    if (!l.find(camera, Kind::Camera))
        return EDS_ERR_INVALID_HANDLE;
    if ((event & 0xFF00u) != kind)
        return EDS_ERR_INVALID_PARAMETER;
    l.slotOf(camera)->handlers.set(handler, context);
    return EDS_ERR_OK;
}

GP2_EXPORT EdsError EdsSetObjectEventHandler(EdsCameraRef camera, EdsObjectEvent event,
                                             EdsObjectEventHandler handler, void* context)
{
    return setHandler(camera, event, kEdsObjectEvent_All, handler, context);
}

GP2_EXPORT EdsError EdsSetPropertyEventHandler(EdsCameraRef camera, EdsPropertyEvent event,
                                               EdsPropertyEventHandler handler, void* context)
{
    return setHandler(camera, event, kEdsPropertyEvent_All, handler, context);
}

GP2_EXPORT EdsError EdsSetCameraStateEventHandler(EdsCameraRef camera, EdsStateEvent event,
                                                  EdsStateEventHandler handler, void* context)
{
    return setHandler(camera, event, kEdsStateEvent_All, handler, context);
}

GP2_EXPORT EdsError EdsSetCameraAddedHandler(EdsCameraAddedHandler, void*)
{
    return EDS_ERR_OK;  // libgphoto2 tells of no new bodies; the camera list is asked again
}

GP2_EXPORT EdsError EdsGetEvent(void)
{
    return EDS_ERR_OK;  // the library's thread waits for the events itself
}
