#include "lsp_client/queries.hpp"

#include "lsp_client/uri.hpp"

namespace lsp_client {

namespace {

QueryResult call_hierarchy(LspClient& client, const std::filesystem::path& path, std::uint32_t line,
                           std::uint32_t character, std::string_view second_method) {
    auto prepared = client.request("textDocument/prepareCallHierarchy", position_params(path, line, character));
    if (!prepared) return prepared;
    if (!prepared->is_array()) return vantorel_core::Error{"call hierarchy 항목 없음"};
    if (prepared->empty()) return vantorel_core::Error{"call hierarchy 비어있음"};
    return client.request(second_method, Json::object({{"item", (*prepared)[0]}}));
}

}  // namespace

std::optional<LspOperation> parse_operation(std::string_view text) {
    static constexpr std::pair<std::string_view, LspOperation> names[] = {
        {"goToDefinition", LspOperation::GoToDefinition},
        {"findReferences", LspOperation::FindReferences},
        {"hover", LspOperation::Hover},
        {"documentSymbol", LspOperation::DocumentSymbol},
        {"workspaceSymbol", LspOperation::WorkspaceSymbol},
        {"goToImplementation", LspOperation::GoToImplementation},
        {"prepareCallHierarchy", LspOperation::PrepareCallHierarchy},
        {"incomingCalls", LspOperation::IncomingCalls},
        {"outgoingCalls", LspOperation::OutgoingCalls},
    };
    for (const auto& [name, operation] : names)
        if (name == text) return operation;
    return std::nullopt;
}

Json position_params(const std::filesystem::path& path, std::uint32_t line, std::uint32_t character) {
    Json position = Json::object();
    position["line"] = line > 0 ? line - 1 : 0;
    position["character"] = character > 0 ? character - 1 : 0;
    Json params = Json::object();
    params["textDocument"] = Json::object({{"uri", path_to_uri(path)}});
    params["position"] = position;
    return params;
}

QueryResult goto_definition(LspClient& client, const std::filesystem::path& path, std::uint32_t line, std::uint32_t character) {
    return client.request("textDocument/definition", position_params(path, line, character));
}

QueryResult find_references(LspClient& client, const std::filesystem::path& path, std::uint32_t line, std::uint32_t character) {
    Json params = position_params(path, line, character);
    params["context"] = Json::object({{"includeDeclaration", true}});
    return client.request("textDocument/references", params);
}

QueryResult hover_request(LspClient& client, const std::filesystem::path& path, std::uint32_t line, std::uint32_t character) {
    return client.request("textDocument/hover", position_params(path, line, character));
}

QueryResult goto_implementation(LspClient& client, const std::filesystem::path& path, std::uint32_t line, std::uint32_t character) {
    return client.request("textDocument/implementation", position_params(path, line, character));
}

QueryResult prepare_call_hierarchy(LspClient& client, const std::filesystem::path& path, std::uint32_t line, std::uint32_t character) {
    return client.request("textDocument/prepareCallHierarchy", position_params(path, line, character));
}

QueryResult incoming_calls(LspClient& client, const std::filesystem::path& path, std::uint32_t line, std::uint32_t character) {
    return call_hierarchy(client, path, line, character, "callHierarchy/incomingCalls");
}

QueryResult outgoing_calls(LspClient& client, const std::filesystem::path& path, std::uint32_t line, std::uint32_t character) {
    return call_hierarchy(client, path, line, character, "callHierarchy/outgoingCalls");
}

QueryResult document_symbol(LspClient& client, const std::filesystem::path& path) {
    return client.request("textDocument/documentSymbol", Json::object({{"textDocument", Json::object({{"uri", path_to_uri(path)}})}}));
}

QueryResult workspace_symbol(LspClient& client, std::string_view query) {
    return client.request("workspace/symbol", Json::object({{"query", query}}));
}

QueryResult run_operation(LspClient& client, LspOperation operation, const std::filesystem::path& path,
                          std::uint32_t line, std::uint32_t character, std::string_view query) {
    switch (operation) {
        case LspOperation::GoToDefinition: return goto_definition(client, path, line, character);
        case LspOperation::FindReferences: return find_references(client, path, line, character);
        case LspOperation::Hover: return hover_request(client, path, line, character);
        case LspOperation::DocumentSymbol: return document_symbol(client, path);
        case LspOperation::WorkspaceSymbol: return workspace_symbol(client, query);
        case LspOperation::GoToImplementation: return goto_implementation(client, path, line, character);
        case LspOperation::PrepareCallHierarchy: return prepare_call_hierarchy(client, path, line, character);
        case LspOperation::IncomingCalls: return incoming_calls(client, path, line, character);
        case LspOperation::OutgoingCalls: return outgoing_calls(client, path, line, character);
    }
    return vantorel_core::Error{"알 수 없는 LSP 연산"};
}

}  // namespace lsp_client
