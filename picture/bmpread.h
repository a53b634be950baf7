#pragma once
#include <QImage>
#include <QString>

class QIODevice;

namespace vimago {

// The common kind of BMP file, 24 bits uncompressed, read straight into a 24-bit picture.
// A null picture for any other file: the caller then leaves it to the picture library, whose
// rules and errors hold for everything else. A file of this kind that lacks pixel data gives
// a null picture with `truncated` set; the library would fill the missing rows with whatever
// its memory held.
QImage readPlainBmp24(const QString& path, bool& truncated);

// Writes the picture as that kind of file (bottom row first, the picture's resolution), as any
// program reads it. Pictures of other formats are converted first. False when the picture is
// null or the device takes fewer bytes.
bool writePlainBmp24(QIODevice& device, const QImage& picture);

}  // namespace vimago
