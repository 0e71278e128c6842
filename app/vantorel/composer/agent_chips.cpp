/*
 * Builds the composer's row of agent controls for the active pane from the current view state. The
 * built-in agent gets role buttons, any other agent a model chip; a pane with a folder also gets a
 * divider and the labels of the enabled providers. Rendering only reads the view, and changes come
 * back through the click handler, which sets the mode and asks for a redraw.
 */
#include "composer/agent_chips.hpp"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "composer/provider_label.hpp"
#include "handlers/agent_chips.hpp"
#include "sidebar/bridge_model_chip.hpp"
#include "state/root_view.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"

namespace vantorel::composer {

namespace ui = platform::ui;
namespace slot = frame::slot;
using frame::theme_color;
using shell::PaneAgent;
using vantorel_core::AgentRole;

namespace {

struct RoleButton {
    AgentRole role;
    std::string_view label;
};
// The buttons appear in this order.
constexpr std::array<RoleButton, 3> kRoleButtons = {{
    {AgentRole::Flow, "Flow"},
    {AgentRole::Logic, "Logic"},
    {AgentRole::Architect, "Architect"},
}};

// An active index past the end of the list counts as the built-in agent, so the row can be drawn
// before the pane has an entry.
PaneAgent active_agent(const shell::RootView& view) {
    return view.active_pane < view.pane_agent.size() ? view.pane_agent[view.active_pane] : PaneAgent::Builtin;
}

ui::Div role_button(const shell::RootView& view, const handlers::RootContext& cx, const RoleButton& button) {
    const bool current = view.mode == button.role;
    // Copied so that the click handler holds the value itself: it runs after this function has
    // returned, when references to its arguments may no longer be valid.
    const AgentRole role = button.role;
    return ui::div()
        .id({"mode", static_cast<std::uint64_t>(role)})
        .padding_y(ui::rems(0.25f))
        .padding_x(ui::rems(0.5f))
        .rounded(ui::rems(0.375f))
        .text_size(ui::rems(0.75f))
        .when(current,
              [](ui::Div d) {
                  // The current mode has the selected background and full text colour, while the
                  // others show muted text; exactly one of the two `when` calls applies.
                  return std::move(d).bg(theme_color(slot::selected)).text_color(theme_color(slot::text));
              })
        .when(!current, [](ui::Div d) { return std::move(d).text_color(theme_color(slot::text_muted)); })
        .hover({.background = theme_color(slot::hover)})
        .child(ui::text(std::string(button.label)))
        .on_click(handlers::listener<ui::ClickEvent>(
            cx, handlers::Redraw::Yes,
            [role](shell::RootView& root, const ui::ClickEvent&, ui::Window&, handlers::RootContext&) {
                handlers::on_mode_click(root, role);
            }));
}

std::vector<std::string> model_names(const shell::RootView& view, PaneAgent agent) {
    // Codex models come from the view and can change at run time; any other agent gets the fixed
    // Claude choices. The caller asks only for agents other than the built-in one.
    if (agent == PaneAgent::Codex)
        return view.codex_models;
    return {shell::kClaudeModelChoices.begin(), shell::kClaudeModelChoices.end()};
}

}  // namespace

ui::Div render_agent_chips(const shell::RootView& view, const handlers::RootContext& cx) {
    // Shrinking with a minimum width of 0 lets the row become narrower than its content, and
    // wrapping then moves the chips onto further lines.
    ui::Div group =
        ui::div().flex().flex_row().flex_wrap().flex_shrink(1).min_w(ui::px(0)).items_center().gap(ui::rems(0.25f));
    const PaneAgent agent = active_agent(view);
    if (agent == PaneAgent::Builtin) {
        for (const RoleButton& button : kRoleButtons)
            group = std::move(group).child(role_button(view, cx, button));
    } else {
        group = std::move(group).children(sidebar::render_bridge_model_chip(view, model_names(view, agent), cx));
    }

    const std::size_t pane = view.active_pane;
    // The index is checked before the lookup, so a pane without an entry counts as having no
    // folder and the row ends after the agent controls.
    const bool has_folder = pane < view.pane_roots.size() && view.pane_roots[pane].has_value();
    if (!has_folder)
        return group;
    group = std::move(group).child(ui::div().w(ui::px(1)).h(ui::px(14)).bg(theme_color(slot::border)));
    // The two switches are independent: with both on, Claude comes before Codex, each under its
    // own element id.
    if (view.claude_enabled)
        group = std::move(group).child(render_provider_label(view, cx, pane, PaneAgent::Claude, "composer-claude"));
    if (view.codex_enabled)
        group = std::move(group).child(render_provider_label(view, cx, pane, PaneAgent::Codex, "composer-codex"));
    return group;
}

}  // namespace vantorel::composer
