#pragma once
#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <memory>

namespace vimago {

class AtomicFileDevice;

// A file replaced whole or not at all: the content goes into a temporary file beside it
// ("name.~vimagoXXXXXX", a pattern nothing else uses), which takes the file's name only once
// every byte is known to be on the disk (each write, fsync and the length read back checked),
// and the folder is synced after the rename. A full disk or any other failure leaves the old
// file as it was and removes the temporary; the temporaries a killed writer left beside the
// file go at its next write.
//
// A link is followed to the end of its chain and the file it names is replaced; the links stay.
// A read-only file (no write permission for the user, for root no write bit at all, as a
// read-only file stays so on Windows) is refused. The new file keeps the old one's owner, group
// and mode where the process may set them.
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
    QIODevice& device();
    bool write(const QByteArray& bytes);
    // Puts the file in place; false when anything did not reach the disk. The length on disk
    // must be the device's position: a writer that went back to fill in a header seeks to
    // the end again first.
    bool commit();
    void cancel();
    // Why the last step failed, in the operator's language ("brak miejsca na dysku").
    // A writer that streamed into device() and stopped at a failed write finds it here too.
    QString errorString() const;
    // The system's error number behind it (EACCES for a read-only file), 0 when none.
    int errorCode() const;
    // The file that is replaced: the path with its links followed.
    QString target() const { return m_path; }

private:
    bool fail(int code);
    bool fail(int code, const QString& why);
    void removeLeftovers() const;

    QString m_path;
    QString m_temporary;
    std::unique_ptr<AtomicFileDevice> m_device;
    QString m_error;
    int m_code = 0;
    bool m_failed = false;
};

// The whole of `bytes` as the file's new content; false with *error (the reason, in the
// operator's language) when the old file was kept.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// The text of a refused read-only file, in the operator's language.
QString ReadOnlyFileText();

// Puts a rename or a new file of the folder holding `path` on the disk: 0, or the system's
// error number.
int SyncFolderOf(const QString& path);
// A rename that never replaces a file already there: 0, or the system's error (EEXIST).
int RenameWithoutReplacing(const QString& from, const QString& to);

}  // namespace vimago
