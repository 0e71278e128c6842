#include "handlers/open_file.hpp"

#include <filesystem>
#include <string>
#include <system_error>

#include "handlers/open_with_shell.hpp"
#include "platform/ui/app.hpp"
#include "platform/ui/services.hpp"
#include "shell/root_view.hpp"
#include "vantorel_core/state/editor_doc.hpp"
#include "vantorel_core/store/whole_file.hpp"

namespace vantorel::handlers {
namespace {

std::filesystem::path joined(std::string_view root, std::string_view rel_path) {
    return std::filesystem::path(root) / std::filesystem::path(rel_path);
}

}  // namespace

void open_file(shell::RootView& view, std::string_view rel_path, platform::ui::Context<shell::RootView>& cx) {
    const std::filesystem::path full = joined(view.project_root, rel_path);
    vantorel_core::WholeFile file = vantorel_core::read_file_text(full);
    if (!file.ok()) {
        open_with_default_app(cx.app().services(), view.project_root, rel_path);
        return;
    }
    view.open_file = vantorel_core::EditorDoc::open_file_text(std::string(rel_path), full.string(), file.contents);
    // The editor's line list starts again at the first line, whatever the old file's line count was.
    view.editor_line_count = -1;
    const bool read_only = view.open_file->read_only;
    view.editor_focused = !read_only;
    // A file shown read-only leaves the keyboard where it was.
    if (!read_only) view.input_focused = false;
    cx.notify();
}

void open_with_default_app(platform::ui::PlatformServices& services, std::string_view root,
                           std::string_view rel_path) {
    const std::filesystem::path full = joined(root, rel_path);
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(full, error);
    if (error || !std::filesystem::exists(status)) return;
    open_with_shell(services, full.string());
}

}  // namespace vantorel::handlers
