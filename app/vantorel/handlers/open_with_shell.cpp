#include "handlers/open_with_shell.hpp"

#include <string>
#include <utility>

#include "handlers/follow_ups.hpp"
#include "listeners/listener_frame.hpp"
#include "platform/ui/app.hpp"
#include "platform/ui/services.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/text/diff.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace vantorel::handlers {
namespace {

// What the toast calls the target: a file or folder by its last name, a link whole.
std::string shown_name(std::string_view target) {
    if (target.find("://") != std::string_view::npos) return std::string(target);
    return vantorel_core::path_basename(target);
}

}  // namespace

void open_with_shell(platform::ui::PlatformServices& services, std::string_view target,
                     std::function<void(std::string)> failed) {
    if (target.empty()) return;
    services.open_url(std::string(target), std::move(failed));
}

void open_with_shell_from_window(std::string_view target, platform::ui::Context<shell::RootView>& cx) {
    auto failed = [weak = cx.weak_entity(), name = shown_name(target)](std::string reason) {
        weak.update([&](shell::RootView& view, platform::ui::Context<shell::RootView>& view_cx) {
            show_toast_text(view, vantorel_core::i18n_lookup_with2(view.language, "editor.open_failed", name, reason));
            view_cx.notify();
        });
    };
    open_with_shell(cx.app().services(), target, std::move(failed));
}

}  // namespace vantorel::handlers
