/*
 * Draws two notices above the input from the state of the root view: one offers to resume an
 * interrupted command-line pane, the other lists agents with a newer version. Each builder first
 * decides whether there is anything to show and returns no element otherwise, so the caller needs
 * no check of its own. The buttons change nothing themselves; their listeners pass the click to
 * the notice handlers and ask for a redraw. The update list is shared state behind a mutex, which
 * is held only for the copy.
 */
#include "composer/cli_notices.hpp"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "handlers/cli_notice_handlers.hpp"
#include "handlers/pane_busy.hpp"
#include "state/root_view.hpp"
#include "state/window_text.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"

namespace vantorel::panes {

namespace ui = platform::ui;
namespace slot = frame::slot;
using frame::theme_color;
using handlers::Redraw;
using handlers::RootContext;
using shell::RootView;

namespace {

constexpr float kHoverOpacity = 0.85f;

// Kind 0 is Claude; every other value reads as Codex.
std::string_view agent_label(std::uint8_t kind) { return kind == 0 ? "Claude" : "Codex"; }

ui::Div update_row(const RootView& view, RootContext& cx, const agent::CliUpdate& update) {
    // The click listeners below capture this copy by value. They run after the frame is built,
    // when the list that `update` refers into is already gone.
    const std::uint8_t kind = update.kind;
    // For kind 0 with 1.0.2 installed and 1.1.0 published, the line reads "⬆ Claude CLI 1.0.2 →
    // 1.1.0".
    std::string line = "⬆ " + std::string(agent_label(kind)) + " CLI " + update.installed + " → " + update.latest;
    // The text cell starts from a basis of zero and grows into the free width, which pushes both
    // buttons to the right end. Its minimum width of zero lets a long line shrink instead of
    // forcing the row wider. The kind is part of both button ids, so the rows of two agents keep
    // separate ids.
    return ui::div()
        .flex()
        .flex_row()
        .items_center()
        .gap(ui::rems(0.5f))
        .padding_y(ui::rems(0.25f))
        .padding_x(ui::rems(0.5f))
        .rounded(ui::rems(0.375f))
        .bg(theme_color(slot::selected))
        .border(1, theme_color(slot::accent))
        .child(ui::div()
                   .flex_grow(1)
                   .flex_shrink(1)
                   .flex_basis(ui::px(0))
                   .min_w(ui::px(0))
                   .text_size(ui::rems(0.75f))
                   .text_color(theme_color(slot::text_secondary))
                   .child(ui::text(std::move(line))))
        .child(ui::div()
                   .id({"cli-update", kind})
                   .padding_x(ui::rems(0.5f))
                   .rounded(ui::rems(0.25f))
                   .text_size(ui::rems(0.75f))
                   .font_weight(ui::FontWeight::Semibold)
                   .bg(theme_color(slot::accent))
                   .text_color(theme_color(slot::accent_text))
                   .cursor(ui::Cursor::PointingHand)
                   .hover({.opacity = kHoverOpacity})
                   .child(ui::text(shell::window_text(view, "common.update")))
                   .on_click(handlers::listener<ui::ClickEvent>(
                       cx, Redraw::Yes,
                       [kind](RootView& v, const ui::ClickEvent&, ui::Window&, RootContext&) {
                           handlers::update_cli_agent(v, kind);
                       })))
        .child(
            ui::div()
                .id({"cli-update-x", kind})
                .padding_x(ui::rems(0.25f))
                .rounded(ui::rems(0.25f))
                .text_size(ui::rems(0.75f))
                .text_color(theme_color(slot::text_faint))
                .cursor(ui::Cursor::PointingHand)
                .hover({.text_color = theme_color(slot::text_secondary)})
                .child(ui::text("✕"))
                .on_click(handlers::listener<ui::ClickEvent>(
                    cx, Redraw::Yes, [kind](RootView& v, const ui::ClickEvent&, ui::Window&, RootContext&) {
                        handlers::dismiss_cli_update(v, kind);
                    })));
}

}  // namespace

bool shows_cli_resume_notice(const RootView& view) {
    const std::size_t pane = view.active_pane;
    // The bounds test must come before the index: a pane that the flag list does not reach counts
    // as not interrupted.
    if (pane >= view.pane_cli_interrupted.size() || !view.pane_cli_interrupted[pane]) return false;
    return !handlers::is_builtin_pane(view, pane) && !handlers::is_pane_busy(view, pane);
}

std::optional<ui::Div> render_cli_resume_notice(const RootView& view, RootContext& cx) {
    if (!shows_cli_resume_notice(view)) return std::nullopt;
    return ui::div()
        .flex()
        .flex_row()
        .items_center()
        .gap(ui::rems(0.5f))
        .padding({ui::px(0), ui::px(0), ui::px(0), ui::rems(0.25f)})
        .child(ui::div()
                   .text_size(ui::rems(0.75f))
                   .text_color(theme_color(slot::text_faint))
                   .child(ui::text(shell::window_text(view, "cli.resume.stopped"))))
        .child(ui::div()
                   .id("cli-resume")
                   .padding_y(ui::rems(0.25f))
                   .padding_x(ui::rems(0.5f))
                   .rounded(ui::rems(0.375f))
                   .text_size(ui::rems(0.75f))
                   .font_weight(ui::FontWeight::Medium)
                   .bg(theme_color(slot::selected))
                   .border(1, theme_color(slot::border))
                   .text_color(theme_color(slot::text_secondary))
                   .cursor(ui::Cursor::PointingHand)
                   .hover({.background = theme_color(slot::hover), .text_color = theme_color(slot::text)})
                   .child(ui::text(shell::window_text(view, "cli.resume.action")))
                   .on_click(handlers::listener<ui::ClickEvent>(
                       cx, Redraw::Yes, [](RootView& v, const ui::ClickEvent&, ui::Window&, RootContext&) {
                           // No pane is passed on, so the handler works from the view as it is at
                           // the click.
                           handlers::resume_cli_pane(v);
                       })));
}

std::optional<ui::Div> render_cli_update_notices(const RootView& view, RootContext& cx) {
    if (!view.cli_versions) return std::nullopt;
    std::vector<agent::CliUpdate> updates;
    {
        // The lock covers the copy alone. Rows are built after it is released, so drawing does not
        // hold up whoever else takes this mutex.
        const std::lock_guard lock(view.cli_versions->mutex);
        updates = view.cli_versions->updates;
    }
    if (updates.empty()) return std::nullopt;
    ui::Div column = ui::div().flex().flex_col().gap(ui::rems(0.25f)).padding({ui::px(0), ui::px(0), ui::px(0), ui::rems(0.25f)});
    // Each step moves the column into child() and takes the result back, so the rows keep the
    // order of the list.
    for (const agent::CliUpdate& update : updates) column = std::move(column).child(update_row(view, cx, update));
    return column;
}

}  // namespace vantorel::panes
