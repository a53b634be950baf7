#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace vimago {

// The kinds of control that the language files tell apart, and which Qt classes stand for
// them. Windows, captions, hints, memo lines and list items are all reached through this one
// table, so the language routines never test Qt classes themselves.
enum class ControlKind {
    Window,       // a top-level widget: caption = window title
    Menu,         // QMenu: caption = title
    MenuItem,     // QAction: caption = text, hint = status tip (also set as tool tip)
    RadioGroup,   // vimago::RadioGroup: caption = title, items
    GroupBox,     // QGroupBox: caption = title
    Label,        // QLabel: caption = text, line breaks decoded after translation
    SpeedButton,  // QToolButton: as Label
    BitBtn,       // QPushButton: as Label
    CheckBox,     // QCheckBox
    RadioButton,  // QRadioButton
    Memo,         // QPlainTextEdit, QTextEdit: lines
    ComboBox,     // QComboBox: items
    Edit,         // QLineEdit, spin boxes: hint only
    TabSheet,     // a page of a QTabWidget: caption = tab text
    Control,      // any other widget: hint only
    Other,        // a non-widget object: nothing to translate
};

enum class ListKind { None, MemoLines, RadioItems, ComboItems };

struct ControlKindInfo {
    ControlKind kind;
    const char* name;
    bool (*matches)(const QObject*);
    // Null when the kind has no such text. Texts cross this table with CR LF line breaks;
    // the widgets hold LF.
    QString (*caption)(const QObject*);
    void (*setCaption)(QObject*, const QString&);
    QString (*hint)(const QObject*);
    void (*setHint)(QObject*, const QString&);
    ListKind list;
    bool decodeCaption;  // the defined caption may hold "*|*" line breaks
    bool container;      // its children are walked as components of the window
};

// The entry for an object: the first whose test matches (Other for anything unknown).
const ControlKindInfo& controlKind(const QObject* object);

// Lines of a memo or items of a list; empty for other kinds.
QStringList listTexts(const QObject* object);
// Replaces one existing line or item; an index beyond the count changes nothing.
void setListText(QObject* object, int index, const QString& text);

// The components of a window in the order of its object tree (creation order): every named
// descendant, not looking inside controls that are not containers. Qt's own internal
// children (names starting "qt_") are passed over but searched.
QList<QObject*> windowComponents(const QObject* window);

// CR LF (and lone LF) held by a widget <-> "\n"
QString toWidgetText(const QString& text);
QString fromWidgetText(const QString& text);

}  // namespace vimago
