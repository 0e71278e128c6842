#pragma once
// The built-in tool source of one agent turn: lists the catalog and runs one call by name under the
// project root. Every failure is a ToolOutput with is_error set; nothing is raised.

#include <any>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "agent/tools/tools.hpp"

namespace agent {

class BuiltinTools : public ToolSource {
public:
    // `stop` tells whether the turn was stopped; a long-running tool asks it while it works.
    explicit BuiltinTools(std::filesystem::path root, std::function<bool()> stop = {})
        : root_(std::move(root)), stop_(std::move(stop)) {}

    const std::filesystem::path& root() const { return root_; }
    const std::function<bool()>& stop_check() const { return stop_; }

    // The language-server clients started during this turn, keyed by server name; dropped with the
    // turn. Held type-erased so this header stays light; only the language-server tool touches it.
    std::mutex& lsp_clients_mutex() { return lsp_mutex_; }
    std::map<std::string, std::any>& lsp_clients() { return lsp_clients_; }

    std::vector<ToolSpec> list_tools() override;
    ToolOutput call_tool(std::string_view name, const Json& arguments) override;

private:
    std::filesystem::path root_;
    std::function<bool()> stop_;
    std::mutex lsp_mutex_;
    std::map<std::string, std::any> lsp_clients_;
};

// The result of a call that was waiting on the outside (a peer, a server, a program) when the turn was
// stopped: the wait was given up.
inline constexpr std::string_view kStoppedCallText = "⏹ 중단됨 — 사용자가 멈춰 호출을 취소했습니다.";

// Runs one built-in call: unknown_tool_result for a name outside the catalog.
ToolOutput execute_tool(BuiltinTools& tools, std::string_view name, const Json& arguments);

// The answer to a call of a tool nobody offers: "알 수 없는 툴: <name>".
ToolOutput unknown_tool_result(std::string_view name);

}  // namespace agent
