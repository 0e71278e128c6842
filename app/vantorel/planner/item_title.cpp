#include "planner/item_title.hpp"

#include "base/utf8.hpp"
#include "file_tree/file_tree.hpp"
#include "state/window_text.hpp"
#include "vantorel_core/text/visible_text.hpp"

namespace vantorel::planner {

std::string shown_item_title(const shell::RootView& view, std::string_view title) {
    const std::string_view shown = vantorel_core::first_chars(title, kShownTitleChars);
    if (!vantorel_core::has_visible_char(shown)) return shell::window_text(view, "planner.untitled");
    return shown_item_title(std::string_view(), title);
}

std::string shown_item_title(std::string_view untitled, std::string_view title) {
    const std::string_view shown = vantorel_core::first_chars(title, kShownTitleChars);
    if (!vantorel_core::has_visible_char(shown)) return std::string(untitled);
    // Shown as the Files tree shows names: a control character or a mark that turns the text's direction
    // around can neither break the row nor make the title pass for another.
    if (shown.size() == title.size()) return file_tree::shown_name(title);
    return file_tree::shown_name(shown) + "…";
}

}  // namespace vantorel::planner
