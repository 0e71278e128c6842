/*
 * Draws the settings dialog: a scrim over the whole window, a panel of fixed size on it, and
 * inside that a title bar above a tab list and the chosen tab's body. The window state holds the
 * chosen tab as a byte, which both the tab list and the body decode, so the marked button and the
 * shown page agree. A click on a tab changes that state through a handler and the next draw picks
 * another body. Clicks on the close mark and on the scrim end in the same handler.
 */
#include "settings/settings_panel.hpp"

#include <string>
#include <utility>
#include <vector>

#include "handlers/settings_handlers.hpp"
#include "platform/ui/window.hpp"
#include "state/root_view.hpp"
#include "state/settings_tab.hpp"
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

namespace {

// Distance from the window's top; with the height of 440 the panel's lower edge lies at 520 px, so
// a lower window cuts it off.
constexpr float kPanelTopMarginPx = 80;
constexpr float kPanelWidthPx = 640;
constexpr float kPanelHeightPx = 440;
// Of the panel's 640 px this leaves about 480 for the tab body.
constexpr float kTabColumnWidthPx = 160;

// flex_none keeps the bar at its own height; the area under it takes what is left of the panel.
ui::Div title_bar(const RootView& root, const RootContext& cx) {
    return ui::div()
        .flex()
        .flex_row()
        .items_center()
        .justify_between()
        .flex_none()
        .padding_x(ui::rems(0.75f))
        .padding_y(ui::rems(0.5f))
        .border_widths({0, 0, 0, 1})
        .border_color(theme_color(slot::divider))
        .child(ui::div()
                   .font_weight(ui::FontWeight::Semibold)
                   .text_color(theme_color(slot::text))
                   .child(ui::text(shell::window_text(root, "settings.title"))))
        .child(ui::div()
                   .id("settings-close")
                   .padding_x(ui::rems(0.5f))
                   .rounded(ui::rems(0.375f))
                   .text_color(theme_color(slot::text_faint))
                   .hover({.text_color = theme_color(slot::text)})
                   .on_click(handlers::listener<ui::ClickEvent>(
                       cx, Redraw::Yes,
                       [](RootView& view, const ui::ClickEvent&, ui::Window&, RootContext&) {
                           handlers::close_settings(view);
                       }))
                   .child(ui::text("✕")));
}

ui::Div tab_button(const RootView& root, const RootContext& cx, SettingsTab tab) {
    // The stored byte is decoded before the comparison, the same way as for the body.
    const bool selected = settings_tab_from_byte(root.settings_tab) == tab;
    return ui::div()
        .id(ui::ElementId("set-tab", static_cast<std::uint64_t>(tab)))
        .padding_x(ui::rems(0.5f))
        .padding_y(ui::rems(0.25f))
        .rounded(ui::rems(0.375f))
        .text_size(ui::rems(0.875f))
        .when(selected,
              [](ui::Div d) {
                  // The selected and the unselected look are two opposite conditions, so exactly
                  // one text colour is set.
                  return std::move(d).bg(theme_color(slot::selected)).text_color(theme_color(slot::text));
              })
        .when(!selected, [](ui::Div d) { return std::move(d).text_color(theme_color(slot::text_muted)); })
        .hover({.background = theme_color(slot::hover)})
        .on_click(handlers::listener<ui::ClickEvent>(
            cx, Redraw::Yes,
            [tab](RootView& view, const ui::ClickEvent&, ui::Window&, RootContext&) {
                handlers::select_settings_tab(view, tab);
            }))
        .child(ui::text(shell::window_text(root, settings_tab_label_key(tab))));
}

// Lists the tabs in the order of kSettingsTabs; the fixed width without shrinking keeps long
// content from squeezing the labels.
ui::Div tab_column(const RootView& root, const RootContext& cx) {
    std::vector<ui::Element> buttons;
    buttons.reserve(kSettingsTabs.size());
    for (SettingsTab tab : kSettingsTabs) buttons.push_back(tab_button(root, cx, tab));
    return ui::div()
        .flex()
        .flex_col()
        .gap(ui::rems(0.25f))
        .flex_none()
        .w(ui::px(kTabColumnWidthPx))
        .p(ui::rems(0.5f))
        .border_widths({0, 1, 0, 0})
        .border_color(theme_color(slot::divider))
        .children(std::move(buttons));
}

// Two enum names differ from what they open: Keybinds shows the shortcuts tab and Connect the
// account tab. Only the chosen tab's body is built.
ui::Div tab_body(const RootView& root, const RootContext& cx) {
    switch (settings_tab_from_byte(root.settings_tab)) {
        case SettingsTab::General:
            return render_settings_general(root, cx);
        case SettingsTab::Models:
            return render_models_tab(root, cx);
        case SettingsTab::Keybinds:
            return render_shortcuts_tab(root, cx);
        case SettingsTab::Connect:
            return render_account_tab(root, cx);
    }
    // Reached only for a value that no case names, which then shows the General tab. As the switch
    // has no default, a compiler can warn when a new tab lacks its case.
    return render_settings_general(root, cx);
}

}  // namespace

ui::Div render_settings_panel(const RootView& root, const RootContext& cx) {
    // The content area clips its body; the bodies that can be taller than the panel scroll by themselves.
    ui::Div content = ui::div()
                          .flex()
                          .flex_col()
                          .flex_1()
                          .min_w(ui::px(0))
                          .overflow_hidden()
                          .child(tab_body(root, cx));
    // Width and height are fixed, so changing tabs does not resize the dialog.
    ui::Div panel = ui::div()
                        .id("settings-panel")
                        .mt(ui::px(kPanelTopMarginPx))
                        .w(ui::px(kPanelWidthPx))
                        .h(ui::px(kPanelHeightPx))
                        .bg(theme_color(slot::panel))
                        .border(1, theme_color(slot::border))
                        .rounded(ui::rems(0.5f))
                        .flex()
                        .flex_col()
                        .overflow_hidden()
                        // A click inside the panel does not reach the scrim around it.
                        .on_click([](const ui::ClickEvent&, ui::Window& window) { window.stop_propagation(); })
                        .child(title_bar(root, cx))
                        .child(ui::div()
                                   .flex()
                                   .flex_row()
                                   .flex_1()
                                   .min_h(ui::px(0))
                                   .child(tab_column(root, cx))
                                   .child(std::move(content)));
    // The scrim is the panel's parent and closes the dialog on a click. It relies on the panel
    // stopping its own clicks: without that, choosing a tab or flipping a switch would also close
    // the settings.
    return ui::div()
        .id("settings-backdrop")
        .absolute()
        .top(ui::px(0))
        .left(ui::px(0))
        .w(ui::relative(1))
        .h(ui::relative(1))
        .bg(theme_color(slot::scrim))
        .occlude()
        .flex()
        .flex_col()
        .items_center()
        .on_click(handlers::listener<ui::ClickEvent>(cx, Redraw::Yes,
                                                     [](RootView& view, const ui::ClickEvent&, ui::Window&,
                                                        RootContext&) { handlers::close_settings(view); }))
        .child(std::move(panel));
}

}  // namespace vantorel::settings
