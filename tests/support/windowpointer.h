#pragma once
// The pointer on a top-level window, and checks of what the operator sees on one: events go
// to the widget under the point, as the window's own dispatch finds it, never straight to the
// widget a test means.
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace vimago::test {

class WindowPointer {
public:
    explicit WindowPointer(QWidget* window) : m_window(window) {}

    // The widget a click at this window point reaches (the window itself where no child is).
    QWidget* under(QPoint windowPoint) const;

    void press(QPoint windowPoint, Qt::MouseButton button = Qt::LeftButton);
    // While a button is held the widget it was pressed on keeps the pointer.
    void move(QPoint windowPoint);
    void release(QPoint windowPoint);
    void click(QPoint windowPoint, Qt::MouseButton button = Qt::LeftButton);
    void drag(QPoint from, QPoint to, int steps = 4);
    // The pointer leaves the window.
    void leave();

    // A point of `widget` in window coordinates.
    QPoint at(const QWidget* widget, QPoint local) const;

private:
    void send(QWidget* target, int type, QPoint windowPoint, Qt::MouseButton button);
    void hover(QWidget* now, QPoint windowPoint);

    QWidget* m_window;
    QPointer<QWidget> m_grab;
    QPointer<QWidget> m_hovered;
    Qt::MouseButtons m_buttons = Qt::NoButton;
};

// A click where the operator points at `target` (at `local`, its centre by default): taken by
// whatever widget its window's hit-testing finds there.
void clickOn(const QWidget* target, QPoint local = QPoint(-1, -1));

// Visible, enabled controls whose centre a click does not reach: "control under widget".
QStringList coveredControls(QWidget* window);

// Visible labels, buttons, group-box titles and list entries whose text is wider than the
// room their control gives it (a word-wrapped label: a word wider than the label, or the
// lines taller than it), measured with the control's own font: "name: text".
QStringList clippedTexts(QWidget* window);

}  // namespace vimago::test
