#pragma once
// libgphoto2's own virtual camera (an emulated Nikon D750 on the "vusb" port driver, made by
// scripts/vusb-camera) for the tests of the libgphoto2 camera library: what points libgphoto2
// at it, and the program folder's camera library files linked to the libgphoto2 library.
// The including file is compiled with VIMAGO_GPHOTO2_DIR and VIMAGO_VUSB_DEFAULT.
#include "tests/camera/camtest.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace vimago::test {

// Sets an environment variable for the object's life.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value) : m_name(name)
    {
        m_had = qEnvironmentVariableIsSet(name);
        m_old = qgetenv(name);
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    QByteArray m_old;
    bool m_had = false;
};

// The virtual camera's folder: VIMAGO_VUSB_DIR, else the build folder's own.
inline QString vusbFolder()
{
    const QByteArray dir = qgetenv("VIMAGO_VUSB_DIR");
    return dir.isEmpty() ? QStringLiteral(VIMAGO_VUSB_DEFAULT) : QString::fromLocal8Bit(dir);
}

// Both library links in the folder point at the libgphoto2 camera library: the tests' build of
// it (with the controls the tests drive the virtual camera with), the image library shipped.
inline void linkGphoto2(const QString& folder)
{
    const QString tested = QStringLiteral(VIMAGO_GPHOTO2_TEST_DIR) + QLatin1Char('/');
    const QString shipped = QStringLiteral(VIMAGO_GPHOTO2_DIR) + QLatin1Char('/');
    linkFile(folder, QString::fromLatin1(kEdsdkFileName),
             QFileInfo(tested + QLatin1String(kEdsdkFileName)).canonicalFilePath());
    linkFile(folder, QString::fromLatin1(kEdsImageFileName),
             QFileInfo(shipped + QLatin1String(kEdsImageFileName)).canonicalFilePath());
}

// libgphoto2 pointed at the virtual camera while the object lives: it sees only the virtual port
// driver (beside the normal USB driver, that one would take the "usb:" ports) and the PTP camera
// driver, the library's port is "usb:>rec", and the working folder holds the file ">rec" with
// the camera's USB ids, which the driver reads for that port.
class VirtualCameraSetup {
public:
    // "" when the camera is ready, else why the test cannot run. `pictures`: the camera's
    // pictures folder (holding DCIM/...) instead of the built one.
    QString prepare(const QString& pictures = QString())
    {
#if defined(__SANITIZE_ADDRESS__)
        // libgphoto2's drivers keep allocations they never free, and LeakSanitizer reports them
        // after libgphoto2 has unloaded the drivers, where no suppression can name them.
        return QStringLiteral("libgphoto2's drivers leak under LeakSanitizer; these tests run in"
                              " the plain and the thread sanitizer builds");
#endif
        const QString vusb = vusbFolder();
        if (!QFile::exists(vusb + QStringLiteral("/iolibs/vusb.so")))
            return QStringLiteral("libgphoto2's virtual camera is not built in %1"
                                  " (scripts/vusb-camera failed or was not run)").arg(vusb);
        m_iolibs.emplace("IOLIBS", QFile::encodeName(vusb + QStringLiteral("/iolibs")));
        m_port.emplace("VIMAGO_GPHOTO2_PORT", QByteArray("usb:>rec"));
        if (QFile::exists(vusb + QStringLiteral("/camlibs/ptp2.so")))
            m_camlibs.emplace("CAMLIBS", QFile::encodeName(vusb + QStringLiteral("/camlibs")));
        if (!m_work.isValid()
            || !QFile::copy(vusb + QStringLiteral("/work/>rec"), m_work.filePath(QStringLiteral(">rec"))))
            return QStringLiteral("no working folder for the virtual camera");
        m_before = QDir::currentPath();
        if (!QDir::setCurrent(m_work.path()))
            return QStringLiteral("cannot enter ") + m_work.path();
        if (!pictures.isEmpty())
            m_pictures.emplace("VCAMERADIR", QFile::encodeName(pictures));
        picture = readFile((pictures.isEmpty() ? vusb + QStringLiteral("/vcamera") : pictures)
                           + QStringLiteral("/DCIM/100VIMAG/IMG_0001.JPG"));
        if (picture.isEmpty())
            return QStringLiteral("the virtual camera holds no picture");
        return QString();
    }

    ~VirtualCameraSetup()
    {
        if (!m_before.isEmpty())
            QDir::setCurrent(m_before);
    }

    // The camera unplugged: without its USB ids the driver answers as libusb does for a device
    // that has vanished (scripts/vusb-camera.d/unplug.patch).
    bool unplug() { return QFile::remove(m_work.filePath(QStringLiteral(">rec"))); }
    // Plugged back: the USB ids there again.
    bool plugBack()
    {
        return QFile::copy(vusbFolder() + QStringLiteral("/work/>rec"), m_work.filePath(QStringLiteral(">rec")));
    }

    QByteArray picture;  // what a capture duplicates

private:
    std::optional<ScopedEnv> m_iolibs, m_port, m_camlibs, m_pictures;
    QTemporaryDir m_work;
    QString m_before;
};

}  // namespace vimago::test
