#pragma once
// The faults at the camera's USB port and at the disk: libgphoto2's port reads and writes, and
// the closes and syncs of files, wrapped by the library tests/support/portfaults preloads into the
// suites whose name holds "AtThePort" (ctest sets LD_PRELOAD for them). A fault is armed with the
// number of bytes that pass the port before it begins, so that it falls in the middle of a
// download however fast the machine is.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <dlfcn.h>
#include <thread>

namespace vimago::test {

class PortFaults {
public:
    PortFaults()
    {
        m_file = m_dir.filePath(QStringLiteral("fault"));
        qputenv("VIMAGO_PORT_FAULTS", QFile::encodeName(m_file));
    }
    ~PortFaults()
    {
        clear();
        qunsetenv("VIMAGO_PORT_FAULTS");
    }
    PortFaults(const PortFaults&) = delete;
    PortFaults& operator=(const PortFaults&) = delete;

    // "" when the port's faults are preloaded into this program, else why not.
    static QString missing()
    {
        if (dlsym(RTLD_DEFAULT, "vimago_port_faults_loaded"))
            return QString();
        return QStringLiteral("the port faults are not preloaded (ctest preloads them into the"
                              " suites named ...AtThePort)");
    }

    // From `afterBytes` bytes on, each read waits while the fault stands ("hold"), or the port
    // fails as an unplugged device's does ("fail"); or the close of a download's "*.part" file
    // loses its second half and fails with EIO ("closefail"); or the sync of an atomic write's
    // temporary, of a file whose name ends in `ending` (any when empty), waits while the fault
    // stands ("holdsync"). Written whole before the shim sees it.
    bool arm(const char* kind, qint64 afterBytes, const QByteArray& ending = QByteArray())
    {
        QFile::remove(held());
        QFile tmp(m_file + QStringLiteral(".tmp"));
        QByteArray line = QByteArray(kind) + ' ' + QByteArray::number(afterBytes);
        if (!ending.isEmpty())
            line += ' ' + ending;
        if (!tmp.open(QIODevice::WriteOnly) || tmp.write(line + '\n') <= 0)
            return false;
        tmp.close();
        return ::rename(QFile::encodeName(tmp.fileName()).constData(), QFile::encodeName(m_file).constData()) == 0;
    }
    // The fault ends: a held read or sync goes on.
    void clear() { QFile::remove(m_file); }
    bool armed() const { return QFile::exists(m_file); }
    // A read or a sync is held (its marker written); waited for from any thread.
    bool isHeld() const { return QFile::exists(held()); }
    // The file whose sync is held ("holdsync"), as its marker names it.
    QString heldFile() const
    {
        QFile marker(held());
        return marker.open(QIODevice::ReadOnly) ? QFile::decodeName(marker.readAll()) : QString();
    }
    bool waitHeld(std::chrono::milliseconds limit = std::chrono::minutes(3)) const
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!isHeld()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

private:
    QString held() const { return m_file + QStringLiteral(".held"); }
    QTemporaryDir m_dir;
    QString m_file;
};

}  // namespace vimago::test
