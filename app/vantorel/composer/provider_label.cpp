/*
 * Builds the chip through which a pane is switched to a command-line agent. The label is worked
 * out first, because the shrinking form of the chip is measured from that same string. The colours
 * then follow from whether the pane already runs the agent, and a click is handed on to
 * handlers::on_provider_chip_click.
 */
#include "composer/provider_label.hpp"

#include "agent/bridge/cli_env.hpp"
#include "handlers/agent_chips.hpp"
#include "platform/ui/label_style.hpp"
#include "state/root_view.hpp"
#include "style/agent_brand.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"
#include "vantorel_core/cli/cli_kind.hpp"

namespace vantorel::composer {

namespace ui = platform::ui;
namespace slot = frame::slot;
using frame::theme_color;
using shell::PaneAgent;

namespace {

// Any kind other than Claude gets the Codex colour, PaneAgent::Builtin included.
ui::Color brand_color(PaneAgent kind) {
    return kind == PaneAgent::Claude ? frame::kClaudeBrand : frame::kCodexBrand;
}

}  // namespace

std::string provider_label_text(const shell::RootView& view, std::size_t pane, PaneAgent kind) {
    // The cast carries the number over, so PaneAgent and CliKind must give an agent the same
    // value.
    const auto cli = static_cast<vantorel_core::CliKind>(kind);
    const std::string name(vantorel_core::cli_display_name(cli));
    // Agent and pane must both match: an installation started for pane 0 leaves pane 1's chip on
    // its ordinary label.
    if (view.cli_install_kind == static_cast<std::uint8_t>(kind) && view.cli_install_pane == pane)
        return vantorel_core::i18n_lookup_with(view.language, "composer.agent_installing", name);
    if (agent::cli_installed(cli))
        return name;
    return vantorel_core::i18n_lookup_with(view.language, "composer.agent_install", name);
}

ui::Div render_provider_label(const shell::RootView& view, const handlers::RootContext& cx, std::size_t pane,
                              PaneAgent kind, std::string id_name, LabelFit fit) {
    // A pane index past the end counts as not selected.
    const bool selected = pane < view.pane_agent.size() && view.pane_agent[pane] == kind;
    const ui::Color brand = brand_color(kind);
    // The chip's text and padding sizes, in rem.
    constexpr float kTextRem = 0.75f, kPaddingRem = 0.5f;
    std::string label = provider_label_text(view, pane, kind);
    // At a font size of 16 this passes 12 for the text and 8 for the padding, matching the rems
    // set below.
    ui::Div chip = fit == LabelFit::ShrinkToFirstGlyph
                       ? ui::shrink_keeping_first_glyph(ui::div(), label, view.font_size * kTextRem,
                                                        view.font_size * kPaddingRem)
                       : ui::div().flex_none().whitespace_nowrap();
    return std::move(chip)
        .id({std::move(id_name), pane})
        .padding_y(ui::rems(0.25f))
        .padding_x(ui::rems(kPaddingRem))
        .rounded(ui::rems(0.375f))
        .text_size(ui::rems(kTextRem))
        .cursor(ui::Cursor::PointingHand)
        .when(selected, [&](ui::Div d) { return std::move(d).bg(brand).text_color(ui::rgb(0xffffff)); })
        .when(!selected,
              [&](ui::Div d) {
                  return std::move(d).text_color(brand).hover({.background = theme_color(slot::hover)});
              })
        .child(ui::text(std::move(label)))
        .on_click(handlers::listener<ui::ClickEvent>(
            cx, handlers::Redraw::Yes,
            [pane, kind](shell::RootView& root, const ui::ClickEvent&, ui::Window&, handlers::RootContext&) {
                handlers::on_provider_chip_click(root, pane, kind);
            }));
}

}  // namespace vantorel::composer
