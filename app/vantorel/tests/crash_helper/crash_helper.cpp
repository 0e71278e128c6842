// Fails on purpose for the crash-hook tests. The first argument picks the failure: "throw" lets a
// std::runtime_error leave a thread, "thrown-int" lets an int leave it, "segv", "trap" and "sys" raise SIGSEGV,
// SIGTRAP and SIGSYS. With a second argument "plain" the hook is not installed, which shows the program's
// usual report and exit status. "segv-leaving FOLDER" (and "trap-leaving", "sys-leaving", "kill-leaving")
// first start, as the program would, a command that keeps a helper of its own and one that left it through
// a double fork and a new session (their ids in FOLDER/child.pid, FOLDER/helper.pid, FOLDER/double-fork.pid),
// then raise SIGSEGV (SIGTRAP, SIGSYS, SIGKILL).

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "account/panic_hook.hpp"
#include "platform/process/command.hpp"
#include "platform/process/self.hpp"

namespace {

// Starts the command and waits until every helper has written its id.
void leave_processes(const std::filesystem::path& folder) {
    platform::process::become_child_subreaper();
    platform::process::Command command("/bin/sh");
    command.arg("-c")
        .arg(R"(sleep 91 >/dev/null 2>&1 & echo $! > helper.tmp; mv helper.tmp helper.pid
python3 -c '
import os, time
if os.fork() == 0:
    os.setsid()
    if os.fork() == 0:
        open("double-fork.tmp", "w").write(str(os.getpid()))
        os.rename("double-fork.tmp", "double-fork.pid")
        time.sleep(92)
    os._exit(0)
os.wait()
' >/dev/null 2>&1
echo $$ > child.tmp; mv child.tmp child.pid; exec sleep 93)")
        .working_dir(folder);
    auto child = command.spawn();
    if (!child.ok()) std::_Exit(4);
    // Kept: its end is the program's end.
    new platform::process::Child(std::move(*child));
    for (const char* name : {"child.pid", "helper.pid", "double-fork.pid"})
        while (!std::filesystem::exists(folder / name)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

int signal_named(std::string_view name) {
    if (name == "segv") return SIGSEGV;
    if (name == "trap") return SIGTRAP;
    if (name == "sys") return SIGSYS;
    if (name == "kill") return SIGKILL;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string_view failure = argv[1];
    const bool plain = argc > 2 && std::string_view(argv[2]) == "plain";
    if (!plain) vantorel::account::install_panic_hook();
    if (failure == "throw") {
        std::thread([] { throw std::runtime_error("worker gave up: 설정 없음"); }).join();
    } else if (failure == "thrown-int") {
        std::thread([] { throw 42; }).join();
    } else if (const int raised = signal_named(failure); raised != 0) {
        std::raise(raised);
    } else if (failure.ends_with("-leaving") && argc > 2) {
        const int leaving = signal_named(failure.substr(0, failure.size() - std::string_view("-leaving").size()));
        if (leaving == 0) return 2;
        leave_processes(argv[2]);
        std::raise(leaving);
    }
    return 3;
}
