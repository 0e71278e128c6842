/*
 * Starts the Claude and Codex command-line agents, turns their output into BridgeEvents and queues
 * Claude's input. Each child gets detached threads for its stdout, its stderr and its exit; Claude
 * gets one more that writes its stdin. The stdout reader parses lines into events and, at the end
 * of the stream, waits for the exit status to decide how the turn closes. It shares a
 * CliErrorLines with the stderr reader, so unshown error text can go out before that turn end. One
 * Claude process serves many turns through CliInputWriter, while each Codex turn starts a process
 * with the prompt on its command line.
 */
#include "bridge/cli_process.hpp"

#include <csignal>
#include <future>
#include <system_error>
#include <thread>
#include <utility>

#include "agent/bridge/claude_stream.hpp"
#include "agent/bridge/cli_env.hpp"
#include "agent/bridge/cli_text.hpp"
#include "agent/bridge/codex_stream.hpp"
#include "base/utf8.hpp"
#include "platform/process/command.hpp"
#include "vantorel_core/log/log.hpp"
#include "vantorel_core/text/text.hpp"

namespace agent {

namespace process = platform::process;
namespace log = vantorel_core::log;
using vantorel_core::CliKind;

namespace {

// TurnEnd is left out on purpose: the stdout reader uses this to tell a turn that produced
// something from one that only ended. A dropped line counts as output too, because it is turned
// into a Notice.
bool is_output_event(const BridgeEvent& event) {
    return event.is<BridgeEvent::TextDelta>() || event.is<BridgeEvent::ThinkingDelta>() ||
           event.is<BridgeEvent::ToolUse>() || event.is<BridgeEvent::ToolResult>() ||
           event.is<BridgeEvent::Notice>();
}

// One line of an agent's stream. A line over the limit is logged and read as an empty one, its length
// kept in `dropped`.
struct TextLine {
    std::string text;
    std::size_t dropped = 0;
};

// One line without its line feed and the carriage return before it; none at the end of the stream or
// after a read error. Bytes that are not UTF-8 become replacement characters, so one bad line does
// not cost the rest of the stream.
std::optional<TextLine> read_text_line(process::BufferedReader& reader, CliKind kind, std::string_view stream,
                                       std::size_t limit) {
    TextLine line;
    auto read = reader.read_line_within(line.text, limit);
    // The line feed is still in the text at this point, so a blank line has a length of 1 and does
    // not end the loop of the caller.
    if (!read.ok() || read->length == 0)
        return std::nullopt;
    if (read->too_long) {
        log::warn(kBridgeLogTarget, "[{}] {} 한 줄이 {} bytes 를 넘어 버렸습니다 ({} bytes)",
                  vantorel_core::cli_display_name(kind), stream, limit, read->length);
        // With the text cleared, the stderr reader skips the line as blank, while the stdout
        // reader looks at `dropped` first and reports the size.
        line.text.clear();
        line.dropped = read->length;
        return line;
    }
    std::string& text = line.text;
    // The line feed has to go first, since the carriage return is only at the back after that:
    // "abc\r\n" becomes "abc\r" and then "abc". A last line without a line feed passes through
    // too.
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    if (!vantorel_core::is_valid_utf8(text))
        text = vantorel_core::to_valid_utf8(text);
    return line;
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

bool contains_any(std::string_view text, std::initializer_list<std::string_view> parts) {
    for (std::string_view part : parts) {
        if (contains(text, part))
            return true;
    }
    return false;
}

// Expects text already in lower case, as the phrases are. The word "certificate" alone is not
// enough: "failed to load certificate" matches through "fail", "certificate loaded" does not.
bool names_tls_trust_problem(std::string_view lower) {
    if (contains_any(lower, {"root ca", "native root", "trust settings", "unable to get local issuer",
                             "self-signed certificate", "self signed certificate"})) {
        return true;
    }
    return contains(lower, "certificate") && contains_any(lower, {"error", "fail", "unable"});
}

// Also expects lower-case text. Lines that match are still logged, but are neither shown nor kept
// for the end of the turn.
bool is_bridge_noise(std::string_view lower) {
    return contains_any(lower, {"rmcp", "transport channel closed", "mcp client", "write_stdin failed",
                                "unknown process id"});
}

// The exit watch holds its own reference to its child, so replacing the record here does not cut
// short the wait on an earlier process.
void store_child(CliSessionState& session, std::shared_ptr<process::Child> child) {
    std::lock_guard guard(session.child->lock);
    session.child->child = std::move(child);
}

// The agent ended by itself with a failure, or without printing anything: what it wrote on its error
// output says why. A process the program killed (a stop, a restart, a model switch) ended as asked.
bool ended_unasked(const std::optional<process::ExitStatus>& status, bool printed) {
    // Tested before `printed`, so a killed agent counts as ended on request even when it printed
    // nothing.
    if (status && status->signal() && (*status->signal() == SIGKILL || *status->signal() == SIGTERM))
        return false;
    // Exit code 1 gives true with or without output, and exit code 0 gives true only without
    // output. An unknown status is not taken for a failure, so it too depends on `printed` alone.
    return (status && !status->success()) || !printed;
}

// Passes the error lines the pane was not shown on as one notice; nothing when there are none.
void pass_error_lines(const BridgeSender& sender, std::string_view agent,
                      const std::shared_ptr<CliErrorLines>& error_lines) {
    if (!error_lines)
        return;
    // Blocks the stdout reader for at most kCliErrorOutputWait, because the error output may still
    // be being read after the process has ended.
    const std::string text = error_lines->take(kCliErrorOutputWait);
    if (!text.empty())
        sender.send(BridgeEvent::Notice{fmt::format("⚠️ {}: {}", agent, text)});
}

// Marks the end of the error output however its reader leaves (also when its thread never started).
struct ErrorOutputEnd {
    std::shared_ptr<CliErrorLines> lines;
    // Can run twice for the same lines, once from the reader body and once from the thread's
    // closure. That does no harm, as finish() only sets the flag again and wakes the waiters.
    ~ErrorOutputEnd() {
        if (lines)
            lines->finish();
    }
};

}  // namespace

void CliErrorLines::add(std::string_view line) {
    std::lock_guard guard(mutex_);
    if (finished_)
        return;
    lines_.emplace_back(vantorel_core::first_chars(line, kLineChars));
    // Checked after each insertion, so the queue exceeds the limit by one line at most: the 21st
    // line pushes out the first.
    if (lines_.size() > kKeptLines)
        lines_.pop_front();
}

void CliErrorLines::finish() {
    {
        // The flag changes under the mutex that take() waits with, so the wake-up cannot fall
        // between its check of the flag and its sleep.
        std::lock_guard guard(mutex_);
        finished_ = true;
    }
    ended_.notify_all();
}

std::string CliErrorLines::take(std::chrono::milliseconds limit) {
    std::unique_lock guard(mutex_);
    // Returns at once when the output has already ended. The result is ignored on purpose: after a
    // timeout the lines collected so far are still worth giving.
    ended_.wait_for(guard, limit, [&] { return finished_; });
    std::string text;
    for (const std::string& line : lines_) {
        if (!text.empty())
            text += '\n';
        text += line;
    }
    // Emptied so that a second call gives only lines added since, not the same text again.
    lines_.clear();
    return text;
}

std::vector<std::string> claude_arguments(PermissionMode mode, const std::optional<std::string>& resume_id,
                                          const std::optional<std::string>& model,
                                          const std::optional<std::string>& own_executable) {
    // Stream-json in both directions lets one process take turn after turn on its standard input,
    // which is why no prompt appears among the arguments.
    std::vector<std::string> arguments = {
        "--print",     "--input-format", "stream-json",       "--output-format",
        "stream-json", "--verbose",      "--permission-mode", std::string(claude_permission_mode(mode))};
    if (resume_id)
        arguments.insert(arguments.end(), {"--resume", *resume_id});
    if (model)
        arguments.insert(arguments.end(), {"--model", *model});
    if (own_executable)
        arguments.insert(arguments.end(), {"--mcp-config", claude_mcp_config_json(*own_executable)});
    return arguments;
}

// The order matters: the options belong to "exec" and come before "resume", and the prompt is
// last. With one extra directory and a conversation to resume, the tail reads "--sandbox
// workspace-write --add-dir /d resume ID -- prompt".
std::vector<std::string> codex_arguments(const CodexTurnLine& line) {
    const std::string_view sandbox = codex_sandbox(line.mode);
    std::vector<std::string> arguments = {"exec",
                                          "--json",
                                          "--skip-git-repo-check",
                                          "-c",
                                          "shell_environment_policy.inherit=all",
                                          "--sandbox",
                                          std::string(sandbox)};
    if (sandbox == "workspace-write") {
        for (const auto& dir : line.extra_dirs)
            arguments.insert(arguments.end(), {"--add-dir", dir.string()});
    }
    if (line.model)
        arguments.insert(arguments.end(), {"--model", *line.model});
    for (const auto& image : line.images)
        arguments.insert(arguments.end(), {"--image", image});
    if (line.own_executable) {
        for (std::string& override_argument : codex_mcp_overrides(*line.own_executable)) {
            arguments.push_back(std::move(override_argument));
        }
    }
    if (line.resume_id)
        arguments.insert(arguments.end(), {"resume", *line.resume_id});
    // The prompt comes from the user or a paired phone: after "--" a text such as "--sandbox …" stays the
    // prompt instead of being read as an option.
    arguments.push_back("--");
    arguments.push_back(line.prompt);
    return arguments;
}

vantorel_core::Status spawn_claude_process(CliSessionState& session) {
    process::Command command(std::string(vantorel_core::cli_executable_name(CliKind::Claude)));
    command
        .args(
            claude_arguments(session.permission_mode, session.resume_id, session.model, current_exe_string()))
        .working_dir(session.cwd)
        .standard_input(process::Stdio::Pipe)
        .standard_output(process::Stdio::Pipe)
        .standard_error(process::Stdio::Pipe);
    apply_cli_env(command);
    auto started = command.spawn();
    // Nothing in the session has been touched yet, so returning here leaves the earlier child,
    // counters and input writer in place.
    if (!started.ok())
        return vantorel_core::Error{started.error().message};
    // Shared between the session's record, through which the child can be reached later, and the
    // exit watch, which waits on it from another thread.
    auto child = std::make_shared<process::Child>(std::move(started).value());

    ++session.generation;
    // Both counters restart together, because turns sent to an earlier process will not be ended
    // by this one.
    session.turns_sent = 0;
    session.turns_ended = 0;
    auto error_lines = std::make_shared<CliErrorLines>();
    // Dereferencing the taken pipes relies on all three streams having been set to Stdio::Pipe
    // above; each pipe is then moved to the one thread that uses it.
    spawn_cli_stdout_reader(std::move(*child->take_stdout()), session.events_tx(), CliKind::Claude,
                            spawn_cli_exit_watch(child, CliKind::Claude), error_lines);
    spawn_cli_stderr_reader(std::move(*child->take_stderr()), CliKind::Claude, session.conversation_missing,
                            session.events_tx(), error_lines);
    // Assigning here lets go of the session's earlier writer. Once that one is destroyed, lines
    // still queued for the old process are dropped, not sent to the new one.
    session.input = std::make_shared<CliInputWriter>(
        std::make_unique<process::WritePipe>(std::move(*child->take_stdin())), session.events_tx());
    store_child(session, std::move(child));
    return {};
}

void spawn_codex_turn(CliSessionState& session, std::string_view prompt) {
    // The pending images are taken out of the session, so they go with this turn only; they are
    // gone even if the start below fails.
    CodexTurnLine line{
        .mode = session.permission_mode,
        .extra_dirs = {},
        .model = session.model,
        .images = std::exchange(session.pending_images, {}),
        .resume_id = session.resume_id,
        .prompt = std::string(prompt),
        .own_executable = current_exe_string(),
    };
    const std::string_view sandbox = codex_sandbox(session.permission_mode);
    if (sandbox == "workspace-write")
        line.extra_dirs = extra_writable_dirs();

    process::Command command(std::string(vantorel_core::cli_executable_name(CliKind::Codex)));
    command.args(codex_arguments(line))
        .working_dir(session.cwd)
        .standard_input(process::Stdio::Null)
        .standard_output(process::Stdio::Pipe)
        .standard_error(process::Stdio::Pipe);
    // Logs the prompt's size and not its text.
    log::info(kBridgeLogTarget, "[Codex] 턴 시작 ({} bytes, sandbox={}, add_dir={})", prompt.size(), sandbox,
              line.extra_dirs.size());
    apply_cli_env(command);
    auto started = command.spawn();
    // Raised before the result is checked, so a failed start counts as a generation too.
    ++session.generation;
    // No reader exists to end the turn in this case, so the turn end is sent from here with the
    // reason.
    if (!started.ok()) {
        session.events_tx().send(BridgeEvent::TurnEnd{composed_cli_text("cli.error.codex_start", started.error().message)});
        return;
    }
    auto child = std::make_shared<process::Child>(std::move(started).value());
    auto error_lines = std::make_shared<CliErrorLines>();
    spawn_cli_stdout_reader(std::move(*child->take_stdout()), session.events_tx(), CliKind::Codex,
                            spawn_cli_exit_watch(child, CliKind::Codex), error_lines);
    // The null flag turns off the "No conversation found" handling, so for Codex such a line is
    // sorted like any other error line.
    spawn_cli_stderr_reader(std::move(*child->take_stderr()), CliKind::Codex, nullptr, session.events_tx(),
                            error_lines);
    store_child(session, std::move(child));
}

std::string session_ended_notice(const std::optional<process::ExitStatus>& status) {
    // The signal is asked for first, since a process ended by a signal has no exit code. Signal 9
    // gives the signal text with "9", code 1 the code text with "1"; code 0 and an unknown status
    // share the plain text.
    if (status && status->signal())
        return composed_cli_text("cli.error.session_ended_signal", std::to_string(*status->signal()));
    if (status && status->code() && *status->code() != 0)
        return composed_cli_text("cli.error.session_ended_code", std::to_string(*status->code()));
    return composed_cli_text("cli.error.session_ended");
}

void read_cli_stdout(std::unique_ptr<process::ByteReader> source, const BridgeSender& sender, CliKind kind,
                     const CliExitWait& exit_status, std::size_t line_limit,
                     const std::shared_ptr<CliErrorLines>& error_lines) {
    process::BufferedReader reader(std::move(source));
    const std::string_view agent = vantorel_core::cli_display_name(kind);
    // A Claude child lives through many turns, so each turn is judged by itself: after a turn end the
    // marks start afresh, and a child that dies in a later turn still ends that turn. Should no turn
    // be open, the session discards that end. A Codex process serves one turn only.
    const bool many_turns = kind == CliKind::Claude;
    bool saw_output = false;    // since the latest turn end
    bool saw_turn_end = false;  // during the child's life
    while (std::optional<TextLine> line = read_text_line(reader, kind, "stdout", line_limit)) {
        BridgeEvents events;
        if (line->dropped > 0) {
            // The pane says what went missing, where the line would have shown.
            events.push_back(BridgeEvent::Notice{composed_cli_text("cli.line_dropped", std::to_string(line->dropped))});
        } else {
            events = kind == CliKind::Codex ? parse_codex_event(line->text) : parse_claude_event(line->text);
        }
        // One line can yield several events or none. Each is inspected before it is sent, because
        // sending moves it away.
        for (BridgeEvent& event : events) {
            if (is_output_event(event))
                saw_output = true;
            if (event.is<BridgeEvent::TurnEnd>()) {
                saw_turn_end = true;
                // For Claude, the sequence text, turn end, text, end of stream leaves both marks
                // set, which shows that a second turn was cut off. Codex keeps its output mark, so
                // a finished turn is not closed a second time below.
                if (many_turns)
                    saw_output = false;
            }
            // A refused event stops the reader at once: it neither waits for the exit status nor
            // sends a closing turn end.
            if (!sender.send(std::move(event)))
                return;
        }
    }
    // The stream can close before the process is gone, so this blocks until the exit watch
    // publishes. An unknown status does not count as failed below.
    const std::optional<process::ExitStatus> status = exit_status();
    const bool failed = status && !status->success();
    // Has to come before the branches below, so that the notice with the reason reaches the pane
    // ahead of the turn end. The turn-end mark is included because Claude's output mark is reset
    // after each turn.
    if (ended_unasked(status, saw_output || saw_turn_end))
        pass_error_lines(sender, agent, error_lines);
    if (saw_turn_end && !saw_output) {
        log::debug(kBridgeLogTarget, "[{}] stdout EOF (정상 — turn 완료 후 종료)", agent);
        if (many_turns)
            sender.send(BridgeEvent::TurnEnd{session_ended_notice(status)});
    } else if (saw_turn_end && !many_turns) {
        log::debug(kBridgeLogTarget, "[{}] stdout EOF (정상 — turn 완료 후 종료)", agent);
    } else if (saw_output && failed) {
        // Reached by a Codex process that gave no turn end, or by a Claude child that failed in a
        // later turn. Partial output does not hide the failure: the turn ends with the status
        // text.
        log::warn(kBridgeLogTarget, "[{}] stdout EOF — 산출물 후 비정상 종료 ({}). stderr 로그 확인.", agent,
                  session_ended_notice(status));
        sender.send(BridgeEvent::TurnEnd{session_ended_notice(status)});
    } else if (saw_output) {
        log::debug(kBridgeLogTarget, "[{}] stdout EOF (정상 — 산출물 후 종료, TurnDone 합성)", agent);
        // The agent printed something and ended without a known failure but sent no turn end, so
        // an empty one is made up; without it the turn would stay open.
        sender.send(BridgeEvent::TurnEnd{});
    } else {
        log::warn(kBridgeLogTarget,
                  "[{}] stdout EOF — 산출물 없이 종료(크래시·로그아웃·rate-limit?). stderr 로그 확인.",
                  agent);
        // Neither output nor a turn end was seen, so even exit code 0 ends the turn with a notice.
        sender.send(BridgeEvent::TurnEnd{session_ended_notice(status)});
    }
}

void read_cli_stderr(std::unique_ptr<process::ByteReader> source, CliKind kind,
                     const std::shared_ptr<std::atomic<bool>>& conversation_missing,
                     const BridgeSender& sender, const std::shared_ptr<CliErrorLines>& error_lines) {
    // Declared first and so destroyed last: the stdout reader, which may be waiting in take(), is
    // released only after the final line has been sorted.
    const ErrorOutputEnd output_end{error_lines};
    process::BufferedReader reader(std::move(source));
    const std::string_view agent = vantorel_core::cli_display_name(kind);
    bool tls_warned = false;
    while (std::optional<TextLine> read = read_text_line(reader, kind, "stderr", kCliLineLimit)) {
        const std::string& line = read->text;
        const std::string_view trimmed = vantorel_core::trim(line);
        if (trimmed.empty())
            continue;
        // A conversation that cannot be resumed is the session's to handle: its next turn starts afresh.
        const bool handled = conversation_missing && contains(line, "No conversation found");
        if (handled)
            conversation_missing->store(true);
        log::warn(kBridgeLogTarget, "[{}] stderr: {}", agent, line);
        const std::string lower = vantorel_core::to_lower(line);
        // Comes before the "ERROR" test, so a burst of certificate errors shows as one warning per
        // process instead of a notice for each line.
        if (names_tls_trust_problem(lower)) {
            if (!tls_warned) {
                sender.send(BridgeEvent::Notice{composed_cli_text("cli.tls_warning", agent)});
                tls_warned = true;
            }
            continue;
        }
        // Also placed before the "ERROR" test, so noise that carries that word stays out of the
        // pane.
        if (is_bridge_noise(lower))
            continue;
        // The upper-case match is deliberate in effect: "ERROR x" is shown at once, while "Error:
        // x" is kept and shown only if the agent ends badly.
        if (contains(line, "ERROR") || contains(lower, "verification failed") ||
            is_usage_limit_message(line)) {
            sender.send(BridgeEvent::Notice{fmt::format("⚠️ {}: {}", agent, trimmed)});
        } else if (error_lines && !handled) {
            // Only lines not shown above get here, so the closing notice does not repeat them.
            error_lines->add(vantorel_core::trim_end(line));
        }
    }
}

namespace {

std::atomic<std::size_t> g_running_readers{0};

struct RunningReader {
    RunningReader() { g_running_readers.fetch_add(1); }
    ~RunningReader() { g_running_readers.fetch_sub(1); }
    // A copy would lower the count a second time when destroyed, so copying is ruled out and the
    // thread holds the object through a shared pointer.
    RunningReader(const RunningReader&) = delete;
    RunningReader& operator=(const RunningReader&) = delete;
};

// Without a thread the pipe closes at once, so the child meets a closed stream instead of a full one.
template <class Body>
void start_detached_reader(Body body, std::string_view stream, CliKind kind) {
    try {
        // Counted in the caller's thread, so running_cli_readers() already includes the new thread
        // when this function returns. If the thread cannot start, the closure is destroyed and the
        // count drops again.
        auto running = std::make_shared<RunningReader>();
        // The count drops only after the body and everything it holds are gone.
        std::thread([running = std::move(running), body = std::move(body)]() mutable { body(); }).detach();
    } catch (const std::system_error& error) {
        log::error(kBridgeLogTarget, "[{}] {} 읽기 스레드를 만들지 못했습니다: {}",
                   vantorel_core::cli_display_name(kind), stream, error.what());
    }
}

}  // namespace

void spawn_cli_stdout_reader(process::ReadPipe pipe, BridgeSender sender, CliKind kind, CliExitWait exit_status,
                             std::shared_ptr<CliErrorLines> error_lines) {
    start_detached_reader(
        [pipe = std::move(pipe), sender = std::move(sender), kind, exit_status = std::move(exit_status),
         error_lines = std::move(error_lines)]() mutable {
            read_cli_stdout(std::make_unique<process::ReadPipe>(std::move(pipe)), sender, kind, exit_status,
                            kCliLineLimit, error_lines);
        },
        "stdout", kind);
}

CliExitWait spawn_cli_exit_watch(std::shared_ptr<process::Child> child, CliKind kind) {
    auto ended = std::make_shared<std::promise<std::optional<process::ExitStatus>>>();
    // A shared future can be read repeatedly and copied, which the returned std::function needs.
    std::shared_future<std::optional<process::ExitStatus>> status = ended->get_future().share();
    start_detached_reader(
        [child = std::move(child), ended]() mutable {
            auto waited = child->wait_ending_leftovers();
            // Released before the status is published, so a woken waiter does not find this thread
            // still holding the child.
            child.reset();
            // A failed wait is published as "none", so that waiters wake in that case too.
            ended->set_value(waited.ok() ? std::optional<process::ExitStatus>(*waited) : std::nullopt);
        },
        "exit", kind);
    // Holds only the future, not the promise. If the watch thread never starts, the last promise
    // dies with the function above, and get() throws instead of blocking forever.
    return [status]() -> std::optional<process::ExitStatus> {
        try {
            return status.get();
        } catch (const std::future_error&) {
            return std::nullopt;  // the watch could not be started, so nobody publishes
        }
    };
}

void spawn_cli_stderr_reader(process::ReadPipe pipe, CliKind kind,
                             std::shared_ptr<std::atomic<bool>> conversation_missing, BridgeSender sender,
                             std::shared_ptr<CliErrorLines> error_lines) {
    // Should no thread start, the body is dropped unrun and its end still marks the output's.
    auto output_end = std::make_shared<ErrorOutputEnd>();
    // Copied here because `error_lines` itself is moved into the closure below.
    output_end->lines = error_lines;
    start_detached_reader(
        [pipe = std::move(pipe), kind, flag = std::move(conversation_missing), sender = std::move(sender),
         error_lines = std::move(error_lines), output_end = std::move(output_end)]() mutable {
            read_cli_stderr(std::make_unique<process::ReadPipe>(std::move(pipe)), kind, flag, sender, error_lines);
        },
        "stderr", kind);
}

void kill_process_tree(process::Child& child) {
    // The process-group kill stands in for "taskkill /F /T": it signals synchronously and returns.
    child.kill_tree();
    child.kill();
}

std::size_t running_cli_readers() {
    // A momentary value: threads may start or end right after it is read.
    return g_running_readers.load();
}

bool write_cli_stdin_line(process::ByteWriter* pipe, std::string_view bytes) {
    // Tested before the empty case, so a missing pipe gives false even when there is nothing to
    // write.
    if (pipe == nullptr)
        return false;
    if (bytes.empty())
        return true;
    return pipe->write_all(bytes).ok();
}

// Owned jointly by the writer and its thread, so the thread can finish a blocked write after the
// CliInputWriter is gone.
struct CliInputWriter::Shared {
    Shared(std::unique_ptr<process::ByteWriter> writer, BridgeSender events)
        : pipe(std::move(writer)), sender(std::move(events)) {}

    struct Line {
        std::string bytes;
        std::optional<std::string> failure;
    };

    // The thread's body: the queued lines in order, until a write fails or the writer is dropped.
    void run() {
        for (;;) {
            Line line;
            {
                std::unique_lock guard(mutex);
                wake.wait(guard, [&] { return closed || !queue.empty(); });
                // Checked before the queue is used, so lines still waiting when the writer is
                // dropped are not written.
                if (closed)
                    return;
                line = std::move(queue.front());
                queue.pop_front();
                // Set under the same lock as the removal from the queue, so pending() cannot see
                // an empty queue while this line is still on its way.
                writing = true;
            }
            // Runs without the lock, since it can block for as long as the agent does not read;
            // write() and pending() stay quick meanwhile.
            const bool written = write_cli_stdin_line(pipe.get(), line.bytes);
            {
                std::lock_guard guard(mutex);
                writing = false;
                if (written)
                    continue;
                // Marked and emptied in one locked step, so no line can be queued after the
                // clearing. The failure texts of the dropped lines go with them; only the line
                // that failed can end the turn.
                broken = true;
                queue.clear();
            }
            log::warn(kBridgeLogTarget, "[Claude] stdin 쓰기 실패 — 입력이 끊겼습니다");
            if (line.failure)
                sender.send(BridgeEvent::TurnEnd{std::move(*line.failure)});
            return;
        }
    }

    const std::unique_ptr<process::ByteWriter> pipe;
    const BridgeSender sender;
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<Line> queue;
    bool writing = false;
    bool broken = false;
    bool closed = false;
};

CliInputWriter::CliInputWriter(std::unique_ptr<process::ByteWriter> pipe, BridgeSender sender)
    : shared_(std::make_shared<Shared>(std::move(pipe), std::move(sender))) {
    start_detached_reader([shared = shared_] { shared->run(); }, "stdin", CliKind::Claude);
}

CliInputWriter::~CliInputWriter() {
    {
        // The destructor sets the flag and wakes the thread but does not wait for it, so it cannot
        // hang on a blocked write.
        std::lock_guard guard(shared_->mutex);
        shared_->closed = true;
    }
    shared_->wake.notify_all();
}

bool CliInputWriter::write(std::string line, std::optional<std::string> failure) {
    {
        std::lock_guard guard(shared_->mutex);
        // A true result below means only that the line was queued; a later failure in the pipe
        // shows up through `failure` and through later calls returning false.
        if (shared_->broken || shared_->closed)
            return false;
        shared_->queue.push_back({std::move(line), std::move(failure)});
    }
    shared_->wake.notify_one();
    return true;
}

bool CliInputWriter::pending() const {
    std::lock_guard guard(shared_->mutex);
    // Both parts are needed: with a single line being written the queue is already empty, and only
    // `writing` tells that it has not gone through.
    return shared_->writing || !shared_->queue.empty();
}

}  // namespace agent
