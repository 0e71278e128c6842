/*
 * Keeps one process-wide list of registered root views and answers from it which window holds a
 * session or a waiting request. The list stores weak handles and window ids; each question
 * upgrades the handles and reads panes, detached turns and sidebar lists from the live views.
 * Questions about other windows go through other_root_views, which finds the asking view's entry
 * to learn its app, so a view that was never registered sees no other window. The list has no
 * lock.
 */
#include "state/session_registry.hpp"

#include <algorithm>
#include <cstdint>

#include "agent/tools/approval.hpp"
#include "platform/ui/app.hpp"
#include "platform/ui/backend.hpp"
#include "platform/ui/window.hpp"
#include "state/root_view.hpp"

namespace vantorel::shell {

namespace {

struct KnownView {
    platform::ui::App* app = nullptr;
    std::uint64_t window_id = 0;
    platform::ui::WeakEntity<RootView> view;
    // Identity only: it is compared with a view's address and not dereferenced here.
    const RootView* address = nullptr;
};

std::vector<KnownView>& known_views() {
    static std::vector<KnownView> views;
    return views;
}

// The weak handle is upgraded as well because a new view may reuse the address of one that is
// gone. The pointer leads into the vector, so it must not be kept across register_root_view, which
// erases and appends.
const KnownView* known_view_of(const RootView& view) {
    for (const KnownView& known : known_views())
        if (known.address == &view && known.view.upgrade()) return &known;
    return nullptr;
}

void bring_forward(const RootView& view) {
    const KnownView* known = known_view_of(view);
    if (known == nullptr) return;
    // The window is looked up by its id on each call; when it or its platform window is null,
    // nothing is raised.
    if (platform::ui::Window* window = known->app->window(platform::ui::WindowHandle(known->window_id)))
        if (platform::ui::PlatformWindow* native = window->platform_window()) native->raise();
}

bool is_builtin(const RootView& view, std::size_t pane) {
    // A pane past the end of pane_agent counts as built-in, so a false result also proves that
    // pane_agent[pane] is in range.
    return pane >= view.pane_agent.size() || view.pane_agent[pane] == PaneAgent::Builtin;
}

// Every value but Codex gives "Claude", so callers rule out Builtin first.
std::string agent_name(PaneAgent agent) { return agent == PaneAgent::Codex ? "Codex" : "Claude"; }

std::string shown_label(const RootView& view, std::size_t pane) {
    // The active pane's label is read from session_label, not from its entry in
    // pane_session_labels.
    if (pane == view.active_pane) return view.session_label;
    return pane < view.pane_session_labels.size() ? view.pane_session_labels[pane] : std::string();
}

// The request waiting in `view` outside `skip` (a pane index; none skips nothing).
std::optional<WaitingRequest> waiting_in(const RootView& view, std::optional<std::size_t> skip) {
    std::optional<agent::ApprovalGate::Request> asked;
    // The gate's request carries no pane index; the turn it belongs to is found below by comparing
    // its asker with the cancel object of each built-in pane and detached turn.
    if (view.agent_control) asked = view.agent_control->pending_request();
    for (std::size_t pane = 0; pane < view.pane_count(); ++pane) {
        // An empty skip equals no index, so then no pane is left out.
        if (pane == skip) continue;
        const std::string project = view.pane_project(pane).value_or("");
        if (is_builtin(view, pane)) {
            if (asked && pane < view.pane_cancel.size() && view.pane_cancel[pane] &&
                view.pane_cancel[pane].get() == asked->asker)
                return WaitingRequest{false, &view, pane, project, shown_label(view, pane), {}};
            continue;
        }
        const bool permission = pane < view.pane_permission.size() && !view.pane_permission[pane].waiting.empty();
        const bool question = pane < view.pane_question.size() && view.pane_question[pane].has_value();
        if (permission || question)
            return WaitingRequest{false, &view, pane, project, {}, agent_name(view.pane_agent[pane])};
    }
    // Detached turns come after the panes. With three panes and skip 0, the order is pane 1, pane
    // 2, then the detached turns; a request asked by pane 0 matches none of them.
    if (asked) {
        for (const DetachedTurn& turn : view.detached_turns)
            if (turn.cancel && turn.cancel.get() == asked->asker)
                return WaitingRequest{false, &view, std::nullopt, turn.origin.project, turn.origin.session, {}};
    }
    return std::nullopt;
}

}  // namespace

void register_root_view(platform::ui::Window& window, platform::ui::WeakEntity<RootView> view) {
    std::vector<KnownView>& views = known_views();
    // Entries of closed views are dropped only here; until the next registration the readers pass
    // over them by a failed upgrade.
    std::erase_if(views, [](const KnownView& known) { return !known.view.upgrade(); });
    // Read before the handle is moved into the entry. It stays null when the view is already gone.
    const RootView* address = nullptr;
    if (std::optional<platform::ui::Entity<RootView>> entity = view.upgrade()) address = &entity->read();
    views.push_back({&window.app(), window.window_id(), std::move(view), address});
}

std::vector<platform::ui::Entity<RootView>> registered_root_views(platform::ui::App& app, const RootView* except) {
    // The result is a list of its own, so callers can update views while looping over it without
    // depending on known_views staying unchanged.
    std::vector<platform::ui::Entity<RootView>> open;
    for (const KnownView& known : known_views()) {
        if (known.app != &app || !app.window(platform::ui::WindowHandle(known.window_id))) continue;
        if (known.address == except) continue;
        if (std::optional<platform::ui::Entity<RootView>> view = known.view.upgrade()) open.push_back(std::move(*view));
    }
    return open;
}

std::optional<platform::ui::Entity<RootView>> registered_root_view_of(platform::ui::App& app, std::uint64_t window_id) {
    for (const KnownView& known : known_views()) {
        if (known.app != &app || known.window_id != window_id) continue;
        // A matching entry whose view is gone does not end the search.
        if (std::optional<platform::ui::Entity<RootView>> view = known.view.upgrade()) return view;
    }
    return std::nullopt;
}

std::vector<platform::ui::Entity<RootView>> other_root_views(const RootView& view) {
    const KnownView* known = known_view_of(view);
    if (known == nullptr) return {};
    return registered_root_views(*known->app, &view);
}

bool show_session_open_elsewhere(const RootView& asking, std::string_view project, std::string_view label,
                                 const std::function<void(RootView&)>& open_there) {
    // An empty label could equal the origin of a detached turn that has no session, so it is
    // turned away first.
    if (label.empty()) return false;
    const TurnOrigin origin{std::string(project), std::string(label)};
    for (const platform::ui::Entity<RootView>& other : other_root_views(asking)) {
        const RootView& holder = other.read();
        const std::optional<std::size_t> pane = holder.pane_showing_session(project, label);
        const bool detached = std::any_of(holder.detached_turns.begin(), holder.detached_turns.end(),
                                          [&](const DetachedTurn& turn) { return turn.origin == origin; });
        // A pane takes precedence below when the same window has both a pane and a detached turn
        // for the session.
        if (!pane && !detached) continue;
        other.update([&](RootView& view, platform::ui::Context<RootView>& cx) {
            if (pane) {
                if (*pane != view.active_pane) view.switch_pane(*pane);
            } else if (open_there) {
                // Reached only for a detached turn. Without a callback the window still comes
                // forward and the result is still true.
                open_there(view);
            }
            cx.notify();
        });
        bring_forward(holder);
        return true;
    }
    return false;
}

// Changes nothing, and unlike session_open_anywhere it does not count a session that is merely
// listed in a sidebar.
bool session_shown_elsewhere(const RootView& view, std::string_view project, std::string_view label) {
    if (label.empty()) return false;
    for (const platform::ui::Entity<RootView>& other : other_root_views(view)) {
        const RootView& holder = other.read();
        if (holder.pane_showing_session(project, label)) return true;
        for (const DetachedTurn& turn : holder.detached_turns)
            if (turn.origin.project == project && turn.origin.session == label) return true;
    }
    return false;
}

bool session_open_anywhere(const RootView& view, std::string_view project, std::string_view label) {
    const auto holds = [&](const RootView& holder) {
        if (holder.pane_showing_session(project, label)) return true;
        for (const DetachedTurn& turn : holder.detached_turns)
            if (turn.origin.project == project && turn.origin.session == label) return true;
        for (const vantorel_core::SidebarProject& listed : holder.projects)
            if (listed.name == project && std::find(listed.sessions.begin(), listed.sessions.end(), label) !=
                                              listed.sessions.end())
                return true;
        return false;
    };
    // The view is asked directly because other_root_views leaves it out; this also works for an
    // unregistered view.
    if (holds(view)) return true;
    for (const platform::ui::Entity<RootView>& other : other_root_views(view))
        if (holds(other.read())) return true;
    return false;
}

bool relay_session_held_elsewhere(const RootView& view, std::string_view relay_id) {
    for (const platform::ui::Entity<RootView>& other : other_root_views(view)) {
        const RootView& holder = other.read();
        if (holder.pane_of_relay_session(relay_id)) return true;
        // The per-pane vectors may be shorter than pane_count, so each index is checked against
        // the vector it reads.
        for (std::size_t pane = 0; pane < holder.pane_count() && pane < holder.pane_cli_session.size(); ++pane) {
            if (is_builtin(holder, pane) || pane >= holder.pane_cli.size() || !holder.pane_cli[pane]) continue;
            if (holder.pane_cli_session[pane] == relay_id) return true;
        }
    }
    return false;
}

void let_go_of_session_everywhere(RootView& view, std::string_view project, std::string_view label) {
    // The caller already holds this view for writing, so it is changed directly; only the other
    // windows go through update and are notified here.
    view.let_go_of_session(project, label);
    for (const platform::ui::Entity<RootView>& other : other_root_views(view)) {
        other.update([&](RootView& holder, platform::ui::Context<RootView>& cx) {
            holder.let_go_of_session(project, label);
            cx.notify();
        });
    }
}

std::optional<WaitingRequest> request_waiting_elsewhere(const RootView& view) {
    // The view's own active pane is skipped because the user already sees it. In other windows no
    // pane is skipped, not even the active one.
    if (std::optional<WaitingRequest> here = waiting_in(view, view.active_pane)) return here;
    for (const platform::ui::Entity<RootView>& other : other_root_views(view)) {
        if (std::optional<WaitingRequest> there = waiting_in(other.read(), std::nullopt)) {
            // waiting_in leaves this flag false, whichever window it looked at.
            there->other_window = true;
            return there;
        }
    }
    return std::nullopt;
}

bool show_pane_elsewhere(const RootView& asking, const WaitingRequest& request) {
    // A detached turn's request has no pane to switch to.
    if (!request.pane) return false;
    for (const platform::ui::Entity<RootView>& other : other_root_views(asking)) {
        // The request may be older than the window it names, so its pointer is only compared until
        // a live view matches; after that it can be dereferenced.
        if (&other.read() != request.window) continue;
        other.update([&](RootView& view, platform::ui::Context<RootView>& cx) {
            // Panes may have closed since the request was read. An index now out of range leaves
            // the active pane alone, yet the window still comes forward.
            if (*request.pane < view.pane_count() && *request.pane != view.active_pane) view.switch_pane(*request.pane);
            cx.notify();
        });
        bring_forward(*request.window);
        return true;
    }
    return false;
}

}  // namespace vantorel::shell
