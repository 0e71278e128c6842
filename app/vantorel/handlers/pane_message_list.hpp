#pragma once
// Where a pane's conversation lives: the visible list for the active pane, else the pane's stored list.

#include <cstddef>
#include <vector>

#include "vantorel_core/store/chat_records.hpp"

namespace vantorel::shell {
class RootView;
}

namespace vantorel::handlers {

// None for a pane without a list (callers grow the pane lists first).
std::vector<vantorel_core::ChatMessage>* pane_message_list(shell::RootView& view, std::size_t pane);

}  // namespace vantorel::handlers
