#pragma once
#include "common/gradient.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <Qt>
#include <optional>

namespace vimago {

// Where the frame runs relative to the sizing boxes.
enum TDragBoxPos : std::uint8_t { dbpInside, dbpMiddle, dbpOutside };
enum TCenterMark : std::uint8_t { cmCircle, cmCross, cmCustom, cmNone, cmSquare, cmXMark };

// Zones of the control: the eight boxes, then the inside.
enum : int {
    zoneTopLeft = 0,
    zoneTopMiddle = 1,
    zoneTopRight = 2,
    zoneMiddleLeft = 3,
    zoneMiddleRight = 4,
    zoneBottomLeft = 5,
    zoneBottomMiddle = 6,
    zoneBottomRight = 7,
    zoneInside = 8,
};

struct SizeRectBounds {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool operator==(const SizeRectBounds&) const = default;
};

// A line by its two end pixels, both drawn.
struct PixelLine {
    QPoint From;
    QPoint To;
    bool operator==(const PixelLine&) const = default;
};

// The arithmetic of the draggable rectangle for one set of bounds: frame, boxes, zones,
// resizing and moving, the information text and the centre marks. Control pixels unless
// named otherwise; "/" rounds towards zero as the drawing code expects.
class SizeRectGeometry {
public:
    SizeRectGeometry(const SizeRectBounds& bounds, int boxSize, TDragBoxPos boxPos)
        : m_bounds(bounds), m_box(boxSize), m_pos(boxPos)
    {
    }

    const SizeRectBounds& Bounds() const { return m_bounds; }

    PaintRect FrameRect() const;
    int FrameWidth() const;
    int FrameHeight() const;
    int FrameLeft() const;  // parent pixels
    int FrameTop() const;   // parent pixels

    QPoint BoxCentre(int zone) const;
    PaintRect BoxRect(int zone) const;
    // The hit area reaches a whole box size around the centre, wider than the drawn box.
    bool BoxHit(int zone, int x, int y) const;
    // Corners before middles; the first hit wins, none is the inside.
    int ZoneAt(int x, int y) const;
    // The size cursor of a box; none for the inside, which has the control's own cursor.
    static std::optional<Qt::CursorShape> ZoneCursor(int zone);

    // New bounds for a drag of `zone`'s box to (x, y). A direction that would become smaller
    // than two boxes keeps its old edges, so the opposite edge never moves.
    SizeRectBounds Resized(int zone, int x, int y) const;
    // New bounds for a drag of the inside from (downX, downY) to (x, y); no limits.
    SizeRectBounds Moved(int x, int y, int downX, int downY) const;

    // The format with %w, %h, %l and %t (any case) replaced by the frame's values.
    QString InfoText(const QString& format) const;
    // Where the information text goes, or nothing when it does not fit inside the control.
    std::optional<QPoint> InfoTextOrigin(int penWidth, int greatestLineWidth,
                                         int totalHeight) const;

    QPoint Centre() const { return {m_bounds.Width / 2, m_bounds.Height / 2}; }
    bool CenterMarkShown(int radius) const;
    // Corners of the circle and the square.
    PaintRect CenterMarkRect(int radius) const;
    PixelLine CrossVertical(int radius) const;
    PixelLine CrossHorizontal(int radius) const;
    // The two strokes of the X, as drawn: their last points are left out, so a stroke of
    // no length draws nothing.
    std::optional<PixelLine> XMarkFalling(int radius, int penWidth) const;
    std::optional<PixelLine> XMarkRising(int radius, int penWidth) const;
    // Top-left corner of a custom mark picture, or nothing when it is too large to show.
    std::optional<QPoint> CustomMarkOrigin(int pictureWidth, int pictureHeight) const;

private:
    int inset() const;  // frame inset from the control's edges
    int xMarkHalf(int radius) const;

    SizeRectBounds m_bounds;
    int m_box;
    TDragBoxPos m_pos;
};

// The mouse state of the control. The zone is fixed from a press to the release, so a drag
// keeps resizing by the box it started on; the hover state does not change during a drag.
class SizeRectTracker {
public:
    bool Hovered() const { return m_hovered; }
    bool Dragging() const { return m_dragging; }
    int DownX() const { return m_downX; }
    int DownY() const { return m_downY; }
    int Zone() const { return m_zone; }

    // Any button. The zone is the one under the press unless a drag is already running.
    void Press(int x, int y, const SizeRectGeometry& geometry);
    void Release() { m_dragging = false; }
    // The bounds the control takes for a pointer move (its own when nothing changes).
    SizeRectBounds Move(bool leftHeld, int x, int y, const SizeRectGeometry& geometry);
    // True when the hover state changed and the control must be repainted.
    bool Enter();
    bool Leave();

private:
    bool m_hovered = false;
    bool m_dragging = false;
    int m_downX = 0;
    int m_downY = 0;
    int m_zone = zoneInside;
};

// The lines of a text as a string list sees them: a final line break opens no new line.
QStringList TextLines(const QString& text);

}  // namespace vimago
