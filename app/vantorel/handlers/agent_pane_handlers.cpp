#include "handlers/agent_pane_handlers.hpp"

#include <algorithm>
#include <chrono>

#include "handlers/open_with_shell.hpp"
#include "platform/ui/app.hpp"
#include "platform/ui/list.hpp"
#include "platform/ui/window.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/text/text.hpp"

namespace vantorel::handlers {

using shell::PaneAgent;

namespace {

// The sidebar reloads its session lists when they are old enough; a new session moves their time back so
// that the next reload comes soon, without forcing one at once.
constexpr std::chrono::seconds kSessionRefreshLead{3};

}  // namespace

void on_pane_click(RootView& view, std::size_t pane) {
    view.switch_pane(pane);
}

void on_pane_folder(RootView& view, RootContext& cx, std::size_t pane) {
    view.pick_folder(pane, cx);
}

void on_open_pane_folder(const std::string& folder, RootContext& cx) {
    open_with_shell_from_window(folder, cx);
}

void on_pane_views(RootView& view, std::size_t pane) {
    view.switch_pane(pane);
    view.views_dialog_root = pane < view.pane_roots.size() ? view.pane_roots[pane] : std::nullopt;
    view.views_dialog_open = true;
}

void on_pane_new_session(RootView& view, platform::ui::Window& window, std::size_t pane) {
    view.switch_pane(pane);
    view.start_new_session(window.app().clock().now());
}

void on_load_more(RootView& view) {
    view.load_older_messages();
}

void on_scrollbar_position(platform::ui::ListState& state, float y, float viewport) {
    const float fraction = viewport > 0 ? std::clamp(y / viewport, 0.0f, 1.0f) : 0.0f;
    state.set_scroll_fraction(fraction);
}

}  // namespace vantorel::handlers

namespace vantorel::shell {

void RootView::start_new_session(Instant now) {
    save_state();
    const std::size_t active = active_pane;
    const bool builtin = active >= pane_agent.size() || pane_agent[active] == PaneAgent::Builtin;
    // The running turn is stopped in the session it belongs to; sent later, the message queued behind it
    // would start the new session with the old one's text, so it goes back into the composer.
    leave_turn_session(active, LeaveTurn::Stop);
    if (builtin) {
        constexpr auto lead = handlers::kSessionRefreshLead;
        sidebar_mark = now.time_since_epoch() < lead ? now : now - lead;
        new_session();
    } else {
        messages.clear();
        older_messages.clear();
    }
    restart_active_pane();
    expanded_texts.clear();
    save_state();
}

void RootView::on_timeline_scroll(const platform::ui::ListScrollEvent& event) {
    if (event.first_visible == 0 && !older_messages.empty())
        load_older_messages();
}

}  // namespace vantorel::shell
