#pragma once
#include "common/edition.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>
#include <vector>

namespace vimago {

// A write that cannot carry the EXIF block (too large for one JPEG segment, no picture).
class ExifError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The EXIF block of the last file processed, with the JPEG segments that travel with it.
// exiv2 stays behind this class, so its headers reach no other part of the program.
class TExifReader {
public:
    struct Tag {
        QString name;         // "DateTime", "UserComment", ...
        QString description;  // "Date and Time", ...
        QString value;        // as text
    };

    TExifReader();
    ~TExifReader();
    TExifReader(const TExifReader&) = delete;
    TExifReader& operator=(const TExifReader&) = delete;

    // Reads the EXIF of a ".jpg", ".jpeg", ".jpe", ".tif", ".tiff" or ".nef" file (any case)
    // whose contents are of that kind. Anything else, or a file without EXIF, leaves the
    // reader without a block; returns HasExif().
    bool ProcessFile(const QString& path);
    void Clear();
    bool HasExif() const;

    const std::vector<Tag>& Tags() const;  // in the block's order
    // File name, size in kilobytes, date, width and height in pixels, flash.
    QString Summary() const;

    // The user comment as it stands in the block ("" when there is none).
    QString StoredComment() const;
    // Sets "UserComment": character code "ASCII" for pure ASCII text, "UNICODE" (UCS-2 in the
    // block's byte order) otherwise.
    void SetUserComment(const QString& text);

    // The APP1 payload ("Exif\0\0" and the TIFF structure) describing a new upright picture
    // of width x height: the dimension tags the block has set to it, the orientation set to 1
    // and no embedded thumbnail. When it does not fit one segment, throws ExifError.
    QByteArray ExifSegment(int width, int height) const;
    QByteArray IptcSegment() const;     // the source's APP13 payload, or empty
    QByteArray CommentSegment() const;  // the source's COM payload, or empty
    bool HasIptcSegment() const;
    bool HasCommentSegment() const;

private:
    QByteArray buildSegment(int width, int height) const;

    struct Impl;
    std::unique_ptr<Impl> d;
};

// The program-folder sample whose EXIF block both programs use when there is no camera photo.
inline constexpr const char* kSampleExifFile = "FExifTest.jpg";

// Reads the EXIF data of a photo and writes a picture as a JPEG carrying that block with a
// new user comment.
class TExifPhoto {
public:
    explicit TExifPhoto(Edition edition = Edition::Capture);
    ~TExifPhoto();
    TExifPhoto(const TExifPhoto&) = delete;
    TExifPhoto& operator=(const TExifPhoto&) = delete;

    QStringList Info;                     // filled by ReadExif when asked
    QString FileName;                     // the photo whose EXIF is read
    std::unique_ptr<TExifReader> ImgData;  // the last file's EXIF block
    QString UserComment;                  // read by ReadExif, or the text to write
    const QImage* Bitmap = nullptr;       // what SaveJpegWithExif writes; not owned
    Edition edition;                      // which texts the messages use

    // 0, or -1 when FileName has no EXIF block (Info is then empty). The wrong-date warning
    // goes through the message service.
    int ReadExif(bool fillInfo, bool warnWrongDate);
    // The same for a block ImgData holds already (FileName's, read elsewhere: off the window's
    // thread, say).
    int UseReadExif(bool fillInfo, bool warnWrongDate);
    // 0, or -1 (nothing written) when no EXIF block was read. Writes Bitmap at quality 85
    // through a temporary file; a failed write throws (JpegError, ExifError) and leaves any
    // old file whole.
    int SaveJpegWithExif(const QString& fileName);

    static constexpr int kQuality = 85;
};

// The edition's texts of the EXIF photo.
struct ExifTexts {
    QString wrongDateMessage;
    QString errorHeader;
    QString wrongDateLine;
    QString infoHeader;
    QString exifHeader;
};
ExifTexts exifTexts(Edition edition);

}  // namespace vimago
