#pragma once
// A writer's own edits carried onto "workspace.json" as other writers left it. The writer keeps the copy it
// last loaded or saved (`base`) beside its edited store (`mine`); the edits are the difference between the
// two, taken item by item, and are applied to the file's store as it is now (`theirs`) instead of writing
// the whole copy over what others wrote meanwhile.
//
// Cards are matched by id: added (given the next id of `theirs`), removed, changed (title, label) and moved
// (to another column, or to another place among the cards both copies share). Todos and events have no id
// and are matched by their whole value in order: added, removed and changed ones are found as the longest
// run of items both copies share. An edit whose item another writer has removed or changed is dropped,
// with a log line. Columns are the file's.

#include "vantorel_core/planner/workspace_store.hpp"

namespace vantorel_core {

WorkspaceStore merge_workspace_changes(const WorkspaceStore& base, const WorkspaceStore& mine, WorkspaceStore theirs);

}  // namespace vantorel_core
