#pragma once
// One writer's change to "workspace.json", made on the file as it is under "workspace.lock": every writer
// (an agent's MCP server for each call, the window for each save) goes through it, so none writes a copy it
// read earlier over what another wrote since.

#include <filesystem>
#include <functional>

#include "base/result.hpp"
#include "vantorel_core/planner/workspace_store.hpp"
#include "vantorel_core/store/file_lock.hpp"

namespace vantorel_core {

// With `lock` held (an error otherwise): the file is read again (`fallback` when it is missing or unreadable),
// `change` edits that store, and the store is written when the change made a difference. Temporary files
// that writers which are no longer running left beside the file are removed first. Gives the store as the
// file now holds it.
Result<WorkspaceStore> change_workspace_file(const std::filesystem::path& path, const FileLock& lock,
                                             const WorkspaceStore& fallback,
                                             const std::function<void(WorkspaceStore&)>& change);

}  // namespace vantorel_core
