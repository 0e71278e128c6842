/*
 * Fills the window's toast and wraps the clipboard service so that its failures become toasts.
 * Each message ends in show_toast_text, which overwrites text and countdown together, so the
 * latest one wins. The clipboard functions also return the outcome, so a caller can stop after a
 * failure.
 */
#include "handlers/follow_ups.hpp"

#include "platform/ui/app.hpp"
#include "platform/ui/services.hpp"
#include "platform/ui/window.hpp"
#include "state/root_view.hpp"
#include "state/window_text.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace vantorel::handlers {

void show_toast(RootView& view, std::string_view key) {
    show_toast_text(view, shell::window_text(view, key));
}

void show_toast_text(RootView& view, std::string text, std::uint32_t frames) {
    view.toast = std::move(text);
    view.toast_frames = frames;
}

bool write_clipboard(RootView& view, platform::ui::PlatformServices& services, const std::string& text) {
    const vantorel_core::Status written = services.write_clipboard(text);
    if (!written)
        show_toast_text(view, vantorel_core::i18n_lookup_with(view.language, "toast.clipboard_write_failed",
                                                              written.error().message));
    return written.ok();
}

std::optional<std::string> read_clipboard(RootView& view, platform::ui::PlatformServices& services) {
    vantorel_core::Result<std::optional<std::string>> text = services.read_clipboard();
    // Two layers are told apart here: a failed read raises the toast, while a successful read
    // without text passes on as none, silently.
    if (!text) {
        show_toast_text(view, vantorel_core::i18n_lookup_with(view.language, "toast.clipboard_read_failed",
                                                              text.error().message));
        return std::nullopt;
    }
    return std::move(*text);
}

}  // namespace vantorel::handlers
