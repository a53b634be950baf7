/*
 * Draws a held QImage and passes mouse press, move, release and leave on to optional callbacks
 * with integer coordinates; an empty callback is skipped.
 */
#include "capture/widgets/imagebox.h"

#include <QMouseEvent>
#include <QPainter>

namespace vimago {

TImage::TImage(QWidget* parent) : QWidget(parent)
{
    // Tracking makes move events arrive with no button pressed, so OnMouseMove also sees hovering.
    setMouseTracking(true);
}

void TImage::setPicture(const QImage& picture)
{
    m_picture = picture;
    update();
}

void TImage::setStretch(bool v)
{
    m_stretch = v;
    update();
}

void TImage::paintEvent(QPaintEvent*)
{
    // A null picture paints nothing and leaves the widget's background.
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Stretching fills the whole control without keeping the aspect ratio; otherwise the picture
    // is clipped at the control's edges.
    if (m_stretch)
        painter.drawImage(rect(), m_picture);
    else
        painter.drawImage(QPoint(0, 0), m_picture);
}

void TImage::mousePressEvent(QMouseEvent* event)
{
    if (OnMouseDown) {
        const QPoint p = event->position().toPoint();
        OnMouseDown(this, event->button(), event->modifiers(), p.x(), p.y());
    }
}

void TImage::mouseMoveEvent(QMouseEvent* event)
{
    if (OnMouseMove) {
        const QPoint p = event->position().toPoint();
        OnMouseMove(this, event->modifiers(), p.x(), p.y());
    }
}

void TImage::mouseReleaseEvent(QMouseEvent* event)
{
    if (OnMouseUp) {
        const QPoint p = event->position().toPoint();
        OnMouseUp(this, event->button(), event->modifiers(), p.x(), p.y());
    }
}

void TImage::leaveEvent(QEvent*)
{
    if (OnMouseLeave)
        OnMouseLeave(this);
}

}  // namespace vimago
