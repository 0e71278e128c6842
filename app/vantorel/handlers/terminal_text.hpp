#pragma once
// The clipboard's way into the window's terminal, and the case-blind line test of its search. The search
// itself and the copy of the selected rows are root-view operations (`RootView::search_terminal`,
// `copy_terminal_selection`, …).

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace platform::ui {
class PlatformServices;
}
namespace vantorel::shell {
class RootView;
}

namespace vantorel::handlers {

// Line ends as a terminal's Enter key sends them: every CR LF pair and every lone LF becomes one CR.
std::string terminal_line_ends(std::string_view text);

// Whether a text, lower-cased as `vantorel_core::to_lower` does, contains a lower-cased query; made once
// per query and asked of many lines.
class LowerCaseSearch {
  public:
    explicit LowerCaseSearch(std::string lowered_query);
    // The searcher refers to the query held here.
    LowerCaseSearch(const LowerCaseSearch&) = delete;
    LowerCaseSearch& operator=(const LowerCaseSearch&) = delete;
    bool found_in(std::string_view text) const;

  private:
    struct FoldHash {
        std::size_t operator()(char c) const;
    };
    struct FoldEqual {
        bool operator()(char a, char b) const;
    };
    std::string query_;
    std::boyer_moore_horspool_searcher<std::string::const_iterator, FoldHash, FoldEqual> searcher_;
};

// Writes the clipboard's text to the terminal session with terminal line ends, between the
// bracketed-paste markers while the program asked for them; nothing without text or without a session.
// The view stays where it is in the scrollback.
void paste_into_terminal(shell::RootView& view, platform::ui::PlatformServices& services);

}  // namespace vantorel::handlers
