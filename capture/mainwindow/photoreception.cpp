/*
 * Receives a camera photo in three steps that share a TPhotoReception. BeginCameraPhoto checks the
 * download and picks a new file in the photo folder. CopyAndDecodeCameraPhoto copies the download
 * there while a second thread decodes it, and it reads the copy's EXIF. FinishCameraPhoto turns a
 * failed copy or decode into an exception and hands the EXIF over. When the copy fails, the
 * download is renamed beside itself so it is kept.
 */
#include "capture/mainwindow/photoreception.h"
#include "capture/datamodule/datamodule.h"
#include "common/langfile.h"
#include "picture/bitmaprotate.h"
#include "picture/exifphoto.h"
#include "picture/jpegcodec.h"
#include "platform/atomicfile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <thread>

namespace vimago {

PhotoReceptionError::PhotoReceptionError(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

QImage LoadPhotoFile(const QString& fileName, int angle)
{
    QImage picture = decodeJpegFile(fileName);
    // An angle of 0 skips the rotation and returns the decoded picture as it is.
    if (angle != 0)
        picture = RotateBitmap(picture, angle, 0);
    return picture;
}

TPhotoReception BeginCameraPhoto(const TPhotoNames& names, const QString& downloadFile, int orientation)
{
    // Fails before any name is chosen or folder made.
    if (!QFileInfo(downloadFile).isFile())
        throw PhotoReceptionError(
            LangText(QStringLiteral("Brak pliku zdjęcia z aparatu: "), "sCameraPhotoMissing") +
            downloadFile);
    TPhotoReception reception;
    reception.Download = downloadFile;
    reception.Orientation = orientation;
    reception.Photo.File = names.NewPhotoFilePath(QStringLiteral("F"), QString(), QStringLiteral(".jpg"));
    // The result is not checked; a folder that cannot be made shows up as a failed copy.
    QDir().mkpath(QFileInfo(reception.Photo.File).absolutePath());
    return reception;
}

namespace {

// "G7-20261217-183000.jpg" beside the download, never a name already there.
QString keepBeside(const QString& download)
{
    // A download "G7.jpg" becomes "G7-<stamp>.jpg" first, then "G7-<stamp>-2.jpg" and so on up to
    // 99.
    const QFileInfo info(download);
    const QString stem = info.dir().filePath(info.completeBaseName() + QLatin1Char('-')
                                             + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    for (int n = 1; n < 100; ++n) {
        const QString name = stem + (n > 1 ? QStringLiteral("-%1").arg(n) : QString())
            + QLatin1Char('.') + info.suffix();
        // 0 means renamed, and EEXIST means the name is taken, so the next one is tried; any other
        // code gives up.
        const int code = RenameWithoutReplacing(download, name);
        if (code == 0)
            return SyncFolderOf(name) == 0 ? name : QString();
        if (code != EEXIST)
            return QString();
    }
    return QString();
}

}  // namespace

void CopyAndDecodeCameraPhoto(TPhotoReception& r)
{
    // The download is decoded while its copy goes to the photo folder, the same bytes: the two
    // take about as long as the decode alone. Nothing replaces the download meanwhile (the next
    // picture waits for this job).
    QImage picture;
    // An exception may not leave the thread function without ending the program, so it is caught
    // and kept for FinishCameraPhoto to rethrow.
    std::exception_ptr decodeFailure;
    std::thread decode([&] {
        try {
            picture = LoadPhotoFile(r.Download, r.Orientation);
        } catch (...) {
            decodeFailure = std::current_exception();
        }
    });
    r.Stored = ShellFileOperation(r.Download, r.Photo.File, foCopy, &r.Reason);
    // The copy's EXIF block too, while the decode runs: the read takes the whole file.
    std::unique_ptr<TExifReader> exif;
    // A failed EXIF read only drops the reader; FinishCameraPhoto then reads the EXIF again.
    if (r.Stored) {
        try {
            exif = std::make_unique<TExifReader>();
            exif->ProcessFile(r.Photo.File);
        } catch (...) {
            exif.reset();
        }
    }
    // Joined before any return, because the thread writes these locals and a joinable thread
    // destroyed unjoined ends the program.
    decode.join();
    // After a failed copy the decoded picture and any decode failure are dropped.
    if (!r.Stored) {
        r.Kept = keepBeside(r.Download);
        r.Safe = !r.Kept.isEmpty();
        return;
    }
    r.Safe = true;
    r.Photo.Picture = std::move(picture);
    r.DecodeFailure = decodeFailure;
    r.Exif = std::move(exif);
}

TReceivedPhoto FinishCameraPhoto(TPhotoReception& r, TExifPhoto* exif)
{
    if (!r.Stored)
        throw PhotoReceptionError(
            LangText(QStringLiteral("Nie można zapisać zdjęcia z aparatu jako: "), "sCameraPhotoNotStored")
            + r.Photo.File + QStringLiteral(" (") + r.Reason + QStringLiteral("). ")
            + (r.Safe ? LangText(QStringLiteral("Zdjęcie zachowano jako: %1"), "PhotoKeptAs")
                            .arg(QDir::toNativeSeparators(r.Kept))
                      : LangText(QStringLiteral("Zdjęcie pozostaje w aparacie."), "PhotoLeftOnCamera")));
    // Rethrown only after the copy succeeded, so the photo is on disk though there is no picture.
    if (r.DecodeFailure)
        std::rethrow_exception(r.DecodeFailure);
    if (exif) {
        exif->FileName = r.Photo.File;
        if (r.Exif) {
            exif->ImgData = std::move(r.Exif);
            exif->UseReadExif(false, true);
        } else {
            exif->ReadExif(false, true);
        }
    }
    // Moves the photo out, leaving the reception's copy empty.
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
