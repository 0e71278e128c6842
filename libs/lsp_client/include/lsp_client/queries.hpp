#pragma once
// The nine code queries of the lsp tool: the operation names, the positions (1-based in, 0-based out)
// and the request each one sends. Each gives the server's raw result.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "lsp_client/client.hpp"

namespace lsp_client {

enum class LspOperation {
    GoToDefinition,
    FindReferences,
    Hover,
    DocumentSymbol,
    WorkspaceSymbol,
    GoToImplementation,
    PrepareCallHierarchy,
    IncomingCalls,
    OutgoingCalls,
};

std::optional<LspOperation> parse_operation(std::string_view text);
Json position_params(const std::filesystem::path& path, std::uint32_t line, std::uint32_t character);

using QueryResult = vantorel_core::Result<Json>;
QueryResult goto_definition(LspClient& client, const std::filesystem::path& path, std::uint32_t line, std::uint32_t character);
QueryResult find_references(LspClient& client, const std::filesystem::path& path, std::uint32_t line, std::uint32_t character);
QueryResult hover_request(LspClient& client, const std::filesystem::path& path, std::uint32_t line, std::uint32_t character);
QueryResult goto_implementation(LspClient& client, const std::filesystem::path& path, std::uint32_t line, std::uint32_t character);
QueryResult prepare_call_hierarchy(LspClient& client, const std::filesystem::path& path, std::uint32_t line, std::uint32_t character);
QueryResult incoming_calls(LspClient& client, const std::filesystem::path& path, std::uint32_t line, std::uint32_t character);
QueryResult outgoing_calls(LspClient& client, const std::filesystem::path& path, std::uint32_t line, std::uint32_t character);
QueryResult document_symbol(LspClient& client, const std::filesystem::path& path);
QueryResult workspace_symbol(LspClient& client, std::string_view query);

// Runs the operation (the position arguments are ignored by the two that take none).
QueryResult run_operation(LspClient& client, LspOperation operation, const std::filesystem::path& path,
                          std::uint32_t line, std::uint32_t character, std::string_view query);

}  // namespace lsp_client
