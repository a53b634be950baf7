#pragma once
#include <QApplication>
#include <QString>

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

// A slot for connect() that runs `body` and hands what it raises to the handler above, with
// `sender` as its window: Qt must never see an exception. The signal's arguments are ignored.
template <class Body>
auto guardedSlot(QObject* sender, Body body)
{
    return [sender, body](auto&&...) {
        try {
            body();
        } catch (...) {
            handleApplicationException(sender, std::current_exception());
        }
    };
}

// The capture program's application object: an error thrown by any event handler, slot or
// timer of any window is caught where Qt delivered the event and handed to the handler,
// and the program goes on.
class VimagoApplication : public QApplication {
    Q_OBJECT
public:
    VimagoApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace vimago
