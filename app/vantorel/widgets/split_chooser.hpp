#pragma once
// The row of six buttons at the top right of the pane area, one per split layout in value order, each
// showing a glyph of its layout; the current layout's button is highlighted, and a click on a button runs
// the action the caller made for its layout (the window's arranges the panes in it).

#include <functional>
#include <string_view>

#include "listeners/listener_frame.hpp"
#include "platform/ui/element.hpp"
#include "vantorel_core/state/split_layout.hpp"

namespace vantorel::dialogs {

// "▢" single, "▥" left_right, "▤" top_bottom, "▦" quad, "◫" left_stack_right, "⦀" three_column.
std::string_view split_layout_glyph(vantorel_core::SplitLayout layout);

// Built anew in every frame from the current layout; `on_choose(layout)` makes each button's click.
using LayoutClick = handlers::FrameCallback<platform::ui::ClickEvent>;
platform::ui::Div render_split_chooser(vantorel_core::SplitLayout current,
                                       const std::function<LayoutClick(vantorel_core::SplitLayout)>& on_choose);

}  // namespace vantorel::dialogs
