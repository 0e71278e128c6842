#include "handlers/open_with_shell.hpp"

#include <string>
#include <utility>

#include "file_tree/file_tree.hpp"
#include "handlers/follow_ups.hpp"
#include "listeners/listener_frame.hpp"
#include "platform/ui/app.hpp"
#include "platform/ui/services.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/text/diff.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace vantorel::handlers {
namespace {

// What the toast calls the target: a file or folder by its last name (in its safe shown form), a link whole.
std::string toast_name(std::string_view target) {
    if (target.find("://") != std::string_view::npos || target.starts_with("mailto:")) return std::string(target);
    return file_tree::shown_name(vantorel_core::path_basename(target));
}

// The failure report for `target`, heard on the UI thread: the window's toast, while the window lives.
std::function<void(std::string)> toast_on_failure(platform::ui::WeakEntity<shell::RootView> window,
                                                  std::string_view target) {
    return [window = std::move(window), target = std::string(target)](std::string reason) {
        window.update([&](shell::RootView& view, platform::ui::Context<shell::RootView>& view_cx) {
            show_open_failed(view, target, reason);
            view_cx.notify();
        });
    };
}

}  // namespace

void show_open_failed(shell::RootView& view, std::string_view target, std::string_view reason) {
    show_toast_text(view,
                    vantorel_core::i18n_lookup_with2(view.language, "editor.open_failed", toast_name(target), reason));
}

std::function<void(std::string_view)> window_opener(platform::ui::Context<shell::RootView>& cx) {
    // The platform services live as long as the application, which outlives every window and thread.
    return [services = &cx.app().services(), window = cx.weak_entity()](std::string_view target) {
        if (target.empty()) return;
        services->open_url(std::string(target), toast_on_failure(window, target));
    };
}

void open_with_shell_from_window(std::string_view target, platform::ui::Context<shell::RootView>& cx) {
    window_opener(cx)(target);
}

void reveal_from_window(std::string_view path, platform::ui::Context<shell::RootView>& cx) {
    if (path.empty()) return;
    cx.app().services().reveal_path(std::string(path), toast_on_failure(cx.weak_entity(), path));
}

}  // namespace vantorel::handlers
