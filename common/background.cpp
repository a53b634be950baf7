/*
 * Off-screen buffered painting. TDFGraphicControl keeps a white RGB32 image of its own size and
 * paints by copying the exposed part. TBackground draws its background description into that image
 * whenever the size, the description or a copied-in description changes. paintEvent calls
 * UpdateBuffer through the virtual, so a resize also redraws the subclass's picture before it is
 * shown.
 */
#include "common/background.h"

#include <QPaintEvent>
#include <QPainter>

namespace vimago {

TDFGraphicControl::TDFGraphicControl(QWidget* parent) : QWidget(parent)
{
    // The copy covers every exposed pixel, so Qt need not clear the area first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TDFGraphicControl::DrawBuffer()
{
    UpdateBuffer();
    update();
}

void TDFGraphicControl::UpdateBuffer()
{
    if (m_buffer.size() != size()) {
        // A zero width or height gives a null image, which paintEvent then skips.
        m_buffer = width() > 0 && height() > 0 ? QImage(size(), QImage::Format_RGB32) : QImage();
        if (!m_buffer.isNull())
            m_buffer.fill(Qt::white);
    }
}

void TDFGraphicControl::paintEvent(QPaintEvent* event)
{
    if (m_buffer.size() != size())
        UpdateBuffer();
    if (m_buffer.isNull())
        return;
    QPainter p(this);
    p.drawImage(event->rect(), m_buffer, event->rect());
}

TBackground::TBackground(QWidget* parent) : TDFGraphicControl(parent)
{
    // Edits made through BackObj() reach the control through this callback.
    m_backObj.OnChange = [this](TBackgndObj&) { BackObjChanged(); };
    resize(144, 144);
}

void TBackground::setBackObj(const TBackgndObj& other)
{
    // Passing its own object returns before any copy or redraw.
    if (&other == &m_backObj)
        return;
    m_backObj.CopyFrom(other);
    UpdateBuffer();
    update();
}

void TBackground::BackObjChanged()
{
    UpdateBuffer();
    update();
}

void TBackground::UpdateBuffer()
{
    // The base re-creates the buffer only on a size change; the background is then drawn over all
    // of it on every call.
    TDFGraphicControl::UpdateBuffer();
    if (m_buffer.isNull())
        return;
    QPainter p(&m_buffer);
    DrawBackground(p, {0, 0, width(), height()}, m_backObj);
}

void TBackground::setLineGradient(TColor c1, TColor c2, TColor c3, TColor c4, TColor c5,
                                  int count, TDirection direction, int lineSize)
{
    // A fresh description, copied in by setBackObj so the control redraws once.
    TBackgndObj obj;
    TGradient& g = obj.Gradient();
    g.setGradientStyle(gsLine);
    g.setLineSize(lineSize);
    g.setColor1(c1);
    g.setColor2(c2);
    g.setColor3(c3);
    g.setColor4(c4);
    g.setColor5(c5);
    g.setColorCount(count);
    g.setLineDirection(direction);
    obj.setBackStyle(bgGradient);
    setBackObj(obj);
}

}  // namespace vimago
