/*
 * Drives widgets as an operator would, sending mouse and key events through the top-level's
 * QWindow via QTest, so that Qt itself does hit-testing, grabs and modal blocking. A test fails
 * when the window is not shown or a modal window lies over it. WindowPointer works in m_window's
 * coordinates and tracks held buttons from press through move to release; clickOn, chooseFromMenu
 * and chooseFromList build on it. coveredControls and clippedTexts first flush pending layout
 * requests. They then list the controls that another widget hides and the texts wider or taller
 * than the room their widget gives them.
 */
#include "tests/support/windowpointer.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QRegularExpression>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTextDocument>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

namespace vimago::test {

QWidget* WindowPointer::under(QPoint windowPoint) const
{
    // Where no child lies, such as a bare margin, the pointer's own widget is what lies under the
    // point.
    QWidget* child = m_window->childAt(windowPoint);
    return child ? child : m_window;
}

QPoint WindowPointer::at(const QWidget* widget, QPoint local) const
{
    return widget->mapTo(m_window, local);
}

// The window system's window of the pointer's top-level, and the point in it. Events go there
// and take Qt's own way to a widget: hit-testing, grabs, modal blocking, popups.
QWindow* WindowPointer::handle(QPoint windowPoint, QPoint* inHandle) const
{
    // m_window may be a child widget; the point is mapped into its top-level, whose QWindow takes
    // the events.
    QWidget* top = m_window->window();
    *inHandle = m_window->mapTo(top, windowPoint);
    QWindow* window = top->windowHandle();
    // The failure is recorded, but a non-null window still gets the event.
    if (!window || !top->isVisible())
        ADD_FAILURE() << "the pointer is on a window that is not shown: "
                      << top->objectName().toStdString();
    // As the operator finds it: a modal window over this one takes the click away.
    const QWidget* modal = QApplication::activeModalWidget();
    // A modal window that is this top-level, or one of its ancestors, does not block it.
    if (modal && modal != top && !modal->isAncestorOf(top))
        ADD_FAILURE() << "the pointer is on " << top->objectName().toStdString()
                      << ", under the modal window " << modal->objectName().toStdString() << " ("
                      << modal->metaObject()->className() << ")";
    return window;
}

void WindowPointer::press(QPoint windowPoint, Qt::MouseButton button)
{
    QPoint point;
    // The button is remembered so that release knows which one to let go.
    m_buttons |= button;
    if (QWindow* window = handle(windowPoint, &point))
        QTest::mousePress(window, button, QApplication::keyboardModifiers(), point);
}

void WindowPointer::move(QPoint windowPoint)
{
    QPoint point;
    if (QWindow* window = handle(windowPoint, &point))
        QTest::mouseMove(window, point);
}

void WindowPointer::release(QPoint windowPoint)
{
    // Left goes first if held, else the lowest held button: Right|Middle is 2|4 = 6, and 6 & -6 =
    // 2, so Right. With none held, a Left release is sent.
    const Qt::MouseButton button =
        m_buttons & Qt::LeftButton ? Qt::LeftButton
                                   : Qt::MouseButton(int(m_buttons) & -int(m_buttons));
    m_buttons &= ~button;
    QPoint point;
    if (QWindow* window = handle(windowPoint, &point))
        QTest::mouseRelease(window, button == Qt::NoButton ? Qt::LeftButton : button,
                            QApplication::keyboardModifiers(), point);
}

void WindowPointer::click(QPoint windowPoint, Qt::MouseButton button)
{
    // No move first: the test's move runs the event loop, which would open a test's waiting
    // hand before the window the click opens is there.
    press(windowPoint, button);
    release(windowPoint);
}

void clickOn(const QWidget* target, QPoint local)
{
    // (-1, -1) asks for the target's centre.
    if (local == QPoint(-1, -1))
        local = target->rect().center();
    WindowPointer pointer(target->window());
    pointer.click(pointer.at(target, local));
}

bool chooseFromMenu(const QWidget* button, const QAction* item)
{
    // The click opens the menu in a loop of its own, so the pick waits in the event loop for
    // the menu to show the item.
    bool chosen = false;
    QTimer pick;
    pick.setInterval(0);
    // The timer fires on each turn of whatever loop runs, the menu's own included, until it is
    // stopped.
    QObject::connect(&pick, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        // An empty geometry means the item is not on the open menu.
        const QRect where = menu->actionGeometry(const_cast<QAction*>(item));
        if (!item->isVisible() || where.isEmpty()) {
            // Another menu, or the item not on it: closed, or the test would hang in it.
            pick.stop();
            menu->close();
            return;
        }
        pick.stop();
        chosen = true;
        // chosen is set before the click, which runs inside the menu's loop.
        WindowPointer(menu).click(where.center());
    });
    pick.start();
    clickOn(button);
    // If no menu opened, the timer stops here instead of firing on after the call.
    pick.stop();
    if (!chosen)
        ADD_FAILURE() << "the menu of " << button->objectName().toStdString() << " did not offer "
                      << item->objectName().toStdString();
    return chosen;
}

bool chooseFromList(const QComboBox* list, int index)
{
    const std::string name = list->objectName().toStdString();
    if (index < 0 || index >= list->count()) {
        ADD_FAILURE() << "the list " << name << " has no entry " << index;
        return false;
    }
    clickOn(list);
    QAbstractItemView* view = list->view();
    // A release that comes long after the press (a busy machine) closes the list again, taking
    // the entry under the pointer if any; the list keeps the focus and opens with F4.
    if (!view->isVisible())
        keyClick(list, Qt::Key_F4);
    if (!view->isVisible()) {
        ADD_FAILURE() << "the list " << name << " did not open";
        return false;
    }
    // The loop moves one row per key, so going from row 0 to index 3 takes three Down presses. The
    // count bound ends the loop when the row is never reached.
    for (int keys = 0; view->currentIndex().row() != index && keys <= list->count(); ++keys)
        keyClick(view, view->currentIndex().row() < index ? Qt::Key_Down : Qt::Key_Up);
    keyClick(view, Qt::Key_Return);
    // An open list would take the test's later keys, so it is closed with Escape.
    if (view->isVisible()) {
        ADD_FAILURE() << "the list " << name << " stayed open";
        keyClick(view, Qt::Key_Escape);
        return false;
    }
    if (list->currentIndex() != index) {
        ADD_FAILURE() << "the list " << name << " took entry " << list->currentIndex()
                      << ", not " << index;
        return false;
    }
    return true;
}

void WindowPointer::drag(QPoint from, QPoint to, int steps)
{
    // Moving first gives the widget a hover at the start, as a real drag has.
    move(from);
    press(from);
    // The points are evenly spaced and end at the target: from (0,0) to (100,40) in 4 steps the
    // pointer moves through (25,10), (50,20), (75,30) and (100,40). Zero steps sends no move
    // between press and release.
    for (int i = 1; i <= steps; ++i)
        move(from + (to - from) * i / steps);
    release(to);
}

void keyClick(const QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget* top = window->window();
    if (!top->windowHandle() || !top->isVisible()) {
        ADD_FAILURE() << "a key on a window that is not shown: " << top->objectName().toStdString();
        return;
    }
    // The key goes to the focus widget of that top-level, which need not be the widget passed.
    QTest::keyClick(top->windowHandle(), key, modifiers);
}

void typeText(const QWidget* window, const QString& text)
{
    QWidget* top = window->window();
    if (!top->windowHandle() || !top->isVisible()) {
        ADD_FAILURE() << "typing on a window that is not shown: " << top->objectName().toStdString();
        return;
    }
    for (const QChar ch : text) {
        // Qt's key codes are the capitals of Latin-1; other characters come as their text only.
        const QChar upper = ch.toUpper();
        // 'a' becomes Qt::Key_A with no Shift and 'A' the same key with Shift; a character above
        // Latin-1, such as the euro sign, goes as Key_unknown with its text.
        const Qt::Key code = upper.unicode() < 0x100 ? Qt::Key(upper.unicode()) : Qt::Key_unknown;
        const Qt::KeyboardModifiers shift = ch.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
        QTest::sendKeyEvent(QTest::Click, top->windowHandle(), code, QString(ch), shift);
    }
}

void WindowPointer::leave()
{
    QPoint point;
    // The Leave goes to the QWindow, as when the pointer leaves it on screen.
    if (QWindow* window = handle(QPoint(), &point)) {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(window, &leave);
    }
}

namespace {

QString nameOf(const QWidget* w)
{
    if (!w)
        return QStringLiteral("(nothing)");
    // An unnamed widget is shown by its class name.
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                     : w->objectName();
}

bool takesInput(const QWidget* w)
{
    // These classes count as controls the operator works; two of the program's own classes are
    // matched by name through inherits.
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractScrollArea*>(w) ||
           qobject_cast<const QTabBar*>(w) || w->inherits("vimago::TImage") ||
           w->inherits("vimago::TSizeRect");
}

// The point lies on every ancestor up to the window, so that nothing scrolls or clips it away.
bool showsPoint(const QWidget* w, QPoint local, const QWidget* window)
{
    // Climbing to the window, the point must lie in each widget's rect: the centre of a button
    // scrolled half out of a viewport falls outside the viewport, and the button is skipped.
    for (; w && w != window; w = w->parentWidget()) {
        if (!w->rect().contains(local))
            return false;
        local = w->mapToParent(local);
    }
    return true;
}

// Shown text: mnemonics of buttons and buddied labels drawn as underlines.
QString shownText(QString text, bool mnemonics)
{
    if (!mnemonics)
        return text;
    // A private-use character holds each doubled ampersand while the single ones go, so "Save &&
    // &Quit" shows as "Save & Quit".
    text.replace(QLatin1String("&&"), QString(QChar(0xE000)));
    text.remove(QLatin1Char('&'));
    return text.replace(QChar(0xE000), QLatin1Char('&'));
}

// Empty when the text's width fits the room; else both widths.
QString over(int needed, int room)
{
    // For example, over(120, 100) gives " (120 > 100)".
    return needed <= room ? QString() : QStringLiteral(" (%1 > %2)").arg(needed).arg(room);
}

int widestLine(const QFontMetrics& fm, const QString& text)
{
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

// The label's room, as QLabel lays its text out.
QString labelClip(const QLabel* label)
{
    QString text = label->text();
    if (text.isEmpty() || label->textFormat() == Qt::RichText ||
        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
        return QString();
    // QLabel treats an ampersand as a mnemonic only when the label has a buddy.
    text = shownText(text, label->buddy() != nullptr);
    const QFontMetrics fm = label->fontMetrics();
    QRect room = label->contentsRect();
    const int margin = label->margin();
    room.adjust(margin, margin, -margin, -margin);
    int indent = label->indent();
    // With a frame, a negative indent becomes half the width of 'x', as in QLabel.
    if (indent < 0 && label->frameWidth() > 0)
        indent = fm.horizontalAdvance(QLatin1Char('x')) / 2;
    if (indent > 0)
        room.setWidth(room.width() - indent);
    if (!label->wordWrap())
        return over(widestLine(fm, text), room.width());
    // With word wrap, a single word wider than the room cannot be broken, so it is reported first;
    // otherwise the wrapped height must fit.
    for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")),
                                          Qt::SkipEmptyParts)) {
        if (fm.horizontalAdvance(word) > room.width())
            return over(fm.horizontalAdvance(word), room.width());
    }
    const int height = fm.boundingRect(room, Qt::TextWordWrap | int(label->alignment()), text).height();
    return height <= room.height() ? QString()
                                   : QStringLiteral(" (%1 > %2 high)").arg(height).arg(room.height());
}

QString buttonClip(QAbstractButton* button)
{
    const QString text = shownText(button->text(), true);
    if (text.isEmpty())
        return QString();
    const QFontMetrics fm = button->fontMetrics();
    QStyle* style = button->style();
    if (auto* tool = qobject_cast<QToolButton*>(button)) {
        // An icon-only tool button with an icon, or one showing an arrow, draws no text.
        if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull())
            return QString();
        if (tool->arrowType() != Qt::NoArrow && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return QString();
        // Other tool buttons are measured as a whole, comparing the width they ask for against the
        // width they have.
        return over(tool->sizeHint().width(), tool->width());
    }
    QRect room;
    if (auto* push = qobject_cast<QPushButton*>(button)) {
        QStyleOptionButton option;
        option.initFrom(push);
        option.features = push->isFlat() ? QStyleOptionButton::Flat : QStyleOptionButton::None;
        if (push->menu())
            option.features |= QStyleOptionButton::HasMenu;
        // The room is the style's content rect for a push button, less the icon and 4 pixels
        // beside it.
        room = style->subElementRect(QStyle::SE_PushButtonContents, &option, push);
        if (!push->icon().isNull())
            room.setWidth(room.width() - push->iconSize().width() - 4);
    } else if (qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = text;
        room = style->subElementRect(qobject_cast<QCheckBox*>(button)
                                         ? QStyle::SE_CheckBoxContents
                                         : QStyle::SE_RadioButtonContents,
                                     &option, button);
        // The style's rect may reach past the button, so the button's own right edge bounds it.
        room.setRight(std::min(room.right(), button->rect().right()));
    } else {
        room = button->contentsRect();
    }
    return over(widestLine(fm, text), room.width());
}

QString groupBoxClip(const QGroupBox* box)
{
    const QString text = shownText(box->title(), true);
    if (text.isEmpty())
        return QString();
    // The frame's rounded corners and the title's indent on both sides.
    return over(box->fontMetrics().horizontalAdvance(text), box->width() - 2 * 8);
}

QString comboClip(const QComboBox* combo)
{
    if (combo->currentText().isEmpty())
        return QString();
    // A list that elides its entry shows it whole in its tooltip.
    if (combo->inherits("vimago::TElidedComboBox") && combo->toolTip() == combo->currentText())
        return QString();
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    const QRect room = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                      QStyle::SC_ComboBoxEditField, combo);
    return over(combo->fontMetrics().horizontalAdvance(combo->currentText()), room.width());
}

// The layouts a text or size change asked for, done as the event loop does them before the
// operator sees the window.
void settleLayouts()
{
    // Several rounds are needed, since laying out one widget can post a request for its parent.
    for (int round = 0; round < 8; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

}  // namespace

QStringList coveredControls(QWidget* window)
{
    settleLayouts();
    QStringList found;
    for (QWidget* c : window->findChildren<QWidget*>()) {
        // Only visible, enabled controls of this window count, not separate windows among its
        // children.
        if (!c->isVisible() || !c->isEnabled() || !takesInput(c) || c->isWindow() ||
            c->window() != window)
            continue;
        const QPoint centre = c->rect().center();
        // A control scrolled or clipped away is out of view rather than covered, so it is left
        // out.
        if (!showsPoint(c, centre, window))
            continue;
        // Hit-testing runs at the centre, and anything there other than the control or one of its
        // children covers it. An entry reads, for example, "okButton under QLabel", and no widget
        // at all shows as (nothing).
        QWidget* hit = window->childAt(c->mapTo(window, centre));
        if (hit != c && !c->isAncestorOf(hit))
            found << nameOf(c) + QStringLiteral(" under ") + nameOf(hit);
    }
    return found;
}

QStringList clippedTexts(QWidget* window)
{
    settleLayouts();
    QStringList found;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->window() != window)
            continue;
        QString text, clip;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            clip = labelClip(label);
            text = label->text();
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            clip = buttonClip(button);
            text = button->text();
        } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
            clip = groupBoxClip(box);
            text = box->title();
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            clip = comboClip(combo);
            text = combo->currentText();
        }
        // Entries read "name: text (needed > room)", ending in " high" when the height is what
        // does not fit.
        if (!clip.isEmpty())
            found << nameOf(w) + QStringLiteral(": ") + text + clip;
    }
    return found;
}

}  // namespace vimago::test
