/*
 * Drags a horizontal split line with the left button through an event filter on the line. A press
 * records the grabbed row. Each move, and the release, places the line so that row stays under the
 * pointer, clamped by SplitLineTop. The control above is then resized to end at the line. The
 * filter object is a child of the line, so it is deleted with it.
 */
#include "capture/widgets/splitline.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>
#include <algorithm>

namespace vimago {

int SplitLineTop(int top, int areaHeight, int lineHeight)
{
    // With an area of 200, a line of 4 and kMinSize 30, the lowest top is 166: a top of 10 becomes
    // 30, and 180 becomes 166. Because max is applied last, the part above wins in an area too
    // small for both.
    const int lowest = areaHeight - lineHeight - TSplitLineDrag::kMinSize;
    return std::max(TSplitLineDrag::kMinSize, std::min(top, lowest));
}

TSplitLineDrag::TSplitLineDrag(QWidget* line, QWidget* above)
    : QObject(line), m_line(line), m_above(above)
{
    line->installEventFilter(this);
}

bool TSplitLineDrag::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_line)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton)
            return false;
        // This row within the line is subtracted from later parent positions, so the line does not
        // jump to put its top under the pointer.
        m_grab = int(e->position().y());
        return true;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        // Moves without a press on the line, or without the left button held, are passed on to the
        // line.
        if (m_grab < 0 || !(e->buttons() & Qt::LeftButton))
            return false;
        const QPoint inParent = m_line->mapToParent(e->position().toPoint());
        moveTo(inParent.y() - m_grab);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (m_grab < 0 || e->button() != Qt::LeftButton)
            return false;
        const QPoint inParent = m_line->mapToParent(e->position().toPoint());
        moveTo(inParent.y() - m_grab);
        m_grab = -1;
        return true;
    }
    default:
        return false;
    }
}

void TSplitLineDrag::moveTo(int top)
{
    const QWidget* area = m_line->parentWidget();
    // Without a parent, the area is taken to end at the line's bottom for the requested top.
    const int y = SplitLineTop(top, area ? area->height() : top + m_line->height(),
                               m_line->height());
    m_line->move(m_line->x(), y);
    if (m_above)
        m_above->resize(m_above->width(), y - m_above->y());
}

}  // namespace vimago
