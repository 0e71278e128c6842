#include "shell/kept_document.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "handlers/editor_close.hpp"
#include "handlers/follow_ups.hpp"
#include "handlers/open_file.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/log/log.hpp"
#include "vantorel_core/state/editor_doc.hpp"
#include "vantorel_core/store/json_file.hpp"
#include "vantorel_core/store/whole_file.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace vantorel::shell {

namespace {

namespace fs = std::filesystem;

// {"rel_path": …, "full_path": …, "text": …, "based_on": …} in the folder beside the settings, named after
// the window; "based_on" holds the file's bytes the edit was made over (as opened or last saved).
fs::path recovery_copy_path(const RootView& view) {
    const std::string name = view.window_id ? *view.window_id : std::string("main");
    return view.settings_path.parent_path() / "kept-documents" / (name + ".json");
}

}  // namespace

void keep_unwritten_document(const RootView& view) {
    if (!view.open_file || !handlers::holds_unsaved_text(*view.open_file)) return;
    const vantorel_core::EditorDoc& doc = *view.open_file;
    const vantorel_core::Json copy{{"rel_path", doc.rel_path},
                                   {"full_path", doc.full_path},
                                   {"text", doc.buffer.text},
                                   {"based_on", doc.saved_bytes}};
    const fs::path path = recovery_copy_path(view);
    if (const vantorel_core::Status written = vantorel_core::write_json_atomic(path, copy); !written) {
        vantorel_core::log::error("vantorel", "저장하지 못한 편집 보관 실패 {}: {}", doc.full_path, written.error().message);
        return;
    }
    vantorel_core::log::warn("vantorel", "저장하지 못한 편집 보관 — 다음 시작 때 다시 엶: {} ({})", doc.full_path,
                             path.string());
}

void take_kept_document(RootView& view) {
    const fs::path path = recovery_copy_path(view);
    const vantorel_core::WholeFile file = vantorel_core::read_file_bytes(path);
    if (!file.ok()) return;
    const std::optional<vantorel_core::Json> kept = vantorel_core::parse_json_strict(file.contents);
    const auto field = [&](const char* key) -> std::optional<std::string> {
        if (!kept || !kept->is_object()) return std::nullopt;
        const auto found = kept->find(key);
        if (found == kept->end() || !found->is_string()) return std::nullopt;
        return found->get<std::string>();
    };
    const auto text_of = [&](const char* key) { return field(key).value_or(std::string()); };
    const std::string rel_path = text_of("rel_path");
    const std::string full_path = text_of("full_path");
    const std::string text = text_of("text");
    if (full_path.empty()) {
        vantorel_core::log::warn("vantorel", "보관한 편집을 읽을 수 없음: {}", path.string());
        return;
    }
    // The file's bytes the edit was made over are the saved side: a change made on disk since then is found
    // by the first save, which warns, as it would have in the last run. A copy kept without them takes the
    // file as it is now: the kept text shows as unsaved over it, and a save writes it.
    std::optional<std::string> based_on = field("based_on");
    if (!based_on) {
        const vantorel_core::WholeFile on_disk = vantorel_core::read_file_bytes(full_path);
        based_on = on_disk.ok() ? on_disk.contents : std::string();
    }
    vantorel_core::EditorDoc doc =
        vantorel_core::EditorDoc::open(rel_path, full_path, *based_on, vantorel_core::DocAccess::Editable);
    if (const std::optional<fs::path> target = handlers::editor_write_target(full_path)) doc.write_path = target->string();
    doc.buffer.selection_start = 0;
    doc.buffer.selection_end = doc.buffer.text.size();
    doc.buffer.insert(text);
    view.open_file = std::move(doc);
    view.editor_line_count = -1;
    view.show_workbench = true;
    std::error_code ignored;
    fs::remove(path, ignored);
    const std::string name = fs::path(rel_path.empty() ? full_path : rel_path).filename().string();
    handlers::show_toast_text(view, vantorel_core::i18n_lookup_with(view.language, "editor.kept_from_last_run", name));
    vantorel_core::log::info("vantorel", "지난 종료 때 보관한 편집 다시 엶: {}", full_path);
}

}  // namespace vantorel::shell
