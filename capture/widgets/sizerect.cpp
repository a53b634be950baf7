/*
 * Implements TSizeRect by passing each Qt event to a virtual handler (MouseDown, MouseMove, Paint
 * and the rest), which updates the SizeRectTracker in m_state and then calls the matching
 * std::function hook if one is set. Every geometric answer comes from a SizeRectGeometry built
 * afresh from the widget's current position and size, box size and box position, so nothing
 * derived is cached between events. During a left-button drag MouseMove asks the tracker for new
 * bounds and applies them with move and resize. The live QPainter is reachable through m_canvas
 * only while paintEvent runs, for Paint and OnPaint handlers.
 */
#include "capture/widgets/sizerect.h"

#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace vimago {

namespace {

// A pen is at least one pixel wide, as the original canvas counts it.
int penWidth(const QPen& pen)
{
    // A width-0 pen is a cosmetic one-pixel pen in Qt, so margins count it as 1.
    return std::max(1, pen.width());
}

// The outline of Rectangle(l, t, r, b) runs on the pixels l..r-1 and t..b-1, the fill inside.
QRect outlineRect(const PaintRect& r)
{
    // Qt's drawRect with a one-pixel pen covers width+1 pixels, hence the -1: a PaintRect 0..10
    // across becomes QRect(0, 0, 9, 9), outlined on pixels 0..9.
    return QRect(r.Left, r.Top, r.width() - 1, r.height() - 1);
}

// A rectangle no more than two pixels across is all outline.
bool allOutline(QPainter& canvas, const PaintRect& r)
{
    // With two pixels or fewer on a side there is no interior, so the whole area is filled with
    // the pen colour, or the brush when there is no pen; with neither it paints nothing but still
    // reports the rectangle as handled.
    if (r.width() > 2 && r.height() > 2)
        return false;
    if (canvas.pen().style() != Qt::NoPen)
        canvas.fillRect(r.toQRect(), canvas.pen().color());
    else if (canvas.brush().style() != Qt::NoBrush)
        canvas.fillRect(r.toQRect(), canvas.brush());
    return true;
}

void drawRectangle(QPainter& canvas, const PaintRect& r)
{
    // A zero or negative extent draws nothing.
    if (r.width() <= 0 || r.height() <= 0 || allOutline(canvas, r))
        return;
    canvas.drawRect(outlineRect(r));
}

void drawEllipse(QPainter& canvas, const PaintRect& r)
{
    if (r.width() <= 0 || r.height() <= 0 || allOutline(canvas, r))
        return;
    canvas.drawEllipse(outlineRect(r));
}

void drawPixelLine(QPainter& canvas, const PixelLine& line)
{
    if (line.From == line.To)
        canvas.drawPoint(line.From);
    else
        canvas.drawLine(line.From, line.To);
}

// Pictures without an alpha channel lose the colour of their bottom-left pixel, the way the
// original canvas draws a transparent bitmap.
QImage transparentCopy(const QImage& picture)
{
    // Null pictures and pictures with alpha are returned as they are.
    if (picture.isNull() || picture.hasAlphaChannel())
        return picture;
    // ARGB32 makes every scan line an array of QRgb, which the cast below relies on.
    QImage out = picture.convertToFormat(QImage::Format_ARGB32);
    // Only the colour bits are compared, so alpha plays no part in the match.
    const QRgb key = out.pixel(0, out.height() - 1) & RGB_MASK;
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((row[x] & RGB_MASK) == key)
                row[x] = 0;
    }
    return out;
}

}  // namespace

// The pointer's enter, leave and move events drive the hover looks and the cursor, so the widget
// must receive mouse events.
TSizeRect::TSizeRect(QWidget* parent) : QWidget(parent)
{
    // No background of its own: only the lines are painted and the parent shows through.
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    // Moves without a button pick the zone and its cursor.
    setMouseTracking(true);
    setCursor(m_defaultCursor);
    resize(100, 100);
}

TSizeRect::~TSizeRect() = default;

SizeRectGeometry TSizeRect::Geometry() const
{
    return SizeRectGeometry({x(), y(), width(), height()}, m_boxSize, m_boxPos);
}

void TSizeRect::setLeft(int v)
{
    move(v, y());
}

void TSizeRect::setTop(int v)
{
    move(x(), v);
}

void TSizeRect::setWidth(int v)
{
    resize(v, height());
}

void TSizeRect::setHeight(int v)
{
    resize(width(), v);
}

void TSizeRect::setBounds(int left, int top, int width, int height)
{
    setGeometry(left, top, width, height);
}

// One edge at a time, in the order left, top, width, height, each only when it changes.
void TSizeRect::applyBounds(const SizeRectBounds& to)
{
    if (to.Left != Left())
        setLeft(to.Left);
    if (to.Top != Top())
        setTop(to.Top);
    if (to.Width != Width())
        setWidth(to.Width);
    if (to.Height != Height())
        setHeight(to.Height);
}

void TSizeRect::setDefaultCursor(const QCursor& v)
{
    m_defaultCursor = v;
    // The cursor is refreshed at once in case no box zone is under the pointer.
    updateCursor();
    update();
}

void TSizeRect::setCustomCenterMark(const QImage& v)
{
    m_customCenterMark = v;
    // The transparent copy is made once here rather than on every paint.
    m_customMarkDrawn = transparentCopy(v);
    update();
}

QMenu* TSizeRect::PopupMenu() const
{
    return m_popupMenu;
}

void TSizeRect::setPopupMenu(QMenu* menu)
{
    // QPointer turns into null when the menu is deleted, and contextMenuEvent then ignores the
    // click.
    m_popupMenu = menu;
}

void TSizeRect::setHint(const QString& v)
{
    m_hint = v;
    updateToolTip();
}

void TSizeRect::setShowHint(bool v)
{
    m_showHint = v;
    m_parentShowHint = false;
    updateToolTip();
}

void TSizeRect::setParentShowHint(bool v)
{
    m_parentShowHint = v;
    updateToolTip();
}

void TSizeRect::updateToolTip()
{
    // An empty tool tip shows nothing.
    setToolTip(m_showHint || m_parentShowHint ? m_hint : QString());
}

void TSizeRect::updateCursor()
{
    // ZoneCursor gives no shape for zoneInside or any other non-box zone, which then falls back to
    // the default cursor.
    if (const auto shape = SizeRectGeometry::ZoneCursor(m_state.Zone()))
        setCursor(*shape);
    else
        setCursor(m_defaultCursor);
}

void TSizeRect::paintEvent(QPaintEvent*)
{
    QPainter canvas(this);
    // Cleared however painting ends, so no handler sees a stale canvas.
    struct CanvasScope {
        QPainter*& slot;
        ~CanvasScope() { slot = nullptr; }
    } scope{m_canvas};
    // canvas is declared before scope, so scope's destructor runs first and m_canvas is null
    // before the painter ends.
    m_canvas = &canvas;
    Paint();
}

void TSizeRect::Paint()
{
    // Called outside paintEvent there is no painter, so nothing is drawn.
    if (!m_canvas)
        return;
    QPainter& canvas = *m_canvas;
    const bool active = Hovered() && m_activeAnimation;
    const QPen& pen = active ? m_activePen : m_normalPen;
    const QBrush& brush = active ? m_activeBrush : m_normalBrush;
    const SizeRectGeometry g = Geometry();

    canvas.setPen(pen);
    canvas.setBrush(brush);
    DrawFrame(canvas, g.FrameRect());

    if (m_displayInfo)
        drawInfo(canvas, pen);

    if (g.CenterMarkShown(m_centerMarkRadius)) {
        // drawInfo leaves the pen set to the font colour, so the frame's pen and brush are set
        // again before the mark.
        canvas.setPen(pen);
        canvas.setBrush(brush);
        DrawCenterMark(canvas, m_centerMark);
    }

    const bool activeBoxes = Hovered() && m_activeBoxAnimation;
    canvas.setPen(activeBoxes ? m_activeBoxPen : m_normalBoxPen);
    canvas.setBrush(activeBoxes ? m_activeBoxBrush : m_normalBoxBrush);
    // With AutoHideBoxes the boxes show only while the pointer is over the control.
    if (!m_autoHideBoxes || Hovered())
        DrawBoxes(canvas);

    // The hook runs last and draws over everything, with the box pen and brush still set.
    if (OnPaint)
        OnPaint(this);
}

void TSizeRect::drawInfo(QPainter& canvas, const QPen& pen)
{
    const TTextFont& font = Hovered() && m_activeAnimation ? m_activeFont : m_normalFont;
    const SizeRectGeometry g = Geometry();
    const QStringList lines = TextLines(g.InfoText(m_displayInfoFormat));
    canvas.setFont(font.Font);
    const QFontMetrics metrics = canvas.fontMetrics();
    const int lineHeight = metrics.height();
    int greatest = 0;
    for (const QString& line : lines)
        greatest = std::max(greatest, metrics.horizontalAdvance(line));
    // No origin means the text does not fit inside the frame with its margins, and nothing is
    // drawn.
    const auto origin = g.InfoTextOrigin(penWidth(pen), greatest, int(lines.size()) * lineHeight);
    if (!origin)
        return;
    canvas.setPen(font.Color);
    for (int i = 0; i < lines.size(); ++i)
        canvas.drawText(QRect(origin->x(), origin->y() + i * lineHeight, greatest, lineHeight),
                        Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                        lines[i]);
}

void TSizeRect::DrawFrame(QPainter& canvas, const PaintRect& rect)
{
    drawRectangle(canvas, rect);
}

void TSizeRect::DrawCenterMark(QPainter& canvas, TCenterMark mark)
{
    const SizeRectGeometry g = Geometry();
    const int r = m_centerMarkRadius;
    switch (mark) {
    case cmCircle:
        drawEllipse(canvas, g.CenterMarkRect(r));
        break;
    case cmSquare:
        drawRectangle(canvas, g.CenterMarkRect(r));
        break;
    case cmCross:
        drawPixelLine(canvas, g.CrossVertical(r));
        drawPixelLine(canvas, g.CrossHorizontal(r));
        break;
    case cmXMark: {
        // The X-mark geometry lengthens its diagonals by one pixel when the pen is one pixel wide.
        const int p = penWidth(canvas.pen());
        if (const auto line = g.XMarkFalling(r, p))
            drawPixelLine(canvas, *line);
        if (const auto line = g.XMarkRising(r, p))
            drawPixelLine(canvas, *line);
        break;
    }
    case cmCustom:
        // The transparent copy is centred, and it is skipped when it is too large for the frame.
        if (const auto origin =
                g.CustomMarkOrigin(m_customMarkDrawn.width(), m_customMarkDrawn.height()))
            canvas.drawImage(*origin, m_customMarkDrawn);
        break;
    case cmNone:
        break;
    }
}

void TSizeRect::DrawBoxes(QPainter& canvas)
{
    const SizeRectGeometry g = Geometry();
    for (int zone = zoneTopLeft; zone <= zoneBottomRight; ++zone)
        drawRectangle(canvas, g.BoxRect(zone));
}

void TSizeRect::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    MouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void TSizeRect::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    MouseMove(event->buttons(), event->modifiers(), p.x(), p.y());
}

void TSizeRect::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    MouseUp(event->button(), event->modifiers(), p.x(), p.y());
}

void TSizeRect::resizeEvent(QResizeEvent*)
{
    Resize();
}

void TSizeRect::enterEvent(QEnterEvent*)
{
    MouseEnter();
}

void TSizeRect::leaveEvent(QEvent*)
{
    MouseLeave();
}

void TSizeRect::contextMenuEvent(QContextMenuEvent* event)
{
    bool handled = false;
    // The handler can set handled to keep the popup menu from showing.
    if (OnContextPopup)
        OnContextPopup(this, event->pos(), handled);
    if (handled) {
        event->accept();
        return;
    }
    if (!m_popupMenu) {
        // Ignoring passes the event on to the parent.
        event->ignore();
        return;
    }
    // The menu takes the mouse, so the release of the button never reaches the control.
    m_state.Release();
    m_popupMenu->popup(event->globalPos());
    event->accept();
}

void TSizeRect::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    // The tracker keeps the press point and, unless a drag is already running, the zone under it;
    // the cursor follows that zone.
    m_state.Press(x, y, Geometry());
    updateCursor();
    if (OnMouseDown)
        OnMouseDown(this, button, shift, x, y);
}

void TSizeRect::MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y)
{
    // Only the left button drags; otherwise the current bounds come back and applyBounds changes
    // nothing.
    const SizeRectBounds to = m_state.Move(buttons.testFlag(Qt::LeftButton), x, y, Geometry());
    updateCursor();
    applyBounds(to);
    if (OnMouseMove)
        OnMouseMove(this, buttons, shift, x, y);
}

void TSizeRect::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    // Any button's release ends the drag.
    m_state.Release();
    if (OnMouseUp)
        OnMouseUp(this, button, shift, x, y);
}

void TSizeRect::Resize()
{
    update();
    if (OnResize)
        OnResize(this);
}

void TSizeRect::MouseEnter()
{
    // A repaint happens only when the hover state really changes; the tracker ignores enter and
    // leave during a drag, so the active looks stay on while the pointer outruns the widget.
    if (m_state.Enter())
        update();
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TSizeRect::MouseLeave()
{
    if (m_state.Leave())
        update();
    if (OnMouseLeave)
        OnMouseLeave(this);
}

}  // namespace vimago
