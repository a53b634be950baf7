#include "common/formparts.h"

#include "common/background.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>

namespace vimago {

TBackground* MakeDialogGround(QWidget* parent, const char* name)
{
    const auto colour = [](int r, int g, int b) { return TColor(r | g << 8 | b << 16); };
    auto* ground = named(new TBackground(parent), name);
    ground->setLineGradient(colour(148, 198, 252), colour(225, 225, 225), colour(255, 255, 255),
                            colour(225, 225, 225), colour(225, 225, 225), 3, diVertical, 3);
    return ground;
}

QLabel* GroundLabel(const QString& text, const char* name, QWidget* parent, bool bold)
{
    auto* label = new QLabel(text, parent);
    if (name)
        label->setObjectName(QLatin1String(name));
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
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    return edit;
}

void CentreOnScreen(QWidget* window)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
}

}  // namespace vimago
