// Saving the editor's file (Ctrl+S, the editor's save button). A file that another program changed since it
// was opened or saved is not overwritten by the first save: that one only warns, the next one writes.
//
// A file whose bytes differ from the text opened or last saved is changed outside, whether or not it still
// reads as text. The writing itself is the file layer's: a file the user may not write is
// refused, owner, group and mode are kept, and a failed write leaves the file as it was. A symbolic link
// keeps being a link: the file it leads to is the one written. A failure is shown with its reason.

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "handlers/follow_ups.hpp"
#include "listeners/listener_frame.hpp"
#include "platform/files/beneath.hpp"
#include "platform/ui/entity.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/log/log.hpp"
#include "vantorel_core/store/whole_file.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace vantorel::shell {
namespace {

namespace fs = std::filesystem;

// Links are followed at most this deep, as the kernel does.
constexpr int kMaxLinkDepth = 40;

// The file that holds the bytes of `path`: the end of its chain of symbolic links.
fs::path link_destination(fs::path path) {
    for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(path, error)) || error) break;
        fs::path next = fs::read_symlink(path, error);
        if (error) break;
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return path;
}

platform::process::Outcome<void> replace_file_text(const fs::path& path, std::string_view text) {
    fs::path target = link_destination(fs::absolute(path));
    std::error_code error;
    const fs::path folder = fs::canonical(target.parent_path(), error);
    if (error) return platform::process::system_error(error.value());
    return platform::files::write_file_beneath(folder, target.filename(), text);
}

}  // namespace

void RootView::save_editor_file(platform::ui::Context<RootView>& cx) {
    if (!open_file || open_file->read_only) return;
    vantorel_core::EditorDoc& doc = *open_file;

    if (!doc.external_change) {
        // A file that cannot be read (deleted, say) is no outside change: it is written again.
        const vantorel_core::WholeFile on_disk = vantorel_core::read_file_bytes(doc.full_path);
        if (on_disk.ok() && doc.differs_from_saved(on_disk.contents)) {
            doc.external_change = true;
            vantorel_core::log::warn("vantorel", "파일 외부 변경 감지: {} — 다시 ⌘S 누르면 덮어씀", doc.full_path);
            cx.notify();
            return;
        }
    }

    std::string text = doc.text_for_save();
    const auto written = replace_file_text(doc.full_path, text);
    if (!written) {
        vantorel_core::log::warn("vantorel", "파일 저장 실패 {}: {}", doc.full_path, written.error().message);
        const std::string name = fs::path(doc.rel_path).filename().string();
        handlers::show_toast_text(*this, vantorel_core::i18n_lookup_with2(language, "editor.save_failed", name,
                                                                          written.error().message));
    } else {
        doc.mark_saved(std::move(text));
        doc.external_change = false;
        vantorel_core::log::info("vantorel", "파일 저장: {}", doc.full_path);
    }
    cx.notify();
}

}  // namespace vantorel::shell
