#include "platform/ui/app.hpp"
#include "platform/ui/window.hpp"
#include "shell/root_view.hpp"

namespace vantorel::shell {

RootView::RootView(BuildKey, platform::ui::Window& window) : focus_handle(window.new_focus_handle()) {
    ensure_pane_slots();
}

platform::ui::Entity<RootView> RootView::create(platform::ui::Window& window) {
    auto entity = window.app().new_entity<RootView>(BuildKey{}, window);
    spawn_ui_refresh_loop(window.app(), entity.downgrade());
    return entity;
}

platform::ui::Entity<RootView> RootView::new_for_window(platform::ui::Window& window, std::optional<std::string>) {
    return create(window);
}

platform::ui::Entity<RootView> restore_window_view(platform::ui::Window& window, std::string,
                                                   const vantorel_core::WindowState&) {
    return RootView::create(window);
}

}  // namespace vantorel::shell
