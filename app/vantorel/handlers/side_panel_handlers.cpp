#include "handlers/side_panel_handlers.hpp"
#include "handlers/follow_ups.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <mutex>
#include <utility>
#include <fmt/core.h>
#include <system_error>

#include "handlers/editor_close.hpp"
#include "handlers/open_file.hpp"
#include "handlers/open_with_shell.hpp"
#include "platform/process/command.hpp"
#include "platform/process/lookup.hpp"
#include "platform/ui/app.hpp"
#include "platform/ui/services.hpp"
#include "state/root_view.hpp"
#include "state/window_services.hpp"
#include "vantorel_core/git/git.hpp"

namespace vantorel::handlers {

namespace fs = std::filesystem;

namespace {

bool exists_at(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::status(path, error));
}

// Whether `inner` is `outer` or lies below it; both canonical.
bool lies_within(const fs::path& inner, const fs::path& outer) {
    auto mismatch = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return mismatch.first == outer.end();
}

// The path to hand to the trash for `rel_path`: the canonical folder that holds it joined with its own,
// unresolved name, so that a link goes to the trash as itself. None when the folder cannot be resolved,
// lies outside the canonical project folder, or the name is "." or "..".
std::optional<fs::path> trash_target(const std::string& project_root, const std::string& rel_path) {
    std::error_code error;
    const fs::path project = fs::canonical(project_root, error);
    if (error) return std::nullopt;
    const fs::path relative = fs::path(rel_path).lexically_normal();
    const fs::path name = relative.filename();
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    const fs::path parent = fs::canonical(project / relative.parent_path(), error);
    if (error || !lies_within(parent, project)) return std::nullopt;
    const fs::path target = parent / name;
    if (!fs::exists(fs::symlink_status(target, error))) return std::nullopt;
    return target;
}

// Whether `path` names `target` (a path whose folder is canonical), whatever links its own folder goes through.
bool is_same_entry(const fs::path& path, const fs::path& target) {
    std::error_code error;
    const fs::path folder = fs::weakly_canonical(path.parent_path(), error);
    return !error && folder / path.filename() == target;
}

}  // namespace

std::optional<fs::path> find_program_on_path(std::string_view program) {
    const char* search_path = std::getenv("PATH");
    if (search_path == nullptr) return std::nullopt;
    std::error_code error;
    const fs::path here = fs::current_path(error);
    return platform::process::find_executable(program, search_path, here);
}

void toggle_side_panel(RootView& view) {
    view.side_panel_open = !view.side_panel_open;
    view.save_ui_settings();
}

void select_side_tab(RootView& view, std::uint8_t tab) {
    if (tab == 1) {
        view.open_review_tab();
        return;
    }
    view.side_panel_tab = tab;
    view.side_panel_open = true;
}

void activate_tree_row(RootView& view, const std::string& rel_path, bool is_dir, RootContext& cx) {
    view.file_menu_path.reset();
    if (is_dir)
        view.toggle_tree_folder(rel_path);
    else
        open_file(view, rel_path, cx);
}

void toggle_file_menu(RootView& view, const std::string& rel_path) {
    if (view.file_menu_path == rel_path)
        view.file_menu_path.reset();
    else
        view.file_menu_path = rel_path;
}

void toggle_file_reference(RootView& view, const std::string& rel_path) {
    auto found = std::find(view.mentioned_files.begin(), view.mentioned_files.end(), rel_path);
    if (found != view.mentioned_files.end())
        view.mentioned_files.erase(found);
    else
        view.mentioned_files.push_back(rel_path);
}

void open_file_in_editor(RootView& view, const std::string& rel_path, RootContext& cx) {
    view.file_menu_path.reset();
    open_file(view, rel_path, cx);
}

void open_file_with_default_app(RootView& view, const std::string& rel_path, RootContext& cx) {
    view.file_menu_path.reset();
    open_with_default_app(view, rel_path, cx);
}

void open_file_in_external_editor(RootView& view, const std::string& rel_path, const std::string& program) {
    view.file_menu_path.reset();
    const fs::path absolute = fs::path(view.project_root) / rel_path;
    if (!exists_at(absolute)) return;
    const std::optional<fs::path> editor = find_program_on_path(program);
    if (!editor) return;
    // The child is not waited for; dropping it hands it to the reaper. A failed start is not reported.
    auto child = platform::process::Command(editor->string())
                     .arg(absolute.string())
                     .standard_input(platform::process::Stdio::Null)
                     .standard_output(platform::process::Stdio::Null)
                     .standard_error(platform::process::Stdio::Null)
                     .lifetime(platform::process::Lifetime::Independent)  // the user's editor stays open
                     .spawn();
    (void)child;
}

void reveal_file_in_explorer(RootView& view, const std::string& rel_path, RootContext& cx) {
    view.file_menu_path.reset();
    const fs::path absolute = fs::path(view.project_root) / rel_path;
    if (!exists_at(absolute)) return;
    reveal_from_window(absolute.string(), cx);
}

void start_new_file_prompt(RootView& view, const std::string& folder) {
    view.file_menu_path.reset();
    view.rename = shell::RenameField{folder, false, ""};
}

void start_rename_prompt(RootView& view, const std::string& rel_path, const std::string& name) {
    view.file_menu_path.reset();
    // The field holds text: a name that is not UTF-8, or holds controls, starts in its shown form.
    view.rename = shell::RenameField{rel_path, true, file_tree::shown_name(name)};
}

void delete_file_to_recycle_bin(RootView& view, const std::string& rel_path, RootContext& cx) {
    view.file_menu_path.reset();
    const std::optional<fs::path> target = trash_target(view.project_root, rel_path);
    if (!target) return;
    // The open file is told by its own path: it may belong to another pane's project.
    const bool trashes_open_file = view.open_file && is_same_entry(view.open_file->full_path, *target);
    if (trashes_open_file && !may_drop_open_file(view, "trash " + target->string())) return;
    const vantorel_core::Status trashed = cx.app().services().move_to_trash(target->string());
    if (!trashed.ok()) {
        show_toast_text(view,
                        vantorel_core::i18n_lookup_with(view.language, "toast.delete_failed",
                                                        file_tree::shown_name(rel_path)));
        return;
    }
    if (trashes_open_file) close_editor_file(view);
    view.refresh_project();
    show_toast_text(view, fmt::format("🗑 {}", file_tree::shown_name(rel_path)));
}

void open_review_diff(RootView& view, const vantorel_core::NumstatEntry& entry) {
    // The file already shown, read again for a new change list, keeps its lines until the new ones come.
    if (view.review_path != entry.path) {
        view.review_diff.clear();
        view.review_diff_too_large = false;
        view.review_diff_known = true;
    }
    view.review_path = entry.path;
    view.review_entry = entry;
    if (view.review_diff_stop) view.review_diff_stop->store(true);
    auto stop = std::make_shared<std::atomic<bool>>(false);
    view.review_diff_stop = stop;
    const std::uint64_t job = ++view.review_diff_job;
    // git may take long over a large file, and its output may be huge: it runs on a worker, bounded, and
    // the window keeps drawing meanwhile.
    auto body = [slot = view.review_diff_reads, root = view.project_root, entry, job, stop] {
        vantorel_core::FileDiff diff =
            vantorel_core::git_file_diff_within(root, entry,
                                                {[stop] { return stop->load(); }, kReviewDiffTimeLimit, kReviewDiffByteLimit});
        if (stop->load()) return;
        slot->store(shell::ReviewDiffRead{job, std::move(diff)});
    };
    const auto& start = shell::installed_window_services().start_thread;
    if (start)
        start(std::move(body));
    else
        body();
    take_review_diff(view);
}

void open_review_diff(RootView& view, const std::string& rel_path) {
    open_review_diff(view, vantorel_core::NumstatEntry(rel_path));
}

bool take_review_diff(RootView& view) {
    if (!view.review_diff_reads->written_since(view.seen_slots.review_diff_writes)) return false;
    std::optional<shell::ReviewDiffRead> read;
    {
        std::lock_guard lock(view.review_diff_reads->mutex);
        read = std::exchange(view.review_diff_reads->value, std::nullopt);
    }
    if (!read || read->job != view.review_diff_job) return false;
    view.review_diff = std::move(read->diff.lines);
    view.review_diff_too_large = read->diff.too_large;
    view.review_diff_known = read->diff.known;
    // The list was reset for the empty diff shown while git ran: the lines that came need a reset too.
    view.diff_list_key = std::numeric_limits<std::uint64_t>::max();
    return true;
}

void close_review_diff(RootView& view) {
    view.review_path.reset();
}

void toggle_diff_split(RootView& view) {
    view.diff_split = !view.diff_split;
    // The list's reset key can come out the same in both layouts (pairing may leave one row fewer, which
    // the layout's own term makes up for), so a layout change always asks for a reset.
    view.diff_list_key = std::numeric_limits<std::uint64_t>::max();
}

}  // namespace vantorel::handlers
