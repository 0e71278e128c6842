#include "handlers/copy_with_toast.hpp"

#include "handlers/listener_frame.hpp"

namespace vantorel::handlers {

void copy_with_toast(shell::RootView& view, platform::ui::Window& window, const std::string& text) {
    write_clipboard(window, text);
    show_toast(view, "toast.copied");
}

}  // namespace vantorel::handlers
