#pragma once
// A writer's own edits carried onto "workspace.json" as other writers left it. The writer keeps the copy it
// last loaded or saved (`base`) beside its edited store (`mine`); the edits are the difference between the
// two, taken item by item, and are applied to the file's store as it is now (`theirs`) instead of writing
// the whole copy over what others wrote meanwhile.
//
// Cards are matched by id: added (given the next id of `theirs`), removed, changed (title, label) and moved
// (to another column, or to another place among the cards both copies share). Todos and events have no id
// and are matched by their whole value in order: added, removed and changed ones are found as the longest
// run of items both copies share. Nothing the writer typed is lost: an added item is always kept; an item
// it changed or moved that another writer removed comes back as the writer has it, and one that another
// writer changed too stays as theirs with the writer's version beside it. Only a removal gives way, to
// another writer's change of the same item. Columns are the file's.

#include <cstdint>
#include <unordered_map>

#include "vantorel_core/planner/workspace_store.hpp"

namespace vantorel_core {

// A merge's store, and the ids it gave the cards `mine` added: the writer's copy goes on under those ids, so
// that a later delete, rename or move of such a card names the card the file holds, not another writer's
// card that took the same number meanwhile.
struct WorkspaceMerge {
    WorkspaceStore store;
    std::unordered_map<std::uint64_t, std::uint64_t> card_ids;  // id in `mine` → id in `store`
    std::vector<std::uint64_t> dropped_cards;                  // added cards that found no column
};

WorkspaceMerge merge_workspace_edits(const WorkspaceStore& base, const WorkspaceStore& mine, WorkspaceStore theirs);
WorkspaceStore merge_workspace_changes(const WorkspaceStore& base, const WorkspaceStore& mine, WorkspaceStore theirs);

// `shown` is `handed` with the edits the writer made after handing it to a merge, and `merged` is what that
// merge gave. Carries those later edits onto `merged.store`, with the cards `handed` added under the ids the
// merge gave them: the store the writer shows next.
WorkspaceStore carry_later_edits(const WorkspaceStore& handed, const WorkspaceStore& shown, const WorkspaceMerge& merged);

}  // namespace vantorel_core
