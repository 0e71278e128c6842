#include "handlers/chat_actions.hpp"

#include "engine/prompt_submit.hpp"
#include "engine/slash_commands.hpp"
#include "handlers/follow_ups.hpp"
#include "listeners/listener_frame.hpp"
#include "platform/ui/app.hpp"
#include "platform/ui/window.hpp"
#include "handlers/pane_message_list.hpp"
#include "state/root_view.hpp"

namespace vantorel::handlers {

bool copy_message_text(shell::RootView& view, platform::ui::Window& window, std::uint64_t pane,
                       std::size_t index) {
    const std::vector<vantorel_core::ChatMessage>* list = pane_message_list(view, pane);
    if (list == nullptr || index >= list->size()) return false;  // the list changed since the frame was built
    return write_clipboard(view, window.app().services(), (*list)[index].text);
}

void send_suggestion(shell::RootView& view, std::string text, platform::ui::Instant now) {
    view.set_input(std::move(text));
    engine::send_composer(view, now);
}

void remove_file_reference(shell::RootView& view, std::size_t index) {
    if (index < view.mentioned_files.size())
        view.mentioned_files.erase(view.mentioned_files.begin() + static_cast<std::ptrdiff_t>(index));
}

void insert_mention(shell::RootView& view, std::string_view path) { view.insert_file_mention(path); }

void run_slash_row(shell::RootView& view, std::size_t index, shell::Instant now) {
    view.slash_selection = index;
    engine::run_slash_command(view, now);
}

}  // namespace vantorel::handlers
