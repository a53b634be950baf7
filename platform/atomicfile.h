#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>

namespace vimago {

// A file replaced whole or not at all: the content goes into a temporary file beside it
// ("name.XXXXXX"), which takes the file's name only once every byte is known to be on the
// disk (each write, the flush and fsync checked, the length read back). A full disk or any
// other failure leaves the old file as it was and removes the temporary.
//
// QSaveFile is not used: Qt 6.4's commit() reports success although its last flush failed
// with ENOSPC, and renames an empty or cut file over the good one.
class AtomicFile {
public:
    explicit AtomicFile(QString path);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool open();
    // The temporary file, for writers that stream into a device.
    QIODevice& device() { return m_file; }
    bool write(const QByteArray& bytes);
    // Puts the file in place; false when anything did not reach the disk. The length on disk
    // must be the device's position: a writer that went back to fill in a header seeks to
    // the end again first.
    bool commit();
    void cancel();
    // Why the last step failed, from the system ("No space left on device").
    QString errorString() const { return m_error.isEmpty() ? m_file.errorString() : m_error; }

private:
    bool fail(const QString& why);

    QString m_path;
    QString m_temporary;
    QFile m_file;
    QString m_error;
    bool m_failed = false;
};

// The whole of `bytes` as the file's new content; false with *error (the system's reason)
// when the old file was kept.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

}  // namespace vimago
