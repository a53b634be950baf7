#pragma once
#include "common/gradient.h"

#include <QImage>
#include <QWidget>

namespace vimago {

// A control that paints from an off-screen buffer of its own size: a repaint is a plain copy
// of the exposed area, and the buffer is rebuilt only when the size changes.
class TDFGraphicControl : public QWidget {
    Q_OBJECT
public:
    explicit TDFGraphicControl(QWidget* parent = nullptr);

    const QImage& Buffer() const { return m_buffer; }
    // Rebuilds the buffer and asks for a repaint of the whole control.
    virtual void DrawBuffer();
    // Re-creates the buffer when its size differs from the control's; subclasses repaint it.
    virtual void UpdateBuffer();

protected:
    void paintEvent(QPaintEvent* event) override;
    QImage m_buffer;
};

// The gradient background of panels and title strips.
class TBackground : public TDFGraphicControl {
    Q_OBJECT
public:
    explicit TBackground(QWidget* parent = nullptr);

    TBackgndObj& BackObj() { return m_backObj; }
    const TBackgndObj& BackObj() const { return m_backObj; }
    // Copies another description; the own object: nothing.
    void setBackObj(const TBackgndObj& other);

    void UpdateBuffer() override;

    // The usual set-up of the windows: a line gradient of `count` runs over five colours.
    void setLineGradient(TColor c1, TColor c2, TColor c3, TColor c4, TColor c5, int count,
                         TDirection direction, int lineSize = 3);

private:
    void BackObjChanged();

    TBackgndObj m_backObj;
};

}  // namespace vimago
