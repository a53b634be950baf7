/*
 * Helpers for building dialogs: a gradient ground, labels that let it show through, a masked
 * password box, and placing or sizing top-level windows within the screen's free area. The two
 * placing helpers do nothing when no screen is found.
 */
#include "common/formparts.h"

#include "common/background.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QWindow>

#include <algorithm>

namespace vimago {

TBackground* MakeDialogGround(QWidget* parent, const char* name)
{
    // Packs red into the low byte, green into the next and blue into the third: colour(148, 198,
    // 252) is 148 | 198 << 8 | 252 << 16.
    const auto colour = [](int r, int g, int b) { return TColor(r | g << 8 | b << 16); };
    auto* ground = named(new TBackground(parent), name);
    // Five colours over three runs, vertically, with lines of 3 pixels.
    ground->setLineGradient(colour(148, 198, 252), colour(225, 225, 225), colour(255, 255, 255),
                            colour(225, 225, 225), colour(225, 225, 225), 3, diVertical, 3);
    return ground;
}

QLabel* GroundLabel(const QString& text, const char* name, QWidget* parent, bool bold)
{
    auto* label = new QLabel(text, parent);
    if (name)
        label->setObjectName(QLatin1String(name));
    // Lets the gradient under the label show through.
    label->setAttribute(Qt::WA_TranslucentBackground);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

QLineEdit* PasswordEdit(QWidget* parent, const char* name)
{
    auto* edit = named(new QLineEdit(parent), name);
    edit->setEchoMode(QLineEdit::Password);
    // The masking character is given by its code point through the style sheet.
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    return edit;
}

void CentreOnScreen(QWidget* window)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The frame geometry is centred, so the title bar counts as part of the window's size.
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
}

void FitOnScreen(QWidget* window, QSize wanted)
{
    const QScreen* screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect free = screen->availableGeometry();
    QMargins frame;
    // Margins reported by the window system are used once they are known; before that, style
    // metrics estimate a side border plus a title bar on top.
    if (window->windowHandle() && !window->windowHandle()->frameMargins().isNull()) {
        frame = window->windowHandle()->frameMargins();
    } else {
        const int side = window->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
        const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight);
        frame = QMargins(side, title + side, side, side);
    }
    const QSize room = free.size().shrunkBy(frame);
    // With a free area of 1920 by 1040 and a frame of (8, 31, 8, 8), the room is 1904 by 1001, so
    // a wanted 2000 by 800 becomes 1904 by 800. The minimum size is applied last, so it wins even
    // over the room.
    const QSize size = wanted.boundedTo(room).expandedTo(window->minimumSize());
    window->resize(size);
    // Moved only when it would stand out of the free area.
    QRect outer(window->pos(), size.grownBy(frame));
    // Hidden windows are only resized. The clamps push the outer rectangle back inside, and max
    // pins it to the left or top edge when it is larger than the free area: free left 0, right
    // 1919 and outer width 2000 give a limit of max(0, -80) = 0.
    if (window->isVisible() && !free.contains(outer)) {
        outer.moveLeft(std::clamp(outer.left(), free.left(), std::max(free.left(), free.right() - outer.width() + 1)));
        outer.moveTop(std::clamp(outer.top(), free.top(), std::max(free.top(), free.bottom() - outer.height() + 1)));
        window->move(outer.topLeft());
    }
}

}  // namespace vimago
