#pragma once
// What the command palette and the file picker share: the scrim layer with its panel near the top of the
// window, and the search row showing the query or a placeholder. Neither the layer nor the panel blocks the
// pointer, so the controls beneath stay reachable.

#include <optional>
#include <string>

#include "platform/ui/element.hpp"
#include "vantorel_core/state/edit_buffer.hpp"

namespace vantorel::dialogs {

// The search row: the window's text-input element, then `text` in primary text when it is the query (its
// `query_selection` given, drawn as `query_text` draws it), else in faint text (the placeholder).
platform::ui::Div quick_open_search_row(platform::ui::Div text_input, std::string text,
                                        std::optional<vantorel_core::ByteRange> query_selection);

// A one-line query as its field shows it: the text with its selection highlighted, and the caret bar where
// the caret stands inside the text. A caret at the end, where typing goes on, is the field's resting state
// and is not drawn.
platform::ui::Div query_text(std::string text, vantorel_core::ByteRange selection);

// A row of the list: a flex row with 0.5 rem gaps at 0.75 rem text, a pointer cursor and a hover wash; the
// selected row is filled and its 2 px left edge drawn in the accent (in the panel colour otherwise).
platform::ui::Div quick_open_row(platform::ui::ElementId id, bool selected);

// The layer over the whole window with a panel `panel_width_px` wide holding the search row and the list.
platform::ui::Div quick_open_layer(float panel_width_px, platform::ui::Div search_row,
                                   platform::ui::Div list);

}  // namespace vantorel::dialogs
