// The property calls of the libgphoto2 camera library: the library's codes and values read from
// and written to libgphoto2's configuration widgets, and the live-view image's properties.
#include "camera/gphoto2/gpcore.h"
#include "camera/gphoto2/gpmaps.h"

#include <charconv>
#include <cstring>
#include <ctime>
#include <optional>

using namespace gp2;

namespace {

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
        // a point whatever the numeric locale: an f-number's "5.6", a count's "312"
        char buf[32];
        const auto [end, error] = std::to_chars(buf, buf + sizeof buf, f);
        *text = error == std::errc() ? std::string(buf, end) : std::string();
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

// What the library keeps itself of a property the body has no widget for.
uint32_t* keptValue(CameraSlot& c, EdsPropertyID id)
{
    switch (id) {
    case kEdsPropID_SaveTo: return &c.saveTo;
    case kEdsPropID_Evf_Mode: return &c.evfMode;
    case kEdsPropID_Evf_OutputDevice: return &c.evfOutput;
    default: return nullptr;
    }
}

// Live view on a body without libgphoto2's live-view widgets is preview capture alone: the
// output to the computer is taken once the camera gives a preview, and what libgphoto2 answers
// otherwise (not supported, for a body without live view) is the write's answer.
EdsError previewLiveView(Library& l, int slot, EdsPropertyID id, uint32_t code)
{
    if (id == kEdsPropID_Evf_Mode && code > 1)
        return EDS_ERR_INVALID_DEVICEPROP_VALUE;
    if (id == kEdsPropID_Evf_OutputDevice && (code & kEdsEvfOutputDevice_PC)) {
        CameraFile* file = nullptr;
        gp_file_new(&file);
        const int r = gp_camera_capture_preview(cameraOf(l, slot), file, l.context);
        gp_file_unref(file);
        if (const EdsError e = checked(l, slot, r))
            return e;
    }
    std::lock_guard<std::mutex> lk(l.mutex);
    *keptValue(l.cameras[size_t(slot)], id) = code;
    return EDS_ERR_OK;
}

// One value of a pair property (the white balance shift) from the first of its widgets.
std::optional<uint32_t> pairValue(Library& l, Camera* camera, const PropertyMap& map,
                                  const std::vector<const char*>& widgets)
{
    const PropertyMap one{map.id, map.value, widgets};
    const char* name = nullptr;
    CameraWidget* widget = widgetOf(l, camera, one, &name);
    if (!widget)
        return std::nullopt;
    std::string value;
    const std::optional<uint32_t> code = textOf(widget, &value) ? codeOfText(map.value, value) : std::nullopt;
    gp_widget_free(widget);
    return code;
}

EdsError readPair(Library& l, int slot, const PropertyMap& map, Read* out)
{
    Camera* camera = cameraOf(l, slot);
    const auto first = pairValue(l, camera, map, map.widgets);
    const auto second = pairValue(l, camera, map, map.second);
    if (!first || !second)
        return EDS_ERR_PROPERTIES_UNAVAILABLE;
    const uint32_t words[2] = {*first, *second};
    out->type = kEdsDataType_Int32_Array;
    out->data.resize(sizeof words);
    std::memcpy(out->data.data(), words, sizeof words);
    return EDS_ERR_OK;
}

// Writes one value of a pair property; the widget's text for the code must be among its choices.
int writePairValue(Library& l, Camera* camera, const PropertyMap& map,
                   const std::vector<const char*>& widgets, uint32_t code, EdsError* error)
{
    const PropertyMap one{map.id, map.value, widgets};
    const char* name = nullptr;
    CameraWidget* widget = widgetOf(l, camera, one, &name);
    if (!widget) {
        *error = EDS_ERR_PROPERTIES_UNAVAILABLE;
        return GP_OK;
    }
    const auto t = textOfCode(map.value, code, choicesOf(widget));
    int r = GP_OK;
    if (!t)
        *error = EDS_ERR_INVALID_DEVICEPROP_VALUE;
    else if ((r = gp_widget_set_value(widget, t->c_str())) == GP_OK)
        r = gp_camera_set_single_config(camera, name, widget, l.context);
    gp_widget_free(widget);
    return r;
}

EdsError writePair(Library& l, int slot, const PropertyMap& map, uint32_t size, const void* data)
{
    if (size != 8)
        return EDS_ERR_INVALID_LENGTH;
    uint32_t words[2];
    std::memcpy(words, data, sizeof words);
    Camera* camera = cameraOf(l, slot);
    EdsError e = EDS_ERR_OK;
    int r = writePairValue(l, camera, map, map.widgets, words[0], &e);
    if (!e && r == GP_OK)
        r = writePairValue(l, camera, map, map.second, words[1], &e);
    if (e)
        return e;
    if (r == GP_ERROR_BAD_PARAMETERS)
        return EDS_ERR_INVALID_DEVICEPROP_VALUE;
    return checked(l, slot, r);
}

// Reads a property of an open camera, on the worker.
EdsError readProperty(Library& l, int slot, EdsPropertyID id, Read* out)
{
    const PropertyMap* map = propertyMap(id);
    if (!map)
        return EDS_ERR_NOT_SUPPORTED;
    if (!map->second.empty())
        return readPair(l, slot, *map, out);
    Camera* camera = cameraOf(l, slot);
    const char* name = nullptr;
    CameraWidget* widget = widgetOf(l, camera, *map, &name);
    if (!widget) {
        if (id == kEdsPropID_OwnerName) {  // a body without an owner has an empty one
            *out = text("");
            return EDS_ERR_OK;
        }
        std::lock_guard<std::mutex> lk(l.mutex);
        if (const uint32_t* kept = keptValue(l.cameras[size_t(slot)], id)) {
            *out = word(*kept);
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
        *out = word(code ? *code : unknownCode(map->value));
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
    if (!map && id == kEdsPropID_Evf_AFMode) {
        // Preview capture has no autofocus mode of its own: the body's focus mode holds.
        std::lock_guard<std::mutex> lk(l.mutex);
        return l.cameras[size_t(slot)].evfOutput & kEdsEvfOutputDevice_PC ? EDS_ERR_OK : EDS_ERR_NOT_SUPPORTED;
    }
    if (!map)
        return EDS_ERR_NOT_SUPPORTED;
    if (!map->second.empty()) {
        const EdsError e = writePair(l, slot, *map, size, data);
        if (!e) {
            std::lock_guard<std::mutex> lk(l.mutex);
            l.post([slot, id] { deliverProperty(slot, id); });
        }
        return e;
    }
    Camera* camera = cameraOf(l, slot);
    uint32_t code = 0;
    if (map->value != Value::Text && map->value != Value::DateTime) {
        if (size != 4)
            return EDS_ERR_INVALID_LENGTH;
        std::memcpy(&code, data, 4);
    }
    const uint32_t saveTo = code;
    if (id == kEdsPropID_SaveTo) {
        if (code != kEdsSaveTo_Camera && code != kEdsSaveTo_Host && code != kEdsSaveTo_Both)
            return EDS_ERR_INVALID_DEVICEPROP_VALUE;
        if (code == kEdsSaveTo_Both)
            code = kEdsSaveTo_Camera;
    }
    // The target is the library's once the body took it: the download deletes the camera's
    // copy only of a picture taken for the computer alone.
    const auto keepSaveTo = [&] {
        std::lock_guard<std::mutex> lk(l.mutex);
        l.cameras[size_t(slot)].saveTo = saveTo;
    };
    const char* name = nullptr;
    CameraWidget* widget = widgetOf(l, camera, *map, &name);
    if (!widget && (id == kEdsPropID_Evf_Mode || id == kEdsPropID_Evf_OutputDevice))
        return previewLiveView(l, slot, id, code);
    if (!widget && id == kEdsPropID_SaveTo) {
        // A body that cannot be told where to save keeps the picture where it likes (often in
        // its memory only, gone once downloaded): a copy on its card cannot be promised.
        if (saveTo != kEdsSaveTo_Host)
            return EDS_ERR_NOT_SUPPORTED;
        keepSaveTo();
        return EDS_ERR_OK;
    }
    if (!widget)
        return EDS_ERR_PROPERTIES_UNAVAILABLE;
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
            const float f = float(decimalOf(*t).value_or(0));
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
    if (!e && id == kEdsPropID_SaveTo)
        keepSaveTo();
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
    // Read into the call's own record: the caller's is written once the call has returned.
    auto read = std::make_shared<Read>();
    const EdsError e = onCameraSession(l, ref, [&l, id, read](int slot) -> EdsError {
        if (unsupported(id))
            return EDS_ERR_NOT_SUPPORTED;
        return readProperty(l, slot, id, read.get());
    });
    if (!e)
        *out = std::move(*read);
    return e;
}

}  // namespace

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
    // The call's own copy of the value.
    const auto* from = static_cast<const uint8_t*>(data);
    const auto value = std::make_shared<const Bytes>(from, from + size);
    return onCameraSession(l, ref, [&l, id, value](int slot) -> EdsError {
        return writeProperty(l, slot, id, uint32_t(value->size()), value->data());
    });
}

GP2_EXPORT EdsError EdsGetPropertyDesc(EdsBaseRef ref, EdsPropertyID id, EdsPropertyDesc* desc)
{
    if (!desc)
        return EDS_ERR_INVALID_POINTER;
    Library& l = Library::instance();
    // Filled in the call's own record, the caller's written once the call has returned.
    auto filled = std::make_shared<EdsPropertyDesc>();
    const EdsError e = onCameraSession(l, ref, [&l, id, filled](int slot) -> EdsError {
        EdsPropertyDesc* desc = filled.get();
        const PropertyMap* map = propertyMap(id);
        if (!map)
            return EDS_ERR_NOT_SUPPORTED;
        const char* name = nullptr;
        CameraWidget* widget = widgetOf(l, cameraOf(l, slot), *map, &name);
        std::memset(desc, 0, sizeof *desc);
        // A setting the body lacks offers nothing to choose: an empty list, not a failure.
        if (!widget)
            return EDS_ERR_OK;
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
    if (!e)
        *desc = *filled;
    return e;
}
