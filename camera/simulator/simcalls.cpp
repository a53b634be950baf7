// The simulated library's SDK, camera, session, property and command calls.
#include "camera/simulator/simapi.h"

#include "camera/library/edscommands.h"

#include <algorithm>
#include <cstring>

using namespace sim;
using edsobj::CommandRequest;

namespace sim {

// Checks run in a fixed order: an unknown or non-camera reference, then a disconnected camera,
// then a closed session. A disconnected camera therefore reports the disconnect error, even though
// disconnect also clears its session. On success *error is reset to OK, so callers may test either
// the pointer or the code.
CameraState* sessionCamera(Simulator& s, EdsBaseRef ref, EdsError* error)
{
    Object* o = s.find(ref, Kind::Camera);
    if (!o) {
        *error = EDS_ERR_INVALID_HANDLE;
        return nullptr;
    }
    CameraState* c = s.cameraOf(ref);
    if (c->gone) {
        *error = EDS_ERR_COMM_DISCONNECTED;
        return nullptr;
    }
    if (!c->session) {
        *error = EDS_ERR_SESSION_NOT_OPEN;
        return nullptr;
    }
    *error = EDS_ERR_OK;
    return c;
}

// Takes up to the first four bytes as a word. Shorter data leaves the remaining bytes zero, and
// empty data gives 0.
uint32_t wordOf(const Property& p)
{
    uint32_t v = 0;
    std::memcpy(&v, p.data.data(), std::min<size_t>(4, p.data.size()));
    return v;
}

// Live view counts as running only when both properties exist, the mode word is 1 and the output
// device word has the PC bit set. Live view shown only on the camera's own screen does not
// qualify.
bool liveViewRunning(const CameraState& c)
{
    const auto mode = c.script.props.find(kEdsPropID_Evf_Mode);
    const auto out = c.script.props.find(kEdsPropID_Evf_OutputDevice);
    return mode != c.script.props.end() && out != c.script.props.end() && wordOf(mode->second) == 1
        && (wordOf(out->second) & kEdsEvfOutputDevice_PC) != 0;
}

// Builds the scene from the camera's frame counter and focus and a fixed 6000 by 4000 coordinate
// system. A missing or zero zoom reads as 1. The zoom position is copied only when its property
// holds at least eight bytes; otherwise it keeps SceneState's default.
SceneState sceneOf(const CameraState& c)
{
    SceneState scene;
    scene.frame = c.frames;
    scene.focus = c.focus;
    scene.coordinateSystem = {kCoordinateWidth, kCoordinateHeight};
    const auto zoom = c.script.props.find(kEdsPropID_Evf_Zoom);
    scene.zoom = zoom == c.script.props.end() ? 1 : std::max(1u, wordOf(zoom->second));
    const auto pos = c.script.props.find(kEdsPropID_Evf_ZoomPosition);
    if (pos != c.script.props.end() && pos->second.data.size() >= 8)
        std::memcpy(&scene.zoomPosition, pos->second.data.data(), 8);
    return scene;
}

void schedulePicture(Simulator& s, int camera)
{
    const CameraState& c = s.cameras[size_t(camera)];
    const auto saveTo = c.script.props.find(kEdsPropID_SaveTo);
    // A camera without a SaveTo property is treated as saving to the host.
    const uint32_t where = saveTo == c.script.props.end() ? kEdsSaveTo_Host : wordOf(saveTo->second);
    // Saved on the card only: the camera reports a new item instead of a transfer request.
    const EdsObjectEvent event = (where & kEdsSaveTo_Host) ? kEdsObjectEvent_DirItemRequestTransfer
                                                           : kEdsObjectEvent_DirItemCreated;
    // The event is delivered on the worker after the script's transfer delay, outside the mutex.
    // It is never a movie here, so the item is named IMG_nnnn.JPG.
    s.post(s.script.transferDelayMs, [camera, event] { deliverObjectEvent(camera, event, false); });
}

}  // namespace sim

namespace {

// The focus frames the camera reports for its live-view AF mode.
Bytes focusInfo(const CameraState& c)
{
    EdsFocusInfo info;
    std::memset(&info, 0, sizeof info);
    info.imageRect = {0, 0, kCoordinateWidth, kCoordinateHeight};
    const auto af = c.script.props.find(kEdsPropID_Evf_AFMode);
    const uint32_t mode = af == c.script.props.end() ? 0 : wordOf(af->second);
    // A frame reports focus when the simulated focus lies within 4 of 50, that is 46 to 54;
    // autofocus, half press and full press set it to exactly 50.
    const uint32_t sharp = std::abs(c.focus - 50) <= 4 ? 1u : 0u;
    const SceneState scene = sceneOf(c);
    // The cases are tried in order: a scripted rectangle wins over a scripted frame count, and
    // both override the AF mode. A missing AF mode reads as 0 and falls into the quick-mode
    // branch.
    if (c.script.hasFocusRect) {
        info.pointNumber = 1;
        info.focusPoint[0] = {1, 1, sharp, c.script.focusRect, 0};
    } else if (c.script.focusFrames >= 0) {  // a scripted count: a grid of frames, as many as fit
        info.pointNumber = uint32_t(c.script.focusFrames);
        // At most 600 frames are filled, 30 per row on a 200-unit pitch. For example, frame 31
        // sits at (200, 200) with size 190 by 221. Frame 0 is the selected one, and every odd
        // frame reports 4 in its focus field.
        const int filled = std::min(c.script.focusFrames, 600);
        for (int i = 0; i < filled; ++i)
            info.focusPoint[i] = {1, i == 0 ? 1u : 0u, uint32_t(i % 2) * 4u,
                                  {(i % 30) * 200, (i / 30) * 200, 190, 190 + i}, 0};
    } else if (mode == 2) {  // face detection: one frame on the face
        info.pointNumber = 1;
        info.focusPoint[0] = {1, 1, sharp, faceRect(scene), 0};
    } else if (mode == 1) {  // live mode: one frame where the zoom points
        info.pointNumber = 1;
        info.focusPoint[0] = {1, 1, sharp, {scene.zoomPosition.x, scene.zoomPosition.y, 600, 400}, 0};
    } else {  // quick mode: nine points, the centre one selected
        info.pointNumber = 9;
        for (int i = 0; i < 9; ++i) {
            // Points sit on a 3 by 3 grid at quarters of the frame, each 300 square and shifted by
            // 150 to centre it. Columns give x 1350, 2850, 4350 and rows give y 850, 1850, 2850.
            // Point 4 therefore surrounds the frame centre (3000, 2000), and only it may report
            // focus.
            const int32_t x = kCoordinateWidth / 4 * (1 + i % 3) - 150;
            const int32_t y = kCoordinateHeight / 4 * (1 + i / 3) - 150;
            info.focusPoint[i] = {1, i == 4 ? 1u : 0u, i == 4 ? sharp : 0u, {x, y, 300, 300}, 0};
        }
    }
    // The struct was zeroed first, so unfilled points and padding come back as zero bytes.
    Bytes b(sizeof info);
    std::memcpy(b.data(), &info, sizeof info);
    return b;
}

bool accepts(const Property& p, int32_t v)
{
    // An accept list, when present, replaces the advertised list for deciding what a write may
    // set. With both lists empty, any value is accepted.
    const std::vector<int32_t>& allowed = !p.accept.empty() ? p.accept : p.list;
    return allowed.empty() || std::find(allowed.begin(), allowed.end(), v) != allowed.end();
}

bool isTextType(EdsDataType t)
{
    return t == kEdsDataType_String;
}

}  // namespace

SIM_EXPORT EdsError EdsInitializeSDK(void)
{
    // The script is loaded before the fault check, so scripted faults on this very call apply. The
    // worker starts only on success, and a later call leaves an already running worker alone.
    return call("EdsInitializeSDK", [](Simulator& s, std::string&) {
        s.loadScript();
        const EdsError f = s.fault("EdsInitializeSDK", 0, nullptr);
        if (f)
            return f;
        s.initialized = true;
        s.startWorker();
        return EDS_ERR_OK;
    });
}

SIM_EXPORT EdsError EdsTerminateSDK(void)
{
    const EdsError r = call("EdsTerminateSDK", [](Simulator& s, std::string& args) {
        s.initialized = false;
        // Sessions, handles and handlers are cleared before the objects are freed, so no event can
        // reach a stale handler.
        for (CameraState& c : s.cameras) {
            c.session = false;
            c.handle = nullptr;
            c.handlers = {};
        }
        // As a real library: every object still referenced is freed, so a reference kept
        // past this point answers the invalid-handle error. The count is logged.
        args = std::to_string(s.objects.size());
        s.freeAll();
        return EDS_ERR_OK;
    });
    // The worker is stopped only after call has released the mutex. stopWorker locks it itself and
    // joins a worker whose deliveries also lock it, so doing this inside the body would deadlock.
    Simulator::instance().stopWorker();
    return r;
}

SIM_EXPORT uint32_t EdsRetain(EdsBaseRef ref)
{
    // Returns the new count. 0 means an unknown reference and is logged as the invalid-handle
    // error.
    uint32_t refs = 0;
    call("EdsRetain", [&](Simulator& s, std::string& args) {
        args = hex(uint32_t(reinterpret_cast<uintptr_t>(ref)));
        refs = s.retain(ref);
        return refs ? EDS_ERR_OK : EDS_ERR_INVALID_HANDLE;
    });
    return refs;
}

SIM_EXPORT EdsError EdsRelease(EdsBaseRef ref)
{
    return call("EdsRelease", [&](Simulator& s, std::string& args) {
        args = hex(uint32_t(reinterpret_cast<uintptr_t>(ref)));
        return s.release(ref, s.cameras);
    });
}

SIM_EXPORT EdsError EdsGetCameraList(EdsCameraListRef* list)
{
    return call("EdsGetCameraList", [&](Simulator& s, std::string&) {
        if (!list)
            return EDS_ERR_INVALID_POINTER;
        if (!s.initialized)
            return EDS_ERR_INTERNAL_ERROR;
        if (const EdsError f = s.fault("EdsGetCameraList", 0, nullptr))
            return f;
        // Each call creates a new list object holding the indices of the cameras not marked gone
        // at that moment.
        auto o = std::make_unique<Object>();
        o->kind = Kind::CameraList;
        for (size_t i = 0; i < s.cameras.size(); ++i)
            if (!s.cameras[i].gone)
                o->children.push_back(int(i));
        *list = s.add(std::move(o));
        return EDS_ERR_OK;
    });
}

SIM_EXPORT EdsError EdsGetChildCount(EdsBaseRef ref, int32_t* count)
{
    return call("EdsGetChildCount", [&](Simulator& s, std::string&) {
        if (!count)
            return EDS_ERR_INVALID_POINTER;
        Object* o = s.find(ref);
        if (!o)
            return EDS_ERR_INVALID_HANDLE;
        if (const EdsError f = s.fault("EdsGetChildCount", 0, s.cameraOf(ref)))
            return f;
        // A camera's children are its storage volumes, counted from the script. A list counts its
        // cameras, and any other object answers 0.
        if (o->kind == Kind::CameraList)
            *count = int32_t(o->children.size());
        else if (o->kind == Kind::Camera)
            *count = s.cameraOf(ref)->script.volumes;
        else
            *count = 0;
        return EDS_ERR_OK;
    });
}

SIM_EXPORT EdsError EdsGetChildAtIndex(EdsBaseRef ref, int32_t index, EdsBaseRef* child)
{
    return call("EdsGetChildAtIndex", [&](Simulator& s, std::string& args) {
        args = std::to_string(index);
        if (!child)
            return EDS_ERR_INVALID_POINTER;
        Object* o = s.find(ref);
        if (!o)
            return EDS_ERR_INVALID_HANDLE;
        if (const EdsError f = s.fault("EdsGetChildAtIndex", 0, s.cameraOf(ref)))
            return f;
        if (o->kind == Kind::CameraList)
            return s.listedCamera(*o, index, s.cameras, child);
        if (o->kind == Kind::Camera) {
            // Each successful call adds a new volume object, so asking twice for index 0 yields
            // two separate references.
            if (index < 0 || index >= s.cameraOf(ref)->script.volumes)
                return EDS_ERR_INVALID_INDEX;
            *child = s.addVolume(o->camera);
            return EDS_ERR_OK;
        }
        return EDS_ERR_INVALID_INDEX;
    });
}

SIM_EXPORT EdsError EdsGetParent(EdsBaseRef ref, EdsBaseRef* parent)
{
    return call("EdsGetParent", [&](Simulator& s, std::string&) {
        if (!parent)
            return EDS_ERR_INVALID_POINTER;
        // Parents are never supported: a known reference gets not-supported, an unknown one gets
        // the invalid-handle error.
        return s.find(ref) ? EDS_ERR_NOT_SUPPORTED : EDS_ERR_INVALID_HANDLE;
    });
}

SIM_EXPORT EdsError EdsGetDeviceInfo(EdsCameraRef camera, EdsDeviceInfo* info)
{
    return call("EdsGetDeviceInfo", [&](Simulator& s, std::string&) {
        if (!info)
            return EDS_ERR_INVALID_POINTER;
        if (!s.find(camera, Kind::Camera))
            return EDS_ERR_INVALID_HANDLE;
        CameraState* c = s.cameraOf(camera);
        if (const EdsError f = s.fault("EdsGetDeviceInfo", 0, c))
            return f;
        // Needs no open session. The struct is zeroed and each string is copied at most size minus
        // one bytes, so both stay zero-terminated even when the script's text is longer.
        std::memset(info, 0, sizeof *info);
        std::strncpy(info->szPortName, c->script.port.c_str(), sizeof info->szPortName - 1);
        std::strncpy(info->szDeviceDescription, c->script.description.c_str(),
                     sizeof info->szDeviceDescription - 1);
        info->deviceSubType = c->script.subType;
        return EDS_ERR_OK;
    });
}

SIM_EXPORT EdsError EdsOpenSession(EdsCameraRef camera)
{
    return call("EdsOpenSession", [&](Simulator& s, std::string&) {
        // There is no gone check here, because fault returns the disconnect error first for a gone
        // camera. Opening an already open session succeeds again.
        if (!s.find(camera, Kind::Camera))
            return EDS_ERR_INVALID_HANDLE;
        CameraState* c = s.cameraOf(camera);
        if (const EdsError f = s.fault("EdsOpenSession", 0, c))
            return f;
        c->session = true;
        return EDS_ERR_OK;
    });
}

SIM_EXPORT EdsError EdsCloseSession(EdsCameraRef camera)
{
    return call("EdsCloseSession", [&](Simulator& s, std::string&) {
        EdsError e = EDS_ERR_OK;
        CameraState* c = sessionCamera(s, camera, &e);
        if (!c)
            return e;
        if (const EdsError f = s.fault("EdsCloseSession", 0, c))
            return f;
        c->session = false;
        return EDS_ERR_OK;
    });
}

template <typename Handler>
static EdsError setHandler(const char* name, EdsCameraRef camera, uint32_t event, uint32_t kind,
                           Handler handler, void* context)
{
    return call(name, [&](Simulator& s, std::string& args) {
        args = hex(event);
        if (!s.find(camera, Kind::Camera))
            return EDS_ERR_INVALID_HANDLE;
        // The event code's group bits (mask 0xFF00) must equal the All value passed for this
        // handler kind, so an event id of another kind is refused before fault counting. The event
        // id itself is not passed on when the handler is stored.
        if ((event & 0xFF00u) != kind)
            return EDS_ERR_INVALID_PARAMETER;
        CameraState* c = s.cameraOf(camera);
        if (const EdsError f = s.fault(name, 0, c))
            return f;
        c->handlers.set(handler, context);
        return EDS_ERR_OK;
    });
}

SIM_EXPORT EdsError EdsSetObjectEventHandler(EdsCameraRef camera, EdsObjectEvent event,
                                             EdsObjectEventHandler handler, void* context)
{
    return setHandler("EdsSetObjectEventHandler", camera, event, kEdsObjectEvent_All, handler,
                      context);
}

SIM_EXPORT EdsError EdsSetPropertyEventHandler(EdsCameraRef camera, EdsPropertyEvent event,
                                               EdsPropertyEventHandler handler, void* context)
{
    return setHandler("EdsSetPropertyEventHandler", camera, event, kEdsPropertyEvent_All, handler,
                      context);
}

SIM_EXPORT EdsError EdsSetCameraStateEventHandler(EdsCameraRef camera, EdsStateEvent event,
                                                  EdsStateEventHandler handler, void* context)
{
    return setHandler("EdsSetCameraStateEventHandler", camera, event, kEdsStateEvent_All, handler,
                      context);
}

SIM_EXPORT EdsError EdsSetCameraAddedHandler(EdsCameraAddedHandler, void*)
{
    // Registering this handler and EdsGetEvent only log themselves; events reach handlers from the
    // worker thread, not through EdsGetEvent.
    return call("EdsSetCameraAddedHandler", [](Simulator&, std::string&) { return EDS_ERR_OK; });
}

SIM_EXPORT EdsError EdsGetEvent(void)
{
    return call("EdsGetEvent", [](Simulator&, std::string&) { return EDS_ERR_OK; });
}

// Properties of a camera (with an open session) or of a live-view image.
static EdsError readProperty(Simulator& s, const char* name, EdsBaseRef ref, EdsPropertyID id,
                             EdsDataType* type, Bytes* value)
{
    // A live-view image reference is tried first and answers only once its metadata is marked
    // filled. Its fault lookup passes no camera, so the gone-camera check does not apply to it.
    if (Object* evf = s.find(ref, Kind::EvfImage)) {
        const EvfMeta& m = evf->meta;
        if (!m.filled)
            return EDS_ERR_PROPERTIES_UNAVAILABLE;
        if (const EdsError f = s.fault(name, id, nullptr))
            return f;
        const auto put = [&](const void* p, size_t n, EdsDataType t) {
            value->assign(static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
            *type = t;
            return EDS_ERR_OK;
        };
        // Each case copies its field with a fixed size and type: 8 bytes for a point, 16 for a
        // rect and 4 for the zoom word. The histogram takes whatever length it holds.
        switch (id) {
        case kEdsPropID_Evf_ZoomPosition: return put(&m.zoomPosition, 8, kEdsDataType_Point);
        case kEdsPropID_Evf_ZoomRect: return put(&m.zoomRect, 16, kEdsDataType_Rect);
        case kEdsPropID_Evf_ImagePosition: return put(&m.imagePosition, 8, kEdsDataType_Point);
        case kEdsPropID_Evf_CoordinateSystem: return put(&m.coordinateSystem, 8, kEdsDataType_Point);
        case kEdsPropID_Evf_Zoom: return put(&m.zoom, 4, kEdsDataType_UInt32);
        case kEdsPropID_Evf_Histogram:
            return put(m.histogram.data(), m.histogram.size(), kEdsDataType_ByteBlock);
        default: return EDS_ERR_PROPERTIES_UNAVAILABLE;
        }
    }
    EdsError e = EDS_ERR_OK;
    CameraState* c = sessionCamera(s, ref, &e);
    if (!c)
        return e;
    if (const EdsError f = s.fault(name, id, c))
        return f;
    const auto it = c->script.props.find(id);
    if (it == c->script.props.end())
        return EDS_ERR_PROPERTIES_UNAVAILABLE;
    *type = it->second.type;
    *value = id == kEdsPropID_FocusInfo ? focusInfo(*c) : it->second.data;
    return EDS_ERR_OK;
}

SIM_EXPORT EdsError EdsGetPropertySize(EdsBaseRef ref, EdsPropertyID id, int32_t, EdsDataType* type,
                                       uint32_t* size)
{
    return call("EdsGetPropertySize", [&](Simulator& s, std::string& args) {
        args = hex(id);
        if (!type || !size)
            return EDS_ERR_INVALID_POINTER;
        Bytes value;
        // The size comes from the same read as the data, so for focus info it is the size of the
        // generated struct, not of the stored bytes.
        const EdsError e = readProperty(s, "EdsGetPropertySize", ref, id, type, &value);
        if (!e)
            *size = uint32_t(value.size());
        return e;
    });
}

SIM_EXPORT EdsError EdsGetPropertyData(EdsBaseRef ref, EdsPropertyID id, int32_t, uint32_t size,
                                       void* data)
{
    return call("EdsGetPropertyData", [&](Simulator& s, std::string& args) {
        args = hex(id);
        if (!data)
            return EDS_ERR_INVALID_POINTER;
        EdsDataType type = 0;
        Bytes value;
        if (const EdsError e = readProperty(s, "EdsGetPropertyData", ref, id, &type, &value))
            return e;
        if (isTextType(type)) {  // a text is cut to the buffer, always with its zero
            // A zero size leaves no room for the terminator and would make size - 1 wrap around.
            if (size == 0)
                return EDS_ERR_INVALID_LENGTH;
            // For example, with a buffer of 8 and a 12-byte text, 7 bytes are copied and byte 7 is
            // set to zero.
            const size_t n = std::min<size_t>(size - 1, value.size());
            std::memcpy(data, value.data(), n);
            static_cast<char*>(data)[n] = 0;
            return EDS_ERR_OK;
        }
        // Other types need a buffer at least as large as the value; the tail of a larger buffer is
        // left as it was.
        if (size < value.size())
            return EDS_ERR_INVALID_LENGTH;
        std::memcpy(data, value.data(), value.size());
        return EDS_ERR_OK;
    });
}

SIM_EXPORT EdsError EdsSetPropertyData(EdsBaseRef ref, EdsPropertyID id, int32_t, uint32_t size,
                                       const void* data)
{
    return call("EdsSetPropertyData", [&](Simulator& s, std::string& args) {
        args = hex(id);
        if (!data)
            return EDS_ERR_INVALID_POINTER;
        // Only the first word, at most four bytes, is taken, both for the log and for the accept
        // check. A two-byte write leaves its upper half zero.
        int32_t first = 0;
        std::memcpy(&first, data, std::min<uint32_t>(4, size));
        args += " " + hex(uint32_t(first));
        EdsError e = EDS_ERR_OK;
        CameraState* c = sessionCamera(s, ref, &e);
        if (!c)
            return e;
        if (const EdsError f = s.fault("EdsSetPropertyData", id, c))
            return f;
        const auto it = c->script.props.find(id);
        if (it == c->script.props.end())
            return EDS_ERR_PROPERTIES_UNAVAILABLE;
        Property& p = it->second;
        if (p.readOnly)
            return EDS_ERR_NOT_SUPPORTED;
        Bytes value(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        // Text writes are padded with zeros to the stored length, which the text plus its
        // terminator must fit. Into 32 stored bytes, "Owner" becomes 5 bytes of text and 27 zeros,
        // while 32 bytes of text without a zero are refused.
        if (isTextType(p.type)) {
            const size_t len = strnlen(static_cast<const char*>(data), size);
            if (len + 1 > p.data.size())
                return EDS_ERR_INVALID_LENGTH;
            value.assign(p.data.size(), 0);
            std::memcpy(value.data(), data, len);
        } else if (size != p.data.size()) {
            return EDS_ERR_INVALID_LENGTH;
        } else if (size == 4 && !accepts(p, first)) {
            return s.script.refuseCode;
        }
        if (id == kEdsPropID_Evf_ZoomPosition) {
            EdsPoint pt;
            std::memcpy(&pt, data, 8);
            // The point is kept inside the coordinate system; for example, (7000, -5) is stored as
            // (6000, 0).
            pt.x = std::clamp(pt.x, 0, kCoordinateWidth);
            pt.y = std::clamp(pt.y, 0, kCoordinateHeight);
            std::memcpy(value.data(), &pt, 8);
        }
        // The new bytes are compared before they are stored, so rewriting the same bytes sends no
        // event. The change event is queued with no delay and delivered on the worker once the
        // mutex is free.
        const bool changed = value != p.data;
        p.data = std::move(value);
        if (changed && s.script.propertyEvents) {
            // The camera's index is its position in the cameras vector, which the delivery looks
            // up again later.
            const int cam = int(c - s.cameras.data());
            s.post(0, [cam, id] { deliverPropertyEvent(cam, kEdsPropertyEvent_PropertyChanged, id); });
        }
        return EDS_ERR_OK;
    });
}

SIM_EXPORT EdsError EdsGetPropertyDesc(EdsBaseRef ref, EdsPropertyID id, EdsPropertyDesc* desc)
{
    return call("EdsGetPropertyDesc", [&](Simulator& s, std::string& args) {
        args = hex(id);
        if (!desc)
            return EDS_ERR_INVALID_POINTER;
        EdsError e = EDS_ERR_OK;
        CameraState* c = sessionCamera(s, ref, &e);
        if (!c)
            return e;
        if (const EdsError f = s.fault("EdsGetPropertyDesc", id, c))
            return f;
        const auto it = c->script.props.find(id);
        if (it == c->script.props.end())
            return EDS_ERR_PROPERTIES_UNAVAILABLE;
        std::memset(desc, 0, sizeof *desc);
        const std::vector<int32_t>& list = it->second.list;
        // Access is 1 when writable and 0 otherwise. At most 128 advertised values are copied,
        // taken from list only, so the description need not match what the accept list lets a
        // write set.
        desc->access = it->second.readOnly ? 0 : 1;
        desc->numElements = int32_t(std::min<size_t>(list.size(), 128));
        std::copy_n(list.begin(), size_t(desc->numElements), desc->propDesc);
        return EDS_ERR_OK;
    });
}

SIM_EXPORT EdsError EdsSendCommand(EdsCameraRef camera, EdsCameraCommand command, int32_t param)
{
    return call("EdsSendCommand", [&](Simulator& s, std::string& args) {
        args = hex(command) + " " + hex(uint32_t(param));
        EdsError e = EDS_ERR_OK;
        CameraState* c = sessionCamera(s, camera, &e);
        if (!c)
            return e;
        if (const EdsError f = s.fault("EdsSendCommand", command, c))
            return f;
        const int cam = int(c - s.cameras.data());
        const CommandRequest r = edsobj::commandRequest(command, param);
        // edsobj::commandRequest reduces the command and its parameter to one action. Autofocus
        // actions only move the simulated focus, and picture actions queue the new-item event
        // through schedulePicture.
        switch (r.action) {
        case CommandRequest::Nothing:
        case CommandRequest::CancelAutofocus:  // the focus stays where the autofocus left it
            return EDS_ERR_OK;
        case CommandRequest::FullPress:
            // A full press focuses and takes a picture. A plain release takes a picture without
            // touching focus.
            c->focus = 50;
            schedulePicture(s, cam);
            return EDS_ERR_OK;
        case CommandRequest::Release:
            schedulePicture(s, cam);
            return EDS_ERR_OK;
        case CommandRequest::HalfPress:
        case CommandRequest::Autofocus:
            c->focus = 50;
            return EDS_ERR_OK;
        case CommandRequest::DriveLens: {
            // Lens step 1 moves focus by 1, step 2 by 3 and any other step by 10, clamped to
            // 0..100. From 48, a step-2 move farther gives 51; from 5, a step-3 move nearer gives
            // 0.
            const int amount = r.lensStep == 1 ? 1 : r.lensStep == 2 ? 3 : 10;
            c->focus = std::clamp(c->focus + (r.farther ? amount : -amount), 0, 100);
            return EDS_ERR_OK;
        }
        case CommandRequest::ClickWhiteBalance:
            // The click white balance command succeeds only while live view runs to the PC.
            return liveViewRunning(*c) ? EDS_ERR_OK : EDS_ERR_NOT_SUPPORTED;
        case CommandRequest::Invalid:
            return EDS_ERR_INVALID_PARAMETER;
        default:
            return EDS_ERR_NOT_SUPPORTED;
        }
    });
}

SIM_EXPORT EdsError EdsSendStatusCommand(EdsCameraRef camera, EdsCameraStatusCommand command,
                                         int32_t param)
{
    return call("EdsSendStatusCommand", [&](Simulator& s, std::string& args) {
        args = hex(command) + " " + hex(uint32_t(param));
        EdsError e = EDS_ERR_OK;
        CameraState* c = sessionCamera(s, camera, &e);
        if (!c)
            return e;
        if (const EdsError f = s.fault("EdsSendStatusCommand", command, c))
            return f;
        // Only UI lock and unlock are supported: lock sets the camera's locked flag and unlock
        // clears it.
        if (command != kEdsCameraStatusCommand_UILock && command != kEdsCameraStatusCommand_UIUnLock)
            return EDS_ERR_NOT_SUPPORTED;
        c->locked = command == kEdsCameraStatusCommand_UILock;
        return EDS_ERR_OK;
    });
}

SIM_EXPORT EdsError EdsSetCapacity(EdsCameraRef camera, EdsCapacity capacity)
{
    return call("EdsSetCapacity", [&](Simulator& s, std::string& args) {
        args = std::to_string(capacity.numberOfFreeClusters) + " " +
            std::to_string(capacity.bytesPerSector) + " " + std::to_string(capacity.reset);
        EdsError e = EDS_ERR_OK;
        CameraState* c = sessionCamera(s, camera, &e);
        if (!c)
            return e;
        // The capacity is only logged; the result comes from the scripted faults alone.
        return s.fault("EdsSetCapacity", 0, c);
    });
}

SIM_EXPORT EdsError EdsFormatVolume(EdsVolumeRef volume)
{
    return call("EdsFormatVolume", [&](Simulator& s, std::string&) {
        if (!s.find(volume, Kind::Volume))
            return EDS_ERR_INVALID_HANDLE;
        CameraState* c = s.cameraOf(volume);
        // A gone camera passes this test, so fault reports the disconnect error rather than
        // session-not-open. A successful format changes no state.
        if (!c->session && !c->gone)
            return EDS_ERR_SESSION_NOT_OPEN;
        return s.fault("EdsFormatVolume", 0, c);
    });
}
