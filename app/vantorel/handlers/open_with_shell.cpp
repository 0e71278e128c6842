#include "handlers/open_with_shell.hpp"

#include <string>
#include <utility>

#include "file_tree/file_tree.hpp"
#include "handlers/listener_frame.hpp"
#include "platform/ui/app.hpp"
#include "platform/ui/services.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/text/diff.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace vantorel::handlers {
namespace {

// What the toast calls the target: a file or folder by its last name (in its safe shown form), a link whole.
std::string toast_name(std::string_view target) {
    if (target.find("://") != std::string_view::npos) return std::string(target);
    return file_tree::shown_name(vantorel_core::path_basename(target));
}

}  // namespace

void show_open_failed(shell::RootView& view, std::string_view target, std::string_view reason) {
    show_toast_text(view, vantorel_core::i18n_lookup_with2(view.language, "editor.open_failed", toast_name(target), reason));
}

void open_with_shell(platform::ui::PlatformServices& services, std::string_view target,
                     std::function<void(std::string)> failed) {
    if (target.empty()) return;
    services.open_url(std::string(target), std::move(failed));
}

void open_with_shell_from_window(std::string_view target, platform::ui::Context<shell::RootView>& cx) {
    auto failed = [weak = cx.weak_entity(), target = std::string(target)](std::string reason) {
        weak.update([&](shell::RootView& view, platform::ui::Context<shell::RootView>& view_cx) {
            show_open_failed(view, target, reason);
            view_cx.notify();
        });
    };
    open_with_shell(cx.app().services(), target, std::move(failed));
}

}  // namespace vantorel::handlers
