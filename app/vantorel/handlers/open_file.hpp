#pragma once
// Opening a project file: text files in the window's editor, anything else with the desktop's default
// program.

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
// unsaved changes. A text over the editor's limit is cut and opened read-only; a file that cannot be read as
// UTF-8 text (missing, a folder, refused, another encoding) goes to the default program instead and the
// editor stays as it was.
void open_file(shell::RootView& view, std::string_view rel_path, platform::ui::Context<shell::RootView>& cx);

// Opens `root` joined with `rel_path` with its default program; nothing when nothing exists there.
void open_with_default_app(platform::ui::PlatformServices& services, std::string_view root,
                           std::string_view rel_path);

}  // namespace vantorel::handlers
