/*
 * Lays out and renders photo printouts. A TPhotoGroup places Cols by Rows identical copies of one
 * BMP photo on a page, with optional frames and cut markers. A TPhotoCanvas holds the page, the
 * output kind and the last render. Millimetre sizes are checked against fixed limits and converted
 * to 24-bit BGR pictures at PrintDPI. RenderToBitmap runs CheckSizes and then, for the EXIF kind,
 * resamples the single photo to its pixel size. Otherwise the group draws the sheet from
 * ComputeLayout, LoadPhoto, CellRect and CellMarkers, replaying a step list band by band.
 */
#include "printout/photocanvas.h"

#include "platform/messages.h"
#include "platform/programfolder.h"
#include "picture/bitmaprotate.h"
#include "picture/bmpread.h"
#include "printout/printouttexts.h"
#include "printout/sheetraster.h"
#include "picture/rowbands.h"
#include "printout/xmleventparser.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <optional>

namespace vimago {

using namespace raster;

namespace {

constexpr TColor kFrameColour = 0xE8E8E8;
constexpr TColor kMarkerColour = 0;
constexpr double kMarginThreshold = 0.7;  // markers in a margin only when it is wider
constexpr double kGapThreshold = 2.0;     // markers in a gap only when it is wider
constexpr double kClearance = 0.5;        // between a marker and the photo edge

// Limits that keep a mistyped printout from allocating gigabytes.
constexpr double kMaxLengthMm = 2000.0;
constexpr int kMaxDpi = 2400;
constexpr int kMaxCopies = 10000;
constexpr int kMaxCanvasSide = 20000;
// 150 million pixels is 450 MB at three bytes each; a 20000 by 20000 page of 400 million pixels is
// refused even though each side passes.
constexpr long long kMaxCanvasPixels = 150'000'000;

int px(int dpi, double mm)
{
    return MmToPixels(1, dpi, mm);
}

void requireLength(double v, PrintoutCheck what, bool positive)
{
    // isfinite rejects NaN and infinities first; zero passes only when positive is false, as for
    // the margin and the gaps.
    const bool ok = std::isfinite(v) && std::fabs(v) <= kMaxLengthMm && (!positive || v > 0);
    if (!ok)
        throw PrintoutError(printoutCheckText(what).arg(v).toStdString());
}

void requirePicture(long long w, long long h, PrintoutCheck what)
{
    // Taken as long long so that w * h cannot overflow before it is compared.
    if (w < 1 || h < 1 || w > kMaxCanvasSide || h > kMaxCanvasSide || w * h > kMaxCanvasPixels)
        throw PrintoutError(printoutCheckText(what).arg(w).arg(h).toStdString());
}

// White is all bytes 0xFF in 24 bits; much quicker than a generic fill.
void fillWhite(QImage& image)
{
    // Valid only for BGR888, where white is 0xFF in every byte.
    std::memset(image.bits(), 0xFF, size_t(image.sizeInBytes()));
}

QImage newPicture(int w, int h, PrintoutCheck what)
{
    // Checked before allocating, so a size past the limits throws its own check text; a null image
    // after a passed check means memory ran out.
    requirePicture(w, h, what);
    QImage image(w, h, QImage::Format_BGR888);
    if (image.isNull())
        throw PrintoutError(printoutCheckText(PrintoutCheck::NoMemory).arg(w).arg(h).toStdString());
    return image;
}

// A quarter turn: left is 90 degrees counter-clockwise. The bitmap routine's turn, in blocks
// that stay in the caches, into a picture of the printout's own limits.
QImage quarterTurn(const QImage& src, bool left)
{
    // Width and height swap for a quarter turn, and the new size meets the same limits as any
    // printout picture.
    QImage dst = newPicture(src.height(), src.width(), PrintoutCheck::TurnedPhotoPixels);
    QuarterTurnInto(src, dst, left);
    return dst;
}

// A nearest-pixel copy of the source at another size.
QImage stretched(const QImage& src, int w, int h)
{
    QImage dst = newPicture(w, h, PrintoutCheck::CellPixels);
    const int sw = src.width();
    const int sh = src.height();
    // Byte offsets of the source column for each result column, computed once: x * sw / w in 64
    // bits. Example: sw = 100, w = 101 maps result column 100 to source column 99.
    std::vector<int> xmap(w);
    for (int x = 0; x < w; ++x)
        xmap[x] = 3 * int((long long)x * sw / w);
    for (int y = 0; y < h; ++y) {
        // Row y takes source row y * sh / h, rounded down, so repeated or skipped rows spread
        // evenly.
        const uchar* s = src.constScanLine(int((long long)y * sh / h));
        uchar* d = dst.scanLine(y);
        if (w == sw) {  // only the height differs: whole rows
            std::memcpy(d, s, 3 * size_t(w));
            continue;
        }
        for (int x = 0; x < w; ++x, d += 3) {
            d[0] = s[xmap[x]];
            d[1] = s[xmap[x] + 1];
            d[2] = s[xmap[x] + 2];
        }
    }
    return dst;
}

// The cell picture at each rounded cell size met on the page: the separately rounded edges
// make a cell now and then a pixel wider or higher than the cell picture, and each size is
// stretched once, not once per cell.
class CellSizes {
public:
    explicit CellSizes(const QImage& cell) : m_cell(cell) {}
    // The cell picture itself at its own size, otherwise the stretched copy for that size, made on
    // the first request.
    const QImage& at(int w, int h)
    {
        if (w == m_cell.width() && h == m_cell.height())
            return m_cell;
        for (const auto& [size, image] : m_stretched) {
            if (size == QSize(w, h))
                return image;
        }
        m_stretched.emplace_back(QSize(w, h), stretched(m_cell, w, h));
        return m_stretched.back().second;
    }

private:
    // Held by reference, so the cell picture must outlive this object, as it does in drawSheet.
    const QImage& m_cell;
    // A deque because emplace_back leaves earlier elements in place, and drawSheet keeps pointers
    // to the returned images in its steps.
    std::deque<std::pair<QSize, QImage>> m_stretched;
};

// The segment clipped to the page and in pixels, or nothing when it lies wholly outside.
std::optional<PixelLine> pixelLine(const TPhotoGroup& g, TColor colour, double x1, double y1,
                                   double x2, double y2)
{
    // ClipLineToPage works on the copies passed in here, so the caller's millimetres are
    // unchanged.
    if (g.ClipLineToPage(x1, y1, x2, y2) != 0)
        return std::nullopt;
    const int dpi = g.Canvas->PrintDPI;
    // Example: at 300 dpi black is 300 / 299 + 1 = 2 pixels wide and other colours 300 / 301 + 1 =
    // 1; at 600 dpi they are 3 and 2.
    const int width = (colour & 0xFFFFFF) == 0 ? dpi / 299 + 1 : dpi / 301 + 1;
    return PixelLine{px(dpi, x1), px(dpi, y1), px(dpi, x2), px(dpi, y2), width,
                     {uchar(colour >> 16), uchar(colour >> 8), uchar(colour)}};
}

}  // namespace

// ---------------------------------------------------------------- TPhotoGroup

TPhotoGroup::TPhotoGroup(TPhotoCanvas* canvas) : Canvas(canvas)
{
    // The footer follows the canvas's edition, or the capture edition when there is no canvas.
    FooterText = printoutTexts(canvas ? canvas->edition() : Edition::Capture).footer;
    SetDefaults();
}

int TPhotoGroup::SetDefaults()
{
    Rows = 2;
    Cols = 2;
    XGap = 5.0;
    YGap = 5.0;
    PhotoHeight = 45.0;
    PhotoWidth = 35.0;
    Rotation = 0;
    Markers = true;
    Frames = true;
    return 0;
}

TLayout TPhotoGroup::ComputeLayout()
{
    // Non-positive counts are replaced in the group itself, so later CellRect and CellMarkers
    // calls see the same grid.
    if (Rows <= 0)
        Rows = 2;
    if (Cols <= 0)
        Cols = 2;
    TLayout l;
    l.CellW = PhotoWidth;
    l.CellH = PhotoHeight;
    // Both quarter turns swap the cell, so a turned photo keeps its own proportion on the page.
    if (Rotation == 1 || Rotation == 2)
        std::swap(l.CellW, l.CellH);
    const double totalW = Cols * l.CellW + (Cols - 1) * XGap;
    const double totalH = Rows * l.CellH + (Rows - 1) * YGap;
    TPhotoCanvas& cv = *Canvas;

    // A horizontal overflow is reported only when the previous layout fitted; a vertical one
    // at every layout; one call shows at most one message.
    bool horizontal = false;
    bool overflow = false;
    // Example with the defaults: page 100 by 150, margin 5, 2 by 2 cells of 35 by 45, gaps of 5.
    // totalW = 75 fits in 90, so OffX = 12.5; totalH = 95 fits in 140, so OffY = 27.5.
    if (cv.PageWidth - 2 * cv.Margin >= totalW) {
        l.OffX = (cv.PageWidth - totalW) / 2;
    } else {
        if (cv.ShowWarnings && !cv.OutOfMargins)
            cv.showOutOfMargins();
        // An overflowing grid starts at the margin and runs past the opposite one; the defaults
        // with Rotation 1 give totalW = 95 and OffX = 5.
        l.OffX = cv.Margin;
        horizontal = true;
        overflow = true;
    }
    if (cv.PageHeight - 2 * cv.Margin >= totalH) {
        l.OffY = (cv.PageHeight - totalH) / 2;
    } else {
        if (cv.ShowWarnings && !horizontal)
            cv.showOutOfMargins();
        l.OffY = cv.Margin;
        overflow = true;
    }
    // Kept for the next call's horizontal rule.
    cv.OutOfMargins = overflow;
    return l;
}

void TPhotoGroup::ComputeLayout(double& cellW, double& cellH, double& offX, double& offY)
{
    const TLayout l = ComputeLayout();
    cellW = l.CellW;
    cellH = l.CellH;
    offX = l.OffX;
    offY = l.OffY;
}

TCellRect TPhotoGroup::CellRect(const TLayout& l, int c, int r) const
{
    TCellRect rc;
    // Cells advance by one cell plus one gap; with the defaults column 1 starts at 12.5 + 40 =
    // 52.5.
    rc.Left = l.OffX + c * (l.CellW + XGap);
    rc.Top = l.OffY + r * (l.CellH + YGap);
    rc.Right = rc.Left + l.CellW;
    rc.Bottom = rc.Top + l.CellH;
    return rc;
}

std::vector<TSegment> TPhotoGroup::CellMarkers(const TLayout& l, int c, int r) const
{
    std::vector<TSegment> s;
    if (!Markers)
        return s;
    const TCellRect rc = CellRect(l, c, r);
    const double pw = Canvas->PageWidth;
    const double ph = Canvas->PageHeight;
    // Side markers follow the vertical offset, those above and below the horizontal one.
    if (c == 0 && l.OffY > kMarginThreshold) {
        s.push_back({0, rc.Top, l.OffX - kClearance, rc.Top});
        s.push_back({0, rc.Bottom, l.OffX - kClearance, rc.Bottom});
    }
    // The last column gets markers out to the page edge; other columns get short ones inside the
    // gap, only when it is wider than 2 mm, kept 0.5 mm from both photos.
    if (c == Cols - 1) {
        if (l.OffY > kMarginThreshold) {
            s.push_back({rc.Right + kClearance, rc.Top, pw, rc.Top});
            s.push_back({rc.Right + kClearance, rc.Bottom, pw, rc.Bottom});
        }
    } else if (XGap > kGapThreshold) {
        s.push_back({rc.Right + kClearance, rc.Top, rc.Right + XGap - kClearance, rc.Top});
        s.push_back({rc.Right + kClearance, rc.Bottom, rc.Right + XGap - kClearance, rc.Bottom});
    }
    // The same rules for the top row, the bottom row and the gaps between rows.
    if (r == 0 && l.OffX > kMarginThreshold) {
        s.push_back({rc.Left, 0, rc.Left, l.OffY - kClearance});
        s.push_back({rc.Right, 0, rc.Right, l.OffY - kClearance});
    }
    if (r == Rows - 1) {
        if (l.OffX > kMarginThreshold) {
            s.push_back({rc.Left, rc.Bottom + kClearance, rc.Left, ph});
            s.push_back({rc.Right, rc.Bottom + kClearance, rc.Right, ph});
        }
    } else if (YGap > kGapThreshold) {
        s.push_back({rc.Left, rc.Bottom + kClearance, rc.Left, rc.Bottom + YGap - kClearance});
        s.push_back({rc.Right, rc.Bottom + kClearance, rc.Right, rc.Bottom + YGap - kClearance});
    }
    return s;
}

QImage TPhotoGroup::LoadPhoto() const
{
    if (PhotoFile.isEmpty())
        throw PrintoutError("No photo is set for the printout.");
    const auto unreadable = [this] {
        return PrintoutError(QStringLiteral("The photo \"%1\" cannot be read as a BMP picture.")
                                 .arg(PhotoFile)
                                 .toStdString());
    };
    // The BMP reader is tried first; a truncated file fails outright, and only a null result
    // without truncation falls back to Qt's BMP loader.
    bool truncated = false;
    QImage photo = readBmpAs24(PhotoFile, truncated);
    if (truncated)
        throw unreadable();
    if (photo.isNull()) {
        QImage loaded;
        if (!loaded.load(PhotoFile, "BMP") || loaded.isNull())
            throw unreadable();
        photo = loaded.convertToFormat(QImage::Format_BGR888);
        if (photo.isNull())
            throw PrintoutError("Not enough memory for the photo.");
    }
    // Cut before turning: the cut uses PhotoWidth to PhotoHeight, and the turn then matches the
    // swapped cell of ComputeLayout.
    if (Canvas && Canvas->CropToAspect)
        photo = CropToAspect(photo);
    if (Rotation == 1)
        photo = quarterTurn(photo, true);
    else if (Rotation == 2)
        photo = quarterTurn(photo, false);
    return photo;
}

QImage TPhotoGroup::CropToAspect(const QImage& source) const
{
    // Checked here as well, because the divisions below need both sizes positive and finite.
    requireLength(PhotoWidth, PrintoutCheck::PhotoWidth, true);
    requireLength(PhotoHeight, PrintoutCheck::PhotoHeight, true);
    const QImage src = source.format() == QImage::Format_BGR888
                           ? source
                           : source.convertToFormat(QImage::Format_BGR888);
    const long long W = src.width();
    const long long H = src.height();
    if (PhotoWidth == PhotoHeight)
        return src;  // shares the pixels until either side writes
    long long x0 = 0, y0 = 0, w = W, h = H;
    if (PhotoHeight > PhotoWidth) {
        // Example: a 1000 by 1000 source for 35 by 45 gives w = round(777.8) = 778 and x0 = (1000
        // - 778) / 2 = 111.
        w = RoundHalfEven((long double)PhotoWidth * H / PhotoHeight);
        x0 = (W - w) / 2;  // truncates toward zero, as the cut is defined
    } else {
        h = RoundHalfEven((long double)PhotoHeight * W / PhotoWidth);
        y0 = (H - h) / 2;
    }
    // Capped at one past the side limit, so a huge cut is refused by newPicture instead of
    // wrapping in the int conversion.
    QImage dst = newPicture(int(std::min<long long>(w, kMaxCanvasSide + 1)),
                            int(std::min<long long>(h, kMaxCanvasSide + 1)), PrintoutCheck::CutPhotoPixels);
    // Only the part of the cut that lies on the source is copied; the rest is white.
    const long long sx0 = std::max<long long>(x0, 0);
    const long long sx1 = std::min<long long>(x0 + w, W);
    const long long sy0 = std::max<long long>(y0, 0);
    const long long sy1 = std::min<long long>(y0 + h, H);
    // The white fill is done only when part of the cut lies off the source; otherwise every pixel
    // is copied over anyway.
    if (sx0 > x0 || sx1 < x0 + w || sy0 > y0 || sy1 < y0 + h)
        fillWhite(dst);
    if (sx0 < sx1) {
        for (long long sy = sy0; sy < sy1; ++sy)
            std::memcpy(dst.scanLine(int(sy - y0)) + 3 * (sx0 - x0), src.constScanLine(int(sy)) + 3 * sx0,
                        size_t(3 * (sx1 - sx0)));
    }
    return dst;
}

int TPhotoGroup::ClipLineToPage(double& x1, double& y1, double& x2, double& y2) const
{
    // Each axis is ordered on its own, so a segment given right to left comes back left to right.
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    const double pw = Canvas->PageWidth;
    const double ph = Canvas->PageHeight;
    // Written negated so that NaN ends count as outside; a segment that only touches the page edge
    // (x2 == 0) is outside too.
    if (!(x2 > 0) || !(x1 < pw) || !(y2 > 0) || !(y1 < ph))
        return -1;
    if (x1 < 0)
        x1 = 0;
    if (x2 > pw)
        x2 = pw;
    if (y1 < 0)
        y1 = 0;
    if (y2 > ph)
        y2 = ph;
    return 0;
}

int TPhotoGroup::DrawToBitmap(QImage& bitmap)
{
    return drawSheet(bitmap, false);
}

int TPhotoGroup::drawSheet(QImage& bitmap, bool whiteFirst)
{
    TPhotoCanvas& cv = *Canvas;
    // Checked before any allocation or layout message.
    cv.CheckSizes();
    if (bitmap.format() != QImage::Format_BGR888 || bitmap.isNull())
        throw PrintoutError("The page picture must be a 24-bit picture.");
    const int dpi = cv.PrintDPI;
    const TLayout l = ComputeLayout();
    QImage cell;
    {
        // The photo lives only in this block, so the full-size photo is freed before the page is
        // drawn.
        const QImage photo = LoadPhoto();
        cell = newPicture(px(dpi, l.CellW), px(dpi, l.CellH), PrintoutCheck::CellPixels);
        ResampleBilinear(photo, cell);
    }
    // A column's pixel edges are the same in every row and a row's in every column.
    std::vector<Span> columns, rows;
    // Each edge is rounded on its own, so cells and gaps line up exactly in pixels, and end -
    // begin may differ by one between columns or rows.
    for (int c = 0; c < Cols; ++c) {
        const TCellRect rc = CellRect(l, c, 0);
        columns.push_back({px(dpi, rc.Left), px(dpi, rc.Right)});
    }
    for (int r = 0; r < Rows; ++r) {
        const TCellRect rc = CellRect(l, 0, r);
        rows.push_back({px(dpi, rc.Top), px(dpi, rc.Bottom)});
    }

    // The sheet as a list of steps in drawing order, each a cell copy or a line; every band of
    // rows then takes all the steps in that order, so overlaps come out as in one pass.
    struct Step {
        const QImage* cell;  // a copy of this to (left, top), or else the line
        int left, top;
        PixelLine line;
    };
    std::vector<Step> steps;
    CellSizes sizes(cell);
    auto addLine = [&](TColor colour, double x1, double y1, double x2, double y2) {
        if (const auto line = pixelLine(*this, colour, x1, y1, x2, y2))
            steps.push_back({nullptr, 0, 0, *line});
    };
    // Column by column, each cell is followed by its frame and markers, so a later cell covers an
    // earlier cell's lines where they overlap.
    for (int c = 0; c < Cols; ++c) {
        for (int r = 0; r < Rows; ++r) {
            const TCellRect rc = CellRect(l, c, r);
            const int left = columns[size_t(c)].begin, top = rows[size_t(r)].begin;
            const int w = columns[size_t(c)].end - left, h = rows[size_t(r)].end - top;
            // A cell that rounds to no pixels is skipped, but its frame and markers are still
            // added.
            if (w > 0 && h > 0)
                steps.push_back({&sizes.at(w, h), left, top, {}});
            if (Frames) {
                addLine(kFrameColour, rc.Left, rc.Top, rc.Left, rc.Bottom);
                addLine(kFrameColour, rc.Left, rc.Top, rc.Right, rc.Top);
                addLine(kFrameColour, rc.Left, rc.Bottom, rc.Right, rc.Bottom);
                addLine(kFrameColour, rc.Right, rc.Top, rc.Right, rc.Bottom);
            }
            for (const TSegment& s : CellMarkers(l, c, r))
                addLine(kMarkerColour, s.X1, s.Y1, s.X2, s.Y2);
        }
    }

    // The parts of the page that columns and rows cover, so whitening can skip what the cells
    // overwrite.
    const std::vector<Span> across = joinedSpans(columns, bitmap.width());
    const std::vector<Span> down = joinedSpans(rows, bitmap.height());
    const PageBand page = wholePage(bitmap);
    forRowBands(page.end, bitmap.sizeInBytes(), [&](int first, int end) {
        PageBand band = page;
        band.first = first;
        band.end = end;
        // Only a reused buffer from RenderToBitmap needs whitening; the page given to DrawToBitmap
        // is already white.
        if (whiteFirst)
            whiteOutsideCells(band, across, down);
        for (const Step& s : steps) {
            if (s.cell)
                copyClipped(*s.cell, band, s.left, s.top);
            else
                drawPixelLine(s.line, band);
        }
    });
    return 0;
}

int TPhotoGroup::DrawLine(TColor colour, QImage& bitmap, double x1, double y1, double x2,
                          double y2) const
{
    const auto line = pixelLine(*this, colour, x1, y1, x2, y2);
    if (!line)
        return -1;
    // Unlike the sheet, this line is drawn on the whole page at once.
    drawPixelLine(*line, wholePage(bitmap));
    return 0;
}

// ---------------------------------------------------------------- TPhotoCanvas

TPhotoCanvas::TPhotoCanvas(Edition edition, pugi::xml_document* model)
    : Model(model), m_edition(edition), m_ownParser(std::make_unique<TXmlEventParser>())
{
    ExifPhoto = std::make_unique<TExifPhoto>(edition);
    // The callbacks capture this; the canvas can be neither copied nor assigned, so they always
    // reach this object.
    m_ownParser->OnAttribute = [this](const QString& n, const QString& v, bool s) {
        ParserAttribute(n, v, s);
    };
    m_ownParser->OnStartElement = [this](const QString& n) { ParserStartElement(n); };
    m_ownParser->OnEndElement = [this](const QString& n) { ParserEndElement(n); };
    Parser = m_ownParser.get();
    // Called last, because the group it creates reads the edition set above.
    SetDefaults();
}

TPhotoCanvas::~TPhotoCanvas() = default;

int TPhotoCanvas::SetDefaults()
{
    PrintDPI = 300;
    Margin = 5.0;
    PageWidth = 100.0;
    PageHeight = 150.0;
    PrintDest = 0;
    // An existing group is reset in place, so pointers to it stay valid.
    if (Group)
        Group->SetDefaults();
    else
        Group.reset(new TPhotoGroup(this));
    return 0;
}

void TPhotoCanvas::showOutOfMargins() const
{
    messages().show(MsgKind::Warning, QString(), printoutTexts(m_edition).outOfMargins,
                    MsgButtons::Ok);
}

void TPhotoCanvas::CheckSizes() const
{
    const TPhotoGroup& g = *Group;
    requireLength(g.PhotoWidth, PrintoutCheck::PhotoWidth, true);
    requireLength(g.PhotoHeight, PrintoutCheck::PhotoHeight, true);
    // The EXIF kind takes its size from the photo's pixels, so the page, margin, gaps, grid and
    // resolution are not checked for it.
    if (PrintDest == kExifOutputKind) {
        if (PhotoWidthPix <= 0 || PhotoHeightPix <= 0)
            throw PrintoutError(printoutCheckText(PrintoutCheck::NoPixelSize)
                                    .arg(PhotoWidthPix)
                                    .arg(PhotoHeightPix)
                                    .toStdString());
        requirePicture(PhotoWidthPix, PhotoHeightPix, PrintoutCheck::PhotoPixels);
        return;
    }
    requireLength(PageWidth, PrintoutCheck::PageWidth, true);
    requireLength(PageHeight, PrintoutCheck::PageHeight, true);
    requireLength(Margin, PrintoutCheck::Margin, false);
    requireLength(g.XGap, PrintoutCheck::HorizontalGap, false);
    requireLength(g.YGap, PrintoutCheck::VerticalGap, false);
    // Counts of 0 or less are taken as 2, as ComputeLayout will make them, and long long keeps the
    // product exact.
    const long long cols = g.Cols <= 0 ? 2 : g.Cols;
    const long long rows = g.Rows <= 0 ? 2 : g.Rows;
    if (cols * rows > kMaxCopies)
        throw PrintoutError(printoutCheckText(PrintoutCheck::Grid).arg(cols).arg(rows).toStdString());
    if (PrintDPI < 1 || PrintDPI > kMaxDpi)
        throw PrintoutError(printoutCheckText(PrintoutCheck::Resolution).arg(PrintDPI).toStdString());
    // Both the whole page and one photo cell must fit the pixel limits at this resolution.
    requirePicture(px(PrintDPI, PageWidth), px(PrintDPI, PageHeight), PrintoutCheck::PagePixels);
    requirePicture(px(PrintDPI, g.PhotoWidth), px(PrintDPI, g.PhotoHeight), PrintoutCheck::CellPixels);
}

int TPhotoCanvas::RenderSinglePhoto(QImage& bitmap)
{
    if (bitmap.isNull() || bitmap.format() != QImage::Format_BGR888)
        throw PrintoutError("The photo picture must be a sized 24-bit picture.");
    const QImage photo = Group->LoadPhoto();
    // Resampled to whatever size the bitmap has; RenderToBitmap already swaps that size when the
    // photo is turned.
    ResampleBilinear(photo, bitmap);
    return 0;
}

int TPhotoCanvas::RenderToBitmap()
{
    CheckSizes();
    QImage result;
    if (PrintDest == kExifOutputKind) {
        // Both quarter turns swap the photo, so the result takes the pixel sizes swapped.
        const bool turned = Group->Rotation != 0;
        result = newPicture(turned ? PhotoHeightPix : PhotoWidthPix,
                            turned ? PhotoWidthPix : PhotoHeightPix, PrintoutCheck::PhotoPixels);
        RenderSinglePhoto(result);
    } else {
        const int w = px(PrintDPI, PageWidth), h = px(PrintDPI, PageHeight);
        // The buffer of the render before last is reused when nobody else holds it: a fresh
        // page costs more in page faults than drawing it.
        if (m_spare.width() == w && m_spare.height() == h && m_spare.isDetached())
            result = std::move(m_spare);
        else
            result = newPicture(w, h, PrintoutCheck::PagePixels);
        // Emptied in both branches, so one buffer is never held by both m_spare and result.
        m_spare = QImage();
        // whiteFirst, because a reused buffer still holds the render before last.
        Group->drawSheet(result, true);
    }
    // Bitmap changes only here, after every throwing step; the render it replaces becomes the next
    // spare.
    m_spare = std::move(Bitmap);
    Bitmap = std::move(result);
    return 0;
}

QString TPhotoCanvas::GetPatternFile() const
{
    // The pattern as given, then relative to the program folder, then the fixed default in the
    // program folder, which is returned without a check that it exists.
    if (QFileInfo(PatternFile).isFile())
        return PatternFile;
    const QString folder = folderWithSlash(programFolder());
    if (QFileInfo(folder + PatternFile).isFile())
        return folder + PatternFile;
    return folder + QStringLiteral("Podstawowy.wmf");
}

// Both terms are at least 1: the face frame divides by them.
int TPhotoCanvas::GetAspectWidth() const
{
    if (PrintDest == kExifOutputKind && PhotoWidthPix > 0 && PhotoHeightPix > 0)
        return PhotoWidthPix;
    const double v = Group->PhotoWidth * 100;
    // Hundredths of a millimetre, rounded half to even and clamped to 1 through 1000000: 35 mm
    // gives 3500, and NaN or infinity gives 1.
    return std::isfinite(v) ? int(std::clamp<long long>(RoundHalfEven(v), 1, 1'000'000)) : 1;
}

int TPhotoCanvas::GetAspectHeight() const
{
    if (PrintDest == kExifOutputKind && PhotoWidthPix > 0 && PhotoHeightPix > 0)
        return PhotoHeightPix;
    const double v = Group->PhotoHeight * 100;
    return std::isfinite(v) ? int(std::clamp<long long>(RoundHalfEven(v), 1, 1'000'000)) : 1;
}

}  // namespace vimago
