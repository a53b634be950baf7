#pragma once
#include <QSize>
#include <QString>
#include <Qt>

class QLabel;
class QLineEdit;
class QWidget;

namespace vimago {

class TBackground;

// Included by window sources only, never by a header: a file with a `named` of its own would
// otherwise find two.

// The component name given at creation, so that language files and tests find the widget.
template <class T>
T* named(T* object, const char* name)
{
    object->setObjectName(QLatin1String(name));
    return object;
}

// The frame of the program's fixed-size dialogs: a title and a close button, nothing else.
inline constexpr Qt::WindowFlags kFixedDialogFlags = Qt::Dialog |
                                                     Qt::MSWindowsFixedSizeDialogHint |
                                                     Qt::WindowTitleHint |
                                                     Qt::WindowCloseButtonHint;

// The light-blue-to-white ground of a dialog's body, below its header strip.
TBackground* MakeDialogGround(QWidget* parent, const char* name);

// A label on a gradient ground: the ground shows through. Bold for group captions; a null
// name leaves it unnamed.
QLabel* GroundLabel(const QString& text, const char* name, QWidget* parent, bool bold = false);

// A password box that shows "*" for every character.
QLineEdit* PasswordEdit(QWidget* parent, const char* name);

// Moves the window, frame included, to the middle of the primary screen's free area.
void CentreOnScreen(QWidget* window);

// Gives a top-level window the size it wants where its screen's free area has room for it,
// frame included; otherwise as much as the free area leaves, and moves it inside. Before the
// window system has framed the window its frame is estimated from the style's title bar.
void FitOnScreen(QWidget* window, QSize wanted);

}  // namespace vimago
