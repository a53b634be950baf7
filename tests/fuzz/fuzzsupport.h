// What the fuzz targets share: the input written to a file, as the programs find it, and an
// offscreen application for the readers that lay out text or paint.
#pragma once
#include "platform/messages.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace vimago::fuzz {

inline QByteArray bytesOf(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// A folder of the run's own, emptied at exit; in memory where there is a memory file system,
// since the programs' saves wait for the disk at every commit.
inline QTemporaryDir& workFolder()
{
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/vimago-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/vimago-fuzz-XXXXXX"));
    return dir;
}

// Writes the bytes as the file `name` of the work folder; an empty text when that fails.
inline QString writeInput(const QString& name, const QByteArray& bytes)
{
    const QString path = workFolder().filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return QString();
    return path;
}

// The offscreen application, made once (fonts and painting need one). It is never destroyed:
// at exit Qt's own statics may be gone before it.
template <typename Application = QGuiApplication>
inline void ensureApplication()
{
    static Application* app = nullptr;
    if (app)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    app = new Application(argc, argv);
}

// Messages the readers show are recorded, not shown; the record is cleared at every input.
class QuietMessages {
public:
    QuietMessages() : m_guard(&m_rec) {}
    RecordingMessages& record() { return m_rec; }

private:
    RecordingMessages m_rec;
    ScopedMessageService m_guard;
};

}  // namespace vimago::fuzz
