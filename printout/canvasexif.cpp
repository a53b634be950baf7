// The canvas's EXIF photo, kept apart so that the canvas builds before the EXIF photo does.
#include "printout/photocanvas.h"

#if __has_include("printout/exifphoto.h")
#include "printout/exifphoto.h"

namespace vimago {

TExifPhoto* makeExifPhoto()
{
    return new TExifPhoto();
}

void ExifPhotoDeleter::operator()(TExifPhoto* photo) const
{
    delete photo;
}

}  // namespace vimago

#else

namespace vimago {

TExifPhoto* makeExifPhoto()
{
    return nullptr;
}

void ExifPhotoDeleter::operator()(TExifPhoto*) const {}

}  // namespace vimago

#endif
