#pragma once
// Opening a project file: text files in the window's editor, anything else with the desktop's default
// program.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform::ui {
class PlatformServices;
template <class T>
class Context;
}  // namespace platform::ui

namespace vantorel::shell {
class RootView;
}

namespace vantorel::handlers {

// Opens `rel_path` (relative to the view's project folder) in the editor, replacing the open file with its
// unsaved changes. A file opened through a link is saved where the link leads; when that lies out of the
// project, the editor's header names it. A text over the editor's limit is cut and opened read-only; a file that cannot be read as
// UTF-8 text (missing, a folder, refused, another encoding) goes to the default program instead (a failure
// of that shows in the toast) and the editor stays as it was.
void open_file(shell::RootView& view, std::string_view rel_path, platform::ui::Context<shell::RootView>& cx);

// The open file was renamed or moved (itself, or a folder above it) to `new_full_path`, which is
// `new_rel_path` below the project: every path the document holds follows it, and where a save writes is
// found again through the file's links at its new place. The text, its unsaved edits, the undo history
// and the caret stay as they were.
void follow_moved_file(shell::RootView& view, const std::filesystem::path& new_full_path, std::string new_rel_path);

// The first `keep` bytes of the regular file at `path` when the whole file is valid UTF-8; none when it is
// missing, a folder, unreadable or not UTF-8. The rest is checked piece by piece and not kept, so a file of
// any size costs no more memory than its head.
std::optional<std::string> read_text_head(const std::filesystem::path& path, std::size_t keep);

// Where the editor's save writes the file at `path`: the end of its chain of links, in its canonical folder.
// None when its folder cannot be found.
std::optional<std::filesystem::path> editor_write_target(const std::filesystem::path& path);

// `path` as the editor's header names a place out of the project: under the home folder as "~/…".
std::string shown_outside_path(const std::filesystem::path& path);

// Opens `rel_path` (relative to the view's project folder) with its default program. When nothing exists
// there (gone since the tree was scanned, a link to nothing), it leads out of the project through a link (a
// cloned repository's link to /etc/passwd), or the program cannot be started, the window's toast says so.
void open_with_default_app(shell::RootView& view, std::string_view rel_path,
                           platform::ui::Context<shell::RootView>& cx);
// Whether the project file `rel_path` of the folder `root` leads out of it through a link (or the folder
// cannot be resolved); the window's toast then says that it is not opened.
bool refuse_link_out_of_project(shell::RootView& view, const std::filesystem::path& root, std::string_view rel_path);

}  // namespace vantorel::handlers
