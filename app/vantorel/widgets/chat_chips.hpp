#pragma once
// The small per-item elements of the chat panel that the composer lays out: follow-up suggestion chips,
// file-reference chips, the rows of the "@" mention popover and of the slash-command popover. Each builds one
// item at its position; when a row shows, and what a click on it does, is the composer's concern.

#include <cstddef>
#include <string>
#include <string_view>

#include "listeners/listener_frame.hpp"
#include "platform/ui/element.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace vantorel::conversation {

// The name a file-reference chip shows: the part of `path` after its last "/" (all of it without one; empty
// when the path ends with "/").
std::string_view chip_file_name(std::string_view path);

using ChipClick = handlers::FrameCallback<platform::ui::ClickEvent>;

// Suggestion `index` (the first shows the "Tab" badge); a click runs `on_click` (the composer sends its text).
platform::ui::Div render_suggestion_chips(std::size_t index, const std::string& text, ChipClick on_click);

// The chip of mentioned file `index` with its remove button, whose click runs `on_remove`.
platform::ui::Div render_context_chips(std::size_t index, std::string_view path, ChipClick on_remove);

// Mention row `index` for the file at `relative_path` (its name, then its path, both in their shown
// form); a click runs `on_click` (the composer inserts the mention).
platform::ui::Div render_mention_rows(std::size_t index, std::string_view relative_path, ChipClick on_click);

// Slash row `index` for the built-in command `command` (0..5 of the slash command table); the row at
// `highlighted` shows as selected, its title and description in the language. A click runs `on_click` (the
// composer selects the row and runs it).
platform::ui::Div render_slash_rows(std::size_t index, std::size_t command, std::size_t highlighted,
                                    vantorel_core::Language language, ChipClick on_click);

}  // namespace vantorel::conversation
