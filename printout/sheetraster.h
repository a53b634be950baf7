#pragma once
// The raster drawing of a sheet: the page in bands of rows drawn on several threads, the spans
// of cells, copies of cell pictures and pen lines in page pixels. The layout that says where
// each thing goes is in photocanvas.
#include <QImage>

#include <vector>

namespace vimago::raster {

// Rows first .. end - 1 of a 24-bit page: what one band of the drawing writes. Bands of one
// page are drawn on several threads at once, so they reach the pixels through the plain
// pointer, never through the picture (whose row access counts detaches).
struct PageBand {
    uchar* bits;
    qsizetype stride;
    int width;
    int first;
    int end;
};

PageBand wholePage(QImage& page);

// Copies the whole source to (left, top) of the page, clipped to the band.
void copyClipped(const QImage& src, const PageBand& page, int left, int top);

// A run of pixels [begin, end) along one direction of the page.
struct Span {
    int begin;
    int end;
};

// The spans clipped to 0 .. limit, sorted and joined where they overlap or touch.
std::vector<Span> joinedSpans(std::vector<Span> spans, int limit);

// Whites the band where no cell will be copied, row padding included. The cells form a grid:
// a pixel is covered when its row lies in a row of cells and its column in a column of cells
// (`across` and `down`, joined spans). The page is written once instead of whited first and
// then mostly covered.
void whiteOutsideCells(const PageBand& page, const std::vector<Span>& across,
                       const std::vector<Span>& down);

// The pixels x0 .. x1 - 1 by y0 .. y1 - 1 in one colour, clipped to the band.
void fillRect(const PageBand& page, int x0, int y0, int x1, int y1, const uchar bgr[3]);

// A clipped segment in page pixels with its pen.
struct PixelLine {
    int ax, ay, bx, by;
    int width;
    uchar bgr[3];
};

// Bresenham to the end point, which is not drawn; the pen is a square centred on the line.
void drawPixelLine(const PixelLine& l, const PageBand& page);

}  // namespace vimago::raster
