#pragma once
// The workspace's dashboard tab: a hint without a project, a set-up card while the project has no
// ".vantorel/dashboard.md", otherwise a header with the refresh and web-edit actions above the rendered
// dashboard picture or, without a picture, the figures as native cards with their waiting and status texts.
// Rebuilt every frame from the root view and the dashboard job's two slots; it writes nothing.

#include "platform/ui/element.hpp"
#include "platform/ui/entity.hpp"

namespace vantorel::shell {
class RootView;
}

namespace vantorel::dashboard {

// Looks for the dashboard file on every frame: a file or a folder of that name counts as present.
platform::ui::Div render_dashboard_tab(shell::RootView& view, platform::ui::Context<shell::RootView>& cx);

}  // namespace vantorel::dashboard
