// The SDK, camera list, session and event-handler calls of the libgphoto2 camera library.
#include "camera/gphoto2/gpcore.h"

#include <cstdlib>
#include <cstring>

using namespace gp2;

namespace {

const char* portSetting()
{
    const char* port = std::getenv("VIMAGO_GPHOTO2_PORT");
    return port && *port ? port : nullptr;
}

}  // namespace

GP2_EXPORT EdsError EdsInitializeSDK(void)
{
    Library& l = Library::instance();
    l.start();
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

GP2_EXPORT EdsError EdsTerminateSDK(void)
{
    Library& l = Library::instance();
    l.run([&]() -> EdsError {
        std::vector<Camera*> open;
        {
            std::lock_guard<std::mutex> lk(l.mutex);
            for (CameraSlot& c : l.cameras) {
                if (c.camera)
                    open.push_back(c.camera);
                c.camera = nullptr;
                c.session = false;
            }
        }
        for (Camera* camera : open) {
            gp_camera_exit(camera, l.context);
            gp_camera_unref(camera);
        }
        if (l.abilities)
            gp_abilities_list_free(l.abilities);
        if (l.ports)
            gp_port_info_list_free(l.ports);
        if (l.context)
            gp_context_unref(l.context);
        l.abilities = nullptr;
        l.ports = nullptr;
        l.context = nullptr;
        return EDS_ERR_OK;
    });
    l.stop();
    std::lock_guard<std::mutex> lk(l.mutex);
    l.initialized = false;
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

// The cameras libgphoto2 detects; with VIMAGO_GPHOTO2_PORT set, only the one on that port.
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
    return l.run([&]() -> EdsError {
        const char* port = portSetting();
        if (port && gp_port_info_list_lookup_path(l.ports, port) < GP_OK)
            return EDS_ERR_DEVICE_NOT_FOUND;
        CameraList* found = nullptr;
        gp_list_new(&found);
        const int r = gp_abilities_list_detect(l.abilities, l.ports, found, l.context);
        std::vector<std::pair<std::string, std::string>> detected;
        for (int i = 0; r >= GP_OK && i < gp_list_count(found); ++i) {
            const char* model = nullptr;
            const char* path = nullptr;
            gp_list_get_name(found, i, &model);
            gp_list_get_value(found, i, &path);
            if (!model || !path || (port && std::strcmp(port, path) != 0))
                continue;
            // libgphoto2 also lists the generic driver's name for a port with a known body
            if (std::strcmp(model, "USB PTP Class Camera") == 0 && gp_list_count(found) > 1)
                continue;
            detected.emplace_back(model, path);
        }
        gp_list_free(found);
        if (r < GP_OK)
            return errorOf(r);

        std::lock_guard<std::mutex> lk(l.mutex);
        auto o = std::make_unique<Object>();
        o->kind = Kind::CameraList;
        for (const auto& [model, path] : detected) {
            int slot = -1;
            for (size_t i = 0; i < l.cameras.size() && slot < 0; ++i)
                if (l.cameras[i].model == model && l.cameras[i].port == path)
                    slot = int(i);
            if (slot < 0) {
                l.cameras.push_back(CameraSlot{model, path});
                slot = int(l.cameras.size()) - 1;
            }
            CameraSlot& c = l.cameras[size_t(slot)];
            if (c.gone && !c.camera)
                c.gone = false;  // plugged in again
            o->children.push_back(slot);
        }
        *list = l.add(std::move(o));
        return EDS_ERR_OK;
    });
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
    info->deviceSubType = 1;  // PTP bodies all take the newer quality layout
    return EDS_ERR_OK;
}

GP2_EXPORT EdsError EdsOpenSession(EdsCameraRef camera)
{
    Library& l = Library::instance();
    return l.run([&]() -> EdsError {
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
        if (r < GP_OK) {
            noteResult(r, cam->port);
            gp_camera_unref(cam);
            return errorOf(r);
        }
        std::lock_guard<std::mutex> lk(l.mutex);
        CameraSlot& c = l.cameras[size_t(slot)];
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
    return l.run([&]() -> EdsError {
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
                           void* context, Handler CameraSlot::*slot, void* CameraSlot::*contextSlot)
{
    Library& l = Library::instance();
    std::lock_guard<std::mutex> lk(l.mutex);
    if (!l.find(camera, Kind::Camera))
        return EDS_ERR_INVALID_HANDLE;
    if ((event & 0xFF00u) != kind)
        return EDS_ERR_INVALID_PARAMETER;
    CameraSlot* c = l.slotOf(camera);
    c->*slot = handler;
    c->*contextSlot = handler ? context : nullptr;
    return EDS_ERR_OK;
}

GP2_EXPORT EdsError EdsSetObjectEventHandler(EdsCameraRef camera, EdsObjectEvent event,
                                             EdsObjectEventHandler handler, void* context)
{
    return setHandler(camera, event, kEdsObjectEvent_All, handler, context,
                      &CameraSlot::objectHandler, &CameraSlot::objectContext);
}

GP2_EXPORT EdsError EdsSetPropertyEventHandler(EdsCameraRef camera, EdsPropertyEvent event,
                                               EdsPropertyEventHandler handler, void* context)
{
    return setHandler(camera, event, kEdsPropertyEvent_All, handler, context,
                      &CameraSlot::propertyHandler, &CameraSlot::propertyContext);
}

GP2_EXPORT EdsError EdsSetCameraStateEventHandler(EdsCameraRef camera, EdsStateEvent event,
                                                  EdsStateEventHandler handler, void* context)
{
    return setHandler(camera, event, kEdsStateEvent_All, handler, context,
                      &CameraSlot::stateHandler, &CameraSlot::stateContext);
}

GP2_EXPORT EdsError EdsSetCameraAddedHandler(EdsCameraAddedHandler, void*)
{
    return EDS_ERR_OK;  // libgphoto2 tells of no new bodies; the camera list is asked again
}

GP2_EXPORT EdsError EdsGetEvent(void)
{
    return EDS_ERR_OK;  // the library's thread waits for the events itself
}
