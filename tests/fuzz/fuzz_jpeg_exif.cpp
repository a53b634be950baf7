// Feeds arbitrary bytes to the JPEG decoder (at full size, as camera photos and the photo browser
// decode, and at half size with the fast method, as previews do), the header and segment
// scanners and the EXIF photo (read and, when it finds a block, write again).
#include "picture/exifphoto.h"
#include "picture/jpegcodec.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdlib>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vimago;
    static QTemporaryDir dir;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QImage full;
    try {
        full = decodeJpeg(bytes);
    } catch (const JpegError&) {
    }
    try {
        const QImage half = decodeJpeg(bytes, {true, 2});
        // Half size rounds up: a picture that decodes whole decodes at half its size too.
        if (!full.isNull() && half.size() != QSize((full.width() + 1) / 2, (full.height() + 1) / 2))
            std::abort();
    } catch (const JpegError&) {
    }
    try {
        const JpegInfo info = readJpegInfo(bytes);
        if (!full.isNull() && (info.width != full.width() || info.height != full.height()))
            std::abort();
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
