/*
 * Keeps one process-wide map from each old relay id to its next id; lookups follow it as a chain,
 * all under one mutex.
 */
#include "relay_node/session_renames.hpp"

#include <map>
#include <mutex>

namespace vantorel {
namespace {

struct Renames {
    std::mutex mutex;
    std::map<std::string, std::string, std::less<>> next;
};

Renames& renames() {
    static Renames instance;
    return instance;
}

}  // namespace

void note_relay_session_renamed(const std::string& old_id, const std::string& new_id) {
    if (old_id == new_id) return;
    Renames& r = renames();
    std::lock_guard lock(r.mutex);
    r.next[old_id] = new_id;
    // Dropping the outgoing link of the new id lets a name come back: after a→b, then b→a, a
    // lookup of a ends at a.
    r.next.erase(new_id);
}

std::vector<std::string> relay_session_ids_along(std::string_view id) {
    Renames& r = renames();
    std::lock_guard lock(r.mutex);
    std::vector<std::string> ids{std::string(id)};
    // An id without a rename comes back alone.
    for (std::size_t hops = 0; hops < r.next.size(); ++hops) {
        const auto renamed = r.next.find(ids.back());
        if (renamed == r.next.end()) break;
        ids.push_back(renamed->second);
    }
    return ids;
}

void clear_relay_session_renames() {
    Renames& r = renames();
    std::lock_guard lock(r.mutex);
    r.next.clear();
}

}  // namespace vantorel
