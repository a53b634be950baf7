// Rendered sheets pixel for pixel: each sheet's digest was taken from a render known to be
// right, so any change to the drawing that moves a single pixel shows here.
#include "printout/photocanvas.h"
#include "tests/support/testsupport.h"

#include <QCryptographicHash>
#include <QImage>
#include <functional>
#include <ostream>
#include <gtest/gtest.h>
#include <random>
#include <string>

using namespace vimago;

namespace {

// A photo with smooth content and noise, so that a shifted or mis-sampled pixel changes the page.
QImage noisyPhoto(int w, int h)
{
    // Three bytes per pixel, which digest's row length counts on; the fixed seed makes the photo,
    // and so the digests, the same on every run.
    QImage img(w, h, QImage::Format_BGR888);
    std::mt19937 rng(7);
    for (int y = 0; y < h; ++y) {
        uchar* p = img.scanLine(y);
        for (int x = 0; x < w; ++x, p += 3) {
            // Each channel is a coordinate plus 0 to 31 of noise, wrapped by the uchar cast: x =
            // 300 with noise 5 gives 305 - 256 = 49.
            p[0] = uchar(x + (rng() & 31));
            p[1] = uchar(y + (rng() & 31));
            p[2] = uchar((x ^ y) + (rng() & 31));
        }
    }
    return img;
}

// Digest of the pixels only, row by row, without the row padding.
std::string digest(const QImage& img)
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    // The size goes in first, so two images with the same pixel bytes but different shapes still
    // differ: 2x6 and 6x2 both hold 36 bytes.
    const QByteArray size = QByteArray::number(img.width()) + 'x' + QByteArray::number(img.height());
    h.addData(size);
    for (int y = 0; y < img.height(); ++y)
        h.addData(QByteArrayView(reinterpret_cast<const char*>(img.constScanLine(y)), 3 * img.width()));
    return h.result().toHex().toStdString();
}

struct PixelSheetCase {
    const char* name;
    QSize photo;
    // Runs after the photo file is set and before the render, so it can override any default the
    // canvas was built with.
    std::function<void(TPhotoCanvas&)> set;
    const char* sha1;
};

// Lets gtest print the case's name in failure messages instead of the struct's raw bytes.
void PrintTo(const PixelSheetCase& c, std::ostream* os)
{
    *os << c.name;
}

class SheetPixels : public ::testing::TestWithParam<PixelSheetCase> {
protected:
    test::ProgramFolder folder;
};

TEST_P(SheetPixels, RenderKeepsEveryPixel)
{
    const PixelSheetCase& sc = GetParam();
    const QString file = folder.file(QStringLiteral("photo.bmp"));
    // The canvas reads the photo from disk through PhotoFile, so the generated image is saved as a
    // file first.
    ASSERT_TRUE(noisyPhoto(sc.photo.width(), sc.photo.height()).save(file, "BMP"));
    TPhotoCanvas canvas(Edition::Capture);
    canvas.ShowWarnings = false;
    canvas.PrintDest = 1;
    canvas.Group->PhotoFile = file;
    sc.set(canvas);
    ASSERT_EQ(canvas.RenderToBitmap(), 0);
    EXPECT_EQ(digest(canvas.Bitmap), sc.sha1) << sc.name;

    // After two renders of one centred photo on the same page, the render reuses a page buffer
    // that holds other pixels.
    TPhotoGroup& g = *canvas.Group;
    const int cols = g.Cols, rows = g.Rows;
    g.Cols = g.Rows = 1;
    ASSERT_EQ(canvas.RenderToBitmap(), 0);
    ASSERT_EQ(canvas.RenderToBitmap(), 0);
    g.Cols = cols, g.Rows = rows;
    ASSERT_EQ(canvas.RenderToBitmap(), 0);
    EXPECT_EQ(digest(canvas.Bitmap), sc.sha1) << sc.name << " (page buffer reused)";
}

// Each digest holds only for its case's photo size together with its setter; changing either one
// changes the expected value.
const PixelSheetCase kSheets[] = {
    {"default 2x2", {1200, 1543}, [](TPhotoCanvas&) {}, "478305dc7626f2f195aade505c86fa934774a85a"},
    {"A4 5x5", {1200, 1543},
     [](TPhotoCanvas& c) {
         // Comma operator: both page sides are set in one statement.
         c.PageWidth = 210, c.PageHeight = 297;
         c.Group->Cols = c.Group->Rows = 5;
     },
     "591784de350ea50d79ae9375ed0187b2082f78d8"},
    {"600 dpi, odd photo width", {613, 787}, [](TPhotoCanvas& c) { c.PrintDPI = 600; }, "13001a1e783650c6cae18d91b06cb7f90473765b"},
    {"203 dpi, cells of unequal rounding", {613, 787},
     [](TPhotoCanvas& c) {
         c.PrintDPI = 203;
         // Fractional gaps and sizes at 203 dpi give cell edges that are not whole pixels: 25.3 mm
         // is 25.3 / 25.4 * 203 ≈ 202.2 pixels and 1.7 mm ≈ 13.6, so each cell rounds differently.
         c.Group->Cols = 3, c.Group->Rows = 4;
         c.Group->XGap = 1.7, c.Group->YGap = 2.3;
         c.Group->PhotoWidth = 25.3, c.Group->PhotoHeight = 31.1;
     },
     "cd94e49c4233865fee0a00d6fefc9af1c2ccd9f7"},
    {"turned left", {613, 787}, [](TPhotoCanvas& c) { c.Group->Rotation = 1; }, "afab4586f975094e5109e4433a78fc3688896747"},
    {"turned right, cut to the proportion", {900, 700},
     [](TPhotoCanvas& c) {
         c.Group->Rotation = 2;
         c.CropToAspect = true;
     },
     "916d6b846d699ca1bdc73bd9650668b4071de819"},
    {"cut from a narrow source", {300, 787}, [](TPhotoCanvas& c) { c.CropToAspect = true; }, "1670b55b621a1d3116d2060d22f49c1ed55c3b6f"},
    {"cut from a flat source, landscape", {613, 200},
     [](TPhotoCanvas& c) {
         c.CropToAspect = true;
         c.Group->PhotoWidth = 45, c.Group->PhotoHeight = 35;
     },
     "6a58747112d2e716610571f42fc752252dc825aa"},
    {"square photo cut", {613, 787},
     [](TPhotoCanvas& c) {
         c.CropToAspect = true;
         c.Group->PhotoWidth = c.Group->PhotoHeight = 40;
     },
     "b57d645bf46b87e87a797e277a3c495928993ed8"},
    {"grid running off the page", {613, 787},
     [](TPhotoCanvas& c) {
         c.Group->Cols = 4;
         c.Group->Rows = 4;
     },
     "3e3edcfd1743271d946a5c9ed9558e32cf9101d5"},
    {"overlapping cells", {613, 787},
     [](TPhotoCanvas& c) {
         // Negative gaps move each cell back over its neighbour, by 3 mm across and 0.4 mm down.
         c.Group->XGap = -3;
         c.Group->YGap = -0.4;
         c.Group->Cols = 3;
     },
     "267f4ba2d0429b128302ae322f6cf6bb9972bb32"},
    {"no frames, no markers", {613, 787},
     [](TPhotoCanvas& c) {
         c.Group->Frames = false;
         c.Group->Markers = false;
     },
     "694553f0b4efc47b1cfce0d4d336dee38d1c8984"},
    {"grid touching the margins", {613, 787},
     [](TPhotoCanvas& c) {
         c.Margin = 0;
         c.PageWidth = 75, c.PageHeight = 95;
     },
     "0d0b67cd61f918e5465b79cc973028c23c562f05"},
    {"one-pixel photo", {1, 1}, [](TPhotoCanvas&) {}, "924a391afdbf89a816113060689052682aadb83c"},
    {"kind 4 single photo", {613, 787},
     [](TPhotoCanvas& c) {
         c.PrintDest = 4;
         c.PhotoWidthPix = 480, c.PhotoHeightPix = 615;
     },
     "39e5f2dcae2fbd1f7ce56d1d54acf772617cdebe"},
};

INSTANTIATE_TEST_SUITE_P(Sheets, SheetPixels, ::testing::ValuesIn(kSheets));

}  // namespace
