/*
 * Turns the outcomes of store writes into messages for the window. Each changed path is mapped to
 * a store, and failures and recoveries are tallied per store in one state shared by the whole
 * program, so many files failing for the same reason give one message. A store is reported as
 * working again only once its last failing file has been written. A separate query lists the
 * current failures without reading or changing that tally.
 */
#include "shell/store_write_notices.hpp"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string_view>
#include <tuple>
#include <utility>

#include "handlers/follow_ups.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/log/log.hpp"
#include "vantorel_core/store/write_outcomes.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace vantorel::shell {

namespace {

namespace fs = std::filesystem;

// The store a file belongs to, as the window names it: a text-table key, or the file's own name for a
// file of no store the window knows.
struct StoreName {
    std::string key;   // empty: `file` is the name
    std::string file;
    bool operator<(const StoreName& other) const { return std::tie(key, file) < std::tie(other.key, other.file); }
};

StoreName store_of(const fs::path& path) {
    const std::string name = path.filename().string();
    const std::string folder = path.parent_path().filename().string();
    // The order of the tests decides overlaps: workspace.json inside kept-documents counts as kept
    // edits, while settings.json counts as settings in whatever folder it lies.
    if (name == "settings.json") return {"save.what.settings", {}};
    if (folder == "kept-documents") return {"save.what.kept_edits", {}};
    if (name == "workspace.json") return {"save.what.planner", {}};
    if (folder == "windows") return {"save.what.window_layout", {}};
    if (folder == "sessions" || name == "session.json" || name == "sessions.json")
        return {"save.what.conversations", {}};
    // Only the file name is kept, so files of the same name in different folders share one entry.
    return {{}, name};
}

std::string shown_name(const StoreName& store, vantorel_core::Language language) {
    return store.key.empty() ? store.file : std::string(vantorel_core::i18n_lookup(language, store.key));
}

// What has been said, for the whole program: the reasons said for each store, and the files that fail.
struct Said {
    std::map<StoreName, std::set<std::string>> reasons;
    std::map<StoreName, std::set<fs::path>> failing;
};

Said& said() {
    static Said* shared = new Said();
    return *shared;
}

}  // namespace

bool say_store_write_changes(RootView& view) {
    const std::vector<vantorel_core::StoreWriteChange> changes = vantorel_core::take_store_write_changes();
    if (changes.empty()) return false;
    Said& state = said();
    std::vector<std::string> texts;
    for (const vantorel_core::StoreWriteChange& change : changes) {
        const StoreName store = store_of(change.path);
        const std::string name = shown_name(store, view.language);
        if (change.reason) {
            // Recorded before the repeat check below, because a file failing for a reason already
            // said must still hold back the recovery message.
            state.failing[store].insert(change.path);
            if (!state.reasons[store].insert(*change.reason).second) continue;
            vantorel_core::log::error("vantorel", "저장 실패 {}: {}", change.path.string(), change.detail);
            texts.push_back(vantorel_core::i18n_lookup_with2(view.language, "editor.save_failed", name, *change.reason));
            continue;
        }
        std::set<fs::path>& failing = state.failing[store];
        // If a and b of one store fail and a recovers, b remains and nothing is said; when b
        // recovers the set is empty and the message goes out. A success for a file that was not
        // failing erases nothing and is skipped.
        if (failing.erase(change.path) == 0 || !failing.empty()) continue;
        // This destroys the set `failing` refers to, so the reference must not be used afterwards.
        state.failing.erase(store);
        // Forgetting the reasons lets the same one be said again if the store fails later.
        state.reasons.erase(store);
        vantorel_core::log::info("vantorel", "저장 다시 됨: {}", change.path.string());
        texts.push_back(vantorel_core::i18n_lookup_with(view.language, "save.works_again", name));
    }
    if (texts.empty()) return false;
    std::string shown;
    for (const std::string& text : texts) shown += (shown.empty() ? "" : "\n") + text;
    handlers::show_toast_text(view, std::move(shown));
    return true;
}

std::vector<std::string> failing_store_texts(const RootView& view) {
    std::map<StoreName, std::set<std::string>> reasons;
    for (const vantorel_core::StoreWriteChange& change : vantorel_core::failing_store_writes())
        if (change.reason) reasons[store_of(change.path)].insert(*change.reason);
    std::vector<std::string> texts;
    for (const auto& [store, causes] : reasons)
        for (const std::string& reason : causes)
            texts.push_back(vantorel_core::i18n_lookup_with2(view.language, "editor.save_failed",
                                                             shown_name(store, view.language), reason));
    return texts;
}

}  // namespace vantorel::shell
