#pragma once
// The small clipboard button in the top-right corner of a conversation block: invisible until the pointer
// enters the block, and a click copies the block's text with a "Copied" toast.

#include <cstdint>
#include <string>

#include "handlers/listener_frame.hpp"
#include "platform/ui/element.hpp"

namespace vantorel::dialogs {

// `group` is the hover-group name the enclosing block carries (the block is positioned so the button can sit
// in its corner). The click runs `copy_with_toast` with `text`, an empty text too.
platform::ui::Div copy_button(const handlers::RootContext& cx, const char* id_name, std::uint64_t id_number,
                              std::string group, std::string text);

}  // namespace vantorel::dialogs
