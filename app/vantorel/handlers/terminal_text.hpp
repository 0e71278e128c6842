#pragma once
// The clipboard's way into the window's terminal. The terminal's search and the copy of its selected rows
// are root-view operations (`RootView::search_terminal`, `copy_terminal_selection`, …).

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

// `text` lower-cased (Unicode lower-casing, as `vantorel_core::to_lower`) into `out`, whose storage is reused.
void lower_case_into(std::string_view text, std::string& out);

// Writes the clipboard's text to the terminal session with terminal line ends; nothing without text or
// without a session. The view stays where it is in the scrollback.
void paste_into_terminal(shell::RootView& view, platform::ui::PlatformServices& services);

}  // namespace vantorel::handlers
