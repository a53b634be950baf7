/*
 * Tests the colour helpers, the line, ellipse, rectangle and custom-rectangle gradient painters,
 * bitmap tiling, and the gradient and background objects with their change notifications.
 * Gradients are painted with a QPainter into a QImage pre-filled with magenta, so any pixel still
 * magenta was never painted. Single pixels are then read back in TColor layout and compared either
 * exactly or within a tolerance. For line gradients, expectedAfter recomputes the colour step by
 * step, independently of the painter, and that result is what the pixels are checked against.
 */
#include "common/background.h"
#include "common/gradient.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <gtest/gtest.h>
#include <cmath>

using namespace vimago;

namespace {

// Red 255, green 0, blue 255 in TColor layout: the same colour render fills with, so a pixel equal
// to this was left untouched by the painter.
constexpr TColor kUnpainted = 0xFF00FF;

// Packs red into the low byte, green into the next and blue into bits 16 to 23; for example rgb(1,
// 2, 3) gives 0x030201.
TColor rgb(int r, int g, int b) { return TColor(r) | TColor(g) << 8 | TColor(b) << 16; }

// Converts a QImage pixel to TColor layout and drops alpha, so it can be compared directly with
// gradient colours.
TColor pixel(const QImage& img, int x, int y)
{
    const QRgb c = img.pixel(x, y);
    return rgb(qRed(c), qGreen(c), qBlue(c));
}

// The image is at least 1 x 1 even for zero sizes, so the painter always has a surface. A
// rectangle whose four coordinates are all zero, which is the default, is widened to the whole w x
// h image; any other rectangle lets a test paint just part of the image.
QImage render(const TGradient& g, int w, int h, PaintRect r = {})
{
    QImage img(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
    img.fill(QColor(255, 0, 255));
    if (r.Right == 0 && r.Bottom == 0 && r.Left == 0 && r.Top == 0)
        r = {0, 0, w, h};
    QPainter p(&img);
    DrawGradient(p, r, g);
    return img;
}

// Every channel differs between neighbouring colours, and the largest difference is 250 (green
// from Color3 to Color4), which the tolerances below are built on.
TGradient gradient(TGradientStyle style, int count, int lineSize, TDirection dir = diHorizonal)
{
    TGradient g;
    g.setGradientStyle(style);
    g.setColorCount(count);
    g.setLineSize(lineSize);
    g.setLineDirection(dir);
    // Distinct channels, so that every run changes every channel.
    g.setColor1(rgb(0, 40, 200));
    g.setColor2(rgb(200, 100, 0));
    g.setColor3(rgb(50, 250, 100));
    g.setColor4(rgb(250, 0, 250));
    g.setColor5(rgb(10, 120, 30));
    return g;
}

// The accumulated colour after `steps` steps of `lineSize` pixels over runs of `run` pixels:
// run j goes from colour j towards colour j + 1, a step that reaches or passes a boundary
// already uses the next pair (at most one boundary a step), and the accumulators are never
// reset; after the last run the colour stays.
TColor expectedAfter(const TGradient& g, int count, int run, int steps, int lineSize = 1)
{
    // Accumulators are doubles, so fractional steps add up without rounding until ComposeColor at
    // the end.
    double acc[3];
    int c[5][3];
    for (int i = 0; i < 5; ++i)
        SplitColor(g.Color(i), c[i][0], c[i][1], c[i][2]);
    for (int ch = 0; ch < 3; ++ch)
        acc[ch] = c[0][ch];
    // boundary is the first pixel that belongs to the next run; pair is the index of the run's
    // starting colour.
    int boundary = run, pair = 0;
    for (int s = 1; s <= steps; ++s) {
        // Step s covers pixels up to s·lineSize. With run 25 and lineSize 1, step 25 already adds
        // the Color2 to Color3 increment, not the Color1 to Color2 one.
        if (s * lineSize >= boundary) {
            boundary += run;
            ++pair;
        }
        // Once all count runs are used up the accumulators stop changing, so the last colour holds
        // for the rest of the area.
        if (pair >= count)
            continue;
        // Green from Color1 (40) to Color2 (100) over a run of 25 adds 2.4 per one-pixel step, or
        // 7.2 per step when lineSize is 3.
        for (int ch = 0; ch < 3; ++ch)
            acc[ch] += double(c[pair + 1][ch] - c[pair][ch]) / run * lineSize;
    }
    return ComposeColor(acc[0], acc[1], acc[2]);
}

// Checks each channel separately; a single colour difference would mix carries between channels.
void expectNear(TColor actual, TColor expected, int tolerance, const char* what)
{
    int ar, ag, ab, er, eg, eb;
    SplitColor(actual, ar, ag, ab);
    SplitColor(expected, er, eg, eb);
    EXPECT_LE(std::abs(ar - er), tolerance) << what;
    EXPECT_LE(std::abs(ag - eg), tolerance) << what;
    EXPECT_LE(std::abs(ab - eb), tolerance) << what;
}

}  // namespace

// Each channel is clamped to 0..255 on its own, a negative amount swaps brightening and darkening,
// and the 0x02 high byte is gone from both results.
TEST(ColorRoutines, BrightenAndDarkenTable)
{
    struct Case {
        TColor color;
        int amount;
        TColor brighter;
        TColor darker;
    } cases[] = {
        {rgb(100, 150, 200), 20, rgb(120, 170, 220), rgb(80, 130, 180)},
        {rgb(250, 5, 128), 10, rgb(255, 15, 138), rgb(240, 0, 118)},  // clamped per channel
        {clBlack, 300, clWhite, clBlack},
        {clWhite, 0, clWhite, clWhite},
        {rgb(10, 20, 30), -5, rgb(5, 15, 25), rgb(15, 25, 35)},
        {0x02000000u | rgb(1, 2, 3), 1, rgb(2, 3, 4), rgb(0, 1, 2)},  // palette-relative high byte
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BrightenColor(c.color, c.amount), c.brighter) << std::hex << c.color;
        EXPECT_EQ(DarkenColor(c.color, c.amount), c.darker) << std::hex << c.color;
    }
}

// 0xFF00000F is resolved through the application palette's active button colour before any
// arithmetic; an index with no system colour behind it resolves to 0.
TEST(ColorRoutines, SystemColourResolvedBeforeBrightening)
{
    const QColor face = QGuiApplication::palette().color(QPalette::Active, QPalette::Button);
    const TColor clBtnFace = 0xFF00000Fu;
    EXPECT_EQ(ColorToRGB(clBtnFace), rgb(face.red(), face.green(), face.blue()));
    EXPECT_EQ(BrightenColor(clBtnFace, 0), rgb(face.red(), face.green(), face.blue()));
    EXPECT_EQ(ColorToRGB(0xFF0000FFu), 0u);  // no such system colour
}

// Ties round to even (0.5 to 0, 1.5 and 2.5 to 2), values just above a tie round up, out-of-range
// values clamp, and NaN gives 0. The red and blue channels are checked by their positions.
TEST(ColorRoutines, ComposeRoundsHalfToEvenAndClamps)
{
    struct Case {
        double v;
        int channel;
    } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {2.5000001, 3}, {127.49, 127},
                 {-0.6, 0}, {-300, 0}, {254.5, 254}, {255.5, 255}, {1e9, 255}, {NAN, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(ComposeColor(c.v, 0, 0), TColor(c.channel)) << c.v;
        EXPECT_EQ(ComposeColor(0, 0, c.v), TColor(c.channel) << 16) << c.v;
    }
}

// Four runs over 100 rows give runs of 25 rows; every sampled column must match, because a row is
// painted in a single colour.
TEST(LineGradient, HorizontalFourRunsFollowTheFormula)
{
    const TGradient g = gradient(gsLine, 4, 1);
    const QImage img = render(g, 30, 100);
    EXPECT_EQ(pixel(img, 0, 0), g.Color1());
    EXPECT_EQ(pixel(img, 29, 0), g.Color1());
    for (int y : {1, 12, 24, 25, 26, 37, 50, 62, 75, 88, 99}) {
        const TColor want = expectedAfter(g, 4, 25, y);
        for (int x : {0, 7, 8, 29})  // the 8-pixel strip is tiled across
            expectNear(pixel(img, x, y), want, 1, qPrintable(QString("y %1 x %2").arg(y).arg(x)));
    }
    // Near Color2 at y 25, Color3 at 50, Color4 at 75, Color5 at the bottom: one step of
    // each neighbouring run away at most.
    const int perStep = 2 * (250 / 25) + 1;
    // 21 allows two steps of at most 250 / 25 = 10 each, plus 1 for rounding, because the row at a
    // boundary may already be one step into the next run.
    expectNear(pixel(img, 3, 25), g.Color2(), perStep, "Color2");
    expectNear(pixel(img, 3, 50), g.Color3(), perStep, "Color3");
    expectNear(pixel(img, 3, 75), g.Color4(), perStep, "Color4");
    expectNear(pixel(img, 3, 99), g.Color5(), perStep, "Color5");
}

TEST(LineGradient, BandsOfLineSizeThreePixelsHigh)
{
    const TGradient g = gradient(gsLine, 4, 3);
    // Row 0 must be exactly Color1, since no step has been added before the first band.
    const QImage img = render(g, 10, 100);
    EXPECT_EQ(pixel(img, 0, 0), g.Color1());
    // Each band of three rows must be uniform, which shows lineSize sets the band height and not a
    // per-pixel step.
    for (int band = 0; band < 33; ++band) {
        const TColor c = pixel(img, 5, band * 3);
        EXPECT_EQ(pixel(img, 5, band * 3 + 1), c);
        EXPECT_EQ(pixel(img, 5, band * 3 + 2), c);
    }
    // Each step now spans three pixels, so the tolerance grows to 2 · 3 · 10 + 1 = 61.
    const int perStep = 2 * 3 * (250 / 25) + 1;
    expectNear(pixel(img, 0, 25), g.Color2(), perStep, "Color2");
    expectNear(pixel(img, 0, 50), g.Color3(), perStep, "Color3");
    expectNear(pixel(img, 0, 75), g.Color4(), perStep, "Color4");
    expectNear(pixel(img, 0, 99), g.Color5(), perStep, "Color5");
    // Row y lies in band y / 3, which gives the number of three-pixel steps taken; for example, y
    // 51 is after 17 steps.
    for (int y : {0, 12, 27, 51, 75, 99})
        expectNear(pixel(img, 0, y), expectedAfter(g, 4, 25, y / 3, 3), 1, "formula");
}

// In the vertical direction the colour changes along x and is uniform down each column; 90 columns
// over three runs give runs of 30.
TEST(LineGradient, VerticalChangesFromLeftToRight)
{
    const TGradient g = gradient(gsLine, 3, 1, diVertical);
    const QImage img = render(g, 90, 20);
    EXPECT_EQ(pixel(img, 0, 0), g.Color1());
    for (int x : {0, 15, 29, 30, 45, 60, 89}) {
        const TColor want = expectedAfter(g, 3, 30, x);
        for (int y : {0, 7, 8, 19})
            expectNear(pixel(img, x, y), want, 1, qPrintable(QString("x %1 y %2").arg(x).arg(y)));
    }
    // Three runs end at Color4.
    expectNear(pixel(img, 89, 10), g.Color4(), 10, "last colour");
}

// With one colour every row equals Color1, and line sizes of 0 and -4 give exactly the same image
// as line size 1.
TEST(LineGradient, OneColourAndLineSizeBelowOne)
{
    const TGradient one = gradient(gsLine, 1, 3);
    const QImage img = render(one, 20, 50);
    for (int y = 0; y < 50; ++y)
        ASSERT_EQ(pixel(img, 10, y), one.Color1()) << y;

    const QImage ls1 = render(gradient(gsLine, 3, 1), 20, 60);
    EXPECT_EQ(render(gradient(gsLine, 3, 0), 20, 60), ls1);
    EXPECT_EQ(render(gradient(gsLine, 3, -4), 20, 60), ls1);
    // A count below 1 counts as 3.
    EXPECT_EQ(render(gradient(gsLine, 0, 1), 20, 60), ls1);
}

// Each degenerate rectangle must leave the sampled grid (every third pixel) magenta for all four
// styles.
TEST(Gradient, EmptyOrTinyRectanglesPaintNothingAndNeverDivideByZero)
{
    for (TGradientStyle style : {gsLine, gsEllipse, gsRect, gsCustomRect}) {
        const TGradient g = gradient(style, 4, 3);
        // Zero width or height, also away from the origin.
        for (PaintRect r : {PaintRect{0, 0, 0, 40}, PaintRect{0, 0, 40, 0},
                            PaintRect{20, 5, 20, 30}, PaintRect{5, 20, 30, 20}}) {
            const QImage img = render(g, 40, 40, r);
            for (int y = 0; y < 40; y += 3)
                for (int x = 0; x < 40; x += 3)
                    ASSERT_EQ(pixel(img, x, y), kUnpainted) << int(style);
        }
        // Smaller than the number of runs: still paints, from Color1.
        const QImage tiny = render(g, 3, 3);
        EXPECT_EQ(pixel(tiny, 1, 1), g.Color1()) << int(style);
    }
}

TEST(EllipseGradient, OutsidePixelsKeptRingsAndCentreFollowTheFormula)
{
    // Rings of 4 pixels, sampled in their middle, away from the rasteriser's edge rounding.
    const TGradient g = gradient(gsEllipse, 3, 4);
    const QImage img = render(g, 100, 100);
    // The walk runs from the edge to the centre, so the run length uses half of 100 / 3: 33 / 2 =
    // 16.
    const int run = (100 / 3) / 2;  // 16
    // Corners lie outside the largest ellipse and stay unpainted.
    EXPECT_EQ(pixel(img, 0, 0), kUnpainted);
    EXPECT_EQ(pixel(img, 99, 99), kUnpainted);
    EXPECT_EQ(pixel(img, 50, 2), g.Color1());
    EXPECT_EQ(pixel(img, 2, 50), g.Color1());
    // Rings are four pixels wide; their middle is ring·4 + 2 from the top, which from the right
    // edge is 99 − (ring·4 + 2) = 97 − ring·4.
    for (int ring : {1, 2, 4, 7, 10}) {
        const TColor want = expectedAfter(g, 3, run, ring, 4);
        expectNear(pixel(img, 50, ring * 4 + 2), want, 1, qPrintable(QString("ring %1").arg(ring)));
        expectNear(pixel(img, 97 - ring * 4, 50), want, 1, qPrintable(QString("right %1").arg(ring)));
    }
    // The walk stops below 50; the last ellipse is at 48, all three runs done: Color4 nearly.
    expectNear(pixel(img, 50, 50), expectedAfter(g, 3, run, 12, 4), 1, "centre");
    // 2 · 4 · 250 / 16 + 1 = 126 allows two four-pixel steps of the steepest run.
    expectNear(pixel(img, 50, 50), g.Color4(), 2 * 4 * 250 / 16 + 1, "centre near Color4");
}

TEST(RectGradient, RectanglesShareTheBottomRightCorner)
{
    const TGradient g = gradient(gsRect, 3, 1);
    const QImage img = render(g, 100, 60);
    // The run length comes from the larger side, 100, not the height of 60.
    const int run = (100 / 3) / 2;  // 16, from the larger side
    EXPECT_EQ(pixel(img, 0, 0), g.Color1());
    EXPECT_EQ(pixel(img, 0, 59), g.Color1());
    EXPECT_EQ(pixel(img, 99, 0), g.Color1());
    // The expected colour uses 8 steps at (8, 50) and 20 steps at (80, 20).
    expectNear(pixel(img, 8, 50), expectedAfter(g, 3, run, 8), 1, "left band");
    expectNear(pixel(img, 80, 20), expectedAfter(g, 3, run, 20), 1, "top band");
    // The walk stops at Bottom div 2; the area beyond keeps the last step's colour.
    const TColor last = expectedAfter(g, 3, run, 29);
    expectNear(pixel(img, 40, 35), last, 1, "beyond");
    expectNear(pixel(img, 99, 59), last, 1, "corner");
}

TEST(CustomRectGradient, HandlerGetsEveryStepElseRectangles)
{
    TGradient g = gradient(gsCustomRect, 2, 5);
    std::vector<PaintRect> rects;
    std::vector<TColor> brushes;
    // The handler receives a null sender, a painter with no pen and the step colour as its brush;
    // the rectangles it is given are recorded for the checks below.
    g.OnDrawRect = [&](QObject* sender, QPainter& canvas, const PaintRect& r) {
        EXPECT_EQ(sender, nullptr);
        EXPECT_EQ(canvas.pen().style(), Qt::NoPen);
        const QColor c = canvas.brush().color();
        brushes.push_back(rgb(c.red(), c.green(), c.blue()));
        rects.push_back(r);
    };
    const QImage img = render(g, 40, 30);
    // With lineSize 5 and half the height being 15, steps fall at 0, 5 and 10, and each rectangle
    // shares the bottom-right corner.
    ASSERT_EQ(rects.size(), 3u);  // y 0, 5, 10 below 15
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rects[i].Left, 5 * i);
        EXPECT_EQ(rects[i].Top, 5 * i);
        EXPECT_EQ(rects[i].Right, 40);
        EXPECT_EQ(rects[i].Bottom, 30);
    }
    EXPECT_EQ(brushes[0], g.Color1());
    // The handler replaces the default drawing completely, so the image stays magenta.
    EXPECT_EQ(pixel(img, 20, 20), kUnpainted);  // the handler drew nothing

    // Without a handler the custom style paints exactly like gsRect on a copy of the same
    // gradient.
    g.OnDrawRect = nullptr;
    TGradient plain = g;
    plain.setGradientStyle(gsRect);
    EXPECT_EQ(render(g, 40, 30), render(plain, 40, 30));
}

TEST(TileBitmap, PlainAndAnchoredWalks)
{
    // Each pixel of the 3 x 2 tile differs, so a tiling offset would show up in every comparison.
    QImage tile(3, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            tile.setPixel(x, y, qRgb(x * 80, y * 200, 7));
    QImage plain(10, 8, QImage::Format_RGB32), anchored(10, 8, QImage::Format_RGB32);
    plain.fill(Qt::black);
    anchored.fill(Qt::black);
    const PaintRect r{1, 1, 8, 6};
    {
        QPainter p(&plain);
        TileBitmap(p, tile, r);
        QPainter a(&anchored);
        TileBitmapAnchored(a, tile, r);
        TileBitmap(a, QImage(), r);  // empty bitmap: nothing
    }
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 10; ++x) {
            const bool inside = x >= 1 && x < 8 && y >= 1 && y < 6;
            const QRgb outside = qRgb(0, 0, 0);
            // Plain tiling starts the tile at the rectangle's top-left corner (x − 1, y − 1),
            // while anchored tiling aligns it with the image origin (x % 3, y % 2); both are
            // clipped to the rectangle.
            EXPECT_EQ(plain.pixel(x, y), inside ? tile.pixel((x - 1) % 3, (y - 1) % 2) : outside);
            EXPECT_EQ(anchored.pixel(x, y), inside ? tile.pixel(x % 3, y % 2) : outside);
        }
    }
}

TEST(GradientObjects, SettersNotifyOnlyOnChange)
{
    TGradient g;
    EXPECT_EQ(g.GradientStyle(), gsLine);
    EXPECT_EQ(g.LineSize(), 3);
    EXPECT_EQ(g.Color1(), clGray);
    EXPECT_EQ(g.Color2(), clWhite);
    EXPECT_EQ(g.Color3(), clSilver);
    EXPECT_EQ(g.Color4(), clWhite);
    EXPECT_EQ(g.Color5(), clBlack);
    EXPECT_EQ(g.ColorCount(), 3);
    EXPECT_EQ(g.LineDirection(), diHorizonal);

    // Each step resets the counter, so every setter is checked on its own for whether setting an
    // unchanged value stays silent.
    int changes = 0;
    g.OnChange = [&](TGradient& sender) {
        EXPECT_EQ(&sender, &g);
        ++changes;
    };
    struct Step {
        std::function<void()> set;
        int expected;
    } steps[] = {
        {[&] { g.setColor3(clSilver); }, 0}, {[&] { g.setColor3(0x123456); }, 1},
        {[&] { g.setLineSize(3); }, 0},      {[&] { g.setLineSize(4); }, 1},
        {[&] { g.setColorCount(3); }, 0},    {[&] { g.setColorCount(4); }, 1},
        {[&] { g.setGradientStyle(gsLine); }, 0}, {[&] { g.setGradientStyle(gsRect); }, 1},
        {[&] { g.setLineDirection(diHorizonal); }, 0}, {[&] { g.setLineDirection(diVertical); }, 1},
    };
    for (const Step& s : steps) {
        changes = 0;
        s.set();
        EXPECT_EQ(changes, s.expected);
    }

    TGradient copy;
    int copyChanges = 0;
    copy.OnChange = [&](TGradient&) { ++copyChanges; };
    // CopyFrom copies every property but notifies the copy only once.
    copy.CopyFrom(g);
    EXPECT_EQ(copyChanges, 1);
    EXPECT_EQ(copy.Color3(), 0x123456u);
    EXPECT_EQ(copy.GradientStyle(), gsRect);
    changes = 0;
    copy.setColor1(1);
    EXPECT_EQ(changes, 0);  // handlers are not copied
}

TEST(GradientObjects, BackgroundObjectReportsGradientChanges)
{
    TBackgndObj obj;
    EXPECT_EQ(obj.BackStyle(), bgSingleColor);
    EXPECT_EQ(obj.Color(), 0u);
    EXPECT_TRUE(obj.Picture().isNull());
    int changes = 0;
    obj.OnChange = [&](TBackgndObj& sender) {
        EXPECT_EQ(&sender, &obj);
        ++changes;
    };
    // A change made directly on the owned gradient reaches the background object's handler.
    obj.Gradient().setColor2(0x0000FF);
    EXPECT_EQ(changes, 1);
    changes = 0;
    // Assigning the gradient the object already holds is an unchanged value and sends nothing.
    obj.setGradient(obj.Gradient());
    EXPECT_EQ(changes, 0);
    TGradient other;
    other.setColor5(0x00FF00);
    obj.setGradient(other);
    EXPECT_EQ(changes, 2);  // once through the gradient, once more
    EXPECT_EQ(obj.Gradient().Color5(), 0x00FF00u);

    TBackgndObj source;
    source.setColor(0xABCDEF);
    source.setBackStyle(bgTileBitmap);
    changes = 0;
    // Style and gradient are copied (Color5 returns to the default black), the colour is not, and
    // two notifications arrive.
    obj.CopyFrom(source);
    EXPECT_EQ(obj.BackStyle(), bgTileBitmap);
    EXPECT_EQ(obj.Color(), 0u);  // the colour is not copied
    EXPECT_EQ(obj.Gradient().Color5(), clBlack);
    EXPECT_EQ(changes, 2);
}

namespace {

// Counts buffer rebuilds so the tests can tell a rebuild apart from a copy of the existing buffer.
struct CountingBackground : TBackground {
    int builds = 0;
    void UpdateBuffer() override
    {
        ++builds;
        TBackground::UpdateBuffer();
    }
};

}  // namespace

TEST(BackgroundControl, RebuildsOnChangeAndCopiesOtherwise)
{
    CountingBackground bg;
    EXPECT_EQ(bg.size(), QSize(144, 144));
    bg.setLineGradient(rgb(0, 0, 100), rgb(0, 0, 200), rgb(0, 100, 0), rgb(100, 0, 0), 0, 3,
                       diHorizonal);
    ASSERT_EQ(bg.Buffer().size(), QSize(144, 144));
    EXPECT_EQ(pixel(bg.Buffer(), 70, 0), rgb(0, 0, 100));

    bg.builds = 0;
    // At the same size, grabbing the widget copies the existing buffer without rebuilding it.
    const QImage shot = bg.grab().toImage();
    EXPECT_EQ(bg.builds, 0);  // same size: a plain copy
    EXPECT_EQ(pixel(shot, 70, 0), rgb(0, 0, 100));

    // Setting Color3 to a value it already holds must not rebuild; a different value rebuilds once
    // and changes the rendered pixels.
    bg.BackObj().Gradient().setColor3(rgb(0, 100, 0));
    EXPECT_EQ(bg.builds, 0);
    const TColor before = pixel(bg.Buffer(), 70, 100);
    bg.BackObj().Gradient().setColor3(rgb(255, 255, 0));
    EXPECT_EQ(bg.builds, 1);
    EXPECT_NE(pixel(bg.Buffer(), 70, 100), before);

    // After resizing, the next paint rebuilds at the new size.
    bg.resize(60, 30);
    bg.builds = 0;
    const QImage small = bg.grab().toImage();
    EXPECT_EQ(bg.builds, 1);
    EXPECT_EQ(bg.Buffer().size(), QSize(60, 30));
    EXPECT_EQ(pixel(small, 59, 0), rgb(0, 0, 100));

    bg.resize(0, 0);  // minimised: nothing to paint, nothing to fail
    bg.DrawBuffer();
    EXPECT_TRUE(bg.Buffer().isNull());
}

TEST(BackgroundControl, SingleColourAndPictureStyles)
{
    TBackground bg;
    bg.resize(20, 10);
    bg.BackObj().setColor(rgb(1, 2, 3));
    bg.BackObj().setBackStyle(bgSingleColor);
    // Changing the style rebuilds the buffer at once, so it can be read back without painting the
    // widget.
    EXPECT_EQ(pixel(bg.Buffer(), 19, 9), rgb(1, 2, 3));

    QImage pic(20, 10, QImage::Format_RGB32);
    pic.fill(qRgb(9, 8, 7));
    pic.setPixel(3, 4, qRgb(200, 100, 50));
    bg.BackObj().setPicture(pic);
    bg.BackObj().setBackStyle(bgSingleBitmap);
    EXPECT_EQ(pixel(bg.Buffer(), 3, 4), rgb(200, 100, 50));
    EXPECT_EQ(pixel(bg.Buffer(), 0, 0), rgb(9, 8, 7));
}
