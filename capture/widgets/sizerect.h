#pragma once
#include "capture/widgets/sizerectgeometry.h"

#include <QBrush>
#include <QColor>
#include <QCursor>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QPointer>
#include <QWidget>
#include <functional>

class QMenu;
class QPainter;

namespace vimago {

// A font with the colour its text is drawn in.
struct TTextFont {
    QFont Font;
    QColor Color = Qt::black;
    bool operator==(const TTextFont&) const = default;
};

// A rectangle drawn over whatever lies beneath it on its parent, moved with the mouse and
// resized by eight boxes on its border, with an optional centre mark and a text of its frame's
// size and place. It paints nothing but its own lines, so the parent shows through.
class TSizeRect : public QWidget {
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(TSizeRect* sender)>;
    using TMouseEvent = std::function<void(TSizeRect* sender, Qt::MouseButton button,
                                           Qt::KeyboardModifiers shift, int x, int y)>;
    using TMouseMoveEvent = std::function<void(TSizeRect* sender, Qt::MouseButtons buttons,
                                               Qt::KeyboardModifiers shift, int x, int y)>;
    using TContextPopupEvent =
        std::function<void(TSizeRect* sender, QPoint mousePos, bool& handled)>;

    explicit TSizeRect(QWidget* parent = nullptr);
    ~TSizeRect() override;

    // Bounds in the parent's pixels.
    int Left() const { return x(); }
    int Top() const { return y(); }
    int Width() const { return width(); }
    int Height() const { return height(); }
    void setLeft(int v);
    void setTop(int v);
    void setWidth(int v);
    void setHeight(int v);
    void setBounds(int left, int top, int width, int height);

    const QBrush& NormalBrush() const { return m_normalBrush; }
    const QPen& NormalPen() const { return m_normalPen; }
    const QBrush& ActiveBrush() const { return m_activeBrush; }
    const QPen& ActivePen() const { return m_activePen; }
    const QBrush& NormalBoxBrush() const { return m_normalBoxBrush; }
    const QPen& NormalBoxPen() const { return m_normalBoxPen; }
    bool ActiveBoxAnimation() const { return m_activeBoxAnimation; }
    const QBrush& ActiveBoxBrush() const { return m_activeBoxBrush; }
    const QPen& ActiveBoxPen() const { return m_activeBoxPen; }
    int BoxSize() const { return m_boxSize; }
    TDragBoxPos BoxPos() const { return m_boxPos; }
    bool AutoHideBoxes() const { return m_autoHideBoxes; }
    bool DisplayInfo() const { return m_displayInfo; }
    const TTextFont& NormalDisplayFont() const { return m_normalFont; }
    const TTextFont& ActiveDisplayFont() const { return m_activeFont; }
    bool ActiveAnimation() const { return m_activeAnimation; }
    const QCursor& DefaultCursor() const { return m_defaultCursor; }
    TCenterMark CenterMark() const { return m_centerMark; }
    int CenterMarkRadius() const { return m_centerMarkRadius; }
    const QString& DisplayInfoFormat() const { return m_displayInfoFormat; }
    const QImage& CustomCenterMark() const { return m_customCenterMark; }

    // The normal looks and the fonts show at once; the active looks at the next painting.
    void setNormalBrush(const QBrush& v) { repaintWith(m_normalBrush, v); }
    void setNormalPen(const QPen& v) { repaintWith(m_normalPen, v); }
    void setActiveBrush(const QBrush& v) { m_activeBrush = v; }
    void setActivePen(const QPen& v) { m_activePen = v; }
    void setNormalBoxBrush(const QBrush& v) { repaintWith(m_normalBoxBrush, v); }
    void setNormalBoxPen(const QPen& v) { repaintWith(m_normalBoxPen, v); }
    void setActiveBoxAnimation(bool v) { repaintWith(m_activeBoxAnimation, v); }
    void setActiveBoxBrush(const QBrush& v) { m_activeBoxBrush = v; }
    void setActiveBoxPen(const QPen& v) { m_activeBoxPen = v; }
    void setBoxSize(int v) { repaintWith(m_boxSize, v); }
    void setBoxPos(TDragBoxPos v) { repaintWith(m_boxPos, v); }
    void setAutoHideBoxes(bool v) { repaintWith(m_autoHideBoxes, v); }
    void setDisplayInfo(bool v) { repaintWith(m_displayInfo, v); }
    void setNormalDisplayFont(const TTextFont& v) { repaintWith(m_normalFont, v); }
    void setActiveDisplayFont(const TTextFont& v) { repaintWith(m_activeFont, v); }
    void setActiveAnimation(bool v) { repaintWith(m_activeAnimation, v); }
    void setDefaultCursor(const QCursor& v);
    void setCenterMark(TCenterMark v) { repaintWith(m_centerMark, v); }
    void setCenterMarkRadius(int v) { repaintWith(m_centerMarkRadius, v); }
    void setDisplayInfoFormat(const QString& v) { repaintWith(m_displayInfoFormat, v); }
    // An opaque picture shows without the colour of its bottom-left pixel.
    void setCustomCenterMark(const QImage& v);

    // The right-click menu; shown unless OnContextPopup handles the click.
    QMenu* PopupMenu() const;
    void setPopupMenu(QMenu* menu);
    // The hint shows when ShowHint is set or, while ParentShowHint is, always: a Qt parent has
    // no hint switch of its own and shows tool tips. Setting ShowHint clears ParentShowHint.
    const QString& Hint() const { return m_hint; }
    void setHint(const QString& v);
    bool ShowHint() const { return m_showHint; }
    void setShowHint(bool v);
    bool ParentShowHint() const { return m_parentShowHint; }
    void setParentShowHint(bool v);

    int FrameWidth() const { return Geometry().FrameWidth(); }
    int FrameHeight() const { return Geometry().FrameHeight(); }
    int FrameLeft() const { return Geometry().FrameLeft(); }
    int FrameTop() const { return Geometry().FrameTop(); }
    SizeRectGeometry Geometry() const;

    bool Hovered() const { return m_state.Hovered(); }
    bool Dragging() const { return m_state.Dragging(); }
    int DownX() const { return m_state.DownX(); }
    int DownY() const { return m_state.DownY(); }
    int Zone() const { return m_state.Zone(); }

    // The canvas while the control paints (for OnPaint handlers), else null.
    QPainter* Canvas() const { return m_canvas; }

    TNotifyEvent OnResize;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnPaint;
    TContextPopupEvent OnContextPopup;

protected:
    virtual void Paint();
    virtual void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    virtual void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y);
    virtual void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    virtual void Resize();
    virtual void MouseEnter();
    virtual void MouseLeave();
    // Frame with the current pen and brush; the mark with the frame's; the boxes with theirs.
    virtual void DrawFrame(QPainter& canvas, const PaintRect& rect);
    virtual void DrawCenterMark(QPainter& canvas, TCenterMark mark);
    virtual void DrawBoxes(QPainter& canvas);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    template <class T>
    void repaintWith(T& field, const T& value)
    {
        field = value;
        update();
    }
    void applyBounds(const SizeRectBounds& to);
    void updateCursor();
    void updateToolTip();
    void drawInfo(QPainter& canvas, const QPen& pen);

    QBrush m_normalBrush{Qt::white, Qt::SolidPattern};
    QPen m_normalPen{Qt::black, 1};
    QBrush m_activeBrush{Qt::white, Qt::SolidPattern};
    QPen m_activePen{Qt::black, 1};
    QBrush m_normalBoxBrush{Qt::white, Qt::SolidPattern};
    QPen m_normalBoxPen{Qt::black, 1};
    bool m_activeBoxAnimation = false;
    QBrush m_activeBoxBrush{Qt::white, Qt::SolidPattern};
    QPen m_activeBoxPen{Qt::black, 1};
    int m_boxSize = 5;
    TDragBoxPos m_boxPos = dbpInside;
    bool m_autoHideBoxes = false;
    bool m_displayInfo = false;
    TTextFont m_normalFont;
    TTextFont m_activeFont;
    bool m_activeAnimation = false;
    QCursor m_defaultCursor{Qt::SizeAllCursor};
    TCenterMark m_centerMark = cmNone;
    int m_centerMarkRadius = 5;
    QString m_displayInfoFormat = QStringLiteral("w: %w h: %h l: %l t: %t");
    QImage m_customCenterMark;
    QImage m_customMarkDrawn;  // with its transparent colour made transparent

    QPointer<QMenu> m_popupMenu;
    QString m_hint;
    bool m_showHint = false;
    bool m_parentShowHint = true;

    SizeRectTracker m_state;
    QPainter* m_canvas = nullptr;
};

}  // namespace vimago
