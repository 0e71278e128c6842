/*
 * Hands the keyboard to the editor by switching both focus flags together, so they never both
 * claim it.
 */
#include "handlers/editor_pane_handlers.hpp"

#include "state/root_view.hpp"

namespace vantorel::handlers {

bool focus_editor_body(shell::RootView& view) {
    if (!view.open_file || view.open_file->read_only) return false;
    view.editor_focused = true;
    view.input_focused = false;
    return true;
}

}  // namespace vantorel::handlers
