// What the composer hands to a command-line agent pane: a user turn (or a model switch), and the answers
// of the agent's question card.

#include <cstddef>
#include <string>

#include "agent/bridge/cli_permission.hpp"
#include "engine/cli_session_files.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/text/text.hpp"

namespace vantorel::shell {

namespace {

std::vector<vantorel_core::ChatMessage>* pane_conversation(RootView& view, std::size_t pane) {
    if (pane == view.active_pane)
        return &view.messages;
    if (pane < view.pane_messages.size())
        return &view.pane_messages[pane];
    return nullptr;
}

// A model name reaches the agent's command line when the agent is restarted with it: one that could be read
// as an option there (a leading "-") or that holds a control character is no model name.
bool is_model_name(std::string_view name) {
    if (name.empty() || name.front() == '-')
        return false;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            return false;
    }
    return true;
}

std::string_view after_last_slash(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

void RootView::send_cli_input(std::size_t pane, std::string_view text, const std::vector<std::string>& images) {
    agent::CliSession* session = pane < pane_cli.size() ? pane_cli[pane].get() : nullptr;
    const bool cli_pane = pane < pane_agent.size() && pane_agent[pane] != PaneAgent::Builtin;
    if (cli_pane && text.size() > 5 && text.substr(0, 6) == "/model") {
        const std::string name(vantorel_core::trim(text.substr(6)));
        // Without a usable name the text goes on as an ordinary message, as "/model" alone does.
        if (is_model_name(name)) {
            std::optional<std::string> resume_id;
            if (pane < pane_cli_session.size() && pane_cli_session[pane]) {
                const std::string& reference = *pane_cli_session[pane];
                const std::size_t colon = reference.find(':');
                if (colon != std::string::npos)
                    resume_id = reference.substr(colon + 1);
            }
            if (session != nullptr) {
                if (pane_agent[pane] == PaneAgent::Codex) {
                    session->set_codex_model(name);
                } else {
                    session->set_claude_model(name, resume_id);
                }
            }
            if (auto* conversation = pane_conversation(*this, pane)) {
                // A notice: the answer still streaming goes on in a message of its own below it.
                conversation->push_back({vantorel_core::ChatRole::Assistant,
                                         vantorel_core::i18n_lookup_with(language, "cli.model_changed", name),
                                         vantorel_core::MessageKind::Notice});
            }
            engine::refresh_cli_session_list(*this);
            return;
        }
    }

    cli_login_needed = kNoLoginNeeded;
    if (pane < pane_cli_interrupted.size())
        pane_cli_interrupted[pane] = false;
    std::string shown(text);
    if (!images.empty()) {
        std::string line;
        for (const std::string& path : images) {
            if (!line.empty())
                line += "  ";
            line += "📎 ";
            line += after_last_slash(path);
        }
        shown += "\n" + line;
    }
    if (auto* conversation = pane_conversation(*this, pane)) {
        conversation->push_back({vantorel_core::ChatRole::User, std::move(shown)});
        conversation->push_back({vantorel_core::ChatRole::Assistant, std::string()});
    }
    // The new answer's cards are its own; nothing of an earlier answer is written into it.
    if (pane < pane_tool_cards.size())
        pane_tool_cards[pane].clear();
    if (session != nullptr) {
        std::vector<std::filesystem::path> paths(images.begin(), images.end());
        session->send_user_turn(text, paths);
    }
}

void RootView::finish_cli_question(const std::vector<std::vector<std::string>>& answers, bool dismissed) {
    const std::size_t pane = active_pane;
    if (pane >= pane_question.size() || !pane_question[pane])
        return;
    agent::BridgeEvent::Question card = std::move(*pane_question[pane]);
    pane_question[pane].reset();
    if (pane < pane_question_answers.size())
        pane_question_answers[pane].clear();
    // The next question of the run comes forward; the count of the run starts again once none waits.
    if (pane < pane_question_queue.size()) {
        CliQuestionQueue& queue = pane_question_queue[pane];
        if (queue.waiting.empty()) {
            queue.answered = 0;
        } else {
            ++queue.answered;
            pane_question[pane] = std::move(queue.waiting.front());
            queue.waiting.pop_front();
            if (pane < pane_question_answers.size())
                pane_question_answers[pane].assign(pane_question[pane]->questions.size(), std::nullopt);
        }
    }

    std::string answer;
    if (dismissed) {
        answer = std::string(agent::kQuestionDismissedAnswer);
    } else {
        answer = agent::format_question_answers(card.questions, answers);
        std::string summary(vantorel_core::i18n_lookup(language, "cli.answers"));
        for (std::size_t i = 0; i < card.questions.size(); ++i) {
            std::string chosen;
            if (i < answers.size()) {
                for (const std::string& label : answers[i]) {
                    if (label.empty())
                        continue;
                    if (!chosen.empty())
                        chosen += ", ";
                    chosen += label;
                }
            }
            summary += "\n• " + card.questions[i].question + ": " +
                       (chosen.empty() ? std::string(vantorel_core::i18n_lookup(language, "cli.unanswered"))
                                       : chosen);
        }
        messages.push_back({vantorel_core::ChatRole::User, std::move(summary)});
    }
    if (pane < pane_cli.size() && pane_cli[pane])
        pane_cli[pane]->answer_question(card.tool_use_id, answer, dismissed);
}

}  // namespace vantorel::shell
