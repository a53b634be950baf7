/*
 * Routes every exception that escapes a guarded action or an event's delivery to one place.
 * runGuarded catches what its action raises and hands it to handleApplicationException. That
 * function drops an ESilentAbort, turns anything else into text with exceptionMessage, and gives
 * the text to the installed handler, or to the standard error box when none is installed.
 * VimagoApplication::notify runs each event delivery through runGuarded, so a receiver that throws
 * makes the event count as not delivered instead of unwinding out of notify.
 */
#include "camera/support/appexception.h"

#include "platform/messages.h"

namespace vimago {
namespace {

// Empty until setApplicationExceptionHandler installs one; while it is empty, errors go to
// showStandardErrorBox.
ApplicationExceptionHandler g_handler;

}  // namespace

bool isSilentAbort(const std::exception_ptr& error)
{
    if (!error)
        return false;
    try {
        // Rethrown only to test its type: any type other than ESilentAbort, std::exception or not,
        // ends up returning false.
        std::rethrow_exception(error);
    } catch (const ESilentAbort&) {
        return true;
    } catch (...) {
    }
    return false;
}

QString exceptionMessage(const std::exception_ptr& error)
{
    if (!error)
        return QString();
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    // Reached only for a thrown value that does not derive from std::exception, such as a thrown
    // int.
    return QStringLiteral("Unknown exception");
}

void showStandardErrorBox(const QString& message)
{
    messages().show(MsgKind::Error, QString(), message, MsgButtons::Ok);
}

ApplicationExceptionHandler setApplicationExceptionHandler(ApplicationExceptionHandler handler)
{
    // After the swap, `handler` holds the previous one, which is returned; passing an empty
    // function restores the standard error box.
    std::swap(g_handler, handler);
    return handler;
}

void handleApplicationException(QObject* sender, const std::exception_ptr& error)
{
    if (!error || isSilentAbort(error))
        return;
    const QString message = exceptionMessage(error);
    if (g_handler)
        g_handler(sender, message);
    else
        showStandardErrorBox(message);
}

bool runGuarded(QObject* sender, const std::function<void()>& action)
{
    try {
        action();
        return true;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        try {
            handleApplicationException(sender, error);
        } catch (...) {
            // A handler that fails itself must not take the program down with it.
        }
        return false;
    }
}

VimagoApplication::VimagoApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool VimagoApplication::notify(QObject* receiver, QEvent* event)
{
    // Stays false when the receiver's handler threw, because runGuarded returns before the
    // assignment completes.
    bool delivered = false;
    runGuarded(receiver, [&] { delivered = QApplication::notify(receiver, event); });
    return delivered;
}

}  // namespace vimago
