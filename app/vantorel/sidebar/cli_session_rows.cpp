/*
 * Turns the cached list of command-line sessions into sidebar rows for the agent that the active
 * pane runs. The section picks the agent, filters the cache down to its kind and hands a copy of
 * each entry to the row builder, which compares the entry's id with the sessions bound to the
 * panes to find its highlight and marker. Nothing is changed while drawing: opening, pinning and
 * archiving happen in click listeners that carry their own copies of the id or entry. The per-pane
 * vectors may be shorter than the pane index, so each lookup checks its range first.
 */
#include "sidebar/cli_session_rows.hpp"

#include <fmt/core.h>
#include <utility>

#include "handlers/cli_session_handlers.hpp"
#include "platform/ui/window.hpp"
#include "style/agent_brand.hpp"
#include "style/row_style.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"
#include "vantorel_core/cli/cli_kind.hpp"
#include "vantorel_core/text/diff.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace vantorel::sidebar {

namespace ui = platform::ui;
namespace slot = frame::slot;
using frame::theme_color;
using handlers::Redraw;
using handlers::RootContext;
using shell::PaneAgent;
using shell::RootView;

namespace {

// The session id a pane's stored reference names: the text after its first ':'.
std::optional<std::string_view> bound_session(const RootView& view, std::size_t pane) {
    // Gives a view into the string stored in the RootView, valid only until that entry changes.
    // Only the first colon splits, so "x:ab:1" yields "ab:1"; a reference without a colon counts
    // as no session.
    if (pane >= view.pane_cli_session.size() || !view.pane_cli_session[pane]) return std::nullopt;
    const std::string& bound = *view.pane_cli_session[pane];
    const std::size_t colon = bound.find(':');
    if (colon == std::string::npos) return std::nullopt;
    return std::string_view(bound).substr(colon + 1);
}

// The built-in agent and the command-line agents report a running turn in different places: a
// per-pane flag that may be null, and the session object. A pane past the end of pane_agent is
// treated as built-in, and a missing flag or session means that no turn runs.
bool pane_runs_turn(const RootView& view, std::size_t pane) {
    const bool builtin = pane >= view.pane_agent.size() || view.pane_agent[pane] == PaneAgent::Builtin;
    if (builtin) return pane < view.pane_busy.size() && view.pane_busy[pane] && view.pane_busy[pane]->load();
    return pane < view.pane_cli.size() && view.pane_cli[pane] && view.pane_cli[pane]->busy();
}

// Gives none both for the built-in agent and for an active pane without an entry, so a caller that
// gets a value can rely on it being a command-line agent.
std::optional<PaneAgent> active_cli_agent(const RootView& view) {
    if (view.active_pane >= view.pane_agent.size()) return std::nullopt;
    const PaneAgent agent = view.pane_agent[view.active_pane];
    if (agent == PaneAgent::Builtin) return std::nullopt;
    return agent;
}

}  // namespace

// A running turn wins over the unread mark, so an unread session that is busy in a pane shows only
// "⟳". A pane without a bound session is an empty optional, which never equals the id, not even an
// empty one.
std::string_view cli_session_marker(const RootView& view, const std::string& id) {
    // Pane 0 is examined even when pane_roots is empty; the two helpers check their own ranges, so
    // the extra index does no out-of-range read.
    const std::size_t panes = std::max<std::size_t>(view.pane_roots.size(), 1);
    for (std::size_t pane = 0; pane < panes; ++pane) {
        if (bound_session(view, pane) == std::string_view(id) && pane_runs_turn(view, pane)) return "⟳";
    }
    return view.unread_cli_sessions.contains(id) ? "●" : "";
}

// The entry is taken by value because the row's click listener keeps it after this call. It is
// moved there in the last statement, so everything else that needs the entry has to come before
// that.
ui::Div render_cli_sessions(const RootView& view, vantorel_core::CliSessionListItem entry, const RootContext& cx) {
    // A separate copy, so that the listeners below do not depend on the entry that is moved away
    // at the end.
    const std::string id = entry.id;
    const bool active = bound_session(view, view.active_pane) == std::string_view(id);
    const bool pinned = view.pinned_cli_sessions.contains(id);
    const std::string_view marker = cli_session_marker(view, id);
    // The same group name goes to the row and to its hover-only buttons, which ties their
    // visibility to this row. The id keeps the name distinct between rows.
    const std::string group = fmt::format("clisess-{}", id);
    const bool codex = entry.kind == vantorel_core::CliKind::Codex;

    ui::Div row = ui::div()
                      .id(fmt::format("cli-session-{}", id))
                      .group(group)
                      .flex()
                      .flex_row()
                      .items_center()
                      .gap(ui::rems(0.25f))
                      .padding_y(ui::rems(0.25f))
                      .padding_x(ui::rems(0.5f))
                      .rounded(ui::rems(0.375f))
                      .text_size(ui::rems(0.875f));
    // Only a row that is not active gets a hover style, so the selected background stays put under
    // the pointer.
    if (active)
        row = std::move(row).bg(theme_color(slot::selected)).text_color(theme_color(slot::text));
    else
        row = std::move(row)
                  .text_color(theme_color(slot::text_muted))
                  .hover({.background = theme_color(slot::hover),
                          .text_color = theme_color(slot::text_secondary)});

    row = std::move(row)
              .child(ui::div()
                         .flex_none()
                         .text_size(ui::rems(0.75f))
                         .text_color(codex ? frame::kCodexBrand : frame::kClaudeBrand)
                         .child(ui::text(codex ? "◆" : "✦")))
              .child(fill_ellipsis(ui::div()).child(ui::outside_text(entry.title)));

    // A pinned session keeps its pin in view in the accent colour, while an unpinned one offers
    // the button only when its row is hovered.
    ui::Div pin = row_button(fmt::format("cli-pin-{}", id), "📌");
    if (pinned)
        pin = std::move(pin).text_color(theme_color(slot::accent));
    else
        pin = shown_on_row_hover(std::move(pin), group);
    row = std::move(row).child(std::move(pin).on_click(handlers::listener<ui::ClickEvent>(
        cx, Redraw::Yes, [id](RootView& v, const ui::ClickEvent&, ui::Window& w, RootContext&) {
            // The row has a click listener of its own that opens the session; without this call a
            // click on the pin would reach it too.
            w.stop_propagation();
            handlers::toggle_cli_session_pin(v, id);
        })));

    // The colour is chosen by comparing the marker text, so "⟳" here must stay the same string
    // that cli_session_marker returns.
    if (!marker.empty())
        row = std::move(row).child(ui::div()
                                       .flex_none()
                                       .text_size(ui::rems(0.75f))
                                       .text_color(theme_color(marker == "⟳" ? slot::accent : slot::success))
                                       .child(ui::text(std::string(marker))));

    row = std::move(row).child(
        shown_on_row_hover(row_button(fmt::format("cli-arch-{}", id), "🗄"), group)
            .on_click(handlers::listener<ui::ClickEvent>(
                cx, Redraw::Yes, [id](RootView& v, const ui::ClickEvent&, ui::Window& w, RootContext&) {
                    // Keeps the click from also opening the session that is being archived.
                    w.stop_propagation();
                    handlers::archive_cli_session(v, id);
                })));

    return std::move(row).on_click(handlers::listener<ui::ClickEvent>(
        cx, Redraw::Yes, [entry = std::move(entry)](RootView& v, const ui::ClickEvent&, ui::Window&, RootContext&) {
            handlers::open_cli_session(v, entry);
        }));
}

std::optional<ui::Div> render_cli_section(const RootView& view, const RootContext& cx) {
    const std::optional<PaneAgent> agent = active_cli_agent(view);
    if (!agent) return std::nullopt;
    // The cast carries the numeric value over unchanged, so both enums must number the
    // command-line agents alike. Builtin cannot get here, since active_cli_agent has turned it
    // into none.
    const auto kind = static_cast<vantorel_core::CliKind>(*agent);
    // The title names the active pane's folder by its last path part, and falls back to the
    // translated workspace word when the pane has no folder.
    std::string project(vantorel_core::i18n_lookup(view.language, "nav.workspace"));
    if (std::optional<std::string> folder = view.active_pane_root()) project = vantorel_core::path_basename(*folder);

    auto line = [](std::string text) {
        return ui::div()
            .padding_x(ui::rems(0.5f))
            .padding_y(ui::rems(0.25f))
            .text_size(ui::rems(0.75f))
            .text_color(theme_color(slot::text_faint))
            .child(ui::outside_text(std::move(text)));
    };
    ui::Div section =
        ui::div()
            .flex()
            .flex_col()
            .gap(ui::rems(0.25f))
            .child(line(vantorel_core::i18n_lookup_with2(view.language, "sidebar.cli_sessions", project,
                                                         vantorel_core::cli_display_name(kind)))
                       .font_weight(ui::FontWeight::Medium));
    // The cache can hold rows of both kinds, so a cache that is not empty does not mean that this
    // section has a row. With two Codex entries and a Claude pane the flag stays false and the
    // empty line is shown.
    bool any = false;
    for (const vantorel_core::CliSessionListItem& entry : view.cli_session_cache.rows) {
        if (entry.kind != kind) continue;
        any = true;
        section = std::move(section).child(render_cli_sessions(view, entry, cx));
    }
    if (!any)
        section = std::move(section).child(
            line(std::string(vantorel_core::i18n_lookup(view.language, "sessions.empty_folder"))));
    return section;
}

}  // namespace vantorel::sidebar
