#pragma once
// The pointer on a top-level window, and checks of what the operator sees on one: events go
// to the window system's window and reach the widget under the point by Qt's own dispatch,
// never straight to the widget a test means.
#include <QPoint>
#include <QStringList>
#include <QWidget>

class QAction;
class QComboBox;
class QWindow;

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
    QWindow* handle(QPoint windowPoint, QPoint* inHandle) const;

    QWidget* m_window;
    Qt::MouseButtons m_buttons = Qt::NoButton;
};

// A click where the operator points at `target` (at `local`, its centre by default): taken by
// whatever widget its window's hit-testing finds there.
void clickOn(const QWidget* target, QPoint local = QPoint(-1, -1));

// The operator opens `button`'s drop-down menu with a click and clicks `item` in it, both
// through the window system; false (and a test failure) when the menu never showed the item.
bool chooseFromMenu(const QWidget* button, const QAction* item);

// The operator opens `list` with a click and takes entry `index` with the arrow keys and Return
// on the open list's window; false (and a test failure) when the list did not take it.
bool chooseFromList(const QComboBox* list, int index);

// A key pressed and released on the window system's window of `window`'s top-level: it reaches
// the widget with the focus, or the popup that is open, as Qt's own dispatch finds it.
void keyClick(const QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// `text` typed key by key on the window system's window of `window`'s top-level, each key with
// its character (Shift for a capital), as a keyboard layout gives them: into the widget with the
// focus.
void typeText(const QWidget* window, const QString& text);

// Visible, enabled controls whose centre a click does not reach: "control under widget".
QStringList coveredControls(QWidget* window);

// Visible labels, buttons, group-box titles and list entries whose text is wider than the
// room their control gives it (a word-wrapped label: a word wider than the label, or the
// lines taller than it), measured with the control's own font: "name: text".
QStringList clippedTexts(QWidget* window);

}  // namespace vimago::test
