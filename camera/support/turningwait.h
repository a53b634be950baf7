#pragma once
// A long library call (a picture's download) made without freezing the window: it runs on a
// thread of its own while the calling thread's event loop keeps turning, so that timers (the
// component's event dispatch with the download's progress) and painting go on.
#include <functional>

class QObject;

namespace vimago {

// Runs `call` and returns when it has ended, rethrowing what it threw. On the application's
// main thread the call runs on another thread and the event loop turns meanwhile; the
// operator's keys, clicks and window closing made meanwhile are dropped, not kept for later,
// so that none of them lands on what the window shows once the call is over. On any other
// thread, or without an application, it runs right here.
void callWhileEventsTurn(const std::function<void()>& call);

// True while a call of callWhileEventsTurn runs on the main thread.
bool callTurning();

// Runs `step` now when no call turns; otherwise from the event loop once the outermost one
// has ended and its caller has returned, unless `context` is gone by then. For what must not
// happen under a running call, as closing the camera's session.
void afterTurningCall(QObject* context, std::function<void()> step);

}  // namespace vimago
