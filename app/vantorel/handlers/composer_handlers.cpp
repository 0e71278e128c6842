/*
 * Applies composer clicks to the active pane's queue, question card and conversation. Answers
 * collect in pane_question_answers until close_cli_question reads them, while a re-run travels
 * through the queued-message slots and goes out after the stop.
 */
#include "handlers/composer_handlers.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "handlers/pane_busy.hpp"
#include "state/root_view.hpp"

namespace vantorel::handlers {

void drop_queued_text(shell::RootView& view) {
    view.take_queued(view.active_pane);
}

bool send_quick_reply(shell::RootView& view, const std::string& number) {
    if (is_pane_busy(view, view.active_pane))
        return false;
    view.send_cli_input(view.active_pane, number, {});
    return true;
}

void choose_question_option(shell::RootView& view, std::size_t question, const std::string& label) {
    const std::size_t pane = view.active_pane;
    if (pane >= view.pane_question.size() || !view.pane_question[pane] || pane >= view.pane_question_answers.size())
        return;
    const std::size_t count = view.pane_question[pane]->questions.size();
    if (question >= count)
        return;
    std::vector<std::optional<std::string>>& chosen = view.pane_question_answers[pane];
    // Gives each question a slot, empty until answered, and keeps earlier choices. With three
    // questions, 0 and 2 answered, choosing for question 1 completes the card.
    chosen.resize(count);
    chosen[question] = label;
    const bool complete = std::all_of(chosen.begin(), chosen.end(), [](const auto& c) { return c.has_value(); });
    if (count == 1 || complete)
        view.close_cli_question(false);
}

bool rerun_last_message(shell::RootView& view) {
    const std::size_t pane = view.active_pane;
    // The notice goes even when no user message is found below.
    if (pane < view.pane_cli_mode_pending.size())
        view.pane_cli_mode_pending[pane].reset();
    // Searching backwards finds the newest user message.
    auto last_user = std::find_if(view.messages.rbegin(), view.messages.rend(), [](const vantorel_core::ChatMessage& m) {
        return m.role == vantorel_core::ChatRole::User;
    });
    if (last_user == view.messages.rend())
        return false;
    // The message already went out with its files: the re-run sends its text alone.
    if (pane < view.queued_text.size()) {
        view.queued_text[pane] = last_user->text;
        view.queued_files[pane].clear();
    }
    // The queue must be filled before this call, since the stop is what lets the queued text go
    // out.
    view.stop_turn_sending_queued();
    return true;
}

}  // namespace vantorel::handlers
