/*
 * Drives the xorriso program to write files onto a disc or an image file and reports what it
 * prints. ParseXorrisoDevices turns the drive listing into drives for ScanDrives, and
 * XorrisoBurnArguments builds the command line that burn() starts. While the process runs,
 * readOutput splits its merged output into lines: the first problem line goes to m_lastError and
 * percentages go to progress(). A stall timer, restarted by each chunk of output, kills a silent
 * process. processFinished picks the result from the cancel and stall flags, the exit status and,
 * for an image target, the rename of the copy; every ending passes through end(), which emits
 * finished().
 */
#include "platform/burner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>
#include <filesystem>

namespace vimago {
namespace {

// Marks an image-file target; burn() strips it to find the file and puts it back in front of the
// copy's path.
const QLatin1String kStdio("stdio:");

// Gives the folder "/" at both ends, then the source's file name: folder "\docs" with source
// "/home/a/x.pdf" gives "/docs/x.pdf", and an empty folder gives "/x.pdf".
QString discPath(const BurnEntry& entry)
{
    // The disc folders come in the "\" form; xorriso wants "/".
    QString folder = QString(entry.discFolder).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!folder.startsWith(QLatin1Char('/')))
        folder.prepend(QLatin1Char('/'));
    if (!folder.endsWith(QLatin1Char('/')))
        folder.append(QLatin1Char('/'));
    return folder + QFileInfo(entry.source).fileName();
}

}  // namespace

std::vector<BurnerDrive> ParseXorrisoDevices(const QByteArray& output)
{
    // "0  -dev '/dev/sr0' rwrw-- :  'HL-DT-ST' 'DVDRAM GH24NSD1'"; a quote inside a name is
    // given by xorriso as '"'"'.
    static const QRegularExpression line(
        QStringLiteral("^\\s*\\d+\\s+-dev\\s+'((?:[^']|'\"'\"')*)'\\s+(\\S+)\\s*:\\s*(.*)$"));
    std::vector<BurnerDrive> drives;
    for (const QByteArray& raw : output.split('\n')) {
        // The line is trimmed before matching, so the CR of a CRLF ending does not stop a match.
        const auto m = line.match(QString::fromUtf8(raw).trimmed());
        if (!m.hasMatch())
            continue;
        QString address = m.captured(1);
        // A name given as '/dev/a'"'"'b' comes out as /dev/a'b.
        address.replace(QStringLiteral("'\"'\"'"), QStringLiteral("'"));
        // Drives that cannot be written ("r-" first) are of no use here.
        if (!m.captured(2).startsWith(QLatin1String("rw")))
            continue;
        QString description = m.captured(3).trimmed();
        // "'HL-DT-ST' 'DVDRAM GH24NSD1'" becomes "HL-DT-ST DVDRAM GH24NSD1": the quotes are
        // dropped and runs of spaces collapse to one.
        description.remove(QLatin1Char('\''));
        drives.push_back({address, description.simplified()});
    }
    return drives;
}

QStringList XorrisoBurnArguments(const QString& target, const std::vector<BurnEntry>& entries)
{
    // A problem of SORRY severity or worse makes xorriso exit with 32, so processFinished sees a
    // non-zero code and reports failure.
    QStringList args{QStringLiteral("-report_about"), QStringLiteral("UPDATE"),
                     QStringLiteral("-abort_on"),     QStringLiteral("FAILURE"),
                     QStringLiteral("-return_with"),  QStringLiteral("SORRY"),
                     QStringLiteral("32"),
                     // Names are names: no wildcards in the files or on the disc.
                     QStringLiteral("-disk_pattern"), QStringLiteral("off"),
                     QStringLiteral("-iso_rr_pattern"), QStringLiteral("off"),
                     QStringLiteral("-joliet"),       QStringLiteral("on"),
                     QStringLiteral("-pacifier"),     QStringLiteral("xorriso"),
                     // In and out on the same drive: a disc that holds files keeps them and
                     // gets a new session; a closed disc is refused, never blanked.
                     QStringLiteral("-dev"),          target};
    // Each entry is its own "-map source discpath" triple. The source is made absolute so the
    // result does not depend on xorriso's working folder.
    for (const BurnEntry& entry : entries)
        args << QStringLiteral("-map") << QFileInfo(entry.source).absoluteFilePath()
             << discPath(entry);
    // The session is written only after every file is mapped, then the disc is ejected.
    args << QStringLiteral("-commit") << QStringLiteral("-eject") << QStringLiteral("all");
    return args;
}

TBurner::TBurner(QObject* parent) : QObject(parent)
{
    // With stderr merged into stdout, readOutput sees xorriso's problem lines in order among its
    // progress lines.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_stall.setSingleShot(true);
    m_killAfterGrace.setSingleShot(true);
    connect(&m_killAfterGrace, &QTimer::timeout, this, [this] {
        if (m_process.state() != QProcess::NotRunning)
            m_process.kill();
    });
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &TBurner::readOutput);
    connect(&m_process, &QProcess::finished, this, &TBurner::processFinished);
    // A program that never started sends no finished(). For that reason m_starting is cleared here
    // and the burn is ended through fail().
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            m_starting = false;
            fail(text("Nie można uruchomić programu nagrywającego \"%1\".", "BurnerNotStarted")
                    .arg(m_program));
        }
    });
    connect(&m_stall, &QTimer::timeout, this, [this] {
        // The flag tells processFinished that the kill came from the stall timer, so it reports no
        // answer instead of an exit code.
        m_stalled = true;
        m_process.kill();
    });
}

TBurner::~TBurner()
{
    if (m_process.state() != QProcess::NotRunning) {
        // Ended as the cancel ends it: a killed burn can leave a write-once disc unusable.
        m_process.disconnect(this);
        m_process.terminate();
        if (!m_process.waitForFinished(m_graceMs)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // The copy of a burn still under way is removed; the former image keeps its old content.
    if (!m_tempImage.isEmpty())
        QFile::remove(m_tempImage);
}

void TBurner::setTimeouts(int stallMs, int scanMs)
{
    // Zero or a negative value restores the default: setTimeouts(0, 3000) gives 60000 and 3000.
    m_stallMs = stallMs > 0 ? stallMs : 60000;
    m_scanMs = scanMs > 0 ? scanMs : 5000;
}

std::vector<BurnerDrive> TBurner::ScanDrives()
{
    // The scan runs synchronously and blocks the caller for up to two scanMs waits, plus one
    // second after a kill. Stderr is kept apart, so only stdout reaches the parser.
    QProcess scan;
    scan.setProcessChannelMode(QProcess::SeparateChannels);
    scan.start(m_program, {QStringLiteral("-devices")});
    if (!scan.waitForStarted(m_scanMs)) {
        emit message(text("Nie można uruchomić programu nagrywającego \"%1\".", "BurnerNotStarted")
                .arg(m_program), 2);
        return {};
    }
    if (!scan.waitForFinished(m_scanMs)) {
        scan.kill();
        scan.waitForFinished(1000);
        emit message(text("Wyszukiwanie napędów trwało zbyt długo.", "BurnerScanTooLong"), 2);
        return {};
    }
    std::vector<BurnerDrive> drives = ParseXorrisoDevices(scan.readAllStandardOutput());
    if (drives.empty())
        emit message(text("Nie znaleziono napędu, który może nagrywać.", "BurnerNoDrive"), 0);
    return drives;
}

bool TBurner::addFile(const QString& discFolder, const QString& source)
{
    const QFileInfo info(source);
    if (!info.isFile() || !info.isReadable()) {
        emit message(text("Plik %1 nie istnieje lub nie można go odczytać.", "BurnerFileUnreadable")
                .arg(source), 2);
        return false;
    }
    // The absolute path is stored, so a later change of working folder does not change which file
    // is burned.
    m_entries.push_back({discFolder, info.absoluteFilePath()});
    return true;
}

bool TBurner::burn(const QString& target)
{
    // While a burn runs, a call returns false at once and sends nothing, leaving that burn's state
    // untouched.
    if (busy())
        return false;
    // The previous burn's state is cleared before any early return below reports through end().
    m_cancelled = m_stalled = false;
    m_lastError.clear();
    m_pending.clear();
    m_imageFile.clear();
    m_tempImage.clear();
    if (target.trimmed().isEmpty()) {
        end(Result::Failed, text("Nie wybrano napędu.", "BurnerNoDriveChosen"));
        return false;
    }
    if (m_entries.empty()) {
        end(Result::Failed, text("Nie ma nic do nagrania.", "BurnerNothingToBurn"));
        return false;
    }
    // Each source is checked again, because a file may have gone between addFile and burn.
    for (const BurnEntry& entry : m_entries)
        if (!QFileInfo(entry.source).isFile()) {
            end(Result::Failed, text("Plik %1 nie istnieje.", "BurnerFileMissing").arg(entry.source));
            return false;
        }
    QString writeTo = target;
    if (target.startsWith(kStdio)) {
        // "stdio:out.iso" with the working folder /tmp gives /tmp/out.iso.
        m_imageFile = QFileInfo(target.mid(kStdio.size())).absoluteFilePath();
        const QFileInfo image(m_imageFile);
        if (m_imageFile.isEmpty() || image.isDir() || !image.dir().exists()) {
            end(Result::Failed, text("Nie można zapisać pliku obrazu %1.", "BurnerImageNotWritten")
                    .arg(m_imageFile));
            return false;
        }
        // The copy is hidden in the same folder, for example ".out.iso.<uuid>.part", so the final
        // rename stays within that folder. The UUID keeps two burns of one image apart.
        m_tempImage = image.dir().filePath(QStringLiteral(".%1.%2.part")
                                               .arg(image.fileName(),
                                                    QUuid::createUuid().toString(
                                                        QUuid::WithoutBraces)));
        // The former image goes on in the copy, which receives the new session.
        if (image.exists() && !QFile::copy(m_imageFile, m_tempImage)) {
            end(Result::Failed, text("Nie można odczytać pliku obrazu %1.", "BurnerImageUnreadable")
                    .arg(m_imageFile));
            return false;
        }
        writeTo = kStdio + m_tempImage;
    }
    emit message(QStringLiteral("STARTING WRITE PROCESS ON ") + target, 0);
    // Keeps busy() true until the first output, the process's end or a failure to start clears it.
    m_starting = true;
    m_process.start(m_program, XorrisoBurnArguments(writeTo, m_entries));
    // The stall timer also covers the start: a program that never prints is killed after
    // m_stallMs.
    m_stall.start(m_stallMs);
    return true;
}

void TBurner::cancel()
{
    if (!busy())
        return;
    // With this flag set, processFinished reports Cancelled whatever exit code the terminated
    // process gives.
    m_cancelled = true;
    // xorriso ends a burn it is asked to end in order and lets the drive go; a program that
    // does not answer is stopped after a while.
    m_process.terminate();
    // A timer of the burner's own: it must not outlive this burn and kill the next one.
    m_killAfterGrace.start(m_graceMs);
}

void TBurner::readOutput()
{
    m_starting = false;
    // Any output counts as life, so the stall countdown begins again.
    m_stall.start(m_stallMs);
    m_pending += m_process.readAllStandardOutput();
    // xorriso ends its progress lines with CR or LF.
    m_pending.replace('\r', '\n');
    static const QRegularExpression percent(
        QStringLiteral("(?:Writing:\\s+\\S+\\s+|\\s)(\\d{1,3}(?:\\.\\d+)?)%(?:\\s+done)?"));
    qsizetype end;
    // Only complete lines are handled. A partial line waits in m_pending for the next chunk, and
    // processFinished flushes it by adding a newline.
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_pending.left(end)).trimmed();
        m_pending.remove(0, end + 1);
        if (line.isEmpty())
            continue;
        // "xorriso : FAILURE : ...", "libisoburn: FAILURE : ...", "libburn : SORRY : ..."
        static const QRegularExpression severity(
            QStringLiteral("^\\S+\\s*: (?:FAILURE|SORRY|FATAL|ABORT) : "));
        const bool problem = severity.match(line).hasMatch();
        // Only the first problem line becomes the error; later ones are still shown but do not
        // replace it.
        if (problem && m_lastError.isEmpty())
            m_lastError = line;
        const auto m = percent.match(line);
        if (m.hasMatch() && !problem) {
            // " 12.6% done" gives progress 13, and a value above 100 such as "250%" is clamped to
            // 100. A problem line is never taken as progress.
            emit progress(qBound(0, qRound(m.captured(1).toDouble()), 100));
            emit message(line, 1);
        } else {
            emit message(line, problem ? 2 : 0);
        }
    }
}

void TBurner::processFinished(int exitCode, QProcess::ExitStatus status)
{
    m_starting = false;
    // The grace timer is stopped here so it cannot kill a burn started later.
    m_killAfterGrace.stop();
    m_stall.stop();
    m_pending += '\n';
    readOutput();
    // The flush above restarted the stall timer through readOutput, so it is stopped again.
    m_stall.stop();
    // Cancel is checked first and stall second, because both end in a kill whose exit status would
    // otherwise read as a plain failure.
    if (m_cancelled) {
        end(Result::Cancelled, text("Nagrywanie zostało przerwane.", "sBurnCancelled"));
        return;
    }
    if (m_stalled) {
        fail(text("Program nagrywający przestał odpowiadać.", "BurnerNoAnswer"));
        return;
    }
    if (status != QProcess::NormalExit || exitCode != 0) {
        // xorriso's own first problem line is preferred over the bare exit code.
        fail(m_lastError.isEmpty()
                 ? text("Nagrywanie nie powiodło się (kod wyjścia %1).", "BurnerFailed").arg(exitCode)
                 : m_lastError);
        return;
    }
    if (!m_tempImage.isEmpty()) {
        // Replace the former image only now that the new one is complete.
        std::error_code error;
        // The error_code form reports a failed rename instead of throwing. encodeName gives the
        // paths in the local file-name encoding.
        std::filesystem::rename(QFile::encodeName(m_tempImage).toStdString(),
                                QFile::encodeName(m_imageFile).toStdString(), error);
        if (error) {
            fail(text("Nie można zapisać pliku obrazu %1.", "BurnerImageNotWritten").arg(m_imageFile));
            return;
        }
        // The copy now carries the image's name, so the path is cleared to keep end() from
        // removing it.
        m_tempImage.clear();
    }
    end(Result::Done, QString());
}

QString TBurner::text(const char* defaultText, const char* key) const
{
    const QString polish = QString::fromUtf8(defaultText);
    // With no text source set, the Polish default is shown.
    return m_texts ? m_texts(polish, QString::fromLatin1(key)) : polish;
}

void TBurner::fail(const QString& text)
{
    end(Result::Failed, text);
}

void TBurner::end(Result result, const QString& errorText)
{
    m_stall.stop();
    // On failure or cancel the copy is deleted, so any former image stays as it was.
    if (!m_tempImage.isEmpty()) {
        QFile::remove(m_tempImage);
        m_tempImage.clear();
    }
    if (!errorText.isEmpty())
        emit message(errorText, result == Result::Cancelled ? 0 : 2);
    emit message(result == Result::Done
                     ? text("Nagrywanie zakończone.", "BurnerCompleted")
                     : text("Nagrywanie nie zostało ukończone.", "BurnerNotCompleted"),
                 0);
    emit finished(result, errorText);
}

}  // namespace vimago
