#pragma once
// The process-wide crash hook: an exception that leaves any thread, or a fatal signal (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGABRT), leaves one crash record before the usual report and exit take their course.

#include <filesystem>
#include <string_view>

namespace vantorel::account {

// Called once at start-up, before any window exists (later calls change nothing). Fixes the crash file's
// path, then installs a terminate handler that records the uncaught exception (message: `what()` of a
// std::exception, else "panic"; location: the exception's type name) and hands over to the handler that was
// there before, and the fatal-signal handlers (message and location: the signal's name), which hand over to
// the previous handler or the default action. The abort that follows a recorded exception adds no record.
void install_panic_hook();

// The hook's record: the message, and as stack the location, "\n" and the backtrace text, under the fixed
// kind and name texts.
void report_panic(const std::filesystem::path& file, std::string_view message, std::string_view location,
                  std::string_view backtrace);

}  // namespace vantorel::account
