/*
 * Raster operations on a 24-bit page, three bytes per pixel, reached through a PageBand's raw
 * pointer and stride. Every write is clipped to the band's rows first .. end - 1 and columns 0 ..
 * width - 1. Several bands of one page can therefore be drawn at once, each touching only its own
 * rows. joinedSpans prepares the sorted, disjoint spans that whiteOutsideCells walks. fillRect is
 * the single pixel writer behind drawPixelLine.
 */
#include "printout/sheetraster.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vimago::raster {

// A band over every row of the picture. bits() is called here once, before any band work starts.
PageBand wholePage(QImage& page)
{
    return {page.bits(), page.bytesPerLine(), page.width(), 0, page.height()};
}

// The source must also use three bytes per pixel, since the copy length is three times the pixel
// count. Example: left = -5, a source 20 wide and a page 100 wide give x0 = 0 and x1 = 15. That
// copies 15 pixels starting at source column 5.
void copyClipped(const QImage& src, const PageBand& page, int left, int top)
{
    const int x0 = std::max(left, 0);
    const int x1 = std::min(left + src.width(), page.width);
    const int y0 = std::max(top, page.first);
    const int y1 = std::min(top + src.height(), page.end);
    if (x0 >= x1 || y0 >= y1)
        return;
    // Row y of the page takes source row y - top, starting at source column x0 - left.
    const size_t bytes = 3 * size_t(x1 - x0);
    for (int y = y0; y < y1; ++y)
        std::memcpy(page.bits + y * page.stride + 3 * x0, src.constScanLine(y - top) + 3 * (x0 - left),
                    bytes);
}

// Spans are clipped first, so an out-of-range span that ends up empty is dropped below. Example
// with limit 11: {5,10}, {10,12} and {20,18} become {5,10}, {10,11} and an empty span. The result
// is one span {5,11}, because touching spans (begin equal to the last end) are joined.
std::vector<Span> joinedSpans(std::vector<Span> spans, int limit)
{
    std::vector<Span> joined;
    for (Span& s : spans) {
        s.begin = std::max(s.begin, 0);
        s.end = std::min(s.end, limit);
    }
    std::sort(spans.begin(), spans.end(), [](Span a, Span b) { return a.begin < b.begin; });
    for (const Span& s : spans) {
        if (s.begin >= s.end)
            continue;
        // The input is sorted by begin, so only the last joined span can overlap the next one.
        if (!joined.empty() && s.begin <= joined.back().end)
            joined.back().end = std::max(joined.back().end, s.end);
        else
            joined.push_back(s);
    }
    return joined;
}

// Both lists must come from joinedSpans, sorted and disjoint: across clipped to the page width,
// down to its height. An unsorted or overlapping list makes c.begin - x negative, and the memset
// length wraps to a huge size.
void whiteOutsideCells(const PageBand& page, const std::vector<Span>& across,
                       const std::vector<Span>& down)
{
    // Whites complete rows, padding included, clipped to the band. The rows above the first cell
    // row, between cell rows and below the last one are handled here.
    auto wholeRows = [&](int from, int to) {
        from = std::max(from, page.first);
        to = std::min(to, page.end);
        if (from < to)
            std::memset(page.bits + from * page.stride, 0xFF, size_t((to - from) * page.stride));
    };
    int y = 0;
    for (const Span& r : down) {
        wholeRows(y, r.begin);
        // Only the rows of this cell row that lie inside the band are visited.
        for (int yy = std::max(r.begin, page.first); yy < std::min(r.end, page.end); ++yy) {
            uchar* const line = page.bits + yy * page.stride;
            int x = 0;
            for (const Span& c : across) {
                // Whites the gap from the previous column's end up to this column's start. The
                // first gap starts at x = 0.
                std::memset(line + 3 * x, 0xFF, 3 * size_t(c.begin - x));
                x = c.end;
            }
            // Whites from the last column's end to the end of the stride, which covers the row
            // padding.
            std::memset(line + 3 * x, 0xFF, size_t(page.stride - 3 * x));
        }
        y = r.end;
    }
    wholeRows(y, page.end);
}

// Clipping can leave an empty range. The loops then do nothing, so no early return is needed.
void fillRect(const PageBand& page, int x0, int y0, int x1, int y1, const uchar bgr[3])
{
    const int xa = std::max(x0, 0);
    const int xb = std::min(x1, page.width);
    const int ya = std::max(y0, page.first);
    const int yb = std::min(y1, page.end);
    for (int yy = ya; yy < yb; ++yy) {
        uchar* d = page.bits + yy * page.stride + 3 * xa;
        for (int xx = xa; xx < xb; ++xx, d += 3) {
            d[0] = bgr[0];
            d[1] = bgr[1];
            d[2] = bgr[2];
        }
    }
}

// A line with equal end points draws nothing. The straight branch is skipped because both
// differences are zero, and the walk loop does not run.
void drawPixelLine(const PixelLine& l, const PageBand& page)
{
    int ax = l.ax, ay = l.ay;
    const int bx = l.bx, by = l.by;
    const int dx = std::abs(bx - ax), sx = ax < bx ? 1 : -1;
    const int dy = -std::abs(by - ay), sy = ay < by ? 1 : -1;
    // The square pen starts half a width before the point. Width 3 (half 1) covers ax - 1 .. ax +
    // 1. Width 4 (half 2) covers ax - 2 .. ax + 1.
    const int half = l.width / 2;
    if ((dx == 0) != (dy == 0)) {
        // Across or down, as frames and markers are: the squares of the walk make one rectangle
        // from the start to the pixel before the end.
        const int xa = std::min(ax, bx - sx), xb = std::max(ax, bx - sx);
        // Example: a line from (10,5) to (20,5), width 3. Here xa = 10 and xb = 19, so x0 = 9 and
        // x1 = 21, covering pixels 9 .. 20. With y0 = 4 and y1 = 7, rows 4 .. 6 are filled.
        const int ya = std::min(ay, by - sy), yb = std::max(ay, by - sy);
        const int x0 = (dx == 0 ? ax : xa) - half, x1 = (dx == 0 ? ax : xb) - half + l.width;
        const int y0 = (dy == 0 ? ay : ya) - half, y1 = (dy == 0 ? ay : yb) - half + l.width;
        fillRect(page, x0, y0, x1, y1, l.bgr);
        return;
    }
    // dy is kept negative, so err starts as dx - |dy|. Each pass stamps the pen at the current
    // point and then steps x, y or both. The end point is never stamped.
    int err = dx + dy;
    while (ax != bx || ay != by) {
        fillRect(page, ax - half, ay - half, ax - half + l.width, ay - half + l.width, l.bgr);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            ax += sx;
        }
        if (e2 <= dx) {
            err += dx;
            ay += sy;
        }
    }
}

}  // namespace vimago::raster
