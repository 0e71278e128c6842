#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "agent/bridge/cli_session.hpp"
#include "engine/prompt_submit.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/log/log.hpp"
#include "vantorel_core/text/i18n.hpp"
#include "vantorel_core/text/text.hpp"

namespace vantorel::shell {

namespace {

// The tools of the requests, in the order they came, a run of one tool counted once: "Bash ×3, Write".
std::string tool_list(const std::deque<agent::BridgeEvent::PermissionRequest>& requests) {
    std::vector<std::pair<std::string_view, std::size_t>> runs;
    for (const agent::BridgeEvent::PermissionRequest& request : requests) {
        if (!runs.empty() && runs.back().first == request.tool_name) {
            ++runs.back().second;
        } else {
            runs.emplace_back(request.tool_name, 1);
        }
    }
    std::string list;
    for (const auto& [tool, count] : runs) {
        if (!list.empty()) list += ", ";
        list += tool;
        if (count > 1) list += " ×" + std::to_string(count);
    }
    return list;
}

// Stops the pane's turn; the queued message goes back into the draft unless it is to go out after the stop.
void stop_pane_turn(RootView& view, std::size_t pane, bool send_queued_after) {
    if (pane < view.pane_cli.size() && view.pane_cli[pane]) {
        // The refusals go before the interrupt, as the agent would read them.
        view.close_cli_requests(pane, CliRequestsEnd::Stopped);
        if (!send_queued_after) view.return_queued_to_draft(pane);
        view.pane_cli[pane]->interrupt();
        if (pane < view.pane_cli_interrupted.size()) view.pane_cli_interrupted[pane] = true;
        return;
    }
    vantorel_core::log::info("vantorel", "사용자 중단 요청 pane={}", pane);
    // Taken before the flag is set, so the turn's end finds no queued message to send.
    if (!send_queued_after) view.return_queued_to_draft(pane);
    // The stop flag alone ends the turn: the approval gate ends a stopped turn's wait with a refusal. No
    // answer is written into the gate, which other panes' waiting actions share.
    if (pane < view.pane_cancel.size() && view.pane_cancel[pane]) view.pane_cancel[pane]->store(true);
}

}  // namespace

void RootView::close_cli_requests(std::size_t pane, CliRequestsEnd why) {
    if (pane < pane_permission.size() && !pane_permission[pane].waiting.empty()) {
        CliPermissionQueue closed = std::exchange(pane_permission[pane], {});
        if (pane < pane_cli.size() && pane_cli[pane]) {
            for (const agent::BridgeEvent::PermissionRequest& request : closed.waiting)
                pane_cli[pane]->answer_permission(request, false);
        }
        const std::string_view key = why == CliRequestsEnd::Stopped ? "perm.closed.stopped" : "perm.closed.ended";
        append_output(pane, "\n" + vantorel_core::i18n_lookup_with(language, key, tool_list(closed.waiting)) + "\n");
    }
    if (pane < pane_question.size() && pane_question[pane]) {
        std::vector<agent::BridgeEvent::Question> closed{std::move(*pane_question[pane])};
        pane_question[pane].reset();
        if (pane < pane_question_answers.size()) pane_question_answers[pane].clear();
        if (pane < pane_question_queue.size()) {
            CliQuestionQueue queue = std::exchange(pane_question_queue[pane], {});
            for (agent::BridgeEvent::Question& question : queue.waiting) closed.push_back(std::move(question));
        }
        for (const agent::BridgeEvent::Question& card : closed) {
            const std::string asked = card.questions.empty() ? std::string() : card.questions.front().question;
            append_output(pane, "\n" + vantorel_core::i18n_lookup_with(language, "cli.question.closed", asked) + "\n");
        }
    }
}

std::optional<QueuedMessage> RootView::take_queued(std::size_t pane) {
    if (pane >= queued_text.size() || !queued_text[pane]) return std::nullopt;
    QueuedMessage taken{std::move(*queued_text[pane]), {}};
    queued_text[pane].reset();
    if (pane < queued_files.size()) taken.files = std::exchange(queued_files[pane], {});
    return taken;
}

bool RootView::return_queued_to_draft(std::size_t pane) {
    std::optional<QueuedMessage> queued = take_queued(pane);
    if (!queued) return false;
    // The message's files come back as chips of the draft, ahead of the draft's own.
    const auto add_chips = [&queued](std::vector<std::string>& chips) {
        engine::add_file_chips(queued->files, std::move(chips));
        chips = std::move(queued->files);
    };
    if (pane == active_pane) {
        set_input(vantorel_core::trim(input).empty() ? std::move(queued->text) : queued->text + "\n\n" + input);
        add_chips(mentioned_files);
    } else if (pane < pane_drafts.size()) {
        std::string& draft = pane_drafts[pane];
        draft = vantorel_core::trim(draft).empty() ? std::move(queued->text) : queued->text + "\n\n" + draft;
        if (pane < pane_draft_files.size()) add_chips(pane_draft_files[pane]);
    }
    return true;
}

void RootView::stop_turn() { stop_pane_turn(*this, active_pane, false); }

void RootView::stop_turn_sending_queued() { stop_pane_turn(*this, active_pane, true); }

}  // namespace vantorel::shell
