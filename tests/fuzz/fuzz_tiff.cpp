// Feeds arbitrary bytes to the TIFF reader through a file, as the photo browser opens one; a
// picture that loads is written again, packed, to exercise the writer on whatever it holds.
#include "capture/tiffbitmap.h"
#include "platform/messages.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vimago;
    static QTemporaryDir dir;
    // Reading failures are expected here; they are recorded, not printed.
    RecordingMessages rec;
    ScopedMessageService guard(&rec);

    const QString in = dir.filePath("in.tif");
    {
        QFile f(in);
        if (!f.open(QIODevice::WriteOnly) ||
            f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            return 0;
    }
    TTIFFBitMap bmp;
    if (bmp.LoadFromTiffFile(in) && qint64(bmp.width()) * bmp.height() <= 1 << 18)
        bmp.SaveToTiffFile(dir.filePath("out.tif"), true);
    return 0;
}
