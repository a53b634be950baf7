#pragma once
// A long library call (a picture's download) made without freezing the window: it runs on a
// thread of its own while the calling thread's event loop keeps turning, so that timers (the
// component's event dispatch with the download's progress) and painting go on.
#include <functional>

namespace vimago {

// Runs `call` and returns when it has ended, rethrowing what it threw. On the application's
// main thread the call runs on another thread and the event loop turns meanwhile, without user
// input (a click cannot start a second shot or end the session under the call); on any other
// thread, or without an application, it runs right here.
void callWhileEventsTurn(const std::function<void()>& call);

}  // namespace vimago
