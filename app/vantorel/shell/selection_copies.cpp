/*
 * Copies the selection of the editor or the composer by passing the matching field and the app's
 * services to copy_field_selection, whose answer goes back to the caller unchanged.
 */
#include "shell/selection_copies.hpp"

#include "platform/ui/app.hpp"
#include "platform/ui/window.hpp"
#include "shell/field_clipboard.hpp"
#include "state/root_view.hpp"

namespace vantorel::shell {

bool copy_editor_selection(RootView& view, platform::ui::Window& window) {
    return copy_field_selection(view, vantorel_core::FocusedField::Editor, window.app().services());
}

bool copy_input_selection(RootView& view, platform::ui::Window& window) {
    return copy_field_selection(view, vantorel_core::FocusedField::Composer, window.app().services());
}

}  // namespace vantorel::shell
