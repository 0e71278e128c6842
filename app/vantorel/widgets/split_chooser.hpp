#pragma once
// The row of six buttons at the top right of the pane area, one per split layout in value order, each
// showing a glyph of its layout; the current layout's button is highlighted and a click on any button
// arranges the panes in its layout.

#include <string_view>

#include "handlers/listener_frame.hpp"
#include "platform/ui/element.hpp"
#include "vantorel_core/state/split_layout.hpp"

namespace vantorel::dialogs {

// "▢" single, "▥" left_right, "▤" top_bottom, "▦" quad, "◫" left_stack_right, "⦀" three_column.
std::string_view split_layout_glyph(vantorel_core::SplitLayout layout);

// Built anew in every frame from the view's current layout; each button's click runs `choose_split_layout`.
platform::ui::Div render_split_chooser(const shell::RootView& root, const handlers::RootContext& cx);

}  // namespace vantorel::dialogs
