#pragma once
#include <QApplication>
#include <QString>

#include <concepts>
#include <exception>
#include <functional>

namespace vimago {

// The silent abort: ends an operation without any message or log line.
class ESilentAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

bool isSilentAbort(const std::exception_ptr& error);
// The message of an error as the error boxes and the log give it.
QString exceptionMessage(const std::exception_ptr& error);

// The application's standard error box for an error text.
void showStandardErrorBox(const QString& message);

// The application-wide exception handler; until one is installed, errors get the standard
// error box. Used on the main thread only.
using ApplicationExceptionHandler = std::function<void(QObject* sender, const QString& message)>;
// Returns the handler installed before.
ApplicationExceptionHandler setApplicationExceptionHandler(ApplicationExceptionHandler handler);
// Every error that reaches the message loop comes here: a silent abort is dropped, anything
// else goes to the handler.
void handleApplicationException(QObject* sender, const std::exception_ptr& error);

// The one guarded way to run an operator action (a slot, a timer, a window event, the
// program's start): what it raises goes to the handler above with `sender` as its window,
// and a handler that fails itself is passed over. Returns false when the action raised.
bool runGuarded(QObject* sender, const std::function<void()>& action);

// A slot for connect() that runs `body` guarded, with `sender` as its window: Qt must never
// see an exception. The signal's arguments are ignored.
template <class Body>
auto guardedSlot(QObject* sender, Body body)
{
    return [sender, body](auto&&...) { runGuarded(sender, body); };
}

// A slot or a control's event handler (mouse, paint) run guarded with the arguments it
// takes; Qt leaves out the signal's others.
template <class Handler>
auto guardedHandler(QObject* sender, Handler handler)
{
    return [sender, handler](auto&&... args) -> void
               requires std::invocable<const Handler&, decltype(args)...>
    {
        runGuarded(sender, [&] { handler(args...); });
    };
}

// The capture program's application object: an event whose handler raised all the same is
// delivered guarded, so that the program goes on.
class VimagoApplication : public QApplication {
    Q_OBJECT
public:
    VimagoApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace vimago
