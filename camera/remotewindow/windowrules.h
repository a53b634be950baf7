#pragma once
// The plain rules of the remote-control window: the texts it shows and logs for the camera's
// information and events, and where a shot is downloaded to.
#include "camera/binding/camdefines.h"
#include "camera/support/messagethread.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace vimago {

// "-", or "AC", "Litium", "NiMH", "NiCD", "AlMN" for sources 1 to 5.
QString batterySourceText(uint8_t source);
// The battery bar's position (1 to 5) for a battery level.
int batteryBarPosition(uint8_t level);

// The text of a camera event code (1 to 13); empty for any other code.
QString cameraEventCodeText(uint8_t code);
// The box for a camera event; none for severity 1, which is only logged.
std::optional<MessageQueueElementType> cameraEventMessage(EventCallbackType event);
// The box after a picture's download failed: the picture must be taken again.
MessageQueueElementType pictureNotDownloadedMessage();
// The box after a picture could not be written or put in place in `folder` for `why` (the
// disk, not the camera): the camera keeps it.
MessageQueueElementType pictureNotStoredMessage(const QString& folder, const QString& why);
// Why a download's file failed, in the operator's words, from the camera library's error code;
// empty when the camera or its connection failed.
QString downloadFileFault(uint32_t code, const QString& folder);
// "Callback Severity=" ... the log line of a camera event.
QString cameraEventLogLine(EventCallbackType event, const QDateTime& now);

// The camera announced a picture ready for transfer.
bool announcesPicture(RemoteEventCallbackType event, const AdditionNotifyRemoteEventType& data);

// The log's time stamps: "yyMMddhhmmss".
QString logTimeStamp(const QDateTime& t);
// Seconds between two moments, as a decimal number.
QString secondsText(qint64 milliseconds);

// "G7.jpg" in the program folder: every shot is downloaded into it.
QString downloadTargetPath();
// The file a download is written to before it replaces the target.
QString downloadPartPath(const QString& target);
// Moves a finished download over the target and puts the rename on the disk; false with the
// system's error number in *code when it cannot.
bool replaceWithDownload(const QString& part, const QString& target, int* code);

// The status text of the probe progress: "Pobiera ustawienia aparatu. 40 procent ukończono".
QString probeProgressText(int percent);

}  // namespace vimago
