#pragma once
// One line of the file editor's virtual list: the line's text, the part of the editor selection that falls
// on it, and the caret when it lies on this line and the editor may show one. A left press places the caret
// (Shift extends the selection) and a move with the left button held drags the selection: what a press and a
// drag do is the editor pane's, handed in with the line context.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/ui/element.hpp"
#include "platform/ui/entity.hpp"
#include "platform/ui/events.hpp"
#include "platform/ui/text.hpp"
#include "state/editor_line_table.hpp"

namespace platform::ui {
class App;
class Window;
}  // namespace platform::ui
namespace vantorel::shell {
class RootView;
}

namespace vantorel::dialogs {

// What the editor pane hands every line of one frame: the line-start table of the text (0, then the offset
// just after each "\n"), the text length when the table was taken, the window's root view, and what a left
// press on a line and a move with the left button held do (the drag's answer says whether the window needs
// a redraw). Both get the line's laid-out text and bounds.
struct EditorLineContext {
    using Press = std::function<void(shell::RootView&, const platform::ui::TextLayout&, panes::EditorLineBounds,
                                     const platform::ui::MouseDownEvent&)>;
    using Drag = std::function<bool(shell::RootView&, const platform::ui::TextLayout&, panes::EditorLineBounds,
                                    const platform::ui::MouseMoveEvent&)>;
    std::shared_ptr<const std::vector<std::size_t>> line_starts;
    std::size_t text_length = 0;
    platform::ui::WeakEntity<shell::RootView> root;
    Press on_press;
    Drag on_drag;
};

// The bounds of line `index` by the table: its start, and the offset of its "\n" or, for the last line, the
// recorded text length.
panes::EditorLineBounds editor_line_bounds(const std::vector<std::size_t>& line_starts, std::size_t index,
                                              std::size_t text_length);

// The line's text in `text`; none when the bounds no longer fit the text (backwards, past its end or inside
// a character), which happens while the table lags behind an edit.
std::optional<std::string_view> editor_line_text(std::string_view text, panes::EditorLineBounds line);

// The element of line `index`; an empty block while no file is open.
platform::ui::Div render_editor_line(std::size_t index, const EditorLineContext& context,
                                     platform::ui::Window& window, platform::ui::App& app);

}  // namespace vantorel::dialogs
