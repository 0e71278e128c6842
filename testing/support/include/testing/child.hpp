#pragma once
// Runs a program to its end for a test: its standard input fed from a text, its two output streams captured.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

struct ChildResult {
    int exit_status = -1;  // -1 when it did not exit normally
    std::string out;
    std::string err;
    long peak_kib = 0;  // the child's peak resident size
};

enum class ChildOutput {
    Captured,
    // The reading end of the child's standard output is closed before it starts writing, as a client
    // that has gone away would leave it; `out` stays empty.
    ClosedByReader,
};

// argv[0] is the program's path. The child inherits the environment of the test process, and starts
// with SIGPIPE at its default action whatever the test process does with it.
ChildResult run_child(const std::vector<std::string>& argv, const std::string& input = {},
                      ChildOutput output = ChildOutput::Captured);

// A size in KiB from the test process's /proc status ("VmRSS:", "VmHWM:"); 0 when it cannot be read.
long status_kib(const std::string& field);
// Sets the test process's peak resident size ("VmHWM:") back to what it holds now, so a peak read later
// shows what came after, not what an earlier test of the same process used.
void reset_peak_kib();

// What a sanitizer build keeps of freed memory to catch late uses (its quarantine, 256 MiB by default):
// kept all the same, however little the code measured holds. A bound on peak memory adds it.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr long freed_memory_held_kib = 256 * 1024;
#else
inline constexpr long freed_memory_held_kib = 0;
#endif
// Whether a peak resident size says what the code held. Under the address sanitizer every allocation also
// carries guard bytes and shadow memory, and a stream of many small messages fills the quarantine with those
// too: a bound tighter than that is checked in the plain build only.
inline constexpr bool peak_memory_is_the_codes = freed_memory_held_kib == 0;

// Runs `body` in a forked copy of the test process and hands back what it returned as `out`. `peak_kib` is
// how far the copy's peak resident size rose above what it started with (the test process's pages), so it
// shows what the body took. The copy may map at most `address_limit` bytes (0: no limit; a sanitizer build,
// which maps its shadow memory beforehand, runs without one) and is ended by SIGALRM after `seconds`, so a
// run that would grow or wait without end fails the test instead of taking the machine's memory or hanging
// it (exit_status -1 then, and 3 when `body` throws, as it does when an allocation passes the limit).
ChildResult run_forked(const std::function<std::string()>& body, std::size_t address_limit = 0,
                       unsigned seconds = 60);

// Whether a process of process group `group` is alive, as /proc lists them (zombies do not count).
bool process_group_alive(int group);
// Whether /proc lists the process at all (a zombie is listed).
bool process_listed(int pid);
// The children of the test process that have ended and wait to be collected.
std::vector<int> zombie_children();

}  // namespace testing_support
