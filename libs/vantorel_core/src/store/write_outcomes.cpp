/*
 * Keeps a process-wide record of which store paths currently fail to write, plus a queue of the
 * changes in that state. Each noted write is compared with the path's last known state under one
 * mutex, and only a new failure, a different reason or a recovery is queued. Taking the changes
 * empties the queue, while a failure stays on record until a success is noted for its path.
 */
#include "vantorel_core/store/write_outcomes.hpp"

#include <deque>
#include <map>
#include <mutex>
#include <utility>

namespace vantorel_core {

namespace {

// Enough for every store of every window to change state a few times between two looks of the window.
constexpr std::size_t kMaxWaitingChanges = 256;

struct Outcomes {
    std::mutex mutex;
    std::map<std::filesystem::path, StoreWriteChange> failing;
    std::deque<StoreWriteChange> changes;
};

Outcomes& outcomes() {
    // Never destroyed: a background write may end while the process exits.
    static Outcomes* shared = new Outcomes();
    return *shared;
}

}  // namespace

void note_store_write(const std::filesystem::path& path, const std::optional<std::string>& reason,
                      const std::string& detail) {
    Outcomes& shared = outcomes();
    std::lock_guard lock(shared.mutex);
    const auto found = shared.failing.find(path);
    if (!reason) {
        if (found == shared.failing.end()) return;
        shared.failing.erase(found);
    } else {
        // A repeat with the same reason is dropped even when its detail differs, so the first
        // detail stays on record.
        if (found != shared.failing.end() && found->second.reason == reason) return;
        shared.failing[path] = StoreWriteChange{path, reason, detail};
    }
    // A full queue loses its oldest change; `failing` still holds the current state.
    if (shared.changes.size() == kMaxWaitingChanges) shared.changes.pop_front();
    shared.changes.push_back(StoreWriteChange{path, reason, detail});
}

std::vector<StoreWriteChange> take_store_write_changes() {
    Outcomes& shared = outcomes();
    std::lock_guard lock(shared.mutex);
    std::vector<StoreWriteChange> taken(std::make_move_iterator(shared.changes.begin()),
                                        std::make_move_iterator(shared.changes.end()));
    shared.changes.clear();
    return taken;
}

std::vector<StoreWriteChange> failing_store_writes() {
    Outcomes& shared = outcomes();
    std::lock_guard lock(shared.mutex);
    std::vector<StoreWriteChange> failing;
    for (const auto& [path, change] : shared.failing) failing.push_back(change);
    return failing;
}

}  // namespace vantorel_core
