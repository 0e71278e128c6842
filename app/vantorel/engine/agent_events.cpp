/*
 * Carries what command-line agents report into the panes of a window. `apply_agent_event` drains
 * each pane's session, and `apply_pane_event` sends an event by its type to a function that
 * appends marked text to the pane's output or updates its per-pane state. Tool results pass
 * through the pane's card order first, so that calls and results pair up. The end of a turn and
 * the end of a stop are separate: a stopped turn leaves its queued message to `apply_stop_end`.
 * Per-pane lists are checked for length before they are indexed.
 */
#include "engine/agent_events.hpp"

#include <algorithm>
#include <array>
#include <mutex>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "agent/bridge/cli_env.hpp"
#include "agent/bridge/cli_text.hpp"
#include "agent/bridge/event_text.hpp"
#include "agent/bridge/json_text.hpp"
#include "agent/turn/turn_services.hpp"
#include "base/utf8.hpp"
#include "conversation/transcript_text.hpp"
#include "engine/cli_session_files.hpp"
#include "engine/prompt_submit.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/text/i18n.hpp"
#include "vantorel_core/text/text.hpp"

namespace vantorel::engine {

namespace {

using agent::BridgeEvent;
using shell::PaneAgent;

constexpr std::size_t kSummaryMaxChars = 400;
constexpr std::size_t kToolOutputMaxChars = 4000;
constexpr std::uint32_t kToastFrames = 40;
// The trailing space belongs to the mark, since `write_tool_result` strips the whole of it to get
// the call's text. It must stay equal to the prefix that `summarised` and `tool_use_line` write; a
// line such as "📝 apply_patch" does not begin with it and so does not count as a card.
constexpr std::string_view kCardMark = "🔧 ";

// Changes A to Z alone, whatever the locale, so the bytes of multi-byte UTF-8 characters pass
// through untouched.
std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// A plain substring search that respects case: the callers lower the text first, so the terms have
// to be written in lower case.
template <std::size_t N>
bool contains_any(std::string_view text, const std::array<std::string_view, N>& terms) {
    for (std::string_view term : terms) {
        if (text.find(term) != std::string_view::npos)
            return true;
    }
    return false;
}

bool is_blank(std::string_view text) { return vantorel_core::trim(text).empty(); }

// The text after the last "/"; a backslash does not separate.
std::string last_path_part(std::string_view path) {
    // A path that ends in a slash gives an empty string: "src/main.cpp" becomes "main.cpp", but
    // "src/" becomes "".
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The match is exact and respects case, which is why the lists of tool names hold spellings such
// as "Grep" and "grep" side by side.
bool name_is(std::string_view name, std::initializer_list<std::string_view> names) {
    for (std::string_view candidate : names) {
        if (name == candidate)
            return true;
    }
    return false;
}

// A tool's input in two forms: the parsed JSON, if there is any, and the text it came from. `raw`
// is a view, so the input text has to outlive this object.
struct ToolInput {
    std::optional<agent::Json> parsed;
    std::string_view raw;

    std::optional<std::string> field(std::string_view key) const { return agent::json_string_field(parsed, raw, key); }
    // The order of the keys is their priority: the first one that yields a value wins, and the
    // later ones are not read.
    std::optional<std::string> first_of(std::initializer_list<std::string_view> keys) const {
        for (std::string_view key : keys) {
            if (auto value = field(key))
                return value;
        }
        return std::nullopt;
    }
    std::optional<std::string> path_of(std::initializer_list<std::string_view> keys) const {
        if (auto value = first_of(keys))
            return last_path_part(*value);
        return std::nullopt;
    }
};

// Falls back to the heading alone whenever no steps can be listed: input that is not an object, no
// known key, a value that is not an array, or an array that yields no lines.
std::string plan_block(const ToolInput& input, vantorel_core::Language language) {
    std::string block(vantorel_core::i18n_lookup(language, "agent.plan"));
    if (!input.parsed || !input.parsed->is_object())
        return block;
    for (const char* key : {"plan", "todos", "items", "steps"}) {
        auto found = input.parsed->find(key);
        if (found == input.parsed->end())
            continue;
        if (!found->is_array())
            return block;
        const std::vector<std::string> lines = conversation::plan_steps_text(*found);
        if (lines.empty())
            return block;
        block += "\n";
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i > 0)
                block += "\n";
            block += lines[i];
        }
        return block;
    }
    return block;
}

// Reads the file names from the raw text, not from parsed JSON. Two files give "📝 apply_patch ·
// a.cpp, b.cpp", made into one line at the end; without files the bare name remains.
std::string patch_line(std::string_view raw) {
    const std::vector<std::string> files = conversation::patch_file_list(raw);
    if (files.empty())
        return "📝 apply_patch";
    std::string line = "📝 apply_patch · ";
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (i > 0)
            line += ", ";
        line += files[i];
    }
    return vantorel_core::single_line_label(line);
}

// Picks the one input field that tells the reader what a known tool is doing. No value means an
// unknown tool or a missing field, and `tool_use_line` then decides from the raw input.
std::optional<std::string> summary_for(std::string_view name, const ToolInput& input) {
    if (name == "Bash")
        return input.field("command");
    if (name_is(name, {"shell", "exec_command", "local_shell"})) {
        // The command may come as an array of arguments: ["git", "status"] becomes "git status",
        // and items that are not strings are skipped. An array without strings gives an empty
        // summary, which still counts as a value. A command in another form is read as a string
        // field below.
        if (input.parsed && input.parsed->is_object()) {
            auto found = input.parsed->find("command");
            if (found != input.parsed->end() && found->is_array()) {
                std::string joined;
                for (const auto& item : *found) {
                    if (!item.is_string())
                        continue;
                    if (!joined.empty())
                        joined += ' ';
                    joined += item.get<std::string>();
                }
                return joined;
            }
        }
        return input.field("command");
    }
    if (name_is(name, {"Read", "Edit", "Write", "MultiEdit", "NotebookEdit"}))
        return input.path_of({"file_path"});
    if (name_is(name, {"read_file", "view_image"}))
        return input.path_of({"path", "file_path"});
    if (name_is(name, {"lsp", "lspDiagnostics", "diagnostics"}))
        return input.path_of({"path", "file", "file_path"});
    // A listing without a path gets ".", so these tools always have a summary.
    if (name_is(name, {"list", "LS", "ls", "list_dir"}))
        return input.path_of({"path", "dir"}).value_or(".");
    if (name_is(name, {"Grep", "grep", "Glob", "glob"}))
        return input.field("pattern");
    if (name_is(name, {"Task", "task"}))
        return input.first_of({"description", "prompt"});
    if (name_is(name, {"Skill", "skill"}))
        return input.first_of({"name", "skill", "id"});
    if (name_is(name, {"question", "AskUserQuestion"}))
        return input.first_of({"question", "prompt"});
    if (name_is(name, {"WebFetch", "webfetch", "WebSearch", "websearch"}))
        return input.first_of({"url", "query"});
    if (name_is(name, {"ExitPlanMode", "exit_plan_mode"}))
        return input.first_of({"plan", "text"});
    // A fixed word stands in for the input, so the text sent to the process is not shown on the
    // card.
    if (name == "write_stdin")
        return std::string("stdin");
    return std::nullopt;
}

// One line that holds no span marker, so the stored answer reads back as this one card.
std::string summarised(std::string_view name, std::string summary) {
    // The summary is cut before it is made into one line, so the limit counts characters of the
    // original text, line breaks included.
    return "🔧 " + vantorel_core::single_line_label(name) + " · " +
           vantorel_core::single_line_label(vantorel_core::first_chars(summary, kSummaryMaxChars));
}

// An index out of range answers false, the same as a built-in pane. The bound is tested first
// because the second half indexes the list.
bool cli_pane(const shell::RootView& view, std::size_t pane) {
    return pane < view.pane_agent.size() && view.pane_agent[pane] != PaneAgent::Builtin;
}

void show_limit_toast(shell::RootView& view) {
    view.toast = std::string(vantorel_core::i18n_lookup(view.language, "limit.reached"));
    view.toast_frames = kToastFrames;
}

// The queued message goes out with the images attached when it was queued.
void send_queued(shell::RootView& view, std::size_t pane) {
    std::optional<shell::QueuedMessage> queued = view.take_queued(pane);
    if (!queued)
        return;
    view.send_cli_input(pane, queued->text, pane_image_paths(view, pane, queued->files));
}

// The message the pane sent last never reached its agent (its input was gone, or it could not be started):
// it goes back into the pane's draft, without the line naming its attached images, and a message queued
// behind it follows it there instead of going to the same agent.
bool return_unsent_to_draft(shell::RootView& view, std::size_t pane) {
    // The active pane's conversation is held in `messages` and the others' in `pane_messages`;
    // reading the wrong one would return another or an outdated message to the draft.
    const std::vector<vantorel_core::ChatMessage>* conversation =
        pane == view.active_pane ? &view.messages : pane < view.pane_messages.size() ? &view.pane_messages[pane] : nullptr;
    if (conversation == nullptr || pane >= view.queued_text.size())
        return false;
    // Searches backwards, because replies or error lines may follow the user's last message.
    const auto sent = std::find_if(conversation->rbegin(), conversation->rend(), [](const vantorel_core::ChatMessage& m) {
        return m.role == vantorel_core::ChatRole::User;
    });
    if (sent == conversation->rend())
        return false;
    std::string text = sent->text;
    // Just the last line is examined: "fix this\n📎 a.png" becomes "fix this", while a 📎 line
    // further up stays part of the message.
    const std::size_t last_line = text.rfind('\n');
    if (last_line != std::string::npos && std::string_view(text).substr(last_line + 1).starts_with("📎 "))
        text.erase(last_line);
    if (is_blank(text))
        return false;
    // The unsent message goes first, then a blank line, then the queued one, which keeps the order
    // they were written in. With nothing queued, leftover file entries are cleared so that they do
    // not travel with the returned text.
    if (view.queued_text[pane])
        text += "\n\n" + *view.queued_text[pane];
    else if (pane < view.queued_files.size())
        view.queued_files[pane].clear();
    view.queued_text[pane] = std::move(text);
    return view.return_queued_to_draft(pane);
}

// Records the session under a reference such as "claude:abc" or "codex:abc". The settings are
// saved just when the reference changes, so an id reported again causes no write. The live session
// takes the id for resuming if it has none yet; an existing one is kept.
void apply_session_id(shell::RootView& view, std::size_t pane, const BridgeEvent::SessionId& event) {
    if (cli_pane(view, pane) && pane < view.pane_cli_session.size()) {
        const std::string prefix = view.pane_agent[pane] == PaneAgent::Claude ? "claude" : "codex";
        std::string reference = prefix + ":" + event.id;
        if (view.pane_cli_session[pane] != reference) {
            view.pane_cli_session[pane] = std::move(reference);
            view.save_ui_settings();
        }
    }
    if (pane < view.pane_cli.size() && view.pane_cli[pane] && !view.pane_cli[pane]->resume_id())
        view.pane_cli[pane]->set_resume_id(event.id);
}

// The span of one result: the error span of a denied call names the call; a card's result is written
// also when it is empty, so that each card receives its own span and shows its mark.
void write_tool_result(shell::RootView& view, std::size_t pane, const agent::ToolCardOrder::Ready& ready) {
    const BridgeEvent::ToolResult& event = ready.result;
    const bool card = ready.card && ready.card->starts_with(kCardMark);
    std::string trimmed(vantorel_core::trim(event.output));
    if (event.denied) {
        // `call` may be a view into `trimmed`. That works because the note is built completely
        // from it before the assignment replaces the string.
        const std::string_view call =
            card ? std::string_view(*ready.card).substr(kCardMark.size()) : std::string_view(trimmed);
        trimmed = vantorel_core::i18n_lookup_with(view.language, "perm.note.denied", call);
    }
    const bool usage_limit = event.is_error && agent::is_usage_limit_message(trimmed);
    if (usage_limit && !trimmed.empty())
        show_limit_toast(view);
    // A limit message that belongs to no card becomes a line of its own, and the function ends
    // before the span and the hint. With a card it goes on, since the card still needs its result
    // span.
    if (usage_limit && !card) {
        if (!trimmed.empty())
            view.append_output(pane, "\n🚫 " + trimmed + "\n");
        return;
    }
    if (!trimmed.empty() || card) {
        view.append_output(pane, event.is_error ? "⟦tool_err⟧" : "⟦tool_out⟧");
        // A failed result may carry the bridge's own text (a refused write); it shows in the window's language.
        const std::string shown = event.is_error ? agent::shown_cli_text(trimmed, view.language) : trimmed;
        // The cut is applied to the shown text alone and the markers are appended separately, so a
        // long output cannot lose its closing marker.
        view.append_output(pane, vantorel_core::first_chars(shown, kToolOutputMaxChars));
        view.append_output(pane, event.is_error ? "⟦/tool_err⟧" : "⟦/tool_out⟧");
        view.append_output(pane, "\n");
    }
    if (!event.is_error || event.denied || trimmed.empty() || pane >= view.pane_agent.size() ||
        view.pane_agent[pane] != PaneAgent::Codex)
        return;
    // 7 stands for a mode that is not known: `codex_runtime_hint` treats values below 7 as modes
    // and labels the rest as unknown. It stays when the pane has no session to ask.
    std::uint8_t mode = 7;
    if (pane < view.pane_cli.size() && view.pane_cli[pane])
        mode = static_cast<std::uint8_t>(view.pane_cli[pane]->permission_mode());
    if (auto hint = codex_runtime_hint(trimmed, mode, view.language))
        view.append_output(pane, "\n⚠️ " + *hint + "\n");
}

void write_tool_results(shell::RootView& view, std::size_t pane, const std::vector<agent::ToolCardOrder::Ready>& ready) {
    for (const agent::ToolCardOrder::Ready& result : ready) write_tool_result(view, pane, result);
}

// The line is appended before it is moved into the card order, which keeps it so that the result
// can later be matched to its call. The reverse order would append an emptied string.
void apply_tool_use(shell::RootView& view, std::size_t pane, const BridgeEvent::ToolUse& event) {
    std::string line = tool_use_line(event.name, event.input, view.language);
    view.append_output(pane, "\n" + line + "\n");
    if (pane < view.pane_tool_cards.size())
        view.pane_tool_cards[pane].add_call(event.id, std::move(line));
}

void apply_tool_result(shell::RootView& view, std::size_t pane, const BridgeEvent::ToolResult& event) {
    // The tool (a shell command, a file write) may have changed the project: the tree, the pickers' list
    // and Review are read again on a worker, the open folders kept.
    view.refresh_project();
    // A pane without a card order gets its result at once, without a card, so empty output writes
    // nothing.
    if (pane >= view.pane_tool_cards.size()) {
        write_tool_result(view, pane, {event, std::nullopt});
        return;
    }
    // One arriving result may release several or none, since results are held until they can be
    // written in order.
    write_tool_results(view, pane, view.pane_tool_cards[pane].take_result(event));
}

// A notice of the bridge is a line of the turn, never a tool's result.
void apply_notice(shell::RootView& view, std::size_t pane, const BridgeEvent::Notice& event) {
    const std::string shown = agent::shown_cli_text(vantorel_core::trim(event.text), view.language);
    std::string_view text = shown;
    // The longer mark is tried first. It begins with the shorter one, so the other order would
    // leave the bytes of its variation selector at the start of the text. The mark is removed
    // because the line below adds its own.
    for (std::string_view mark : {std::string_view("⚠️"), std::string_view("⚠")}) {
        if (text.starts_with(mark)) {
            text = vantorel_core::trim_start(text.substr(mark.size()));
            break;
        }
    }
    if (text.empty())
        return;
    view.append_output(pane, "\n⚠️ " + std::string(text) + "\n");
    if (agent::is_usage_limit_message(text))
        show_limit_toast(view);
}

// Requests wait in the order they came, each shown in turn: agents send several at once for tool calls
// they make in parallel. One sent again under the id of a waiting one takes that one's place.
void apply_permission_request(shell::RootView& view, std::size_t pane, const BridgeEvent::PermissionRequest& event) {
    if (pane >= view.pane_permission.size())
        return;
    std::deque<BridgeEvent::PermissionRequest>& waiting = view.pane_permission[pane].waiting;
    // An empty id identifies nothing, so such a request is appended even if another one without an
    // id is already waiting.
    if (!event.request_id.empty()) {
        for (BridgeEvent::PermissionRequest& request : waiting) {
            if (request.request_id == event.request_id) {
                request = event;
                return;
            }
        }
    }
    waiting.push_back(event);
}

// Questions wait like permission requests: one shown, the others behind it in the order they came. One
// asked again under the id of a waiting one takes that one's place.
void apply_question(shell::RootView& view, std::size_t pane, const BridgeEvent::Question& event) {
    // The shown question, its answers and the queue are three separate lists, and the pane has to
    // exist in each of them before one is changed.
    if (pane >= view.pane_question.size() || pane >= view.pane_question_answers.size() ||
        pane >= view.pane_question_queue.size())
        return;
    std::optional<BridgeEvent::Question>& shown = view.pane_question[pane];
    // True when some other question is on show, so this one has to wait. With nothing shown, or
    // with the shown question asked again under the same id, control falls through to the end,
    // which replaces it.
    if (shown && !(!event.tool_use_id.empty() && shown->tool_use_id == event.tool_use_id)) {
        std::deque<BridgeEvent::Question>& waiting = view.pane_question_queue[pane].waiting;
        for (BridgeEvent::Question& question : waiting) {
            if (!event.tool_use_id.empty() && question.tool_use_id == event.tool_use_id) {
                question = event;
                return;
            }
        }
        waiting.push_back(event);
        return;
    }
    // One empty answer per question: a call with three questions starts with three empty places,
    // and answers already given to a question that is asked again are dropped.
    view.pane_question_answers[pane].assign(event.questions.size(), std::nullopt);
    shown = event;
}

// Closes a turn in a fixed order: held results are written, the relay is told, open requests are
// closed, an error is reported, and the queued message goes out last. A stopped turn leaves
// halfway, so it shows no error, marks nothing unread and sends nothing.
void apply_turn_end(shell::RootView& view, std::size_t pane, const BridgeEvent::TurnEnd& event) {
    // Results held for calls behind one that never got its own are written before the turn closes.
    if (pane < view.pane_tool_cards.size())
        write_tool_results(view, pane, view.pane_tool_cards[pane].finish());
    const shell::WindowServices& services = shell::installed_window_services();
    // This points into the view's own list and is used again near the end, so the list must not be
    // resized in between.
    const std::optional<std::string>* reference =
        pane < view.pane_cli_session.size() && view.pane_cli_session[pane] ? &view.pane_cli_session[pane] : nullptr;
    if (reference != nullptr && services.relay_event_bus) {
        const agent::TurnServices& turn = agent::installed_turn_services();
        if (std::shared_ptr<relay::RelayEventBus> bus = services.relay_event_bus();
            bus && turn.publish_relay_turn_done)
            turn.publish_relay_turn_done(*bus, **reference);
    }
    if (pane < view.pane_cli_mode_pending.size())
        view.pane_cli_mode_pending[pane].reset();
    // Nothing the agent asked in the turn can be answered after its end.
    view.close_cli_requests(pane, shell::CliRequestsEnd::TurnEnded);

    // A stopped turn: its message waits for the stop's own end (`apply_stop_end`), so that it never goes
    // into the input of an agent about to be killed.
    if (pane < view.pane_cli_interrupted.size() && view.pane_cli_interrupted[pane]) {
        refresh_cli_session_list(view);
        return;
    }

    if (event.error) {
        const std::string error = agent::shown_cli_text(*event.error, view.language);
        // The terms are looked for in the agent's original text, not in the translated one, which
        // may no longer contain them.
        const std::string lower = ascii_lower(*event.error);
        static constexpr std::array<std::string_view, 7> kLoginTerms = {
            "401", "unauthorized", "missing bearer", "authentication", "not logged in", "please run", "login"};
        if (contains_any(lower, kLoginTerms)) {
            if (!cli_pane(view, pane)) {
                view.append_output(pane, "\n⚠️ " + error);
            } else if (view.cli_login_needed == shell::kNoLoginNeeded) {
                // The first pane to need a login records its agent and shows the notice. While
                // that record stands, further login errors from command-line panes add no line.
                const PaneAgent agent = view.pane_agent[pane];
                view.cli_login_needed = static_cast<std::uint8_t>(agent);
                const std::string notice = vantorel_core::fill_first_placeholder(
                    vantorel_core::i18n_lookup(view.language, "login.required"),
                    agent == PaneAgent::Claude ? "Claude" : "Codex");
                view.append_output(pane, "\n" + notice);
            }
        } else if (agent::is_usage_limit_message(error)) {
            view.append_output(pane, "\n🚫 " + error);
            show_limit_toast(view);
        } else {
            view.append_output(pane, "\n⚠️ " + error);
        }
        // This has to come before the queue is sent below: a message queued behind the unsent one
        // goes back to the draft with it instead of to the same agent.
        if (agent::is_unsent_message_error(*event.error) && return_unsent_to_draft(view, pane)) {
            view.append_output(pane, "\n" + std::string(vantorel_core::i18n_lookup(view.language, "cli.unsent_returned")) + "\n");
        }
    }

    refresh_cli_session_list(view);
    // A turn that ends in a pane other than the active one marks its session unread. The set holds
    // bare ids, so "codex:abc" is stored as "abc", and a reference without a colon is stored
    // whole.
    if (pane != view.active_pane && reference != nullptr) {
        const std::string& text = **reference;
        const std::size_t colon = text.find(':');
        view.unread_cli_sessions.insert(colon == std::string::npos ? text : text.substr(colon + 1));
    }
    send_queued(view, pane);
}

// The stop of the pane's turn is over. The message queued behind it goes out when the next turn will be
// read: the agent ended the stopped turn itself, or (Codex) every turn is a process of its own. A Claude
// agent that had to be killed would not read it: the message goes back into the pane's draft.
void apply_stop_end(shell::RootView& view, std::size_t pane, agent::CliSession::StopEnd end) {
    // The caller must have checked that the pane is in range and holds a session; neither is
    // tested here.
    const agent::CliSession& session = *view.pane_cli[pane];
    const bool claude = session.kind() == vantorel_core::CliKind::Claude;
    const bool read_next = end == agent::CliSession::StopEnd::TurnEnded || !claude;
    if (!read_next) {
        view.append_output(pane, "\n" + vantorel_core::i18n_lookup_with(view.language, "cli.stop.killed", "Claude") + "\n");
        // The notice about the returned message appears just when something was really put back
        // into the draft.
        if (view.return_queued_to_draft(pane))
            view.append_output(pane, "\n" + std::string(vantorel_core::i18n_lookup(view.language, "queue.returned")) + "\n");
        return;
    }
    send_queued(view, pane);
}

}  // namespace

// Decides in this order: a plan becomes a block of steps, a patch a list of files, a tool with a
// known field a summary card, and the rest a card made from the raw input. Plans and patches come
// first because they have their own layouts.
std::string tool_use_line(std::string_view name, std::string_view input, vantorel_core::Language language) {
    ToolInput tool{agent::parse_json_line(input), input};
    if (name_is(name, {"plan", "Plan", "todo_list", "TodoWrite", "exit_plan", "update_plan"}))
        return plan_block(tool, language);
    if (name == "apply_patch")
        return patch_line(input);
    if (auto summary = summary_for(name, tool))
        return summarised(name, std::move(*summary));
    const std::string_view trimmed = vantorel_core::trim(input);
    // An input that looks like a JSON object but has no known field shows the tool's name alone,
    // not its braces. For a tool "foo", {"x":1} gives "🔧 foo" and the plain text hello gives "🔧
    // foo · hello".
    if (trimmed.empty() || input == "{}" || input == "null" || vantorel_core::trim_start(input).starts_with("{"))
        return "🔧 " + vantorel_core::single_line_label(name);
    return summarised(name, std::string(input));
}

// Guesses from a failed command's output whether the sandbox or a missing build runtime lies
// behind it, and returns no value when neither group of terms occurs.
std::optional<std::string> codex_runtime_hint(std::string_view output, std::uint8_t mode,
                                              vantorel_core::Language language) {
    static constexpr std::array<std::string_view, 5> kPermissionTerms = {
        "operation not permitted", "permission denied", "read-only file system", "sandbox", "not permitted"};
    static constexpr std::array<std::string_view, 10> kRuntimeTerms = {
        "gradle", "android sdk", "android_home", "android_sdk_root", "java_home",
        "java runtime", "jdk", "sdk location not found", "could not find java", "no java runtime"};
    const std::string lower = ascii_lower(output);
    const bool permission = contains_any(lower, kPermissionTerms);
    const bool runtime = contains_any(lower, kRuntimeTerms);
    if (!permission && !runtime)
        return std::nullopt;
    // Mode 6 gets the full-access text for both kinds of failure, and that text names no mode.
    if (mode == 6)
        return std::string(vantorel_core::i18n_lookup(language, "codex.hint.full_access"));
    // The bound keeps the cast to numbers below 7; higher ones get the label for unknown.
    const std::string_view label =
        mode < 7 ? agent::permission_mode_label(static_cast<agent::PermissionMode>(mode), language)
                 : vantorel_core::i18n_lookup(language, "common.unknown");
    // The permission hint wins if both groups match: "Gradle: permission denied" in mode 3 gives
    // the sandbox text with that mode's label.
    return vantorel_core::i18n_lookup_with(language, permission ? "codex.hint.sandbox" : "codex.hint.runtime",
                                           label);
}

// Selects the branch by the type of the event's value at compile time. A type without a branch
// compiles to nothing, so a newly added event kind is ignored silently until it gets one here.
void apply_pane_event(shell::RootView& view, std::size_t pane, const BridgeEvent& event) {
    std::visit(
        [&](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, BridgeEvent::SessionId>) {
                apply_session_id(view, pane, value);
            } else if constexpr (std::is_same_v<T, BridgeEvent::Model>) {
                if (pane < view.pane_cli.size() && view.pane_cli[pane])
                    view.pane_cli[pane]->set_reported_model(value.name);
            } else if constexpr (std::is_same_v<T, BridgeEvent::SlashCommands>) {
                if (pane < view.pane_slash_commands.size())
                    view.pane_slash_commands[pane] = value.names;
            } else if constexpr (std::is_same_v<T, BridgeEvent::TextDelta>) {
                view.append_output(pane, agent::shown_cli_text(value.text, view.language));
            } else if constexpr (std::is_same_v<T, BridgeEvent::ThinkingDelta>) {
                // Blank thinking text is dropped, since it would leave an empty thinking span in
                // the output.
                if (!is_blank(value.text))
                    view.append_output(pane, "\n⟦think⟧" + value.text + "⟦/think⟧\n");
            } else if constexpr (std::is_same_v<T, BridgeEvent::ToolUse>) {
                apply_tool_use(view, pane, value);
            } else if constexpr (std::is_same_v<T, BridgeEvent::ToolResult>) {
                apply_tool_result(view, pane, value);
            } else if constexpr (std::is_same_v<T, BridgeEvent::PermissionRequest>) {
                apply_permission_request(view, pane, value);
            } else if constexpr (std::is_same_v<T, BridgeEvent::Question>) {
                apply_question(view, pane, value);
            } else if constexpr (std::is_same_v<T, BridgeEvent::TurnEnd>) {
                apply_turn_end(view, pane, value);
            } else if constexpr (std::is_same_v<T, BridgeEvent::Notice>) {
                apply_notice(view, pane, value);
            }
            // Status events are not shown.
        },
        event.value);
}

// Returns whether there were events or a stop that ended, so the caller can tell an idle pass from
// one that changed the view. The state is saved once after the loop, even if several turns ended.
bool apply_agent_event(shell::RootView& view) {
    bool applied = false;
    bool turn_ended = false;
    const std::size_t panes = view.pane_cli.size();
    for (std::size_t pane = 0; pane < panes; ++pane) {
        // The length is tested again although the loop has a bound, because applying an earlier
        // pane's events may change the list of sessions.
        if (pane >= view.pane_cli.size() || !view.pane_cli[pane])
            continue;
        // The events are moved out into a local list first, so the loop over them does not depend
        // on the session still being there.
        agent::BridgeEvents events = view.pane_cli[pane]->drain_events();
        for (const BridgeEvent& event : events) {
            apply_pane_event(view, pane, event);
            turn_ended = turn_ended || std::holds_alternative<BridgeEvent::TurnEnd>(event.value);
        }
        applied = applied || !events.empty();
        // After the events: the stopped turn's own end is among them.
        if (pane < view.pane_cli.size() && view.pane_cli[pane]) {
            if (std::optional<agent::CliSession::StopEnd> end = view.pane_cli[pane]->take_stop_end()) {
                apply_stop_end(view, pane, *end);
                applied = true;
            }
        }
    }
    // A command-line turn's end is saved as a built-in one's is, so an end of the program without a way out
    // (a kill, a power cut) finds the finished turn on disk.
    if (turn_ended) view.save_state();
    return applied;
}

}  // namespace vantorel::engine
