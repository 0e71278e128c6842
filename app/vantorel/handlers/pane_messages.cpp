// Messages that the window adds to a pane's conversation itself (notices, errors, relay texts).

#include "handlers/pane_message_list.hpp"

#include "state/root_view.hpp"

namespace vantorel::handlers {

std::vector<vantorel_core::ChatMessage>* pane_message_list(shell::RootView& view, std::size_t pane) {
    if (pane == view.active_pane) return &view.messages;
    if (pane < view.pane_messages.size()) return &view.pane_messages[pane];
    return nullptr;
}

}  // namespace vantorel::handlers

namespace vantorel::shell {

void RootView::push_pane_message(std::size_t pane, std::string_view text) {
    std::vector<vantorel_core::ChatMessage>* destination = handlers::pane_message_list(*this, pane);
    if (destination == nullptr) return;  // a pane without a list has nowhere to show it
    destination->push_back({vantorel_core::ChatRole::Assistant, std::string(text)});
}

}  // namespace vantorel::shell
