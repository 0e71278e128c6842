/*
 * Lays out the workspace area as one column: tab strip, rulebook bar, tab body, notices, input row
 * and, last, the reason a typed line was refused. The active kind in `view.workspace_tab` picks
 * the body, the rulebook bar's content and the input's placeholder, while the list in
 * `view.workspace_tabs` decides only which tabs the strip shows and whether the empty state
 * replaces everything. Clicks do not act during the build; their listeners call the workspace
 * handlers on the root view and ask for a redraw, and the next build reads the changed state.
 */
#include "planner/workspace_view.hpp"

#include "listeners/listener_frame.hpp"
#include "handlers/workspace_handlers.hpp"
#include "handlers/text_input_handlers.hpp"
#include "planner/calendar_tab.hpp"
#include "planner/dashboard_tab.hpp"
#include "planner/kanban_board.hpp"
#include "planner/rulebook_bar.hpp"
#include "planner/todo_tab.hpp"
#include "planner/workspace_tab_strip.hpp"
#include "platform/ui/label_style.hpp"
#include "platform/ui/window.hpp"
#include "state/root_view.hpp"
#include "state/shortcut_labels.hpp"
#include "state/typing_target.hpp"
#include "state/window_text.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"
#include "vantorel_core/text/i18n.hpp"
#include "widgets/text_input.hpp"

namespace vantorel::planner {

namespace slot = frame::slot;

namespace {

using namespace platform::ui;
using frame::theme_color;
using handlers::Redraw;
using handlers::RootContext;
using vantorel_core::WorkspaceTab;

// Takes the place of the whole column, input row included, so its button is the only control drawn
// here while no tab is listed.
Div empty_state(const shell::RootView& view, Context<shell::RootView>& cx) {
    return div()
        .flex()
        .flex_col()
        .items_center()
        .justify_center()
        .flex_1()
        .min_h(px(0))
        .gap(rems(0.75f))
        .bg(theme_color(slot::bg))
        .child(div()
                   .text_size(rems(0.875f))
                   .text_color(theme_color(slot::text_faint))
                   .child(text(shell::window_text(view, "workspace.no_tabs"))))
        .child(div()
                   .id("ws-open-settings")
                   .padding_y(rems(0.25f))
                   .padding_x(rems(0.75f))
                   .rounded(rems(0.375f))
                   .text_size(rems(0.875f))
                   .font_weight(FontWeight::Semibold)
                   .bg(theme_color(slot::accent))
                   .text_color(theme_color(slot::accent_text))
                   .cursor(Cursor::PointingHand)
                   .hover(StyleRefinement{.opacity = 0.85f})
                   .on_click(handlers::listener<ClickEvent>(
                       cx, Redraw::Yes,
                       [](shell::RootView& v, const ClickEvent&, Window&, RootContext&) {
                           handlers::open_settings_general_tab(v);
                       }))
                   .child(text(shell::window_text(view, "workspace.enable_tabs"))));
}

// The active tab's body, chosen by the active kind alone: it shows even when the kind is not listed.
Div tab_body(shell::RootView& view, Context<shell::RootView>& cx) {
    // There is no default case, so a compiler that warns about unhandled enum values can point
    // here when a new kind is added. A value outside the four kinds falls through to an empty
    // element.
    switch (view.workspace_tab) {
        case WorkspaceTab::Todo: return render_todo_tab(view, cx);
        case WorkspaceTab::Kanban: return render_kanban_board(view, cx);
        case WorkspaceTab::Calendar: return render_calendar_tab(view, cx);
        case WorkspaceTab::Dashboard: return dashboard::render_dashboard_tab(view, cx);
    }
    return div();
}

// Gives the text key of the input's hint for a kind. The dashboard has none and yields an empty
// view, which the caller must test before looking up a text.
std::string_view placeholder_key(WorkspaceTab tab) {
    switch (tab) {
        case WorkspaceTab::Todo: return "ws.todo.placeholder";
        case WorkspaceTab::Kanban: return "ws.kanban.placeholder";
        case WorkspaceTab::Calendar: return "ws.calendar.placeholder";
        case WorkspaceTab::Dashboard: break;
    }
    return {};
}

// The row keeps its 36 px because flex_none stops the column from squeezing it when the window is
// low. Tabs come first, then the button for the views dialog; the automatic left margin on the
// hint takes up the free space and pushes it to the right end.
Div tab_strip_row(const std::vector<WorkspaceTab>& tabs, shell::RootView& view, Context<shell::RootView>& cx) {
    return div()
        .flex()
        .items_center()
        .gap(rems(0.25f))
        .flex_none()
        .h(px(36))
        .padding_x(rems(0.75f))
        .bg(theme_color(slot::panel))
        .border_widths({.bottom = 1})
        .border_color(theme_color(slot::divider))
        .children(workspace_tab_strip(tabs, view, cx))
        .child(div()
                   .id("ws-view-add")
                   .flex_none()
                   .padding_y(rems(0.25f))
                   .padding_x(rems(0.5f))
                   .rounded(rems(0.375f))
                   .text_size(rems(0.875f))
                   .text_color(theme_color(slot::text_muted))
                   .cursor(Cursor::PointingHand)
                   .hover(StyleRefinement{.background = theme_color(slot::hover),
                                          .text_color = theme_color(slot::text_secondary)})
                   .on_click(
                       handlers::listener<ClickEvent>(cx, Redraw::Yes,
                                                      [](shell::RootView& v, const ClickEvent&, Window&,
                                                         RootContext&) { handlers::toggle_views_dialog(v); }))
                   .child(text("＋")))
        // The hint gives way to the tabs: cut short, or to nothing, where the strip is narrow.
        .child(truncate(div())
                   .ml(auto_length())
                   .text_size(rems(0.75f))
                   .text_color(theme_color(slot::text_faint))
                   .child(text(vantorel_core::i18n_lookup_with(view.language, "ws.tab_move",
                                                               shell::join_shortcut_parts({"alt", "mod"})))));
}

// Builds the input box in a fixed order: the element that receives typing, when there is one, and
// then the drawn text with its placeholder. The border colour follows `view.input_focused`, while
// the receiving element depends on `input_line_takes_typing`, so the two are decided separately.
Div input_row(shell::RootView& view, Window& window, Context<shell::RootView>& cx) {
    const std::string placeholder(placeholder_key(view.workspace_tab).empty()
                                      ? std::string()
                                      : shell::window_text(view, placeholder_key(view.workspace_tab)));
    const bool takes_text = shell::input_line_takes_typing(view);
    Div box = div()
                  .id("ws-input")
                  .relative_position()
                  .padding_y(rems(0.5f))
                  .padding_x(rems(0.75f))
                  .rounded(rems(0.5f))
                  .bg(theme_color(slot::surface))
                  .border(1, theme_color(view.input_focused ? slot::accent_fg : slot::border))
                  .flex()
                  .items_center()
                  .on_click(handlers::listener<ClickEvent>(
                      cx, Redraw::Yes, [](shell::RootView& v, const ClickEvent&, Window&, RootContext&) {
                          // The listener covers the whole box, padding included, so a click beside
                          // the text focuses the input as well.
                          handlers::focus_workspace_input(v);
                      }));
    // While the input takes text, the window's text-input element (typed text and input-method composition)
    // goes first in the box, so the input method places its candidates at this field.
    if (takes_text) box = std::move(box).child(view.text_input_element(cx));
    box = std::move(box).child(dialogs::render_text_input(view, placeholder, window, cx, handlers::place_input_cursor));
    // A column, so the box takes the row's whole width.
    return div().flex().flex_col().flex_none().p(rems(0.75f)).child(std::move(box));
}

// One warning-coloured line under the body. Several can show in the same frame, so callers must
// pass different ids.
Div notice_line(const char* id, std::string message) {
    return div()
        .id(id)
        .flex_none()
        .padding_x(rems(0.75f))
        .padding_y(rems(0.25f))
        .text_size(rems(0.75f))
        .text_color(theme_color(slot::warning))
        .child(text(std::move(message)));
}

// Maps the field that made the input line unacceptable to the text that explains it. A value
// outside the four fields falls back to the date text, so the caller always has a key to look up.
std::string_view refusal_key(vantorel_core::ItemField field) {
    switch (field) {
        case vantorel_core::ItemField::Date: return "planner.refused.date";
        case vantorel_core::ItemField::Time: return "planner.refused.time";
        case vantorel_core::ItemField::Due: return "planner.refused.due";
        case vantorel_core::ItemField::Title: return "planner.refused.title";
    }
    return "planner.refused.date";
}

}  // namespace

// The order of the `child` calls is the order on screen from top to bottom. `column` is moved into
// each step and assigned back, so a new optional part must do the same or it is lost.
Div render_workspace_view(shell::RootView& view, Window& window, Context<shell::RootView>& cx) {
    // A copy, because `view` goes on as a mutable reference to the tab bodies; the strip below
    // shows the list as it was when this build began.
    const std::vector<WorkspaceTab> tabs = view.workspace_tabs;
    if (tabs.empty()) return empty_state(view, cx);

    // Built before the strip although it is shown beneath it, so whatever the body's renderer
    // changes in `view` is already in place when the strip, the rulebook bar and the input are
    // built.
    Div body = tab_body(view, cx);
    Div column = div()
                     .flex()
                     .flex_col()
                     .flex_1()
                     .min_h(px(0))
                     .relative_position()
                     .bg(theme_color(slot::bg))
                     .child(tab_strip_row(tabs, view, cx));
    // Without a root folder for the active pane there is no project to show rules for, and the bar
    // is left out entirely.
    if (const std::optional<std::string> folder = view.active_pane_root())
        column = std::move(column).child(rulebook_bar(view, view.workspace_tab, *folder, cx));
    // The wrapper takes the height the fixed rows leave. The minimum height of 0 lets it shrink
    // below its content, and the overflow is clipped, so a long body cannot push the input row out
    // of the window.
    column = std::move(column)
        // A column, so a body that grows (the dashboard's scrolling boxes) gets the whole height.
        .child(div().flex().flex_col().flex_1().min_h(px(0)).overflow_hidden().child(std::move(body)));
    // Edits the planner file has not taken for a few seconds (another writer holds its lock) are said so.
    if (view.workspace_unsaved_notice)
        column = std::move(column).child(
            notice_line("ws-unsaved-notice", shell::window_text(view, "planner.unsaved_notice")));
    // Independent of the unsaved notice above; both lines show when both flags are set.
    if (view.workspace_file_invalid)
        column = std::move(column).child(notice_line("ws-file-invalid", shell::window_text(view, "planner.file_invalid")));
    // The refusal follows the input row and compares the refused line with the current text. If
    // "abc" was refused, typing one more letter makes the input "abcd" and the notice is gone in
    // the next build; restoring "abc" shows it again while the refusal is still stored.
    column = std::move(column).child(input_row(view, window, cx));
    // Said while the input still holds the line it refused.
    if (view.workspace_input_refused && view.workspace_input_refused->first == view.input)
        column = std::move(column).child(
            notice_line("ws-input-refused", shell::window_text(view, refusal_key(view.workspace_input_refused->second))));
    return column;
}

}  // namespace vantorel::planner
