// Feeds arbitrary bytes to the photo browser's file dispatch: the first byte names the file's
// extension (JPEG, BMP, TIFF in their spellings, or none the browser takes), the rest is the
// file. The selected file is read whole at its full size by the reader its extension names, its
// EXIF taken for the printout, then turned (up to 4 million pixels), marked ready to print and
// loaded as the browser's buttons do; the canvas gets its own EXIF source back when the browser is cancelled.
#include "capture/dialogs/photobrowserlogic.h"
#include "picture/exifphoto.h"
#include "printout/photocanvas.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vimago::fuzz::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vimago;
    if (size < 1)
        return 0;
    static constexpr const char* kNames[] = {"Foto.jpg", "FOTO.JPEG", "foto.bmp", "foto.tif",
                                             "foto.TIFF", "foto.png"};
    const QString name = QString::fromLatin1(kNames[data[0] % std::size(kNames)]);
    fuzz::QuietMessages quiet;
    const QString path = fuzz::writeInput(name, fuzz::bytesOf(data + 1, size - 1));
    if (path.isEmpty())
        return 0;

    TPhotoCanvas canvas(Edition::Capture);
    canvas.ShowWarnings = false;
    const QString before = canvas.ExifPhoto ? canvas.ExifPhoto->FileName : QString();
    TReadImageLogic browser(&canvas);
    browser.FormShow();
    browser.ItemSelected(path, name, true);
    const QImage& picture = browser.Picture();
    if (!picture.isNull() && picture.format() != QImage::Format_BGR888)
        std::abort();
    const QSize size0 = picture.size();
    // The turns run pixel by pixel, the same for every size: a picture of millions of pixels
    // (a few bytes of a run-length file can stand for one) would spend the fuzzer's time on
    // them instead of the readers.
    if (qint64(size0.width()) * size0.height() <= 4'000'000) {
        browser.RotatePreview(90);
        if (browser.Picture().size() != size0.transposed())
            std::abort();
        browser.RotatePreview(-450);
        if (browser.Picture().size() != size0)
            std::abort();
    }
    browser.ToggleReadyToPrint();
    browser.btnReadFileClick();
    browser.Reselect();
    if (browser.Picture().size() != size0 || browser.TotalRotation() != 0)
        std::abort();
    browser.FormClosed(false);
    if (canvas.ExifPhoto && canvas.ExifPhoto->FileName != before)
        std::abort();
    return 0;
}
