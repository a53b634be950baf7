/*
 * Sets up the simulated camera library for the fuzzers. Once per process it points the program
 * home at the work folder, links both library files there, loads them and holds an extra
 * reference. After that, the simulator is steered through control functions looked up by symbol:
 * writing its script and resetting it, and reading or clearing its call log. makeComponent builds
 * a component whose waits return at once.
 */
#include "tests/fuzz/fuzzcamera.h"

#include "camera/binding/cameralibrary.h"
#include "tests/camera/simcalllog.h"
#include "tests/fuzz/fuzzsupport.h"

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <dlfcn.h>

namespace vimago::fuzz {

namespace {

template <typename F>
F* control(const char* name)
{
    // A symbol the bound library lacks aborts the run instead of calling through null.
    F* f = reinterpret_cast<F*>(cameraLibrarySymbol(name));
    if (!f)
        std::abort();
    return f;
}

void link(const char* target, const char* name)
{
    const QString path = workFolder().filePath(QString::fromLatin1(name));
    // QFile::link does not replace an existing file, so the old link goes first.
    QFile::remove(path);
    if (!QFile::link(QString::fromLocal8Bit(target), path))
        std::abort();
}

}  // namespace

void bindSimulatedCamera()
{
    // A later call returns at once, leaving links and library as the first call set them.
    static bool bound = false;
    if (bound)
        return;
    if (!workFolder().isValid())
        std::abort();
    qputenv("VIMAGO_HOME", QFile::encodeName(workFolder().path()));
    qunsetenv("VIMAGO_SIMCAMERA");
    link(VIMAGO_FUZZ_EDSDK, kEdsdkFileName);
    link(VIMAGO_FUZZ_EDSIMAGE, kEdsImageFileName);
    QFile::copy(QStringLiteral(VIMAGO_FUZZ_PICTURE), workFolder().filePath(QStringLiteral("SimPhoto.jpg")));
    LoadCameraLibrary();
    // A reference of our own: unbinding at exit leaves the library mapped.
    if (!dlopen(VIMAGO_FUZZ_EDSDK, RTLD_NOW | RTLD_LOCAL))
        std::abort();
    bound = true;
}

void setCameraScript(const QByteArray& script)
{
    if (writeInput(QStringLiteral("simcamera.ini"), script).isEmpty())
        std::abort();
    resetSimulatedCamera();
}

void resetSimulatedCamera()
{
    control<VimagoSim_Reset_t>("VimagoSim_Reset")();
}

std::vector<std::string> cameraCalls()
{
    return test::simulatorCallLog(control<VimagoSim_CallLog_t>("VimagoSim_CallLog"));
}

void clearCameraCalls()
{
    control<VimagoSim_ClearCallLog_t>("VimagoSim_ClearCallLog")();
}

std::unique_ptr<TCamRemote> makeComponent()
{
    auto cam = std::make_unique<TCamRemote>();
    // The empty wait function makes the session's waits return immediately.
    cam->Session().SetWaitFunction([](int) {});
    return cam;
}

void stopComponent(TCamRemote& cam)
{
    cam.CloseRemoteMode();
    cam.Disconnect();
    cam.StopTheSDKs();
}

}  // namespace vimago::fuzz
