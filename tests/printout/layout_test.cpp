// Grid layout, cut markers, clipping and the rendered sheet at millimetre positions.
#include "platform/messages.h"
#include "printout/photocanvas.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QImage>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

using namespace vimago;

namespace {

// TColor keeps red in its low byte and blue in its high byte, and colourAt and flat below follow
// that order, so these constants compare directly with pixels read back.
constexpr TColor kPhoto = 0x1EC80A;  // the flat photo's colour (red 0x0A, green 0xC8, blue 0x1E)
constexpr TColor kPaperWhite = 0xFFFFFF;
// Every frame pixel around a cell is expected in this colour, while kPaperWhite is what the page
// shows wherever nothing is drawn.
constexpr TColor kFrame = 0xE8E8E8;
constexpr TColor kBlack = 0;

// Format_BGR888 stores blue, green and red in that byte order, so byte 2 becomes the low byte and
// byte 0 the high one. The image must be 24-bit and (x, y) must lie inside it, since neither is
// checked.
TColor colourAt(const QImage& img, int x, int y)
{
    const uchar* p = img.constScanLine(y) + 3 * x;
    return TColor(p[2]) | TColor(p[1]) << 8 | TColor(p[0]) << 16;
}

// Builds a one-colour 24-bit image, unpacking the TColor low byte as red, so colourAt on any of
// its pixels gives c back.
QImage flat(int w, int h, TColor c)
{
    QImage img(w, h, QImage::Format_BGR888);
    img.fill(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    return img;
}

// Millimetres to pixels, rounded to nearest: at 300 dpi, 100 mm is 1181.1 and gives 1181, and 150
// mm is 1771.7 and gives 1772, the sheet sizes checked below.
int px(int dpi, double mm)
{
    return MmToPixels(1, dpi, mm);
}

// Members are built in declaration order, so shown exists before guard takes its address and
// outlives it; messages shown while guard lives are recorded in shown, which the tests read back.
class Layout : public ::testing::Test {
protected:
    Layout() : guard(&shown) {}
    RecordingMessages shown;
    ScopedMessageService guard;
    test::ProgramFolder folder;
    TPhotoCanvas canvas{Edition::Capture};
    // Reference into the canvas's own group, whose Canvas points back at canvas; layout, marker
    // and photo calls all go through it.
    TPhotoGroup& g = *canvas.Group;

    // EXPECT rather than ASSERT lets the test go on, so a failed save shows up again when the
    // photo is loaded.
    QString writePhoto(const QImage& img, const QString& name = QStringLiteral("photo.bmp"))
    {
        const QString path = folder.file(name);
        EXPECT_TRUE(img.save(path, "BMP"));
        return path;
    }
};

TEST_F(Layout, DefaultsAndGoldenGeometry)
{
    EXPECT_EQ(canvas.PrintDPI, 300);
    EXPECT_EQ(canvas.Margin, 5.0);
    EXPECT_EQ(canvas.PageWidth, 100.0);
    EXPECT_EQ(canvas.PageHeight, 150.0);
    EXPECT_EQ(canvas.ProgramXmlVersion, "01.60.000");
    EXPECT_EQ(g.Canvas, &canvas);
    EXPECT_FALSE(g.FooterText.isEmpty());

    // The numbers fit a centred 2 by 2 grid of 35 by 45 mm cells with 5 mm gaps: (100 − 2·35 − 5)
    // / 2 = 12.5 across and (150 − 2·45 − 5) / 2 = 27.5 down. Cell (1, 1) then starts at 12.5 + 35
    // + 5 = 52.5 and 27.5 + 45 + 5 = 77.5.
    const TLayout l = g.ComputeLayout();
    EXPECT_DOUBLE_EQ(l.CellW, 35);
    EXPECT_DOUBLE_EQ(l.CellH, 45);
    EXPECT_DOUBLE_EQ(l.OffX, 12.5);
    EXPECT_DOUBLE_EQ(l.OffY, 27.5);
    EXPECT_FALSE(canvas.OutOfMargins);
    EXPECT_TRUE(shown.shown.empty());
    const TCellRect rc = g.CellRect(l, 1, 1);
    EXPECT_DOUBLE_EQ(rc.Left, 52.5);
    EXPECT_DOUBLE_EQ(rc.Top, 77.5);
    EXPECT_DOUBLE_EQ(rc.Right, 87.5);
    EXPECT_DOUBLE_EQ(rc.Bottom, 122.5);
    // Markers in all four margins and both gaps; the gap markers belong to the cell before
    // the gap.
    EXPECT_EQ(g.CellMarkers(l, 0, 0).size(), 8u);
    EXPECT_EQ(g.CellMarkers(l, 0, 1).size(), 6u);
    EXPECT_EQ(g.CellMarkers(l, 1, 0).size(), 6u);
    EXPECT_EQ(g.CellMarkers(l, 1, 1).size(), 4u);
}

TEST_F(Layout, GridOfZeroOrLessBecomesTwoAndRotationSwapsTheCell)
{
    for (int bad : {0, -3}) {
        g.Rows = bad;
        g.Cols = bad;
        // ComputeLayout writes the corrected counts back into the group, so the next layout starts
        // from 2 and not from the bad value.
        g.ComputeLayout();
        EXPECT_EQ(g.Rows, 2);
        EXPECT_EQ(g.Cols, 2);
    }
    // Both turn values give the same swapped 45 by 35 cell.
    for (std::uint8_t rot : {1, 2}) {
        g.Rotation = rot;
        const TLayout l = g.ComputeLayout();
        EXPECT_DOUBLE_EQ(l.CellW, 45);
        EXPECT_DOUBLE_EQ(l.CellH, 35);
    }
}

TEST_F(Layout, OutOfMarginsMessageRules)
{
    struct Case {
        const char* what;
        double photoW, photoH;
        bool warnings;
        int layouts;
        int messages;
        bool out;
        double offX;
    };
    // layouts is how many times ComputeLayout runs, and messages is how many warnings those runs
    // show together. The room across is 100 − 2·5 = 90 mm, so two 42.5 mm photos and the 5 mm gap
    // fit exactly, while 42.51 needs 90.02 and is out. A grid that is too wide starts at the 5 mm
    // margin, and one that is only too tall stays centred at 12.5. A width overflow warns once
    // over two layouts, and a height-only overflow warns on each.
    const Case cases[] = {
        {"exact fit", 42.5, 45, true, 1, 0, false, 5.0},
        {"a hundredth wider", 42.51, 45, true, 1, 1, true, 5.0},
        {"horizontal twice", 50, 45, true, 2, 1, true, 5.0},
        {"vertical twice", 35, 80, true, 2, 2, true, 12.5},
        {"both twice", 50, 80, true, 2, 1, true, 5.0},
        {"warnings off", 50, 80, false, 2, 0, true, 5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // OutOfMargins stays set from one case's layouts into the next, so each case clears it,
        // and the message record, before it starts.
        canvas.OutOfMargins = false;
        canvas.ShowWarnings = c.warnings;
        shown.shown.clear();
        g.PhotoWidth = c.photoW;
        g.PhotoHeight = c.photoH;
        TLayout l;
        for (int i = 0; i < c.layouts; ++i)
            l = g.ComputeLayout();
        EXPECT_EQ(int(shown.shown.size()), c.messages);
        EXPECT_EQ(canvas.OutOfMargins, c.out);
        // l holds the last layout's values, and the tolerance allows for rounding when offsets are
        // worked out from sums such as 2·42.51 + 5.
        EXPECT_NEAR(l.OffX, c.offX, 1e-9);
        for (const auto& m : shown.shown) {
            EXPECT_EQ(m.text, "Warning! Photo out of margins!");
            EXPECT_EQ(m.buttons, MsgButtons::Ok);
        }
    }
}

TEST_F(Layout, OutOfMarginsMessageInEachEditionsText)
{
    const std::pair<Edition, const char*> cases[] = {
        {Edition::English, "Warning! Photo out of margins!"},
        {Edition::French, "Attention! Photo en dehors des marges!"},
        {Edition::Polish, "Uwaga zestaw zdjęć wykracza szerokością poza założone marginesy!"},
    };
    for (const auto& [edition, text] : cases) {
        shown.shown.clear();
        // Five columns need 5·35 + 4·5 = 195 mm of the 90 mm room, so each edition's canvas warns
        // once. Its message reaches the same recorder, because guard serves every canvas.
        TPhotoCanvas other(edition);
        other.Group->Cols = 5;
        other.Group->ComputeLayout();
        ASSERT_EQ(shown.texts(), QStringList{QString::fromUtf8(text)});
    }
}

TEST_F(Layout, MarkerThresholds)
{
    // Grid touching top and bottom (offY 0.5): no side markers although offX is large.
    canvas.PageHeight = 96;
    // 96 − (2·45 + 5) = 1 mm leaves 0.5 mm above and below the grid, the same as the margin.
    canvas.Margin = 0.5;
    TLayout l = g.ComputeLayout();
    ASSERT_DOUBLE_EQ(l.OffY, 0.5);
    for (int c = 0; c < 2; ++c)
        for (const TSegment& s : g.CellMarkers(l, c, 0)) {
            EXPECT_NE(s.X1, 0.0) << "no marker in the left margin";
            EXPECT_NE(s.X2, canvas.PageWidth) << "no marker in the right margin";
        }
    // Gaps of exactly 2 mm: no gap markers; cell (0,0) keeps its left and top margin ones.
    canvas.PageHeight = 150;
    canvas.Margin = 5;
    // With 2 mm gaps the grid moves to (100 − 70 − 2) / 2 = 14 mm across and (150 − 90 − 2) / 2 =
    // 29 mm down.
    g.XGap = 2;
    g.YGap = 2;
    l = g.ComputeLayout();
    EXPECT_EQ(g.CellMarkers(l, 0, 0).size(), 4u);
    // CellMarkers reads the Markers flag at call time, so the same layout now gives no segments.
    g.Markers = false;
    EXPECT_TRUE(g.CellMarkers(l, 0, 0).empty());
}

TEST_F(Layout, ClipLineToPage)
{
    struct Case {
        double x1, y1, x2, y2;
        int result;
        double cx1, cy1, cx2, cy2;
    };
    // A result of 0 keeps the line and -1 drops it. The ends come back swapped where needed so
    // that x1 is not past x2, and a kept line is clamped to the page, 0 to 100 mm across. A line
    // that reaches the page only at an edge, such as 0 to -0.2 across or -10 to 0 down, is
    // dropped, and a dropped line keeps its values apart from the ordering.
    const Case cases[] = {
        {10, 20, 30, 20, 0, 10, 20, 30, 20},
        {30, 40, 10, 20, 0, 10, 20, 30, 40},      // ends ordered
        {-5, 20, 120, 20, 0, 0, 20, 100, 20},     // clamped to the page
        {0, 20, -0.2, 20, -1, -0.2, 20, 0, 20},   // wholly left: dropped, values ordered
        {100, 0, 110, 0, -1, 100, 0, 110, 0},     // starts at the right edge
        {10, 150, 10, 160, -1, 10, 150, 10, 160}, // below the page
        {10, -10, 10, 0, -1, 10, -10, 10, 0},     // above the page
    };
    for (const Case& c : cases) {
        // ClipLineToPage rewrites its four arguments, so each case works on copies of its table
        // values.
        double x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        EXPECT_EQ(g.ClipLineToPage(x1, y1, x2, y2), c.result) << c.x1 << "," << c.y1;
        EXPECT_DOUBLE_EQ(x1, c.cx1);
        EXPECT_DOUBLE_EQ(y1, c.cy1);
        EXPECT_DOUBLE_EQ(x2, c.cx2);
        EXPECT_DOUBLE_EQ(y2, c.cy2);
    }
}

TEST_F(Layout, NegativeMarkerLengthIsDroppedNotDrawn)
{
    // offX below 0.5: the left margin marker runs backwards and lies left of the page.
    g.Cols = 3;
    canvas.Margin = 0.3;
    canvas.ShowWarnings = false;
    const TLayout l = g.ComputeLayout();
    ASSERT_DOUBLE_EQ(l.OffX, 0.3);
    const std::vector<TSegment> s = g.CellMarkers(l, 0, 0);
    ASSERT_FALSE(s.empty());
    // 1181 by 1772 is the default 100 by 150 mm page at 300 dpi, as px gives it.
    QImage page = flat(1181, 1772, kPaperWhite);
    // s[0] is taken as the left margin marker. A result of -1 is what ClipLineToPage gives a line
    // wholly left of the page, and the page still equals a fresh white one, so nothing was drawn.
    EXPECT_EQ(g.DrawLine(kBlack, page, s[0].X1, s[0].Y1, s[0].X2, s[0].Y2), -1);
    EXPECT_EQ(page, flat(1181, 1772, kPaperWhite));
}

TEST_F(Layout, DrawLineExcludesTheEndAndUsesThePenWidths)
{
    QImage page = flat(1181, 1772, kPaperWhite);
    // 10 mm at 300 dpi is 118.1 and rounds to 118, so columns 0 to 117 turn black and column 118,
    // the end, stays white. The two rows drawn are y − 1 and y, none below.
    ASSERT_EQ(g.DrawLine(kBlack, page, 0, 10, 10, 10), 0);
    const int y = px(300, 10);
    EXPECT_EQ(colourAt(page, 0, y), kBlack);
    EXPECT_EQ(colourAt(page, px(300, 10) - 1, y), kBlack);
    EXPECT_EQ(colourAt(page, px(300, 10), y), kPaperWhite);
    EXPECT_EQ(colourAt(page, 5, y - 1), kBlack);  // two pixels wide
    EXPECT_EQ(colourAt(page, 5, y - 2), kPaperWhite);
    EXPECT_EQ(colourAt(page, 5, y + 1), kPaperWhite);
}

// Pixel widths of the frame and marker pens at one resolution: 1 and 2 at 300 dpi, and 2 and 3 at
// 600 dpi.
struct SheetCase {
    int dpi;
    int frame;   // pen widths in pixels
    int marker;
};

class Sheet : public Layout, public ::testing::WithParamInterface<SheetCase> {};

TEST_P(Sheet, DefaultSheetAtMillimetrePositions)
{
    const SheetCase sc = GetParam();
    g.PhotoFile = writePhoto(flat(700, 900, kPhoto));
    canvas.PrintDest = 1;
    canvas.PrintDPI = sc.dpi;
    ASSERT_EQ(canvas.RenderToBitmap(), 0);
    const QImage& page = canvas.Bitmap;
    ASSERT_EQ(page.format(), QImage::Format_BGR888);
    ASSERT_EQ(page.width(), px(sc.dpi, 100));
    ASSERT_EQ(page.height(), px(sc.dpi, 150));
    if (sc.dpi == 300) {
        EXPECT_EQ(page.width(), 1181);
        EXPECT_EQ(page.height(), 1772);
        // Cell spans come from rounding each edge: 47.5 mm is 561 pixels and 12.5 mm is 148, 413
        // apart; 72.5 mm is 856 and 27.5 mm is 325, 531 apart.
        EXPECT_EQ(px(300, 47.5) - px(300, 12.5), 413);
        EXPECT_EQ(px(300, 72.5) - px(300, 27.5), 531);
    }
    // Half the marker width, rounded down: 1 for both 2 and 3. A marker therefore covers rows yT −
    // 1 to yT at 300 dpi and yT − 1 to yT + 1 at 600 dpi.
    const int half = [&](int w) { return w / 2; }(sc.marker);
    for (double xL : {12.5, 52.5}) {
        for (double yT : {27.5, 77.5}) {
            const int l = px(sc.dpi, xL), t = px(sc.dpi, yT);
            const int r = px(sc.dpi, xL + 35), b = px(sc.dpi, yT + 45);
            const int midY = (t + b) / 2, midX = (l + r) / 2;
            EXPECT_EQ(colourAt(page, midX, midY), kPhoto);
            // Left frame: sc.frame columns ending at the cell's left pixel column.
            const int fh = sc.frame / 2;
            for (int i = 0; i < sc.frame; ++i)
                EXPECT_EQ(colourAt(page, l - fh + i, midY), kFrame) << xL << "," << yT;
            EXPECT_EQ(colourAt(page, l - fh + sc.frame, midY), kPhoto);
            EXPECT_EQ(colourAt(page, r - fh, midY), kFrame);  // right frame
            EXPECT_EQ(colourAt(page, midX, t - fh), kFrame);  // top frame
        }
    }
    // Left margin marker at the first cell's top edge: sc.marker rows, black, ending 0.5 mm
    // before the photo.
    const int yT = px(sc.dpi, 27.5);
    // 4 mm lies in the left margin strip, which runs from the page edge to the grid at 12.5 mm.
    const int x = px(sc.dpi, 4);
    for (int i = 0; i < sc.marker; ++i)
        EXPECT_EQ(colourAt(page, x, yT - half + i), kBlack);
    EXPECT_EQ(colourAt(page, x, yT - half - 1), kPaperWhite);
    EXPECT_EQ(colourAt(page, x, yT - half + sc.marker), kPaperWhite);
    // The marker stops at 12 mm: the pixel just before that column is black and the one just after
    // is white.
    EXPECT_EQ(colourAt(page, px(sc.dpi, 12.0) - 1, yT), kBlack);
    EXPECT_EQ(colourAt(page, px(sc.dpi, 12.0) + 1, yT), kPaperWhite);
    // Marker in the horizontal gap (47.5 .. 52.5 mm) and in the vertical gap (72.5 .. 77.5).
    EXPECT_EQ(colourAt(page, px(sc.dpi, 50), yT), kBlack);
    EXPECT_EQ(colourAt(page, px(sc.dpi, 12.5), px(sc.dpi, 75)), kBlack);
    // Above the grid: vertical marker at the cell's left edge, from the page top.
    EXPECT_EQ(colourAt(page, px(sc.dpi, 12.5), 0), kBlack);
    // At 30 mm across, between the two cell edges, the top margin carries no marker.
    EXPECT_EQ(colourAt(page, px(sc.dpi, 30), px(sc.dpi, 10)), kPaperWhite);
    // Right margin and below the grid reach the page edges.
    EXPECT_EQ(colourAt(page, page.width() - 1, yT), kBlack);
    EXPECT_EQ(colourAt(page, px(sc.dpi, 87.5), page.height() - 1), kBlack);
}

INSTANTIATE_TEST_SUITE_P(Resolutions, Sheet,
                         ::testing::Values(SheetCase{300, 1, 2}, SheetCase{600, 2, 3}));

TEST_F(Layout, NoMarkersWhereTheThresholdsSayNone)
{
    g.PhotoFile = writePhoto(flat(350, 450, kPhoto));
    // With 2 mm gaps, at the threshold, no gap marker is drawn, and with frames off nothing covers
    // the photo's edge.
    g.XGap = 2;
    g.YGap = 2;
    g.Frames = false;
    ASSERT_EQ(canvas.RenderToBitmap(), 0);
    const QImage& page = canvas.Bitmap;
    // Cells now at 14 .. 49 and 51 .. 86 mm across; the gap is white at the top edge row.
    const TLayout l = g.ComputeLayout();
    const int y = px(300, l.OffY);
    // The 50 mm column is checked both on the grid's top row and 20 rows below it, where a
    // vertical gap marker would run.
    EXPECT_EQ(colourAt(page, px(300, 50), y), kPaperWhite);
    EXPECT_EQ(colourAt(page, px(300, 50), y + 20), kPaperWhite);
    EXPECT_EQ(colourAt(page, px(300, 5), y), kBlack);  // the margin marker is still there
    EXPECT_EQ(colourAt(page, px(300, l.OffX) + 1, y + 20), kPhoto);  // no frame
}

TEST_F(Layout, RotationTurnsThePhoto)
{
    // Upper half red, lower half blue.
    QImage img = flat(100, 200, 0x0000FF);
    // Rows 100 to 199 get bytes FF 00 00, which in Format_BGR888 is full blue, so colourAt reads
    // 0xFF0000 there and 0x0000FF above.
    for (int y = 100; y < 200; ++y)
        for (int x = 0; x < 100; ++x)
            std::memcpy(img.scanLine(y) + 3 * x, "\xFF\x00\x00", 3);
    g.PhotoFile = writePhoto(img);
    g.Rotation = 1;  // a quarter turn left: the top comes to the left
    QImage turned = g.LoadPhoto();
    // A quarter turn swaps the sides: 100 by 200 becomes 200 by 100.
    ASSERT_EQ(turned.size(), QSize(200, 100));
    EXPECT_EQ(colourAt(turned, 10, 50), 0x0000FFu);
    EXPECT_EQ(colourAt(turned, 190, 50), 0xFF0000u);
    // Rotation 2 turns the other way, so the upper half ends up on the right.
    g.Rotation = 2;
    turned = g.LoadPhoto();
    EXPECT_EQ(colourAt(turned, 10, 50), 0xFF0000u);
    EXPECT_EQ(colourAt(turned, 190, 50), 0x0000FFu);
}

// Every pixel lands where the turn puts it, either way, on a photo of several blocks and bands
// of rows whose sides are no whole number of blocks.
TEST_F(Layout, RotationMovesEveryPixel)
{
    const int w = 1030, h = 700;
    QImage img(w, h, QImage::Format_BGR888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // x stays below 2^11 = 2048 and y·2^11 stays below 700·2048 = 1,433,600 < 2^24, so
            // each colour fits the three bytes copied and differs from every other pixel's.
            const TColor v = TColor(y) << 11 | TColor(x);  // a colour of its own
            std::memcpy(img.scanLine(y) + 3 * x, &v, 3);
        }
    g.PhotoFile = writePhoto(img);
    // source maps a pixel of the turned image back to the original. For "left", turned (0, 0)
    // comes from (w − 1, 0), the original's top right corner; for "right", it comes from (0, h −
    // 1), its bottom left corner.
    const struct {
        const char* name;
        std::uint8_t rotation;
        std::function<QPoint(int x, int y)> source;  // of the turned pixel (x, y)
    } cases[] = {
        {"left", 1, [&](int x, int y) { return QPoint(w - 1 - y, x); }},
        {"right", 2, [&](int x, int y) { return QPoint(y, h - 1 - x); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g.Rotation = c.rotation;
        const QImage turned = g.LoadPhoto();
        // The turned image is h wide and w tall, 700 by 1030, which is why the loops below run y
        // over w and x over h.
        ASSERT_EQ(turned.size(), QSize(h, w));
        int wrong = 0;
        for (int y = 0; y < w; ++y)
            for (int x = 0; x < h; ++x) {
                const QPoint from = c.source(x, y);
                // Every mismatch is counted, but only the first is reported, which keeps a failure
                // of every pixel down to one message.
                if (colourAt(turned, x, y) != colourAt(img, from.x(), from.y()) && wrong++ == 0)
                    ADD_FAILURE() << "turned pixel " << x << ", " << y;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(Layout, SinglePhotoForKindFour)
{
    g.PhotoFile = writePhoto(flat(600, 800, kPhoto));
    // Kind 4 renders the photo alone at PhotoWidthPix by PhotoHeightPix, here 480 by 615 from a
    // 600 by 800 source, and its corner pixel shows no frame or marker.
    canvas.PrintDest = 4;
    canvas.PhotoWidthPix = 480;
    canvas.PhotoHeightPix = 615;
    ASSERT_EQ(canvas.RenderToBitmap(), 0);
    EXPECT_EQ(canvas.Bitmap.size(), QSize(480, 615));
    EXPECT_EQ(colourAt(canvas.Bitmap, 0, 0), kPhoto);  // no frame, no marker
    g.Rotation = 1;
    ASSERT_EQ(canvas.RenderToBitmap(), 0);
    EXPECT_EQ(canvas.Bitmap.size(), QSize(615, 480));
    // The turn swaps the bitmap's sides, but the aspect terms stay those of the unturned 480 by
    // 615 photo.
    EXPECT_EQ(canvas.GetAspectWidth(), 480);
    EXPECT_EQ(canvas.GetAspectHeight(), 615);
}

TEST_F(Layout, CropToAspect)
{
    // Each column carries its index in red and green.
    QImage src(1600, 1200, QImage::Format_BGR888);
    for (int y = 0; y < 1200; ++y)
        for (int x = 0; x < 1600; ++x) {
            uchar* p = src.scanLine(y) + 3 * x;
            p[0] = 0, p[1] = uchar(x >> 8), p[2] = uchar(x & 0xFF);
        }
    // 35:45 of 1200 rows is 933.3, which rounds to 933 columns taken from the middle. (1600 − 933)
    // / 2 = 333.5 falls to 333, so the first column is 333 and the last is 333 + 932 = 1265, which
    // the colours read back as column indices.
    QImage cut = g.CropToAspect(src);
    ASSERT_EQ(cut.size(), QSize(933, 1200));
    EXPECT_EQ(colourAt(cut, 0, 600), TColor(333 & 0xFF) | TColor(333 >> 8) << 8);
    EXPECT_EQ(colourAt(cut, 932, 600), TColor(1265 & 0xFF) | TColor(1265 >> 8) << 8);

    g.PhotoWidth = g.PhotoHeight = 40;
    EXPECT_EQ(g.CropToAspect(src), src);

    // Landscape photo from a tall source: rows from the middle.
    g.PhotoWidth = 45;
    g.PhotoHeight = 35;
    // 600 columns at 45:35 need 600·35/45 = 466.7 rows, which rounds to 467.
    cut = g.CropToAspect(src.copy(0, 0, 600, 1200));
    EXPECT_EQ(cut.size(), QSize(600, 467));
}

TEST_F(Layout, CropOfANarrowSourceStaysInsideIt)
{
    const QImage narrow = flat(500, 1200, kPhoto);
    const QImage cut = g.CropToAspect(narrow);  // needs 933 columns, has 500
    ASSERT_EQ(cut.size(), QSize(933, 1200));
    // A source narrower than the crop is placed in the middle of paper white: its 500 columns run
    // from (933 − 500) / 2 = 216 to 715.
    const int start = (933 - 500) / 2;  // the source's first column lands here
    EXPECT_EQ(colourAt(cut, start - 1, 0), kPaperWhite);
    EXPECT_EQ(colourAt(cut, start, 0), kPhoto);
    EXPECT_EQ(colourAt(cut, start + 499, 1199), kPhoto);
    EXPECT_EQ(colourAt(cut, start + 500, 1199), kPaperWhite);

    g.PhotoWidth = 45;
    g.PhotoHeight = 35;
    // 1600·35/45 = 1244.4 rounds to 1244 rows. The 300 source rows sit in the middle, so row 0 is
    // white and row 622, the centre, is photo.
    const QImage flatCut = g.CropToAspect(flat(1600, 300, kPhoto));  // needs 1244 rows
    ASSERT_EQ(flatCut.size(), QSize(1600, 1244));
    EXPECT_EQ(colourAt(flatCut, 0, 0), kPaperWhite);
    EXPECT_EQ(colourAt(flatCut, 0, 622), kPhoto);
}

TEST_F(Layout, CanvasCropsBeforeTurning)
{
    g.PhotoFile = writePhoto(flat(1600, 1200, kPhoto));
    canvas.CropToAspect = true;
    g.Rotation = 2;
    // The 1600 by 1200 source gives the 933 by 1200 crop seen above, turned to 1200 by 933.
    EXPECT_EQ(g.LoadPhoto().size(), QSize(1200, 933));
}

TEST_F(Layout, PhotoThatCannotBeLoadedLeavesTheBitmap)
{
    g.PhotoFile = writePhoto(flat(350, 450, kPhoto));
    ASSERT_EQ(canvas.RenderToBitmap(), 0);
    const QImage before = canvas.Bitmap;
    const QString notBmp = folder.file("photo.jpg");
    ASSERT_TRUE(flat(350, 450, kPhoto).save(notBmp, "JPEG"));
    folder.write("broken.bmp", QByteArray("BM not really a bitmap"));
    // Four ways a load fails: no file, a JPEG file, a file with a BMP signature but no bitmap
    // after it, and an empty name. Each throws, and canvas.Bitmap keeps the very same pixel
    // buffer, not merely equal pixels.
    for (const QString& file : {folder.file("missing.bmp"), notBmp, folder.file("broken.bmp"),
                                QString()}) {
        g.PhotoFile = file;
        EXPECT_THROW(canvas.RenderToBitmap(), PrintoutError) << file.toStdString();
        EXPECT_EQ(canvas.Bitmap, before);
        EXPECT_EQ(canvas.Bitmap.constBits(), before.constBits());
    }
    // Kind 4 gets the empty name the loop left behind and throws as well.
    canvas.PrintDest = 4;
    canvas.PhotoWidthPix = 480;
    canvas.PhotoHeightPix = 615;
    EXPECT_THROW(canvas.RenderToBitmap(), PrintoutError);
    EXPECT_EQ(canvas.Bitmap, before);
}

TEST_F(Layout, ARenderNeverDrawsIntoAPageSomeoneStillHolds)
{
    g.PhotoFile = writePhoto(flat(350, 450, kPhoto));
    ASSERT_EQ(canvas.RenderToBitmap(), 0);
    // QImage copies share pixels until one is written, so held and canvas.Bitmap start on one
    // buffer. Each render has to put Bitmap on a buffer of its own, leaving held equal to its deep
    // copy.
    const QImage held = canvas.Bitmap;  // a caller keeps the first sheet
    const QImage copy = held.copy();
    g.Frames = false;
    g.Markers = false;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(canvas.RenderToBitmap(), 0);
        EXPECT_NE(canvas.Bitmap.constBits(), held.constBits());
    }
    EXPECT_EQ(held, copy);
    // 12.5 mm is the first cell's left edge, where the frame was, and (5, 27.5) mm lay on the left
    // margin marker of the first sheet.
    EXPECT_EQ(colourAt(canvas.Bitmap, px(300, 12.5), px(300, 50)), kPhoto);  // no frame now
    EXPECT_EQ(colourAt(canvas.Bitmap, px(300, 5), px(300, 27.5)), kPaperWhite);   // no marker now
}

TEST_F(Layout, SizesOutOfRangeAreRefusedBeforeAllocating)
{
    g.PhotoFile = writePhoto(flat(350, 450, kPhoto));
    struct Case {
        const char* what;
        std::function<void(TPhotoCanvas&)> set;
    };
    // Zero, negative, NaN and 10 m pages; photos of 0 mm and of 0.01 mm, about 0.12 pixel at 300
    // dpi; a 100000 by 100000 grid; 0 dpi; 1000 mm at 2400 dpi, about 94,488 pixels a side; and
    // kind 4 pixel sizes of 0, below 0 or 2^30.
    const Case cases[] = {
        {"page of 0", [](TPhotoCanvas& c) { c.PageWidth = 0; }},
        {"negative page", [](TPhotoCanvas& c) { c.PageHeight = -150; }},
        {"page not a number", [](TPhotoCanvas& c) { c.PageWidth = std::nan(""); }},
        {"page of 10 m", [](TPhotoCanvas& c) { c.PageWidth = 10000; }},
        {"photo of 0", [](TPhotoCanvas& c) { c.Group->PhotoWidth = 0; }},
        {"photo below a pixel", [](TPhotoCanvas& c) { c.Group->PhotoHeight = 0.01; }},
        {"huge grid", [](TPhotoCanvas& c) { c.Group->Cols = c.Group->Rows = 100000; }},
        {"0 dpi", [](TPhotoCanvas& c) { c.PrintDPI = 0; }},
        {"gigabyte page", [](TPhotoCanvas& c) { c.PrintDPI = 2400, c.PageWidth = c.PageHeight = 1000; }},
        {"kind 4 without pixels", [](TPhotoCanvas& c) { c.PrintDest = 4, c.PhotoWidthPix = 0, c.PhotoHeightPix = 615; }},
        {"kind 4 negative pixels", [](TPhotoCanvas& c) { c.PrintDest = 4, c.PhotoWidthPix = -480, c.PhotoHeightPix = -615; }},
        {"kind 4 huge", [](TPhotoCanvas& c) { c.PrintDest = 4, c.PhotoWidthPix = c.PhotoHeightPix = 1 << 30; }},
    };
    for (const Case& c : cases) {
        // A fresh canvas per case keeps one bad setting from carrying into the next.
        TPhotoCanvas cv(Edition::Capture);
        cv.Group->PhotoFile = g.PhotoFile;
        c.set(cv);
        EXPECT_THROW(cv.RenderToBitmap(), PrintoutError) << c.what;
        // Bitmap stays null, so no page was made for any refused size, and the aspect terms stay
        // at least 1 even for sizes of 0 or below.
        EXPECT_TRUE(cv.Bitmap.isNull()) << c.what;
        EXPECT_GE(cv.GetAspectWidth(), 1) << c.what;
        EXPECT_GE(cv.GetAspectHeight(), 1) << c.what;
    }
}

TEST_F(Layout, AspectTermsAndPatternFile)
{
    // Aspect terms are the photo sides in hundredths of a millimetre: 35 mm gives 3500 and 45 mm
    // gives 4500.
    EXPECT_EQ(canvas.GetAspectWidth(), 3500);
    EXPECT_EQ(canvas.GetAspectHeight(), 4500);
    g.PhotoWidth = 0.125;  // 12.5 rounds to even
    EXPECT_EQ(canvas.GetAspectWidth(), 12);

    const QString folderSlash = QDir(folder.path()).absolutePath() + "/";
    // With PatternFile empty, Podstawowy.wmf in the test folder is returned although no such file
    // was written there. A bare name that exists there is joined to the folder, a full path is
    // kept, and a name with no file, Brak.wmf, falls back to the default.
    EXPECT_EQ(canvas.GetPatternFile(), folderSlash + "Podstawowy.wmf");
    folder.write("Owal.wmf", "x");
    canvas.PatternFile = "Owal.wmf";
    EXPECT_EQ(canvas.GetPatternFile(), folderSlash + "Owal.wmf");
    canvas.PatternFile = folder.file("Owal.wmf");
    EXPECT_EQ(canvas.GetPatternFile(), folder.file("Owal.wmf"));
    canvas.PatternFile = "Brak.wmf";
    EXPECT_EQ(canvas.GetPatternFile(), folderSlash + "Podstawowy.wmf");
}

}  // namespace
