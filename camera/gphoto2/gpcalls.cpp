// The SDK, camera, session, property and command calls of the libgphoto2 camera library.
#include "camera/gphoto2/gpcore.h"
#include "camera/gphoto2/gpmaps.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

using namespace gp2;

namespace {

// The camera of a reference with an open session, or the error to give.
EdsError sessionSlot(Library& l, EdsBaseRef ref, int* slot)
{
    Object* o = l.find(ref);
    if (!o || (o->kind != Kind::Camera && o->kind != Kind::Volume && o->kind != Kind::Item))
        return EDS_ERR_INVALID_HANDLE;
    CameraSlot* c = l.slotOf(ref);
    if (!c)
        return EDS_ERR_INVALID_HANDLE;
    if (c->gone)
        return EDS_ERR_COMM_DISCONNECTED;
    if (!c->session || !c->camera)
        return EDS_ERR_SESSION_NOT_OPEN;
    *slot = o->camera;
    return EDS_ERR_OK;
}

// A libgphoto2 call's result; a lost camera becomes the shut-down event. On the worker.
EdsError checked(Library& l, int slot, int r)
{
    if (r >= GP_OK)
        return EDS_ERR_OK;
    if (isLostResult(r)) {
        std::lock_guard<std::mutex> lk(l.mutex);
        cameraLost(l, slot);
    }
    return errorOf(r);
}

Camera* cameraOf(Library& l, int slot)
{
    std::lock_guard<std::mutex> lk(l.mutex);
    return l.cameras[size_t(slot)].camera;
}

// The first of the property's widgets the camera has; the caller frees it.
CameraWidget* widgetOf(Library& l, Camera* camera, const PropertyMap& map, const char** name)
{
    for (const char* w : map.widgets) {
        CameraWidget* widget = nullptr;
        if (gp_camera_get_single_config(camera, w, &widget, l.context) == GP_OK && widget) {
            *name = w;
            return widget;
        }
    }
    return nullptr;
}

std::vector<std::string> choicesOf(CameraWidget* widget)
{
    std::vector<std::string> choices;
    CameraWidgetType type;
    gp_widget_get_type(widget, &type);
    if (type != GP_WIDGET_RADIO && type != GP_WIDGET_MENU)
        return choices;
    const int n = gp_widget_count_choices(widget);
    for (int i = 0; i < n; ++i) {
        const char* c = nullptr;
        if (gp_widget_get_choice(widget, i, &c) == GP_OK && c)
            choices.emplace_back(c);
    }
    return choices;
}

// The widget's value as text (a range widget's number too); false for a date or toggle.
bool textOf(CameraWidget* widget, std::string* text)
{
    CameraWidgetType type;
    gp_widget_get_type(widget, &type);
    if (type == GP_WIDGET_TEXT || type == GP_WIDGET_RADIO || type == GP_WIDGET_MENU) {
        const char* v = nullptr;
        if (gp_widget_get_value(widget, &v) != GP_OK)
            return false;
        *text = v ? v : "";
        return true;
    }
    if (type == GP_WIDGET_RANGE) {
        float f = 0;
        if (gp_widget_get_value(widget, &f) != GP_OK)
            return false;
        *text = std::to_string(long(f));
        return true;
    }
    return false;
}

struct Read {
    EdsDataType type = kEdsDataType_UInt32;
    Bytes data;
};

Read word(uint32_t v)
{
    Read r;
    r.data.resize(4);
    std::memcpy(r.data.data(), &v, 4);
    return r;
}

Read text(const std::string& s)
{
    Read r;
    r.type = kEdsDataType_String;
    r.data.assign(s.begin(), s.end());
    r.data.push_back(0);
    return r;
}

// Properties libgphoto2 has no widget for.
bool unsupported(EdsPropertyID id)
{
    return !propertyMap(id) && id != kEdsPropID_SaveTo;
}

// Reads a property of an open camera, on the worker.
EdsError readProperty(Library& l, int slot, EdsPropertyID id, Read* out)
{
    const PropertyMap* map = propertyMap(id);
    if (!map)
        return EDS_ERR_NOT_SUPPORTED;
    Camera* camera = cameraOf(l, slot);
    const char* name = nullptr;
    CameraWidget* widget = widgetOf(l, camera, *map, &name);
    if (!widget) {
        if (id == kEdsPropID_OwnerName) {  // a body without an owner has an empty one
            *out = text("");
            return EDS_ERR_OK;
        }
        if (id == kEdsPropID_SaveTo) {
            std::lock_guard<std::mutex> lk(l.mutex);
            *out = word(l.cameras[size_t(slot)].saveTo);
            return EDS_ERR_OK;
        }
        return EDS_ERR_PROPERTIES_UNAVAILABLE;
    }
    EdsError e = EDS_ERR_OK;
    std::string value;
    if (map->value == Value::DateTime) {
        int t = 0;
        if (gp_widget_get_value(widget, &t) == GP_OK) {
            const time_t when = t;
            std::tm tm{};
            localtime_r(&when, &tm);
            const EdsTime et{uint32_t(tm.tm_year + 1900), uint32_t(tm.tm_mon + 1),
                             uint32_t(tm.tm_mday), uint32_t(tm.tm_hour), uint32_t(tm.tm_min),
                             uint32_t(tm.tm_sec), 0};
            out->type = kEdsDataType_Time;
            out->data.resize(sizeof et);
            std::memcpy(out->data.data(), &et, sizeof et);
        } else {
            e = EDS_ERR_PROPERTIES_UNAVAILABLE;
        }
    } else if (!textOf(widget, &value)) {
        e = EDS_ERR_PROPERTIES_UNAVAILABLE;
    } else if (map->value == Value::Text) {
        *out = text(value);
    } else {
        // A text the table does not know reads as no value, the library's unknown code.
        const auto code = codeOfText(map->value, value);
        *out = word(code ? *code : 0xFFFFFFFFu);
        if (id == kEdsPropID_SaveTo && code) {
            std::lock_guard<std::mutex> lk(l.mutex);
            CameraSlot& c = l.cameras[size_t(slot)];
            if (c.saveTo == kEdsSaveTo_Both && *code == kEdsSaveTo_Camera)
                *out = word(kEdsSaveTo_Both);  // on the card, and downloaded as well
        }
    }
    gp_widget_free(widget);
    return e;
}

EdsError writeProperty(Library& l, int slot, EdsPropertyID id, uint32_t size, const void* data)
{
    const PropertyMap* map = propertyMap(id);
    if (!map)
        return EDS_ERR_NOT_SUPPORTED;
    Camera* camera = cameraOf(l, slot);
    uint32_t code = 0;
    if (map->value != Value::Text && map->value != Value::DateTime) {
        if (size != 4)
            return EDS_ERR_INVALID_LENGTH;
        std::memcpy(&code, data, 4);
    }
    if (id == kEdsPropID_SaveTo) {
        if (code != kEdsSaveTo_Camera && code != kEdsSaveTo_Host && code != kEdsSaveTo_Both)
            return EDS_ERR_INVALID_DEVICEPROP_VALUE;
        std::lock_guard<std::mutex> lk(l.mutex);
        l.cameras[size_t(slot)].saveTo = code;
        if (code == kEdsSaveTo_Both)
            code = kEdsSaveTo_Camera;
    }
    const char* name = nullptr;
    CameraWidget* widget = widgetOf(l, camera, *map, &name);
    if (!widget)
        return id == kEdsPropID_SaveTo ? EDS_ERR_OK : EDS_ERR_PROPERTIES_UNAVAILABLE;
    int readOnly = 0;
    gp_widget_get_readonly(widget, &readOnly);
    EdsError e = EDS_ERR_OK;
    int r = GP_OK;
    if (readOnly) {
        e = EDS_ERR_NOT_SUPPORTED;
    } else if (map->value == Value::Text) {
        const std::string s(static_cast<const char*>(data), strnlen(static_cast<const char*>(data), size));
        r = gp_widget_set_value(widget, s.c_str());
    } else if (map->value == Value::DateTime) {
        if (size < sizeof(EdsTime)) {
            e = EDS_ERR_INVALID_LENGTH;
        } else {
            EdsTime et;
            std::memcpy(&et, data, sizeof et);
            std::tm tm{};
            tm.tm_year = int(et.year) - 1900;
            tm.tm_mon = int(et.month) - 1;
            tm.tm_mday = int(et.day);
            tm.tm_hour = int(et.hour);
            tm.tm_min = int(et.minute);
            tm.tm_sec = int(et.second);
            tm.tm_isdst = -1;
            const int t = int(std::mktime(&tm));
            r = gp_widget_set_value(widget, &t);
        }
    } else {
        CameraWidgetType type;
        gp_widget_get_type(widget, &type);
        const auto t = textOfCode(map->value, code, choicesOf(widget));
        if (!t) {
            e = EDS_ERR_INVALID_DEVICEPROP_VALUE;
        } else if (type == GP_WIDGET_RANGE) {
            const float f = std::strtof(t->c_str(), nullptr);
            r = gp_widget_set_value(widget, &f);
        } else {
            r = gp_widget_set_value(widget, t->c_str());
        }
    }
    if (!e && r == GP_OK)
        r = gp_camera_set_single_config(camera, name, widget, l.context);
    gp_widget_free(widget);
    if (e)
        return e;
    if (r == GP_ERROR_BAD_PARAMETERS)
        return EDS_ERR_INVALID_DEVICEPROP_VALUE;
    e = checked(l, slot, r);
    if (!e) {
        std::lock_guard<std::mutex> lk(l.mutex);
        l.post([slot, id] { deliverProperty(slot, id); });
    }
    return e;
}

// Live-view image properties: the frame as the whole picture.
EdsError evfProperty(Object& evf, EdsPropertyID id, Read* out)
{
    if (!evf.filled)
        return EDS_ERR_PROPERTIES_UNAVAILABLE;
    const auto put = [&](std::initializer_list<int32_t> words, EdsDataType type) {
        out->type = type;
        out->data.resize(words.size() * 4);
        std::memcpy(out->data.data(), words.begin(), out->data.size());
        return EDS_ERR_OK;
    };
    switch (id) {
    case kEdsPropID_Evf_ZoomPosition: return put({0, 0}, kEdsDataType_Point);
    case kEdsPropID_Evf_ImagePosition: return put({0, 0}, kEdsDataType_Point);
    case kEdsPropID_Evf_ZoomRect: return put({0, 0, evf.width, evf.height}, kEdsDataType_Rect);
    case kEdsPropID_Evf_CoordinateSystem: return put({evf.width, evf.height}, kEdsDataType_Point);
    case kEdsPropID_Evf_Zoom: return put({1}, kEdsDataType_UInt32);
    default: return EDS_ERR_NOT_SUPPORTED;  // histogram and the rest: libgphoto2 has none
    }
}

EdsError readAny(EdsBaseRef ref, EdsPropertyID id, Read* out)
{
    Library& l = Library::instance();
    {
        std::lock_guard<std::mutex> lk(l.mutex);
        if (Object* evf = l.find(ref, Kind::EvfImage))
            return evfProperty(*evf, id, out);
    }
    return l.run([&]() -> EdsError {
        int slot = -1;
        {
            std::lock_guard<std::mutex> lk(l.mutex);
            if (!l.find(ref, Kind::Camera))
                return EDS_ERR_INVALID_HANDLE;
            if (const EdsError e = sessionSlot(l, ref, &slot))
                return e;
        }
        if (unsupported(id))
            return EDS_ERR_NOT_SUPPORTED;
        return readProperty(l, slot, id, out);
    });
}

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
    if (r == GP_ERROR_NOT_SUPPORTED) {
        CameraFilePath path{};
        r = gp_camera_capture(camera, GP_CAPTURE_IMAGE, &path, l.context);
        if (r == GP_OK)
            announce(l, slot, path);
    }
    return checked(l, slot, r);
}

// Sets a toggle or text widget that drives the camera; false when the body has none.
bool driveWidget(Library& l, int slot, const char* name, const char* textValue, int toggle,
                 EdsError* error)
{
    Camera* camera = cameraOf(l, slot);
    CameraWidget* widget = nullptr;
    if (gp_camera_get_single_config(camera, name, &widget, l.context) != GP_OK || !widget)
        return false;
    CameraWidgetType type;
    gp_widget_get_type(widget, &type);
    int r = type == GP_WIDGET_TOGGLE ? gp_widget_set_value(widget, &toggle)
                                     : gp_widget_set_value(widget, textValue);
    if (r == GP_OK)
        r = gp_camera_set_single_config(camera, name, widget, l.context);
    gp_widget_free(widget);
    *error = checked(l, slot, r);
    return true;
}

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
        if (!l.context)
            l.context = gp_context_new();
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
    Object* o = l.find(ref);
    return o ? uint32_t(++o->refs) : 0;
}

GP2_EXPORT EdsError EdsRelease(EdsBaseRef ref)
{
    Library& l = Library::instance();
    std::lock_guard<std::mutex> lk(l.mutex);
    Object* o = l.find(ref);
    if (!o)
        return EDS_ERR_INVALID_HANDLE;
    if (--o->refs <= 0)
        l.destroy(reinterpret_cast<uintptr_t>(ref));
    return EDS_ERR_OK;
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
    if (o->kind == Kind::CameraList) {
        if (index < 0 || index >= int32_t(o->children.size()))
            return EDS_ERR_INVALID_INDEX;
        const int slot = o->children[size_t(index)];
        CameraSlot& c = l.cameras[size_t(slot)];
        if (Object* existing = c.handle ? l.find(c.handle) : nullptr) {
            ++existing->refs;  // one object per camera: handlers and state stay with it
            *child = c.handle;
            return EDS_ERR_OK;
        }
        auto camera = std::make_unique<Object>();
        camera->kind = Kind::Camera;
        camera->camera = slot;
        c.handle = l.add(std::move(camera));
        *child = c.handle;
        return EDS_ERR_OK;
    }
    if (o->kind == Kind::Camera && index == 0) {
        auto volume = std::make_unique<Object>();
        volume->kind = Kind::Volume;
        volume->camera = o->camera;
        *child = l.add(std::move(volume));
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
            gp_camera_unref(cam);
            return errorOf(r);
        }
        std::lock_guard<std::mutex> lk(l.mutex);
        CameraSlot& c = l.cameras[size_t(slot)];
        c.camera = cam;
        c.session = true;
        c.gone = false;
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

GP2_EXPORT EdsError EdsGetPropertySize(EdsBaseRef ref, EdsPropertyID id, int32_t, EdsDataType* type,
                                       uint32_t* size)
{
    if (!type || !size)
        return EDS_ERR_INVALID_POINTER;
    Read r;
    const EdsError e = readAny(ref, id, &r);
    if (!e) {
        *type = r.type;
        *size = uint32_t(r.data.size());
    }
    return e;
}

GP2_EXPORT EdsError EdsGetPropertyData(EdsBaseRef ref, EdsPropertyID id, int32_t, uint32_t size,
                                       void* data)
{
    if (!data)
        return EDS_ERR_INVALID_POINTER;
    Read r;
    if (const EdsError e = readAny(ref, id, &r))
        return e;
    if (r.type == kEdsDataType_String) {  // a text is cut to the buffer, always with its zero
        if (size == 0)
            return EDS_ERR_INVALID_LENGTH;
        const size_t n = std::min<size_t>(size - 1, r.data.size() - 1);
        std::memcpy(data, r.data.data(), n);
        static_cast<char*>(data)[n] = 0;
        return EDS_ERR_OK;
    }
    if (size < r.data.size())
        return EDS_ERR_INVALID_LENGTH;
    std::memcpy(data, r.data.data(), r.data.size());
    return EDS_ERR_OK;
}

GP2_EXPORT EdsError EdsSetPropertyData(EdsBaseRef ref, EdsPropertyID id, int32_t, uint32_t size,
                                       const void* data)
{
    if (!data)
        return EDS_ERR_INVALID_POINTER;
    Library& l = Library::instance();
    return l.run([&]() -> EdsError {
        int slot = -1;
        {
            std::lock_guard<std::mutex> lk(l.mutex);
            if (!l.find(ref, Kind::Camera))
                return EDS_ERR_INVALID_HANDLE;
            if (const EdsError e = sessionSlot(l, ref, &slot))
                return e;
        }
        return writeProperty(l, slot, id, size, data);
    });
}

GP2_EXPORT EdsError EdsGetPropertyDesc(EdsBaseRef ref, EdsPropertyID id, EdsPropertyDesc* desc)
{
    if (!desc)
        return EDS_ERR_INVALID_POINTER;
    Library& l = Library::instance();
    return l.run([&]() -> EdsError {
        int slot = -1;
        {
            std::lock_guard<std::mutex> lk(l.mutex);
            if (!l.find(ref, Kind::Camera))
                return EDS_ERR_INVALID_HANDLE;
            if (const EdsError e = sessionSlot(l, ref, &slot))
                return e;
        }
        const PropertyMap* map = propertyMap(id);
        if (!map)
            return EDS_ERR_NOT_SUPPORTED;
        const char* name = nullptr;
        CameraWidget* widget = widgetOf(l, cameraOf(l, slot), *map, &name);
        if (!widget)
            return EDS_ERR_PROPERTIES_UNAVAILABLE;
        std::memset(desc, 0, sizeof *desc);
        int readOnly = 0;
        gp_widget_get_readonly(widget, &readOnly);
        desc->access = readOnly ? 0 : 1;
        // The widget's choices that have a code, each code once, in the widget's order.
        for (const std::string& choice : choicesOf(widget)) {
            const auto code = codeOfText(map->value, choice);
            if (!code || desc->numElements >= 128)
                continue;
            bool seen = false;
            for (int i = 0; i < desc->numElements; ++i)
                seen = seen || uint32_t(desc->propDesc[i]) == *code;
            if (!seen)
                desc->propDesc[desc->numElements++] = int32_t(*code);
        }
        gp_widget_free(widget);
        return EDS_ERR_OK;
    });
}

GP2_EXPORT EdsError EdsSendCommand(EdsCameraRef camera, EdsCameraCommand command, int32_t param)
{
    Library& l = Library::instance();
    return l.run([&]() -> EdsError {
        int slot = -1;
        {
            std::lock_guard<std::mutex> lk(l.mutex);
            if (!l.find(camera, Kind::Camera))
                return EDS_ERR_INVALID_HANDLE;
            if (const EdsError e = sessionSlot(l, camera, &slot))
                return e;
        }
        EdsError e = EDS_ERR_OK;
        switch (command) {
        case kEdsCameraCommand_TakePicture:
            return release(l, slot);
        case kEdsCameraCommand_ExtendShutDownTimer:
            return EDS_ERR_OK;
        case kEdsCameraCommand_PressShutterButton:
            switch (param) {
            case kEdsShutterButton_OFF:
            case kEdsShutterButton_Halfway_NonAF:
                return EDS_ERR_OK;
            case kEdsShutterButton_Halfway:
                driveWidget(l, slot, "autofocusdrive", "1", 1, &e);
                return e;
            case kEdsShutterButton_Completely:
            case kEdsShutterButton_Completely_NonAF:
                return release(l, slot);
            default:
                return EDS_ERR_INVALID_PARAMETER;
            }
        case kEdsCameraCommand_DoEvfAf:
            if (param != 0 && param != 1)
                return EDS_ERR_INVALID_PARAMETER;
            if (param == 1 && !driveWidget(l, slot, "autofocusdrive", "1", 1, &e))
                return EDS_ERR_NOT_SUPPORTED;
            return e;
        case kEdsCameraCommand_DriveLensEvf: {
            const auto text = lensDriveText(param);
            if (!text)
                return EDS_ERR_INVALID_PARAMETER;
            if (!driveWidget(l, slot, "manualfocusdrive", text->c_str(), 0, &e))
                return EDS_ERR_NOT_SUPPORTED;
            return e;
        }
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

// ---- test control ----

// Sets a libgphoto2 widget of the first camera with an open session to a text, through the
// library's own thread: the tests send the virtual camera's event opcode with it
// ("opcode" = "0x9999,0x0,0x64": a new picture after 100 ms). 0 or the library's error code.
GP2_EXPORT uint32_t VimagoGp2_SetWidget(const char* name, const char* value)
{
    if (!name || !value)
        return EDS_ERR_INVALID_POINTER;
    Library& l = Library::instance();
    return l.run([&]() -> EdsError {
        int slot = -1;
        {
            std::lock_guard<std::mutex> lk(l.mutex);
            for (size_t i = 0; i < l.cameras.size() && slot < 0; ++i)
                if (l.cameras[i].session && l.cameras[i].camera)
                    slot = int(i);
        }
        if (slot < 0)
            return EDS_ERR_SESSION_NOT_OPEN;
        EdsError e = EDS_ERR_OK;
        if (!driveWidget(l, slot, name, value, std::atoi(value), &e))
            return EDS_ERR_PROPERTIES_UNAVAILABLE;
        return e;
    });
}
