#include "spawner.hpp"

#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/process/self.hpp"

#ifndef SYS_close_range
#define SYS_close_range 436
#endif

namespace platform::process::detail {

namespace {

// The child shares the program's memory until its program runs (CLONE_VM | CLONE_VFORK, as the C
// library's own posix_spawn does): it changes nothing but its own stack and `error`, and calls the system
// directly, since no library code (nor a sanitizer's hook) may run in it.
struct Job {
    const SpawnPlan* plan = nullptr;
    pid_t parent = 0;
    int error = 0;  // the failed step's errno, set by the child
};

// The kernel's sigaction record, all zero: SIG_DFL, no flags, no mask.
struct KernelSigaction {
    unsigned long words[4] = {};
};

#if defined(__clang__) || defined(__GNUC__)
#define VANTOREL_NO_SANITIZE __attribute__((no_sanitize("address", "undefined")))
#else
#define VANTOREL_NO_SANITIZE
#endif

[[noreturn]] VANTOREL_NO_SANITIZE void fail(Job& job) {
    job.error = errno != 0 ? errno : ECHILD;
    ::syscall(SYS_exit, 127);
    __builtin_unreachable();
}

VANTOREL_NO_SANITIZE int run_child(void* argument) {
    Job& job = *static_cast<Job*>(argument);
    const SpawnPlan& plan = *job.plan;
    // Every signal was blocked before the start; each goes back to its default before any is let through.
    const KernelSigaction default_action;
    for (int signal = 1; signal < _NSIG; ++signal)
        if (signal != SIGKILL && signal != SIGSTOP)
            ::syscall(SYS_rt_sigaction, signal, &default_action, nullptr, _NSIG / 8);
    if (plan.group == SpawnPlan::Group::NewSession) {
        if (::syscall(SYS_setsid) < 0) fail(job);
    } else if (plan.group == SpawnPlan::Group::Own) {
        if (::syscall(SYS_setpgid, 0, 0) != 0) fail(job);
    }
    for (int target = 0; target < 3; ++target) {
        const SpawnPlan::Stream& stream = plan.streams[target];
        if (stream.kind == SpawnPlan::Stream::Kind::Open) {
            // Opened after the new session, a terminal becomes the child's controlling terminal.
            const long opened = ::syscall(SYS_openat, AT_FDCWD, stream.path, stream.flags, 0);
            if (opened < 0) fail(job);
            if (opened != target) {
                if (::syscall(SYS_dup3, opened, target, 0) < 0) fail(job);
                ::syscall(SYS_close, opened);
            }
        } else if (stream.kind == SpawnPlan::Stream::Kind::Duplicate && stream.from != target) {
            if (::syscall(SYS_dup3, stream.from, target, 0) < 0) fail(job);
        }
    }
    // Only the standard streams go on: a descriptor a library opened without close-on-exec would keep a
    // socket, a pipe's end or a file open for as long as the child lives.
    if (::syscall(SYS_close_range, 3, ~0U, 0) != 0)
        for (long descriptor = 3; descriptor < 65536; ++descriptor) ::syscall(SYS_close, descriptor);
    if (plan.directory != nullptr && ::syscall(SYS_chdir, plan.directory) != 0) fail(job);
    if (plan.dies_with_program) {
        if (::syscall(SYS_prctl, PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0) != 0) fail(job);
        // The program may have ended between the start and the request: then nobody sends the signal.
        if (::syscall(SYS_getppid) != job.parent) {
            errno = ESRCH;
            fail(job);
        }
    }
    const unsigned long no_signals = 0;
    ::syscall(SYS_rt_sigprocmask, SIG_SETMASK, &no_signals, nullptr, sizeof no_signals);
    ::syscall(SYS_execve, plan.executable, plan.argv, plan.envp);
    fail(job);
}

class Spawner {
  public:
    Spawner() {
        std::thread([this] { run(); }).detach();
    }

    Outcome<pid_t> spawn(const SpawnPlan& plan) {
        Request request{&plan};
        std::unique_lock lock(mutex_);
        queue_.push_back(&request);
        wake_.notify_all();
        done_.wait(lock, [&] { return request.finished; });
        if (request.error != 0) return system_error(request.error);
        return request.pid;
    }

  private:
    struct Request {
        const SpawnPlan* plan;
        bool finished = false;
        int error = 0;
        pid_t pid = 0;
    };

    void run() {
        name_current_thread("spawner");
        // Blocked here for good, so that no handler of the program's can run in a child before its
        // signals are back at their defaults; the child clears the mask once they are.
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, nullptr);
        // The children's stack while they run before their programs, one at a time.
        constexpr std::size_t stack_size = 256 * 1024;
        void* stack = ::mmap(nullptr, stack_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
        for (;;) {
            Request* request = nullptr;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return !queue_.empty(); });
                request = queue_.front();
                queue_.pop_front();
            }
            start(*request, stack == MAP_FAILED ? nullptr : static_cast<char*>(stack) + stack_size);
            {
                std::lock_guard lock(mutex_);
                request->finished = true;
            }
            done_.notify_all();
        }
    }

    static void start(Request& request, char* stack_top) {
        if (stack_top == nullptr) {
            request.error = ENOMEM;
            return;
        }
        Job job;
        job.plan = request.plan;
        job.parent = ::getpid();
        const int pid = ::clone(run_child, stack_top, CLONE_VM | CLONE_VFORK | SIGCHLD, &job);
        if (pid < 0) {
            request.error = errno;
            return;
        }
        if (job.error != 0) {
            // The child never reached its program: it is collected here, its id never handed out.
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            request.error = job.error;
            return;
        }
        request.pid = pid;
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<Request*> queue_;
};

Spawner& spawner() {
    // Never destroyed: its thread runs until the program ends.
    static Spawner* instance = new Spawner;
    return *instance;
}

}  // namespace

Outcome<pid_t> spawn_process(const SpawnPlan& plan) { return spawner().spawn(plan); }

}  // namespace platform::process::detail
