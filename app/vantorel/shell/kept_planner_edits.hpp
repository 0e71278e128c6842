#pragma once
// Planner edits that a way out could not write, as the window state keeps them for the next start, and
// the start that carries them onto the planner file.

#include <optional>

#include "state/planner_write_slot.hpp"
#include "vantorel_core/store/json_file.hpp"

namespace vantorel::shell {

class RootView;

// {"base": store, "mine": store}; null for none.
vantorel_core::Json kept_planner_edits_to_json(const std::optional<PlannerEdits>& edits);
// None for null or for anything that is not that object.
std::optional<PlannerEdits> decode_kept_planner_edits(const vantorel_core::Json& value);

// A start given kept edits: they are carried onto the store the window just read from the file and stay
// unsaved, so the window's writer writes them; the window keeps them in its state until that write is done.
void take_kept_planner_edits(RootView& view, const vantorel_core::Json& kept);

}  // namespace vantorel::shell
