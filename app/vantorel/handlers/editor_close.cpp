#include "handlers/editor_close.hpp"

#include "state/root_view.hpp"
#include <filesystem>
#include <string>

#include "handlers/follow_ups.hpp"
#include "listeners/listener_frame.hpp"
#include "vantorel_core/state/editor_doc.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace vantorel::handlers {

bool holds_unsaved_text(const vantorel_core::EditorDoc& doc) {
    return !doc.read_only && doc.buffer.text != doc.saved_text;
}

bool may_drop_open_file(shell::RootView& view, std::string_view action) {
    return may_drop_document(view, view.open_file ? &*view.open_file : nullptr, action);
}

bool may_drop_document(shell::RootView& view, const vantorel_core::EditorDoc* document,
                       std::string_view action) {
    if (!document || !holds_unsaved_text(*document)) {
        view.discard_attempt.reset();
        return true;
    }
    const std::optional<shell::DiscardAttempt>& last = view.discard_attempt;
    if (last && last->action == action && view.tick >= last->tick && view.tick - last->tick <= kDiscardRepeatSteps) {
        view.discard_attempt.reset();
        return true;
    }
    view.discard_attempt = shell::DiscardAttempt{std::string(action), view.tick};
    const std::string name = std::filesystem::path(document->rel_path).filename().string();
    show_toast_text(view, vantorel_core::i18n_lookup_with(view.language, "editor.unsaved_discard", name));
    return false;
}

void close_editor_file(shell::RootView& view) {
    view.open_file.reset();
    view.discard_attempt.reset();
    view.input_focused = true;
    view.editor_focused = false;
}

bool request_close_editor_file(shell::RootView& view) {
    if (!may_drop_open_file(view, kCloseAction)) return false;
    close_editor_file(view);
    return true;
}

}  // namespace vantorel::handlers
