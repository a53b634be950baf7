// The camera benchmark's bare side: a libgphoto2 program that shoots as fast as libgphoto2
// lets a program.
#include "bench/gphoto2/gphoto2bench.h"

#include "picture/jpegcodec.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace gphoto2bench {

// The && chain stops at the first failing step, and the destructor frees only what was made. The
// port list must resolve kPort here, or no turn is tried.
bool Bare::start()
{
    context = gp_context_new();
    return gp_port_info_list_new(&ports) >= GP_OK && gp_port_info_list_load(ports) >= GP_OK
        && gp_port_info_list_lookup_path(ports, kPort) >= GP_OK
        && gp_abilities_list_new(&abilities) >= GP_OK
        && gp_abilities_list_load(abilities, context) >= GP_OK;
}

Bare::~Bare()
{
    if (abilities)
        gp_abilities_list_free(abilities);
    if (ports)
        gp_port_info_list_free(ports);
    if (context)
        gp_context_unref(context);
}

// A camera is made and initialised fresh for each turn. Setting "capturetarget" to "Internal RAM"
// keeps the shot on the camera, where download fetches and deletes it. On any failed step the
// camera is released and null returned, while the widget is freed either way.
Camera* Bare::open()
{
    Camera* camera = nullptr;
    gp_camera_new(&camera);
    CameraAbilities a{};
    GPPortInfo info;
    const int m = gp_abilities_list_lookup_model(abilities, kModel);
    const int p = gp_port_info_list_lookup_path(ports, kPort);
    CameraWidget* target = nullptr;
    const bool ok = m >= GP_OK && p >= GP_OK
        && gp_abilities_list_get_abilities(abilities, m, &a) >= GP_OK
        && gp_camera_set_abilities(camera, a) >= GP_OK
        && gp_port_info_list_get_info(ports, p, &info) >= GP_OK
        && gp_camera_set_port_info(camera, info) >= GP_OK && gp_camera_init(camera, context) >= GP_OK
        && gp_camera_get_single_config(camera, "capturetarget", &target, context) >= GP_OK
        && gp_widget_set_value(target, "Internal RAM") >= GP_OK
        && gp_camera_set_single_config(camera, "capturetarget", target, context) >= GP_OK;
    if (target)
        gp_widget_free(target);
    if (!ok) {
        gp_camera_unref(camera);
        return nullptr;
    }
    return camera;
}

void Bare::close(Camera* camera)
{
    gp_camera_exit(camera, context);
    gp_camera_unref(camera);
}

bool Bare::release(Camera* camera, CameraFilePath* path)
{
    if (gp_camera_trigger_capture(camera, context) < GP_OK)
        return false;
    bool held = false;
    // The first wait blocks for up to 1000 ms. After any event other than a timeout, the next wait
    // is 0 ms, to take events libgphoto2 already holds. With 240 waits, a silent camera returns
    // false after about 240 s.
    for (int waits = 0; waits < 240; ++waits) {
        CameraEventType type = GP_EVENT_UNKNOWN;
        void* data = nullptr;
        if (gp_camera_wait_for_event(camera, held ? 0 : 1000, &type, &data, context) < GP_OK)
            return false;
        const bool added = type == GP_EVENT_FILE_ADDED && data;
        // The path is copied out before the event's data is freed.
        if (added)
            *path = *static_cast<CameraFilePath*>(data);
        std::free(data);
        if (added)
            return true;
        held = type != GP_EVENT_TIMEOUT;
    }
    return false;
}

bool Bare::download(Camera* camera, const CameraFilePath& path, const char* name)
{
    const int fd = ::open(workFile(name).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    CameraFile* file = nullptr;
    // Until a CameraFile owns the descriptor, a failure must close it here.
    if (gp_file_new_from_fd(&file, fd) < GP_OK) {
        ::close(fd);
        return false;
    }
    // On the disk before the camera's copy goes, as the library has it: a picture is deleted
    // on the camera only once it is safe.
    const bool ok =
        gp_camera_file_get(camera, path.folder, path.name, GP_FILE_TYPE_NORMAL, file, context) >= GP_OK
        && ::fsync(fd) == 0;
    gp_file_unref(file);  // closes the file
    // The delete is tried only after both the download and the fsync succeeded.
    return ok && gp_camera_file_delete(camera, path.folder, path.name, context) >= GP_OK;
}

// Set by main before any turn runs.
Bare* g_bare = nullptr;

QString bareTurn()
{
    Camera* camera = g_bare->open();
    if (!camera)
        return QStringLiteral("the bare program did not open the virtual camera");
    QString why;
    CameraFilePath path{};
    bool released = g_bare->release(camera, &path);
    // Started after the first release, so firstDownload times the download alone.
    auto start = Clock::now();
    if (!released || !g_bare->download(camera, path, "G7bare.jpg")) {
        why = QStringLiteral("the bare program's first download failed");
    } else {
        g_bareTimes.firstDownload.push_back(msSince(start));
        // This start comes before the second release, so releaseToFile covers the release, the
        // wait for its event and the download, while download counts from when the picture's event
        // came.
        start = Clock::now();
        released = g_bare->release(camera, &path);
        const auto picture = Clock::now();
        if (!released || !g_bare->download(camera, path, "G7bare.jpg")) {
            why = QStringLiteral("the bare program's shot failed");
        } else {
            const double toFile = msSince(start);
            g_bareTimes.releaseToFile.push_back(toFile);
            g_bareTimes.download.push_back(msSince(picture));
            // the decode the capture program gives a camera's photo
            const auto decodeStart = Clock::now();
            const QImage photo = decodeJpegFile(QFile::decodeName(workFile("G7bare.jpg")));
            const double decode = msSince(decodeStart);
            if (photo.isNull())
                why = QStringLiteral("the bare program's picture did not decode");
            // The decode time is kept even when the picture did not decode. releaseToDecoded adds
            // it to the release-to-file time, for example 300 + 150 = 450 ms, which main sets
            // against the window's click-to-photo time with the 600 ms pause added.
            g_bareTimes.decode.push_back(decode);
            g_bareTimes.releaseToDecoded.push_back(toFile + decode);
        }
    }
    // The camera is closed on every path, so the next side can open its own session.
    g_bare->close(camera);
    return why;
}

}  // namespace gphoto2bench
