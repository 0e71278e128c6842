#pragma once
// One mode button of the navigation rail: highlighted while its mode is the window's; what a click does is
// the rail's (it makes the button's mode the window's).

#include <string>

#include "listeners/listener_frame.hpp"
#include "platform/ui/element.hpp"
#include "state/root_view.hpp"

namespace vantorel::dialogs {

// `current` is the window's mode, `own` the button's; a click runs `on_click`.
platform::ui::Div nav_button(shell::NavMode current, shell::NavMode own, std::string id_name, std::string label,
                             handlers::FrameCallback<platform::ui::ClickEvent> on_click);

}  // namespace vantorel::dialogs
