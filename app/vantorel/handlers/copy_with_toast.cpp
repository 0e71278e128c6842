/*
 * Joins the clipboard write to its confirmation: the toast appears only when write_clipboard
 * reports success, so a failed copy shows none.
 */
#include "handlers/copy_with_toast.hpp"

#include "handlers/follow_ups.hpp"
#include "listeners/listener_frame.hpp"
#include "platform/ui/app.hpp"
#include "platform/ui/window.hpp"

namespace vantorel::handlers {

void copy_with_toast(shell::RootView& view, platform::ui::Window& window, const std::string& text) {
    if (write_clipboard(view, window.app().services(), text)) show_toast(view, "toast.copied");
}

}  // namespace vantorel::handlers
