#pragma once
// The context menu of a file row in the project tree: open it in the window's editor, with the default
// program or in an installed code editor, reveal it, create a file beside it, rename it, or move it to the
// trash. Drawn as an overlay anchored to its row.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "listeners/listener_frame.hpp"
#include "platform/ui/element.hpp"

namespace vantorel::sidebar {

struct ExternalEditor {
    std::string_view label;
    std::string_view command;
};

// The code editors the menu offers when their command is found on PATH, in the order offered.
inline constexpr std::array<ExternalEditor, 5> EXTERNAL_EDITORS = {{
    {"VS Code", "code"},
    {"Cursor", "cursor"},
    {"Windsurf", "windsurf"},
    {"Zed", "zed"},
    {"Sublime Text", "subl"},
}};

// The next row of EXTERNAL_EDITORS at or after `cursor` whose command is an executable file on PATH (read
// afresh for every row; an unset PATH finds nothing); the cursor moves past it. None at the table's end.
std::optional<ExternalEditor> installed_editors_next(std::size_t& cursor);

// One item row of the menu, without its click action.
platform::ui::Div render_file_menu_item(platform::ui::ElementId id, std::string glyph, std::string label);

// The menu of the file at `rel_path`, as a deferred overlay.
platform::ui::Div render_file_menu(const shell::RootView& view, const std::string& rel_path,
                                   const handlers::RootHandle& root);

}  // namespace vantorel::sidebar
