// The MCP server mode's reading of its input: each line through parse_mcp_line and mcp_handle_request
// over a fresh workspace store, saved to a temporary folder after every writing call, and each reply
// written out as its line, as the serve loop does.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "fuzz_input.hpp"
#include "vantorel_core/protocol/mcp_server.hpp"
#include "vantorel_core/store/json_file.hpp"
#include "base/utf8.hpp"
#include "vantorel_core/text/text.hpp"
#include "vantorel_core/planner/workspace_store.hpp"
#include "vantorel_core/planner/workspace_tools.hpp"

namespace {

std::filesystem::path store_path() {
    static const std::filesystem::path path = [] {
        char folder[] = "/tmp/vantorel-fuzz-mcp-XXXXXX";
        if (::mkdtemp(folder) == nullptr) std::abort();
        return std::filesystem::path(folder) / "workspace.json";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vantorel_fuzz::FuzzInput input(data, size);
    auto workspace = std::make_shared<vantorel_core::SharedWorkspace>();
    vantorel_core::WorkspaceToolSource tools(workspace);
    while (!input.empty()) {
        std::string line(input.take_line());
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!vantorel_core::is_valid_utf8(line)) continue;  // answered with a parse error; reading goes on
        auto message = vantorel_core::parse_mcp_line(line);
        if (!message) continue;
        auto reply = vantorel_core::mcp_handle_request(*message, tools, "vantorel", "0.0.0");
        if (vantorel_core::is_writing_call(*message)) {
            // A store the program wrote must read back as it was.
            if (vantorel_core::save_workspace_store(store_path(), workspace->store)) {
                auto reread = vantorel_core::load_workspace_store(store_path());
                if (!reread || !(*reread == workspace->store)) std::abort();
            }
        }
        // The reply line, its id written back as the request wrote it, is one JSON value again.
        if (reply && !vantorel_core::parse_outside_json(vantorel_core::mcp_reply_text(*reply, line))) std::abort();
    }
    return 0;
}
