#pragma once
// What a click on the composer's chips and popover rows does: the suggestion chips send their text, a file
// reference's ✕ removes it, a mention row inserts its file, a slash row runs its command. Each is a listener
// of the window's root view, handed to the chip it belongs to.

#include <cstddef>
#include <string>

#include "listeners/listener_frame.hpp"
#include "platform/ui/events.hpp"

namespace vantorel::composer {

using ChipClick = handlers::FrameCallback<platform::ui::ClickEvent>;

ChipClick send_suggestion_click(const handlers::RootContext& cx, std::string text);
ChipClick remove_reference_click(const handlers::RootContext& cx, std::size_t index);
ChipClick insert_mention_click(const handlers::RootContext& cx, std::string relative_path);
ChipClick run_slash_row_click(const handlers::RootContext& cx, std::size_t index);

}  // namespace vantorel::composer
