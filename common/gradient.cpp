/*
 * Holds the settings of a gradient and of a window background, resolves colour codes and paints
 * both with a QPainter. The setters of TGradient and TBackgndObj report through OnChange only when
 * a value changes, their CopyFrom always reports, and the background forwards any change of its
 * own gradient as a change of itself. DrawBackground chooses between a colour, a gradient, a
 * picture and a tiled picture. DrawGradient turns the gradient into Params and lets ColorStepper
 * walk the colours while it either paints a thin strip and tiles it (lines) or paints ever smaller
 * ellipses or rectangles from the top-left. Colours are packed with red in the low byte, and
 * ColorToRGB first resolves codes whose top byte is 0xFF into palette colours.
 */
#include "common/gradient.h"

#include "common/rounding.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cmath>

namespace vimago {

// ---- TGradient ----

void TGradient::changed()
{
    if (OnChange)
        OnChange(*this);
}

void TGradient::setGradientStyle(TGradientStyle v)
{
    if (v != m_style) {
        m_style = v;
        changed();
    }
}

void TGradient::setLineSize(int v)
{
    if (v != m_lineSize) {
        m_lineSize = v;
        changed();
    }
}

void TGradient::setColor(int index, TColor v)
{
    // An index outside 0..4 is ignored, because the colour array has five slots.
    if (index < 0 || index > 4 || v == m_colors[index])
        return;
    m_colors[index] = v;
    changed();
}

void TGradient::setColorCount(int v)
{
    if (v != m_colorCount) {
        m_colorCount = v;
        changed();
    }
}

void TGradient::setLineDirection(TDirection v)
{
    if (v != m_direction) {
        m_direction = v;
        changed();
    }
}

// Reports even when every value already matched; this object's OnDrawRect and OnChange handlers
// are left as they are.
void TGradient::CopyFrom(const TGradient& other)
{
    m_style = other.m_style;
    m_lineSize = other.m_lineSize;
    std::copy(std::begin(other.m_colors), std::end(other.m_colors), std::begin(m_colors));
    m_colorCount = other.m_colorCount;
    m_direction = other.m_direction;
    changed();
}

// ---- TBackgndObj ----

TBackgndObj::TBackgndObj()
{
    // The hook captures this. Copying and assigning are deleted, so no copy can carry a hook that
    // points at another object.
    m_gradient.OnChange = [this](TGradient&) { changed(); };
}

void TBackgndObj::changed()
{
    if (OnChange)
        OnChange(*this);
}

void TBackgndObj::setGradient(const TGradient& other)
{
    if (&other == &m_gradient)
        return;
    m_gradient.CopyFrom(other);
    changed();
}

void TBackgndObj::setPicture(const QImage& other)
{
    if (&other == &m_picture)
        return;
    // QImage::copy() makes a deep copy, so later changes to the caller's image do not reach the
    // background.
    m_picture = other.copy();
    changed();
}

void TBackgndObj::setBackStyle(TBackStyle v)
{
    if (v != m_backStyle) {
        m_backStyle = v;
        changed();
    }
}

void TBackgndObj::setColor(TColor v)
{
    if (v != m_color) {
        m_color = v;
        changed();
    }
}

void TBackgndObj::CopyFrom(const TBackgndObj& other)
{
    if (&other == this)
        return;
    // m_color is left as it was; the gradient's CopyFrom also reports through the hook set in the
    // constructor.
    m_picture = other.m_picture.copy();
    m_gradient.CopyFrom(other.m_gradient);
    m_backStyle = other.m_backStyle;
    changed();
}

// ---- colours ----

namespace {

// The palette role that stands for each system colour index (COLOR_SCROLLBAR = 0 ...).
struct SysColor {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

const SysColor kSysColors[] = {
    {QPalette::Active, QPalette::Button},           // 0 scroll bar
    {QPalette::Active, QPalette::Dark},             // 1 desktop
    {QPalette::Active, QPalette::Highlight},        // 2 active caption
    {QPalette::Active, QPalette::Mid},              // 3 inactive caption
    {QPalette::Active, QPalette::Window},           // 4 menu
    {QPalette::Active, QPalette::Base},             // 5 window
    {QPalette::Active, QPalette::Shadow},           // 6 window frame
    {QPalette::Active, QPalette::WindowText},       // 7 menu text
    {QPalette::Active, QPalette::Text},             // 8 window text
    {QPalette::Active, QPalette::HighlightedText},  // 9 caption text
    {QPalette::Active, QPalette::Window},           // 10 active border
    {QPalette::Active, QPalette::Window},           // 11 inactive border
    {QPalette::Active, QPalette::Mid},              // 12 application workspace
    {QPalette::Active, QPalette::Highlight},        // 13 highlight
    {QPalette::Active, QPalette::HighlightedText},  // 14 highlight text
    {QPalette::Active, QPalette::Button},           // 15 button face
    {QPalette::Active, QPalette::Dark},             // 16 button shadow
    {QPalette::Disabled, QPalette::Text},           // 17 grey text
    {QPalette::Active, QPalette::ButtonText},       // 18 button text
    {QPalette::Disabled, QPalette::WindowText},     // 19 inactive caption text
    {QPalette::Active, QPalette::Light},            // 20 button highlight
    {QPalette::Active, QPalette::Shadow},           // 21 3-D dark shadow
    {QPalette::Active, QPalette::Midlight},         // 22 3-D light
    {QPalette::Active, QPalette::ToolTipText},      // 23 info text
    {QPalette::Active, QPalette::ToolTipBase},      // 24 info background
    {QPalette::Active, QPalette::Button},           // 25 (unused)
    {QPalette::Active, QPalette::Link},             // 26 hot light
    {QPalette::Active, QPalette::Highlight},        // 27 gradient active caption
    {QPalette::Active, QPalette::Mid},              // 28 gradient inactive caption
    {QPalette::Active, QPalette::Highlight},        // 29 menu highlight
    {QPalette::Active, QPalette::Window},           // 30 menu bar
};

// Clamps a channel to 0..255 before rounding: negatives and NaN, which fails every comparison,
// give 0, and 300 gives 255.
int clampChannel(double v)
{
    if (!(v >= 0))  // also NaN
        return 0;
    if (v >= 255)
        return 255;
    return int(RoundHalfEven(v));
}

}  // namespace

// Codes whose top byte is 0xFF are system colours: the low byte indexes kSysColors, and an index
// past its 31 entries gives black (0); the palette colour is repacked with red in the low byte.
// Any other code keeps its low 24 bits, so 0x01FF8040 gives 0xFF8040.
TColor ColorToRGB(TColor color)
{
    if ((color & 0xFF000000u) != 0xFF000000u)
        return color & 0xFFFFFFu;
    const unsigned index = color & 0xFFu;
    if (index >= std::size(kSysColors))
        return 0;
    const QColor c = QGuiApplication::palette().color(kSysColors[index].group,
                                                      kSysColors[index].role);
    return TColor(c.red()) | TColor(c.green()) << 8 | TColor(c.blue()) << 16;
}

void SplitColor(TColor color, int& red, int& green, int& blue)
{
    red = int(color & 0xFF);
    green = int((color >> 8) & 0xFF);
    blue = int((color >> 16) & 0xFF);
}

// Uses the same layout as SplitColor, red + green·256 + blue·65536, with each channel clamped
// first.
TColor ComposeColor(double red, double green, double blue)
{
    return TColor(clampChannel(red)) + TColor(clampChannel(green)) * 256 +
           TColor(clampChannel(blue)) * 65536;
}

// System colours are resolved before the shift, and each channel saturates: 0x102030 brightened by
// 240 gives the channels 288, 272 and 256, which all clamp to 255, so the result is white.
TColor BrightenColor(TColor color, int amount)
{
    int r, g, b;
    SplitColor(ColorToRGB(color), r, g, b);
    return ComposeColor(double(r) + amount, double(g) + amount, double(b) + amount);
}

TColor DarkenColor(TColor color, int amount)
{
    return BrightenColor(color, -amount);
}

// ---- painters ----

namespace {

struct Params {
    TColor colors[5];
    int cc;  // runs of colour, 1..4
    int ls;  // pixels per step, at least 1
};

Params paramsOf(const TGradient& g)
{
    Params p;
    for (int i = 0; i < 5; ++i)
        p.colors[i] = g.Color(i);
    // A count below 1 falls back to 3. A count above 4 is capped, because run i needs colours i
    // and i + 1 of the five, and the stepper reads colors[cc].
    p.cc = g.ColorCount() < 1 ? 3 : std::min(g.ColorCount(), 4);
    // With a line size of 0 the painting loops would never move forward, so 1 is the floor.
    p.ls = std::max(g.LineSize(), 1);
    return p;
}

// Walks the colour runs: the accumulators carry on across boundaries, so run i goes from
// colour i towards colour i + 1 and the colour stays once the last run is done.
class ColorStepper {
public:
    // A run of 0, from a length shorter than cc pixels, becomes 1, so the division in advance
    // never divides by zero.
    ColorStepper(const Params& p, int run) : m_p(p), m_run(std::max(run, 1)), m_boundary(m_run)
    {
        m_current = p.colors[0];
        // With a single run the first colour is held flat until the first boundary.
        m_next = p.cc >= 2 ? p.colors[1] : p.colors[0];
        m_k = 1;
        int r, g, b;
        SplitColor(m_current, r, g, b);
        m_acc[0] = r;
        m_acc[1] = g;
        m_acc[2] = b;
    }

    TColor color() const { return ComposeColor(m_acc[0], m_acc[1], m_acc[2]); }

    // After a step that moved the position to `position`.
    void advance(int position)
    {
        // Boundaries lie at multiples of m_run counted from zero. With cc = 2, run 0 heads from
        // colour 0 to colour 1 and run 1 from colour 1 to colour 2. At the boundary after m_k has
        // reached cc, current and next are both colors[cc], and the steps add nothing.
        if (position >= m_boundary) {
            m_boundary += m_run;
            m_k = std::min(m_k + 1, m_p.cc);
            m_current = m_next;
            m_next = m_p.colors[m_k];
        }
        int cur[3], next[3];
        SplitColor(m_current, cur[0], cur[1], cur[2]);
        SplitColor(m_next, next[0], next[1], next[2]);
        // Each step adds ls/run of the run's difference. A red channel going from 0 to 255 over a
        // run of 100 with ls 3 gains 7.65 a step; the sum stays a double and is only rounded by
        // color().
        for (int i = 0; i < 3; ++i)
            m_acc[i] += double((long double)(next[i] - cur[i]) / m_run * m_p.ls);
    }

private:
    const Params& m_p;
    int m_run;
    int m_boundary;
    int m_k;
    TColor m_current;
    TColor m_next;
    double m_acc[3];
};

bool isEmpty(const PaintRect& r)
{
    // A zero or negative size (a window being resized or minimised) paints nothing.
    return r.Right == 0 || r.Bottom == 0 || r.width() <= 0 || r.height() <= 0;
}

void paintGradientStrip(QPainter& canvas, const PaintRect& r, const Params& p, TDirection dir)
{
    if (isEmpty(r))
        return;
    // diHorizonal gives horizontal bands stacked along y, so start and end are Top and Bottom;
    // diVertical gives columns along x.
    const bool horizontal = dir == diHorizonal;
    const int start = horizontal ? r.Top : r.Left;
    const int end = horizontal ? r.Bottom : r.Right;
    // The length is split into cc equal runs: 0..100 with cc 3 gives runs of 33.
    ColorStepper step(p, (end - start) / p.cc);
    // The bound is inclusive, so the last band can reach past end; a band beyond the edge of the
    // strip image has no pixels to paint.
    for (int pos = start; pos <= end;) {
        const QRect band = horizontal ? QRect(r.Left, pos, r.width(), p.ls)
                                      : QRect(pos, r.Top, p.ls, r.height());
        canvas.fillRect(band, toQColor(step.color()));
        pos += p.ls;
        step.advance(pos);
    }
}

QImage newBitmap(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

void drawLineGradient(QPainter& canvas, const PaintRect& r, const Params& p, TDirection dir)
{
    const bool vertical = dir == diVertical;
    // The gradient is painted once into a strip 8 pixels wide across the other axis, then
    // TileBitmap repeats it. Horizontal lines over 300×200 paint an 8×200 strip that is drawn 38
    // times, the last piece 4 pixels wide.
    QImage strip = newBitmap(vertical ? r.width() : 8, vertical ? 8 : r.height());
    {
        QPainter sp(&strip);
        paintGradientStrip(sp, {0, 0, strip.width(), strip.height()}, p, dir);
    }
    TileBitmap(canvas, strip, r);
}

// The shapes shrink by LineSize a step from the top-left; the stepping follows y. Ellipses
// are bounded by (x, y, Right - x, Bottom - y), rectangles by (x, y, Right, Bottom).
template <class Paint>
void drawShrinking(QPainter& canvas, const PaintRect& r, const Params& p, Paint paint)
{
    if (isEmpty(r))
        return;
    // Half of the longer side is split into cc runs: 100×60 with cc 2 gives runs of 25.
    const int run = (std::max(r.width(), r.height()) / p.cc) / 2;
    ColorStepper step(p, run);
    // save/restore puts back the brush that the lambda of each step sets.
    canvas.save();
    // The loop stops once x or y reaches half of Right or Bottom. For 0,0,100,60 with ls 3 the
    // shapes start at (0,0), (3,3) and so on while y < 30, ten in all.
    for (int x = r.Left, y = r.Top; x < r.Right / 2 && y < r.Bottom / 2;) {
        paint(x, y, toQColor(step.color()));
        x += p.ls;
        y += p.ls;
        step.advance(y);
    }
    canvas.restore();
}

}  // namespace

void DrawGradient(QPainter& canvas, const PaintRect& rect, const TGradient& gradient)
{
    if (isEmpty(rect))
        return;
    const Params p = paramsOf(gradient);
    switch (gradient.GradientStyle()) {
    case gsLine:
        drawLineGradient(canvas, rect, p, gradient.LineDirection());
        return;
    case gsEllipse:
        // With no pen each ellipse is only its fill, so the outlines of the nested shapes do not
        // show.
        canvas.setPen(Qt::NoPen);
        drawShrinking(canvas, rect, p, [&](int x, int y, const QColor& c) {
            canvas.setBrush(c);
            // Right and Bottom are passed as rect.Right - x and rect.Bottom - y, so each ellipse
            // loses x on both sides and stays centred: at x = 3 a 100×60 area gives 94×54.
            canvas.drawEllipse(PaintRect{x, y, rect.Right - x, rect.Bottom - y}.toQRect());
        });
        return;
    case gsCustomRect:
        // Without a handler, a custom rectangle falls through and is painted as a plain one.
        if (gradient.OnDrawRect) {
            canvas.setPen(Qt::NoPen);
            const TDrawRectEvent& handler = gradient.OnDrawRect;
            drawShrinking(canvas, rect, p, [&](int x, int y, const QColor& c) {
                canvas.setBrush(c);
                // The handler gets no sender, the canvas with the step's colour already set as
                // brush, and a rectangle that shrinks only from the top-left.
                handler(nullptr, canvas, PaintRect{x, y, rect.Right, rect.Bottom});
            });
            return;
        }
        [[fallthrough]];
    case gsRect:
        drawShrinking(canvas, rect, p, [&](int x, int y, const QColor& c) {
            canvas.fillRect(PaintRect{x, y, rect.Right, rect.Bottom}.toQRect(), c);
        });
        return;
    }
}

void DrawBackground(QPainter& canvas, const PaintRect& rect, const TBackgndObj& backObj)
{
    switch (backObj.BackStyle()) {
    case bgSingleColor:
        // Colour codes are resolved first, so a system colour follows the current palette.
        if (rect.width() > 0 && rect.height() > 0)
            canvas.fillRect(rect.toQRect(), toQColor(ColorToRGB(backObj.Color())));
        return;
    case bgGradient: {
        if (rect.width() <= 0 || rect.height() <= 0)
            return;
        // The gradient is rendered into an image at the origin and then drawn at rect's corner, so
        // its positions and run boundaries count from 0 wherever the rectangle lies.
        QImage image = newBitmap(rect.width(), rect.height());
        {
            QPainter ip(&image);
            DrawGradient(ip, {0, 0, rect.width(), rect.height()}, backObj.Gradient());
        }
        canvas.drawImage(rect.Left, rect.Top, image);
        return;
    }
    case bgSingleBitmap:
        if (!backObj.Picture().isNull())
            canvas.drawImage(rect.toQRect(), backObj.Picture(), rect.toQRect());
        return;
    case bgTileBitmap:
        // Anchored tiles keep the pattern fixed to the canvas origin, so parts of a window that
        // are repainted separately still line up.
        TileBitmapAnchored(canvas, backObj.Picture(), rect);
        return;
    }
}

void TileBitmap(QPainter& canvas, const QImage& bitmap, const PaintRect& rect)
{
    // A bitmap with zero width or height would give w or h of 0, and the loop below would never
    // advance.
    if (bitmap.width() == 0 || bitmap.height() == 0)
        return;
    // Tiles start at rect's top-left and go row by row, and the last column and row are cropped:
    // an 8-pixel bitmap over a width of 20 is drawn as 8, 8 and 4.
    int x = rect.Left, y = rect.Top;
    while (y < rect.Bottom && x < rect.Right) {
        const int h = std::min(rect.Bottom - y, bitmap.height());
        const int w = std::min(rect.Right - x, bitmap.width());
        canvas.drawImage(QPoint(x, y), bitmap, QRect(0, 0, w, h));
        x += w;
        if (x >= rect.Right) {
            x = rect.Left;
            y += h;
        }
    }
}

void TileBitmapAnchored(QPainter& canvas, const QImage& bitmap, const PaintRect& rect)
{
    const int bw = bitmap.width(), bh = bitmap.height();
    if (bw == 0 || bh == 0)
        return;
    // C++ % keeps the sign of a, and the added m maps negatives into 0..m-1: -3 with 8 gives 5.
    auto mod = [](int a, int m) { return ((a % m) + m) % m; };
    int x = rect.Left, y = rect.Top;
    while (y < rect.Bottom && x < rect.Right) {
        // The source offset is the position modulo the bitmap size, so a row's first piece is bw -
        // sx wide: Left 5 with bw 8 draws 3 pixels from source x 5, then whole tiles from source x
        // 0.
        const int sx = mod(x, bw), sy = mod(y, bh);
        const int h = std::min(rect.Bottom - y, bh - sy);
        const int w = std::min(rect.Right - x, bw - sx);
        canvas.drawImage(QPoint(x, y), bitmap, QRect(sx, sy, w, h));
        x += w;
        if (x >= rect.Right) {
            x = rect.Left;
            y += h;
        }
    }
}

}  // namespace vimago
