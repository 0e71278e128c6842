#pragma once
// The signals that ask the program to end: SIGHUP (the terminal it was started from closed, a logout),
// SIGINT, SIGTERM and SIGQUIT, and every other signal whose default action would end the process on the
// spot (SIGUSR1, SIGUSR2, SIGXCPU, SIGPWR, the real-time signals, …; not SIGPIPE or SIGXFSZ) while it is
// still at that default when the handlers are installed. The crash signals are not among them (see
// crash_signals.hpp in platform/process). Each back end's loop takes them one by one and hands them to
// `dispatch_terminate`, so every one of them reaches the same saving quit. The handler only notes the
// request and writes to a pipe; a watcher thread turns that into the back end's wake-up.

#include <functional>

namespace platform::ui::detail {

// Installs the handlers (once per process) and makes `wake` the way a request wakes the loop from now on;
// `wake` is called on the watcher thread.
void watch_end_signals(std::function<void()> wake);

// Whether an end was asked for since the last call; takes the request.
bool take_end_request();

}  // namespace platform::ui::detail
