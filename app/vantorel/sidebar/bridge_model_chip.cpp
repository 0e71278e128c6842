/*
 * Builds a row of clickable chips from a list of model names and turns a click into a text command
 * for a pane's command-line input. The highlight is worked out from the active pane at render
 * time, and the same pane index is stored in each chip's click listener. A click only sends input
 * and asks for a redraw, so the highlight follows the label the session reports at a later render,
 * not the click itself.
 */
#include "sidebar/bridge_model_chip.hpp"

#include <optional>

#include "state/root_view.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"

namespace vantorel::sidebar {

namespace ui = platform::ui;
namespace slot = frame::slot;
using frame::theme_color;

namespace {

// A pane index past the end of pane_cli and an empty entry both count as no session.
std::optional<std::string> active_session_model(const shell::RootView& view) {
    const std::size_t pane = view.active_pane;
    if (pane >= view.pane_cli.size() || !view.pane_cli[pane])
        return std::nullopt;
    return view.pane_cli[pane]->model_label();
}

}  // namespace

std::vector<ui::Element> render_bridge_model_chip(const shell::RootView& view, const std::vector<std::string>& names,
                                                  const handlers::RootContext& cx) {
    const std::optional<std::string> current = active_session_model(view);
    const std::size_t pane = view.active_pane;
    std::vector<ui::Element> chips;
    chips.reserve(names.size());
    for (std::size_t position = 0; position < names.size(); ++position) {
        const std::string& name = names[position];
        // With no session model the name "default" is matched instead, so a list without that name
        // has no highlighted chip.
        const bool selected = current ? name == *current : name == "default";
        // The listener copies the pane index and the name, since it runs long after this loop's
        // locals are gone.
        chips.push_back(
            ui::div()
                .id({"bridge-model", position})
                .padding_y(ui::rems(0.25f))
                .padding_x(ui::rems(0.5f))
                .rounded(ui::rems(0.375f))
                .text_size(ui::rems(0.75f))
                .when(selected,
                      [](ui::Div d) {
                          return std::move(d)
                              .bg(theme_color(slot::selected))
                              .text_color(theme_color(slot::text));
                      })
                .when(!selected,
                      [](ui::Div d) { return std::move(d).text_color(theme_color(slot::text_muted)); })
                .hover({.background = theme_color(slot::hover)})
                .child(ui::outside_text(name))
                .on_click(handlers::listener<ui::ClickEvent>(
                    cx, handlers::Redraw::Yes,
                    [pane, name](shell::RootView& root, const ui::ClickEvent&, ui::Window&,
                                 handlers::RootContext&) { switch_cli_model(root, pane, name); }))
                .into_element());
    }
    return chips;
}

void switch_cli_model(shell::RootView& view, std::size_t pane, std::string_view name) {
    // The name is copied into a string first because a literal and a string_view cannot be joined
    // with +.
    view.send_cli_input(pane, "/model " + std::string(name), {});
}

}  // namespace vantorel::sidebar
