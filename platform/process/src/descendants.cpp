#include "platform/process/descendants.hpp"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <thread>
#include <unordered_map>
#include <vector>

#include "child_state.hpp"
#include "known_children.hpp"
#include "platform/process/self.hpp"
#include "process_table.hpp"

namespace platform::process {

namespace {

using Members = std::map<pid_t, detail::StoppedMember>;

bool independent(pid_t pid) {
    return detail::environment_holds(pid, detail::kIndependentVariable, detail::kIndependentValue);
}

// Stops every descendant not stopped yet (and not independent), rescanning until a scan finds nobody new:
// a stopped process can neither start children nor end, so nothing slips away while the tree is collected.
// The new ones join `stopped`; true when there were any.
bool stop_descendants(Members& stopped) {
    const pid_t self = ::getpid();
    bool any = false;
    // Enough for a tree whose members were all in the middle of starting children.
    constexpr int max_rounds = 16;
    for (int round = 0; round < max_rounds; ++round) {
        std::unordered_map<pid_t, std::vector<pid_t>> children;
        for (const detail::ProcessInfo& info : detail::list_processes())
            if (info.pid != self) children[info.parent].push_back(info.pid);
        bool found_new = false;
        // A process whose parent ended since the listing has moved (to this program, the nearest
        // subreaper): the listing showed it under its old parent, so another listing finds it.
        bool moved = false;
        std::vector<pid_t> queue{self};
        while (!queue.empty()) {
            const pid_t parent = queue.back();
            queue.pop_back();
            for (pid_t pid : children[parent]) {
                if (stopped.count(pid) != 0) {
                    queue.push_back(pid);
                    continue;
                }
                FileDescriptor pidfd = detail::open_pidfd(pid);
                // Read again once the pidfd pins the process: an id that changed hands meanwhile is skipped.
                const auto info = detail::read_process(pid);
                if (!info || info->ended || independent(pid))
                    continue;
                if (info->parent != parent) {
                    moved = true;
                    continue;
                }
                detail::send_signal(pidfd, pid, SIGSTOP);
                stopped.emplace(pid, detail::StoppedMember{std::move(pidfd), parent});
                found_new = true;
                queue.push_back(pid);
            }
        }
        any = any || found_new;
        if (!found_new && !moved)
            break;
    }
    return any;
}

// Orphans that came back to the program are collected like any other once they end.
void adopt_own(const Members& members) {
    const pid_t self = ::getpid();
    for (const auto& [pid, member] : members)
        if (member.parent == self)
            detail::adopt_orphan(pid);
}

bool all_ended(const Members& members) {
    return std::all_of(members.begin(), members.end(),
                       [](const auto& entry) { return detail::has_ended(entry.second.pidfd, entry.first); });
}

// The members of `members` as known ones for stop_descendants: walked through, not stopped again.
Members walked_through(const Members& members) {
    Members known;
    for (const auto& [pid, member] : members)
        known.emplace(pid, detail::StoppedMember{FileDescriptor(), member.parent});
    return known;
}

// Asks the descendants not asked yet to end, then lets them go on; false when there were none.
bool ask_the_rest(Members& asked) {
    Members all = walked_through(asked);
    if (!stop_descendants(all))
        return false;
    Members fresh;
    for (auto& [pid, member] : all)
        if (asked.count(pid) == 0)
            fresh.emplace(pid, std::move(member));
    for (auto& [pid, member] : fresh)
        detail::send_signal(member.pidfd, pid, SIGTERM);
    for (auto& [pid, member] : fresh)
        detail::send_signal(member.pidfd, pid, SIGCONT);
    adopt_own(fresh);
    asked.merge(fresh);
    return true;
}

}  // namespace

void end_every_descendant(std::chrono::milliseconds grace, std::chrono::milliseconds poll) {
    using Clock = std::chrono::steady_clock;
    Members asked;
    if (!ask_the_rest(asked))
        return;
    const auto deadline = Clock::now() + grace;
    while (Clock::now() < deadline) {
        std::this_thread::sleep_for(std::min<Clock::duration>(poll, deadline - Clock::now()));
        // Once all that was asked has gone, a last look finds what was started meanwhile.
        if (all_ended(asked) && !ask_the_rest(asked)) {
            collect_orphans();
            return;
        }
    }
    // What is left is held still again, with what it started meanwhile, and killed.
    Members left;
    for (auto& [pid, member] : asked)
        if (!detail::has_ended(member.pidfd, pid)) {
            detail::send_signal(member.pidfd, pid, SIGSTOP);
            left.emplace(pid, std::move(member));
        }
    Members walked = walked_through(left);
    stop_descendants(walked);
    for (auto& [pid, member] : walked)
        if (left.count(pid) == 0)
            left.emplace(pid, std::move(member));
    for (auto& [pid, member] : left)
        detail::send_signal(member.pidfd, pid, SIGKILL);
    adopt_own(left);
    collect_orphans();
}

}  // namespace platform::process
