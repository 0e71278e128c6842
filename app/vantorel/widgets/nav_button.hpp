#pragma once
// One mode button of the navigation rail: highlighted while its mode is the window's, and a click makes its
// mode the window's.

#include <string>

#include "handlers/listener_frame.hpp"
#include "platform/ui/element.hpp"
#include "state/root_view.hpp"

namespace vantorel::dialogs {

// `current` is the window's mode, `own` the button's; the click runs `set_nav_mode` with `own`.
platform::ui::Div nav_button(const handlers::RootContext& cx, shell::NavMode current, shell::NavMode own,
                             std::string id_name, std::string label);

}  // namespace vantorel::dialogs
