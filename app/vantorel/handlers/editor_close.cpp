#include "handlers/editor_close.hpp"

#include "state/root_view.hpp"

namespace vantorel::handlers {

void close_editor_file(shell::RootView& view) {
    view.open_file.reset();
    view.input_focused = true;
    view.editor_focused = false;
}

}  // namespace vantorel::handlers
