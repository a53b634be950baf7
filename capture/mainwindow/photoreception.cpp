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

TPhotoReception BeginCameraPhoto(const TPhotoNames& names, const QString& downloadFile, int orientation)
{
    if (!QFileInfo(downloadFile).isFile())
        throw PhotoReceptionError(
            LangText(QStringLiteral("Brak pliku zdjęcia z aparatu: "), "sCameraPhotoMissing") +
            downloadFile);
    TPhotoReception reception;
    reception.Download = downloadFile;
    reception.Orientation = orientation;
    reception.Photo.File = names.NewPhotoFilePath(QStringLiteral("F"), QString(), QStringLiteral(".jpg"));
    QDir().mkpath(QFileInfo(reception.Photo.File).absolutePath());
    return reception;
}

void CopyAndDecodeCameraPhoto(TPhotoReception& r)
{
    r.Stored = ShellFileOperation(r.Download, r.Photo.File, foCopy, &r.Reason);
    if (!r.Stored)
        return;
    try {
        r.Photo.Picture = LoadPhotoFile(r.Photo.File, r.Orientation);
    } catch (...) {
        r.DecodeFailure = std::current_exception();
    }
}

TReceivedPhoto FinishCameraPhoto(TPhotoReception& r, TExifPhoto* exif)
{
    if (!r.Stored)
        throw PhotoReceptionError(LangText(QStringLiteral("Nie można zapisać zdjęcia z aparatu "
                                                          "jako: "),
                                           "sCameraPhotoNotStored") +
                                  r.Photo.File + QStringLiteral(" (") + r.Reason + QLatin1Char(')'));
    if (r.DecodeFailure)
        std::rethrow_exception(r.DecodeFailure);
    if (exif) {
        exif->FileName = r.Photo.File;
        exif->ReadExif(false, true);
    }
    return std::move(r.Photo);
}

TReceivedPhoto ReceiveCameraPhoto(const TPhotoNames& names, const QString& downloadFile,
                                  int orientation, TExifPhoto* exif)
{
    TPhotoReception reception = BeginCameraPhoto(names, downloadFile, orientation);
    CopyAndDecodeCameraPhoto(reception);
    return FinishCameraPhoto(reception, exif);
}

}  // namespace vimago
