#pragma once
// The project's MCP servers (".vantorel/mcp.json"): each started as a child speaking JSON-RPC 2.0 in lines
// over its standard streams, handshaken, asked for its tools, and gathered into a set that is one more
// tool source of a turn. Tools are offered to the model as "<server>__<tool>".

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "vantorel_core/protocol/tool_source.hpp"

namespace agent {

using Json = vantorel_core::Json;

struct McpServerConfig {
    std::string name;
    std::string command;
    std::vector<std::string> args;
    std::map<std::string, std::string> env;  // ordered by key
    // The folder the server starts in; empty: the program's own working folder as it is at the start.
    std::filesystem::path working_dir;

    bool operator==(const McpServerConfig&) const = default;
};

// Why the project's mcp.json cannot be used, for the window to say in its own language.
struct McpConfigProblem {
    enum class Kind : std::uint8_t { Unreadable, NotJson, ServerWithoutCommand };
    Kind kind = Kind::Unreadable;
    std::string detail;  // Unreadable: the system's reason; ServerWithoutCommand: the server's name

    bool operator==(const McpConfigProblem&) const = default;
};

// The project's .vantorel/mcp.json, read beneath `project_root`. No file: an empty list. A link out of the
// project, anything but a regular file, or a file past kMcpConfigLimit is an error. The servers come sorted
// by name, byte-wise.
inline constexpr std::size_t kMcpConfigLimit = std::size_t{1} << 20;
vantorel_core::Result<std::vector<McpServerConfig>> mcp_load_config(const std::filesystem::path& project_root);
// A failure also says, through `problem` when given, why the file cannot be used.
vantorel_core::Result<std::vector<McpServerConfig>> mcp_parse_config(std::string_view text,
                                                                     McpConfigProblem* problem = nullptr);
// The file's text as mcp_load_config reads it; none when there is no file.
vantorel_core::Result<std::optional<std::string>> mcp_read_config_text(const std::filesystem::path& project_root,
                                                                       McpConfigProblem* problem = nullptr);

// How long a request waits for its answer, and the longest line a server may write.
struct McpLimits {
    std::chrono::milliseconds request_timeout{60'000};
    // The wait for the answer to "initialize", which includes the server's start-up; none: request_timeout.
    std::optional<std::chrono::milliseconds> initialize_timeout;
    std::size_t max_line_bytes = 64 * 1024 * 1024;
};

// How long an ended server (and what it started) has after SIGTERM before it is killed.
inline constexpr std::chrono::milliseconds kMcpEndGrace{2'000};

// The error text of a request given up because `stop` said so.
inline constexpr std::string_view kMcpStoppedText = "MCP 요청 취소됨 (중단)";

// The operations a started server is used through.
class McpTransport {
public:
    virtual ~McpTransport() = default;
    // Waits for the answer; `stop` is asked at least every 100 ms, and once it says so the request is
    // cancelled with "notifications/cancelled" and fails with kMcpStoppedText.
    virtual vantorel_core::Result<Json> request(std::string_view method, const Json& params,
                                                const std::function<bool()>& stop) = 0;
    vantorel_core::Result<Json> request(std::string_view method, const Json& params) {
        return request(method, params, {});
    }
    virtual vantorel_core::Status notify(std::string_view method, const Json& params) = 0;
    // Whether the server was stopped because it wrote more messages than any server has to say.
    virtual bool flooded() = 0;
};

// Starts the server (argv, never a shell; the program's own working folder; the inherited environment
// plus `env`; standard error to the null device; a process group of its own) with its reader thread.
// Dropping the transport closes the server's input and ends its process tree, killing what is left of
// it after kMcpEndGrace. Every write to its input waits only until the request's deadline or stop.
vantorel_core::Result<std::unique_ptr<McpTransport>> mcp_spawn_server(const McpServerConfig& config,
                                                                      const McpLimits& limits = {});

Json mcp_request_json(std::uint64_t id, std::string_view method, const Json& params);
Json mcp_call_params(std::string_view tool, const Json& arguments);
// A tool from one item of a "tools/list" answer, or nothing without a text "name".
std::optional<vantorel_core::ToolSpec> mcp_tool_spec(const Json& item);
std::vector<vantorel_core::ToolSpec> mcp_tools_from_list(const Json& result);
// The text items of a "tools/call" answer's content, joined by line feeds, and its "isError".
vantorel_core::ToolOutput mcp_result_text(const Json& answer);

struct McpServerEntry {
    std::string name;
    std::vector<vantorel_core::ToolSpec> tools;  // unprefixed, as the server listed them
    std::unique_ptr<McpTransport> client;
};

// The servers that came up, in configuration order, each used by one caller at a time.
class McpServerSet final : public vantorel_core::ToolSource {
public:
    explicit McpServerSet(std::vector<McpServerEntry> entries);

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    std::vector<vantorel_core::ToolSpec> list_tools() override;
    vantorel_core::ToolOutput call_tool(std::string_view name, const Json& arguments) override;
    // The call given up once `stop` says so (the result is then kStoppedCallText).
    vantorel_core::ToolOutput call_tool(std::string_view name, const Json& arguments,
                                        const std::function<bool()>& stop);
    // The names of the servers stopped for flooding since the last time this was asked.
    std::vector<std::string> take_flood_stops();

private:
    // One caller at a time talks to a server; its name and tools never change once it is in the set, so
    // they are read without the lock. A caller waits for the lock through the stoppable lock wait.
    struct Guarded {
        std::timed_mutex mutex;
        McpServerEntry entry;
        std::atomic<bool> flood_told{false};
    };
    std::vector<std::unique_ptr<Guarded>> entries_;
};

// The set as one turn uses it: every call gives up its wait once the turn is stopped.
class McpTurnTools final : public vantorel_core::ToolSource {
public:
    McpTurnTools(McpServerSet& servers, std::function<bool()> stop);
    std::vector<vantorel_core::ToolSpec> list_tools() override;
    vantorel_core::ToolOutput call_tool(std::string_view name, const Json& arguments) override;

private:
    McpServerSet& servers_;
    std::function<bool()> stop_;
};

// What starting the configured servers gave: the set of those that came up, the names of those that did
// not, and whether a stop ended the start-up (the set then holds only the servers started before it).
struct McpStartup {
    std::shared_ptr<McpServerSet> servers;
    std::vector<std::string> failed;
    bool stopped = false;
};

// Starts every configured server in order, skipping (with a warning) those that fail; never fails. Each
// server's handshake waits only until `stop` says so: the servers not yet started are then not tried.
McpStartup mcp_start_servers(const std::vector<McpServerConfig>& configs, const McpLimits& limits = {},
                             const std::function<bool()>& stop = {});

}  // namespace agent
