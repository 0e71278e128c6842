#pragma once
// The small clipboard button in the top-right corner of a conversation block: invisible until the pointer
// enters the block; a click runs the block's copy action (the conversation's copies the block's text with a
// "Copied" toast).

#include <cstdint>
#include <string>

#include "listeners/listener_frame.hpp"
#include "platform/ui/element.hpp"

namespace vantorel::dialogs {

// `group` is the hover-group name the enclosing block carries (the block is positioned so the button can sit
// in its corner).
platform::ui::Div copy_button(const char* id_name, std::uint64_t id_number, std::string group,
                              handlers::FrameCallback<platform::ui::ClickEvent> on_click);

}  // namespace vantorel::dialogs
