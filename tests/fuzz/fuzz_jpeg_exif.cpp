// Feeds arbitrary bytes to the JPEG decoder, the segment scanner and the EXIF photo (read and,
// when it finds a block, write again).
#include "picture/exifphoto.h"
#include "picture/jpegcodec.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vimago;
    static QTemporaryDir dir;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        decodeJpeg(bytes, {true, 2});
    } catch (const JpegError&) {
    }
    try {
        readJpegSegments(bytes);
    } catch (const JpegError&) {
    }

    const QString in = dir.filePath("in.jpg");
    {
        QFile f(in);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return 0;
    }
    TExifPhoto photo;
    photo.FileName = in;
    if (photo.ReadExif(true, false) == 0) {
        QImage picture(16, 12, QImage::Format_BGR888);
        picture.fill(Qt::gray);
        photo.Bitmap = &picture;
        photo.UserComment = QString::fromUtf8("Zakład Foto, Łódź");
        try {
            photo.SaveJpegWithExif(dir.filePath("out.jpg"));
        } catch (const std::exception&) {
        }
    }
    return 0;
}
