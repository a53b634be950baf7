// The simulator's script: "simcamera.ini" in the program folder, or the file named by the
// environment variable VIMAGO_SIMCAMERA. Without a file one newer body with default values is
// simulated.
#include "camera/simulator/simcore.h"

#include "platform/inifile.h"
#include "platform/programfolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace sim {

namespace {

// Four bytes in machine byte order.
Bytes word(uint32_t v)
{
    Bytes b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}

// Values packed as consecutive 32-bit words; an empty vector gives empty Bytes and skips the copy.
Bytes words(const std::vector<int32_t>& v)
{
    Bytes b(v.size() * 4);
    if (!v.empty())
        std::memcpy(b.data(), v.data(), b.size());
    return b;
}

// At least size bytes and always a zero byte after the text: "Studio" with 32 gives 32 bytes; text
// of 32 or more characters grows the buffer to its length plus one.
Bytes text(const std::string& s, size_t size)
{
    Bytes b(std::max(size, s.size() + 1), 0);
    std::memcpy(b.data(), s.data(), s.size());
    return b;
}

// A writable property with a four-byte value, an optional described list and no accepted set.
Property prop(uint32_t value, std::vector<int32_t> list = {}, EdsDataType type = kEdsDataType_UInt32)
{
    Property p;
    p.type = type;
    p.data = word(value);
    p.list = std::move(list);
    return p;
}

// Codes in thirds of a stop from `first` to `last`.
std::vector<int32_t> thirds(int first, int last)
{
    std::vector<int32_t> v;
    for (int c = first; c <= last;) {
        v.push_back(c);
        // Steps of 3, 2, 3 split each block of 8 into thirds: 0x48 (remainder 0) goes to 0x4B,
        // then 0x4D, then 0x50; a code with any other remainder steps by 3.
        const int step = (c % 8 == 0) ? 3 : ((c % 8 == 3) ? 2 : 3);
        c += step;
    }
    return v;
}

// Property defaults for one body; a nonzero subType counts as newer. readCamera calls this after
// reading SubType, so the file's entries override these.
void defaultProperties(CameraScript& cam)
{
    auto& p = cam.props;
    const bool newer = cam.subType != 0;
    p[kEdsPropID_OwnerName] = Property{kEdsDataType_String, text("Studio", 32), {}, {}, false};
    EdsTime t{2026, 1, 1, 12, 0, 0, 0};
    // The time is stored as the raw bytes of the EdsTime copied in on the next line.
    p[kEdsPropID_DateTime] = Property{kEdsDataType_Time, Bytes(sizeof t), {}, {}, false};
    std::memcpy(p[kEdsPropID_DateTime].data.data(), &t, sizeof t);
    p[kEdsPropID_BatteryLevel] = prop(80);
    p[kEdsPropID_BatteryLevel].readOnly = true;
    p[kEdsPropID_SaveTo] = prop(kEdsSaveTo_Camera);
    // SaveTo describes no list; only these three values are accepted by a write.
    p[kEdsPropID_SaveTo].accept = {1, 2, 3};
    p[kEdsPropID_BodyIDEx] = Property{kEdsDataType_String, text("0123456789", 32), {}, {}, true};
    if (newer) {
        p[kEdsPropID_ImageQuality] = prop(0x0013FF0F, {0x0013FF0F, 0x0012FF0F, 0x0113FF0F,
                                                       0x0112FF0F, 0x0213FF0F, 0x0212FF0F,
                                                       0x00640F0F, 0x00640013});
    } else {
        // An older body describes no list: the prober finds the codes by writing them.
        p[kEdsPropID_ImageQuality] = prop(0x00130000);
        // Without a list, the accepted set is the only record of valid codes for this older body.
        p[kEdsPropID_ImageQuality].accept = {0x00130000, 0x00120000, 0x01130000, 0x01120000,
                                             0x02130000, 0x02120000, 0x00240000, 0x00240013};
        p[kEdsPropID_PhotoEffect] = prop(0);
        p[kEdsPropID_PhotoEffect].accept = {0, 5};
    }
    p[kEdsPropID_WhiteBalance] = prop(0, {}, kEdsDataType_Int32);
    p[kEdsPropID_WhiteBalance].accept = {0, 1, 2, 3, 4, 5, 6, 8, 9};
    p[kEdsPropID_ColorTemperature] = prop(5200);
    p[kEdsPropID_WhiteBalanceShift] =
        Property{kEdsDataType_Int32_Array, words({0, 0}), {}, {}, false};
    p[kEdsPropID_ColorSpace] = prop(1);
    p[kEdsPropID_ColorSpace].accept = {1, 2};
    p[kEdsPropID_PictureStyle] = prop(0x81);
    p[kEdsPropID_PictureStyle].accept = {0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87,
                                         0x21, 0x22, 0x23};
    p[kEdsPropID_PictureStyleDesc] = Property{
        kEdsDataType_PictureStyleDesc, words({0, 3, 0, 0, -1, -1, 0, 0}), {}, {}, false};
    p[kEdsPropID_AEMode] = prop(3, {0, 1, 2, 3, 9, 12, 15});
    p[kEdsPropID_AEMode].readOnly = true;  // set by the mode dial
    p[kEdsPropID_DriveMode] = prop(0, {0, 1, 0x10, 0x11});
    // The ISO list begins with 0 followed by the thirds from 0x48 to 0x68.
    p[kEdsPropID_ISOSpeed] = prop(0x48, [] {
        std::vector<int32_t> v{0};
        for (int32_t c : thirds(0x48, 0x68))
            v.push_back(c);
        return v;
    }());
    p[kEdsPropID_MeteringMode] = prop(3, {3, 4, 1, 5});
    p[kEdsPropID_AFMode] = prop(0);
    p[kEdsPropID_AFMode].accept = {0, 1, 2};
    p[kEdsPropID_Av] = prop(0x38, thirds(0x28, 0x58));
    p[kEdsPropID_Tv] = prop(0x70, thirds(0x10, 0xA0));
    p[kEdsPropID_ExposureCompensation] =
        prop(0, {0x10, 0x0D, 0x0B, 0x08, 0x05, 0x03, 0x00, 0xFD, 0xFB, 0xF8, 0xF5, 0xF3, 0xF0});
    p[kEdsPropID_AvailableShots] = prop(500);
    p[kEdsPropID_AvailableShots].readOnly = true;
    if (newer) {
        // Read-only, zero-filled bytes the size of EdsFocusInfo.
        p[kEdsPropID_FocusInfo] = Property{kEdsDataType_FocusInfo, Bytes(sizeof(EdsFocusInfo)), {}, {}, true};
        p[kEdsPropID_Evf_OutputDevice] = prop(0);
        p[kEdsPropID_Evf_OutputDevice].accept = {0, 1, 2, 3};
        p[kEdsPropID_Evf_Mode] = prop(0);
        p[kEdsPropID_Evf_Mode].accept = {0, 1};
        p[kEdsPropID_Evf_WhiteBalance] = prop(0, {}, kEdsDataType_Int32);
        p[kEdsPropID_Evf_DepthOfFieldPreview] = prop(0);
        p[kEdsPropID_Evf_DepthOfFieldPreview].accept = {0, 1};
        p[kEdsPropID_Evf_Zoom] = prop(1);
        p[kEdsPropID_Evf_Zoom].accept = {1, 5, 10};
        p[kEdsPropID_Evf_ZoomPosition] = Property{kEdsDataType_Point, words({2400, 1600}), {}, {}, false};
        p[kEdsPropID_Evf_AFMode] = prop(0);
        p[kEdsPropID_Evf_AFMode].accept = {0, 1, 2};
    }
}

// Optional leading minus, then decimal or case-insensitive 0x hex: "-0x10" gives -16; on failure
// out is left unchanged.
bool parseNumber(const QString& s, int64_t* out)
{
    QString t = s.trimmed();
    bool negative = t.startsWith(QLatin1Char('-'));
    if (negative)
        t = t.mid(1).trimmed();
    bool ok = false;
    const qulonglong v = t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
        ? t.mid(2).toULongLong(&ok, 16)
        : t.toULongLong(&ok, 10);
    if (!ok)
        return false;
    *out = negative ? -int64_t(v) : int64_t(v);
    return true;
}

// Comma-separated numbers, unparseable pieces skipped, each cut to 32 bits: "0xFFFFFFFF" becomes
// -1.
std::vector<int32_t> parseList(const QString& s)
{
    std::vector<int32_t> v;
    for (const QString& part : s.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        int64_t n = 0;
        if (parseNumber(part, &n))
            v.push_back(int32_t(uint32_t(n)));
    }
    return v;
}

// The fallback is used when the key is missing or not a number; larger values are truncated to
// int.
int intValue(const vimago::IniDocument& ini, const char* section, const char* key, int fallback)
{
    const auto v = ini.value(QLatin1String(section), QLatin1String(key));
    int64_t n = 0;
    return v && parseNumber(*v, &n) ? int(n) : fallback;
}

std::string stdText(const QString& s)
{
    return s.toUtf8().toStdString();
}

// "Prop.0x405", "List.0x405", "Accept.0x405": the property id after the dot.
bool keyTarget(const QString& key, const QString& prefix, uint32_t* id)
{
    // The prefix match ignores case, so "prop.0x405" gives id 0x405; "Prop.abc" is rejected.
    if (!key.startsWith(prefix + QLatin1Char('.'), Qt::CaseInsensitive))
        return false;
    int64_t n = 0;
    if (!parseNumber(key.mid(prefix.size() + 1), &n))
        return false;
    *id = uint32_t(n);
    return true;
}

// Order matters: SubType first because the defaults depend on it, then named keys, then per-id
// keys, then ReadOnly and Writable so they also reach properties created by Prop keys.
void readCamera(const vimago::IniDocument& ini, const QString& section, CameraScript& cam)
{
    const auto get = [&](const char* key) { return ini.value(section, QLatin1String(key)); };
    if (auto v = get("SubType")) {
        int64_t n = 0;
        if (parseNumber(*v, &n))
            cam.subType = uint32_t(n);
    }
    defaultProperties(cam);
    if (auto v = get("Description"))
        cam.description = stdText(*v);
    if (auto v = get("Port"))
        cam.port = stdText(*v);
    // toInt gives 0 for unreadable text, so a bad Volumes value means no volumes.
    if (auto v = get("Volumes"))
        cam.volumes = std::max(0, v->toInt());
    if (auto v = get("FocusFrames"); v && !parseList(*v).empty())
        cam.focusFrames = std::max(0, parseList(*v)[0]);
    // Needs exactly four numbers: x, y, width, height.
    if (auto v = get("FocusRect"); v && parseList(*v).size() == 4) {
        const std::vector<int32_t> r = parseList(*v);
        cam.focusRect = {r[0], r[1], r[2], r[3]};
        cam.hasFocusRect = true;
    }
    if (auto v = get("Owner"))
        cam.props[kEdsPropID_OwnerName].data = text(stdText(*v), 32);
    if (auto v = get("BodyID"))
        cam.props[kEdsPropID_BodyIDEx].data = text(stdText(*v), 32);
    if (auto v = get("Battery"); v && !parseList(*v).empty())
        cam.props[kEdsPropID_BatteryLevel].data = word(uint32_t(parseList(*v)[0]));
    if (auto v = get("Shots"); v && !parseList(*v).empty())
        cam.props[kEdsPropID_AvailableShots].data = word(uint32_t(parseList(*v)[0]));
    for (const auto& [key, value] : ini.entries(section)) {
        uint32_t id = 0;
        if (keyTarget(key, QStringLiteral("Prop"), &id)) {
            // "none" removes a property, including a default one.
            if (value.trimmed().compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) {
                cam.props.erase(id);
                continue;
            }
            Property& p = cam.props[id];
            // Only a property without a value is set to UInt32; one that already has a value keeps
            // its type and just gets new bytes.
            if (p.data.empty())
                p.type = kEdsDataType_UInt32;
            p.data = words(parseList(value));
        } else if (keyTarget(key, QStringLiteral("List"), &id)) {
            cam.props[id].list = parseList(value);
        } else if (keyTarget(key, QStringLiteral("Accept"), &id)) {
            cam.props[id].accept = parseList(value);
        } else if (keyTarget(key, QStringLiteral("Type"), &id)) {
            int64_t n = 0;
            if (parseNumber(value, &n))
                cam.props[id].type = EdsDataType(n);
        }
    }
    // ReadOnly and Writable only touch existing properties; Writable runs second, so an id in both
    // ends up writable.
    if (auto v = get("ReadOnly"))
        for (int32_t id : parseList(*v))
            if (cam.props.count(uint32_t(id)))
                cam.props[uint32_t(id)].readOnly = true;
    if (auto v = get("Writable"))
        for (int32_t id : parseList(*v))
            if (cam.props.count(uint32_t(id)))
                cam.props[uint32_t(id)].readOnly = false;
    // A property given only a list or an accepted set has no value yet: drop such slips.
    for (auto it = cam.props.begin(); it != cam.props.end();)
        it = it->second.data.empty() ? cam.props.erase(it) : std::next(it);
}

// Key "Call" or "Call.target", value "code,count,skip,forMs": key X.0x405 with value 0x81,2,1
// fails target 0x405 with 0x81 twice after one matching call is let through. A missing code means
// busy; negative forMs becomes 0.
Fault readFault(const QString& key, const QString& value)
{
    Fault f;
    const int dot = key.indexOf(QLatin1Char('.'));
    f.call = stdText(dot < 0 ? key : key.left(dot));
    int64_t n = 0;
    if (dot >= 0 && parseNumber(key.mid(dot + 1), &n)) {
        f.anyTarget = false;
        f.target = uint32_t(n);
    }
    const std::vector<int32_t> v = parseList(value);
    f.code = v.size() > 0 ? uint32_t(v[0]) : EDS_ERR_DEVICE_BUSY;
    f.count = v.size() > 1 ? v[1] : 1;
    f.skip = v.size() > 2 ? v[2] : 0;
    f.forMs = v.size() > 3 ? std::max(0, v[3]) : 0;
    return f;
}

QString scriptPath()
{
    // The environment variable wins; a relative value is resolved against the working directory.
    const QByteArray env = qgetenv("VIMAGO_SIMCAMERA");
    if (!env.isEmpty())
        return QFileInfo(QString::fromLocal8Bit(env)).absoluteFilePath();
    return QDir(vimago::programFolder()).absoluteFilePath(QStringLiteral("simcamera.ini"));
}

// Falls back to a rendered 1200 by 800 still when the path is empty, cannot be opened, or the file
// is empty.
std::shared_ptr<const Bytes> readPicture(const QString& path)
{
    QFile f(path);
    if (!path.isEmpty() && f.open(QIODevice::ReadOnly)) {
        const QByteArray all = f.readAll();
        if (!all.isEmpty())
            return std::make_shared<const Bytes>(all.begin(), all.end());
    }
    return std::make_shared<const Bytes>(renderStill(1200, 800));
}

}  // namespace

void Simulator::loadScript()
{
    const QString path = scriptPath();
    const QFileInfo info(path);
    // Modification time XORed with size, 0 for a missing file; equal path and stamp count as the
    // same script.
    const long long stamp = info.exists() ? info.lastModified().toMSecsSinceEpoch() ^ info.size() : 0;
    // An unchanged script keeps every camera's state and only marks them present again.
    if (scriptLoaded && script.path == stdText(path) && scriptStamp == stamp) {
        for (CameraState& c : cameras)
            c.gone = false;  // plugged in again
        return;
    }

    Script s;
    s.path = stdText(path);
    const vimago::IniDocument ini = vimago::IniDocument::load(path);
    const char* const kMain = "Simulator";
    // Between 0 and 16 cameras, 1 by default.
    const int count = std::clamp(intValue(ini, kMain, "Cameras", 1), 0, 16);
    for (int i = 1; i <= count; ++i) {
        CameraScript cam;
        readCamera(ini, QStringLiteral("Camera%1").arg(i), cam);
        s.cameras.push_back(std::move(cam));
    }
    const QString picture = ini.value(QLatin1String(kMain), QLatin1String("Picture"))
                                .value_or(QStringLiteral("SimPhoto.jpg"));
    // A relative picture name is resolved against the script's folder; an absolute one stays as
    // given.
    s.picture = stdText(QFileInfo(path).dir().absoluteFilePath(picture));
    s.transferDelayMs = std::max(0, intValue(ini, kMain, "TransferDelay", s.transferDelayMs));
    s.downloadChunk = std::max(1, intValue(ini, kMain, "DownloadChunk", s.downloadChunk));
    s.downloadDelayMs = std::max(0, intValue(ini, kMain, "DownloadDelay", 0));
    s.lastProgress = std::clamp(intValue(ini, kMain, "LastProgress", 100), 0, 100);
    s.refuseCode = uint32_t(intValue(ini, kMain, "RefuseCode", int(s.refuseCode)));
    s.propertyEvents = intValue(ini, kMain, "PropertyEvents", 1) != 0;
    // Clamped to 16..4096, then rounded down to a multiple of 16: 770 becomes 768.
    s.evfWidth = std::clamp(intValue(ini, kMain, "LiveViewWidth", s.evfWidth), 16, 4096) & ~15;
    s.evfHeight = std::clamp(intValue(ini, kMain, "LiveViewHeight", s.evfHeight), 16, 4096) & ~15;
    if (auto v = ini.value(QLatin1String(kMain), QLatin1String("LiveViewSequence")))
        for (int32_t c : parseList(*v))
            s.evfSequence.push_back(uint32_t(c));
    if (auto v = ini.value(QLatin1String(kMain), QLatin1String("Disconnect"))) {
        const QStringList parts = v->split(QLatin1Char(','));
        s.disconnectCall = stdText(parts.value(0).trimmed());
        // "Call,3" sets the call and 3; with no number the value is 1, while unreadable text gives
        // 0.
        s.disconnectAt = parts.size() > 1 ? parts[1].trimmed().toInt() : 1;
    }
    for (const auto& [key, value] : ini.entries(QStringLiteral("Faults")))
        s.faults.push_back(readFault(key.trimmed(), value));

    script = std::move(s);
    scriptStamp = stamp;
    scriptLoaded = true;
    // Read after the assignment because the path comes from the new script.
    pictureBytes = readPicture(QString::fromStdString(script.picture));
    // A new script is a new set of cameras: references to the old ones become stale.
    for (auto it = objects.begin(); it != objects.end();) {
        // Objects tied to a camera and camera lists are dropped, with any open file closed; all
        // other objects stay.
        if (it->second->camera >= 0 || it->second->kind == Kind::CameraList) {
            if (it->second->file)
                std::fclose(it->second->file);
            it = objects.erase(it);
        } else {
            ++it;
        }
    }
    // Each camera starts with fresh state, and the call counters start again from zero.
    cameras.clear();
    for (const CameraScript& c : script.cameras) {
        CameraState st;
        st.script = c;
        cameras.push_back(std::move(st));
    }
    callCounts.clear();
}

}  // namespace sim
