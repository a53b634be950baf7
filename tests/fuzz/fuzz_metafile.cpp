// Feeds arbitrary bytes to the contour reader (WMF, placeable WMF, EMF) and paints whatever
// loads, small, as the face frame does.
#include "platform/metafile.h"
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
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const QString path = fuzz::writeInput(QStringLiteral("contour.wmf"), bytes);
    if (path.isEmpty())
        return 0;
    MetafilePicture picture;
    QString error;
    if (!picture.load(path, &error)) {
        // A refused file says why and leaves no picture.
        if (error.isEmpty() || !picture.isNull())
            std::abort();
        return 0;
    }
    picture.sizeMm();
    picture.render(QSize(48, 64), true, Qt::white);
    picture.render(QSize(17, 9), false);
    return 0;
}
