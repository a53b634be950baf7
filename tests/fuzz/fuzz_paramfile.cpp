// Feeds arbitrary bytes to the reader of the camera parameter file ("<model>
// v3RemoteParamFile.dta": the stamp 48, then the 48-byte record) through the camera component
// on the simulated camera, bound through the real binding, as the shooting-parameter window
// loads it. A file that is no parameter file is refused before the camera is asked; any other
// is written to the camera, which keeps its shooting mode; and the file the writer then saves
// loads back without changing the camera.
#include "camera/binding/cameralibrary.h"
#include "camera/binding/camerrors.h"
#include "tests/fuzz/fuzzcamera.h"
#include "tests/fuzz/fuzzsupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace {

using namespace vimago;

constexpr const char* kScript = "[Simulator]\nCameras=1\nTransferDelay=0\nPropertyEvents=0\n"
                                "[Camera1]\nDescription=Canon EOS 1100D\nSubType=1\n";

// The connected camera, kept for the whole run (starting the library for every input would
// start its thread every time), and its properties as they were when it was connected.
struct Camera {
    std::unique_ptr<TCamRemote> cam;
    QString path;
    std::map<EdsPropertyID, std::vector<char>> properties;
};

Camera& camera()
{
    static Camera c;
    return c;
}

// Every property of the camera as the library gives it, by id (the ids lie below 0x600).
std::map<EdsPropertyID, std::vector<char>> cameraProperties(EdsCameraRef ref)
{
    std::map<EdsPropertyID, std::vector<char>> properties;
    for (EdsPropertyID id = 0; id < 0x600; ++id) {
        EdsDataType type = 0;
        uint32_t size = 0;
        if (eds().EdsGetPropertySize(ref, id, 0, &type, &size) != EDS_ERR_OK)
            continue;
        std::vector<char> value(size);
        if (eds().EdsGetPropertyData(ref, id, 0, size, value.data()) == EDS_ERR_OK)
            properties[id] = std::move(value);
    }
    return properties;
}

// What one input wrote does not reach the next: every property as it was at the connection.
void restoreProperties()
{
    const EdsCameraRef ref = camera().cam->Session().Camera();
    for (const auto& [id, value] : camera().properties)
        eds().EdsSetPropertyData(ref, id, 0, uint32_t(value.size()), value.data());
}

RemoteParametersType cameraRecord(TCamRemote& cam)
{
    RemoteParametersType p{};
    cam.GetRemoteParameters(p);
    return p;
}

bool same(const RemoteParametersType& a, const RemoteParametersType& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Loads the file; false when it is refused as no parameter file.
bool load(TCamRemote& cam, const QString& path)
{
    try {
        cam.LoadParametersFromFile(path);
        return true;
    } catch (const ECamException&) {
        return false;
    }
}

void loadAndSave(TCamRemote& cam, const QString& path, const QByteArray& input)
{
    const RemoteParametersType before = cameraRecord(cam);
    fuzz::clearCameraCalls();
    const bool stamped = input.size() >= 4
        && qFromLittleEndian<int32_t>(input.constData()) == RemoteParametersFileStamp;
    if (load(cam, path) != stamped)
        std::abort();
    if (!stamped && (!fuzz::cameraCalls().empty() || fileBytes(path) != input))
        std::abort();
    const RemoteParametersType loaded = cameraRecord(cam);
    if (loaded.ImageMode != before.ImageMode || (!stamped && !same(loaded, before)))
        std::abort();

    cam.SaveParametersToFile(path);
    const QByteArray saved = fileBytes(path);
    if (saved.size() != kRemoteParametersFileSize
        || qFromLittleEndian<int32_t>(saved.constData()) != RemoteParametersFileStamp
        || std::memcmp(saved.constData() + 4, &loaded, sizeof loaded) != 0)
        std::abort();
    if (!load(cam, path) || !same(cameraRecord(cam), loaded))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::ensureApplication<QCoreApplication>();
    fuzz::bindSimulatedCamera();
    fuzz::setCameraScript(kScript);
    Camera& c = camera();
    c.cam = fuzz::makeComponent();
    c.cam->OpenCameraEnumeration();
    const ConnectInfoType info = c.cam->Connect(CamModEOS, 0);
    RemoteCapabilitiesType caps{};
    c.cam->OpenRemoteMode(ReleaseModeOnlyToPC, ReleaseDataKingTakeBothThumbAndPic, caps, QString(),
                          false);
    c.path = RemoteParametersFilePath(fuzz::workFolder().path(), info.CameraModelName);
    c.properties = cameraProperties(c.cam->Session().Camera());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::QuietMessages quiet;
    restoreProperties();
    const QByteArray input = fuzz::bytesOf(data, size);
    const QString path = fuzz::writeInput(QFileInfo(camera().path).fileName(), input);
    if (!path.isEmpty())
        loadAndSave(*camera().cam, path, input);
    return 0;
}
