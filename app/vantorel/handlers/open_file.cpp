#include "handlers/open_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "base/env.hpp"
#include "base/utf8.hpp"

#include "handlers/editor_close.hpp"
#include "handlers/open_with_shell.hpp"
#include "platform/files/beneath.hpp"
#include "platform/files/links.hpp"
#include "platform/ui/app.hpp"
#include "platform/ui/services.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/state/editor_doc.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace vantorel::handlers {
namespace {

std::filesystem::path joined(std::string_view root, std::string_view rel_path) {
    return std::filesystem::path(root) / std::filesystem::path(rel_path);
}

// The file is read in pieces of this size; only what the editor can show is kept.
constexpr std::size_t kReadChunkBytes = 1 << 16;
// The longest UTF-8 sequence, which a piece may end inside of.
constexpr std::size_t kMaxSequenceBytes = 4;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

void find_write_target(shell::RootView& view);

}  // namespace

std::optional<std::string> read_text_head(const std::filesystem::path& path, std::size_t keep) {
    // Without waiting, and judged once open: a named pipe would hold the window until a writer came.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    std::FILE* stream = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? ::fdopen(fd, "rb") : nullptr;
    if (stream == nullptr) {
        ::close(fd);
        return std::nullopt;
    }
    std::unique_ptr<std::FILE, FileCloser> file(stream);

    std::string head;
    // The bytes of a sequence that the last piece ended inside of, checked with the next piece.
    std::string carry;
    std::string piece(kReadChunkBytes, '\0');
    for (;;) {
        const std::size_t got = std::fread(piece.data(), 1, piece.size(), file.get());
        if (got == 0) break;
        const std::string_view bytes(piece.data(), got);
        if (head.size() < keep) head.append(bytes.substr(0, keep - head.size()));
        std::string joined;
        std::string_view checked = bytes;
        if (!carry.empty()) {
            joined = std::move(carry);
            joined.append(bytes);
            checked = joined;
        }
        const std::size_t valid = vantorel_core::valid_utf8_prefix(checked);
        // What is left is either the start of a sequence the next piece completes, or not UTF-8 at all.
        if (checked.size() - valid >= kMaxSequenceBytes) return std::nullopt;
        carry = std::string(checked.substr(valid));
    }
    if (std::ferror(file.get()) || !carry.empty()) return std::nullopt;
    return head;
}

void open_file(shell::RootView& view, std::string_view rel_path, platform::ui::Context<shell::RootView>& cx) {
    const std::filesystem::path full = joined(view.project_root, rel_path);
    // One byte past the limit is kept: it tells a file that is cut, and where its last character ends.
    const std::optional<std::string> text = read_text_head(full, vantorel_core::kEditorTextLimitBytes + 1);
    if (!text) {
        open_with_default_app(view, rel_path, cx);
        return;
    }
    if (view.open_file && view.open_file->full_path == full.string() && holds_unsaved_text(*view.open_file)) {
        // Reading the file again would drop what was typed: the editor keeps it and takes the keys.
        view.discard_attempt.reset();
        view.editor_focused = true;
        view.input_focused = false;
        cx.notify();
        return;
    }
    if (!may_drop_open_file(view, "open " + full.string())) return;
    view.open_file = vantorel_core::EditorDoc::open_file_text(std::string(rel_path), full.string(), *text,
                                                               view.language);
    // The user's own hand may write through a link out of the project, but sees where before the first save.
    find_write_target(view);
    // A file this user may not write opens read-only, as a cut one does: a save would be refused.
    if (!platform::files::may_write_file(full)) view.open_file->read_only = true;
    view.discard_attempt.reset();
    // The editor's line list starts again at the first line, whatever the old file's line count was.
    view.editor_line_count = -1;
    const bool read_only = view.open_file->read_only;
    view.editor_focused = !read_only;
    // A file shown read-only leaves the keyboard where it was.
    if (!read_only) view.input_focused = false;
    cx.notify();
}

namespace {

// Where a save of the open file writes, found anew from its full path; the header's outside name with it.
void find_write_target(shell::RootView& view) {
    vantorel_core::EditorDoc& doc = *view.open_file;
    doc.write_path.clear();
    doc.outside_target.clear();
    const std::optional<std::filesystem::path> target = editor_write_target(doc.full_path);
    if (!target) return;
    doc.write_path = target->string();
    std::error_code error;
    const std::filesystem::path root = std::filesystem::canonical(view.project_root, error);
    if (!error && !platform::files::lies_below(root, *target)) doc.outside_target = shown_outside_path(*target);
}

}  // namespace

void follow_moved_file(shell::RootView& view, const std::filesystem::path& new_full_path, std::string new_rel_path) {
    if (!view.open_file) return;
    const std::string old_full_path = view.open_file->full_path;
    view.open_file->full_path = new_full_path.string();
    view.open_file->rel_path = std::move(new_rel_path);
    find_write_target(view);
    // A refusal that named the document by its old path names it by its new one: Ctrl+S still saves it.
    if (view.discard_attempt && view.discard_attempt->document_path == old_full_path)
        view.discard_attempt->document_path = view.open_file->full_path;
}

std::optional<std::filesystem::path> editor_write_target(const std::filesystem::path& path) {
    const std::optional<std::filesystem::path> destination = platform::files::link_destination(std::filesystem::absolute(path));
    if (!destination) return std::nullopt;
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::canonical(destination->parent_path(), error);
    if (error) return std::nullopt;
    return folder / destination->filename();
}

std::string shown_outside_path(const std::filesystem::path& path) {
    if (const std::optional<std::string> home = vantorel_core::env_var("HOME"); home && !home->empty()) {
        std::error_code error;
        const std::filesystem::path canonical_home = std::filesystem::canonical(*home, error);
        if (!error && platform::files::lies_below(canonical_home, path)) {
            const std::filesystem::path below = path.lexically_relative(canonical_home);
            return below == "." ? std::string("~") : "~/" + below.generic_string();
        }
    }
    return path.string();
}

bool refuse_link_out_of_project(shell::RootView& view, const std::filesystem::path& root, std::string_view rel_path) {
    // The desktop's program would open whatever the link names, outside the project the user opened.
    std::error_code error;
    const std::filesystem::path canonical_root = std::filesystem::canonical(root, error);
    if (!error && !platform::files::leads_out_of(canonical_root, canonical_root / std::filesystem::path(rel_path)))
        return false;
    show_open_failed(view, (root / std::filesystem::path(rel_path)).string(),
                     vantorel_core::i18n_lookup(view.language, "open.leads_outside"));
    return true;
}

void open_with_default_app(shell::RootView& view, std::string_view rel_path,
                           platform::ui::Context<shell::RootView>& cx) {
    const std::filesystem::path full = joined(view.project_root, rel_path);
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(full, error);
    if (error || !std::filesystem::exists(status)) {
        const std::error_code missing = error ? error : std::make_error_code(std::errc::no_such_file_or_directory);
        show_open_failed(view, full.string(), missing.message());
        cx.notify();
        return;
    }
    if (refuse_link_out_of_project(view, view.project_root, rel_path)) {
        cx.notify();
        return;
    }
    open_with_shell_from_window(full.string(), cx);
}

}  // namespace vantorel::handlers
