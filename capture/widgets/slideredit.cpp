/*
 * A line edit with a trailing arrow action that opens a popup slider. The slider counts whole
 * steps: the range and the current value are divided by the step and rounded, and each slider move
 * writes position times step back into the text. The popup frame deletes itself when closed, and
 * the guarded slider pointer then reads null.
 */
#include "capture/widgets/slideredit.h"

#include "camera/support/appexception.h"
#include "capture/dialogs/colorcorrection.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QSlider>
#include <QStyle>
#include <cmath>

namespace vimago {

TSliderEdit::TSliderEdit(double minimum, double maximum, double step, QWidget* parent)
    : QLineEdit(parent), m_minimum(minimum), m_maximum(maximum), m_step(step)
{
    QAction* open = addAction(style()->standardIcon(QStyle::SP_ArrowDown),
                              QLineEdit::TrailingPosition);
    connect(open, &QAction::triggered, this, &TSliderEdit::PopupSlider);
}

void TSliderEdit::PopupSlider()
{
    auto* popup = new QFrame(this, Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setFrameShape(QFrame::Box);
    auto* row = new QHBoxLayout(popup);
    row->setContentsMargins(4, 4, 4, 4);
    m_slider = new QSlider(Qt::Horizontal, popup);
    m_slider->setMinimumWidth(180);
    // Positions count steps: minimum 0, maximum 2 and step 0.01 give a slider range of 0 to 200.
    m_slider->setRange(int(std::lround(m_minimum / m_step)), int(std::lround(m_maximum / m_step)));
    const std::optional<double> value = ReadBoxNumber(text());
    // Text that gives no number starts the slider at the minimum.
    m_slider->setValue(int(std::lround(value.value_or(m_minimum) / m_step)));
    row->addWidget(m_slider);
    connect(m_slider, &QSlider::valueChanged, this, guardedHandler(this, [this](int position) {
        // Hundredths as position / 100, which keeps 1.2 from becoming 1.2000000000000002.
        const long perUnit = std::lround(1 / m_step);
        // Step 0.01 gives perUnit 100, so position 120 shows 1.2. A step of 1 or more has perUnit
        // 1 or 0 and shows the rounded whole product: step 5 at position 3 shows 15.
        setText(perUnit > 1 ? ShortestText(double(position) / double(perUnit))
                            : QString::number(std::lround(position * m_step)));
    }));
    popup->move(mapToGlobal(QPoint(0, height())));
    popup->show();
}

}  // namespace vimago
