#pragma once
// The main windows' root views of the process, for what concerns every window at once: the quit, which
// asks about an unsaved document in any window and saves every window. Used on the UI thread only.

#include <vector>

#include "platform/ui/entity.hpp"

namespace platform::ui {
class App;
class Window;
}  // namespace platform::ui

namespace vantorel::shell {

class RootView;

// Records the root view of a newly built main window.
void remember_root_view(platform::ui::Window& window, platform::ui::WeakEntity<RootView> view);

// The root views of the application's open main windows, in the order the windows were opened, `except`
// left out (the view whose update is running).
std::vector<platform::ui::Entity<RootView>> open_root_views(platform::ui::App& app, const RootView* except);

// Whether the application may quit now, asked from `asking`'s window: yes when no open window holds an
// unsaved document; else as for dropping that window's open document (`may_drop_document` with the quit
// action), the first such window's document named in `asking`'s toast.
bool may_quit_every_window(RootView& asking, platform::ui::App& app);

// Every way the program ends goes through here before the application quits: each open window's turns
// stop (`RootView::stop_every_turn`), `running` (the view whose update is running, or none) among them,
// and the shell commands they started end, waited for with a bound.
void end_every_turn(platform::ui::App& app, RootView* running);

}  // namespace vantorel::shell
