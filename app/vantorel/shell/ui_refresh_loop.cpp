#include "platform/ui/app.hpp"
#include "shell/root_view.hpp"

namespace vantorel::shell {

void spawn_ui_refresh_loop(platform::ui::App&, platform::ui::WeakEntity<RootView>) {}
void pump_events(RootView&, platform::ui::Context<RootView>&) {}

}  // namespace vantorel::shell
