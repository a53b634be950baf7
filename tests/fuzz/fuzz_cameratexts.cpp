// Feeds arbitrary bytes to the simulated camera library as its script ("simcamera.ini": the
// cameras' descriptions, owner names, body numbers, any property's words and data type, faults)
// and reads the camera's texts back through the real binding and the camera component, as the
// remote-control window does: the camera list, the connection's model and owner name, the body
// number, and the owner name written back. Each text is the library's field up to its zero and
// never past the field, within the binding's limits, and the parameter and probe cache files
// named after the model stay single files of their folder.
#include "camera/binding/camerrors.h"
#include "camera/session/probecache.h"
#include "platform/codepage.h"
#include "tests/fuzz/fuzzcamera.h"
#include "tests/fuzz/fuzzsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace {

using namespace vimago;

constexpr size_t kDescriptionField = sizeof(EdsDeviceInfo::szDeviceDescription);
constexpr uint32_t kOwnerField = 256;   // what the binding gives the library for the owner name
constexpr uint32_t kBodyIDField = 2001;  // and for the body number
constexpr qsizetype kModelNameLimit = 255;
constexpr qsizetype kBodyIDLimit = 255;
constexpr int kCamerasRead = 4;

// A broken rule is reported with its line, then ends the run.
#define require(holds)                                                                   \
    do {                                                                                 \
        if (!(holds)) {                                                                  \
            std::fprintf(stderr, "fuzz_cameratexts.cpp:%d: %s\n", __LINE__, #holds);     \
            std::abort();                                                                \
        }                                                                                \
    } while (false)

// What a text field of `capacity` bytes says, as the camera code reads a library's fields. Bytes
// that are UTF-8 throughout read back exactly.
QString fieldText(const char* data, size_t capacity)
{
    const QString text = decodeTextField(data, capacity);
    const QByteArray bytes(data, qsizetype(strnlen(data, capacity)));
    require(!text.contains(QChar(0)) && text.size() <= qsizetype(capacity));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString whole = utf8.decode(bytes);
    require(utf8.hasError() || text == whole);
    return text;
}

// A property's text as the library hands it to a buffer of `capacity` bytes, read directly;
// nothing when the library refuses.
std::optional<QString> propertyText(EdsCameraRef camera, EdsPropertyID id, uint32_t capacity)
{
    std::vector<char> buffer(capacity, '\0');
    if (eds().EdsGetPropertyData(camera, id, 0, capacity, buffer.data()) != EDS_ERR_OK)
        return std::nullopt;
    return fieldText(buffer.data(), capacity);
}

bool plainAscii(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    return true;
}

// A file named after the camera stays one file of the folder, with a name the file system takes.
void singleFileOf(const QString& folder, const QString& path)
{
    const QFileInfo info(path);
    require(QDir::cleanPath(info.absolutePath()) == QDir::cleanPath(folder));
    const QString name = info.fileName();
    require(!name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String("..")
            && QFile::encodeName(name).size() <= 255);
}

void readCamera(TCamRemote& cam, int number, const QString& listed)
{
    ConnectInfoType info;
    try {
        info = cam.Connect(CamModEOS, number);
    } catch (const ECamException&) {
        require(cam.CameraMode() == CamModNone);  // a failed connection leaves no camera
        return;
    }
    const EdsCameraRef camera = cam.Session().Camera();
    require(info.CameraModelName == listed.left(kModelNameLimit));
    if (const auto owner = propertyText(camera, kEdsPropID_OwnerName, kOwnerField))
        require(info.OwnerName == *owner);
    require(!info.OwnerName.contains(QChar(0)) && info.OwnerName.size() <= qsizetype(kOwnerField));

    const QString folder = fuzz::workFolder().filePath(QStringLiteral("files"));
    singleFileOf(folder, RemoteParametersFilePath(folder, info.CameraModelName));
    singleFileOf(folder, ProbeCachePath(folder, info.CameraModelName, RemoteFormatShootingModeManual));

    try {
        const QString body = cam.GetBodyID();
        require(!body.contains(QChar(0)) && body.size() <= kBodyIDLimit);
        // The camera may be gone by now (a scripted disconnection): then there is nothing to compare.
        if (const auto raw = propertyText(camera, kEdsPropID_BodyIDEx, kBodyIDField))
            require(body == raw->left(kBodyIDLimit));
    } catch (const ECamException&) {
    }

    // The owner name the window shows, written back as the operator may leave it.
    bool written = false;
    try {
        cam.SetOwnerName(info.OwnerName);
        written = true;
    } catch (const ECamException&) {
    }
    require(!written || info.OwnerName.size() <= 31);
    cam.Disconnect();
    if (written && plainAscii(info.OwnerName)) {
        try {
            require(cam.Connect(CamModEOS, number).OwnerName == info.OwnerName);
        } catch (const ECamException&) {
        }
        cam.Disconnect();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::ensureApplication<QCoreApplication>();
    fuzz::bindSimulatedCamera();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::QuietMessages quiet;
    fuzz::setCameraScript(fuzz::bytesOf(data, size));
    const std::unique_ptr<TCamRemote> cam = fuzz::makeComponent();
    try {
        const QStringList names = cam->OpenCameraEnumeration().EOSCameras;
        require(qsizetype(cameraLibrary().CameraReferenceCount()) == names.size());
        for (qsizetype i = 0; i < names.size(); ++i) {
            EdsDeviceInfo raw{};
            if (eds().EdsGetDeviceInfo(cameraLibrary().CameraReference(size_t(i)), &raw) == EDS_ERR_OK)
                require(names[i] == fieldText(raw.szDeviceDescription, kDescriptionField));
            require(!names[i].contains(QChar(0)) && names[i].size() <= qsizetype(kDescriptionField));
        }
        for (int i = 0; i < names.size() && i < kCamerasRead; ++i)
            readCamera(*cam, i, names[i]);
    } catch (const ECamException&) {
        // The library refused to start or to list its cameras: the program says so.
    }
    fuzz::stopComponent(*cam);
    return 0;
}
