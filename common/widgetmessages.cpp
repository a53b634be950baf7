/*
 * Implements the message service with Qt dialogs. show maps the message kind and button set onto a
 * QMessageBox, runs it modally over the active window and maps the pressed button back to a
 * MsgResult. input does the same with a QInputDialog and returns nullopt when the dialog is not
 * accepted. Both call FlushProfileWrites before their modal loop, and both use the application's
 * display name when the title is empty.
 */
#include "common/widgetmessages.h"

#include "platform/inifile.h"

#include "common/controlkinds.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

#include <cstdio>

namespace vimago {
namespace {

QString titleOr(const QString& title)
{
    return title.isEmpty() ? QApplication::applicationDisplayName() : title;
}

// Plain, and any value not listed, gets no icon.
QMessageBox::Icon iconOf(MsgKind kind)
{
    switch (kind) {
    case MsgKind::Information:
        return QMessageBox::Information;
    case MsgKind::Warning:
        return QMessageBox::Warning;
    case MsgKind::Error:
        return QMessageBox::Critical;
    case MsgKind::Confirmation:
        return QMessageBox::Question;
    case MsgKind::Plain:
        break;
    }
    return QMessageBox::NoIcon;
}

// YesNoDefaultNo has the same buttons as YesNo; show sets its different default button.
QMessageBox::StandardButtons buttonsOf(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::Ok:
        return QMessageBox::Ok;
    case MsgButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNo:
    case MsgButtons::YesNoDefaultNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    // The fallback for a value outside the listed enumerators.
    return QMessageBox::Ok;
}

// Closing the box with Escape or the window button gives the "no" answer of its buttons.
MsgResult closedAnswer(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::Ok:
        return MsgResult::Ok;
    case MsgButtons::YesNo:
    case MsgButtons::YesNoDefaultNo:
        return MsgResult::No;
    case MsgButtons::OkCancel:
    case MsgButtons::YesNoCancel:
        return MsgResult::Cancel;
    }
    return MsgResult::Cancel;
}

}  // namespace

MsgResult WidgetMessages::show(MsgKind kind, const QString& title, const QString& text,
                               MsgButtons buttons)
{
    // Runs before the box's modal loop starts, as it does in input.
    FlushProfileWrites();
    // An error also goes to the standard error, where a start script's log keeps it after
    // the box is closed.
    if (kind == MsgKind::Error)
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    // activeWindow() is null when no window of the application is active, and the box then opens
    // without a parent.
    QMessageBox box(iconOf(kind), titleOr(title), toWidgetText(text), buttonsOf(buttons),
                    QApplication::activeWindow());
    if (buttons == MsgButtons::YesNoDefaultNo) box.setDefaultButton(QMessageBox::No);
    switch (box.exec()) {
    case QMessageBox::Ok:
        return MsgResult::Ok;
    case QMessageBox::Yes:
        return MsgResult::Yes;
    case QMessageBox::No:
        return MsgResult::No;
    case QMessageBox::Cancel:
        return MsgResult::Cancel;
    default:
        // Any other result goes through closedAnswer; for example, a Yes/No box gives No and an OK
        // box gives Ok.
        return closedAnswer(buttons);
    }
}

std::optional<QString> WidgetMessages::input(const QString& title, const QString& prompt,
                                             const QString& initial, bool password)
{
    FlushProfileWrites();
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(titleOr(title));
    dialog.setLabelText(toWidgetText(prompt));
    dialog.setTextEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
    dialog.setTextValue(initial);
    // Every result other than Accepted gives nullopt, so callers can tell a cancel from an empty
    // entry.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

}  // namespace vimago
