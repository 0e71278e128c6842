#include "shell/selection_copies.hpp"

#include "handlers/follow_ups.hpp"
#include "listeners/listener_frame.hpp"
#include "platform/ui/app.hpp"
#include "platform/ui/window.hpp"
#include "state/root_view.hpp"

namespace vantorel::shell {

bool copy_editor_selection(RootView& view, platform::ui::Window& window) {
    if (!view.open_file) return false;
    const vantorel_core::EditBuffer& buffer = view.open_file->buffer;
    if (buffer.selection_start >= buffer.selection_end) return false;
    handlers::write_clipboard(view, window.app().services(), buffer.selected_text());
    return true;
}

bool copy_input_selection(RootView& view, platform::ui::Window& window) {
    if (view.input_selection_start >= view.input_selection_end) return false;
    handlers::write_clipboard(view, window.app().services(), view.input_selected_text());
    return true;
}

}  // namespace vantorel::shell
