#pragma once
// The lists that float above the composer's input while the user types a slash command or a file
// mention. Each is derived from the composer text in every frame: a builder gives nothing when its list
// does not apply or would be empty, so a popover closes as soon as the text no longer asks for it.

#include <cstddef>
#include <vector>

#include "listeners/listener_frame.hpp"
#include "platform/ui/element.hpp"

namespace vantorel::composer {

// Rows of the command-line slash popover shown around the selection: at most this many.
inline constexpr std::size_t kCliSlashRowWindow = 9;

// The range [first, last) of the candidate indexes shown for `count` candidates with the (clamped)
// selection `selected`: the selection is always among them, the last row once it is 8 or more.
struct RowWindow {
    std::size_t first = 0;
    std::size_t last = 0;
};
RowWindow cli_slash_row_window(std::size_t count, std::size_t selected);

// The built-in agent's slash commands that match the text, on a built-in pane.
platform::ui::Element render_slash_popover(const shell::RootView& view, const handlers::RootContext& cx);
// "cli-slash-popover": the commands the pane's Claude or Codex agent reported, the "model" command
// expanded into one entry per model.
platform::ui::Element render_cli_slash_popover(const shell::RootView& view, const handlers::RootContext& cx);
// Up to eight project files matching the "@" word at the end of the text, on any pane.
platform::ui::Element render_mention_popover(const shell::RootView& view, const handlers::RootContext& cx);

// The three popovers in their order; at most one of them applies to one text.
std::vector<platform::ui::Element> render_composer_popovers(const shell::RootView& view,
                                                            const handlers::RootContext& cx);

}  // namespace vantorel::composer
