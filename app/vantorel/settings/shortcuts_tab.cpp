// The Shortcuts tab: one row per rebindable window shortcut, then the fixed key hints.

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "handlers/settings_handlers.hpp"
#include "platform/ui/label_style.hpp"
#include "settings/settings_panel.hpp"
#include "settings/settings_switch.hpp"
#include "state/root_view.hpp"
#include "state/shortcut_labels.hpp"
#include "state/window_text.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"

namespace vantorel::settings {

namespace ui = platform::ui;
namespace slot = frame::slot;
using frame::theme_color;
using handlers::Redraw;
using handlers::RootContext;
using shell::RootView;
using vantorel_core::i18n_lookup;
using vantorel_core::ShortcutAction;

namespace {

// The key label is owned because some labels are formatted on each call. The description is a
// lookup key, translated when its row is built, and a view is enough since each one points at a
// string literal.
struct FixedHint {
    std::string key_label;
    std::string_view description_key;
};

// The keys the dispatcher and the composer handle on their own; nothing here changes them.
std::array<FixedHint, 8> fixed_hints(vantorel_core::Language language) {
    const std::string ctrl_alt = shell::join_shortcut_parts({"mod", "alt"});
    // The size is part of the return type, so a ninth hint means changing the 8 here and in
    // render_shortcuts_tab. Only the second label is looked up by language at this point.
    return {{
        {fmt::format("{} ←/→", ctrl_alt), "kb.tab_move"},
        {fmt::format("{} {}", ctrl_alt, i18n_lookup(language, "kb.arrow")), "kb.pane_focus"},
        {shell::join_shortcut_parts({"shift", "tab"}), "kb.perm_cycle"},
        {shell::join_shortcut_parts({"ctrl", "`"}), "kb.terminal"},
        {"Enter", "kb.send"},
        {"Esc", "kb.close"},
        {"/", "kb.slash"},
        {"@", "kb.mention"},
    }};
}

// Shows the action's chord, or the recording prompt while `recording` is set. The button holds no
// state: the caller works out `recording` from the window, and a click changes the window for a
// later frame.
ui::Div record_button(const RootView& root, const RootContext& cx, ShortcutAction action, bool recording) {
    std::string chord = recording ? shell::window_text(root, "kb.recording")
                                  : shell::shortcut_label(root, action);
    return ui::div()
        .id(fmt::format("kb-set-{}", action.name()))
        .padding_x(ui::rems(0.5f))
        .padding_y(ui::rems(0.25f))
        .rounded(ui::rems(0.375f))
        .text_size(ui::rems(0.75f))
        .cursor(ui::Cursor::PointingHand)
        .when(
            recording,
            [](ui::Div d) {
                return std::move(d).bg(theme_color(slot::accent)).text_color(theme_color(slot::accent_text));
            })
        .when(!recording,
              [](ui::Div d) {
                  // Hover belongs to this branch only, so a button that is recording keeps its
                  // accent fill under the pointer.
                  return std::move(d)
                      .bg(theme_color(slot::selected))
                      .text_color(theme_color(slot::text))
                      .hover({.background = theme_color(slot::hover)});
              })
        .on_click(handlers::listener<ui::ClickEvent>(
            cx, Redraw::Yes,
            [action](RootView& view, const ui::ClickEvent&, ui::Window&, RootContext&) {
                // The action is captured by value because the listener runs after this function
                // has returned. The same call serves a click that starts recording and one that
                // stops it.
                handlers::toggle_shortcut_recording(view, action);
            }))
        .child(ui::text(std::move(chord)));
}

ui::Div reset_button(const RootContext& cx, ShortcutAction action) {
    return ui::div()
        .id(fmt::format("kb-reset-{}", action.name()))
        .padding_x(ui::rems(0.25f))
        .rounded(ui::rems(0.375f))
        .text_size(ui::rems(0.75f))
        .text_color(theme_color(slot::text_faint))
        .hover({.text_color = theme_color(slot::text_secondary)})
        .cursor(ui::Cursor::PointingHand)
        .on_click(handlers::listener<ui::ClickEvent>(
            cx, Redraw::Yes,
            [action](RootView& view, const ui::ClickEvent&, ui::Window&, RootContext&) {
                handlers::reset_shortcut_binding(view, action);
            }))
        .child(ui::text("↺"));
}

// One rebindable shortcut: its label, its chord on a button that starts and stops recording, and a reset
// button while the user's chord replaces the built-in one.
ui::Div render_binding_rows(const RootView& root, const RootContext& cx, ShortcutAction action) {
    // The window holds a single value for the action being recorded, so the rows of all other
    // actions stay in their normal look; the cast brings the action to the numeric form compared
    // here.
    const bool recording = root.recording_shortcut == static_cast<std::uint8_t>(action);
    // The reset button is left out while this action is being recorded, even if it has an entry in
    // key_bindings, and comes back once recording ends with the entry still there.
    const bool show_reset = !recording && root.key_bindings.contains(action);
    ui::Div row = ui::div()
                      .flex()
                      .flex_row()
                      .items_center()
                      .justify_between()
                      .gap(ui::rems(0.5f))
                      .child(ui::truncate(settings_text(i18n_lookup(root.language, action.label_key()), 0.875f,
                                                        slot::text_secondary)))
                      .child(ui::div()
                                 .flex_none()
                                 .flex()
                                 .flex_row()
                                 .items_center()
                                 .gap(ui::rems(0.25f))
                                 .child(record_button(root, cx, action, recording))
                                 .when(show_reset, [&](ui::Div d) { return std::move(d).child(reset_button(cx, action)); }));
    // The presence test comes first, since the comparison reads through refused_shortcut. For the
    // refused action the row is wrapped in a column with the message below it, and that column
    // still counts as one child of the tab.
    if (!root.refused_shortcut || root.refused_shortcut->action != action) return row;
    // The chord just refused, and who holds it, under the row.
    return ui::div().flex().flex_col().gap(ui::rems(0.125f)).child(std::move(row)).child(
        ui::div()
            .id(fmt::format("kb-taken-{}", action.name()))
            .text_size(ui::rems(0.75f))
            .text_color(theme_color(slot::danger))
            .child(ui::text(shell::chord_refusal_text(root.language, root.refused_shortcut->chord,
                                                      root.refused_shortcut->refusal))));
}

// A fixed hint: the description on the left, the key label in a chip on the right.
ui::Div render_shortcut_row(std::string_view key_label, std::string_view description) {
    // The chip neither shrinks nor wraps, so a label with blanks in it, such as the arrow hints,
    // stays on one line; a description too long for the rest is cut short.
    return ui::div()
        .flex()
        .flex_row()
        .items_center()
        .justify_between()
        .gap(ui::rems(0.5f))
        .child(ui::truncate(settings_text(description, 0.875f, slot::text_secondary)))
        .child(ui::div()
                   .flex_none()
                   .whitespace_nowrap()
                   .padding_x(ui::rems(0.5f))
                   .padding_y(ui::rems(0.25f))
                   .rounded(ui::rems(0.375f))
                   .bg(theme_color(slot::selected))
                   .text_size(ui::rems(0.75f))
                   .text_color(theme_color(slot::text_faint))
                   .child(ui::text(std::string(key_label))));
}

}  // namespace

ui::Div render_shortcuts_tab(const RootView& root, const RootContext& cx) {
    std::vector<ui::Element> children;
    const std::array<FixedHint, 8> hints = fixed_hints(root.language);
    // One slot per action, one for the divider and one per hint: with 10 actions that would be 10
    // + 1 + 8 = 19, so the vector need not reallocate while it fills. A refusal message takes no
    // slot of its own.
    children.reserve(ShortcutAction::kCount + 1 + hints.size());
    for (ShortcutAction action : ShortcutAction::all()) children.push_back(render_binding_rows(root, cx, action));
    children.push_back(ui::div()
                           .id("kb-divider")
                           .h(ui::px(1))
                           .flex_none()
                           .bg(theme_color(slot::divider))
                           .margin({ui::px(0), ui::px(0), ui::rems(0.25f), ui::rems(0.25f)}));
    for (const FixedHint& hint : hints)
        children.push_back(render_shortcut_row(hint.key_label, i18n_lookup(root.language, hint.description_key)));
    // A minimum height of 0 lets the body become shorter than its rows, so the surplus scrolls
    // inside it instead of stretching the tab.
    return ui::div()
        .id("settings-keybinds")
        .flex()
        .flex_col()
        .flex_1()
        .min_h(ui::px(0))
        .overflow_y_scroll()
        .p(ui::rems(1))
        .gap(ui::rems(0.5f))
        .children(std::move(children));
}

}  // namespace vantorel::settings
