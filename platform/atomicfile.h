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
// file as it was and removes the temporary. The temporary is locked (flock) while it is
// written: the temporaries killed writers left in the folder (a power cut in the middle of a
// 100 MB sheet), of whatever file, go at the next write into that folder, and one still being
// written, by this process or another, stays (RemoveDeadTemporaries).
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
    void releaseLock();

    QString m_path;
    QString m_temporary;
    std::unique_ptr<AtomicFileDevice> m_device;
    // The temporary's lock, on a reading descriptor of its own, held until the rename or the
    // removal.
    int m_lock = -1;
    QString m_error;
    int m_code = 0;
    bool m_failed = false;
};

// The whole of `bytes` as the file's new content; false with *error (the reason, in the
// operator's language) when the old file was kept.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Removes from `folder` the temporaries of this writer ("name.~vimagoXXXXXX", of any file) that
// writers left when they were killed (power cut, logout, kill -9): those whose lock is free. One
// still being written, in this process or another, holds its lock and stays, and nothing else
// is touched: no other name, no link, no folder, no file that cannot be opened for reading.
// Returns how many it removed; a folder that cannot be read has none.
int RemoveDeadTemporaries(const QString& folder);

// The text of a refused read-only file, in the operator's language.
QString ReadOnlyFileText();

// Puts a rename or a new file of the folder holding `path` on the disk: 0, or the system's
// error number.
int SyncFolderOf(const QString& path);
// A rename that never replaces a file already there: 0, or the system's error (EEXIST).
int RenameWithoutReplacing(const QString& from, const QString& to);

}  // namespace vimago
