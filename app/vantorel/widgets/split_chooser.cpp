/*
 * Builds the layout buttons by walking kAllSplitLayouts, so the list's order is the order on
 * screen. The current layout is only compared, never stored; a new highlight appears when the
 * caller builds the row again with another layout. The caller's factory supplies the click
 * handlers.
 */
#include "widgets/split_chooser.hpp"

#include <vector>

#include "state/root_view.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"

namespace vantorel::dialogs {

namespace ui = platform::ui;
namespace slot = frame::slot;
using frame::theme_color;
using vantorel_core::SplitLayout;

std::string_view split_layout_glyph(SplitLayout layout) {
    switch (layout.value()) {
        case SplitLayout::Single:
            return "▢";
        case SplitLayout::LeftRight:
            return "▥";
        case SplitLayout::TopBottom:
            return "▤";
        case SplitLayout::Quad:
            return "▦";
        case SplitLayout::LeftStackRight:
            return "◫";
        case SplitLayout::ThreeColumn:
            return "⦀";
    }
    // Each case above returns, so only a value outside the six gets here, and it is shown as the
    // single layout.
    return "▢";
}

// on_choose runs once per layout while the row is being built, not at the click; what it returns
// is the handler that the click runs. It must therefore hold a callable, and should not itself
// change the layout.
ui::Div render_split_chooser(SplitLayout current_layout, const std::function<LayoutClick(SplitLayout)>& on_choose) {
    std::vector<ui::Element> buttons;
    buttons.reserve(vantorel_core::kAllSplitLayouts.size());
    for (SplitLayout layout : vantorel_core::kAllSplitLayouts) {
        const bool current = layout == current_layout;
        // The layout's value is part of the id, which keeps the buttons' ids distinct.
        buttons.push_back(
            ui::div()
                .id(ui::ElementId("split", layout.value()))
                .p(ui::rems(0.25f))
                .rounded(ui::rems(0.375f))
                .text_size(ui::rems(0.875f))
                .when(current,
                      [](ui::Div d) {
                          return std::move(d)
                              .bg(theme_color(slot::selected))
                              .text_color(theme_color(slot::text));
                      })
                .when(!current,
                      [](ui::Div d) { return std::move(d).text_color(theme_color(slot::text_muted)); })
                .hover({.background = theme_color(slot::hover)})
                .child(ui::text(std::string(split_layout_glyph(layout))))
                .on_click(on_choose(layout)));
    }
    // With shrinking off, a crowded parent cannot squeeze the buttons.
    return ui::div()
        .flex()
        .flex_row()
        .items_center()
        .gap(ui::rems(0.25f))
        .padding_x(ui::rems(0.5f))
        .flex_shrink(0)
        .children(std::move(buttons));
}

}  // namespace vantorel::dialogs
