#include "end_signals.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::ui::detail {

namespace {

volatile std::sig_atomic_t end_asked = 0;
int signal_pipe[2] = {-1, -1};

void on_end_signal(int) {
    const int saved = errno;
    end_asked = 1;
    if (signal_pipe[1] >= 0) {
        const char byte = 's';
        [[maybe_unused]] auto written = ::write(signal_pipe[1], &byte, 1);
    }
    errno = saved;
}

struct Watcher {
    std::mutex mutex;
    std::function<void()> wake;
};

Watcher& watcher() {
    // Never destroyed: the watcher thread may still run while static objects are torn down at exit.
    static Watcher* instance = new Watcher;
    return *instance;
}

void install_once() {
    if (::pipe2(signal_pipe, O_CLOEXEC) != 0) signal_pipe[0] = signal_pipe[1] = -1;
    if (signal_pipe[0] >= 0) {
        std::thread([] {
            char buffer[64];
            for (;;) {
                const ssize_t got = ::read(signal_pipe[0], buffer, sizeof buffer);
                if (got < 0 && errno == EINTR) continue;
                if (got <= 0) return;
                std::function<void()> wake;
                {
                    std::lock_guard lock(watcher().mutex);
                    wake = watcher().wake;
                }
                if (wake) wake();
            }
        }).detach();
    }
    struct sigaction action {};
    action.sa_handler = on_end_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGHUP, SIGINT, SIGTERM, SIGQUIT}) ::sigaction(signal, &action, nullptr);
    // Every other signal whose default is the end of the process takes the same way, unless something has
    // made it its own already (a library's timer on SIGALRM or SIGPROF, a start that ignores one). SIGPIPE
    // and SIGXFSZ are left out: they come from one of the program's own writes, whose failure is that
    // write's error (the program ignores both from its first step on), never a request to end.
    std::vector<int> others = {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO, SIGXCPU};
#ifdef SIGPWR
    others.push_back(SIGPWR);
#endif
#ifdef SIGSTKFLT
    others.push_back(SIGSTKFLT);
#endif
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) others.push_back(signal);
    for (int signal : others) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0) continue;
        const bool default_action = (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL;
        if (default_action) ::sigaction(signal, &action, nullptr);
    }
}

}  // namespace

void watch_end_signals(std::function<void()> wake) {
    static std::once_flag installed;
    {
        std::lock_guard lock(watcher().mutex);
        watcher().wake = std::move(wake);
    }
    std::call_once(installed, install_once);
}

bool take_end_request() {
    if (end_asked == 0) return false;
    end_asked = 0;
    return true;
}

}  // namespace platform::ui::detail
