/*
 * Sends language-server queries and translates positions both ways. Callers give 1-based lines and
 * characters, which position_params makes 0-based; a query takes one request, except incoming and
 * outgoing calls, which take two. run_operation wraps this: unless the server counts in UTF-32, it
 * rewrites the character as UTF-16 units, sends the query, then walks the JSON answer and turns
 * units back into characters. Both conversions need the text of the line concerned, which
 * LineTexts finds and keeps for the length of one operation.
 */
#include "lsp_client/queries.hpp"

#include "lsp_client/uri.hpp"

#include <map>

#include "base/utf8.hpp"
#include "vantorel_core/store/whole_file.hpp"

namespace lsp_client {

namespace {

// Two round trips: the position is first resolved to call hierarchy items, then `second_method` is
// asked about the first of them; further items are ignored. A failed first request is returned as
// it is, and an answer that is not an array, null included, becomes an error.
QueryResult call_hierarchy(LspClient& client, const std::filesystem::path& path, std::uint32_t line,
                           std::uint32_t character, std::string_view second_method) {
    auto prepared = client.request("textDocument/prepareCallHierarchy", position_params(path, line, character));
    if (!prepared) return prepared;
    if (!prepared->is_array()) return vantorel_core::Error{"call hierarchy 항목 없음"};
    if (prepared->empty()) return vantorel_core::Error{"call hierarchy 비어있음"};
    // The item goes back just as the server sent it. Its ranges are still in the server's own
    // units here, because run_operation converts only the final answer.
    return client.request(second_method, Json::object({{"item", (*prepared)[0]}}));
}

// The bytes of line `line` (0-based) of `text`, without its line feed; empty past the last line.
std::string_view line_of(std::string_view text, std::uint32_t line) {
    std::size_t start = 0;
    for (std::uint32_t i = 0; i < line; ++i) {
        const std::size_t feed = text.find('\n', start);
        if (feed == std::string_view::npos) return {};
        start = feed + 1;
    }
    const std::size_t feed = text.find('\n', start);
    return text.substr(start, feed == std::string_view::npos ? std::string_view::npos : feed - start);
}

// The texts of the files a result's positions are in, each read once: the announced documents first,
// then the files as they are on disk.
class LineTexts {
  public:
    // Holds a reference, so the client must outlive this object.
    explicit LineTexts(const LspClient& client) : client_(client) {}
    const std::string* text(const std::string& uri) {
        // An announced document is preferred to the disk because its text may differ from the
        // saved file, and positions have to be counted in the text the server was given.
        if (const std::string* announced = client_.document_text(uri)) return announced;
        // An entry is made even when the read fails; it then stays empty, so the file is not tried
        // again and later calls also get null. Map entries do not move, so a pointer returned
        // earlier stays valid while other files are added.
        auto [found, added] = read_.try_emplace(uri);
        if (added) {
            vantorel_core::WholeFile file = vantorel_core::read_file_text(uri_to_path_text(uri));
            if (file.ok()) found->second = std::move(file.contents);
            else found->second.reset();
        }
        return found->second ? &*found->second : nullptr;
    }

  private:
    const LspClient& client_;
    std::map<std::string, std::optional<std::string>> read_;
};

// Rewrites "character" in place and leaves "line" alone, since lines count the same in both
// encodings. Without a text, or with a field that is missing or not an unsigned number, the
// position keeps the server's value.
void position_to_characters(Json& position, const std::string* text) {
    if (!position.is_object() || text == nullptr) return;
    auto line = position.find("line");
    auto character = position.find("character");
    if (line == position.end() || character == position.end() || !line->is_number_unsigned() ||
        !character->is_number_unsigned())
        return;
    *character = characters_before(*text, line->get<std::uint32_t>(), character->get<std::uint32_t>());
}

void range_to_characters(Json& range, const std::string* text) {
    if (!range.is_object()) return;
    for (const char* end : {"start", "end"})
        if (auto position = range.find(end); position != range.end()) position_to_characters(*position, text);
}

// Every range of a result (locations, links, symbols, call hierarchy items, a hover) in the document its
// object names by "uri" or "targetUri", or else in the one its enclosing object names.
void result_to_characters(Json& value, const std::string& uri, LineTexts& texts) {
    if (value.is_array()) {
        for (Json& item : value) result_to_characters(item, uri, texts);
        return;
    }
    if (!value.is_object()) return;
    // The document name is settled before the members are walked, so a range is matched to the
    // right text wherever it stands in the object. "targetUri" is looked at last and wins if both
    // are present.
    std::string own_uri = uri;
    for (const char* key : {"uri", "targetUri"})
        if (auto named = value.find(key); named != value.end() && named->is_string()) own_uri = named->get<std::string>();
    for (auto item = value.begin(); item != value.end(); ++item) {
        // "originSelectionRange" lies in the document the link starts from, not in the one it
        // points to, so it is converted with the enclosing `uri` instead of `own_uri`.
        const std::string& key = item.key();
        if (key == "range" || key == "selectionRange" || key == "targetRange" || key == "targetSelectionRange")
            range_to_characters(*item, texts.text(own_uri));
        else if (key == "originSelectionRange")
            range_to_characters(*item, texts.text(uri));
        else
            result_to_characters(*item, own_uri, texts);
    }
}

}  // namespace

// Counts UTF-16 units for the first `characters` code points of a line. With "a", an emoji and "b"
// on the line, 2 characters give 1 + 2 = 3 units.
std::uint32_t utf16_units_before(std::string_view text, std::uint32_t line, std::uint32_t characters) {
    const std::string_view bytes = line_of(text, line);
    std::uint32_t units = 0;
    std::size_t at = 0;
    for (; characters > 0 && at < bytes.size(); --characters) {
        const std::size_t length = vantorel_core::utf8_sequence_length(bytes, at);
        // A four-byte sequence is a character outside the basic plane: two UTF-16 units.
        units += length == 4 ? 2 : 1;
        // A length of 0 is stepped over as one byte; otherwise the loop would keep counting the
        // same place.
        at += length == 0 ? 1 : length;
    }
    // What is left over past the end of the line counts one to one: 5 characters on that
    // three-character line give 4 + 2 = 6. An empty or unknown line therefore returns the input
    // unchanged.
    return units + characters;
}

// The way back from utf16_units_before: on the same line, 3 units are used up by "a" (1) and the
// emoji (2), which gives 2 characters.
std::uint32_t characters_before(std::string_view text, std::uint32_t line, std::uint32_t utf16_units) {
    const std::string_view bytes = line_of(text, line);
    std::uint32_t characters = 0;
    std::size_t at = 0;
    while (utf16_units > 0 && at < bytes.size()) {
        const std::size_t length = vantorel_core::utf8_sequence_length(bytes, at);
        const std::uint32_t units = length == 4 ? 2 : 1;
        // A position inside a surrogate pair stands for the character it is part of.
        utf16_units -= std::min(units, utf16_units);
        ++characters;
        at += length == 0 ? 1 : length;
    }
    // Units beyond the end of the line are added unchanged, matching the other direction.
    return characters + utf16_units;
}

// The match is exact and case-sensitive; other text gives nullopt.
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
    // Asks for the declaration to be listed along with the uses.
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

namespace {

QueryResult run_on_server(LspClient& client, LspOperation operation, const std::filesystem::path& path,
                          std::uint32_t line, std::uint32_t character, std::string_view query) {
    // Document symbols ignore the position, and a workspace search uses only `query`. The return
    // after the switch takes values that no case names.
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

}  // namespace

QueryResult run_operation(LspClient& client, LspOperation operation, const std::filesystem::path& path,
                          std::uint32_t line, std::uint32_t character, std::string_view query) {
    // A server counting in UTF-32 already uses code points, so neither direction needs converting.
    if (client.position_encoding() == PositionEncoding::Utf32)
        return run_on_server(client, operation, path, line, character, query);
    // Also the document assumed for ranges in the answer whose objects name none, as in a hover.
    const std::string uri = path_to_uri(path);
    LineTexts texts(client);
    // Line and character are 1-based here; an unknown text leaves the character as it is.
    if (const std::string* text = texts.text(uri); text != nullptr && line > 0 && character > 0)
        character = utf16_units_before(*text, line - 1, character - 1) + 1;
    // If "b" follows "a" and an emoji, it is character 3 for the caller and 4 after the conversion
    // above, which position_params sends as 3.
    QueryResult result = run_on_server(client, operation, path, line, character, query);
    if (result) result_to_characters(*result, uri, texts);
    return result;
}

}  // namespace lsp_client
