/*
 * Sends the composer's draft to the active pane, as a built-in turn on a worker or as input for a
 * command-line agent. Both public submit functions first size the pane slots and check the pane
 * index, and the helpers then index the per-pane vectors on that basis. A built-in send gets a
 * token, writes the exchange into the view, saves it, copies the history and hands the copy to the
 * worker. The worker job shares the pane's output, history, cancel and busy objects with the view,
 * so output text and history messages are touched here only under their mutexes.
 */
#include "engine/prompt_submit.hpp"

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>

#include "agent/turn/jobs.hpp"
#include "agent/turn/prompt_text.hpp"
#include "agent/turn/turn_services.hpp"
#include "conversation/transcript_text.hpp"
#include "engine/image_attachments.hpp"
#include "engine/model_history.hpp"
#include "engine/send_token.hpp"
#include "file_tree/project_overview.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/log/log.hpp"
#include "vantorel_core/state/agent_role.hpp"
#include "vantorel_core/store/session_store.hpp"
#include "vantorel_core/text/diff.hpp"
#include "vantorel_core/text/i18n.hpp"
#include "vantorel_core/text/text.hpp"
#include "vantorel_core/store/project_keys.hpp"

namespace vantorel::engine {

namespace {

using shell::PaneAgent;
using shell::RootView;

constexpr std::size_t kOverviewMaxLines = 300;

// Queues the text behind the running turn with the file chips it was sent with.
void queue_text(RootView& view, std::size_t pane, const std::string& text, std::vector<std::string> files) {
    // With "a" waiting, sending "b" leaves "a\nb". Files left from an earlier queue are dropped
    // only when no text is queued at all; a queued but empty text is replaced without a leading
    // newline and keeps its files.
    std::optional<std::string>& queued = view.queued_text[pane];
    std::vector<std::string>& queued_files = view.queued_files[pane];
    if (!queued) queued_files.clear();
    if (!queued || queued->empty()) {
        queued = text;
    } else {
        *queued += "\n" + text;
    }
    add_file_chips(queued_files, std::move(files));
}

std::string pane_folder(const RootView& view, std::size_t pane) {
    if (pane < view.pane_roots.size() && view.pane_roots[pane])
        return *view.pane_roots[pane];
    return view.project_root;
}

std::uint32_t step_limit(vantorel_core::AgentRole role) {
    switch (role) {
        case vantorel_core::AgentRole::Logic:
            return 200;
        case vantorel_core::AgentRole::Architect:
            return 400;
        case vantorel_core::AgentRole::Flow:
            break;
    }
    return 100;
}

// `given`: the token a refresh on a worker brought for this send; none: the window's own (`window_access_token`).
void submit_builtin(RootView& view, std::size_t pane, std::optional<std::string> given) {
    // Without a folder the exchange would be stored in no session: the composer says so, the draft stays.
    if (!pane_can_send(view, pane))
        return;
    const std::string text(vantorel_core::trim(view.input));
    // This comes before the token is asked for, so queuing behind a running turn never starts a
    // refresh. The exchange empties the chips, which now belong to the queued text.
    if (view.pane_busy[pane]->load()) {
        if (text.empty())
            return;
        queue_text(view, pane, text, std::exchange(view.mentioned_files, {}));
        view.clear_input();
        return;
    }
    if (text.empty())
        return;
    // None means the draft must stay untouched: `take_token_refresh` later compares it with `text`
    // and comes back through `submit_prompt_with_token`. Without a thread starter the refresh runs
    // inside this call, so the send may already be done when none is returned. An empty token is
    // still a value and goes on.
    std::optional<std::string> token =
        given ? std::move(given) : window_access_token(view, RootView::TokenRefresh::Use::Send, pane, text);
    if (!token)
        return;

    const std::string project = pane < view.pane_roots.size() && view.pane_roots[pane]
                                    ? vantorel_core::project_key(*view.pane_roots[pane])
                                    : std::string();
    // The question goes in first and the empty answer last. The history rebuilt below relies on
    // the question being there already, and the trim notice relies on the answer being the last
    // element.
    view.messages.push_back({vantorel_core::ChatRole::User, text});
    view.suggestions.clear();
    view.messages.push_back({vantorel_core::ChatRole::Assistant, std::string()});

    // The save gives a conversation without a label its label, so the turn's session is known after it.
    view.save_state();
    view.pane_turn_origin[pane] = shell::TurnOrigin{project, view.session_label};
    view.clear_input();
    {
        std::lock_guard lock(view.pane_output[pane]->mutex);
        view.pane_output[pane]->text.clear();
    }
    std::vector<agent::AgentMessage> snapshot;
    {
        std::lock_guard lock(view.pane_history[pane]->mutex);
        std::vector<agent::AgentMessage>& history = view.pane_history[pane]->messages;
        // A held history lacks the new question, so it is appended. An empty one is rebuilt from
        // the view's messages, which already contain the question; appending there too would send
        // it twice. The trim below cuts only the copy, so the pane's own history stays whole.
        if (!history.empty()) {
            history.push_back(agent::AgentMessage::user_text(text));
        } else {
            history = active_conversation_history(view);
        }
        snapshot = history;
    }
    // Said once, as the turn starts, just above its answer: the model answers without what the cut took.
    if (const std::size_t dropped = agent::trim_history_to_bytes(snapshot); dropped > 0) {
        view.messages.insert(view.messages.end() - 1,
                             {vantorel_core::ChatRole::Assistant,
                              vantorel_core::i18n_lookup_with(view.language, "history.trimmed",
                                                              std::to_string(dropped)),
                              vantorel_core::MessageKind::Notice});
    }

    // A moved-from vector has no guaranteed content, so the clear is what makes the chips surely
    // empty.
    std::vector<std::string> attachments = std::move(view.mentioned_files);
    view.mentioned_files.clear();
    const std::string root = pane_folder(view, pane);
    const vantorel_core::AgentRole role = view.mode;
    view.agent_control->set_mode(static_cast<agent::ApprovalMode>(view.permission_mode));

    // Both flags are set before the worker starts: a stop left from the previous turn would
    // otherwise cancel this one, and a second Enter would start another turn instead of being
    // queued.
    view.pane_cancel[pane]->store(false);
    view.pane_busy[pane]->store(true);
    view.pane_was_busy[pane] = true;
    const std::size_t live = agent::raise_live_workers();
    vantorel_core::log::info("vantorel", "agent worker 시작 pane={} (살아있는 워커={})", pane, live);

    const shell::WindowServices& services = shell::installed_window_services();
    agent::AgentJob job{.role = std::string(vantorel_core::agent_role_name(role)),
                        .token = std::move(*token),
                        .project_root = root,
                        .attachments = std::move(attachments),
                        .project_overview = file_tree::project_overview(view.file_tree, root, kOverviewMaxLines),
                        // Read by the turn, whose stop ends a git that hangs; the window never waits for it.
                        .git_summary = std::nullopt,
                        .session_key = vantorel_core::session_file_stem(project, view.session_label),
                        .workspace = view.workspace,
                        .mcp_slot = view.pane_mcp_slot[pane],
                        .approval = agent::PaneApproval(view.agent_control, view.pane_cancel[pane]),
                        .cancel = view.pane_cancel[pane],
                        .output = view.pane_output[pane],
                        .max_steps = step_limit(role),
                        .relay_events = services.relay_event_bus ? services.relay_event_bus() : nullptr,
                        .language = static_cast<std::uint8_t>(view.language.index()),
                        .mcp_consent = view.mcp_consent};
    // The index of the last message in the trimmed copy: 5 messages give 4, and the check for
    // empty keeps 0 - 1 from wrapping. It must be read before `snapshot` is moved into the job
    // below.
    const std::size_t base = snapshot.empty() ? 0 : snapshot.size() - 1;
    agent::WorkerJob work{.job = std::move(job),
                          .history = std::move(snapshot),
                          .pane_history = view.pane_history[pane],
                          .history_version = view.pane_history_version[pane],
                          .version_at_submit = view.pane_history_version[pane]->load(),
                          .history_base = base,
                          .busy = view.pane_busy[pane],
                          .pane_index = pane,
                          .sound = view.sound,
                          .notifications = view.notifications};
    services.start_agent_worker(std::move(work));
}

void submit_cli(RootView& view, std::size_t pane, PaneAgent agent) {
    const std::string text(vantorel_core::trim(view.input));
    const bool claude = agent == PaneAgent::Claude;
    // Only the exact words are caught, ahead of the question and busy cases; "/login x" goes on as
    // ordinary text.
    if (text == "/logout" || text == "/login") {
        const bool login = text == "/login";
        view.run_in_terminal(claude ? (login ? "claude auth login" : "claude auth logout")
                                    : (login ? "codex login" : "codex logout"));
        view.clear_input();
        return;
    }
    const std::vector<std::string> images = pane_image_paths(view, pane, view.mentioned_files);
    if (text.empty() && images.empty())
        return;
    view.suggestions.clear();

    // An open question is looked at before the busy state, so a reply typed while the session is
    // busy answers the question instead of joining the queue.
    if (pane < view.pane_question.size() && view.pane_question[pane]) {
        // One answer list per question, with the text in the first only: three questions give
        // {{text}, {}, {}}.
        std::vector<std::vector<std::string>> answers(view.pane_question[pane]->questions.size());
        if (!answers.empty())
            answers[0].push_back(text);
        view.finish_cli_question(answers, false);
    } else if (pane < view.pane_cli.size() && view.pane_cli[pane] && view.pane_cli[pane]->busy()) {
        // The images go with the queued text; other chips stay, as they do after a send.
        if (!text.empty()) {
            // The chips are queued as they stand, not as the resolved paths in `images`. The
            // predicate copies each image chip before it is erased. With images but no text
            // nothing is queued and the chips stay.
            std::vector<std::string> queued_images;
            std::erase_if(view.mentioned_files, [&queued_images](const std::string& path) {
                if (!agent::is_image_attachment(path)) return false;
                queued_images.push_back(path);
                return true;
            });
            queue_text(view, pane, text, std::move(queued_images));
        }
    } else {
        view.send_cli_input(pane, text, images);
        std::erase_if(view.mentioned_files, [](const std::string& path) { return agent::is_image_attachment(path); });
    }
    view.clear_input();
}

}  // namespace

std::vector<agent::AgentMessage> history_from_entries(std::span<const vantorel_core::ChatMessage> messages) {
    return model_history(messages);
}

std::vector<agent::AgentMessage> active_conversation_history(const RootView& view) {
    // Joined before the rebuild, oldest first, so a compaction summary among the older messages
    // still counts for the visible ones.
    std::vector<vantorel_core::ChatMessage> whole = view.older_messages;
    whole.insert(whole.end(), view.messages.begin(), view.messages.end());
    return history_from_entries(whole);
}

void add_file_chips(std::vector<std::string>& chips, std::vector<std::string> more) {
    // Each chip is checked against the growing list, so repeats within `more` go too: {a} with {b,
    // a, b} becomes {a, b}.
    for (std::string& chip : more)
        if (std::find(chips.begin(), chips.end(), chip) == chips.end()) chips.push_back(std::move(chip));
}

std::vector<std::string> pane_image_paths(const RootView& view, std::size_t pane,
                                          const std::vector<std::string>& chips) {
    const std::string folder = pane_folder(view, pane);
    std::vector<std::string> images;
    // `position` carries the place in `chips` from one call to the next; the loop ends when no
    // image is left.
    std::size_t position = 0;
    while (auto path = sidebar::image_attachment_paths_next(chips, position, folder))
        images.push_back(std::move(*path));
    return images;
}

bool pane_can_send(const RootView& view, std::size_t pane) {
    // The window's project root does not count here, though `pane_folder` falls back to it for
    // command-line agents.
    return pane < view.pane_roots.size() && view.pane_roots[pane].has_value();
}

void submit_prompt(RootView& view) {
    view.ensure_pane_slots();
    const std::size_t pane = view.active_pane;
    if (pane >= view.pane_busy.size())
        return;
    const PaneAgent agent = pane < view.pane_agent.size() ? view.pane_agent[pane] : PaneAgent::Builtin;
    if (agent == PaneAgent::Builtin) {
        submit_builtin(view, pane, std::nullopt);
    } else {
        submit_cli(view, pane, agent);
    }
}

void submit_prompt_with_token(RootView& view, std::string token) {
    view.ensure_pane_slots();
    const std::size_t pane = view.active_pane;
    if (pane >= view.pane_busy.size())
        return;
    // The pane may have changed agent while the refresh ran; the token is then dropped and the
    // draft stays.
    if (pane < view.pane_agent.size() && view.pane_agent[pane] != PaneAgent::Builtin)
        return;
    // The draft and busy state are read afresh, so if a turn has begun meanwhile, the text is
    // queued and the token goes unused.
    submit_builtin(view, pane, std::move(token));
}

}  // namespace vantorel::engine
