#pragma once
// A click as the operator makes it: at a point of the window, taken by whatever widget the
// window's own hit-testing finds there (a widget lying over the wanted one takes it instead).
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace vimago::test {

// Clicks the left button at the middle of `target`; false when no widget of the window is
// under that point.
inline bool clickInWindow(QWidget& window, const QWidget* target)
{
    const QPoint at = target->mapTo(&window, target->rect().center());
    QWidget* hit = window.childAt(at);
    if (!hit)
        return false;
    const QPointF local = hit->mapFrom(&window, at);
    const QPointF global = hit->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(hit, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(hit, &release);
    return true;
}

}  // namespace vimago::test
