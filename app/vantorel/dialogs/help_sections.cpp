/*
 * Builds the help texts as element trees. `section` starts a column with its heading, and the
 * three section builders append either shortcut rows or a paragraph to it. A row takes its
 * description and its key label from the root view through `action_row`, and `shortcut_row` lays
 * the two out. `render_help_card` stacks the sections under a title and hands the close callback
 * to the button. Nothing is kept between calls: the state read here is the root view passed in and
 * the theme.
 */
#include "dialogs/help_sections.hpp"

#include <array>
#include <utility>

#include "state/root_view.hpp"
#include "state/shortcut_labels.hpp"
#include "state/window_text.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"
#include "vantorel_core/text/key_binding.hpp"
#include "widgets/modal_backdrop.hpp"

namespace vantorel::dialogs {

namespace ui = platform::ui;
namespace slot = frame::slot;
using frame::theme_color;
using vantorel_core::ShortcutAction;

namespace {

// A section heading: small, semibold, muted.
ui::Div help_heading(std::string text) {
    return ui::div()
        .text_size(ui::rems(0.75f))
        .font_weight(ui::FontWeight::Semibold)
        .text_color(theme_color(slot::text_muted))
        .child(ui::text(std::move(text)));
}

// One described key: the description taking the free width, the key label in a chip at the right.
ui::Div shortcut_row(std::string description, std::string key_label) {
    // The chip's 1 px vertical padding keeps it no taller than the text line at any font size.
    ui::Div chip =
        ui::div()
            .padding({.left = ui::rems(0.5f), .right = ui::rems(0.5f), .top = ui::px(1), .bottom = ui::px(1)})
            .rounded(ui::rems(0.375f))
            .bg(theme_color(slot::hover))
            .text_size(ui::rems(0.75f))
            .font_weight(ui::FontWeight::Bold)
            .text_color(theme_color(slot::text))
            .child(ui::text(std::move(key_label)));
    return ui::div()
        .flex()
        .flex_row()
        .items_center()
        .justify_between()
        .gap(ui::rems(0.75f))
        .child(ui::div()
                   .flex_1()
                   .text_size(ui::rems(0.75f))
                   .text_color(theme_color(slot::text_secondary))
                   .child(ui::text(std::move(description))))
        .child(std::move(chip));
}

// The description is the window text under the action's label key, and the chip holds the
// shortcut's label as the root view gives it. The element id joins a fixed name with the action's
// numeric value, so two different actions do not share an id.
ui::Div action_row(const shell::RootView& root, ShortcutAction action) {
    return shortcut_row(shell::window_text(root, action.label_key()),
                        shell::shortcut_label(root, action))
        .id(ui::ElementId("shortcut-row", static_cast<std::uint64_t>(ShortcutAction::Value(action))));
}

// The heading is the column's first child, so whatever the caller appends to the result lands
// below it. The gap is the space between the heading and those children as well as between the
// children themselves.
ui::Div section(ui::Length gap, std::string heading) {
    return ui::div().flex().flex_col().gap(gap).child(help_heading(std::move(heading)));
}

}  // namespace

ui::Div render_modes_help(const shell::RootView& root) {
    return section(ui::rems(0.5f), shell::window_text(root, "help.modes_title"))
        .child(action_row(root, ShortcutAction::Workspace))
        .child(action_row(root, ShortcutAction::Workbench));
}

ui::Div render_shortcuts_help(const shell::RootView& root) {
    ui::Div column = section(ui::rems(0.5f), shell::window_text(root, "help.shortcuts_title"));
    // `child` consumes the column and returns the extended one, so its result has to be assigned
    // back; without the assignment the next round would work on a moved-from column.
    for (ShortcutAction action : ShortcutAction::all())
        column = std::move(column).child(action_row(root, action));
    return column;
}

ui::Div render_rulebook_help(const shell::RootView& root) {
    // The gap is half that of the shortcut sections, because one paragraph follows the heading
    // here instead of a list of rows.
    return section(ui::rems(0.25f), shell::window_text(root, "help.rulebook_title"))
        .child(ui::div()
                   .text_size(ui::rems(0.75f))
                   .text_color(theme_color(slot::text_muted))
                   .child(ui::text(shell::window_text(root, "help.rulebook_body"))));
}

// The callback is taken by value and moved into the button, so the returned tree owns it and the
// caller need not keep it.
ui::Div render_help_card(const shell::RootView& root, handlers::FrameCallback<ui::ClickEvent> on_close) {
    ui::Div close = ui::div()
                        .id("help-close")
                        .padding_y(ui::rems(0.25f))
                        .padding_x(ui::rems(1))
                        .rounded(ui::rems(0.375f))
                        .text_size(ui::rems(0.75f))
                        .text_color(theme_color(slot::text))
                        .bg(theme_color(slot::hover))
                        .cursor(ui::Cursor::PointingHand)
                        .hover({.text_color = theme_color(slot::text_secondary)})
                        .child(ui::text(shell::window_text(root, "common.got_it")))
                        .on_click(std::move(on_close));
    return ui::div()
        .flex()
        .flex_col()
        .gap(ui::rems(1))
        .p(ui::rems(1.25f))
        .child(dialog_title().child(ui::text(shell::window_text(root, "help.title"))))
        .child(render_modes_help(root))
        .child(render_shortcuts_help(root))
        .child(render_rulebook_help(root))
        .child(ui::div().flex().flex_row().justify_end().child(std::move(close)));
}

}  // namespace vantorel::dialogs
