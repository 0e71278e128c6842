/*
 * Rebuilds the selected text from the messages of the pane the selection names, which need not be
 * the active one, and writes the clipboard only if that text is non-empty.
 */
#include "timeline/timeline_copy.hpp"

#include "conversation/selection_copy.hpp"
#include "handlers/follow_ups.hpp"
#include "listeners/listener_frame.hpp"
#include "platform/ui/app.hpp"
#include "platform/ui/window.hpp"
#include "state/root_view.hpp"

namespace vantorel::conversation {

bool copy_timeline_selection(shell::RootView& root, platform::ui::Window& window) {
    if (!root.timeline_selection) return false;
    const auto& selection = *root.timeline_selection;
    const auto messages = pane_message_list(root.messages, root.pane_messages, root.active_pane, selection.pane);
    const std::string text = selected_timeline_text(messages, root.expanded_texts, selection, root.language);
    if (text.empty()) return false;
    handlers::write_clipboard(root, window.app().services(), text);
    // True means a write was tried, not that the clipboard took it.
    return true;
}

}  // namespace vantorel::conversation
