// Feeds arbitrary bytes to the BMP reader: its 24-bit pictures (of palette, 16-, 24-, 32-bit and
// run-length files) are written again as plain 24-bit files and must read back the same, and
// the photo of a printout (cut and turned) as a sheet loads it.
#include "picture/bmpread.h"
#include "printout/photocanvas.h"
#include "tests/fuzz/fuzzsupport.h"

#include <QBuffer>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vimago::fuzz::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vimago;
    fuzz::QuietMessages quiet;
    const QString path = fuzz::writeInput(QStringLiteral("photo.bmp"), fuzz::bytesOf(data, size));
    if (path.isEmpty())
        return 0;
    bool truncated = false;
    const QImage plain = readBmpAs24(path, truncated);
    if (!plain.isNull()) {
        if (truncated || plain.format() != QImage::Format_BGR888)
            std::abort();
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        if (!writePlainBmp24(out, plain))
            std::abort();
        const QString again = fuzz::writeInput(QStringLiteral("again.bmp"), out.data());
        bool cut = false;
        if (!again.isEmpty() && readBmpAs24(again, cut) != plain)
            std::abort();
    }

    TPhotoCanvas canvas(Edition::Capture);
    canvas.ShowWarnings = false;
    canvas.CropToAspect = size % 2 == 0;
    canvas.Group->PhotoFile = path;
    canvas.Group->Rotation = std::uint8_t(size % 3);
    try {
        canvas.Group->LoadPhoto();
    } catch (const PrintoutError&) {
    }
    return 0;
}
