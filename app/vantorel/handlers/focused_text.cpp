// The range of the focused text field that the input method's calls apply to.

#include "state/root_view.hpp"

namespace vantorel::shell {

vantorel_core::ByteRange RootView::focused_text(std::optional<platform::ui::Utf16Range> range) const {
    if (range) return {focused_utf16_to_offset(range->start), focused_utf16_to_offset(range->end)};
    // The field is the palette query, the editor, the search query, the file-picker query or the composer,
    // in that precedence (AppState::focused_field).
    if (std::optional<vantorel_core::ByteRange> marked = focused_marked_range()) return *marked;
    return focused_selection();
}

}  // namespace vantorel::shell
