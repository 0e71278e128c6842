// Messages that the window adds to a pane's conversation itself (notices, errors, relay texts).

#include "shell/root_view.hpp"

namespace vantorel::shell {

void RootView::push_pane_message(std::size_t pane, std::string_view text) {
    std::vector<vantorel_core::ChatMessage>* destination = nullptr;
    if (pane == active_pane) {
        destination = &messages;
    } else if (pane < pane_messages.size()) {
        destination = &pane_messages[pane];
    } else {
        return;  // callers grow the pane lists first; a pane without a list has nowhere to show it
    }
    destination->push_back({vantorel_core::ChatRole::Assistant, std::string(text)});
}

}  // namespace vantorel::shell
