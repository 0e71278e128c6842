#include "shell/selection_copies.hpp"

#include "handlers/listener_frame.hpp"
#include "vantorel_core/state/app_state.hpp"
#include "vantorel_core/state/editor_doc.hpp"

namespace vantorel::shell {

bool copy_editor_selection(const std::optional<vantorel_core::EditorDoc>& open_file, platform::ui::Window& window) {
    if (!open_file) return false;
    const vantorel_core::EditBuffer& buffer = open_file->buffer;
    if (buffer.selection_start >= buffer.selection_end) return false;
    handlers::write_clipboard(window, buffer.selected_text());
    return true;
}

bool copy_input_selection(const vantorel_core::AppState& state, platform::ui::Window& window) {
    if (state.input_selection_start >= state.input_selection_end) return false;
    handlers::write_clipboard(window, state.input_selected_text());
    return true;
}

}  // namespace vantorel::shell
