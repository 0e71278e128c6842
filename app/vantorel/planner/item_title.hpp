#pragma once
// A planner item's title (a card, a todo, an event) as a card or a row shows it. The stored title stays
// whole; only what is drawn is bounded, so a huge title stored by an agent lays out at once.

#include <cstddef>
#include <string>
#include <string_view>

namespace vantorel::shell {
class RootView;
}

namespace vantorel::planner {

// More than any title a person types, few enough to lay out in no time.
inline constexpr std::size_t kShownTitleChars = 300;

// The first `kShownTitleChars` characters, with "…" after a cut, control characters and direction marks
// shown as visible symbols (`file_tree::shown_name`); the "(untitled)" placeholder in the window's
// language when those characters hold none that shows (only NUL, ZERO WIDTH JOINER, a byte order mark, …).
std::string shown_item_title(const shell::RootView& view, std::string_view title);
// The same with the placeholder given, for rows built where the view is not at hand.
std::string shown_item_title(std::string_view untitled, std::string_view title);

}  // namespace vantorel::planner
