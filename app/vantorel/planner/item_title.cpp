#include "planner/item_title.hpp"

#include "base/utf8.hpp"
#include "state/window_text.hpp"
#include "vantorel_core/text/visible_text.hpp"

namespace vantorel::planner {

std::string shown_item_title(const shell::RootView& view, std::string_view title) {
    const std::string_view shown = vantorel_core::first_chars(title, kShownTitleChars);
    if (!vantorel_core::has_visible_char(shown)) return shell::window_text(view, "planner.untitled");
    if (shown.size() == title.size()) return std::string(title);
    return std::string(shown) + "…";
}

}  // namespace vantorel::planner
