#pragma once
#include <QLineEdit>
#include <QPointer>
#include <QSlider>

namespace vimago {

// A text box holding a number, with a button that opens a slider over the offered range.
// The box itself does no range check: what is typed stays as typed.
class TSliderEdit : public QLineEdit {
    Q_OBJECT
public:
    // The range in steps of `step` (0.01 gives a slider of hundredths).
    TSliderEdit(double minimum, double maximum, double step, QWidget* parent = nullptr);

    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    double step() const { return m_step; }

    // Opens the popup slider under the box, at the box's value.
    void PopupSlider();
    // The popup's slider while it is open, else null.
    QSlider* popupSlider() const { return m_slider.data(); }

private:
    double m_minimum;
    double m_maximum;
    double m_step;
    // Cleared by itself when the popup closes.
    QPointer<QSlider> m_slider;
};

}  // namespace vimago
