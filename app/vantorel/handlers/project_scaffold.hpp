#pragma once
// Preparing a project folder for a workspace planner view: the view's rulebook in the project's ".vantorel"
// folder, the dashboard's data-source file and its ".gitignore" entry, and one rule line in the memory file
// and in the files the Claude and Codex agents read, which tells them to follow the rulebook. Nothing that
// exists is replaced; lines are only added when missing.

#include <filesystem>
#include <string_view>

#include "base/result.hpp"
#include "vantorel_core/planner/workspace_tab.hpp"

namespace vantorel::shell {

// The line added to ".vantorel/memory.md", "CLAUDE.md" and "AGENTS.md".
extern const std::string_view kWorkspaceRuleLine;
// The ".gitignore" line that keeps the data-source secrets out of version control.
inline constexpr std::string_view kLocalTomlIgnoreLine = ".vantorel/*.local.toml";

// The built-in rulebook of a view, written as ".vantorel/<view name>.md".
std::string_view rulebook_template(vantorel_core::WorkspaceTab view);
// The dashboard's ".vantorel/dashboard.local.toml" as first written: comments only.
std::string_view dashboard_source_template();

// Every step is tried whatever failed before it. Gives the outcome of the last one, the line added to
// "AGENTS.md".
vantorel_core::Status scaffold_project_folder(const std::filesystem::path& project, vantorel_core::WorkspaceTab view);

// Appends `line` and a line break to the file unless its text already contains `line`; a text that does not
// end with a line break gets one first. A missing file is created with just the line. Only the missing
// bytes are appended, so a failed write cannot cut the file short; a file that cannot be read as UTF-8 text
// is left untouched and its error given.
vantorel_core::Status append_line_if_missing(const std::filesystem::path& file, std::string_view line);

}  // namespace vantorel::shell
