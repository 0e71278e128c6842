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

// Where a quit request comes from: a person at a window, who can answer the question about an unsaved
// document, or the system (SIGINT, SIGTERM), where nobody can.
enum class QuitFrom { Window, System };

// Every quit of the application goes through here: Ctrl+Q, the menu's Quit, the last window's close and a
// termination signal. From a window it asks first (`may_quit_every_window`) and then saves every window
// (`RootView::quit_saving`); from the system it asks nothing: each window's unsaved document is saved as
// Ctrl+S saves it, then every window is saved and the application quits.
void quit_every_window(RootView& asking, platform::ui::Context<RootView>& cx, QuitFrom from);

// `quit_every_window` asked from the active main window (else the first one open); with no main window
// open the application quits at once.
void quit_from_active_window(platform::ui::App& app, QuitFrom from);

// Every way the program ends goes through here before the application quits: each open window's turns
// stop (`RootView::stop_every_turn`), `running` (the view whose update is running, or none) among them,
// and the shell commands they started end, waited for with a bound.
void end_every_turn(platform::ui::App& app, RootView* running);

}  // namespace vantorel::shell
