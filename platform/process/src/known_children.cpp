#include "known_children.hpp"

#include <atomic>
#include <memory>
#include <unordered_set>
#include <vector>

#include "child_state.hpp"
#include "platform/process/self.hpp"
#include "process_table.hpp"

namespace platform::process {

namespace detail {

namespace {

struct KnownChildren {
    std::mutex mutex;
    std::unordered_set<pid_t> ids;
    // Those of `ids` the program started itself (the others are orphans it adopted).
    std::unordered_set<pid_t> started;
};

KnownChildren& known() {
    // Never destroyed: the reaper thread may still use it while static objects are torn down at exit.
    static KnownChildren* children = new KnownChildren;
    return *children;
}

std::atomic<bool> adopting{false};

// With the lock held: the record of an orphan newly registered, none when the id is known.
std::shared_ptr<ChildState> adopt_locked(pid_t pid) {
    if (!known().ids.insert(pid).second)
        return nullptr;
    // Unknown, so nobody else reaps it: its id stays its own until the reaper collects it.
    return std::make_shared<ChildState>(pid, open_pidfd(pid));
}

}  // namespace

std::unique_lock<std::mutex> lock_known_children() {
    return std::unique_lock(known().mutex);
}

void note_known_child(pid_t pid) {
    known().ids.insert(pid);
    known().started.insert(pid);
}

void forget_known_child(pid_t pid) {
    known().ids.erase(pid);
    known().started.erase(pid);
}

bool started_child(pid_t pid) {
    return known().started.count(pid) != 0;
}

void adopt_orphan(pid_t pid) {
    std::shared_ptr<ChildState> state;
    {
        auto lock = lock_known_children();
        state = adopt_locked(pid);
    }
    if (state)
        hand_to_reaper(std::move(state));
}

void start_adopting_orphans() {
    adopting.store(true);
    wake_reaper();
}

bool adopting_orphans() {
    return adopting.load();
}

}  // namespace detail

void collect_orphans() {
    if (!detail::adopting_orphans())
        return;
    std::vector<std::shared_ptr<detail::ChildState>> adopted;
    {
        auto lock = detail::lock_known_children();
        for (pid_t pid : detail::children_of_self())
            if (auto state = detail::adopt_locked(pid))
                adopted.push_back(std::move(state));
    }
    for (auto& state : adopted)
        detail::hand_to_reaper(std::move(state));
}

}  // namespace platform::process
