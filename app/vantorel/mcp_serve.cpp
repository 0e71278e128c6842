#include "mcp_serve.hpp"

#include <fmt/format.h>

#include <iostream>
#include <memory>
#include <string>

#include "platform/process/pipe.hpp"
#include "vantorel_core/store/file_lock.hpp"
#include "vantorel_core/protocol/mcp_server.hpp"
#include "vantorel_core/protocol/program_version.hpp"
#include "base/utf8.hpp"
#include "vantorel_core/planner/workspace_tools.hpp"
#include "vantorel_core/planner/workspace_write.hpp"
#include "vantorel_core/text/text.hpp"

namespace vantorel {

namespace {

constexpr const char* server_name = "vantorel";

// The longest request line read, its line feed included. A real request is a few KiB (a card's title, an
// event); the bound keeps a client's line without end from filling memory. A longer line is skipped to its
// line feed and answered with an error, and the lines after it are served.
constexpr std::size_t kMaxRequestLineBytes = std::size_t{16} << 20;

void write_reply(std::ostream& out, const vantorel_core::Json& reply, std::string_view request_line = {}) {
    out << vantorel_core::mcp_reply_text(reply, request_line) << '\n';
    out.flush();
    out.clear();  // a failed write is ignored; reading goes on
}

// A line too long to be read: JSON-RPC's parse error, with no id to echo (none was read).
void reply_too_long(std::ostream& out) {
    write_reply(out, vantorel_core::mcp_error_reply(
                         nullptr, vantorel_core::jsonrpc_parse_error,
                         fmt::format("parse error: the line is longer than {} bytes", kMaxRequestLineBytes)));
}

// A writing call whose store could not be saved is answered as a tool failure, and the change it made in
// memory is undone, so the client is never told of a change that was lost.
void report_save_failure(vantorel_core::Json& reply, const std::string& cause) {
    auto result = reply.find("result");
    if (result == reply.end() || !result->is_object()) return;
    (*result)["content"] = vantorel_core::Json::array(
        {vantorel_core::Json::object({{"type", "text"}, {"text", fmt::format("워크스페이스 저장 실패: {}", cause)}})});
    (*result)["isError"] = true;
}

}  // namespace

int serve_mcp(std::unique_ptr<platform::process::ByteReader> in, std::ostream& out) {
    using vantorel_core::Json;
    const auto workspace_path = vantorel_core::workspace_json_path();
    const auto lock_path = vantorel_core::workspace_lock_path(workspace_path);
    auto workspace = std::make_shared<vantorel_core::SharedWorkspace>();
    workspace->store = vantorel_core::load_workspace_store(workspace_path).value_or(vantorel_core::WorkspaceStore{});
    vantorel_core::WorkspaceToolSource tools(workspace);

    platform::process::BufferedReader reader(std::move(in));
    std::string line;
    for (;;) {
        line.clear();
        auto read = reader.read_line_within(line, kMaxRequestLineBytes);
        // The end of the input, or a read error: the client is gone.
        if (!read || read->length == 0) break;
        if (read->too_long) {
            reply_too_long(out);
            continue;
        }
        if (!line.empty() && line.back() == '\n') line.pop_back();
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A line that is not UTF-8, or not one JSON value, gets no answer (it names no request to answer);
        // the lines after it are served.
        if (!vantorel_core::is_valid_utf8(line)) continue;
        if (vantorel_core::trim(line).empty()) continue;
        std::optional<Json> message = vantorel_core::parse_mcp_line(line);
        if (!message) continue;

        std::optional<Json> reply;
        auto handle = [&] {
            reply = vantorel_core::mcp_handle_request(*message, tools, server_name, vantorel_core::program_version);
        };
        auto replace_store = [&](vantorel_core::WorkspaceStore store) {
            std::lock_guard guard(workspace->mutex);
            workspace->store = std::move(store);
        };
        auto current_store = [&] {
            std::lock_guard guard(workspace->mutex);
            return workspace->store;
        };
        if (vantorel_core::is_writing_call(*message)) {
            // The call is carried out on the file as it is under the lock, never on the copy last read.
            const vantorel_core::WorkspaceStore before = current_store();
            vantorel_core::FileLock lock = vantorel_core::acquire_file_lock(lock_path);
            vantorel_core::Result<vantorel_core::WorkspaceStore> written = vantorel_core::change_workspace_file(
                workspace_path, lock, before, [&](vantorel_core::WorkspaceStore& store) {
                    replace_store(std::move(store));
                    handle();
                    store = current_store();
                });
            if (written) {
                replace_store(std::move(*written));
            } else {
                // Nothing reached the file (no lock, or the write failed): without the lock the call runs on a
                // copy only to be answered, and the copy is put back either way.
                if (!reply) handle();
                replace_store(before);
                if (reply) report_save_failure(*reply, written.error().message);
            }
        } else {
            // Listings show the file as it is now, read without the lock as every reader does.
            if (vantorel_core::is_tool_call(*message)) {
                if (auto fresh = vantorel_core::load_workspace_store(workspace_path)) replace_store(std::move(*fresh));
            }
            handle();
        }
        if (reply) write_reply(out, *reply, line);
    }
    return 0;
}

int run_mcp_serve() {
    std::ios::sync_with_stdio(false);
    return serve_mcp(std::make_unique<platform::process::ReadPipe>(platform::process::FileDescriptor(0)), std::cout);
}

}  // namespace vantorel
