#pragma once
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <vector>

namespace vimago {

// One drive xorriso can write to, as "xorriso -devices" lists it.
struct BurnerDrive {
    QString address;  // "/dev/sr0", or "stdio:/path/image.iso"
    QString description;
};

// The drives in the output of "xorriso -devices"; lines that name no drive are skipped.
std::vector<BurnerDrive> ParseXorrisoDevices(const QByteArray& output);

// The files of one disc: each kept by its folder on the disc ("\" or "/" is the root).
struct BurnEntry {
    QString discFolder;
    QString source;
};

// The xorriso arguments that add `entries` to the disc in `target` (a drive, or "stdio:" + an
// image file) as a new session. Paths are single arguments and never parsed.
QStringList XorrisoBurnArguments(const QString& target, const std::vector<BurnEntry>& entries);

// Writes files to a disc through xorriso, run without a shell. An image file target
// ("stdio:" + path) is written on a copy beside itself that replaces it only when the burn
// succeeded, so a failed or cancelled burn leaves any former image whole.
class TBurner : public QObject {
    Q_OBJECT
public:
    enum class Result { Done, Failed, Cancelled };
    Q_ENUM(Result)

    explicit TBurner(QObject* parent = nullptr);
    ~TBurner() override;

    void setProgram(const QString& program) { m_program = program; }  // "xorriso" by default
    // Its own messages' texts: the Polish text and a key to the text shown (the language file's
    // section "Misc"); the Polish text while none is set.
    using TextSource = std::function<QString(const QString& defaultText, const QString& key)>;
    void setTextSource(TextSource texts) { m_texts = std::move(texts); }
    // No output from xorriso for stallMs ends the burn as failed; scanMs bounds the drive scan.
    void setTimeouts(int stallMs, int scanMs);
    int scanTimeout() const { return m_scanMs; }

    // The writable drives; empty, with a message, when none is found or xorriso is missing.
    std::vector<BurnerDrive> ScanDrives();

    void clear() { m_entries.clear(); }
    // False, with a message, for a missing or unreadable file.
    bool addFile(const QString& discFolder, const QString& source);
    const std::vector<BurnEntry>& entries() const { return m_entries; }

    // Starts the burn; false (with finished() already sent) when it cannot start.
    bool burn(const QString& target);
    // Asks xorriso to end the burn in order; one that has not ended after the grace time is
    // killed. finished() reports the cancel. A burner destroyed while burning ends it the
    // same way, waiting for it.
    void cancel();
    void setCancelGrace(int ms) { m_graceMs = ms > 0 ? ms : 10000; }
    int cancelGrace() const { return m_graceMs; }
    bool busy() const { return m_process.state() != QProcess::NotRunning || m_starting; }

signals:
    // Lines of xorriso's output and the burner's own notes; type 0 note, 1 progress, 2 error.
    void message(const QString& text, quint8 type);
    void progress(int percent);
    void finished(TBurner::Result result, const QString& errorText);

private:
    void readOutput();
    void processFinished(int exitCode, QProcess::ExitStatus status);
    void fail(const QString& text);
    QString text(const char* defaultText, const char* key) const;
    void end(Result result, const QString& errorText);

    QString m_program = QStringLiteral("xorriso");
    TextSource m_texts;
    int m_stallMs = 60000;
    int m_scanMs = 5000;
    int m_graceMs = 10000;
    std::vector<BurnEntry> m_entries;
    QProcess m_process;
    QTimer m_stall;
    QTimer m_killAfterGrace;  // a cancelled burn that has not ended by then is killed
    QByteArray m_pending;
    QString m_imageFile;  // the image file a stdio: target names
    QString m_tempImage;  // where it is written until the burn succeeds
    QString m_lastError;
    bool m_cancelled = false;
    bool m_starting = false;
    bool m_stalled = false;
};

}  // namespace vimago
