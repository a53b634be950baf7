/*
 * Computes, in the widget's own pixels, where the frame, the eight drag boxes, the centre marks
 * and the information text go, which box a point hits, and what bounds a move or resize produces.
 * SizeRectGeometry is a value snapshot of bounds, box size and box position; it holds no state
 * between events. SizeRectTracker holds the hover flag, the drag flag, the press point and the
 * grabbed zone, and reads a geometry passed in on each call. Press fixes the zone and press point
 * that later Move calls use. TextLines splits the substituted information text into lines for
 * drawing.
 */
#include "capture/widgets/sizerectgeometry.h"

#include "picture/bitmaps.h"

#include <QRegularExpression>
#include <cmath>

namespace vimago {

// The gap from the widget's edge to the frame: none for inside boxes, half a box for middle, a
// whole box for outside; with a box of 5, middle gives 2.
int SizeRectGeometry::inset() const
{
    switch (m_pos) {
    case dbpMiddle:
        return m_box / 2;
    case dbpOutside:
        return m_box;
    case dbpInside:
        break;
    }
    return 0;
}

PaintRect SizeRectGeometry::FrameRect() const
{
    const int i = inset();
    // Width 100, box 5, outside: {5, 5, 95, 95}.
    return {i, i, m_bounds.Width - i, m_bounds.Height - i};
}

// The frame's size counts a whole box for the middle position even when the box size is odd
// and the drawn rectangle is a pixel wider: the information text shows these values.
int SizeRectGeometry::FrameWidth() const
{
    switch (m_pos) {
    case dbpMiddle:
        // Width 100, box 5, middle: reports 95 while FrameRect runs from 2 to 98.
        return m_bounds.Width - m_box;
    case dbpOutside:
        return m_bounds.Width - 2 * m_box;
    case dbpInside:
        break;
    }
    return m_bounds.Width;
}

int SizeRectGeometry::FrameHeight() const
{
    switch (m_pos) {
    case dbpMiddle:
        return m_bounds.Height - m_box;
    case dbpOutside:
        return m_bounds.Height - 2 * m_box;
    case dbpInside:
        break;
    }
    return m_bounds.Height;
}

int SizeRectGeometry::FrameLeft() const
{
    return m_bounds.Left + inset();
}

int SizeRectGeometry::FrameTop() const
{
    return m_bounds.Top + inset();
}

// Centres sit on the widget's corners and edge midpoints whatever the box position; any other zone
// gives the widget's centre.
QPoint SizeRectGeometry::BoxCentre(int zone) const
{
    const int w = m_bounds.Width;
    const int h = m_bounds.Height;
    switch (zone) {
    case zoneTopLeft:
        return {0, 0};
    case zoneTopMiddle:
        return {w / 2, 0};
    case zoneTopRight:
        return {w, 0};
    case zoneMiddleLeft:
        return {0, h / 2};
    case zoneMiddleRight:
        return {w, h / 2};
    case zoneBottomLeft:
        return {0, h};
    case zoneBottomMiddle:
        return {w / 2, h};
    case zoneBottomRight:
        return {w, h};
    default:
        break;
    }
    return {w / 2, h / 2};
}

PaintRect SizeRectGeometry::BoxRect(int zone) const
{
    const int w = m_bounds.Width;
    const int h = m_bounds.Height;
    const int b = m_box;
    switch (zone) {
    case zoneTopLeft:
        return {0, 0, b, b};
    case zoneTopMiddle:
        // Middle boxes reach b/2 either side of the midpoint: width 100, box 5 gives 48..52, four
        // pixels, one fewer than a corner box.
        return {w / 2 - b / 2, 0, w / 2 + b / 2, b};
    case zoneTopRight:
        return {w - b, 0, w, b};
    case zoneMiddleLeft:
        return {0, h / 2 - b / 2, b, h / 2 + b / 2};
    case zoneMiddleRight:
        return {w - b, h / 2 - b / 2, w, h / 2 + b / 2};
    case zoneBottomLeft:
        return {0, h - b, b, h};
    case zoneBottomMiddle:
        return {w / 2 - b / 2, h - b, w / 2 + b / 2, h};
    case zoneBottomRight:
        return {w - b, h - b, w, h};
    default:
        break;
    }
    return {};
}

bool SizeRectGeometry::BoxHit(int zone, int x, int y) const
{
    // Boxes of one pixel or less cannot be grabbed. The hit square reaches a whole box each side
    // of the centre, 2*box+1 across, twice the drawn box; a box of 5 at the top-left corner hits
    // -5..5.
    if (m_box <= 1 || zone < zoneTopLeft || zone > zoneBottomRight)
        return false;
    const QPoint c = BoxCentre(zone);
    return c.x() - m_box <= x && x <= c.x() + m_box && c.y() - m_box <= y && y <= c.y() + m_box;
}

int SizeRectGeometry::ZoneAt(int x, int y) const
{
    // Corners are tried first, and the first hit wins, so where a corner's square overlaps a
    // side's on a small rectangle the corner is grabbed.
    static constexpr int order[] = {zoneTopLeft,     zoneBottomRight, zoneBottomLeft,
                                    zoneTopRight,    zoneMiddleLeft,  zoneMiddleRight,
                                    zoneTopMiddle,   zoneBottomMiddle};
    for (int zone : order)
        if (BoxHit(zone, x, y))
            return zone;
    // A point in no box's square means a move rather than a resize.
    return zoneInside;
}

std::optional<Qt::CursorShape> SizeRectGeometry::ZoneCursor(int zone)
{
    switch (zone) {
    case zoneTopLeft:
    case zoneBottomRight:
        return Qt::SizeFDiagCursor;
    case zoneTopMiddle:
    case zoneBottomMiddle:
        return Qt::SizeVerCursor;
    case zoneTopRight:
    case zoneBottomLeft:
        return Qt::SizeBDiagCursor;
    case zoneMiddleLeft:
    case zoneMiddleRight:
        return Qt::SizeHorCursor;
    default:
        break;
    }
    return std::nullopt;
}

// x and y are the pointer in widget coordinates: a right or bottom edge takes the pointer's
// position as the new size, while a left or top edge shifts by it and the size shrinks by as much;
// x = -10 on the left edge moves Left by -10 and adds 10 to Width.
SizeRectBounds SizeRectGeometry::Resized(int zone, int x, int y) const
{
    const SizeRectBounds& o = m_bounds;
    SizeRectBounds to = o;
    switch (zone) {
    case zoneTopLeft:
        to = {o.Left + x, o.Top + y, o.Width - x, o.Height - y};
        break;
    case zoneTopMiddle:
        to = {o.Left, o.Top + y, o.Width, o.Height - y};
        break;
    case zoneTopRight:
        to = {o.Left, o.Top + y, x, o.Height - y};
        break;
    case zoneMiddleLeft:
        to = {o.Left + x, o.Top, o.Width - x, o.Height};
        break;
    case zoneMiddleRight:
        to = {o.Left, o.Top, x, o.Height};
        break;
    case zoneBottomLeft:
        to = {o.Left + x, o.Top, o.Width - x, y};
        break;
    case zoneBottomMiddle:
        to = {o.Left, o.Top, o.Width, y};
        break;
    case zoneBottomRight:
        to = {o.Left, o.Top, x, y};
        break;
    default:
        return o;
    }
    // Left goes with the width and top with the height, so a refused size keeps both edges.
    const int least = 2 * m_box;
    if (to.Width < least) {
        to.Left = o.Left;
        to.Width = o.Width;
    }
    if (to.Height < least) {
        to.Top = o.Top;
        to.Height = o.Height;
    }
    return to;
}

// The widget moves with the pointer, so after each step the local pointer is back near the press
// point and each move adds only the motion since the last one.
SizeRectBounds SizeRectGeometry::Moved(int x, int y, int downX, int downY) const
{
    SizeRectBounds to = m_bounds;
    to.Left += x - downX;
    to.Top += y - downY;
    return to;
}

QString SizeRectGeometry::InfoText(const QString& format) const
{
    QString text = format;
    // The codes match in either case, %W as well as %w.
    text.replace(QLatin1String("%w"), QString::number(FrameWidth()), Qt::CaseInsensitive);
    text.replace(QLatin1String("%h"), QString::number(FrameHeight()), Qt::CaseInsensitive);
    text.replace(QLatin1String("%l"), QString::number(FrameLeft()), Qt::CaseInsensitive);
    text.replace(QLatin1String("%t"), QString::number(FrameTop()), Qt::CaseInsensitive);
    return text;
}

std::optional<QPoint> SizeRectGeometry::InfoTextOrigin(int penWidth, int greatestLineWidth,
                                                       int totalHeight) const
{
    // Pen 1 and box 5 give a margin of 14, so text 80 wide needs a width above 94, and it starts
    // at (12, 7).
    const int margin = 4 * penWidth + 2 * m_box;
    if (margin + greatestLineWidth < m_bounds.Width && margin + totalHeight < m_bounds.Height)
        return QPoint(2 * penWidth + 2 * m_box, 2 * penWidth + m_box);
    return std::nullopt;
}

bool SizeRectGeometry::CenterMarkShown(int radius) const
{
    // The mark is shown only when the radius is below both the frame's width and its height.
    return radius < FrameWidth() && radius < FrameHeight();
}

PaintRect SizeRectGeometry::CenterMarkRect(int radius) const
{
    const QPoint c = Centre();
    // The radius is halved by integer division: radius 5 spans 2 each side of the centre.
    const int half = radius / 2;
    return {c.x() - half, c.y() - half, c.x() + half, c.y() + half};
}

PixelLine SizeRectGeometry::CrossVertical(int radius) const
{
    const QPoint c = Centre();
    return {{c.x(), c.y() - radius / 2}, {c.x(), c.y() + radius / 2}};
}

PixelLine SizeRectGeometry::CrossHorizontal(int radius) const
{
    const QPoint c = Centre();
    return {{c.x() - radius / 2, c.y()}, {c.x() + radius / 2, c.y()}};
}

int SizeRectGeometry::xMarkHalf(int radius) const
{
    // Radius 10 over the square root of 2 is 7.07, which RoundHalfEven makes 7, halved to 3.
    return int(RoundHalfEven(radius / std::sqrt(2.0L))) / 2;
}

namespace {

int sign(int v)
{
    return (v > 0) - (v < 0);
}

// A diagonal from `from` towards `to`, whose last point is not drawn.
std::optional<PixelLine> withoutLastPoint(QPoint from, QPoint to)
{
    const QPoint d = to - from;
    // A zero-length diagonal gives no line.
    if (d.isNull())
        return std::nullopt;
    // The end steps back one pixel along each axis toward the start.
    return PixelLine{from, to - QPoint(sign(d.x()), sign(d.y()))};
}

}  // namespace

std::optional<PixelLine> SizeRectGeometry::XMarkFalling(int radius, int penWidth) const
{
    const QPoint c = Centre();
    const int d = xMarkHalf(radius);
    // A one-pixel pen gets one more point at the top and one further out. With centre (50, 50) and
    // d = 3 the falling line runs (47, 46) to (54, 53), drawn up to (53, 52).
    const int e = penWidth == 1 ? 1 : 0;
    return withoutLastPoint({c.x() - d, c.y() - d - e}, {c.x() + d + e, c.y() + d});
}

std::optional<PixelLine> SizeRectGeometry::XMarkRising(int radius, int penWidth) const
{
    const QPoint c = Centre();
    const int d = xMarkHalf(radius);
    const int e = penWidth == 1 ? 1 : 0;
    return withoutLastPoint({c.x() + d, c.y() - d - e}, {c.x() - d - e, c.y() + d});
}

std::optional<QPoint> SizeRectGeometry::CustomMarkOrigin(int pictureWidth, int pictureHeight) const
{
    if (pictureWidth <= 0 || pictureHeight <= 0)
        return std::nullopt;
    // The picture must be smaller than the widget less three boxes on each axis: width 100 and box
    // 5 allow at most 84.
    if (pictureWidth >= m_bounds.Width - 3 * m_box || pictureHeight >= m_bounds.Height - 3 * m_box)
        return std::nullopt;
    const QPoint c = Centre();
    return QPoint(c.x() - pictureWidth / 2, c.y() - pictureHeight / 2);
}

void SizeRectTracker::Press(int x, int y, const SizeRectGeometry& geometry)
{
    // A press during a running drag keeps the zone already grabbed.
    if (!m_dragging)
        m_zone = geometry.ZoneAt(x, y);
    m_downX = x;
    m_downY = y;
    m_dragging = true;
}

SizeRectBounds SizeRectTracker::Move(bool leftHeld, int x, int y, const SizeRectGeometry& geometry)
{
    // Without a drag the zone follows the pointer so the cursor can change; during a drag it stays
    // fixed.
    if (!m_dragging)
        m_zone = geometry.ZoneAt(x, y);
    if (!leftHeld)
        return geometry.Bounds();
    if (m_zone == zoneInside)
        return geometry.Moved(x, y, m_downX, m_downY);
    return geometry.Resized(m_zone, x, y);
}

bool SizeRectTracker::Enter()
{
    // Returns true only when the hover state changes; both calls do nothing while dragging.
    if (m_dragging || m_hovered)
        return false;
    m_hovered = true;
    return true;
}

bool SizeRectTracker::Leave()
{
    if (m_dragging || !m_hovered)
        return false;
    m_hovered = false;
    return true;
}

QStringList TextLines(const QString& text)
{
    // CRLF comes first in the alternation so it counts as one break, not two.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(breaks);
    // A trailing break adds no empty line: "a\nb\n" gives two lines, and empty text gives none.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

}  // namespace vimago
