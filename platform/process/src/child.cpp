#include "platform/process/child.hpp"

#include <dirent.h>
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <unordered_set>

#include "child_state.hpp"
#include "known_children.hpp"
#include "process_table.hpp"

namespace platform::process {

namespace detail {

FileDescriptor open_pidfd(pid_t pid) {
#ifdef SYS_pidfd_open
    const long fd = ::syscall(SYS_pidfd_open, pid, 0);
    if (fd >= 0)
        return FileDescriptor(static_cast<int>(fd));
#endif
    return FileDescriptor();
}

void send_signal(const FileDescriptor& pidfd, pid_t pid, int signal) {
#ifdef SYS_pidfd_send_signal
    if (pidfd.is_open()) {
        ::syscall(SYS_pidfd_send_signal, pidfd.get(), signal, nullptr, 0);
        return;
    }
#endif
    ::kill(pid, signal);
}

namespace {

ExitStatus decode_wait_status(int raw) {
    if (WIFSIGNALED(raw))
        return ExitStatus::killed_by(WTERMSIG(raw));
    return ExitStatus::exited(WEXITSTATUS(raw));
}

}  // namespace

Outcome<std::optional<ExitStatus>> ChildState::reap_if_ended_locked() {
    // The reap and the id's removal from the known children are one step for anyone looking for orphans.
    auto known = lock_known_children();
    int raw = 0;
    pid_t result;
    do {
        result = ::waitpid(pid, &raw, WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result == 0)
        return std::optional<ExitStatus>();
    if (result < 0) {
        const int error = errno;
        // ECHILD: something else in the program collected it (SIGCHLD ignored, or a wait for any child).
        // Either way the id is no longer ours to signal.
        if (error == ECHILD) {
            reaped = true;
            forget_known_child(pid);
        }
        return system_error(error);
    }
    reaped = true;
    forget_known_child(pid);
    status = decode_wait_status(raw);
    return status;
}

void ChildState::signal_locked(int signal) {
    send_signal(pidfd, pid, signal);
}

// Whether the pinned process has ended (a zombie counts as ended).
bool has_ended(const FileDescriptor& pidfd, pid_t pid) {
    if (pidfd.is_open()) {
        pollfd watched{pidfd.get(), POLLIN, 0};
        return ::poll(&watched, 1, 0) > 0;
    }
    const auto info = read_process(pid);
    return !info || info->ended;
}

namespace {

// Stops every member of the tree of `root` (its process group and its descendants, but not the root
// itself), rescanning until a scan finds nobody new, and gives them with the pidfds they were stopped
// through. A stopped process can neither start children nor exit and be reaped, so the tree holds still
// while it is collected, and nothing is orphaned (and lost to init) before everything is found.
std::map<pid_t, StoppedMember> stop_tree(pid_t root) {
    std::map<pid_t, StoppedMember> stopped;
    const pid_t self = ::getpid();
    // Enough for a tree whose members were all in the middle of starting children.
    constexpr int max_rounds = 16;
    for (int round = 0; round < max_rounds; ++round) {
        const auto members = tree_members(root, list_processes());
        const std::unordered_set<pid_t> member_set(members.begin(), members.end());
        bool found_new = false;
        for (pid_t member : members) {
            if (member == root || member == self || stopped.count(member) != 0)
                continue;
            FileDescriptor pidfd = open_pidfd(member);
            // Read again once the pidfd pins the process: if the id was reused in between, the new
            // owner is signalled only when it, too, belongs to the tree.
            auto info = read_process(member);
            if (!info || info->ended)
                continue;
            if (info->group != root && member_set.count(info->parent) == 0)
                continue;
            send_signal(pidfd, member, SIGSTOP);
            stopped.emplace(member, StoppedMember{std::move(pidfd), info->parent});
            found_new = true;
        }
        if (!found_new)
            break;
    }
    return stopped;
}

// Kills the stopped members; those that are this program's own children (orphans that came back to it)
// are adopted, since nobody else will collect them.
void kill_stopped(std::map<pid_t, StoppedMember>& stopped) {
    const pid_t self = ::getpid();
    for (auto& [pid, member] : stopped) {
        send_signal(member.pidfd, pid, SIGKILL);
        if (member.parent == self)
            adopt_orphan(pid);
    }
}

bool holds_any_pipe(pid_t pid, const std::vector<ino_t>& pipes) {
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    DIR* entries = ::opendir(folder.c_str());
    if (entries == nullptr)
        return false;
    bool holds = false;
    while (!holds) {
        const dirent* entry = ::readdir(entries);
        if (entry == nullptr)
            break;
        char target[64];
        const ssize_t length =
            ::readlinkat(::dirfd(entries), entry->d_name, target, sizeof target - 1);
        if (length <= 0)
            continue;
        target[length] = '\0';
        unsigned long inode = 0;
        if (std::sscanf(target, "pipe:[%lu]", &inode) != 1)
            continue;
        holds = std::find(pipes.begin(), pipes.end(), static_cast<ino_t>(inode)) != pipes.end();
    }
    ::closedir(entries);
    return holds;
}

// This program's own children, other than the child itself, that belong to what it left behind: in
// its process group, holding one of its pipes, or started with its tree mark. Only orphans are such
// children: every child the program starts leads a group of its own, gets none of another child's pipes
// and a tree mark of its own. Those it started are left out all the same, and the look waits for a start
// under way: until its program runs, a child being started holds every descriptor of this program, the
// pipes of other children among them.
std::vector<pid_t> orphans_of(const ChildState& child) {
    std::vector<pid_t> orphans;
    auto known = lock_known_children();
    for (pid_t pid : children_of_self()) {
        if (pid == child.pid || started_child(pid))
            continue;
        const auto info = read_process(pid);
        if (!info || info->ended)
            continue;
        if (info->group == child.pid || (!child.pipes.empty() && holds_any_pipe(pid, child.pipes)) ||
            (!child.mark.empty() && environment_holds(pid, kTreeMarkVariable, child.mark)))
            orphans.push_back(pid);
    }
    return orphans;
}

}  // namespace

std::map<pid_t, StoppedMember> ChildState::stop_tree_locked() {
    const bool alive = !reaped;
    if (alive) {
        signal_locked(SIGSTOP);
        // The child is not reaped, so its group id is still its own.
        ::kill(-pid, SIGSTOP);
    }
    std::map<pid_t, StoppedMember> stopped = alive ? stop_tree(pid) : std::map<pid_t, StoppedMember>{};
    for (pid_t orphan : orphans_of(*this)) {
        if (stopped.count(orphan) != 0)
            continue;
        FileDescriptor pidfd = open_pidfd(orphan);
        // An orphan is this program's child until it is reaped, so its id cannot change hands meanwhile.
        send_signal(pidfd, orphan, SIGSTOP);
        stopped.merge(stop_tree(orphan));
        stopped.emplace(orphan, StoppedMember{std::move(pidfd), ::getpid()});
    }
    return stopped;
}

void ChildState::end_tree_locked(std::map<pid_t, StoppedMember> more) {
    std::map<pid_t, StoppedMember> stopped = stop_tree_locked();
    // Those found earlier that left every link to the child since (an orphan of an orphan that moved
    // to a session of its own, say) are stopped with what they started.
    for (auto& [member, found] : more) {
        // Without a pidfd the id may have changed hands since it was found.
        if (stopped.count(member) != 0 || !found.pidfd.is_open() || has_ended(found.pidfd, member))
            continue;
        send_signal(found.pidfd, member, SIGSTOP);
        stopped.merge(stop_tree(member));
        stopped.emplace(member, std::move(found));
    }
    if (!reaped)
        ::kill(-pid, SIGKILL);
    kill_stopped(stopped);
    if (!reaped)
        signal_locked(SIGKILL);
}

}  // namespace detail

Child::Child(std::shared_ptr<detail::ChildState> state, std::optional<WritePipe> in,
             std::optional<ReadPipe> out, std::optional<ReadPipe> err)
    : state_(std::move(state)), stdin_(std::move(in)), stdout_(std::move(out)), stderr_(std::move(err)) {
    for (int fd : {stdin_ ? stdin_->native_handle() : -1, stdout_ ? stdout_->native_handle() : -1,
                   stderr_ ? stderr_->native_handle() : -1}) {
        struct stat facts {};
        if (fd >= 0 && ::fstat(fd, &facts) == 0 && S_ISFIFO(facts.st_mode))
            state_->pipes.push_back(facts.st_ino);
    }
}

Child::Child(Child&& other) noexcept
    : state_(std::move(other.state_)),
      stdin_(std::exchange(other.stdin_, std::nullopt)),
      stdout_(std::exchange(other.stdout_, std::nullopt)),
      stderr_(std::exchange(other.stderr_, std::nullopt)) {}

Child& Child::operator=(Child&& other) noexcept {
    if (this != &other) {
        Child dropped(std::move(*this));
        state_ = std::move(other.state_);
        stdin_ = std::exchange(other.stdin_, std::nullopt);
        stdout_ = std::exchange(other.stdout_, std::nullopt);
        stderr_ = std::exchange(other.stderr_, std::nullopt);
    }
    return *this;
}

Child::~Child() {
    stdin_.reset();
    stdout_.reset();
    stderr_.reset();
    if (!state_)
        return;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->reaped)
            return;
        auto ended = state_->reap_if_ended_locked();
        if (!ended.ok() || ended->has_value())
            return;
    }
    detail::hand_to_reaper(std::move(state_));
}

int Child::id() const {
    return state_->pid;
}

std::optional<WritePipe> Child::take_stdin() {
    return std::exchange(stdin_, std::nullopt);
}
std::optional<ReadPipe> Child::take_stdout() {
    return std::exchange(stdout_, std::nullopt);
}
std::optional<ReadPipe> Child::take_stderr() {
    return std::exchange(stderr_, std::nullopt);
}

Outcome<std::optional<ExitStatus>> Child::try_wait() {
    std::lock_guard lock(state_->mutex);
    if (state_->reaped) {
        if (state_->status)
            return state_->status;
        return system_error(ECHILD);
    }
    return state_->reap_if_ended_locked();
}

namespace {

// Blocks until the child may have ended or `limit` has passed (a negative limit waits without end).
void wait_until_ready(const detail::ChildState& state, std::chrono::milliseconds limit) {
    if (state.pidfd.is_open()) {
        pollfd watched{state.pidfd.get(), POLLIN, 0};
        const int timeout =
            limit.count() < 0 ? -1 : static_cast<int>(std::min<long long>(limit.count(), 1 << 30));
        ::poll(&watched, 1, timeout);
        return;
    }
    constexpr std::chrono::milliseconds step(10);
    std::this_thread::sleep_for(limit.count() < 0 ? step : std::min(step, limit));
}

}  // namespace

Outcome<std::optional<ExitStatus>> Child::wait_for(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        auto ended = try_wait();
        if (!ended.ok() || ended->has_value())
            return ended;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::optional<ExitStatus>();
        // Rounded down, the last pass would spin for the final fraction of a millisecond.
        wait_until_ready(*state_, std::max(left, std::chrono::milliseconds(1)));
    }
}

Outcome<ExitStatus> Child::wait() {
    for (;;) {
        auto ended = try_wait();
        if (!ended.ok())
            return ended.error();
        if (ended->has_value())
            return **ended;
        wait_until_ready(*state_, std::chrono::milliseconds(-1));
    }
}

Outcome<ExitStatus> Child::wait_ending_leftovers() {
    for (;;) {
        {
            std::lock_guard lock(state_->mutex);
            if (state_->reaped) {
                state_->end_tree_locked();
                if (state_->status)
                    return *state_->status;
                return system_error(ECHILD);
            }
            // Looks without collecting: the ended child keeps its ids while what it left is ended.
            siginfo_t info{};
            int result;
            do {
                result = ::waitid(P_PID, static_cast<id_t>(state_->pid), &info, WEXITED | WNOHANG | WNOWAIT);
            } while (result < 0 && errno == EINTR);
            if (result < 0) {
                // Collected elsewhere (ECHILD) or not to be waited for: the reap says which.
                auto ended = state_->reap_if_ended_locked();
                return ended.ok() ? system_error(ECHILD) : ended.error();
            }
            if (info.si_pid != 0) {
                state_->end_tree_locked();
                auto ended = state_->reap_if_ended_locked();
                if (!ended.ok())
                    return ended.error();
                if (ended->has_value())
                    return **ended;
            }
        }
        wait_until_ready(*state_, std::chrono::milliseconds(-1));
    }
}

void Child::collect_when_ended() {
    detail::hand_to_reaper(state_);
}

void Child::kill() {
    std::lock_guard lock(state_->mutex);
    if (state_->reaped)
        return;
    state_->signal_locked(SIGKILL);
}

void Child::hang_up() {
    std::lock_guard lock(state_->mutex);
    if (state_->reaped)
        return;
    state_->signal_locked(SIGHUP);
}

void Child::kill_tree() {
    // Holding the lock keeps the child unreaped, so its id (and its group id) stays its own throughout.
    std::lock_guard lock(state_->mutex);
    state_->end_tree_locked();
}

namespace {

// Asks the members of `stopped` not asked yet to end, then lets the whole stopped tree go on, so that
// each may run its cleanup; the asked ones join `asked`.
void ask_to_end(std::map<pid_t, detail::StoppedMember> stopped, std::map<pid_t, detail::StoppedMember>& asked) {
    const pid_t self = ::getpid();
    for (auto& [pid, member] : stopped)
        if (asked.count(pid) == 0)
            detail::send_signal(member.pidfd, pid, SIGTERM);
    for (auto& [pid, member] : stopped) {
        detail::send_signal(member.pidfd, pid, SIGCONT);
        // An orphan that ends of it is collected like any other.
        if (member.parent == self)
            detail::adopt_orphan(pid);
        asked.insert_or_assign(pid, std::move(member));
    }
}

}  // namespace

void Child::end_tree(std::chrono::milliseconds grace, std::chrono::milliseconds poll) {
    using Clock = std::chrono::steady_clock;
    std::map<pid_t, detail::StoppedMember> asked;
    bool child_asked = false;
    // Asks, with the tree held still, everything of it not asked yet; true when nothing was left to ask.
    const auto ask_the_rest = [&] {
        // Holding the lock keeps the child unreaped, so its id and its group id stay its own meanwhile.
        std::lock_guard lock(state_->mutex);
        std::map<pid_t, detail::StoppedMember> stopped = state_->stop_tree_locked();
        const bool child_alive = !state_->reaped && !detail::has_ended(state_->pidfd, state_->pid);
        std::erase_if(stopped, [&](const auto& entry) { return detail::has_ended(entry.second.pidfd, entry.first); });
        const bool nothing_left = stopped.empty() && !child_alive;
        if (!state_->reaped && !child_asked) {
            ::kill(-state_->pid, SIGTERM);
            state_->signal_locked(SIGTERM);
            child_asked = true;
        }
        ask_to_end(std::move(stopped), asked);
        if (!state_->reaped) {
            ::kill(-state_->pid, SIGCONT);
            state_->signal_locked(SIGCONT);
        }
        return nothing_left;
    };
    const auto all_asked_ended = [&] {
        {
            std::lock_guard lock(state_->mutex);
            if (!state_->reaped && !detail::has_ended(state_->pidfd, state_->pid))
                return false;
        }
        return std::all_of(asked.begin(), asked.end(),
                           [](const auto& entry) { return detail::has_ended(entry.second.pidfd, entry.first); });
    };

    if (ask_the_rest())
        return;
    const auto deadline = Clock::now() + grace;
    while (Clock::now() < deadline) {
        std::this_thread::sleep_for(std::min<Clock::duration>(poll, deadline - Clock::now()));
        // Once all that was asked has gone, a last look finds what was started meanwhile.
        if (all_asked_ended() && ask_the_rest())
            return;
    }
    std::lock_guard lock(state_->mutex);
    state_->end_tree_locked(std::move(asked));
}

}  // namespace platform::process
