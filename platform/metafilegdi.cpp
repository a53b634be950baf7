/*
 * Replays the GDI drawing calls decoded by the WMF and EMF readers: RecordView reads little-endian
 * fields from one record and marks any read past its end, while GdiPlayer keeps the device-context
 * state (mapping mode, window and viewport, world transform, pen, brush, current position, pending
 * path) that each call uses. Each shape is mapped from logical coordinates into one reference
 * space by toReference(), which for WMF fixes the window and viewport in force at the first
 * drawing call, and becomes an Op holding a path, pen and brush. Consecutive unfilled strokes with
 * an equal pen merge into one Op.
 */
#include "platform/metafilegdi.h"

#include <QtMath>
#include <cmath>
#include <cstring>

namespace vimago::metafile {

namespace {

constexpr int PS_NULL = 5;
// Saves past this depth are dropped, so repeated saves cannot grow the stack without bound.
constexpr std::size_t kMaxSavedStates = 10000;

// Square root of the absolute determinant, the factor pen widths are scaled by: a uniform scale of
// 3 gives 3.
double transformScale(const QTransform& t)
{
    return std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21()));
}

bool finite(double v) { return std::isfinite(v); }

// Hatch numbers 0 to 5 map to Qt's six hatch patterns; any other value fills solid.
Qt::BrushStyle hatchStyle(int hatch)
{
    switch (hatch) {
    case 0: return Qt::HorPattern;
    case 1: return Qt::VerPattern;
    case 2: return Qt::FDiagPattern;
    case 3: return Qt::BDiagPattern;
    case 4: return Qt::CrossPattern;
    case 5: return Qt::DiagCrossPattern;
    default: return Qt::SolidPattern;
    }
}

// QPainterPath::addPath and connectPath reserve exactly what they add, so building a long
// run with them copies the whole run at every step. Element by element it grows in the
// usual amortised way.
void appendElements(QPainterPath& dst, const QPainterPath& src, bool connect)
{
    const int n = src.elementCount();
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = src.elementAt(i);
        // With connect, the source's first move becomes a line, so the appended run continues from
        // where dst ended instead of opening a new subpath.
        if (e.isMoveTo()) {
            if (connect && i == 0)
                dst.lineTo(e);
            else
                dst.moveTo(e);
        } else if (e.isLineTo()) {
            dst.lineTo(e);
        } else if (e.isCurveTo() && i + 2 < n) {
            dst.cubicTo(e, src.elementAt(i + 1), src.elementAt(i + 2));
            i += 2;
        }
    }
}

}  // namespace

quint16 RecordView::u16(qsizetype offset)
{
    if (!has(offset, 2)) {
        m_ok = false;
        return 0;
    }
    // Little-endian: the low byte comes first.
    return quint16(m_data[offset] | (m_data[offset + 1] << 8));
}

quint32 RecordView::u32(qsizetype offset)
{
    if (!has(offset, 4)) {
        m_ok = false;
        return 0;
    }
    return quint32(m_data[offset]) | (quint32(m_data[offset + 1]) << 8) |
           (quint32(m_data[offset + 2]) << 16) | (quint32(m_data[offset + 3]) << 24);
}

float RecordView::f32(qsizetype offset)
{
    // The float is the raw bit pattern of the field; a failed read yields 0.0.
    const quint32 bits = u32(offset);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

GdiPen GdiPen::fromStyle(quint32 style, double width, QColor color)
{
    GdiPen pen;
    // The low four bits are the line style; style 5 is the null pen.
    pen.style = int(style & 0x0F);
    pen.null = pen.style == PS_NULL;
    pen.width = std::abs(width);
    // PS_GEOMETRIC (0x10000) pens scale with the drawing; a CreatePen pen is geometric
    // whenever it is wider than zero.
    pen.cosmetic = pen.width <= 0;
    pen.color = color;
    // Bits 8 to 11 choose the end cap and bits 12 to 15 the join; zero in either gives round.
    switch (style & 0x0F00) {
    case 0x0100: pen.cap = Qt::SquareCap; break;
    case 0x0200: pen.cap = Qt::FlatCap; break;
    default: pen.cap = Qt::RoundCap; break;
    }
    switch (style & 0xF000) {
    case 0x1000: pen.join = Qt::BevelJoin; break;
    case 0x2000: pen.join = Qt::MiterJoin; break;
    default: pen.join = Qt::RoundJoin; break;
    }
    return pen;
}

GdiBrush GdiBrush::fromStyle(quint32 style, QColor color, quint32 hatch)
{
    GdiBrush brush;
    brush.color = color;
    switch (style) {
    case 1:  // BS_NULL
        brush.null = true;
        break;
    case 2:  // BS_HATCHED
        // Hatch numbers above 5 store -1, which emitOp fills as a solid brush.
        brush.hatch = hatch <= 5 ? int(hatch) : -1;
        break;
    case 0:  // BS_SOLID
        break;
    default:
        // Pattern and bitmap brushes: a mid grey stands in for the picture.
        brush.color = QColor(128, 128, 128);
        break;
    }
    return brush;
}

GdiPlayer::GdiPlayer(Kind kind) : m_kind(kind)
{
    // A placeable WMF is played the way Windows players do: anisotropic, window onto target.
    if (kind == Kind::Wmf)
        m_state.mapMode = MM_ANISOTROPIC;
}

void GdiPlayer::setDevicePixelsPerMm(QSizeF pxPerMm)
{
    // Only a positive finite scale replaces the one in use.
    if (pxPerMm.width() > 0 && pxPerMm.height() > 0 && finite(pxPerMm.width()) &&
        finite(pxPerMm.height()))
        m_pxPerMm = pxPerMm;
}

void GdiPlayer::setMapMode(int mode)
{
    // Modes outside MM_TEXT..MM_ANISOTROPIC are ignored, keeping the current mode.
    if (mode >= MM_TEXT && mode <= MM_ANISOTROPIC)
        m_state.mapMode = mode;
}

void GdiPlayer::setWindowOrg(QPointF p)
{
    m_state.windowOrg = p;
    // Whether a window was given is recorded; toReference() copies it into m_windowSetEarly when
    // it freezes the frame.
    m_windowSet = true;
}

void GdiPlayer::setWindowExt(QSizeF s)
{
    // Windows refuses a zero extent; so do we, as it would divide by zero.
    if (s.width() == 0 || s.height() == 0 || !finite(s.width()) || !finite(s.height()))
        return;
    m_state.windowExt = s;
    m_windowSet = true;
}

void GdiPlayer::setViewportOrg(QPointF p) { m_state.viewportOrg = p; }

void GdiPlayer::setViewportExt(QSizeF s)
{
    if (s.width() == 0 || s.height() == 0 || !finite(s.width()) || !finite(s.height()))
        return;
    m_state.viewportExt = s;
}

void GdiPlayer::scaleWindowExt(double xNum, double xDen, double yNum, double yDen)
{
    // A zero denominator is ignored, and the result still passes setWindowExt's checks: 1000
    // scaled by 1/2 gives 500.
    if (xDen == 0 || yDen == 0)
        return;
    setWindowExt(QSizeF(m_state.windowExt.width() * xNum / xDen,
                        m_state.windowExt.height() * yNum / yDen));
}

void GdiPlayer::scaleViewportExt(double xNum, double xDen, double yNum, double yDen)
{
    if (xDen == 0 || yDen == 0)
        return;
    setViewportExt(QSizeF(m_state.viewportExt.width() * xNum / xDen,
                          m_state.viewportExt.height() * yNum / yDen));
}

void GdiPlayer::setWorldTransform(const QTransform& t)
{
    // A non-finite or huge element, or a singular matrix, leaves the previous world transform in
    // force.
    const double values[] = {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()};
    for (double v : values)
        if (!finite(v) || std::abs(v) > 1e12)
            return;
    if (t.determinant() == 0)
        return;
    m_state.world = t;
}

void GdiPlayer::modifyWorldTransform(const QTransform& t, quint32 mode)
{
    switch (mode) {
    case 1: m_state.world = QTransform(); break;         // MWT_IDENTITY
    // In QTransform, t * world applies t first; either product still passes the checks of
    // setWorldTransform.
    case 2: setWorldTransform(t * m_state.world); break; // MWT_LEFTMULTIPLY
    case 3: setWorldTransform(m_state.world * t); break; // MWT_RIGHTMULTIPLY
    case 4: setWorldTransform(t); break;                 // MWT_SET
    default: break;
    }
}

void GdiPlayer::setPolyFillMode(int mode)
{
    // Mode 2 is winding; every other value gives odd-even.
    m_state.fillRule = mode == 2 ? Qt::WindingFill : Qt::OddEvenFill;
}

void GdiPlayer::saveDC()
{
    // A save past kMaxSavedStates is skipped, so a later restore reaches a deeper save.
    if (m_saved.size() < kMaxSavedStates)
        m_saved.push_back(m_state);
}

void GdiPlayer::restoreDC(int which)
{
    std::size_t depth;
    // A negative number counts back from the top: -1 restores the last save and pops it. A
    // positive one is an absolute level from 1: with three saves, 2 restores the second and leaves
    // one. Zero or a level out of range does nothing.
    if (which < 0) {
        const std::size_t back = std::size_t(-qint64(which));
        if (back > m_saved.size())
            return;
        depth = m_saved.size() - back;
    } else if (which > 0) {
        if (std::size_t(which) > m_saved.size())
            return;
        depth = std::size_t(which) - 1;
    } else {
        return;
    }
    m_state = m_saved[depth];
    m_saved.resize(depth);
}

QTransform GdiPlayer::pageToReference() const
{
    const State& s = m_state;
    double sx = 1, sy = 1;
    // WMF always maps window onto viewport; EMF does so only in the isotropic and anisotropic
    // modes: window extent 1000 on viewport extent 500 gives 0.5.
    const bool scaled = m_kind == Kind::Wmf || s.mapMode == MM_ISOTROPIC ||
                        s.mapMode == MM_ANISOTROPIC;
    if (scaled) {
        sx = s.viewportExt.width() / s.windowExt.width();
        sy = s.viewportExt.height() / s.windowExt.height();
        // Both axes take the smaller magnitude, each with its own sign: 0.5 and -2 become 0.5 and
        // -0.5.
        if (s.mapMode == MM_ISOTROPIC) {
            const double u = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(u, sx);
            sy = std::copysign(u, sy);
        }
    } else if (s.mapMode != MM_TEXT) {
        double mm = 0;
        switch (s.mapMode) {
        case MM_LOMETRIC: mm = 0.1; break;
        case MM_HIMETRIC: mm = 0.01; break;
        case MM_LOENGLISH: mm = 0.254; break;
        case MM_HIENGLISH: mm = 0.0254; break;
        default: mm = 25.4 / 1440; break;  // MM_TWIPS
        }
        // Metric and English modes give a fixed length per logical unit, turned into device
        // pixels, with y negated: MM_HIMETRIC at 3.78 px/mm gives 0.0378 px a unit.
        sx = mm * m_pxPerMm.width();
        sy = -mm * m_pxPerMm.height();
    }
    // Device coordinate = viewport origin + (logical - window origin) * scale, per axis.
    const QTransform device(sx, 0, 0, sy, s.viewportOrg.x() - s.windowOrg.x() * sx,
                            s.viewportOrg.y() - s.windowOrg.y() * sy);
    if (m_kind == Kind::Emf)
        return device;
    // WMF: the viewport in force when drawing began shows the window of that moment, and
    // that window's logical space is the reference space.
    // A window with a negative extent (y growing upwards) still maps onto the target
    // with its origin at the top: reference space is the window made upright.
    const QRectF upright = m_fixedFrame.isValid() ? m_fixedFrame : frozenWindow();
    // Maps the viewport frozen at the first drawing call onto the upright window: window 0..1000
    // over viewport 0..500 gives fx = 2, so device 250 becomes reference 500.
    const double fx = upright.width() / m_frameViewportExt.width();
    const double fy = upright.height() / m_frameViewportExt.height();
    const QTransform frame(fx, 0, 0, fy, upright.left() - m_frameViewportOrg.x() * fx,
                           upright.top() - m_frameViewportOrg.y() * fy);
    return device * frame;
}

QTransform GdiPlayer::toReference()
{
    // The first call freezes the window and viewport; later mapping changes alter only the device
    // part of pageToReference().
    if (!m_frozen) {
        m_frozen = true;
        m_windowSetEarly = m_windowSet;
        m_frameWindowOrg = m_state.windowOrg;
        m_frameWindowExt = m_state.windowExt;
        m_frameViewportOrg = m_state.viewportOrg;
        m_frameViewportExt = m_state.viewportExt;
    }
    // The world transform applies first, then the page mapping.
    return m_state.world * pageToReference();
}

QRectF GdiPlayer::frozenWindow() const
{
    // Before the frame is frozen, the current window stands in.
    if (!m_frozen)
        return QRectF(m_state.windowOrg, m_state.windowExt).normalized();
    return QRectF(m_frameWindowOrg, m_frameWindowExt).normalized();
}

QPen GdiPlayer::makePen(const QTransform& t) const
{
    const GdiPen& p = m_state.pen;
    if (p.null)
        return QPen(Qt::NoPen);
    QPen pen(p.color);
    // Wider than any picture is of no use, and QPen refuses absurd widths.
    pen.setWidthF(p.cosmetic ? 0.0 : std::min(p.width * transformScale(t), 1e8));
    pen.setCapStyle(p.cap);
    pen.setJoinStyle(p.join);
    // Unlisted styles draw solid; the null style already returned above.
    switch (p.style) {
    case 1: pen.setStyle(Qt::DashLine); break;
    case 2: pen.setStyle(Qt::DotLine); break;
    case 3: pen.setStyle(Qt::DashDotLine); break;
    case 4: pen.setStyle(Qt::DashDotDotLine); break;
    case 8: pen.setStyle(Qt::DotLine); break;  // PS_ALTERNATE
    default: pen.setStyle(Qt::SolidLine); break;
    }
    return pen;
}

void GdiPlayer::emitOp(const QPainterPath& path, bool stroke, bool fill)
{
    m_drawn = true;
    const QTransform t = toReference();
    Op op;
    // A stroke with a null pen ends as NoPen, so op.stroke follows the pen rather than the
    // request.
    op.pen = stroke ? makePen(t) : QPen(Qt::NoPen);
    op.stroke = op.pen.style() != Qt::NoPen;
    const GdiBrush& b = m_state.brush;
    op.fill = fill && !b.null;
    if (op.fill) {
        op.brush = b.hatch >= 0 ? QBrush(b.color, hatchStyle(b.hatch)) : QBrush(b.color);
        // With an opaque background mode, a hatch also records a fill in the background colour.
        if (b.hatch >= 0 && m_state.bkOpaque)
            op.hatchBackground = QBrush(m_state.bkColor);
    }
    // An invisible shape makes no Op and is not counted.
    if (!op.stroke && !op.fill)
        return;
    count(path);
    // Runs of plain lines with one pen become one shape: far fewer paint calls.
    if (op.stroke && !op.fill && !m_ops.empty()) {
        Op& last = m_ops.back();
        // Only a plain stroke with an equal pen takes the new path, appended as a separate
        // subpath.
        if (last.stroke && !last.fill && last.pen == op.pen) {
            appendElements(last.path, path, false);
            return;
        }
    }
    op.path = path;
    m_ops.push_back(std::move(op));
}

void GdiPlayer::emitShape(const QPainterPath& logical, bool closedShape)
{
    // Inside a path bracket the mapped shape joins the pending path as its own figure instead of
    // being drawn.
    QPainterPath mapped = toReference().map(logical);
    mapped.setFillRule(m_state.fillRule);
    if (m_inPath) {
        m_drawn = true;
        count(mapped);
        appendElements(m_path, mapped, false);
        m_figureOpen = false;
        return;
    }
    emitOp(mapped, true, closedShape);
}

void GdiPlayer::moveTo(QPointF p)
{
    // Stored as map() gives it; a move ends any open figure, so the next line inside a path starts
    // a new one.
    m_state.current = map(p);
    m_figureOpen = false;
}

void GdiPlayer::lineTo(QPointF p)
{
    polyline(QPolygonF{p}, true);
}

void GdiPlayer::polyline(const QPolygonF& points, bool fromCurrent)
{
    if (points.isEmpty())
        return;
    const QTransform t = toReference();
    // Without fromCurrent a single point draws nothing, and emitShape maps the points.
    if (!fromCurrent) {
        if (points.size() < 2)
            return;
        QPainterPath path;
        path.moveTo(points[0]);
        for (qsizetype i = 1; i < points.size(); ++i)
            path.lineTo(points[i]);
        emitShape(path, false);
        return;
    }
    // The segment starts at the stored current position and maps only the new points.
    QPainterPath seg;
    seg.moveTo(m_state.current);
    for (const QPointF& p : points)
        seg.lineTo(t.map(p));
    const QPointF end = seg.currentPosition();
    m_drawn = true;
    if (m_inPath) {
        count(seg);
        // The first segment of a figure opens it with a move to the current position; later ones
        // continue it as lines.
        if (!m_figureOpen) {
            m_path.moveTo(m_state.current);
            m_figureOpen = true;
        }
        appendElements(m_path, seg, true);
    } else {
        const QPen pen = makePen(t);
        // A line continuing exactly from the end of the last plain stroke with the same pen joins
        // it without a break, so a chain of LineTo records becomes one Op.
        if (!m_ops.empty() && m_ops.back().stroke && !m_ops.back().fill &&
            m_ops.back().pen == pen && m_ops.back().path.currentPosition() == m_state.current) {
            count(seg);
            appendElements(m_ops.back().path, seg, true);
        } else {
            emitOp(seg, true, false);
        }
    }
    m_state.current = end;
}

void GdiPlayer::polyBezier(const QPolygonF& points, bool fromCurrent)
{
    const QTransform t = toReference();
    QPainterPath seg;
    qsizetype i = 0;
    if (fromCurrent) {
        seg.moveTo(m_state.current);
    } else {
        // A standalone Bezier needs a start point and one triple; points short of a triple are
        // ignored: 6 points give one curve and drop the last two.
        if (points.size() < 4)
            return;
        seg.moveTo(t.map(points[0]));
        i = 1;
    }
    for (; i + 2 < points.size(); i += 3)
        seg.cubicTo(t.map(points[i]), t.map(points[i + 1]), t.map(points[i + 2]));
    // A move with no curve after it draws nothing.
    if (seg.elementCount() < 2)
        return;
    m_drawn = true;
    if (m_inPath) {
        count(seg);
        if (fromCurrent) {
            if (!m_figureOpen) {
                m_path.moveTo(m_state.current);
                m_figureOpen = true;
            }
            appendElements(m_path, seg, true);
        } else {
            appendElements(m_path, seg, false);
            m_figureOpen = false;
        }
    } else {
        emitOp(seg, true, false);
    }
    // Only the fromCurrent form moves the current position.
    if (fromCurrent)
        m_state.current = seg.currentPosition();
}

void GdiPlayer::polyPolygon(const std::vector<QPolygonF>& polygons)
{
    QPainterPath path;
    for (const QPolygonF& poly : polygons) {
        // Polygons under two points are skipped; the rest are closed and share one path, so the
        // fill rule applies across them.
        if (poly.size() < 2)
            continue;
        path.moveTo(poly[0]);
        for (qsizetype i = 1; i < poly.size(); ++i)
            path.lineTo(poly[i]);
        path.closeSubpath();
    }
    if (!path.isEmpty())
        emitShape(path, true);
}

void GdiPlayer::polyPolyline(const std::vector<QPolygonF>& lines)
{
    // Each polyline becomes its own shape, though emitOp may still merge them.
    for (const QPolygonF& line : lines)
        polyline(line, false);
}

void GdiPlayer::rectangle(QRectF box)
{
    QPainterPath path;
    path.addRect(box.normalized());
    emitShape(path, true);
}

void GdiPlayer::roundRect(QRectF box, QSizeF corner)
{
    QPainterPath path;
    // The corner size is the full width and height of the corner ellipse; Qt takes radii, hence
    // the halving.
    path.addRoundedRect(box.normalized(), std::abs(corner.width()) / 2,
                        std::abs(corner.height()) / 2);
    emitShape(path, true);
}

void GdiPlayer::ellipse(QRectF box)
{
    QPainterPath path;
    path.addEllipse(box.normalized());
    emitShape(path, true);
}

QPainterPath GdiPlayer::arcPath(ArcKind kind, QRectF box, QPointF start, QPointF end) const
{
    const QRectF r = box.normalized();
    QPainterPath path;
    if (r.width() <= 0 || r.height() <= 0)
        return path;
    const QPointF c = r.center();
    const double rx = r.width() / 2, ry = r.height() / 2;
    // Angles as the screen shows them (y grows downwards), measured on the ellipse.
    auto angle = [&](QPointF p) {
        // Dividing by the radii measures the angle on the ellipse's own circle: a point level with
        // the centre on the right edge is 0 degrees, one straight above it 90.
        return qRadiansToDegrees(std::atan2(-(p.y() - c.y()) / ry, (p.x() - c.x()) / rx));
    };
    const double a1 = angle(start);
    double sweep = angle(end) - a1;
    // Counter-clockwise sweeps lie in (0, 360], clockwise ones in [-360, 0), so equal angles give
    // a full turn: start 90 and end 0 counter-clockwise sweep 270.
    if (!m_state.clockwise) {
        if (sweep <= 0)
            sweep += 360;
    } else if (sweep >= 0) {
        sweep -= 360;
    }
    if (kind == Pie) {
        // A pie closes through the centre, a chord straight across its ends; a plain arc stays
        // open.
        path.moveTo(c);
        path.arcTo(r, a1, sweep);
        path.closeSubpath();
        return path;
    }
    path.arcMoveTo(r, a1);
    path.arcTo(r, a1, sweep);
    if (kind == Chord)
        path.closeSubpath();
    return path;
}

void GdiPlayer::arc(ArcKind kind, QRectF box, QPointF start, QPointF end)
{
    const QPainterPath logical = arcPath(kind, box, start, end);
    if (logical.isEmpty())
        return;
    if (kind != ArcTo) {
        emitShape(logical, kind != Arc);
        return;
    }
    // ArcTo: a line from the current position to the arc, which then becomes current.
    const QPainterPath mapped = toReference().map(logical);
    QPainterPath seg;
    seg.moveTo(m_state.current);
    appendElements(seg, mapped, true);
    m_drawn = true;
    count(seg);
    if (m_inPath) {
        if (!m_figureOpen) {
            m_path.moveTo(m_state.current);
            m_figureOpen = true;
        }
        appendElements(m_path, seg, true);
    } else {
        emitOp(seg, true, false);
    }
    // The arc's end becomes the current position.
    m_state.current = seg.currentPosition();
}

void GdiPlayer::beginPath()
{
    m_path = QPainterPath();
    m_inPath = true;
    m_figureOpen = false;
}

void GdiPlayer::closeFigure()
{
    // Closing an empty path does nothing.
    if (m_inPath && !m_path.isEmpty()) {
        m_path.closeSubpath();
        m_figureOpen = false;
    }
}

void GdiPlayer::abortPath()
{
    m_path = QPainterPath();
    m_inPath = false;
    m_figureOpen = false;
}

void GdiPlayer::finishPath(bool stroke, bool fill)
{
    // The pending path is taken and the bracket ended before drawing, so a fill or stroke without
    // a path draws nothing and leaves no path open.
    QPainterPath path = std::move(m_path);
    abortPath();
    if (path.isEmpty())
        return;
    path.setFillRule(m_state.fillRule);
    emitOp(path, stroke, fill);
}

QRectF GdiPlayer::extents(const std::vector<Op>& ops)
{
    QRectF all;
    for (const Op& op : ops) {
        // Each box grows by half the pen width, as far as a stroke reaches past its path.
        const double half = op.stroke ? op.pen.widthF() / 2 : 0;
        all |= op.path.boundingRect().adjusted(-half, -half, half, half);
    }
    return all;
}

}  // namespace vimago::metafile
