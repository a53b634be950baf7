#include "capture/mainwindow/photoreception.h"
#include "camera/support/turningwait.h"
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
    // The copy and the decode of a large picture take a good part of a second: the window turns
    // meanwhile, the operator's input dropped.
    QString reason;
    bool stored = false;
    callWhileEventsTurn([&] {
        stored = ShellFileOperation(downloadFile, photo.File, foCopy, &reason);
        if (stored)
            photo.Picture = LoadPhotoFile(photo.File, orientation);
    });
    if (!stored)
        throw PhotoReceptionError(LangText(QStringLiteral("Nie można zapisać zdjęcia z aparatu "
                                                          "jako: "),
                                           "sCameraPhotoNotStored") +
                                  photo.File + QStringLiteral(" (") + reason + QLatin1Char(')'));
    if (exif) {
        exif->FileName = photo.File;
        exif->ReadExif(false, true);
    }
    return photo;
}

}  // namespace vimago
