// The status bar: sessions with a project, running agent jobs, gateway and internet reachability, this
// process's CPU and memory, the stutter badge, the version in the middle and the terminal button.

#include <chrono>
#include <cmath>

#include <fmt/format.h>

#include "agent/turn/turn_services.hpp"
#include "frame/frame_steps.hpp"
#include "handlers/terminal_panel.hpp"
#include "state/root_view.hpp"
#include "state/window_text.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"
#include "vantorel_core/protocol/program_version.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace vantorel::frame {

namespace ui = platform::ui;

namespace {

// The stutter badge shows this long after a slow render.
constexpr auto kStutterBadge = std::chrono::milliseconds(1500);

struct Reachability {
    std::size_t dot;
    std::string_view key;
};

Reachability internet_state(const account::HealthStatus& health) {
    if (!health.probed)
        return {slot::text_faint, "status.internet.wait"};
    if (health.online)
        return {slot::success, "status.internet"};
    return {slot::danger, "status.offline"};
}

Reachability server_state(const account::HealthStatus& health) {
    switch (health.server) {
        case 1:
            return {slot::success, "status.server"};
        case 2:
            return {slot::danger, "status.server.down"};
        default:
            return {slot::text_faint, "status.server.wait"};
    }
}

constexpr float kStatusRowHeightPx = kStatusBarHeightPx - 1;  // below the top border

// An item of the bar's left part: one line, its whole width, as tall as the bar with its text centred.
ui::Div bar_item(ui::Div item) {
    return std::move(item)
        .flex()
        .flex_row()
        .flex_none()
        .items_center()
        .h(ui::px(kStatusRowHeightPx))
        .whitespace_nowrap();
}

ui::Div coloured_text(std::size_t colour, std::string text) {
    return bar_item(ui::div().text_color(theme_color(colour)).child(ui::text(std::move(text))));
}

ui::Div reachability_item(const shell::RootView& view, Reachability state) {
    return bar_item(ui::div())
        .gap(ui::rems(0.25f))
        .child(coloured_text(state.dot, "●"))
        .child(coloured_text(slot::text_faint, shell::window_text(view, state.key)));
}

// Panes with a project folder; never 0, so a fresh window reads one session.
std::size_t sessions_with_project(const shell::RootView& view) {
    std::size_t count = 0;
    for (const auto& root : view.pane_roots)
        if (root) ++count;
    return count == 0 ? 1 : count;
}

}  // namespace

account::HealthStatus health_as_shown(account::HealthStatus health) {
    health.cpu_percent = std::round(health.cpu_percent);
    return health;
}

ui::Div render_status_bar(shell::RootView& view, handlers::RootContext& cx, ui::Instant now) {
    const account::HealthStatus health = health_as_shown(view.health ? view.health->load() : account::HealthStatus{});

    // The items stand in order of importance on one line of the bar's height; an item that does not fit
    // wraps onto a second line, which the bar hides, so the least important drop out whole, never cut.
    ui::Div left = ui::div()
                       .id("status-left")
                       .flex()
                       .flex_row()
                       .flex_wrap()
                       .flex_1()
                       .min_w(ui::px(0))
                       .h(ui::px(kStatusRowHeightPx))
                       .overflow_hidden()
                       .items_center()
                       .gap_x(ui::rems(0.75f))
                       .child(coloured_text(
                           slot::text_muted,
                           fmt::format("{} {}", vantorel_core::i18n_lookup(view.language, "status.sessions"),
                                       sessions_with_project(view))))
                       .child(coloured_text(slot::text_faint, vantorel_core::i18n_lookup_with(
                                                                  view.language, "status.processes",
                                                                  std::to_string(agent::live_workers()))))
                       .child(reachability_item(view, internet_state(health)))
                       .child(reachability_item(view, server_state(health)));
    if (health.sampled) {
        left = std::move(left)
                   .child(coloured_text(slot::text_faint, fmt::format("CPU {:.0f}%", health.cpu_percent)))
                   .child(coloured_text(slot::text_faint, fmt::format("RAM {}MB", health.mem_mib)));
    }
    if (view.frame_stamp && now - *view.frame_stamp < kStutterBadge)
        left = std::move(left).child(
            coloured_text(slot::text_muted, shell::window_text(view, "perf.stutter")));

    // The bar's middle is the toast's place (it is centred in the bar's row): while one shows, the version
    // keeps its room but is not drawn, so no half-covered text peeks out beside the pill.
    ui::Div version = ui::div()
                          .flex_shrink(0)
                          .opacity(view.toast_frames > 0 ? 0.0f : 1.0f)
                          .whitespace_nowrap()
                          .padding_x(ui::rems(0.75f))
                          .text_color(theme_color(slot::text_faint))
                          .child(ui::text(fmt::format("Vantorel v{}", vantorel_core::program_version)));

    ui::Div terminal_button =
        ui::div()
            .id("toggle-terminal")
            .flex_none()
            .whitespace_nowrap()
            .padding_x(ui::rems(0.5f))
            .rounded(ui::rems(0.375f))
            .cursor(ui::Cursor::PointingHand)
            .text_color(theme_color(view.terminal_open ? slot::accent : slot::text_muted))
            .hover({.background = theme_color(slot::hover), .text_color = theme_color(slot::text)})
            .on_click(handlers::listener<ui::ClickEvent>(
                cx, handlers::Redraw::Yes,
                [](shell::RootView& v, const ui::ClickEvent&, ui::Window&, handlers::RootContext&) {
                    handlers::toggle_terminal_panel(v);
                }))
            .child(ui::text(shell::window_text(view, "terminal.label")));

    return ui::div()
        .flex()
        .flex_row()
        .items_center()
        .flex_shrink(0)
        .h(ui::px(kStatusBarHeightPx))
        .padding_x(ui::rems(0.75f))
        .bg(theme_color(slot::panel))
        .border_widths({.top = 1})
        .border_color(theme_color(slot::divider))
        .text_size(ui::rems(0.75f))
        .child(std::move(left))
        .child(std::move(version))
        .child(ui::div().flex().flex_row().flex_1().justify_end().child(std::move(terminal_button)));
}

}  // namespace vantorel::frame
