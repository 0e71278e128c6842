/*
 * Guards the open document against losing unsaved text, and drops it. The guard keeps a single
 * remembered refusal in the window: a first try stores it and returns false, and a matching second
 * try clears it and returns true. A requested close asks the guard first, while the plain close
 * asks nothing and must follow such a check.
 */
#include "handlers/editor_close.hpp"

#include "state/root_view.hpp"
#include <filesystem>
#include <string>

#include "handlers/follow_ups.hpp"
#include "listeners/listener_frame.hpp"
#include "vantorel_core/state/editor_doc.hpp"
#include "vantorel_core/text/i18n.hpp"
#include "vantorel_core/text/visible_text.hpp"

namespace vantorel::handlers {

bool holds_unsaved_text(const vantorel_core::EditorDoc& doc) {
    return !doc.read_only && doc.buffer.text != doc.saved_text;
}

bool may_drop_open_file(shell::RootView& view, std::string_view action) {
    return may_drop_document(view, &view, action);
}

bool may_drop_document(shell::RootView& view, shell::RootView* holder, std::string_view action) {
    const vantorel_core::EditorDoc* document = holder && holder->open_file ? &*holder->open_file : nullptr;
    if (!document || !holds_unsaved_text(*document)) {
        // With nothing to lose, an earlier refusal is forgotten too, so edits typed later are
        // asked about afresh.
        view.discard_attempt.reset();
        return true;
    }
    const std::optional<shell::DiscardAttempt>& last = view.discard_attempt;
    // Read before the refusal below turns the workbench on; otherwise the first try on a hidden
    // document would count as seen.
    const bool shown = holder->show_workbench;
    // The order of the tick tests matters, since the unsigned difference would wrap if the tick
    // were behind. A refusal at tick 100 lets a repeat pass up to tick 160; at 161 it is refused
    // again and the count restarts.
    if (shown && last && last->action == action && last->document_path == document->full_path &&
        view.tick >= last->tick && view.tick - last->tick <= kDiscardRepeatSteps) {
        view.discard_attempt.reset();
        return true;
    }
    view.discard_attempt = shell::DiscardAttempt{std::string(action), view.tick, document->full_path};
    // The editor shows in the workbench only: a document hidden behind the planner is brought into view.
    holder->show_workbench = true;
    const std::string name = vantorel_core::shown_text(std::filesystem::path(document->rel_path).filename().string());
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
