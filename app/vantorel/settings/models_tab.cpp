// The Models tab: the three model modes described, the active pane's marked, and the switches that offer or
// hide the Claude and Codex command-line agents in the window.

#include <array>
#include <string>
#include <utility>

#include "handlers/settings_handlers.hpp"
#include "platform/ui/label_style.hpp"
#include "settings/settings_panel.hpp"
#include "settings/settings_switch.hpp"
#include "state/root_view.hpp"
#include "state/window_text.hpp"
#include "style/agent_brand.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"
#include "vantorel_core/state/agent_role.hpp"

namespace vantorel::settings {

namespace ui = platform::ui;
namespace slot = frame::slot;
using frame::theme_color;
using handlers::Redraw;
using handlers::RootContext;
using shell::RootView;
using vantorel_core::AgentRole;
using vantorel_core::i18n_lookup;

namespace {

// role is compared with the window's mode to find the current row; description_key is translated
// at each draw.
struct ModeRow {
    AgentRole role;
    std::string_view name;  // the same in every language
    std::string_view description_key;
};

// Each role occurs once, so at most one row is marked as current. The array order is the display
// order.
constexpr std::array<ModeRow, 3> kModeRows = {{
    {AgentRole::Flow, "Flow", "model.flow.desc"},
    {AgentRole::Logic, "Logic", "model.logic.desc"},
    {AgentRole::Architect, "Architect", "model.architect.desc"},
}};

// on_color is the provider's brand colour, given to its switch where the general switches give the
// theme's accent.
struct ProviderRow {
    std::string_view label_key;
    ui::Color on_color;
};

// The position is the provider number: 0 is Claude, 1 is Codex. The row builder and the toggle
// handler get that number, so swapping the entries would put each label on the other agent's
// switch.
constexpr std::array<ProviderRow, 2> kProviderRows = {{
    {"provider.claude", frame::kClaudeBrand},
    {"provider.codex", frame::kCodexBrand},
}};

// The row only informs and has no click handler. min_w(0) lets the text column shrink below its
// content, so a long name is truncated instead of pushing the marker out.
ui::Div mode_row(const RootView& root, const ModeRow& mode) {
    return ui::div()
        .flex()
        .flex_row()
        .items_center()
        .justify_between()
        .gap(ui::rems(0.5f))
        .child(ui::div()
                   .flex()
                   .flex_col()
                   .flex_1()
                   .min_w(ui::px(0))
                   .child(ui::truncate(settings_text(mode.name, 0.875f, slot::text)))
                   .child(settings_text(i18n_lookup(root.language, mode.description_key), 0.75f, slot::text_faint)))
        .when(root.mode == mode.role, [&](ui::Div d) {
            // The marker neither shrinks nor wraps, so the text beside it is what gives way.
            return std::move(d).child(
                settings_text(i18n_lookup(root.language, "common.current"), 0.75f, slot::accent).flex_none().whitespace_nowrap());
        });
}

ui::Div provider_row(const RootView& root, const RootContext& cx, std::size_t provider) {
    // Only number 1 reads the Codex flag and any other number reads Claude's, so a third provider
    // needs a case of its own here.
    const bool on = provider == 1 ? root.codex_enabled : root.claude_enabled;
    return settings_row(i18n_lookup(root.language, kProviderRows[provider].label_key),
                        settings_switch(ui::ElementId("provider-toggle", provider), on,
                                        kProviderRows[provider].on_color,
                                        handlers::listener<ui::ClickEvent>(
                                            cx, Redraw::Yes,
                                            [provider](RootView& view, const ui::ClickEvent&, ui::Window&,
                                                       RootContext&) { handlers::toggle_cli_provider(view, provider); })));
}

}  // namespace

// Stacks the note, the mode rows, the providers heading and the switches, in that order.
ui::Div render_models_tab(const RootView& root, const RootContext& cx) {
    ui::Div column = ui::div()
                         .flex()
                         .flex_col()
                         .p(ui::rems(1))
                         .gap(ui::rems(0.75f))
                         .child(settings_text(i18n_lookup(root.language, "models.note"), 0.75f, slot::text_faint));
    // Each step moves the column into the chain and assigns the result back, so the variable holds
    // a complete column again before the next row.
    for (const ModeRow& mode : kModeRows) column = std::move(column).child(mode_row(root, mode));
    column = std::move(column).child(
        ui::div()
            .mt(ui::rems(0.5f))
            .padding({ui::px(0), ui::px(0), ui::rems(0.75f), ui::px(0)})
            .border_widths({0, 0, 1, 0})
            .border_color(theme_color(slot::border))
            .text_size(ui::rems(0.75f))
            .text_color(theme_color(slot::text_faint))
            .child(ui::text(shell::window_text(root, "models.providers"))));
    for (std::size_t provider = 0; provider < kProviderRows.size(); ++provider)
        column = std::move(column).child(provider_row(root, cx, provider));
    return column;
}

}  // namespace vantorel::settings
