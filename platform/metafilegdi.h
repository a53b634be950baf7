#pragma once
// Internals of the metafile reader: the drawing state that WMF and EMF records act on,
// and the list of painted shapes it produces. Not for use outside platform/metafile*.
#include "platform/color.h"

#include <QBrush>
#include <QByteArray>
#include <QColor>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <vector>

namespace vimago::metafile {

// One painted shape, already in the picture's reference coordinates.
struct Op {
    QPainterPath path;
    QPen pen;             // width in reference units; 0 means one device pixel
    QBrush brush;
    QBrush hatchBackground = Qt::NoBrush;   // opaque background mode behind a hatch
    bool stroke = false;
    bool fill = false;
};

struct Picture {
    std::vector<Op> ops;
    QRectF bounds;        // the part of reference space mapped onto the caller's target
    QSizeF sizeMm;        // physical size when the file tells it, else empty
};

// A bounds-checked view of one record. A read past its end returns 0 and marks it bad,
// so a short record is detected once after decoding instead of at every field.
class RecordView {
public:
    RecordView(const uchar* data, qsizetype size) : m_data(data), m_size(size) {}
    qsizetype size() const { return m_size; }
    bool has(qsizetype offset, qsizetype length) const
    {
        return offset >= 0 && length >= 0 && offset <= m_size && length <= m_size - offset;
    }
    bool ok() const { return m_ok; }
    void fail() { m_ok = false; }
    quint16 u16(qsizetype offset);
    qint16 s16(qsizetype offset) { return static_cast<qint16>(u16(offset)); }
    quint32 u32(qsizetype offset);
    qint32 s32(qsizetype offset) { return static_cast<qint32>(u32(offset)); }
    float f32(qsizetype offset);

private:
    const uchar* m_data;
    qsizetype m_size;
    bool m_ok = true;
};

struct GdiPen {
    bool null = false;
    int style = 0;            // PS_SOLID ...
    double width = 0;         // logical units; 0 or cosmetic: one device pixel
    bool cosmetic = true;
    QColor color = Qt::black;
    Qt::PenCapStyle cap = Qt::RoundCap;
    Qt::PenJoinStyle join = Qt::RoundJoin;
    static GdiPen fromStyle(quint32 style, double width, QColor color);
};

struct GdiBrush {
    bool null = false;
    QColor color = Qt::white;
    int hatch = -1;           // -1 solid, else HS_*
    static GdiBrush fromStyle(quint32 style, QColor color, quint32 hatch);
};

// What a create-object record made; kinds we do not draw with still hold their slot.
struct GdiObject {
    enum Kind { Empty, Pen, Brush, Other } kind = Empty;
    GdiPen pen;
    GdiBrush brush;
};

enum MapMode {
    MM_TEXT = 1, MM_LOMETRIC, MM_HIMETRIC, MM_LOENGLISH, MM_HIENGLISH, MM_TWIPS,
    MM_ISOTROPIC, MM_ANISOTROPIC
};

// The device context a metafile plays into, reduced to what a line drawing needs.
// Drawing calls take logical coordinates and append Ops in reference coordinates.
class GdiPlayer {
public:
    enum class Kind { Wmf, Emf };
    enum ArcKind { Arc, Chord, Pie, ArcTo };

    explicit GdiPlayer(Kind kind);

    // Reference device of an EMF: pixels per millimetre, for the metric mapping modes.
    void setDevicePixelsPerMm(QSizeF pxPerMm);
    // WMF: the rectangle the viewport shows, in reference units (a placeable file's box).
    // Without it the window in force when drawing began is used.
    void setFrame(QRectF frame) { m_fixedFrame = frame; }

    void setMapMode(int mode);
    void setWindowOrg(QPointF p);
    void setWindowExt(QSizeF s);
    void setViewportOrg(QPointF p);
    void setViewportExt(QSizeF s);
    void offsetWindowOrg(QPointF d) { setWindowOrg(m_state.windowOrg + d); }
    void offsetViewportOrg(QPointF d) { setViewportOrg(m_state.viewportOrg + d); }
    void scaleWindowExt(double xNum, double xDen, double yNum, double yDen);
    void scaleViewportExt(double xNum, double xDen, double yNum, double yDen);
    void setWorldTransform(const QTransform& t);
    void modifyWorldTransform(const QTransform& t, quint32 mode);

    void setBkMode(int mode) { m_state.bkOpaque = mode == 2; }
    void setBkColor(QColor c) { m_state.bkColor = c; }
    void setPolyFillMode(int mode);
    void setArcDirection(int dir) { m_state.clockwise = dir == 2; }
    void saveDC();
    void restoreDC(int which);
    void selectPen(const GdiPen& pen) { m_state.pen = pen; }
    void selectBrush(const GdiBrush& brush) { m_state.brush = brush; }

    void moveTo(QPointF p);
    void lineTo(QPointF p);
    void polyline(const QPolygonF& points, bool fromCurrent);
    void polyBezier(const QPolygonF& points, bool fromCurrent);
    void polygon(const QPolygonF& points) { polyPolygon({points}); }
    void polyPolygon(const std::vector<QPolygonF>& polygons);
    void polyPolyline(const std::vector<QPolygonF>& lines);
    void rectangle(QRectF box);
    void roundRect(QRectF box, QSizeF corner);
    void ellipse(QRectF box);
    void arc(ArcKind kind, QRectF box, QPointF start, QPointF end);

    void beginPath();
    void endPath() { m_inPath = false; }
    void closeFigure();
    void abortPath();
    void strokePath() { finishPath(true, false); }
    void fillPath() { finishPath(false, true); }
    void strokeAndFillPath() { finishPath(true, true); }

    // Past this many path elements the picture is refused rather than eat the memory.
    bool tooComplex() const { return m_elements > kMaxElements; }
    static constexpr qsizetype kMaxElements = 1'000'000;

    bool drewAnything() const { return m_drawn; }
    // WMF: the window in force when drawing began, which the target rectangle shows.
    bool windowSetBeforeDrawing() const { return m_windowSetEarly; }
    QRectF frozenWindow() const;

    std::vector<Op> takeOps() { return std::move(m_ops); }
    static QRectF extents(const std::vector<Op>& ops);

private:
    struct State {
        int mapMode = MM_TEXT;
        QPointF windowOrg{0, 0};
        QSizeF windowExt{1, 1};
        QPointF viewportOrg{0, 0};
        QSizeF viewportExt{1, 1};
        QTransform world;
        GdiPen pen;
        GdiBrush brush;
        bool bkOpaque = true;
        QColor bkColor = Qt::white;
        Qt::FillRule fillRule = Qt::OddEvenFill;
        bool clockwise = false;
        QPointF current{0, 0};    // reference coordinates
    };

    QTransform pageToReference() const;
    QTransform toReference();           // freezes the WMF frame at the first drawing
    QPointF map(QPointF p) { return toReference().map(p); }
    void emitShape(const QPainterPath& logical, bool closedShape);
    void emitOp(const QPainterPath& path, bool stroke, bool fill);
    void finishPath(bool stroke, bool fill);
    QPen makePen(const QTransform& t) const;
    QPainterPath arcPath(ArcKind kind, QRectF box, QPointF start, QPointF end) const;
    void count(const QPainterPath& path) { m_elements += path.elementCount(); }

    Kind m_kind;
    State m_state;
    std::vector<State> m_saved;
    QSizeF m_pxPerMm{96 / 25.4, 96 / 25.4};
    QRectF m_fixedFrame;
    bool m_frozen = false;
    bool m_windowSet = false;
    bool m_windowSetEarly = false;
    QPointF m_frameWindowOrg, m_frameViewportOrg;
    QSizeF m_frameWindowExt, m_frameViewportExt;
    bool m_inPath = false;
    bool m_figureOpen = false;
    QPainterPath m_path;
    std::vector<Op> m_ops;
    qsizetype m_elements = 0;
    bool m_drawn = false;
};

// Record parsers. On failure they leave a one-line reason in `error`.
bool readWmf(const QByteArray& bytes, Picture& picture, QString& error);
bool readEmf(const QByteArray& bytes, Picture& picture, QString& error);

}  // namespace vimago::metafile
