/*
 * Carries out the composer's slash commands on the window's state and passes other text on as a
 * prompt. A command picked in the popover and one typed as a word both end in
 * `finish_slash_command`, which branches on the name. Slow work is kept off the window: an MCP
 * listing is left in a shared slot that `take_mcp_listings` later empties into the panes, and a
 * compaction is handed over as a job that shares the pane's busy, cancel, output and history
 * slots. Panes are named by index throughout, so an index kept for later is checked again when it
 * is used.
 */
#include "engine/slash_commands.hpp"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <span>

#include <fmt/core.h>

#include "agent/turn/compaction.hpp"
#include "agent/turn/turn_services.hpp"
#include "engine/model_history.hpp"
#include "engine/prompt_submit.hpp"
#include "engine/send_token.hpp"
#include "engine/session_fork.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/log/log.hpp"
#include "vantorel_core/state/slash_commands.hpp"
#include "vantorel_core/text/text.hpp"
#include "vantorel_core/text/visible_text.hpp"

namespace vantorel::engine {

namespace {

using shell::PaneAgent;
using shell::RootView;

// The configuration file is the project's and may be of any size: it is read and its answer written on a
// worker, and the window's update step takes the answer.
void list_mcp_servers(RootView& view) {
    // The index is fixed now, since another pane may be active by the time the answer arrives.
    const std::size_t pane = view.active_pane;
    const std::string folder =
        pane < view.pane_roots.size() && view.pane_roots[pane] ? *view.pane_roots[pane] : view.project_root;
    // The closure takes its own copies and never touches `view`, because it may run on another
    // thread while the window goes on changing.
    auto read = [slot = view.mcp_listings, consent = view.mcp_consent, pane, folder, language = view.language] {
        agent::McpConfigProblem problem;
        auto loaded = agent::mcp_read_project_servers(std::filesystem::path(folder), &problem);
        // A file that is there but cannot be used is said as such, with the reason: it is no "none".
        std::vector<agent::McpServerConfig> servers;
        if (loaded)
            for (const agent::McpLaunch& launch : loaded->launches)
                servers.push_back(launch.config);
        std::string text = loaded ? mcp_servers_text(servers, language)
                                  : mcp_unusable_text(std::filesystem::path(folder) / ".vantorel" / "mcp.json",
                                                      problem, language);
        // Servers not allowed for this folder are named, and the question goes up (again) for the card.
        if (loaded && !servers.empty() && consent) {
            // Asked only for a file that loaded and names at least one server; an empty list needs
            // no consent.
            const agent::McpConsentAnswer answer = consent->answer_for(*loaded);
            if (answer != agent::McpConsentAnswer::Allowed) {
                std::string names;
                for (const agent::McpServerConfig& server : servers)
                    names += (names.empty() ? "" : ", ") + vantorel_core::shown_text(server.name);
                // A refusal gets its own wording, and every other answer short of Allowed reads as
                // waiting. Two servers "files" and "web" are named as "files, web".
                text += "\n" + vantorel_core::i18n_lookup_with(
                                   language, answer == agent::McpConsentAnswer::Refused ? "mcp.refused" : "mcp.waiting",
                                   names);
                // This moves from `loaded`, so it has to stay the last use: the server list, the
                // text and the answer have all been taken from it by now.
                consent->ask(std::move(*loaded));
            }
        }
        slot->modify([&](std::vector<std::pair<std::size_t, std::string>>& listings) {
            listings.emplace_back(pane, std::move(text));
        });
    };
    // With no thread starter installed the file is read right here, and the window waits for it.
    const auto& start = shell::installed_window_services().start_thread;
    if (start)
        start(std::move(read));
    else
        read();
    // After a read made in place the answer is already in the slot and shows at once. After a
    // started thread there may be nothing yet, and a later call picks it up.
    take_mcp_listings(view);
}

// `given`: the token a refresh on a worker brought for this compaction; none: the window's own.
void start_compaction(RootView& view, std::optional<std::string> given) {
    const std::size_t pane = view.active_pane;
    // This is the one range check for the busy, cancel, output and history slots, which are
    // indexed freely below; those vectors have to be at least as long as `pane_busy`.
    if (pane >= view.pane_busy.size())
        return;
    // A busy pane is turned away because the compaction would share its cancel flag and output
    // text with the running turn. A pane beyond `pane_agent` counts as built-in.
    if ((pane < view.pane_agent.size() && view.pane_agent[pane] != PaneAgent::Builtin) || view.pane_busy[pane]->load())
        return;
    // Without a token the function ends before it has touched the conversation or the pane's
    // flags. A token that arrives later comes in through `start_compaction_with_token`, which runs
    // these checks again.
    std::optional<std::string> fresh =
        given ? std::move(given) : window_access_token(view, RootView::TokenRefresh::Use::Compact, pane, {});
    if (!fresh)
        return;
    std::string token = std::move(*fresh);
    std::vector<agent::AgentMessage> snapshot;
    {
        // The history is shared with workers, so it is copied under its lock and the job gets a
        // snapshot of its own.
        std::lock_guard lock(view.pane_history[pane]->mutex);
        std::vector<agent::AgentMessage>& history = view.pane_history[pane]->messages;
        // An empty history is rebuilt from the conversation and stored in the pane's slot as well,
        // not just in the snapshot.
        if (history.empty())
            history = active_conversation_history(view);
        snapshot = history;
    }
    // `older` counts the messages at the front that are to be summarised, and the rest are kept as
    // they are. If 30 messages gave 24, `recent` below would be the last 6 and the started text
    // would say 24.
    const std::size_t older = agent::split_for_compaction(snapshot, agent::kCompactionKeep);
    // Nothing is old enough to summarise. The return comes before the busy flag is raised, so the
    // pane stays free for the next prompt.
    if (older == 0) {
        view.messages.push_back({vantorel_core::ChatRole::Assistant,
                                 std::string(vantorel_core::i18n_lookup(view.language, "compact.too_short")),
                                 vantorel_core::MessageKind::Notice});
        return;
    }
    // The compaction's progress is a notice; a completed one puts its summary on it, which stands for every
    // message before those the compaction keeps (`take_compaction_summary`).
    std::vector<vantorel_core::ChatMessage> whole = view.older_messages;
    // Older messages first, then the visible ones, to keep the conversation's order. The copy is
    // made before the progress notice is added, so the notice is not counted among the messages.
    whole.insert(whole.end(), view.messages.begin(), view.messages.end());
    // A view into `snapshot`, good only until the snapshot is moved into the job below.
    const std::span<const agent::AgentMessage> recent(snapshot.begin() + static_cast<std::ptrdiff_t>(older),
                                                      snapshot.end());
    view.messages.push_back({vantorel_core::ChatRole::Assistant, std::string(), vantorel_core::MessageKind::Notice,
                             std::nullopt, compaction_keeps(whole, recent)});
    {
        // The output slot is shared with the job, hence the lock. The assignment replaces whatever
        // text an earlier turn left there.
        std::lock_guard lock(view.pane_output[pane]->mutex);
        view.pane_output[pane]->text =
            vantorel_core::i18n_lookup_with(view.language, "compact.started", std::to_string(older)) + "\n\n";
    }
    // The cancel flag is cleared before the job starts; a stop left over from an earlier turn
    // would otherwise end this one at once.
    view.pane_cancel[pane]->store(false);
    view.pane_busy[pane]->store(true);
    // Set along with the busy flag so the update loop still takes the last text when the job ends
    // before the loop has seen it running.
    view.pane_was_busy[pane] = true;
    // Bound to the session it compacts, as a turn is: a pane that moves on leaves it running there.
    if (const std::optional<std::string> project = view.pane_project(pane))
        view.pane_turn_origin[pane] = shell::TurnOrigin{*project, view.session_label};
    const std::size_t live = agent::raise_live_workers();
    vantorel_core::log::info("vantorel", "compact worker 시작 pane={} (살아있는 워커={})", pane, live);
    // The job holds the very slots the pane has now. When `leave_turn_session` gives the pane
    // fresh ones, the job keeps writing to these and cannot reach what the pane shows next.
    agent::CompactionJob job{.token = std::move(token),
                             .messages = std::move(snapshot),
                             .cancel = view.pane_cancel[pane],
                             .output = view.pane_output[pane],
                             .pane_history = view.pane_history[pane],
                             .history_version = view.pane_history_version[pane],
                             .busy = view.pane_busy[pane],
                             .pane_index = pane,
                             .language = static_cast<std::uint8_t>(view.language.index())};
    shell::installed_window_services().start_compaction(std::move(job));
}

}  // namespace

std::string mcp_servers_text(const std::vector<agent::McpServerConfig>& servers,
                             vantorel_core::Language language) {
    if (servers.empty()) {
        // Doubled braces are the formatter's escape for single ones, so only the lone pair takes
        // the translated example name. The result reads {"mcpServers": {"NAME": {"command": "...",
        // "args": [...]}}}.
        const std::string example =
            fmt::format(R"({{"mcpServers": {{"{}": {{"command": "...", "args": [...]}}}}}})",
                        vantorel_core::i18n_lookup(language, "mcp.example_name"));
        return vantorel_core::i18n_lookup_with(language, "mcp.none", example);
    }
    std::string text =
        vantorel_core::i18n_lookup_with(language, "mcp.servers", std::to_string(servers.size())) + "\n";
    for (const agent::McpServerConfig& server : servers) {
        std::string args;
        // Arguments are joined by single blanks without quoting, for reading and not for running:
        // "-y" and "my server" become "-y my server".
        for (std::size_t i = 0; i < server.args.size(); ++i) {
            if (i > 0)
                args += ' ';
            args += server.args[i];
        }
        // Name, command and arguments come from the project's file, so each passes through
        // `shown_text` before it is put into the conversation.
        text += fmt::format("• {} — {} {}\n", vantorel_core::shown_text(server.name),
                            vantorel_core::shown_text(server.command), vantorel_core::shown_text(args));
    }
    text += "\n";
    text += vantorel_core::i18n_lookup(language, "mcp.servers_note");
    return text;
}

// The token given here makes `start_compaction` skip the token lookup. The compaction applies to
// the pane active now, and is dropped without a message if that pane is busy or runs a
// command-line agent.
void start_compaction_with_token(RootView& view, std::string token) {
    start_compaction(view, std::move(token));
}

std::string mcp_unusable_text(const std::filesystem::path& file, const agent::McpConfigProblem& problem,
                              vantorel_core::Language language) {
    std::string reason;
    // Two of the kinds put `problem.detail` into their sentence; NotJson has a fixed one and
    // ignores the detail.
    switch (problem.kind) {
        case agent::McpConfigProblem::Kind::Unreadable:
            reason = vantorel_core::i18n_lookup_with(language, "mcp.unusable.unreadable",
                                                     vantorel_core::shown_text(problem.detail));
            break;
        case agent::McpConfigProblem::Kind::NotJson:
            reason = vantorel_core::i18n_lookup(language, "mcp.unusable.not_json");
            break;
        case agent::McpConfigProblem::Kind::ServerWithoutCommand:
            reason = vantorel_core::i18n_lookup_with(language, "mcp.unusable.no_command",
                                                     vantorel_core::shown_text(problem.detail));
            break;
    }
    return vantorel_core::i18n_lookup_with2(language, "mcp.unusable", vantorel_core::shown_text(file.string()), reason);
}

bool take_mcp_listings(RootView& view) {
    // Leaves before taking the lock when nothing was written since the last look, which keeps
    // frequent calls cheap.
    if (!view.mcp_listings->written_since(view.seen_slots.mcp_listing_writes)) return false;
    std::vector<std::pair<std::size_t, std::string>> answers;
    {
        // The swap empties the slot under the lock, so no answer is delivered twice, and workers
        // are not held up while the messages are placed.
        std::lock_guard lock(view.mcp_listings->mutex);
        answers.swap(view.mcp_listings->value);
    }
    for (auto& [pane, text] : answers) {
        vantorel_core::ChatMessage message{vantorel_core::ChatRole::Assistant, std::move(text),
                                           vantorel_core::MessageKind::Notice};
        // Compared with the pane active now, not at the time of asking: the active pane's messages
        // live in `view.messages`, the others' in `pane_messages`. An answer for a pane that no
        // longer exists is dropped.
        if (pane == view.active_pane)
            view.messages.push_back(std::move(message));
        else if (pane < view.pane_messages.size())
            view.pane_messages[pane].push_back(std::move(message));
    }
    // The texts were moved out but the entries remain, so this is true even when an answer was
    // dropped.
    return !answers.empty();
}

namespace {

// The application's part of a command whose core part ran and emptied the composer.
void finish_slash_command(RootView& view, const std::string& name, shell::Instant now) {
    if (name == "new") {
        view.start_new_session(now);
    } else if (name == "clear") {
        // The model forgets the cleared conversation too; a turn still running is stopped.
        view.leave_turn_session(view.active_pane, shell::LeaveTurn::Stop);
        // `leave_turn_session` saves only when a turn was open; this save covers the idle pane.
        view.save_state();
    } else if (name == "mcp") {
        list_mcp_servers(view);
    } else if (name == "compact") {
        view.save_state();
        // No token is passed, so `start_compaction` looks for the window's own.
        start_compaction(view, std::nullopt);
    } else if (name == "fork") {
        fork_session(view);
    }
}

}  // namespace

void run_slash_command(RootView& view, shell::Instant now) {
    // None means no command was accepted and nothing further happens. The name is copied into a
    // string before the command starts changing the view.
    const std::optional<std::string_view> accepted = view.accept_slash_command();
    if (accepted)
        finish_slash_command(view, std::string(*accepted), now);
}

namespace {

// The command half of the composer's sends: whether the composer held a command word, which then ran.
bool run_typed_slash_command(RootView& view, shell::Instant now) {
    const std::size_t pane = view.active_pane;
    // For a command-line agent the text is left alone, so its own slash words reach it unchanged.
    if (pane < view.pane_agent.size() && view.pane_agent[pane] != PaneAgent::Builtin)
        return false;
    // `typed` looks into `view.input` and ends with the clear below; `word` and `name` are copies
    // for that reason.
    const std::string_view typed = vantorel_core::trim(view.input);
    if (typed.size() < 2 || typed.front() != '/')
        return false;
    // The word is matched as the popup matches it: "/Review" is "/review".
    const std::string word = vantorel_core::to_lower(typed.substr(1));
    // The whole text has to equal a command's name. "  /Fork " becomes "fork" and runs, while
    // "/fork now" becomes "fork now", matches nothing and is sent as a prompt.
    const auto command =
        std::find_if(vantorel_core::kSlashCommands.begin(), vantorel_core::kSlashCommands.end(),
                     [&](const vantorel_core::SlashCommand& c) { return c.name == word; });
    if (command == vantorel_core::kSlashCommands.end())
        return false;
    const std::string name(command->name);
    view.slash_selection = 0;
    view.run_builtin_slash(name);
    // The composer is emptied before the command is finished, so the saves made there no longer
    // see the command word.
    view.input.clear();
    view.input_caret_to_end();
    finish_slash_command(view, name, now);
    return true;
}

}  // namespace

void send_composer(RootView& view, shell::Instant now) {
    if (!run_typed_slash_command(view, now))
        submit_prompt(view);
}

// Differs from `send_composer` only in where text that is no command goes.
void send_composer_now(RootView& view, shell::Instant now) {
    if (!run_typed_slash_command(view, now))
        view.send_now();
}

}  // namespace vantorel::engine
