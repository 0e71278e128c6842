#include "shell/rename_field.hpp"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "handlers/editor_close.hpp"
#include "handlers/open_file.hpp"
#include "platform/files/beneath.hpp"
#include "platform/files/links.hpp"
#include "platform/files/no_replace.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/state/editor_doc.hpp"
#include "vantorel_core/text/text.hpp"

namespace vantorel::shell {

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kNoticeFrames = 40;

bool is_valid_entry_name(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && vantorel_core::is_allowed_in_file_name(name);
}

void show_notice(RootView& view, std::string text) {
    view.toast = std::move(text);
    view.toast_frames = kNoticeFrames;
}

// Both folders resolved through their links, and `folder` at or below `root` component by component (a
// folder "/p/ab" does not lie inside a root "/p/a").
bool lies_inside(const fs::path& root, const fs::path& folder) {
    std::error_code error;
    const fs::path real_root = fs::canonical(root, error);
    if (error) return false;
    const fs::path real_folder = fs::canonical(folder, error);
    return !error && platform::files::lies_below(real_root, real_folder);
}

// Creates the empty file `target` through the project's beneath-the-root writer: a link planted on the way
// after the look at its folder cannot lead the new file out of the project.
platform::process::Outcome<void> create_in_project(const fs::path& project_root, const fs::path& target) {
    std::error_code error;
    const fs::path root = fs::canonical(project_root, error);
    if (error) return platform::process::system_error(error.value());
    const fs::path folder = fs::canonical(target.parent_path(), error);
    if (error) return platform::process::system_error(error.value());
    return platform::files::create_file_beneath(root, folder.lexically_relative(root) / target.filename(), "",
                                                platform::files::Links::StayBelow);
}

bool exists_as_entry(const fs::path& path) {
    std::error_code error;
    return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

// A rename onto the entry itself that only changes the letter case of its name (a file system that ignores
// case sees one file under both names).
bool is_case_only_rename(const fs::path& entry, const fs::path& target) {
    std::error_code error;
    if (!fs::equivalent(entry, target, error) || error) return false;
    return entry.parent_path() == target.parent_path() &&
           vantorel_core::to_lower(entry.filename().string()) == vantorel_core::to_lower(target.filename().string());
}

// Where `path` lies once the entry `from` became `to`: `to` for the entry itself, the same place below
// `to` for anything below it; none for a path outside it. Compared component by component.
std::optional<fs::path> moved_path(const fs::path& from, const fs::path& to, const fs::path& path) {
    const fs::path entry = from.lexically_normal();
    const fs::path inside = path.lexically_normal();
    auto [entry_end, inside_at] = std::mismatch(entry.begin(), entry.end(), inside.begin(), inside.end());
    if (entry_end != entry.end()) return std::nullopt;
    fs::path moved = to.lexically_normal();
    for (; inside_at != inside.end(); ++inside_at) moved /= *inside_at;
    return moved;
}

// The document's path relative to its project folder once the file moved to `moved`: the folder is the
// full path without the components of the old relative path. The old relative path stays when the move
// took the project folder itself along.
std::string moved_rel_path(const vantorel_core::EditorDoc& doc, const fs::path& moved) {
    fs::path root = fs::path(doc.full_path).lexically_normal();
    for (const fs::path& component : fs::path(doc.rel_path).lexically_normal()) {
        if (!component.empty()) root = root.parent_path();
    }
    if (!platform::files::lies_below(root, moved)) return doc.rel_path;
    return moved.lexically_relative(root).generic_string();
}

std::string relative_text(const fs::path& folder, std::string_view name) {
    return (folder / fs::path(std::string(name))).lexically_normal().generic_string();
}

void create_file(RootView& view, const fs::path& target, const std::string& name, const RenameField& field,
                 platform::ui::Context<RootView>& cx) {
    if (exists_as_entry(target)) {
        show_notice(view, vantorel_core::i18n_lookup_with(view.language, "files.exists", name));
        return;
    }
    auto created = create_in_project(view.project_root, target);
    if (!created) {
        // Something appeared there since the look above: it stays as it is.
        show_notice(view, created.error().code == EEXIST
                              ? vantorel_core::i18n_lookup_with(view.language, "files.exists", name)
                              : vantorel_core::i18n_lookup_with(view.language, "files.create_failed",
                                                                created.error().message));
        return;
    }
    view.refresh_project();
    handlers::open_file(view, relative_text(fs::path(field.path), name), cx);
    show_notice(view, vantorel_core::i18n_lookup_with(view.language, "files.created", name));
}

void rename_entry(RootView& view, const fs::path& entry, const fs::path& target, const std::string& name) {
    const bool case_only = is_case_only_rename(entry, target);
    if (exists_as_entry(target) && !case_only) {
        show_notice(view, vantorel_core::i18n_lookup_with(view.language, "files.exists", name));
        return;
    }
    auto renamed = case_only ? platform::files::rename_entry(entry, target)
                             : platform::files::rename_no_replace(entry, target);
    if (!renamed) {
        show_notice(view, renamed.error().code == EEXIST
                              ? vantorel_core::i18n_lookup_with(view.language, "files.exists", name)
                              : vantorel_core::i18n_lookup_with(view.language, "files.rename_failed",
                                                                renamed.error().message));
        return;
    }
    view.refresh_project();
    // The open file is told by its own path: it may belong to another pane's project. Renaming it, or a
    // folder above it, moves every path the editor holds; the text with its unsaved edits stays.
    if (view.open_file) {
        if (const std::optional<fs::path> moved = moved_path(entry, target, fs::path(view.open_file->full_path)))
            handlers::follow_moved_file(view, *moved, moved_rel_path(*view.open_file, *moved));
    }
    show_notice(view, vantorel_core::i18n_lookup_with(view.language, "files.renamed", name));
}

}  // namespace

void commit_rename_field(RootView& view, const RenameField& field, platform::ui::Context<RootView>& cx) {
    const std::string name(vantorel_core::trim(field.name));
    if (!is_valid_entry_name(name)) {
        show_notice(view, vantorel_core::i18n_lookup_with(view.language, "files.bad_name", name));
        return;
    }
    const fs::path root(view.project_root);
    const fs::path entry = field.path.empty() ? root : root / field.path;
    const fs::path base = field.is_rename ? entry.parent_path() : entry;
    if (!lies_inside(root, base)) {
        show_notice(view, vantorel_core::i18n_lookup_with(view.language, "files.bad_name", name));
        return;
    }
    const fs::path target = base / name;
    if (field.is_rename)
        rename_entry(view, entry, target, name);
    else
        create_file(view, target, name, field, cx);
}

}  // namespace vantorel::shell
