#pragma once
#include "capture/datamodule/photonames.h"
#include "picture/exifphoto.h"

#include <QImage>
#include <QString>
#include <exception>
#include <memory>
#include <stdexcept>

namespace vimago {

class TExifPhoto;

// A camera picture that could not be taken over; nothing of the current photo has changed.
class PhotoReceptionError : public std::runtime_error {
public:
    explicit PhotoReceptionError(const QString& message);
};

// The file the camera download writes each shot into, in the program folder.
inline constexpr const char* kCameraDownloadFile = "G7.jpg";

// Decodes a JPEG photo, turned counter-clockwise by `angle` degrees with black corners.
// Throws JpegError for a missing or damaged file.
QImage LoadPhotoFile(const QString& fileName, int angle);

// A camera photo taken over into the photo folder.
struct TReceivedPhoto {
    QString File;    // the photo-folder copy
    QImage Picture;  // decoded and turned
};

// Takes the downloaded picture over: copies `downloadFile` to a new time-stamp name (prefix
// "F", ".jpg") in the photo folder and decodes the same bytes, turned by `orientation`. Only when
// both worked does the EXIF photo take the copy as its source and read its block (a photo
// without EXIF is no failure). A missing download or a failed copy throws
// PhotoReceptionError with the reason (and where the picture is now); a copy that does not decode throws JpegError and is
// left in the photo folder.
TReceivedPhoto ReceiveCameraPhoto(const TPhotoNames& names, const QString& downloadFile,
                                  int orientation, TExifPhoto* exif);

// The same in three steps, for the copy and the decode (a good part of a second for a large
// picture) as a job off the window's thread: begin and finish on the window's thread, which
// also has the texts; the copy and decode on any.
// A copy that fails keeps the download beside it under a name of its own (Kept), which the next
// shot does not overwrite; Safe when the picture is in one of the two places, so the camera may
// drop its copy.
struct TPhotoReception {
    QString Download;
    int Orientation = 0;
    TReceivedPhoto Photo;
    bool Stored = false;
    QString Reason;
    QString Kept;
    bool Safe = false;
    std::exception_ptr DecodeFailure;
    // The copy's EXIF block, read beside the decode; null: read when the photo is finished.
    std::unique_ptr<TExifReader> Exif;
};
TPhotoReception BeginCameraPhoto(const TPhotoNames& names, const QString& downloadFile, int orientation);
void CopyAndDecodeCameraPhoto(TPhotoReception& reception);
TReceivedPhoto FinishCameraPhoto(TPhotoReception& reception, TExifPhoto* exif);

}  // namespace vimago
