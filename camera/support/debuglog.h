#pragma once
#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace vimago {

// A log at or below this size is appended to at start; a bigger one is started anew.
inline constexpr qint64 kDebugLogRestartSize = 65000;

// The operating system's version data, as the log's start lines give it.
struct OsVersionInfo {
    int recordSize = 0;       // size of the record the query filled
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t build = 0;
    int platformId = -1;      // 0 Win32s, 1 Windows 9x, 2 NT; others get no line
    QString additional;       // the system's own version text
};
// The running kernel's version (uname); nullopt when the query fails.
std::optional<OsVersionInfo> queryOsVersion();

// The executable's file version (major, minor, release, build), built into the program.
using FileVersion = std::array<uint16_t, 4>;
std::optional<FileVersion> programFileVersion();
// "major.minor.release Build:build"; empty without version information.
QString GetVersionText(const std::optional<FileVersion>& version);

// The debug log "log.txt": one line per message, time, ":" and the message, CR LF. Each line
// goes to the file in a single append, so a crash loses at most the line being written, and a
// line the disk had no room for is cut off again instead of being left half-written.
class TDebugLog {
public:
    using Clock = std::function<QDateTime()>;
    explicit TDebugLog(Clock clock = {});
    ~TDebugLog();
    TDebugLog(const TDebugLog&) = delete;
    TDebugLog& operator=(const TDebugLog&) = delete;

    // "log.txt" in the program folder.
    static QString GetLogFileName();

    // With the switch on, opens the file (appending, or anew when it is above
    // kDebugLogRestartSize bytes) and keeps it open; with it off, touches nothing. False with
    // *error when the file cannot be opened or created.
    bool open(bool debugSwitch, const QString& path, QString* error = nullptr);
    void close();
    bool isOpen() const { return m_fd >= 0; }

    // Appends one line while the log is open; does nothing otherwise. A failed write is kept
    // in lastWriteError() and never raised: the caller's work goes on.
    void WriteDebugLog(const QString& message);
    QString lastWriteError() const { return m_writeError; }

    // Two empty lines, the program's start line, the date and time, the system's version.
    void writeStartLines(const QString& versionText, const std::optional<OsVersionInfo>& os);
    // Nothing when the query failed.
    void LogOSVersion(const std::optional<OsVersionInfo>& os);

    // The date and time formats of the lines (Qt notation). Until set, the system's.
    void setShortDateFormat(const QString& format) { m_shortDate = format; }
    void setLongTimeFormat(const QString& format) { m_longTime = format; }
    QString dateTimeText(const QDateTime& t) const;
    QDateTime now() const;

private:
    void endCutLine(qint64 size);

    Clock m_clock;
    QString m_shortDate;
    QString m_longTime;
    QString m_writeError;
    int m_fd = -1;
};

}  // namespace vimago
