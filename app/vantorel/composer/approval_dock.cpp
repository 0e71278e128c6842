#include "composer/approval_dock.hpp"

#include <string>

#include "handlers/asking_pane.hpp"
#include "handlers/pane_busy.hpp"
#include "state/root_view.hpp"
#include "state/shortcut_labels.hpp"
#include "state/window_text.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"
#include "vantorel_core/text/diff.hpp"
#include "vantorel_core/text/i18n.hpp"
#include "widgets/answer_buttons.hpp"
#include "platform/ui/label_style.hpp"
#include "platform/ui/window.hpp"
#include "vantorel_core/text/visible_text.hpp"

namespace vantorel::composer {

namespace slot = frame::slot;

namespace {

namespace ui = platform::ui;
using agent::PermissionMode;
using frame::theme_color;
using handlers::Redraw;
using handlers::RootContext;
using shell::RootView;
using vantorel_core::TintKind;

// The label keys of the built-in agent's three modes, by the window's mode number.
constexpr std::string_view kBuiltinModeKeys[] = {"perm.acceptEdits", "perm.plan", "perm.bypass"};

// The geometry both chips share.
ui::Div chip_shape(ui::ElementId id) {
    return ui::div()
        .id(std::move(id))
        .flex()
        .flex_row()
        .items_center()
        .gap(ui::rems(0.25f))
        .padding_x(ui::rems(0.5f))
        .padding_y(ui::rems(0.25f))
        .rounded(ui::rems(0.375f))
        .text_size(ui::rems(0.75f))
        .cursor(ui::Cursor::PointingHand);
}

}  // namespace

CliModeChip cli_mode_chip(PermissionMode mode, vantorel_core::Language language) {
    switch (mode) {
        case PermissionMode::Default:
            return {agent::permission_mode_label(mode, language), TintKind::Neutral};
        case PermissionMode::AcceptEdits:
        case PermissionMode::WorkspaceWrite:
            return {agent::permission_mode_label(mode, language), TintKind::Success};
        case PermissionMode::Plan:
        case PermissionMode::ReadOnly:
            return {agent::permission_mode_label(mode, language), TintKind::Info};
        case PermissionMode::BypassPermissions:
        case PermissionMode::DangerFullAccess:
            break;
    }
    return {agent::permission_mode_label(mode, language), TintKind::Warning};
}

CliModeChip cli_mode_chip_without_session(shell::PaneAgent agent, vantorel_core::Language language) {
    return cli_mode_chip(agent == shell::PaneAgent::Codex ? PermissionMode::DangerFullAccess
                                                          : PermissionMode::BypassPermissions,
                         language);
}

// The share of the window's height the command's box may take at most.
constexpr float kCommandMaxHeightShare = 0.5f;

std::optional<ui::Div> render_approval_dock(const RootView& view, const ui::Window& window, const RootContext& cx) {
    // The request of another pane is shown here too, named by that pane, so it is answered knowingly.
    // A turn whose pane moved on asks for its own session: no pane shows it, so the status row names the
    // session and opens it, and the dock shows there.
    if (handlers::asking_detached_turn(view))
        return std::nullopt;
    const std::size_t asking = handlers::asking_pane(view).value_or(view.active_pane);
    if (!view.pending_command || !handlers::is_builtin_pane(view, asking))
        return std::nullopt;
    const vantorel_core::Language lang = view.language;
    // The buttons answer the request this frame draws; a click that reaches them after another request
    // took its place is dropped.
    auto answer = [request = view.pending_command_id](bool allow) {
        return [request, allow](RootView& v, const ui::ClickEvent&, ui::Window&, RootContext&) {
            v.answer_permission(request, allow);
        };
    };
    std::string prompt(vantorel_core::i18n_lookup(lang, "perm.dock_prompt"));
    if (asking != view.active_pane) {
        const std::string project = asking < view.pane_roots.size() && view.pane_roots[asking]
                                        ? vantorel_core::path_basename(*view.pane_roots[asking])
                                        : std::string();
        prompt = vantorel_core::i18n_lookup_with2(lang, "perm.dock_from_pane", std::to_string(asking + 1), project) +
                 " — " + prompt;
    }
    // Keyed by the request, so that each request's box opens at its top, wherever the last one was scrolled.
    return ui::div()
        .id(ui::ElementId("perm-request", view.pending_command_id))
        .flex()
        .flex_col()
        .gap(ui::rems(0.5f))
        .p(ui::rems(0.75f))
        .rounded(ui::rems(0.5f))
        .bg(theme_color(slot::surface))
        .border(1.0f, theme_color(slot::border))
        .child(ui::text(std::move(prompt))
                   .text_size(ui::rems(0.75f))
                   .text_color(theme_color(slot::text_muted)))
        // The whole command, line breaks and all, with nothing in it hidden or turned around: the user
        // approves exactly what runs. A long one scrolls in its box (by the wheel), and the buttons below
        // it stay on screen.
        .child(ui::div()
                   .id("perm-command")
                   .block()
                   .flex_shrink(0)
                   .max_h(ui::px(window.viewport_size().height * kCommandMaxHeightShare))
                   .overflow_y_scroll()
                   .padding_x(ui::rems(0.5f))
                   .padding_y(ui::rems(0.25f))
                   .rounded(ui::rems(0.375f))
                   .bg(theme_color(slot::panel))
                   .text_size(ui::rems(0.75f))
                   .text_color(theme_color(slot::text))
                   .child(ui::text("$ " + vantorel_core::shown_text(*view.pending_command,
                                                                        vantorel_core::LineBreaks::Keep))))
        .child(ui::div()
                   .flex()
                   .flex_row()
                   .items_center()
                   .gap(ui::rems(0.5f))
                   .child(accept_answer_button("perm-approve", vantorel_core::i18n_lookup(lang, "perm.approve"))
                              .on_click(handlers::listener<ui::ClickEvent>(cx, Redraw::Yes, answer(true))))
                   .child(refuse_answer_button("perm-deny", vantorel_core::i18n_lookup(lang, "perm.deny"))
                              .on_click(handlers::listener<ui::ClickEvent>(cx, Redraw::Yes, answer(false)))));
}

ui::Div render_permission_mode_chip(const RootView& view, const RootContext& cx) {
    const std::size_t pane = view.active_pane;
    if (handlers::is_builtin_pane(view, pane)) {
        // A value beyond the three modes (a hand-edited settings file) reads as the first.
        const std::size_t mode = view.permission_mode < std::size(kBuiltinModeKeys) ? view.permission_mode : 0;
        // The mode's name gives way first where the toolbar is narrow; the shortcut keeps its size.
        return chip_shape("perm-mode")
            .ml(ui::auto_length())
            .min_w(ui::px(0))
            .border(1.0f, theme_color(slot::border))
            .bg(theme_color(slot::selected))
            .text_color(theme_color(slot::text_secondary))
            .hover({.background = theme_color(slot::hover)})
            .child(ui::truncate(ui::div()).child(ui::text(shell::window_text(view, kBuiltinModeKeys[mode]))))
            .child(ui::div()
                       .flex_none()
                       .whitespace_nowrap()
                       .text_color(theme_color(slot::text_faint))
                       .child(ui::text(shell::join_shortcut_parts({"shift", "⇥"}))))
            .on_click(handlers::listener<ui::ClickEvent>(
                cx, Redraw::No,
                [](RootView& v, const ui::ClickEvent&, ui::Window&, RootContext& rcx) { v.cycle_permission_mode(rcx); }));
    }
    const CliModeChip chip = pane < view.pane_cli.size() && view.pane_cli[pane]
                                 ? cli_mode_chip(view.pane_cli[pane]->permission_mode(), view.language)
                                 : cli_mode_chip_without_session(view.pane_agent[pane], view.language);
    const vantorel_core::TintColors tint = vantorel_core::theme_tint_colors(chip.tint);
    return chip_shape("cli-perm-mode")
        .ml(ui::auto_length())
        .min_w(ui::px(0))
        .border(1.0f, frame::to_color(tint.strong))
        .bg(frame::to_color(tint.faint))
        .text_color(frame::to_color(tint.solid))
        .hover({.background = theme_color(slot::hover)})
        .child(ui::truncate(ui::div()).child(ui::text(std::string(chip.label))))
        .on_click(handlers::listener<ui::ClickEvent>(
            cx, Redraw::No, [](RootView& v, const ui::ClickEvent&, ui::Window&, RootContext& rcx) {
                v.cycle_cli_permission_mode(rcx);
            }));
}

}  // namespace vantorel::composer
