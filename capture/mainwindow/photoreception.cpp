#include "capture/mainwindow/photoreception.h"
#include "capture/datamodule/datamodule.h"
#include "common/langfile.h"
#include "picture/bitmaprotate.h"
#include "picture/exifphoto.h"
#include "picture/jpegcodec.h"

#include <QDir>
#include <QFileInfo>

namespace vimago {

PhotoReceptionError::PhotoReceptionError(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

QImage LoadPhotoFile(const QString& fileName, int angle)
{
    QImage picture = decodeJpegFile(fileName);
    if (angle != 0)
        picture = RotateBitmap(picture, angle, 0);
    return picture;
}

TReceivedPhoto ReceiveCameraPhoto(const TPhotoNames& names, const QString& downloadFile,
                                  int orientation, TExifPhoto* exif)
{
    if (!QFileInfo(downloadFile).isFile())
        throw PhotoReceptionError(
            LangText(QStringLiteral("Brak pliku zdjęcia z aparatu: "), "sCameraPhotoMissing") +
            downloadFile);

    TReceivedPhoto photo;
    photo.File = names.NewPhotoFilePath(QStringLiteral("F"), QString(), QStringLiteral(".jpg"));
    QDir().mkpath(QFileInfo(photo.File).absolutePath());
    QString reason;
    if (!ShellFileOperation(downloadFile, photo.File, foCopy, &reason))
        throw PhotoReceptionError(LangText(QStringLiteral("Nie można zapisać zdjęcia z aparatu "
                                                          "jako: "),
                                           "sCameraPhotoNotStored") +
                                  photo.File + QStringLiteral(" (") + reason + QLatin1Char(')'));

    photo.Picture = LoadPhotoFile(photo.File, orientation);
    if (exif) {
        exif->FileName = photo.File;
        exif->ReadExif(false, true);
    }
    return photo;
}

}  // namespace vimago
