/*
 * Runs MCP servers as child processes and exchanges JSON-RPC messages with them, one per line,
 * over their stdin and stdout. The project's configuration is parsed into server configs; each
 * server is spawned, taken through the handshake and asked for its tools, and those that succeed
 * form one set that offers the tools under prefixed names. A detached reader thread per server
 * shares a message queue with that server's client, where a request waits for the answer bearing
 * its id. A client serves one request at a time, which the set ensures with a mutex per server. A
 * stop travels upward as an error whose text is kMcpStoppedText, and callers compare that text to
 * tell it from a failure.
 */
#include "agent/mcp/mcp_client.hpp"

#include "base/stop_wait.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <thread>

#include "mcp/mcp_line_reader.hpp"
#include "agent/tools/tool_executor.hpp"
#include "platform/process/command.hpp"
#include "platform/process/timed_pipe.hpp"
#include "vantorel_core/store/json_file.hpp"
#include "vantorel_core/protocol/json_rpc.hpp"
#include "vantorel_core/log/log.hpp"
#include "base/utf8.hpp"
#include "vantorel_core/store/whole_file.hpp"
#include "vantorel_core/text/text.hpp"

namespace agent {

using vantorel_core::Error;
using vantorel_core::Result;
using vantorel_core::Status;
using vantorel_core::ToolOutput;
using vantorel_core::ToolSpec;

namespace {

constexpr const char* log_target = "agent::mcp";

// Nothing in here locks: the id counter, the cut flag and the queue's one expected id all assume
// that requests do not overlap. McpServerSet::call_tool holds the server's mutex around request()
// for that reason, and start-up uses the client before it is shared.
class McpClient final : public McpTransport {
public:
    McpClient(std::shared_ptr<platform::process::Child> child, platform::process::WritePipe stdin_pipe,
              std::shared_ptr<MessageQueue> messages, McpLimits limits)
        : child_(std::move(child)), stdin_(std::move(stdin_pipe)), messages_(std::move(messages)), limits_(limits) {}

    ~McpClient() override {
        // The end of its input first, then the tree with a grace, as the language servers are ended: a
        // server that no longer reads its input is ended as well, by the kill after the grace.
        stdin_.close();
        messages_->abandon();
        child_->end_tree(kMcpEndGrace);
    }

    // Writes the request, then takes messages from the queue until one answers its id. Fails on a
    // stop, a time-out, a closed queue or an answer with an "error" member; otherwise returns the
    // "result" member.
    Result<Json> request(std::string_view method, const Json& params, const std::function<bool()>& stop) override {
        const std::uint64_t id = next_id_++;
        // Comes before the write because a quick server can answer before write_line returns, and
        // the queue must already know the id by then.
        messages_->expect(id);
        // Whatever ends the wait, no later message is kept for this request.
        struct Unexpect {
            MessageQueue& queue;
            ~Unexpect() { queue.expect(std::nullopt); }
        } unexpect{*messages_};
        // The first answer waits for the server's start-up as well.
        const auto timeout = method == "initialize" ? limits_.initialize_timeout.value_or(limits_.request_timeout)
                                                    : limits_.request_timeout;
        // One deadline covers the write and the wait together: with a limit of 30 s and 4 s spent
        // writing, 26 s are left for the answer.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        if (auto written = write_line(mcp_request_json(id, method, params), deadline, stop); !written) {
            // Passed on unchanged, since callers recognise a stop by comparing this exact text.
            if (written.error().message == kMcpStoppedText) return written.error();
            // A server stopped for flooding says so rather than that its pipe is broken.
            if (auto reason = messages_->close_reason()) return Error{*reason};
            // A server that did not take the request in time is reported with the same time-out
            // text as one that took it and stayed silent.
            if (written.error().message == kWriteTimedOut)
                return Error{fmt::format("MCP 응답 타임아웃 (method={}, {}s)", method,
                                         std::chrono::duration_cast<std::chrono::seconds>(timeout).count())};
            return written.error();
        }
        // Each pass handles one message. The deadline is a fixed point in time, so messages that
        // are passed over do not extend it.
        for (;;) {
            Json message;
            switch (messages_->pop_until(deadline, message, stop)) {
                case MessageQueue::Wait::TimedOut:
                    return Error{fmt::format("MCP 응답 타임아웃 (method={}, {}s)", method,
                                             std::chrono::duration_cast<std::chrono::seconds>(timeout).count())};
                case MessageQueue::Wait::Closed:
                    if (auto reason = messages_->close_reason()) return Error{*reason};
                    return Error{fmt::format("MCP stdout 종료 (method={})", method)};
                case MessageQueue::Wait::Stopped:
                    // The server may drop the work; its late answer, if any, is passed over.
                    (void)notify("notifications/cancelled",
                                 Json::object({{"requestId", id}, {"reason", "The user stopped the turn."}}));
                    return Error{std::string(kMcpStoppedText)};
                case MessageQueue::Wait::Message:
                    break;
            }
            // Skips whatever is not the answer to this id, such as a server's notification.
            if (!vantorel_core::is_response_to(message, id)) continue;
            // Looked at before "result", so an answer that carries both counts as failed.
            if (auto error = message.find("error"); error != message.end())
                return Error{fmt::format("MCP 오류 (method={}): {}", method,
                                         error->dump(-1, ' ', false, Json::error_handler_t::replace))};
            auto result = message.find("result");
            // An answer without a result still succeeds, with null; mcp_tools_from_list and
            // mcp_result_text both read null as empty.
            return result == message.end() ? Json(nullptr) : *result;
        }
    }

    // Takes no stop on purpose of its use in request(): the cancel notice goes out when the stop
    // is already set, and its write must not be ended by that same stop. The time limit bounds it
    // instead. A write that fails here closes the input like any other, so later requests on this
    // client fail too.
    Status notify(std::string_view method, const Json& params) override {
        Json notification = Json::object();
        notification["jsonrpc"] = "2.0";
        notification["method"] = method;
        notification["params"] = params;
        // A notification has no answer to wait for: a server that does not take it soon is passed over.
        return write_line(notification, std::chrono::steady_clock::now() + kNotifyWriteLimit, {});
    }

    // take_flood_stops calls this without the server's mutex, possibly while another thread is
    // inside request(), so it must touch nothing but the queue.
    bool flooded() override { return messages_->flooded(); }

private:
    // Writes one line to the server's input, giving up at the deadline or the stop. A line cut off part
    // way leaves the input in the middle of a message, which nothing later can follow: the input is closed
    // then, and every later write fails.
    Status write_line(const Json& value, std::chrono::steady_clock::time_point deadline,
                      const std::function<bool()>& stop) {
        if (input_cut_) return Error{"MCP 서버 입력이 끊김"};
        // Compact JSON escapes line breaks inside strings, so the newline added here is the only
        // one and marks the end of the message.
        std::string line = vantorel_core::to_compact_json(value) + "\n";
        auto written = platform::process::write_all_before(stdin_, line, deadline, stop);
        if (written) return Status::success();
        // Set on every failed write, without asking how much of the line went out.
        input_cut_ = true;
        stdin_.close();
        // These two codes become fixed texts that request() compares against; other failures keep
        // their own message.
        if (written.error().code == ECANCELED) return Error{std::string(kMcpStoppedText)};
        if (written.error().code == ETIMEDOUT) return Error{std::string(kWriteTimedOut)};
        return Error{written.error().message};
    }

    static constexpr std::string_view kWriteTimedOut = "MCP 서버가 입력을 읽지 않음";
    // How long a notification may wait for the server to take it.
    static constexpr std::chrono::seconds kNotifyWriteLimit{1};

    std::shared_ptr<platform::process::Child> child_;
    platform::process::WritePipe stdin_;
    std::shared_ptr<MessageQueue> messages_;
    McpLimits limits_;
    // Ids are not reused within a client, so a late answer to an earlier request cannot match a
    // newer one.
    std::uint64_t next_id_ = 1;
    bool input_cut_ = false;
};

}  // namespace

// Has three outcomes: the text, an empty optional when the file does not exist, or an error.
// `problem` may be null and is written only for a failure other than a missing file.
Result<std::optional<std::string>> mcp_read_config_text(const std::filesystem::path& project_root,
                                                        McpConfigProblem* problem) {
    // The configuration names commands to start: it is read beneath the project (a link out of it is
    // refused), only as a regular file (a FIFO would hold the caller, the window's thread for /mcp) and
    // only up to a bound.
    vantorel_core::WholeFile file =
        vantorel_core::read_project_file_text(project_root, ".vantorel/mcp.json", kMcpConfigLimit);
    if (file.ok()) return std::optional<std::string>(std::move(file.contents));
    if (problem != nullptr && file.error->failure != vantorel_core::ReadFailure::Missing)
        *problem = {McpConfigProblem::Kind::Unreadable, file.error->message()};
    switch (file.error->failure) {
        case vantorel_core::ReadFailure::Missing: return std::optional<std::string>();
        case vantorel_core::ReadFailure::Directory:
            return Error{fmt::format("{} (os error {})", file.error->message(), file.error->os_error)};
        case vantorel_core::ReadFailure::NotUtf8: return Error{file.error->message()};
        case vantorel_core::ReadFailure::ReadFailed:
        case vantorel_core::ReadFailure::OpenFailed: return Error{"mcp.json 읽기 실패"};
        default: return Error{"mcp.json 읽기 실패: " + file.error->message()};
    }
}

// A project without the file simply has no servers, which is a success with an empty list; read
// and parse errors are passed on.
Result<std::vector<McpServerConfig>> mcp_load_config(const std::filesystem::path& project_root) {
    auto text = mcp_read_config_text(project_root);
    if (!text) return text.error();
    if (!*text) return std::vector<McpServerConfig>{};
    return mcp_parse_config(**text);
}

// Valid JSON without an "mcpServers" object gives an empty list, not an error. A single server
// without a string "command" fails the whole parse, so the servers read before it are not returned
// either.
Result<std::vector<McpServerConfig>> mcp_parse_config(std::string_view text, McpConfigProblem* problem) {
    std::optional<Json> parsed = vantorel_core::parse_outside_json(text);
    if (!parsed) {
        if (problem != nullptr) *problem = {McpConfigProblem::Kind::NotJson, {}};
        return Error{"mcp.json 파싱 실패"};
    }
    const Json& value = *parsed;
    std::vector<McpServerConfig> configs;
    if (!value.is_object()) return configs;
    auto servers = value.find("mcpServers");
    if (servers == value.end() || !servers->is_object()) return configs;
    for (auto it = servers->begin(); it != servers->end(); ++it) {
        const Json& server = it.value();
        // The end() used for a server that is no object is only a placeholder: the condition below
        // tests is_object() first and so never dereferences it.
        auto command = server.is_object() ? server.find("command") : server.end();
        if (!server.is_object() || command == server.end() || !command->is_string()) {
            if (problem != nullptr) *problem = {McpConfigProblem::Kind::ServerWithoutCommand, it.key()};
            return Error{fmt::format("MCP 서버 '{}': command 필수", it.key())};
        }
        McpServerConfig config;
        config.name = it.key();
        config.command = command->get<std::string>();
        // Arguments and environment values that are not strings are dropped, not converted: ["-p",
        // 8080] passes on only "-p".
        if (auto args = server.find("args"); args != server.end() && args->is_array())
            for (const Json& arg : *args)
                if (arg.is_string()) config.args.push_back(arg.get<std::string>());
        if (auto env = server.find("env"); env != server.end() && env->is_object())
            for (auto e = env->begin(); e != env->end(); ++e)
                if (e.value().is_string()) config.env[e.key()] = e.value().get<std::string>();
        configs.push_back(std::move(config));
    }
    // Fixes the order in which servers start and their tools are listed, whatever order the JSON
    // object iterates in. Names compare by character code, so "B" comes before "a".
    std::stable_sort(configs.begin(), configs.end(),
                     [](const McpServerConfig& a, const McpServerConfig& b) { return a.name < b.name; });
    return configs;
}

// Starts the process and its reader thread but exchanges no message: the caller must send
// "initialize" before anything else.
Result<std::unique_ptr<McpTransport>> mcp_spawn_server(const McpServerConfig& config, const McpLimits& limits) {
    using platform::process::Stdio;
    platform::process::Command command(config.command);
    command.args(config.args);
    for (const auto& [name, value] : config.env) command.env(name, value);
    if (!config.working_dir.empty()) command.working_dir(config.working_dir);
    // Standard error is discarded, since nothing here would read a pipe for it and a full pipe
    // would block the server.
    command.standard_input(Stdio::Pipe).standard_output(Stdio::Pipe).standard_error(Stdio::Null);
    auto child = command.spawn();
    if (!child) return Error{fmt::format("MCP 서버 '{}' 실행 실패", config.name)};
    auto stdin_pipe = child->take_stdin();
    auto stdout_pipe = child->take_stdout();
    // Shared because the reader thread's kill callback holds the process too and, being detached,
    // that thread may outlast the client.
    auto process = std::make_shared<platform::process::Child>(std::move(*child));
    // A server that ends is collected at once; its entry stays in its set, and its requests fail.
    process->collect_when_ended();
    auto queue = std::make_shared<MessageQueue>(config.name);
    // A server that floods is stopped by the reader at once, whether a request waits or not.
    std::thread(read_mcp_stdout_lines, std::move(*stdout_pipe), queue, limits.max_line_bytes,
                [process] { process->kill_tree(); })
        .detach();
    // The reader thread received its own copies of both shared pointers above, so moving these
    // takes nothing away from it.
    return std::unique_ptr<McpTransport>(
        std::make_unique<McpClient>(std::move(process), std::move(*stdin_pipe), std::move(queue), limits));
}

Json mcp_request_json(std::uint64_t id, std::string_view method, const Json& params) {
    Json out = Json::object();
    out["jsonrpc"] = "2.0";
    out["id"] = id;
    out["method"] = method;
    out["params"] = params;
    return out;
}

// `tool` is the server's own name for the tool, without the prefix the set adds.
Json mcp_call_params(std::string_view tool, const Json& arguments) {
    Json out = Json::object();
    out["name"] = tool;
    out["arguments"] = arguments;
    return out;
}

// An item without a string name gives nothing, as it could not be called; a missing description is
// left at its default.
std::optional<ToolSpec> mcp_tool_spec(const Json& item) {
    if (!item.is_object()) return std::nullopt;
    auto name = item.find("name");
    if (name == item.end() || !name->is_string()) return std::nullopt;
    ToolSpec tool_spec;
    tool_spec.name = name->get<std::string>();
    if (auto description = item.find("description"); description != item.end() && description->is_string())
        tool_spec.description = description->get<std::string>();
    auto schema = item.find("inputSchema");
    // A tool that declares no schema is described as taking an object. A declared one is passed on
    // as it stands, without a check of its type.
    tool_spec.parameters = schema != item.end() ? *schema : Json::object({{"type", "object"}});
    return tool_spec;
}

// Unusable items are skipped one by one, so a malformed tool does not cost the server its others.
// An answer of another shape gives no tools.
std::vector<ToolSpec> mcp_tools_from_list(const Json& result) {
    std::vector<ToolSpec> tools;
    if (!result.is_object()) return tools;
    auto list = result.find("tools");
    if (list == result.end() || !list->is_array()) return tools;
    for (const Json& item : *list)
        if (auto tool_spec = mcp_tool_spec(item)) tools.push_back(std::move(*tool_spec));
    return tools;
}

// Joins the text items with line breaks and ignores the rest: the texts "a" and "b" with an image
// between them give "a\nb". A missing or non-boolean "isError" leaves the output's default.
ToolOutput mcp_result_text(const Json& answer) {
    if (!answer.is_object()) return ToolOutput::success("");
    ToolOutput out;
    if (auto flag = answer.find("isError"); flag != answer.end() && flag->is_boolean()) out.is_error = flag->get<bool>();
    auto content = answer.find("content");
    if (content != answer.end() && content->is_array()) {
        // A flag, not a test for empty output, so that an empty first text still gets its line
        // break: "" and "b" give "\nb".
        bool first = true;
        for (const Json& item : *content) {
            if (!item.is_object()) continue;
            auto text = item.find("text");
            if (text == item.end() || !text->is_string()) continue;
            if (!first) out.text += '\n';
            out.text += text->get_ref<const std::string&>();
            first = false;
        }
    }
    return out;
}

// Each entry is placed on the heap with its mutex and flood flag, so these keep their address
// while the vector grows.
McpServerSet::McpServerSet(std::vector<McpServerEntry> entries) {
    for (auto& entry : entries) {
        auto guarded = std::make_unique<Guarded>();
        guarded->entry = std::move(entry);
        entries_.push_back(std::move(guarded));
    }
}

// Prefixes each tool with its server, so "read" of the server "fs" becomes "fs__read" and equal
// tool names on two servers stay apart. Reads without the mutexes, because calls do not change an
// entry's name or tools.
std::vector<ToolSpec> McpServerSet::list_tools() {
    std::vector<ToolSpec> specs;
    for (auto& guarded : entries_) {
        for (const ToolSpec& tool : guarded->entry.tools)
            specs.push_back({guarded->entry.name + "__" + tool.name, tool.description, tool.parameters});
    }
    return specs;
}

// Without a stop, the wait for a server busy with another call has no limit; the request's own
// time-out starts only after it.
ToolOutput McpServerSet::call_tool(std::string_view name, const Json& arguments) { return call_tool(name, arguments, {}); }

ToolOutput McpServerSet::call_tool(std::string_view name, const Json& arguments, const std::function<bool()>& stop) {
    // Cuts at the first "__", so a tool's own name may contain more of them: "fs__read__all" asks
    // the server "fs" for "read__all".
    const std::size_t split = name.find("__");
    if (split == std::string_view::npos)
        return ToolOutput::failure(fmt::format("MCP 툴 이름 형식 오류(서버 prefix 없음): {}", name));
    const std::string_view server = name.substr(0, split);
    const std::string_view tool = name.substr(split + 2);
    for (auto& guarded : entries_) {
        if (guarded->entry.name != server) continue;
        // Another turn's call to this server may run for long: the wait for it ends with this turn's stop.
        if (vantorel_core::lock_in_slices(guarded->mutex, {vantorel_core::WaitClock::time_point::max(), stop}) !=
            vantorel_core::WaitEnd::Ready)
            return ToolOutput::failure(std::string(kStoppedCallText));
        // Ready means the mutex is already held, so the guard adopts it, only to release it on
        // every return below. Locking again here would make the thread wait for itself.
        std::unique_lock lock(guarded->mutex, std::adopt_lock);
        auto answer = guarded->entry.client->request("tools/call", mcp_call_params(tool, arguments), stop);
        // A stop gets the same text whether it came during the wait for the mutex or during the
        // request.
        if (!answer && answer.error().message == kMcpStoppedText) return ToolOutput::failure(std::string(kStoppedCallText));
        if (!answer) return ToolOutput::failure(fmt::format("MCP 호출 실패: {}", answer.error().message));
        return mcp_result_text(*answer);
    }
    return ToolOutput::failure(fmt::format("MCP 서버 없음: {}", server));
}

// Names each flooded server once over the life of the set.
std::vector<std::string> McpServerSet::take_flood_stops() {
    std::vector<std::string> names;
    for (auto& guarded : entries_) {
        // The order of the tests matters: the flag may be set only once a flood has happened, or
        // an earlier call would use up the report. exchange() returns the old value, so of two
        // threads asking at once only one gets the name.
        if (guarded->entry.client->flooded() && !guarded->flood_told.exchange(true))
            names.push_back(guarded->entry.name);
    }
    return names;
}

// Ties one turn's stop to the shared set. The set is held by reference and must outlive this
// object.
McpTurnTools::McpTurnTools(McpServerSet& servers, std::function<bool()> stop)
    : servers_(servers), stop_(std::move(stop)) {}

std::vector<ToolSpec> McpTurnTools::list_tools() { return servers_.list_tools(); }

ToolOutput McpTurnTools::call_tool(std::string_view name, const Json& arguments) {
    return servers_.call_tool(name, arguments, stop_);
}

// Starts the servers one after another. With a, b and c where b fails, the set holds a and c, and
// `failed` names b. If a stop arrives during c instead, a stays usable, `stopped` is set and c is
// not listed as failed. The returned set is never null, though it may be empty.
McpStartup mcp_start_servers(const std::vector<McpServerConfig>& configs, const McpLimits& limits,
                             const std::function<bool()>& stop) {
    McpStartup startup;
    std::vector<McpServerEntry> entries;
    for (const McpServerConfig& config : configs) {
        if (stop && stop()) {
            startup.stopped = true;
            break;
        }
        // A lambda lets each step leave early with its error; the client is then destroyed on the
        // way out, which ends the server's process.
        auto started = [&]() -> Result<McpServerEntry> {
            auto client = mcp_spawn_server(config, limits);
            if (!client) return client.error();
            // MCP fixes the order of what follows: the answer to "initialize" comes first, then
            // the "initialized" notification, then ordinary requests such as "tools/list". In both
            // requests a stop's error keeps its text for the comparison below, while other errors
            // are replaced by the name of the step.
            Json params = Json::object();
            params["protocolVersion"] = "2024-11-05";
            params["capabilities"] = Json::object();
            params["clientInfo"] = Json::object({{"name", "vantorel"}, {"version", "0.1.0"}});
            if (auto initialized = (*client)->request("initialize", params, stop); !initialized)
                return initialized.error().message == kMcpStoppedText ? initialized.error() : Error{"MCP initialize 실패"};
            (void)(*client)->notify("notifications/initialized", Json::object());
            auto listed = (*client)->request("tools/list", Json::object(), stop);
            if (!listed)
                return listed.error().message == kMcpStoppedText ? listed.error() : Error{"MCP tools/list 실패"};
            return McpServerEntry{config.name, mcp_tools_from_list(*listed), std::move(*client)};
        }();
        // Tested before the general failure, so that a server interrupted by the stop is neither
        // logged nor listed as failed.
        if (!started && started.error().message == kMcpStoppedText) {
            startup.stopped = true;
            break;
        }
        if (!started) {
            vantorel_core::log::warn(log_target, "MCP '{}' 연결 실패(스킵): {}", config.name, started.error().message);
            startup.failed.push_back(config.name);
            continue;
        }
        entries.push_back(std::move(*started));
    }
    startup.servers = std::make_shared<McpServerSet>(std::move(entries));
    return startup;
}

}  // namespace agent
