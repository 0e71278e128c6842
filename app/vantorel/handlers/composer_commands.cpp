// The root view's composer commands: sending at once past a running turn, taking a queued message back for
// editing, stepping the built-in agent's permission mode and reading the quick-reply choices.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "agent/turn/prompt_text.hpp"
#include "base/utf8.hpp"
#include "engine/prompt_submit.hpp"
#include "handlers/pane_busy.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/text/text.hpp"

namespace vantorel::shell {

namespace {

// At most this many characters of other text may follow the last choice of a reply that offers choices.
constexpr std::size_t kMaxTextAfterChoices = 80;
constexpr std::size_t kMinChoices = 2;
constexpr std::size_t kMaxChoices = 9;
constexpr std::uint8_t kPermissionModeCount = 3;

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace

void RootView::send_now() {
    const std::size_t pane = active_pane;
    std::optional<QueuedMessage> queued = take_queued(pane);
    std::string outgoing = queued ? std::move(queued->text) : std::string();
    std::vector<std::string> files = queued ? std::move(queued->files) : std::vector<std::string>();
    const std::string_view typed = vantorel_core::trim(input);
    if (!typed.empty()) {
        if (!outgoing.empty())
            outgoing += '\n';
        outgoing += typed;
    }
    if (vantorel_core::trim(outgoing).empty())
        return;
    clear_input();
    // The typed text's chips go with it: all of them to the built-in agent, the images to a command line.
    const bool builtin = handlers::is_builtin_pane(*this, pane);
    if (builtin) {
        engine::add_file_chips(files, std::exchange(mentioned_files, {}));
    } else {
        std::vector<std::string> images;
        std::erase_if(mentioned_files, [&images](const std::string& path) {
            if (!agent::is_image_attachment(path)) return false;
            images.push_back(path);
            return true;
        });
        engine::add_file_chips(files, std::move(images));
    }

    if (handlers::is_pane_busy(*this, pane)) {
        // The text goes out by the end-of-turn rule once the stop has taken effect.
        if (pane < queued_text.size()) {
            queued_text[pane] = std::move(outgoing);
            queued_files[pane] = std::move(files);
        }
        stop_turn_sending_queued();
        return;
    }
    if (builtin) {
        set_input(std::move(outgoing));
        mentioned_files = std::move(files);
        engine::submit_prompt(*this);
        return;
    }
    send_cli_input(pane, outgoing, engine::pane_image_paths(*this, pane, files));
}

void RootView::edit_queued_text(platform::ui::Context<RootView>& cx) {
    if (std::optional<QueuedMessage> queued = take_queued(active_pane)) {
        std::string text = vantorel_core::trim(input).empty() ? std::move(queued->text) : queued->text + "\n" + input;
        set_input(std::move(text));
        // Its files are chips of the draft again, ahead of the draft's own.
        engine::add_file_chips(queued->files, std::move(mentioned_files));
        mentioned_files = std::move(queued->files);
        input_focused = true;
        editor_focused = false;
    }
    cx.notify();
}

void RootView::cycle_permission_mode(platform::ui::Context<RootView>& cx) {
    // A value beyond the three modes (a hand-edited settings file) reads as acceptEdits.
    const std::uint8_t current = permission_mode < kPermissionModeCount ? permission_mode : 0;
    permission_mode = static_cast<std::uint8_t>((current + 1) % kPermissionModeCount);
    // Only the mode changes: a request already waiting in the gate keeps waiting for the user.
    agent_control->set_mode(static_cast<agent::ApprovalMode>(permission_mode));
    save_ui_settings();
    cx.notify();
}

std::vector<conversation::NumberedChoice> RootView::composer_list_rows() const {
    if (handlers::is_builtin_pane(*this, active_pane))
        return {};
    const vantorel_core::ChatMessage* answer = nullptr;
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
        if (it->role == vantorel_core::ChatRole::Assistant) {
            answer = &*it;
            break;
        }
    }
    if (answer == nullptr)
        return {};

    const std::vector<std::string_view> lines = split_lines(answer->text);
    std::vector<conversation::NumberedChoice> choices;
    conversation::NumberedChoiceCursor cursor;
    while (auto choice = conversation::numbered_choices_next(lines, cursor)) {
        choices.push_back(std::move(*choice));
        if (choices.size() > kMaxChoices)
            return {};
    }
    if (choices.size() < kMinChoices)
        return {};

    std::string trailing;
    for (std::size_t i = choices.back().line + 1; i < lines.size(); ++i) {
        const std::string_view line = vantorel_core::trim(lines[i]);
        if (line.empty())
            continue;
        if (!trailing.empty())
            trailing += ' ';
        trailing += line;
    }
    if (vantorel_core::char_count(trailing) > kMaxTextAfterChoices)
        return {};
    return choices;
}

void RootView::answer_cli_permission(bool allow) {
    const std::size_t pane = active_pane;
    if (pane >= pane_permission.size() || pane_permission[pane].waiting.empty())
        return;
    CliPermissionQueue& queue = pane_permission[pane];
    const agent::BridgeEvent::PermissionRequest request = std::move(queue.waiting.front());
    queue.waiting.pop_front();
    // The run ends with its last request; the next request starts a new one.
    queue.answered = queue.waiting.empty() ? 0 : queue.answered + 1;
    if (pane < pane_cli.size() && pane_cli[pane])
        pane_cli[pane]->answer_permission(request, allow);
}

void RootView::close_cli_question(bool dismissed) {
    const std::size_t pane = active_pane;
    if (pane >= pane_question.size() || !pane_question[pane])
        return;
    const std::size_t count = pane_question[pane]->questions.size();
    std::vector<std::vector<std::string>> answers(count);
    if (pane < pane_question_answers.size()) {
        const std::vector<std::optional<std::string>>& chosen = pane_question_answers[pane];
        for (std::size_t i = 0; i < count && i < chosen.size(); ++i) {
            if (chosen[i])
                answers[i].push_back(*chosen[i]);
        }
    }
    finish_cli_question(answers, dismissed);
}

}  // namespace vantorel::shell
