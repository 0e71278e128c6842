/*
 * Starts child processes for tests, collects their output over pipes, and reads process facts from
 * /proc. One path spawns a program and polls its three streams; the other forks the test process
 * and gets a single text back through one pipe. Both drain their pipes to the end before they wait
 * for the child, since a child blocked on a full pipe would never exit. The forked copy measures
 * its own memory with the same /proc status reader that tests can call. The process queries at the
 * end share one parser of /proc stat lines and take a fresh reading at each call.
 */
#include "testing/child.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

extern char** environ;

namespace testing_support {

long status_kib(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    // A line such as "VmRSS:    1234 kB" gives 1234: atol skips the blanks after the field name
    // and stops at the unit.
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + field.size());
    return 0;
}

void reset_peak_kib() {
    // "5" resets the peak resident size of the process that writes it (proc(5), clear_refs).
    std::ofstream("/proc/self/clear_refs") << "5";
}

namespace {

// Waits for the child's end and records its exit status and peak resident size.
void wait_for(pid_t pid, ChildResult& result) {
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    // WEXITSTATUS has a meaning only after a normal exit, so a child ended by a signal gives -1.
    // Linux reports ru_maxrss in KiB already.
    result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.peak_kib = usage.ru_maxrss;
}

}  // namespace

ChildResult run_child(const std::vector<std::string>& argv, const std::string& input, ChildOutput output) {
    ChildResult result;
    int in_pipe[2], out_pipe[2], err_pipe[2];
    // Close-on-exec keeps the raw pipe ends out of the child, while the dup2 copies at 0, 1 and 2
    // stay open. A child holding the writing end of its own input would never see that input end.
    if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
    // The pointers lead into argv's strings, and argv must hold at least the program's path.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // This process ignores SIGPIPE (below); an ignored signal would stay ignored in the child.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argv[0].c_str(), &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(in_pipe[0]);
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    if (spawned != 0) {
        ::close(in_pipe[1]);
        ::close(out_pipe[0]);
        ::close(err_pipe[0]);
        return result;
    }
    // The child's ends are closed on this side by now, so a read returns 0 once the last process
    // holding the other end lets go of it.
    bool out_open = true, err_open = true;
    if (output == ChildOutput::ClosedByReader) {
        ::close(out_pipe[0]);
        // -1 keeps the cleanup after the loop from closing the descriptor a second time.
        out_pipe[0] = -1;
        out_open = false;
    }
    // Feed and drain at once, so neither side blocks on a full pipe.
    std::size_t fed = 0;
    // With no input the pipe is closed at once, so the child reads end of file. Otherwise it is
    // made non-blocking: POLLOUT promises some room, not room for the whole rest, and a blocked
    // write would stop the draining.
    int in_fd = in_pipe[1];
    if (input.empty()) {
        ::close(in_fd);
        in_fd = -1;
    } else {
        ::fcntl(in_fd, F_SETFL, O_NONBLOCK);
    }
    // A child may exit without reading its input; the write then fails with EPIPE instead of
    // killing the test process.
    signal(SIGPIPE, SIG_IGN);
    while (out_open || err_open || in_fd >= 0) {
        pollfd fds[3];
        int count = 0;
        if (out_open) fds[count++] = {out_pipe[0], POLLIN, 0};
        if (err_open) fds[count++] = {err_pipe[0], POLLIN, 0};
        if (in_fd >= 0) fds[count++] = {in_fd, POLLOUT, 0};
        if (::poll(fds, static_cast<nfds_t>(count), -1) < 0 && errno != EINTR) break;
        char buffer[65536];
        for (int i = 0; i < count; ++i) {
            // Hang-ups and errors count too, not just POLLIN and POLLOUT: the read or write that
            // follows reports the end.
            if (fds[i].revents == 0) continue;
            if (fds[i].fd == in_fd) {
                // Of 100000 bytes, a first write that takes 65536 leaves 34464 to offer at the
                // next pass.
                ssize_t n = ::write(in_fd, input.data() + fed, input.size() - fed);
                if (n > 0) fed += static_cast<std::size_t>(n);
                // The child no longer takes input, so the rest counts as fed and the pipe is
                // closed below.
                if (n < 0 && errno != EAGAIN) fed = input.size();
                if (fed >= input.size()) {
                    ::close(in_fd);
                    in_fd = -1;
                }
                continue;
            }
            ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                (fds[i].fd == out_pipe[0] ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                if (fds[i].fd == out_pipe[0]) out_open = false;
                else err_open = false;
            }
        }
    }
    if (in_fd >= 0) ::close(in_fd);
    if (out_pipe[0] >= 0) ::close(out_pipe[0]);
    ::close(err_pipe[0]);
    wait_for(pid, result);
    return result;
}

ChildResult run_forked(const std::function<std::string()>& body, std::size_t address_limit, unsigned seconds) {
    ChildResult result;
    int out_pipe[2];
    if (pipe2(out_pipe, O_CLOEXEC) != 0) return result;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(out_pipe[0]);
        ::close(out_pipe[1]);
        return result;
    }
    if (pid == 0) {
        ::close(out_pipe[0]);
        // The address limit also counts the mappings inherited from the test process, not just
        // what the body adds.
        if (address_limit > 0 && freed_memory_held_kib == 0) {
            const rlimit limit{address_limit, address_limit};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        // A handler or an ignored SIGALRM inherited through the fork would defeat the time limit.
        signal(SIGALRM, SIG_DFL);
        ::alarm(seconds);
        const long start_kib = status_kib("VmRSS:");
        // The copy never returns into the test: an exception ends it (a failed allocation at its limit too).
        std::string text;
        // _exit skips the exit handlers and stdio buffers copied from the test process, which
        // would otherwise run or be flushed twice. Status 3 means the body threw, 2 that its text
        // could not be written.
        try {
            text = body();
        } catch (...) {
            ::_exit(3);
        }
        // What the body took beyond the pages the copy started with, first, on a line of its own.
        text = std::to_string(std::max(0L, status_kib("VmHWM:") - start_kib)) + "\n" + text;
        std::size_t written = 0;
        while (written < text.size()) {
            const ssize_t n = ::write(out_pipe[1], text.data() + written, text.size() - written);
            if (n <= 0) ::_exit(2);
            written += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(out_pipe[1]);
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(out_pipe[0], buffer, sizeof buffer);
        if (n > 0) {
            result.out.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    ::close(out_pipe[0]);
    wait_for(pid, result);
    // "1536\nok" gives a peak of 1536 and the text "ok". A copy that ended before writing leaves
    // no newline, so the peak from wait4 stands and nothing is erased.
    const std::size_t first_line = result.out.find('\n');
    result.peak_kib = first_line == std::string::npos ? result.peak_kib : std::atol(result.out.c_str());
    result.out.erase(0, first_line == std::string::npos ? 0 : first_line + 1);
    return result;
}

namespace {

struct StatLine {
    int pid = 0;
    char state = '?';
    int parent = 0;
    int group = 0;
};

std::optional<StatLine> read_stat(const std::filesystem::path& folder) {
    std::ifstream stat(folder / "stat");
    std::string line;
    if (!std::getline(stat, line)) return std::nullopt;
    // After the command name in parentheses: state, parent, process group.
    const auto close = line.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    StatLine read;
    read.pid = std::atoi(line.c_str());
    std::istringstream rest(line.substr(close + 2));
    rest >> read.state >> read.parent >> read.group;
    return read;
}

std::vector<StatLine> process_table() {
    std::vector<StatLine> table;
    // With the error code, a /proc that cannot be opened gives an empty table instead of an
    // exception.
    std::error_code error;
    // Entries without a readable stat file are skipped, as is a process that ends during the walk.
    // /proc/self leads to one as well, so the calling process can appear more than once.
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error))
        if (auto read = read_stat(entry.path()); read && read->pid > 0) table.push_back(*read);
    return table;
}

}  // namespace

bool process_group_alive(int group) {
    for (const StatLine& line : process_table())
        if (line.group == group && line.state != 'Z') return true;
    return false;
}

bool process_listed(int pid) { return read_stat("/proc/" + std::to_string(pid)).has_value(); }

// Nothing is collected here: the zombies stay listed until someone waits for them.
std::vector<int> zombie_children() {
    std::vector<int> zombies;
    const int self = ::getpid();
    for (const StatLine& line : process_table())
        if (line.parent == self && line.state == 'Z') zombies.push_back(line.pid);
    return zombies;
}

}  // namespace testing_support
