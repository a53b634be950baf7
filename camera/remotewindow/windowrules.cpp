/*
 * Holds the rules behind the remote-control window's texts and files: item texts for camera codes,
 * the message boxes for camera events and failed downloads, and log lines. It also gives the paths
 * of a downloaded picture and the step that replaces the old one. A download is written to a part
 * file beside the target and then renamed over it by replaceWithDownload. No function here keeps
 * state.
 */
#include "camera/remotewindow/windowrules.h"

#include "camera/binding/edsdk.h"

#include "common/langfile.h"
#include "platform/atomicfile.h"
#include "platform/programfolder.h"
#include "platform/systemtext.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <sys/statvfs.h>

namespace vimago {

QString batterySourceText(uint8_t source)
{
    // Source codes 1 to 5 have texts; any other code gives "-".
    switch (source) {
    case 1: return QStringLiteral("AC");
    case 2: return QStringLiteral("Litium");
    case 3: return QStringLiteral("NiMH");
    case 4: return QStringLiteral("NiCD");
    case 5: return QStringLiteral("AlMN");
    default: return QStringLiteral("-");
    }
}

int batteryBarPosition(uint8_t level)
{
    // Level 1 gives position 5, level 2 gives 3 and level 3 gives 2; every other level, 0
    // included, gives 1.
    switch (level) {
    case 1: return 5;
    case 2: return 3;
    case 3: return 2;
    default: return 1;
    }
}

QString cameraEventCodeText(uint8_t code)
{
    static const char* const kTexts[] = {
        "Battery level normal", "Battery level weak", "Battery level safety low",
        "Battery level LB", "Dial changed", "CF gate opened", "Battery cover opened",
        "Camera connection disappeared", "Unrecoverable error", "Unknown command received",
        "Remote parameter changed", "Capture error", "Shutdown reason not known",
    };
    // Codes start at 1, so code 5 picks the fifth text, "Dial changed"; 0 and codes above 13 give
    // an empty text.
    if (code < 1 || code > std::size(kTexts))
        return QString();
    return QString::fromLatin1(kTexts[code - 1]);
}

std::optional<MessageQueueElementType> cameraEventMessage(EventCallbackType event)
{
    // Severity 1 gives no box. Severities 2 and 3 get their own captions, and any other severity
    // gets a box with no caption set.
    if (event.Severity == 1)
        return std::nullopt;
    MessageQueueElementType box;
    box.text = QStringLiteral("Camera event-") + cameraEventCodeText(event.EventCode);
    if (event.Severity == 2)
        box.caption = QStringLiteral("Camera warning event");
    else if (event.Severity == 3)
        box.caption = QStringLiteral("Camera shutdown event");
    box.flags = kCameraEventBoxFlags;
    return box;
}

MessageQueueElementType pictureNotDownloadedMessage()
{
    MessageQueueElementType box;
    box.text = LangText(QString::fromUtf8("Zdjęcie nie zostało pobrane z aparatu (połączenie z aparatem "
                                          "zostało przerwane albo aparat przestał przesyłać dane). "
                                          "Zrób zdjęcie ponownie."),
                        QStringLiteral("PictureNotDownloaded"));
    box.flags = kCameraEventBoxFlags;
    return box;
}

MessageQueueElementType pictureNotStoredMessage(const QString& folder, const QString& why)
{
    MessageQueueElementType box;
    box.text = LangText(QString::fromUtf8("Zdjęcia z aparatu nie można zapisać w folderze %1: %2. "
                                          "Zdjęcie pozostaje w aparacie; zrób je ponownie, gdy "
                                          "przyczyna zostanie usunięta."),
                        QStringLiteral("PictureNotStored"))
                   .arg(QDir::toNativeSeparators(folder), why);
    box.flags = kCameraEventBoxFlags;
    return box;
}

QString downloadFileFault(uint32_t code, const QString& folder)
{
    switch (code) {
    case EDS_ERR_FILE_DISK_FULL_ERROR:
        return SystemErrorText(ENOSPC);
    case EDS_ERR_FILE_PERMISSION_ERROR: {
        // A permission error on a read-only file system is reported as EROFS. When statvfs fails,
        // the folder counts as writable and EACCES is reported.
        struct statvfs fs {};
        const bool readOnly = ::statvfs(QFile::encodeName(folder).constData(), &fs) == 0
            && (fs.f_flag & ST_RDONLY);
        return SystemErrorText(readOnly ? EROFS : EACCES);
    }
    case EDS_ERR_FILE_NOT_FOUND:
        return SystemErrorText(ENOENT);
    case EDS_ERR_FILE_IO_ERROR:
    case EDS_ERR_FILE_OPEN_ERROR:
    case EDS_ERR_FILE_CLOSE_ERROR:
    case EDS_ERR_FILE_WRITE_ERROR:
    case EDS_ERR_STREAM_WRITE_ERROR:
        return SystemErrorText(EIO);
    // Codes not listed give an empty text.
    default:
        return QString();
    }
}

QString cameraEventLogLine(EventCallbackType event, const QDateTime& now)
{
    return QStringLiteral("Callback Severity=") + QString::number(event.Severity) +
           QStringLiteral("Event =") + QString::number(event.EventCode) + QStringLiteral("Time = ") +
           logTimeStamp(now);
}

bool announcesPicture(RemoteEventCallbackType event, const AdditionNotifyRemoteEventType& data)
{
    // Only the image-ready event counts, and only when DataReady shifted right by eight bits
    // equals 2.
    return event == RemoteEventCallbackReleaseImageReady && (data.DataReady >> 8) == 2;
}

QString logTimeStamp(const QDateTime& t)
{
    // The stamp has twelve digits: two each for the year, month, day, hour, minute and second.
    return t.toString(QStringLiteral("yyMMddhhmmss"));
}

QString secondsText(qint64 milliseconds)
{
    // The 'g' form with precision 15 drops trailing zeros, so 1500 ms gives "1.5" and 2000 ms
    // gives "2".
    return QString::number(double(milliseconds) / 1000.0, 'g', 15);
}

QString downloadTargetPath()
{
    return QDir(programFolder()).filePath(QStringLiteral("G7.jpg"));
}

QString downloadPartPath(const QString& target)
{
    // The part file sits beside the target, so the rename in replaceWithDownload stays within one
    // folder.
    return target + QStringLiteral(".part");
}

bool replaceWithDownload(const QString& part, const QString& target, int* code)
{
    // rename() replaces the target in one step: a reader sees the old picture or the new one.
    int error = 0;
    // The error is errno when the rename fails, and otherwise whatever SyncFolderOf returns. code
    // may be null, and the result is true only when the error is 0.
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0)
        error = errno;
    else
        error = SyncFolderOf(target);
    if (code)
        *code = error;
    return error == 0;
}

QString probeProgressText(int percent)
{
    // The number sits between two translated texts with a space on each side, so 40 gives the
    // first text, " 40 ", then the second.
    return LangText(QStringLiteral("Pobiera ustawienia aparatu."), QStringLiteral("CanonProbesParams")) +
           QLatin1Char(' ') + QString::number(percent) + QLatin1Char(' ') +
           LangText(QStringLiteral("procent ukończono"), QStringLiteral("PercentDone"));
}

}  // namespace vimago
