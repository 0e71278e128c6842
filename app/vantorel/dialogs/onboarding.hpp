#pragma once
// The first-run wizard's card: three steps (the product and its two modes, opening a project folder, the
// shortcuts and the rulebooks), the step dots and the buttons that move between the steps or end the wizard
// for good. The caller places it in the modal backdrop.

#include <cstdint>

#include "listeners/listener_frame.hpp"
#include "platform/ui/element.hpp"

namespace vantorel::dialogs {

// The card of the current step; any step beyond 1 shows the last one.
platform::ui::Div render_onboarding(const shell::RootView& root, handlers::RootContext& cx);

// Appends the dot of step `index` to `row`: the current step's dot in primary text, the others washed.
platform::ui::Div onboarding_step_dot(std::uint8_t step, platform::ui::Div row, std::uint8_t index);

}  // namespace vantorel::dialogs
