#pragma once
// A small file system of its own over a folder (a tmpfs: mounting one needs root), for the
// faults a studio's disk has: filled to its last byte, freed again, made read-only. The files
// the folder held stay in it.
#include <QByteArray>
#include <QString>

#include <string>

namespace vimago::test {

class SmallDisk {
public:
    explicit SmallDisk(const QString& at, const char* size = "40m");
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    // Why it is not mounted.
    const std::string& why() const { return m_why; }
    // Writes until the file system refuses (the last page byte by byte): then not one more
    // byte fits. False when it did not end in ENOSPC.
    bool fill() const;
    // The filler gone: room again.
    void free() const;
    bool setReadOnly(bool readOnly) const;

private:
    QByteArray m_at;
    QByteArray m_size;
    bool m_mounted = false;
    std::string m_why;
};

// Sets or clears a file's immutable flag (as chattr does), which not even root can write or
// replace past; false where the file system has none.
bool setImmutable(const QString& file, bool on);

}  // namespace vimago::test
