#pragma once
// Preparing a project folder for a workspace planner view: the view's rulebook in the project's ".vantorel"
// folder, the dashboard's data-source file and its ".gitignore" entry, and one rule line in the memory file
// and in the files the Claude and Codex agents read, which tells them to follow the rulebook. Nothing that
// exists is replaced; lines are only added when missing.
//
// A project folder is outside input: a repository may ship any of these names as a link (out of the project,
// dangling, or to a folder), a named pipe, or ".vantorel" itself as a link. Every file is created, appended to
// or made through the platform's beneath-the-project writer, which follows no link at all for them: such a
// name is refused, nothing is written anywhere, and the refusal is reported.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process/outcome.hpp"
#include "vantorel_core/planner/workspace_tab.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace vantorel::shell {

// The line added to ".vantorel/memory.md", "CLAUDE.md" and "AGENTS.md".
extern const std::string_view kWorkspaceRuleLine;
// The ".gitignore" line that keeps the data-source secrets out of version control.
inline constexpr std::string_view kLocalTomlIgnoreLine = ".vantorel/*.local.toml";

// The built-in rulebook of a view, written as ".vantorel/<view name>.md".
std::string_view rulebook_template(vantorel_core::WorkspaceTab view);
// The dashboard's ".vantorel/dashboard.local.toml" as first written: comments only.
std::string_view dashboard_source_template();

// A file the scaffolding did not create or change, and why.
struct ScaffoldRefusal {
    std::string path;    // relative to the project, as the window names it: ".vantorel/memory.md"
    std::string reason;  // the system's words: "Not a regular file", "Permission denied"
    bool link = false;           // refused for a link on its way
    bool links_outside = false;  // that link leads out of the project
};

struct ScaffoldReport {
    std::vector<ScaffoldRefusal> refused;  // in the order the files are handled
    bool complete() const { return refused.empty(); }
};

// Every step is tried whatever failed before it; the files below a ".vantorel" that was refused are not
// tried. An existing rulebook or data-source file is no refusal: it is left as it is.
ScaffoldReport scaffold_project_folder(const std::filesystem::path& project, vantorel_core::WorkspaceTab view);

// The window's text for a refusal: "not created: CLAUDE.md links outside the project".
std::string scaffold_refusal_text(vantorel_core::Language language, const ScaffoldRefusal& refusal);

// Appends `line` and a line break to the file `relative` of the project unless its text already contains
// `line`; a text that does not end with a line break gets one first. A missing file is created with just
// the line. Only the missing bytes are appended, so a failed write cannot cut the file short; a file that
// cannot be read as UTF-8 text is left untouched and its error given.
platform::process::Outcome<void> append_line_if_missing(const std::filesystem::path& project,
                                                        const std::filesystem::path& relative, std::string_view line);

}  // namespace vantorel::shell
