/*
 * Empties one pane's message list in place while holding its mutex; a null entry is skipped like a
 * missing one.
 */
#include "handlers/pane_history.hpp"

#include <mutex>

namespace vantorel::handlers {

void release_pane_slot(const std::vector<std::shared_ptr<agent::PaneHistory>>& histories, std::size_t pane) {
    if (pane >= histories.size() || !histories[pane]) return;
    agent::PaneHistory& history = *histories[pane];
    std::lock_guard lock(history.mutex);
    history.messages.clear();
}

}  // namespace vantorel::handlers
