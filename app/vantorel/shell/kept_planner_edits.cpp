/*
 * Turns planner edits into JSON and back, and at a start merges them into the workspace store. An
 * edit travels as two whole stores, because the merge takes both along with the store the window
 * holds now.
 */
#include "shell/kept_planner_edits.hpp"

#include <mutex>

#include "state/root_view.hpp"
#include "vantorel_core/log/log.hpp"
#include "vantorel_core/planner/workspace_merge.hpp"

namespace vantorel::shell {

vantorel_core::Json kept_planner_edits_to_json(const std::optional<PlannerEdits>& edits) {
    if (!edits) return nullptr;
    return vantorel_core::Json{{"base", vantorel_core::workspace_store_to_json(edits->base)},
                               {"mine", vantorel_core::workspace_store_to_json(edits->mine)}};
}

std::optional<PlannerEdits> decode_kept_planner_edits(const vantorel_core::Json& value) {
    if (!value.is_object()) return std::nullopt;
    const auto base = value.find("base");
    const auto mine = value.find("mine");
    if (base == value.end() || mine == value.end()) return std::nullopt;
    try {
        // A store that fails to decode with a standard exception drops the pair, so the merge
        // never runs with one side.
        return PlannerEdits{vantorel_core::decode_workspace_store(*base), vantorel_core::decode_workspace_store(*mine)};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void take_kept_planner_edits(RootView& view, const vantorel_core::Json& kept) {
    std::optional<PlannerEdits> edits = decode_kept_planner_edits(kept);
    if (!edits) return;
    {
        // One lock spans reading the current store and replacing it, so a change made under this
        // mutex cannot fall between the two and be lost.
        std::lock_guard lock(view.workspace->mutex);
        view.workspace->store = vantorel_core::merge_workspace_changes(edits->base, edits->mine, view.workspace->store);
    }
    vantorel_core::log::info("vantorel", "지난 종료 때 보관한 워크스페이스 변경 반영");
    // Moved only after the merge, which still reads both stores.
    view.kept_planner_edits = std::move(edits);
}

}  // namespace vantorel::shell
