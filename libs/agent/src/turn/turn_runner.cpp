#include "agent/turn/turn_runner.hpp"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <mutex>
#include <optional>

#include <fmt/core.h>

#include "agent/mcp/mcp_client.hpp"
#include "agent/mcp/mcp_consent.hpp"
#include "agent/tools/result_cut.hpp"
#include "agent/tools/tool_executor.hpp"
#include "agent/tools/tool_labels.hpp"
#include "agent/tools/tools.hpp"
#include "agent/turn/turn_output.hpp"
#include "base/stop_wait.hpp"
#include "base/utf8.hpp"
#include "vantorel_core/git/git.hpp"
#include "vantorel_core/log/log.hpp"
#include "vantorel_core/planner/workspace_tools.hpp"
#include "vantorel_core/store/whole_file.hpp"
#include "vantorel_core/text/i18n.hpp"
#include "vantorel_core/text/stored_spans.hpp"
#include "vantorel_core/text/text.hpp"

namespace agent {
namespace {

constexpr std::size_t kAttachmentLimit = 65536;
constexpr std::size_t kMemoryTailBytes = 6000;
// Far above any memory the remember tool builds; only its tail goes into the prompt.
constexpr std::size_t kMemoryFileLimit = std::size_t{4} << 20;
// Each git run of the prompt's status block: a few lines each.
constexpr std::chrono::milliseconds kGitStatusTimeLimit{2000};
constexpr std::size_t kGitStatusOutputLimit = std::size_t{1} << 20;
constexpr std::string_view kRawContentHost = "raw.githubusercontent.com";

vantorel_core::Result<std::string> read_text_file(const std::filesystem::path& path) {
    vantorel_core::WholeFile file = vantorel_core::read_file_text(path);
    if (file.ok()) return std::move(file.contents);
    switch (file.error->failure) {
        case vantorel_core::ReadFailure::ReadFailed: return vantorel_core::Error{"읽기 오류"};
        case vantorel_core::ReadFailure::NotUtf8: return vantorel_core::Error{file.error->message()};
        default: return vantorel_core::Error{"파일을 열 수 없습니다"};
    }
}

// A line of the turn's own between line breaks: in the window's language in the pane, in Korean on the phone.
void append_turn_note(const TurnOutputSink& sink, vantorel_core::Language language, std::string_view key,
                      std::string_view value) {
    auto line = [&](vantorel_core::Language in) {
        const std::string_view text = vantorel_core::i18n_lookup(in, key);
        return "\n" + (value.empty() ? std::string(text) : vantorel_core::fill_first_placeholder(text, value)) + "\n";
    };
    append_turn_output(sink, line(language), line(vantorel_core::Language::Korean));
}

std::vector<ToolUsePart> tool_uses(const AgentMessage& message) {
    std::vector<ToolUsePart> uses;
    for (const MessagePart& part : message.parts)
        if (const auto* use = std::get_if<ToolUsePart>(&part))
            uses.push_back(*use);
    return uses;
}

bool lists(const std::vector<ToolSpec>& tools, std::string_view name) {
    for (const ToolSpec& tool_spec : tools)
        if (tool_spec.name == name)
            return true;
    return false;
}

// The pane's started servers, the configured ones started on the first turn that finds them allowed; when
// the project's mcp.json cannot be taken, no servers, and the turn says nothing of it (the log does; /mcp
// tells the user why). Servers the user has not allowed
// for this folder never start: the question goes up for the window and the turn names them. The names of
// the servers that did not come up are told in the turn that tried them.
struct PaneMcpServers {
    std::shared_ptr<McpServerSet> servers;
    std::vector<std::string> failed;
    std::vector<std::string> waiting;  // wait for the user's answer
    std::vector<std::string> refused;  // refused by the user for this folder
};

std::vector<std::string> server_names(const McpProjectServers& project) {
    std::vector<std::string> names;
    for (const McpLaunch& launch : project.launches)
        names.push_back(launch.config.name);
    return names;
}

PaneMcpServers pane_mcp_servers(McpSlot* slot, McpConsent* consent, const std::filesystem::path& root,
                                const StopCheck& stop) {
    if (slot == nullptr)
        return {};
    // Another turn of the pane may be starting the servers: the wait for it ends with this turn's stop, and
    // the turn then goes on to its stopped end without them.
    if (vantorel_core::lock_in_slices(slot->mutex, {vantorel_core::WaitClock::time_point::max(), stop}) !=
        vantorel_core::WaitEnd::Ready)
        return {};
    std::lock_guard lock(slot->mutex, std::adopt_lock);
    if (slot->servers)
        return {slot->servers, {}, {}, {}};
    auto project = mcp_read_project_servers(root);
    if (!project) {
        vantorel_core::log::warn("agent::mcp", "mcp.json 거부 — MCP 서버를 시작하지 않음: {}", project.error().message);
        return {};
    }
    if (project->launches.empty())
        return {};
    // Nothing is remembered in the slot until the servers start, so the next turn asks the answer again.
    switch (consent ? consent->answer_for(*project) : McpConsentAnswer::Unasked) {
        case McpConsentAnswer::Refused:
            return {nullptr, {}, {}, server_names(*project)};
        case McpConsentAnswer::Unasked: {
            std::vector<std::string> names = server_names(*project);
            if (consent)
                consent->ask(std::move(*project));
            return {nullptr, {}, std::move(names), {}};
        }
        case McpConsentAnswer::Allowed:
            break;
    }
    // Each server starts as the program the user was shown, never looked up again.
    std::vector<McpServerConfig> configs;
    std::vector<std::string> failed;
    for (const McpLaunch& launch : project->launches) {
        if (!launch.program) {
            vantorel_core::log::warn("agent::mcp", "MCP '{}' 연결 실패(스킵): {}", launch.config.name,
                                     fmt::format("MCP 서버 '{}' 실행 실패", launch.config.name));
            failed.push_back(launch.config.name);
            continue;
        }
        McpServerConfig config = launch.config;
        config.command = launch.program->string();
        configs.push_back(std::move(config));
    }
    McpStartup startup = mcp_start_servers(configs, {}, stop);
    // A start-up cut short by a stop is not kept: the pane's next turn starts them all again.
    if (startup.stopped)
        return {};
    slot->servers = std::move(startup.servers);
    failed.insert(failed.end(), startup.failed.begin(), startup.failed.end());
    std::sort(failed.begin(), failed.end());
    return {slot->servers, std::move(failed), {}, {}};
}

// The project's memory file, read beneath the project root: a link out of the project, a FIFO, a device or
// a file past the bound is skipped with a log line, never read, waited on or sent to the model.
std::optional<std::string> read_project_memory(const std::filesystem::path& root) {
    vantorel_core::WholeFile file = vantorel_core::read_project_file_text(root, ".vantorel/memory.md", kMemoryFileLimit);
    if (file.ok())
        return std::move(file.contents);
    if (file.error->failure != vantorel_core::ReadFailure::Missing)
        vantorel_core::log::warn("agent", "memory.md 건너뜀: {}", file.error->message());
    return std::nullopt;
}

// Server names one after the other; the pane draws them as it draws all outside text.
std::string joined_names(const std::vector<std::string>& names) {
    std::string joined;
    for (const std::string& name : names)
        joined += (joined.empty() ? "" : ", ") + name;
    return joined;
}

enum class LoopEnd { Answered, Stopped, StepLimit, Failed, StreamFailed };

// A line in the pane for every MCP server stopped for flooding since the last look.
void note_flooded_servers(McpServerSet* servers, const TurnOutputSink& sink, vantorel_core::Language language) {
    if (servers == nullptr)
        return;
    for (const std::string& name : servers->take_flood_stops())
        append_turn_note(sink, language, "turn.mcp_flooded", name);
}

struct StepLoop {
    ChatModel& model;
    ToolSource& tools;
    ApprovalHook& approval;
    const std::atomic<bool>& cancel;
    const TurnOutputSink& sink;
    vantorel_core::Language language;
    const std::string& system_prompt;
    std::uint32_t max_steps;
    std::vector<AgentMessage>& history;
    McpServerSet* mcp_servers;
    vantorel_core::Error failure;

    bool stopped() const { return cancel.load(); }

    LoopEnd run() {
        std::vector<ToolSpec> specs = tools.list_tools();
        std::uint32_t steps = 0;
        StopCheck stop = [this] { return stopped(); };
        TextSink text_sink = [this](std::string_view piece) { append_turn_output(sink, piece); };
        for (;;) {
            if (steps >= max_steps)
                return LoopEnd::StepLimit;
            if (stopped())
                return LoopEnd::Stopped;
            auto reply = model.chat_stream(system_prompt, history, specs, stop, text_sink);
            if (!reply) {
                failure = reply.error();
                return LoopEnd::Failed;
            }
            const std::optional<std::string> stream_failure = std::move(reply.value().failure);
            const bool cut_off = reply.value().cut_off;
            const bool timed_out = reply.value().timed_out;
            const std::vector<std::size_t> unreadable = std::move(reply.value().unreadable_calls);
            // What arrived is kept and sent again with the next request, whatever ended the stream.
            history.push_back(AgentMessage{std::move(reply.value().content), MessageRole::Assistant});
            ++steps;
            if (stream_failure) {
                failure = vantorel_core::Error{*stream_failure};
                return LoopEnd::StreamFailed;
            }
            if (cut_off)
                append_turn_note(sink, language, "turn.cut_off", {});
            // The stream's deadline ended the answer where it was: the pane says so, not an answer that
            // simply stops (or, when nothing had arrived, an empty one).
            if (timed_out)
                append_turn_note(sink, language, "turn.timed_out", {});
            if (stopped())
                return LoopEnd::Stopped;
            std::vector<ToolUsePart> calls = tool_uses(history.back());
            if (calls.empty())
                return LoopEnd::Answered;
            if (stopped())
                return LoopEnd::Stopped;
            const std::vector<std::size_t> unknown = unknown_calls(specs, calls);
            append_turn_output(sink, labels_line(calls, unreadable, unknown, language),
                               labels_line(calls, unreadable, unknown, vantorel_core::Language::Korean));
            run_calls(specs, calls, unreadable);
        }
    }

    // Positions of the calls naming a tool the turn does not offer (and that is no plan-todo tool).
    static std::vector<std::size_t> unknown_calls(const std::vector<ToolSpec>& specs,
                                                  const std::vector<ToolUsePart>& calls) {
        std::vector<std::size_t> unknown;
        for (std::size_t i = 0; i < calls.size(); ++i)
            if (!lists(specs, calls[i].name) && !is_plan_todo_tool(calls[i].name))
                unknown.push_back(i);
        return unknown;
    }

    // The step's line of call labels; a call whose arguments could not be read, or that names no tool
    // the turn offers, says so beside its label.
    static std::string labels_line(const std::vector<ToolUsePart>& calls, const std::vector<std::size_t>& unreadable,
                                   const std::vector<std::size_t>& unknown, vantorel_core::Language in) {
        const auto among = [](const std::vector<std::size_t>& positions, std::size_t i) {
            return std::find(positions.begin(), positions.end(), i) != positions.end();
        };
        std::string labels;
        for (std::size_t i = 0; i < calls.size(); ++i) {
            if (!labels.empty())
                labels += ", ";
            labels += tool_call_label(calls[i].name, calls[i].arguments);
            if (among(unreadable, i))
                labels += fmt::format(" — {}", vantorel_core::i18n_lookup(in, "tool.arguments_unreadable"));
            else if (among(unknown, i))
                labels += fmt::format(" — {}", vantorel_core::i18n_lookup(in, "tool.unknown"));
        }
        return fmt::format("\n🔧 {}\n", labels);
    }

    // Runs the step's calls in order; a call whose arguments could not be read, or that names no tool
    // the turn offers, is answered without being run, and so is every call after a stop. When one
    // raises, the results so far and the not-run answers for the rest are stored before the exception
    // goes on, so the history stays answerable.
    void run_calls(const std::vector<ToolSpec>& specs, const std::vector<ToolUsePart>& calls,
                   const std::vector<std::size_t>& unreadable) {
        AgentMessage results{{}, MessageRole::User};
        std::vector<ToolOutput> ends;
        try {
            for (std::size_t i = 0; i < calls.size(); ++i) {
                const ToolUsePart& call = calls[i];
                ToolOutput output;
                if (stopped())
                    output = {std::string(kNotRunText), true, vantorel_core::ToolEnd::NotRun};
                else if (std::find(unreadable.begin(), unreadable.end(), i) != unreadable.end())
                    output = ToolOutput::failure(std::string(kUnreadableArgumentsText));
                else if (!lists(specs, call.name) && is_plan_todo_tool(call.name))
                    output = plan_todo_reply(call.name, call.arguments);
                else if (!lists(specs, call.name))
                    output = unknown_tool_result(call.name);
                else
                    output = approve_and_run_tool(tools, approval, call.name, call.arguments);
                results.parts.push_back(ToolResultPart{call.id, cut_head_tail(output.text), output.is_error});
                ends.push_back({{}, output.is_error, output.end});
                note_flooded_servers(mcp_servers, sink, language);
            }
        } catch (...) {
            for (std::size_t i = results.parts.size(); i < calls.size(); ++i)
                results.parts.push_back(ToolResultPart{calls[i].id, std::string(kNotRunText), true});
            history.push_back(std::move(results));
            throw;
        }
        history.push_back(std::move(results));
        append_turn_output(sink, outcome_row(calls, ends, language),
                           outcome_row(calls, ends, vantorel_core::Language::Korean));
    }

    // The body of the step's tool row: how each call ended, in the window's language (the model's results
    // are its own and stay out of the pane). One call gives its outcome; several give one line each.
    static std::string outcome_row(const std::vector<ToolUsePart>& calls, const std::vector<ToolOutput>& ends,
                                   vantorel_core::Language in) {
        const auto key = [](const ToolOutput& end) -> std::string_view {
            switch (end.end) {
                case vantorel_core::ToolEnd::RefusedByMode: return "tool.end.refused_by_mode";
                case vantorel_core::ToolEnd::RefusedByUser: return "tool.end.refused_by_user";
                case vantorel_core::ToolEnd::TimedOut: return "tool.end.timed_out";
                case vantorel_core::ToolEnd::NotRun: return "tool.end.stopped";
                case vantorel_core::ToolEnd::Stopped: return "tool.end.stopped_running";
                case vantorel_core::ToolEnd::Ran: break;
            }
            return end.is_error ? "tool.end.failed" : "tool.end.done";
        };
        bool failed = false;
        std::string body;
        for (std::size_t i = 0; i < ends.size(); ++i) {
            failed = failed || ends[i].is_error;
            if (!body.empty())
                body += '\n';
            if (ends.size() > 1)
                body += tool_call_label(calls[i].name, calls[i].arguments) + ": ";
            body += vantorel_core::i18n_lookup(in, key(ends[i]));
        }
        return vantorel_core::stored_span(
                   failed ? vantorel_core::StoredSpan::ToolError : vantorel_core::StoredSpan::ToolOutput, body) +
               "\n";
    }
};

}  // namespace

void answer_unanswered_tool_calls(std::vector<AgentMessage>& history) {
    if (history.empty() || history.back().role != MessageRole::Assistant)
        return;
    std::vector<ToolUsePart> calls = tool_uses(history.back());
    if (calls.empty())
        return;
    AgentMessage results{{}, MessageRole::User};
    for (const ToolUsePart& call : calls)
        results.parts.push_back(ToolResultPart{call.id, std::string(kNotRunText), true});
    history.push_back(std::move(results));
}

std::string_view fixed_instructions() {
    static const std::string text = fmt::format(
        "You are the vantorel coding agent. Use read_file/write_file/edit_file/list_dir/bash to read, edit, "
        "and run shell commands to complete the user's request. When you need current info, docs, library "
        "usage, or know-how, use web_search (engine auto = DuckDuckGo→Bing; use Bing where DDG is blocked, "
        "e.g. China) and read top result URLs with web_fetch. For GitHub code, web_fetch the {} URL for "
        "clean "
        "source. When the user asks to manage boards/schedules, manage the workspace directly with "
        "kanban_add/kanban_move/calendar_add/calendar_list. To add or register something, call the matching "
        "*_add tool (e.g. calendar_add with date as plain YYYY-MM-DD) and confirm from its result — do not "
        "just call *_list. (Todos have no tool — the user manages those directly in the workspace UI.) When "
        "you learn a non-obvious, durable fact about this project (conventions, architecture decisions, "
        "build/run steps, pitfalls), save it with the remember tool (skip what's obvious from code/git). "
        "After working, report results concisely. Do not append a ⟦suggest⟧s1⟦/suggest⟧ block unless the "
        "user explicitly asks for follow-up suggestions.",
        kRawContentHost);
    return text;
}

std::string build_system_prompt(const PromptParts& parts) {
    std::string prompt(fixed_instructions());
    if (!parts.memory_section.empty())
        prompt += "\n\n" + parts.memory_section;
    const std::string& overview = parts.project_overview;
    const std::string& git = parts.git_summary;
    if (!overview.empty()) {
        std::string head = overview;
        if (!git.empty()) {
            constexpr std::string_view tag = "</project-tree>";
            std::size_t at = head.find(tag);
            if (at != std::string::npos)
                head.insert(at + tag.size(), "\n" + git);
            else
                head += "\n" + git;
        }
        prompt = head + "\n\n" + prompt;
    } else if (!git.empty()) {
        prompt = git + "\n\n" + prompt;
    }
    return fmt::format(
        "{}\n\nAlways respond in {} (including any suggestions). Today's date is {} (user's local timezone). "
        "Compute relative dates like 'tomorrow / this week / next month' strictly from this date — do not "
        "guess the year or month. Register calendar events as YYYY-MM-DD.",
        prompt, parts.language_name, parts.date_text);
}

std::string memory_section(std::string_view memory_file_text) {
    std::string_view trimmed = vantorel_core::trim(memory_file_text);
    if (trimmed.empty())
        return {};
    std::string memory;
    if (trimmed.size() <= kMemoryTailBytes) {
        memory = trimmed;
    } else {
        std::size_t start = vantorel_core::ceil_char_boundary(trimmed, trimmed.size() - kMemoryTailBytes);
        std::string_view tail = trimmed.substr(start);
        if (std::size_t line_feed = tail.find('\n'); line_feed != std::string_view::npos)
            tail.remove_prefix(line_feed + 1);
        memory = fmt::format("…(오래된 메모리 생략)\n{}", tail);
    }
    return fmt::format(
        "## 프로젝트 메모리 (.vantorel/memory.md)\n이 프로젝트의 누적 지식이다. 참고하고, 새로 알게 된 "
        "비자명한 사실은 remember 툴로 저장하라.\n{}",
        memory);
}

std::string attachments_text(const std::filesystem::path& project_root,
                             const std::vector<std::string>& paths) {
    std::string blocks;
    for (const std::string& real_path : paths) {
        auto text = read_text_file(project_root / real_path);
        // A name need not be UTF-8; the request is text.
        const std::string path = vantorel_core::to_valid_utf8(real_path);
        if (!text) {
            blocks += fmt::format("\n# 첨부 파일: {} (읽기 실패: {})\n", path, text.error().message);
            continue;
        }
        std::string_view content = text.value();
        bool cut = content.size() > kAttachmentLimit;
        if (cut)
            content = content.substr(0, vantorel_core::floor_char_boundary(content, kAttachmentLimit));
        blocks += fmt::format("\n# 첨부 파일: {}\n```\n{}\n```\n", path, content);
        if (cut)
            blocks += "(이하 생략 — 64KB 초과)\n";
    }
    if (blocks.empty())
        return {};
    return fmt::format("아래 첨부 파일을 참고해 작업하세요:\n{}", blocks);
}

std::string_view reply_language_name(std::uint8_t language) {
    static constexpr std::string_view names[] = {"English",
                                                 "Korean",
                                                 "Thai",
                                                 "Japanese",
                                                 "Simplified Chinese",
                                                 "Traditional Chinese",
                                                 "Vietnamese",
                                                 "Indonesian",
                                                 "Spanish",
                                                 "Portuguese",
                                                 "German",
                                                 "French",
                                                 "Hindi",
                                                 "Arabic",
                                                 "Russian"};
    return language < std::size(names) ? names[language] : names[0];
}

std::string date_text(int year, unsigned month, unsigned day, unsigned weekday_from_monday) {
    static constexpr std::string_view weekdays[] = {"월", "화", "수", "목", "금", "토", "일"};
    return fmt::format("{}-{:02}-{:02}({}요일)", year, month, day, weekdays[weekday_from_monday % 7]);
}

std::string local_date_text(std::int64_t now_millis) {
    // std::localtime shares one buffer per process; the lock keeps concurrent turns apart.
    static std::mutex localtime_mutex;
    std::time_t seconds = static_cast<std::time_t>(now_millis / 1000);
    std::tm local{};
    {
        std::lock_guard lock(localtime_mutex);
        if (const std::tm* found = std::localtime(&seconds))
            local = *found;
    }
    unsigned weekday = static_cast<unsigned>((local.tm_wday + 6) % 7);
    return date_text(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                     static_cast<unsigned>(local.tm_mday), weekday);
}

vantorel_core::Status run_agent_turn(AgentJob job, std::vector<AgentMessage>& history,
                                     const TurnServices& services) {
    auto made = services.make_model(job.role, job.token);
    if (!made)
        return made.error();
    std::unique_ptr<ChatModel> model = std::move(made.value());

    std::atomic<bool> never_stopped{false};
    const std::atomic<bool>& cancel = job.cancel ? *job.cancel : never_stopped;
    BuiltinTools builtin(job.project_root, [&cancel] { return cancel.load(); });
    auto workspace = job.workspace ? job.workspace : std::make_shared<vantorel_core::SharedWorkspace>();
    vantorel_core::WorkspaceToolSource workspace_tools(workspace);
    const PaneMcpServers pane_mcp =
        pane_mcp_servers(job.mcp_slot.get(), job.mcp_consent.get(), job.project_root, [&cancel] { return cancel.load(); });
    const std::shared_ptr<McpServerSet>& mcp = pane_mcp.servers;
    ToolBox local_tools(builtin, workspace_tools);
    std::optional<McpTurnTools> mcp_tools;
    std::optional<ToolBox> all_tools;
    if (mcp && !mcp->empty()) {
        mcp_tools.emplace(*mcp, [&cancel] { return cancel.load(); });
        all_tools.emplace(local_tools, *mcp_tools);
    }
    ToolSource& tools = all_tools ? static_cast<ToolSource&>(*all_tools) : local_tools;

    std::string attachments = attachments_text(job.project_root, job.attachments);
    if (!attachments.empty() && !history.empty())
        history.back().parts.push_back(TextPart{std::move(attachments)});

    PromptParts prompt;
    if (auto memory = read_project_memory(job.project_root))
        prompt.memory_section = memory_section(*memory);
    prompt.project_overview = job.project_overview;
    // Each git run of the status takes the turn's stop and a short time limit: a huge change or a filter
    // that hangs costs the turn at most that, and the block then says the status is unknown.
    prompt.git_summary = job.git_summary ? *job.git_summary
                                         : vantorel_core::uncommitted_summary(
                                               job.project_root.string(),
                                               {[&cancel] { return cancel.load(); }, kGitStatusTimeLimit, kGitStatusOutputLimit});
    prompt.language_name = reply_language_name(job.language);
    prompt.date_text = local_date_text(services.now_millis());
    std::string system_prompt = build_system_prompt(prompt);

    TurnOutputSink sink{job.output, job.relay_events, job.session_key, services.publish_relay_text};
    const vantorel_core::Language language = vantorel_core::Language::from_index(job.language);
    for (const std::string& name : pane_mcp.failed)
        append_turn_note(sink, language, "turn.mcp_start_failed", name);
    if (!pane_mcp.waiting.empty())
        append_turn_note(sink, language, "turn.mcp_waiting", joined_names(pane_mcp.waiting));
    if (!pane_mcp.refused.empty())
        append_turn_note(sink, language, "turn.mcp_refused", joined_names(pane_mcp.refused));
    // A server that flooded between turns is told about at the next one.
    note_flooded_servers(mcp.get(), sink, language);

    for (int loop = 0;; ++loop) {
        StepLoop steps{*model,        tools,         job.approval, cancel,    sink, language,
                       system_prompt, job.max_steps, history,      mcp.get(), {}};
        switch (steps.run()) {
            case LoopEnd::Answered:
                return vantorel_core::Status::success();
            case LoopEnd::Stopped:
                answer_unanswered_tool_calls(history);
                append_turn_note(sink, language, "turn.stopped", {});
                return vantorel_core::Status::success();
            case LoopEnd::StepLimit:
                append_turn_note(sink, language, "turn.step_limit", std::to_string(job.max_steps));
                return vantorel_core::Status::success();
            case LoopEnd::StreamFailed:
                return steps.failure;
            case LoopEnd::Failed:
                break;
        }
        if (loop > 0 || steps.failure.message.find("인증") == std::string::npos)
            return steps.failure;
        const auto stopped = [&cancel] { return cancel.load(); };
        std::optional<std::string> token =
            services.valid_access_token ? services.valid_access_token(services.now_millis(), stopped) : std::nullopt;
        // The refresh's wait ended by the stop: the turn is stopped, as at any other wait.
        if (stopped()) {
            append_turn_note(sink, language, "turn.stopped", {});
            return vantorel_core::Status::success();
        }
        if (!token)
            return steps.failure;
        auto remade = services.make_model(job.role, *token);
        if (!remade)
            return remade.error();
        model = std::move(remade.value());
    }
}

}  // namespace agent
