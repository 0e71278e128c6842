/*
 * Builds the General settings column anew from the window state at each call. One function
 * collects the rows in display order, and small builders make each row from a const view of that
 * state. What a click needs later (a number, a language, a theme id, a step) is copied into its
 * listener, which is handed the mutable view when it runs and passes both on to the handlers.
 * Nothing is changed while drawing: a handler changes the state, and the next draw shows it. The
 * update row is the one with real branching, over the offered version, the state of the check and
 * the state of the download.
 */
#include "settings/general_tab.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "handlers/frame_handlers.hpp"
#include "handlers/settings_handlers.hpp"
#include "handlers/support_mail.hpp"
#include "handlers/workspace_handlers.hpp"
#include "platform/ui/app.hpp"
#include "platform/ui/label_style.hpp"
#include "settings/settings_panel.hpp"
#include "settings/settings_switch.hpp"
#include "state/root_view.hpp"
#include "state/update_status_read.hpp"
#include "state/window_text.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"
#include "updater/update_status.hpp"
#include "vantorel_core/planner/workspace_tab.hpp"
#include "vantorel_core/protocol/program_version.hpp"
#include "vantorel_core/text/theme.hpp"
#include "widgets/update_button.hpp"

namespace vantorel::settings {

namespace ui = platform::ui;
namespace slot = frame::slot;
using frame::theme_color;
using handlers::Redraw;
using handlers::RootContext;
using shell::RootView;
using vantorel_core::i18n_lookup;
using vantorel_core::WorkspaceTab;

namespace {

// The labels of the general switches, by switch number.
constexpr std::array<std::string_view, handlers::kGeneralSwitches.size()> kGeneralSwitchLabels = {
    "toggle.notifications", "toggle.sound", "toggle.splitshowall", "toggle.usageanalytics"};

// The wrapping row layout is applied here, after the caller has filled the list, so callers pass
// only children and, if they want one, an id. Themes and languages thus wrap and space alike.
ui::Div section(std::string heading, ui::Div list) {
    return ui::div()
        .flex()
        .flex_col()
        .gap(ui::rems(0.5f))
        .child(settings_text(heading, 0.875f, slot::text_secondary))
        .child(std::move(list).flex().flex_row().flex_wrap().items_center().gap(ui::rems(0.25f)));
}

// A 9 px dot filled with `color`, outlined in the divider colour.
ui::Div theme_swatch(ui::Color color) {
    // flex_none keeps the dot at its 9 px when the row is short of space. The outline keeps it
    // visible where its fill equals the colour behind it.
    return ui::div()
        .w(ui::px(9))
        .h(ui::px(9))
        .flex_none()
        .rounded_full()
        .border(1, theme_color(slot::divider))
        .bg(color);
}

// Makes the clickable entry for THEMES[index]. The three dots use the row's own background,
// surface and accent colours, so each entry previews its theme, while border, text and hover use
// the theme now in force.
ui::Element theme_row(const RootContext& cx, std::size_t index) {
    const vantorel_core::Theme& row = vantorel_core::THEMES[index];
    // The selection is read from the current theme row, not from the window's root state as the
    // language chips do, and is matched by id, so it does not depend on the position in the table.
    const bool selected = row.id == vantorel_core::current_theme_row().id;
    // The listener copies this view, not the characters behind it, so the ids in THEMES must
    // outlive the drawn element.
    const std::string_view id = row.id;
    return ui::div()
        .id(ui::ElementId("theme", index))
        .flex()
        .flex_row()
        .items_center()
        .gap(ui::rems(0.25f))
        .padding_y(ui::rems(0.25f))
        .padding_x(ui::rems(0.5f))
        .rounded(ui::rems(0.375f))
        .border(1, theme_color(selected ? slot::accent : slot::border))
        .text_size(ui::rems(0.875f))
        .text_color(theme_color(selected ? slot::text : slot::text_secondary))
        .when(selected, [](ui::Div d) { return std::move(d).bg(theme_color(slot::selected)); })
        .hover({.background = theme_color(slot::hover)})
        .on_click(
            handlers::listener<ui::ClickEvent>(cx, Redraw::Yes,
                                               [id](RootView& view, const ui::ClickEvent&, ui::Window&,
                                                    RootContext&) { handlers::select_theme(view, id); }))
        .child(theme_swatch(frame::to_color(row.color(slot::bg))))
        .child(theme_swatch(frame::to_color(row.color(slot::surface))))
        .child(theme_swatch(frame::to_color(row.color(slot::accent))))
        .child(ui::text(std::string(row.label)))
        .into_element();
}

// Entries appear in table order, and the table index is also what tells their element ids apart.
ui::Div theme_section(const RootView& root, const RootContext& cx) {
    std::vector<ui::Element> rows;
    rows.reserve(vantorel_core::THEMES.size());
    for (std::size_t index = 0; index < vantorel_core::THEMES.size(); ++index) rows.push_back(theme_row(cx, index));
    return section(shell::window_text(root, "settings.theme"), ui::div().id("theme-list").children(std::move(rows)));
}

// The element id and the native name both go by the Language value, not by the chip's place in the
// row. Thai shows the difference: its chip is the sixth in LANGUAGE_ORDER, but its name is at
// index 2 of LANGUAGE_NATIVE_NAMES. Using the loop position here would put wrong names on the
// chips.
ui::Div language_chip(const RootView& root, const RootContext& cx, Language language) {
    const bool selected = root.language == language;
    return ui::div()
        .id(ui::ElementId("lang", language.index()))
        .block()
        .padding_y(ui::rems(0.25f))
        .padding_x(ui::rems(0.5f))
        .rounded(ui::rems(0.375f))
        .text_size(ui::rems(0.75f))
        .border(1, theme_color(selected ? slot::accent : slot::border))
        .text_color(theme_color(selected ? slot::text : slot::text_muted))
        .when(selected, [](ui::Div d) { return std::move(d).bg(theme_color(slot::selected)); })
        .hover({.background = theme_color(slot::hover)})
        .on_click(handlers::listener<ui::ClickEvent>(
            cx, Redraw::Yes,
            [language](RootView& view, const ui::ClickEvent&, ui::Window&, RootContext&) {
                // The language is captured by value, since the chip's parameter is gone by the
                // time of a click.
                handlers::select_language(view, language);
            }))
        .child(ui::text(std::string(LANGUAGE_NATIVE_NAMES[language.index()])));
}

ui::Div language_section(const RootView& root, const RootContext& cx) {
    std::vector<ui::Element> chips;
    chips.reserve(LANGUAGE_ORDER.size());
    // The order array holds plain Language::Value entries; each converts to a Language when passed
    // to the chip.
    for (Language::Value language : LANGUAGE_ORDER) chips.push_back(language_chip(root, cx, language));
    return section(shell::window_text(root, "settings.language"), ui::div().children(std::move(chips)));
}

// The label serves as both element id and visible text, so two step buttons in one row need
// different labels. It is copied for the id first and moved into the text at the end of the chain;
// moving it earlier would leave one of the two empty.
ui::Div step_button(const RootContext& cx, std::string label, float step) {
    return ui::div()
        .id(label)
        .padding_y(ui::rems(0.25f))
        .padding_x(ui::rems(0.75f))
        .rounded(ui::rems(0.375f))
        .border(1, theme_color(slot::border))
        .text_size(ui::rems(0.875f))
        .text_color(theme_color(slot::text_secondary))
        .hover({.background = theme_color(slot::hover)})
        .on_click(handlers::listener<ui::ClickEvent>(
            cx, Redraw::Yes,
            [step](RootView& view, const ui::ClickEvent&, ui::Window&, RootContext&) {
                // Only the signed step is passed on, −1 or +1 from the row below; nothing here
                // limits the resulting size.
                handlers::step_font_size(view, step);
            }))
        .child(ui::text(std::move(label)));
}

ui::Div font_size_row(const RootView& root, const RootContext& cx) {
    // The fraction is cut off, not rounded: a size of 13.9 shows as "13px". The cast to long keeps
    // a decimal point out of the text.
    const std::string shown = fmt::format("{}px", static_cast<long>(std::trunc(root.font_size)));
    // The value sits between the buttons in a box of fixed width, so a change from "9px" to "10px"
    // does not shift the A+ button under the pointer.
    ui::Div control = ui::div()
                          .flex()
                          .flex_row()
                          .items_center()
                          .gap(ui::rems(0.5f))
                          .child(step_button(cx, "A−", -1.0f))
                          .child(ui::div()
                                     .id("font-size-value")
                                     .w(ui::px(40))
                                     .text_size(ui::rems(0.75f))
                                     .text_color(theme_color(slot::text_muted))
                                     .child(ui::text(shown)))
                          .child(step_button(cx, "A+", 1.0f));
    return settings_row(shell::window_text(root, "settings.fontsize"), std::move(control));
}

// One number ties together the label, the state and the action of a switch: it indexes
// kGeneralSwitchLabels and handlers::kGeneralSwitches and goes to the toggle handler. Both arrays
// must therefore keep the same order. The label array takes its size from the other one, so a
// switch added there without a label here still compiles, with an empty label key, while one label
// too many does not compile.
ui::Div general_switch_row(const RootView& root, const RootContext& cx, std::size_t number) {
    // The entries of kGeneralSwitches are pointers to members, so root.* reads the flag from this
    // very window's state.
    return settings_row(
        shell::window_text(root, kGeneralSwitchLabels[number]),
        settings_switch(
            ui::ElementId("gen-toggle", number), root.*handlers::kGeneralSwitches[number], theme_color(slot::accent),
            handlers::listener<ui::ClickEvent>(
                cx, Redraw::Yes, [number](RootView& view, const ui::ClickEvent&, ui::Window&, RootContext&) {
                    handlers::toggle_general_switch(view, number);
                })));
}

// Remote access is not in the numbered switch table: it reads its own field and has its own
// handler, and so needs a row builder of its own.
ui::Div remote_access_row(const RootView& root, const RootContext& cx) {
    return settings_row(shell::window_text(root, "settings.remote_access_label"),
                        settings_switch("toggle-remote-access", root.remote_access, theme_color(slot::accent),
                                        handlers::listener<ui::ClickEvent>(
                                            cx, Redraw::Yes,
                                            [](RootView& view, const ui::ClickEvent&, ui::Window&,
                                               RootContext&) { handlers::toggle_remote_access(view); })));
}

// A row without id or click handler; it only sets the workspace-tab switches after it apart from
// the general ones before it.
ui::Div workspace_tabs_heading(const RootView& root) {
    return ui::div()
        .mt(ui::rems(0.5f))
        .border_widths({0, 0, 1, 0})
        .border_color(theme_color(slot::border))
        .padding({ui::px(0), ui::px(0), ui::rems(0.5f), ui::px(0)})
        .text_size(ui::rems(0.75f))
        .text_color(theme_color(slot::text_faint))
        .child(ui::text(shell::window_text(root, "settings.ws_tabs_label")));
}

// The element id comes from the enum value, not from the row's position, so a changed display
// order leaves each switch its id.
ui::Div workspace_tab_row(const RootView& root, const RootContext& cx, WorkspaceTab kind) {
    // A tab kind is on when the window's list contains it; its place in that list does not matter
    // here. With an empty list every switch shows off.
    const bool on = std::find(root.workspace_tabs.begin(), root.workspace_tabs.end(), kind) != root.workspace_tabs.end();
    return settings_row(
        shell::window_text(root, handlers::workspace_tab_label_key(kind)),
        settings_switch(
            ui::ElementId("ws-tab-toggle", static_cast<std::uint64_t>(kind)), on, theme_color(slot::accent),
            handlers::listener<ui::ClickEvent>(
                cx, Redraw::Yes, [kind](RootView& view, const ui::ClickEvent&, ui::Window&, RootContext&) {
                    handlers::toggle_workspace_tab_switch(view, kind);
                })));
}

// A small accent button at the end of a settings row.
ui::Div row_button(const char* id, std::string text, const RootContext& cx, void (*act)(RootView&)) {
    // The action is a plain function pointer taking only the view, which suits the retry, cancel
    // and crash-report handlers. An action that also needs the context, such as the update itself,
    // has to build its own listener. Each click asks for a redraw.
    return ui::div()
        .id(id)
        .padding_y(ui::rems(0.25f))
        .padding_x(ui::rems(0.75f))
        .rounded(ui::rems(0.375f))
        .bg(theme_color(slot::accent))
        .text_size(ui::rems(0.875f))
        .text_color(theme_color(slot::accent_text))
        .cursor(ui::Cursor::PointingHand)
        .hover({.opacity = 0.85f})
        .on_click(handlers::listener<ui::ClickEvent>(
            cx, Redraw::Yes, [act](RootView& view, const ui::ClickEvent&, ui::Window&, RootContext&) { act(view); }))
        .child(ui::text(std::move(text)));
}

// Chooses what stands beside the version. An offered version comes first, whatever the last
// check's state is; the check's state counts only when nothing is offered. So a failed check shows
// its retry button only while there is no update to install.
ui::Element update_control(const RootView& root, const RootContext& cx) {
    // Every path through the block below returns, so the later *version is reached only with a
    // value.
    const std::optional<std::string> version = frame::offered_update_version(root);
    if (!version) {
        // Only a check that read the manifest says the program is up to date.
        switch (root.update_check->load()) {
        case shell::UpdateCheck::Read:
            return settings_text(shell::window_text(root, "settings.update.latest"), 0.875f, slot::text_faint);
        case shell::UpdateCheck::Pending:
            // A running check shows text alone, so a second one cannot be started from this row.
            return settings_text(shell::window_text(root, "settings.update.checking"), 0.875f, slot::text_faint);
        case shell::UpdateCheck::Failed:
            break;
        }
        // The failure's text gives way to the version beside it and to its own button.
        return ui::div()
            .id("settings-update-failed")
            .flex()
            .items_center()
            .justify_end()
            .gap(ui::rems(0.5f))
            .min_w(ui::px(0))
            .child(ui::truncate(settings_text(shell::window_text(root, "settings.update.failed"), 0.875f, slot::text_faint)))
            .child(row_button("settings-update-retry", shell::window_text(root, "settings.update.retry"), cx,
                              handlers::retry_update_check)
                       .flex_none());
    }

    // The status is read once into a local, so the button's look and the later test for a running
    // download speak of the same moment, even if the download moves on meanwhile.
    const updater::UpdateStatus status = shell::read_update_status(*root.download_status);
    frame::UpdateButtonState state = frame::update_button_state(
        root, status, vantorel_core::i18n_lookup_with(root.language, "update.available", *version), false);
    // While state.acts is false the button is only dimmed to 0.6 opacity and gets neither hover
    // nor listener, so a click on it starts nothing.
    ui::Div button = ui::div()
        .id("settings-update")
        .padding_y(ui::rems(0.25f))
        .padding_x(ui::rems(0.75f))
        .rounded(ui::rems(0.375f))
        .bg(theme_color(slot::accent))
        .text_size(ui::rems(0.875f))
        .font_weight(ui::FontWeight::Semibold)
        .text_color(theme_color(slot::accent_text))
        .when(!state.acts, [](ui::Div d) { return std::move(d).opacity(0.6f); })
        .when(state.acts,
              [&](ui::Div d) {
                  // state is a local of this draw and is gone when the click comes, so the
                  // listener keeps its own copy of ready. The action then matches what the button
                  // offered when it was drawn.
                  return std::move(d)
                      .hover({.opacity = 0.85f})
                      .on_click(handlers::listener<ui::ClickEvent>(
                          cx, Redraw::No,
                          [ready = state.ready](RootView& view, const ui::ClickEvent&, ui::Window&,
                                                RootContext& root_cx) {
                              // This handler gets the context as well as the view, and the
                              // listener itself asks for no redraw.
                              handlers::run_update_action(view, ready, root_cx);
                          }));
              })
        .child(ui::text(std::move(state.text)));
    // Only the Downloading kind gets the second button; for each other kind the update button is
    // the whole control.
    if (status.kind != updater::UpdateStatus::Kind::Downloading) return button;
    // A running download can be cancelled from here too, whatever became of the dialog and the bar.
    return ui::div()
        .flex()
        .items_center()
        .gap(ui::rems(0.5f))
        .child(std::move(button))
        .child(row_button("settings-update-cancel", shell::window_text(root, "common.cancel"), cx,
                          handlers::cancel_update_download));
}

ui::Div update_row(const RootView& root, const RootContext& cx) {
    // The "v" is added here, so program_version has to come without one: a value of 1.2.0 gives
    // "v1.2.0" after the translated word.
    const std::string version =
        fmt::format("{} v{}", vantorel_core::i18n_lookup(root.language, "settings.version"),
                    vantorel_core::program_version);
    // The version is never cut short: a long status beside it (a failed check, in some languages) gives way.
    return settings_row(version, update_control(root, cx), RowGivesWay::Control);
}

// Shown while crash reports wait on disk unsent (usage analytics were off at the start): the user sends them.
ui::Div crash_reports_row(const RootView& root, const RootContext& cx) {
    return settings_row(shell::window_text(root, "settings.crash_reports"),
                        row_button("settings-send-crash-reports",
                                   shell::window_text(root, "settings.crash_reports_send"), cx,
                                   handlers::send_waiting_crash_reports));
}

// Takes no root because nothing in it depends on the language or the window's state: the label and
// the address are the same everywhere.
ui::Div support_row(const RootContext& cx) {
    ui::Div link = ui::div()
                       .id("cs-email")
                       .text_size(ui::rems(0.875f))
                       .text_color(theme_color(slot::accent))
                       .cursor(ui::Cursor::PointingHand)
                       .hover({.opacity = 0.8f})
                       .on_click(handlers::listener<ui::ClickEvent>(
                           cx, Redraw::No,
                           [](RootView&, const ui::ClickEvent&, ui::Window&, RootContext& root_cx) {
                               // The view parameter stays unnamed, as opening the mail needs only
                               // the context; with no view state touched, no redraw is asked for.
                               handlers::open_support_mail(root_cx);
                           }))
                       .child(ui::text("✉ " + std::string(support_mail_address())));
    return settings_row("Support", std::move(link));
}

}  // namespace

// The order of the push_back calls is the order on screen, so a new row goes in where it should
// appear.
ui::Div render_settings_general(const RootView& root, const RootContext& cx) {
    std::vector<ui::Element> rows;
    rows.push_back(theme_section(root, cx));
    rows.push_back(language_section(root, cx));
    rows.push_back(font_size_row(root, cx));
    // Bounded by the label array, whose size equals that of the switch table, so the number is
    // valid for both.
    for (std::size_t number = 0; number < kGeneralSwitchLabels.size(); ++number)
        rows.push_back(general_switch_row(root, cx, number));
    rows.push_back(remote_access_row(root, cx));
    rows.push_back(workspace_tabs_heading(root));
    // The rows follow the fixed display order, not the window's own tab list, so a tab that is
    // switched off keeps its row and can be switched on again.
    for (WorkspaceTab kind : vantorel_core::kWorkspaceTabDisplayOrder) rows.push_back(workspace_tab_row(root, cx, kind));
    rows.push_back(update_row(root, cx));
    // The flag is looked at on each draw, so the row is left out as soon as a draw finds it
    // cleared; the support row then moves up.
    if (root.crash_reports_waiting) rows.push_back(crash_reports_row(root, cx));
    rows.push_back(support_row(cx));
    // The column is taller than the panel at every font size, so it scrolls, or its lower rows could be
    // neither seen nor clicked.
    return ui::div()
        .id("settings-general")
        .flex()
        .flex_col()
        .flex_1()
        .min_h(ui::px(0))
        .overflow_y_scroll()
        .p(ui::rems(1))
        .gap(ui::rems(0.75f))
        .children(std::move(rows));
}

}  // namespace vantorel::settings
