/*
 * Supplies an empty element for the editor region and ignores its arguments.
 */
#include "frame/pending_views.hpp"

#include "shell/root_view.hpp"

namespace vantorel::frame {

namespace ui = platform::ui;

ui::Div editor_pane_slot(shell::RootView&, ui::Window&, handlers::RootContext&) { return ui::div(); }

}  // namespace vantorel::frame
