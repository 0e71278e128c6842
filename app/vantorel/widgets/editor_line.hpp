#pragma once
// One line of the file editor's virtual list: the line's text, the part of the editor selection that falls
// on it, and the caret when it lies on this line and the editor may show one. A left press places the caret
// (Shift extends the selection) and a move with the left button held drags the selection.

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "handlers/text_input_handlers.hpp"
#include "platform/ui/element.hpp"
#include "platform/ui/entity.hpp"

namespace platform::ui {
class App;
class Window;
}  // namespace platform::ui
namespace vantorel::shell {
class RootView;
}

namespace vantorel::dialogs {

// What the editor pane hands every line of one frame: the line-start table of the text (0, then the offset
// just after each "\n"), the text length when the table was taken, and the window's root view.
struct EditorLineContext {
    std::shared_ptr<const std::vector<std::size_t>> line_starts;
    std::size_t text_length = 0;
    platform::ui::WeakEntity<shell::RootView> root;
};

// The bounds of line `index` by the table: its start, and the offset of its "\n" or, for the last line, the
// recorded text length.
handlers::EditorLineBounds editor_line_bounds(const std::vector<std::size_t>& line_starts, std::size_t index,
                                              std::size_t text_length);

// The line's text in `text`; none when the bounds no longer fit the text (backwards, past its end or inside
// a character), which happens while the table lags behind an edit.
std::optional<std::string_view> editor_line_text(std::string_view text, handlers::EditorLineBounds line);

// The element of line `index`; an empty block while no file is open.
platform::ui::Div render_editor_line(std::size_t index, const EditorLineContext& context,
                                     platform::ui::Window& window, platform::ui::App& app);

}  // namespace vantorel::dialogs
