// Closing the first-run wizard.

#include "platform/ui/entity.hpp"
#include "shell/root_view.hpp"

namespace vantorel::shell {

void RootView::dismiss_onboarding(platform::ui::Context<RootView>& cx) {
    onboarding_open = false;
    onboarding_shown = true;  // the settings file remembers it: the wizard never opens again
    save_ui_settings();
    cx.notify();
}

}  // namespace vantorel::shell
