#pragma once
// The last words of a process that dies of a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT,
// SIGTRAP, SIGSYS): one line appended to a file, written from the signal handler with async-signal-safe
// calls only; then every descendant of the program is killed (kill_every_descendant_now), and the signal
// goes on to the handler that was there before (or to the default action), so the usual report and exit
// still happen.

#include <filesystem>
#include <string>

namespace platform::process {

// The line is a JSON object with two string values the handler fills in: the signal's name ("SIGSEGV") as
// the message, and the signal's name, a line break and the return addresses of the failing thread's stack in
// hex, one per line, as the stack. The rest of the line is given as three fixed pieces of JSON text.
struct CrashLineTemplate {
    std::string before_message;  // up to and with the quote that opens the message string
    std::string between;         // from the quote that closes the message to the one that opens the stack
    std::string after_stack;     // from the quote that closes the stack to the end of the line, without "\n"
};

// Installs the handlers once per process (later calls change nothing). Everything the handler needs is
// prepared here: the file's path and its folders, the fixed text, and the stack walker's first-call loading.
// The folders of the file are created by the handler when missing; any error while writing is ignored.
void install_crash_signal_record(const std::filesystem::path& file, const CrashLineTemplate& line);

// One crash leaves one record: whoever records a crash first claims it (true), and every later claim in the
// process is refused (false), so the abort that ends an already-recorded failure adds no second line.
bool claim_crash_record();

// The calling thread's stack, one frame per line as the system's stack walker renders it (module, symbol
// when known, return address), without a trailing line break; `skip` innermost frames besides this
// function's own are left out. Not for signal handlers: it allocates.
std::string stack_trace_text(int skip = 0);

}  // namespace platform::process
