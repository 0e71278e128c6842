// The terminal's text as the search bar and the clipboard see it: the search over the scrollback, the
// current match, the copy of selected rows and the paste.

#include "handlers/terminal_text.hpp"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "handlers/follow_ups.hpp"
#include "listeners/listener_frame.hpp"
#include "platform/ui/app.hpp"
#include "platform/ui/services.hpp"
#include "platform/ui/window.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/state/selection_wrap.hpp"
#include "vantorel_core/text/text.hpp"

namespace vantorel::handlers {

std::string terminal_line_ends(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += '\r';
            ++i;
        } else if (text[i] == '\n') {
            out += '\r';
        } else {
            out += text[i];
        }
    }
    return out;
}

namespace {

bool is_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::size_t LowerCaseSearch::FoldHash::operator()(char c) const { return static_cast<unsigned char>(vantorel_core::ascii_lower(c)); }
bool LowerCaseSearch::FoldEqual::operator()(char a, char b) const { return vantorel_core::ascii_lower(a) == vantorel_core::ascii_lower(b); }

LowerCaseSearch::LowerCaseSearch(std::string lowered_query)
    : query_(std::move(lowered_query)), searcher_(query_.begin(), query_.end()) {}

bool LowerCaseSearch::found_in(std::string_view text) const {
    // Plain ASCII, most of what a terminal shows, lower-cases byte by byte: searched in place, without a
    // lower-cased copy. Any other text is lower-cased first.
    if (is_ascii(text)) return std::search(text.begin(), text.end(), searcher_) != text.end();
    return vantorel_core::to_lower(text).find(query_) != std::string::npos;
}

void paste_into_terminal(shell::RootView& view, platform::ui::PlatformServices& services) {
    const std::optional<std::string> text = read_clipboard(view, services);
    if (!text || text->empty() || !view.terminal)
        return;
    // Bracketed while the program asked for it, so it can tell a paste from typing.
    view.terminal->write_input(view.terminal->paste_bytes(terminal_line_ends(*text)));
}

}  // namespace vantorel::handlers

namespace vantorel::shell {

void RootView::search_terminal() {
    terminal_search_hits.clear();
    if (!search_open || !search_in_terminal)
        return;
    const std::string query = vantorel_core::to_lower(vantorel_core::trim(search_query));
    if (query.empty() || !terminal)
        return;
    // The search runs on every keystroke over up to ten thousand lines, read in place under the screen's
    // lock. Line j of n, the last `rows` of them the live screen (offset 0): a line above the screen needs
    // the view moved back by its distance from the screen's top row, n - rows - j.
    const handlers::LowerCaseSearch search(query);
    std::vector<std::size_t> found;
    std::size_t count = 0;
    const std::size_t rows = terminal->for_each_line([&](std::string_view line) {
        if (search.found_in(line)) found.push_back(count);
        ++count;
    });
    const std::size_t base = count > rows ? count - rows : 0;
    for (const std::size_t j : found) terminal_search_hits.push_back(j < base ? base - j : 0);
    std::sort(terminal_search_hits.begin(), terminal_search_hits.end());
    terminal_search_hits.erase(std::unique(terminal_search_hits.begin(), terminal_search_hits.end()),
                               terminal_search_hits.end());
    if (terminal_search_index >= terminal_search_hits.size())
        terminal_search_index = 0;
}

void RootView::step_terminal_search(std::int32_t delta) {
    if (terminal_search_hits.empty()) {
        terminal_search_index = 0;
        return;
    }
    terminal_search_index = vantorel_core::wrapped_selection(terminal_search_index, delta, terminal_search_hits.size());
    if (terminal)
        terminal->set_scrollback(terminal_search_hits[terminal_search_index]);
}

void RootView::show_terminal_match() {
    if (terminal && terminal_search_index < terminal_search_hits.size())
        terminal->set_scrollback(terminal_search_hits[terminal_search_index]);
}

bool RootView::copy_terminal_selection(platform::ui::Window& window) {
    if (!terminal_selection || !terminal)
        return false;
    const terminal::TerminalSnapshot screen = terminal->screen_snapshot();
    const std::size_t first = std::min(terminal_selection->anchor, terminal_selection->focus);
    std::size_t last = std::max(terminal_selection->anchor, terminal_selection->focus);
    std::string text;
    if (screen.rows > 0 && first < screen.rows) {
        last = std::min<std::size_t>(last, screen.rows - 1);
        for (std::size_t row = first; row <= last; ++row) {
            std::string line;
            const std::size_t begin = row * screen.cols;
            const std::size_t end = std::min(begin + screen.cols, screen.cells.size());
            for (std::size_t i = begin; i < end; ++i) {
                // The second half of a wide character reads as nothing, so the row reads as it was written.
                if (!screen.cells[i].wide_continuation)
                    line += screen.cells[i].text;
            }
            if (row != first)
                text += '\n';
            text += vantorel_core::trim_end(line);
        }
    }
    if (vantorel_core::trim(text).empty())
        return false;
    if (!handlers::write_clipboard(*this, window.app().services(), text)) return true;  // the toast says why; the selection stays
    terminal_selection.reset();
    window.refresh();
    return true;
}

}  // namespace vantorel::shell
