#pragma once
// What the buttons of the first-run wizard do. Each runs as a listener on the window's root view; the
// caller redraws.

#include <cstdint>

#include "listeners/listener_frame.hpp"

namespace vantorel::handlers {

// The wizard's steps are numbered from 0 up to this one.
inline constexpr std::uint8_t kOnboardingLastStep = 2;

// "onboarding-open-folder": the folder dialog for the active pane; the wizard stays on its step.
void onboarding_open_folder(RootView& view, RootContext& cx);
// "onboarding-back": one step back, never below the first.
void onboarding_back(RootView& view);
// "onboarding-skip": ends the wizard for good (remembered in the settings).
void onboarding_skip(RootView& view);
// "onboarding-next": the next step; on the last one it ends the wizard as Skip does.
void onboarding_next(RootView& view);

}  // namespace vantorel::handlers
