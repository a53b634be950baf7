#pragma once
#include <QImage>
#include <QString>

class QIODevice;

namespace vimago {

// The BMP files that hold pixels straight (1, 4, 8 bits with a palette, 16 bits 5-5-5, 24 and
// 32 bits) or run-length coded (RLE8, RLE4), read row by row into a 24-bit picture
// (QImage::Format_BGR888): the reader needs the picture it returns and a chunk of rows, nothing
// of the picture's size besides. A null picture for any other file (bit fields, old or unknown
// headers, a picture beyond the library's limit): the caller then leaves it to the picture
// library, whose rules and errors hold for everything else. A file that lacks pixel data gives
// a null picture with `truncated` set; the library would fill the missing rows with whatever
// its memory held. A run-length file may stop early: what it does not paint is palette entry 0.
QImage readBmpAs24(const QString& path, bool& truncated);
// The same into `target`, whose buffer is reused when its size and format are the file's and
// no other picture shares it. False (target untouched) where readBmpAs24 gives a null picture;
// a read error after the headers leaves the rows read so far.
bool readBmpAs24Into(const QString& path, QImage& target, bool& truncated);

// Writes the picture as a 24-bit uncompressed file (bottom row first, the picture's
// resolution), as any program reads it. Pictures of other formats are converted first. False
// when the picture is null or the device takes fewer bytes.
bool writePlainBmp24(QIODevice& device, const QImage& picture);

}  // namespace vimago
