#pragma once
// The nine code queries of the lsp tool: the operation names, the positions (1-based in, 0-based out)
// and the request each one sends. Each gives the server's raw result.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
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

// A character number of line `line` (both 0-based) in `text` converted between Unicode characters and
// UTF-16 code units; a number past the line's end keeps its distance past it.
std::uint32_t utf16_units_before(std::string_view text, std::uint32_t line, std::uint32_t characters);
std::uint32_t characters_before(std::string_view text, std::uint32_t line, std::uint32_t utf16_units);

// Runs the operation (the position arguments are ignored by the two that take none). `character` counts
// Unicode characters, and so do the positions of the result, whatever the server counts: for a server
// that counts UTF-16 code units both are converted with the texts of the files they are in.
QueryResult run_operation(LspClient& client, LspOperation operation, const std::filesystem::path& path,
                          std::uint32_t line, std::uint32_t character, std::string_view query);

}  // namespace lsp_client
