// The first-run wizard: its buttons and closing it for good.

#include "handlers/onboarding.hpp"

#include "platform/ui/entity.hpp"
#include "state/root_view.hpp"

namespace vantorel::handlers {

namespace {

void finish_onboarding(RootView& view) {
    view.onboarding_open = false;
    view.onboarding_shown = true;  // the settings file remembers it: the wizard never opens again
    view.save_ui_settings();
}

}  // namespace

void onboarding_open_folder(RootView& view, RootContext& cx) {
    view.pick_folder(view.active_pane, cx);
}

void onboarding_back(RootView& view) {
    if (view.onboarding_step > 0)
        --view.onboarding_step;
}

void onboarding_skip(RootView& view) {
    finish_onboarding(view);
}

void onboarding_next(RootView& view) {
    if (view.onboarding_step < kOnboardingLastStep)
        ++view.onboarding_step;
    else
        finish_onboarding(view);
}

}  // namespace vantorel::handlers

namespace vantorel::shell {

void RootView::dismiss_onboarding(platform::ui::Context<RootView>& cx) {
    handlers::finish_onboarding(*this);
    cx.notify();
}

}  // namespace vantorel::shell
