/*
 * Maps Qt objects to the control kinds of the translation code through one ordered table of test
 * and accessor functions, with list access and a walk over a window's components built on it.
 * controlKind scans the table and returns the first entry whose test matches. listTexts and
 * setListText switch on that entry's list kind. windowComponents walks the object tree and uses
 * each entry's container flag to decide whether to descend. Texts leave the accessors with CR LF
 * breaks and enter widgets with LF.
 */
#include "common/controlkinds.h"

#include "common/radiogroup.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

namespace vimago {

QString toWidgetText(const QString& text)
{
    QString t = text;
    // Only CR LF pairs change, so "a\r\nb" becomes "a\nb"; a lone LF stays as it is.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return t;
}

QString fromWidgetText(const QString& text)
{
    // Normalizing first keeps an existing CR LF from becoming CR CR LF: "a\r\nb\nc" gives
    // "a\r\nb\r\nc".
    QString t = toWidgetText(text);
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return t;
}

namespace {

template <class T>
bool is(const QObject* o)
{
    return qobject_cast<const T*>(o) != nullptr;
}

template <class T>
T* as(QObject* o)
{
    return qobject_cast<T*>(o);
}

template <class T>
const T* as(const QObject* o)
{
    return qobject_cast<const T*>(o);
}

bool isWindow(const QObject* o)
{
    const auto* w = qobject_cast<const QWidget*>(o);
    // A menu is a popup window to Qt; it is excluded here so that it reaches the Menu entry.
    return w && w->isWindow() && !is<QMenu>(o);
}

bool isMemo(const QObject* o) { return is<QPlainTextEdit>(o) || is<QTextEdit>(o); }
bool isEdit(const QObject* o) { return is<QLineEdit>(o) || is<QAbstractSpinBox>(o); }

QTabWidget* tabOf(const QObject* o)
{
    const auto* w = qobject_cast<const QWidget*>(o);
    // A tab page sits in the tab widget's internal stacked widget, so the tab widget is its
    // grandparent; any other placement gives null.
    if (!w || !is<QStackedWidget>(w->parent()))
        return nullptr;
    return qobject_cast<QTabWidget*>(w->parent()->parent());
}

bool isTabSheet(const QObject* o) { return tabOf(o) != nullptr; }
bool isWidget(const QObject* o) { return o->isWidgetType(); }
bool isAnything(const QObject*) { return true; }

// The accessors run only on objects whose entry has matched, so each cast names a class that
// entry's test accepted.
QString tip(const QObject* o) { return fromWidgetText(as<QWidget>(o)->toolTip()); }
void setTip(QObject* o, const QString& v) { as<QWidget>(o)->setToolTip(toWidgetText(v)); }

template <class T>
QString textOf(const QObject* o)
{
    return fromWidgetText(as<T>(o)->text());
}

template <class T>
void setTextOf(QObject* o, const QString& v)
{
    as<T>(o)->setText(toWidgetText(v));
}

template <class T>
QString titleOf(const QObject* o)
{
    return fromWidgetText(as<T>(o)->title());
}

template <class T>
void setTitleOf(QObject* o, const QString& v)
{
    as<T>(o)->setTitle(toWidgetText(v));
}

QString windowTitle(const QObject* o) { return fromWidgetText(as<QWidget>(o)->windowTitle()); }
void setWindowTitle(QObject* o, const QString& v) { as<QWidget>(o)->setWindowTitle(toWidgetText(v)); }

QString actionTip(const QObject* o) { return fromWidgetText(as<QAction>(o)->statusTip()); }
// Reading gives the status tip only; writing sets the tool tip too, so hovering shows the same
// text.
void setActionTip(QObject* o, const QString& v)
{
    auto* a = as<QAction>(o);
    a->setStatusTip(toWidgetText(v));
    a->setToolTip(toWidgetText(v));
}

QString tabText(const QObject* o)
{
    QTabWidget* tabs = tabOf(o);
    // indexOf takes a non-const widget, hence the cast.
    return fromWidgetText(tabs->tabText(tabs->indexOf(const_cast<QWidget*>(as<QWidget>(o)))));
}

void setTabText(QObject* o, const QString& v)
{
    QTabWidget* tabs = tabOf(o);
    tabs->setTabText(tabs->indexOf(as<QWidget>(o)), toWidgetText(v));
}

// Order matters: the first matching entry wins, so subclasses come before their bases.
const ControlKindInfo kTable[] = {
    {ControlKind::Window, "Window", isWindow, windowTitle, setWindowTitle, tip, setTip,
     ListKind::None, false, true},
    {ControlKind::Menu, "Menu", is<QMenu>, titleOf<QMenu>, setTitleOf<QMenu>, tip, setTip,
     ListKind::None, false, true},
    {ControlKind::MenuItem, "MenuItem", is<QAction>, textOf<QAction>, setTextOf<QAction>,
     actionTip, setActionTip, ListKind::None, false, false},
    {ControlKind::RadioGroup, "RadioGroup", is<RadioGroup>, titleOf<QGroupBox>,
     setTitleOf<QGroupBox>, tip, setTip, ListKind::RadioItems, false, false},
    {ControlKind::GroupBox, "GroupBox", is<QGroupBox>, titleOf<QGroupBox>, setTitleOf<QGroupBox>,
     tip, setTip, ListKind::None, false, true},
    {ControlKind::Label, "Label", is<QLabel>, textOf<QLabel>, setTextOf<QLabel>, tip, setTip,
     ListKind::None, true, false},
    {ControlKind::SpeedButton, "SpeedButton", is<QToolButton>, textOf<QToolButton>,
     setTextOf<QToolButton>, tip, setTip, ListKind::None, true, false},
    {ControlKind::BitBtn, "BitBtn", is<QPushButton>, textOf<QPushButton>, setTextOf<QPushButton>,
     tip, setTip, ListKind::None, true, false},
    {ControlKind::CheckBox, "CheckBox", is<QCheckBox>, textOf<QCheckBox>, setTextOf<QCheckBox>,
     tip, setTip, ListKind::None, false, false},
    {ControlKind::RadioButton, "RadioButton", is<QRadioButton>, textOf<QRadioButton>,
     setTextOf<QRadioButton>, tip, setTip, ListKind::None, false, false},
    {ControlKind::Memo, "Memo", isMemo, nullptr, nullptr, tip, setTip, ListKind::MemoLines, false,
     false},
    {ControlKind::ComboBox, "ComboBox", is<QComboBox>, nullptr, nullptr, tip, setTip,
     ListKind::ComboItems, false, false},
    {ControlKind::Edit, "Edit", isEdit, nullptr, nullptr, tip, setTip, ListKind::None, false, false},
    {ControlKind::TabSheet, "TabSheet", isTabSheet, tabText, setTabText, tip, setTip,
     ListKind::None, false, true},
    // The tab row holds only Qt's own scroll buttons.
    {ControlKind::Control, "Control", is<QTabBar>, nullptr, nullptr, tip, setTip, ListKind::None,
     false, false},
    {ControlKind::Control, "Control", isWidget, nullptr, nullptr, tip, setTip, ListKind::None,
     false, true},
    {ControlKind::Other, "Other", isAnything, nullptr, nullptr, nullptr, nullptr, ListKind::None,
     false, false},
};

QString memoText(const QObject* o)
{
    // The plain-text edit is tried first; any other memo is taken as a rich-text edit.
    if (const auto* p = as<QPlainTextEdit>(o))
        return p->toPlainText();
    return as<QTextEdit>(o)->toPlainText();
}

void setMemoText(QObject* o, const QString& text)
{
    if (auto* p = as<QPlainTextEdit>(o))
        p->setPlainText(text);
    else
        as<QTextEdit>(o)->setPlainText(text);
}

// A memo's lines as a list box of strings sees them: a final line break adds no line.
QStringList memoLines(const QObject* o)
{
    QString text = toWidgetText(memoText(o));
    // Empty text has no lines, where a split would give one empty line. For "a\nb\n" the final
    // break is dropped and the lines are a and b.
    if (text.isEmpty())
        return {};
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

}  // namespace

const ControlKindInfo& controlKind(const QObject* object)
{
    for (const ControlKindInfo& k : kTable) {
        // A null object matches no entry and falls through to the last one, Other; for any other
        // object, that final entry matches anything left over.
        if (object && k.matches(object))
            return k;
    }
    return kTable[std::size(kTable) - 1];
}

QStringList listTexts(const QObject* object)
{
    // The matched entry decides the source; kinds without a list give an empty list.
    switch (controlKind(object).list) {
    case ListKind::MemoLines:
        return memoLines(object);
    case ListKind::RadioItems:
        return as<RadioGroup>(object)->items();
    case ListKind::ComboItems: {
        const auto* c = as<QComboBox>(object);
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }
    case ListKind::None:
        break;
    }
    return {};
}

void setListText(QObject* object, int index, const QString& text)
{
    switch (controlKind(object).list) {
    case ListKind::MemoLines: {
        QStringList lines = memoLines(object);
        if (index < 0 || index >= lines.size())
            return;
        lines[index] = text;
        // The memo is rewritten from its lines joined by LF, so a final line break it had is not
        // kept.
        setMemoText(object, lines.join(QLatin1Char('\n')));
        return;
    }
    case ListKind::RadioItems:
        // The index is handed to the radio group as it is.
        as<RadioGroup>(object)->setItem(index, text);
        return;
    case ListKind::ComboItems: {
        auto* c = as<QComboBox>(object);
        if (index >= 0 && index < c->count())
            c->setItemText(index, text);
        return;
    }
    case ListKind::None:
        return;
    }
}

namespace {

void collect(const QObject* parent, QList<QObject*>& out)
{
    // Children come in creation order, depth first, so the list follows the object tree.
    for (QObject* child : parent->children()) {
        const QString name = child->objectName();
        // Having a name decides only whether a child is listed; whether it is searched below
        // depends on the container flag alone.
        const bool named = !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
        const ControlKindInfo& kind = controlKind(child);
        // Another window (a dialog parented to this one) is a component list of its own.
        if (kind.kind == ControlKind::Window)
            continue;
        if (named)
            out << child;
        // The tab bar, labels, buttons, edits and the other kinds with container false have their
        // children neither listed nor searched.
        if (kind.container)
            collect(child, out);
    }
}

}  // namespace

QList<QObject*> windowComponents(const QObject* window)
{
    QList<QObject*> out;
    // A null window gives an empty list.
    if (window)
        collect(window, out);
    return out;
}

}  // namespace vimago
