#pragma once
#include <QObject>

class QWidget;

namespace vimago {

// Where a horizontal split line may lie in an area of `areaHeight`: `top` kept so that the part
// above it and the part below the line are both at least kMinSize high (the part above wins
// when the area is too small for both).
int SplitLineTop(int top, int areaHeight, int lineHeight);

// A horizontal split line the operator drags with the left button: the line follows the
// pointer and the control above it takes the height down to the line.
class TSplitLineDrag : public QObject {
public:
    static constexpr int kMinSize = 30;

    TSplitLineDrag(QWidget* line, QWidget* above);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void moveTo(int top);

    QWidget* m_line;
    QWidget* m_above;
    int m_grab = -1;  // where the line was taken, in its own rows; -1 while not dragged
};

}  // namespace vimago
