#pragma once
// The program's one registry of open sessions: its main windows, and through them which window and pane shows
// which stored conversation and which turn runs for which session. Every open of a session, every archive and
// every look for a waiting request asks it, so no window acts on a session another one holds. It is read from
// the windows themselves whenever it is asked, so it is never out of date. Used on the UI thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/entity.hpp"

namespace platform::ui {
class App;
class Window;
}  // namespace platform::ui

namespace vantorel::shell {

class RootView;
struct TurnOrigin;

// Records the root view of a newly built main window.
void register_root_view(platform::ui::Window& window, platform::ui::WeakEntity<RootView> view);
// The root views of the application's open main windows, in the order the windows were opened, `except`
// left out (the view whose update is running).
std::vector<platform::ui::Entity<RootView>> registered_root_views(platform::ui::App& app, const RootView* except);
// The root view of the open main window `window_id`; none when that window is no main window.
std::optional<platform::ui::Entity<RootView>> registered_root_view_of(platform::ui::App& app, std::uint64_t window_id);
// The other open main windows of the program `view` belongs to.
std::vector<platform::ui::Entity<RootView>> other_root_views(const RootView& view);

// When another window holds the stored session (project, label) — one of its panes shows it, or a turn of it
// runs on for the session with no pane showing it — that window shows it: the pane becomes its active one,
// or `open_there` opens the session in its active pane, which takes the turn back (the turn's approvals wait
// in that window). The window comes forward; true then, and `asking` leaves what it shows as it is.
bool show_session_open_elsewhere(const RootView& asking, std::string_view project, std::string_view label,
                                 const std::function<void(RootView&)>& open_there);
// Whether an open window other than `view` shows the built-in session (project, label) in one of its panes,
// or runs a turn of it on without a pane. A window being restored asks it before it shows a saved session.
bool session_shown_elsewhere(const RootView& view, std::string_view project, std::string_view label);
// Whether any open window, `view` among them, has the built-in session (project, label): a pane shows it, a
// turn of it runs on without a pane, or its sidebar lists it (a new session not stored yet included). Every
// new label and title is chosen against it (`AppState::session_open_anywhere`).
bool session_open_anywhere(const RootView& view, std::string_view project, std::string_view label);
// Whether an open window other than `view` holds the conversation a phone names by its relay id: one of its
// panes shows that built-in session (also under an id it had before a retitle), or resumes that
// command-line session ("claude:…", "codex:…").
bool relay_session_held_elsewhere(const RootView& view, std::string_view relay_id);

// `RootView::let_go_of_session` in every open window, `view` among them.
void let_go_of_session_everywhere(RootView& view, std::string_view project, std::string_view label);

// A request that waits for the user's answer in a pane or session not shown: the window and pane (or the
// turn that went on without a pane) it waits in, and the session it belongs to.
struct WaitingRequest {
    bool other_window = false;
    const RootView* window = nullptr;  // the window it waits in
    std::optional<std::size_t> pane;  // the pane of that window whose turn asks; none for a detached turn
    std::string project;
    std::string session;  // the built-in session's label; empty for a command-line pane
    std::string agent;    // the pane's agent name for a command-line pane ("Claude", "Codex")
};
// The first request waiting outside `view`'s active pane: in another pane of `view`, in a turn of `view` that
// went on without a pane, or in another window.
std::optional<WaitingRequest> request_waiting_elsewhere(const RootView& view);
// Shows the pane of another window that `request` waits in: it becomes that window's active pane and the
// window comes forward. False when that window is gone.
bool show_pane_elsewhere(const RootView& asking, const WaitingRequest& request);

}  // namespace vantorel::shell
