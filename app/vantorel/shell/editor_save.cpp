// Saving the editor's file (Ctrl+S, the editor's save button, a way out). A file that another program changed
// since it was opened or saved is not overwritten by the first save: that one only warns, the next one
// writes. A way out never writes over such a file: its edit is kept for the next start instead.
//
// A file whose bytes differ from the text opened or last saved is changed outside, whether or not it still
// reads as text. The writing itself is the file layer's: a file the user may not write is refused, and so
// is anything that is no regular file (a named pipe put in the file's place would hold the window until a
// reader came); owner, group, mode, access list and extended attributes are kept, and a failed write
// leaves the file as it was. A symbolic link keeps being a link: the file it led to when the file was
// opened is the one read and written, out of the project too (the header names it then). A failure is
// shown with its reason, and nothing is logged as saved.

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "handlers/follow_ups.hpp"
#include "listeners/listener_frame.hpp"
#include "handlers/open_file.hpp"
#include "platform/files/beneath.hpp"
#include "platform/ui/entity.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/log/log.hpp"
#include "vantorel_core/store/whole_file.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace vantorel::shell {
namespace {

namespace fs = std::filesystem;

// The file a save writes: the one found when the document was opened.
std::optional<fs::path> write_target(const vantorel_core::EditorDoc& doc) {
    if (!doc.write_path.empty()) return fs::path(doc.write_path);
    return handlers::editor_write_target(doc.full_path);
}

platform::process::Outcome<void> replace_file_text(const fs::path& target, std::string_view text) {
    return platform::files::write_file_beneath(target.parent_path(), target.filename(), text);
}

}  // namespace

void RootView::save_editor_file(platform::ui::Context<RootView>& cx, SaveFrom from) {
    if (!open_file || open_file->read_only) return;
    vantorel_core::EditorDoc& doc = *open_file;

    const std::optional<fs::path> target = write_target(doc);
    // A person's second save after the warning overwrites; a way out looks every time, since nobody has
    // seen what changed on disk.
    if ((!doc.external_change || from == SaveFrom::WayOut) && target) {
        // A file that cannot be read (deleted, say) is no outside change: it is written again.
        const vantorel_core::WholeFile on_disk = vantorel_core::read_file_bytes(*target);
        if (on_disk.ok() && doc.differs_from_saved(on_disk.contents)) {
            doc.external_change = true;
            if (from == SaveFrom::WayOut)
                vantorel_core::log::warn("vantorel", "파일 외부 변경 감지: {} — 종료 때 덮어쓰지 않음", doc.full_path);
            else
                vantorel_core::log::warn("vantorel", "파일 외부 변경 감지: {} — 다시 ⌘S 누르면 덮어씀", doc.full_path);
            cx.notify();
            return;
        }
    }

    std::string text = doc.text_for_save();
    const auto written = target ? replace_file_text(*target, text)
                                : platform::process::Outcome<void>(platform::process::system_error(ENOENT));
    if (!written) {
        vantorel_core::log::warn("vantorel", "파일 저장 실패 {}: {}", doc.full_path, written.error().message);
        const std::string name = fs::path(doc.rel_path).filename().string();
        handlers::show_toast_text(*this, vantorel_core::i18n_lookup_with2(language, "editor.save_failed", name,
                                                                          written.error().message));
    } else {
        doc.mark_saved(std::move(text));
        doc.external_change = false;
        vantorel_core::log::info("vantorel", "파일 저장: {}", doc.full_path);
        // The save changed the project: the tree, the pickers' list and Review are read again.
        refresh_project();
    }
    cx.notify();
}

}  // namespace vantorel::shell
