#pragma once
// What the right side panel's controls do: the collapse button and the tabs, the project tree's rows and
// "＠" buttons, the file menu's items, and the Review tab's rows and buttons. Each runs as an update of the
// window's root view; the caller asks for the redraw.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "listeners/listener_frame.hpp"
#include "vantorel_core/text/diff.hpp"

namespace vantorel::handlers {

// "collapse-right", the "expand-right" strip and the right-panel shortcut: flips the panel (saved).
void toggle_side_panel(RootView& view);
// "side-tab": shows tab 0 (Files) or 1 (Review) and opens the panel; nothing saved.
void select_side_tab(RootView& view, std::uint8_t tab);

// A left click on a tree row: the file menu closes; a folder folds or unfolds, a file opens in the editor.
void activate_tree_row(RootView& view, const std::string& rel_path, bool is_dir, RootContext& cx);
// A right press on a file row: opens its menu, or closes it when it is open for that file.
void toggle_file_menu(RootView& view, const std::string& rel_path);
// "＠": removes the first entry equal to the path from the composer's references, or appends the path.
void toggle_file_reference(RootView& view, const std::string& rel_path);

// The executable `program` along this process's PATH, read now (relative entries against the current
// folder); none when PATH is unset or holds no such program.
std::optional<std::filesystem::path> find_program_on_path(std::string_view program);

// The file menu's items; each closes the menu first.
void open_file_in_editor(RootView& view, const std::string& rel_path, RootContext& cx);
void open_file_with_default_app(RootView& view, const std::string& rel_path, RootContext& cx);
// Starts the editor found at `program` with the file's absolute path as its only argument, unless nothing
// exists at that path; not waited for, a failed start ignored.
void open_file_in_external_editor(RootView& view, const std::string& rel_path, const std::string& program);
void reveal_file_in_explorer(RootView& view, const std::string& rel_path, RootContext& cx);
// The name prompt for a new file in `folder` (relative, empty for the top level).
void start_new_file_prompt(RootView& view, const std::string& folder);
// The name prompt for renaming the entry at `rel_path`, holding its current name.
void start_rename_prompt(RootView& view, const std::string& rel_path, const std::string& name);
// Moves the file to the desktop trash when it lies inside the project; a link goes as itself, never its
// target. After a success the editor closes when it shows the file and the project is scanned again; the
// toast tells the outcome.
void delete_file_to_recycle_bin(RootView& view, const std::string& rel_path, RootContext& cx);

// A diff larger than this (git's output, in bytes) is not shown: the tab says it is too large instead.
inline constexpr std::size_t kReviewDiffByteLimit = 4 * 1024 * 1024;
// A diff that git has not given by then (a filter that hangs) is given up: nothing is shown for it.
inline constexpr std::chrono::milliseconds kReviewDiffTimeLimit{30000};
// A row of the change list: shows the entry's file and starts reading its diff on a worker (a read
// still running for another row is stopped); the lines arrive through take_review_diff.
void open_review_diff(RootView& view, const vantorel_core::NumstatEntry& entry);
// The same for a file named by its path alone.
void open_review_diff(RootView& view, const std::string& rel_path);
// Takes the diff a worker read for the latest row opened; true when the tab changed.
bool take_review_diff(RootView& view);
// "review-back": the change list again; the diff stays loaded.
void close_review_diff(RootView& view);
// "diff-mode": unified or side by side.
void toggle_diff_split(RootView& view);

}  // namespace vantorel::handlers
