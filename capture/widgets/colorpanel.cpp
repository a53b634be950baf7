/*
 * Paints a panel of one colour with an outer bevel, a border and an inner bevel around a filled
 * middle, and an optional caption centred vertically in what is left. Each setter stores its value
 * and schedules a repaint; the bevel colours are derived from the panel colour at paint time, so a
 * new Color also changes the frame.
 */
#include "capture/widgets/colorpanel.h"

#include <QPainter>

namespace vimago {
namespace {

TColor fromQColor(const QColor& c)
{
    // Red goes into the low byte, green the next, blue the third: QColor(255, 128, 0) gives
    // 0x0080FF.
    return TColor(c.red()) | (TColor(c.green()) << 8) | (TColor(c.blue()) << 16);
}

// A frame of `width` lines: top and left edges in one colour, bottom and right in the other.
void frame3D(QPainter& canvas, QRect& rect, TColor topLeft, TColor bottomRight, int width)
{
    // Each pass draws one ring on the rect's outer pixels and moves every edge in by one, so width
    // 2 on a 10x10 rect leaves 6x6; an emptied rect ends the loop early.
    for (int i = 0; i < width && rect.width() > 0 && rect.height() > 0; ++i) {
        const int l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
        canvas.setPen(toQColor(topLeft));
        canvas.drawLine(l, b, l, t);
        canvas.drawLine(l, t, r, t);
        canvas.setPen(toQColor(bottomRight));
        canvas.drawLine(r, t, r, b);
        canvas.drawLine(r, b, l, b);
        rect.adjust(1, 1, -1, -1);
    }
}

}  // namespace

TCustomColorPanel::TCustomColorPanel(QWidget* owner) : QWidget(owner)
{
    // A nested colour panel takes its parent panel's colour, a window owner its palette's window
    // colour; otherwise clSilver stays.
    if (auto* panel = qobject_cast<TCustomColorPanel*>(owner))
        m_color = panel->Color();
    else if (owner && owner->isWindow())
        m_color = fromQColor(owner->palette().color(QPalette::Window));
}

void TCustomColorPanel::setColor(TColor v)
{
    m_color = v;
    update();
}

void TCustomColorPanel::setBevelInner(TBevelCut v)
{
    m_bevelInner = v;
    update();
}

void TCustomColorPanel::setBevelOuter(TBevelCut v)
{
    m_bevelOuter = v;
    update();
}

void TCustomColorPanel::setBevelWidth(int v)
{
    m_bevelWidth = std::max(1, v);
    update();
}

void TCustomColorPanel::setBorderWidth(int v)
{
    m_borderWidth = std::max(0, v);
    update();
}

void TCustomColorPanel::setAlignment(Qt::Alignment v)
{
    m_alignment = v;
    update();
}

void TCustomColorPanel::setCaption(const QString& v)
{
    m_caption = v;
    update();
}

void TCustomColorPanel::PaintBevels(QPainter& canvas, QRect& rect) const
{
    const TColor light = BrightenColor(m_color, 64);
    const TColor dark = DarkenColor(m_color, 64);
    const auto bevel = [&](TBevelCut cut) {
        // Lowered puts the dark colour top-left; any cut other than bvNone gets the raised
        // colours.
        if (cut == bvLowered)
            frame3D(canvas, rect, dark, light, m_bevelWidth);
        else if (cut != bvNone)
            frame3D(canvas, rect, light, dark, m_bevelWidth);
    };
    bevel(m_bevelOuter);
    // The border uses the panel's own colour, so it only widens the flat edge between the two
    // bevels.
    frame3D(canvas, rect, m_color, m_color, m_borderWidth);
    bevel(m_bevelInner);
}

void TCustomColorPanel::paintEvent(QPaintEvent*)
{
    QPainter canvas(this);
    QRect rect = this->rect();
    PaintBevels(canvas, rect);
    canvas.fillRect(rect, toQColor(m_color));
    if (m_caption.isEmpty())
        return;
    const int height = canvas.fontMetrics().height();
    // The band is centred in the rect the frames left: top 1, bottom 98 and font height 16 give y
    // = (1 + 98 + 1 - 16) / 2 = 42.
    const QRect band(rect.left(), (rect.top() + rect.bottom() + 1 - height) / 2, rect.width(),
                     height);
    canvas.setPen(palette().color(QPalette::WindowText));
    canvas.drawText(band, int(m_alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter |
                              Qt::TextExpandTabs, m_caption);
}

}  // namespace vimago
