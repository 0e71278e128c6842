/*
 * Turns the JSON answer to an operation into plain text, with a layout chosen by the operation's
 * name. format_lsp_result makes that choice and hands the items to the location, symbol or hover
 * formatters, which share small lookups that yield null or nullopt for a field that is missing or
 * of the wrong type. A gap in the answer thus shortens the text or leaves a placeholder. Positions
 * arrive 0-based and are printed 1-based, and paths inside `root` are printed relative to it.
 */
#include "lsp_client/result_text.hpp"

#include <fmt/format.h>

#include <map>

#include "lsp_client/uri.hpp"
#include "vantorel_core/text/text.hpp"

namespace lsp_client {

namespace {

// The pointer leads into `value` and is good only as long as that lives unchanged.
const Json* member(const Json& value, const char* key) {
    if (!value.is_object()) return nullptr;
    auto it = value.find(key);
    return it == value.end() ? nullptr : &*it;
}

const std::string* string_member(const Json& value, const char* key) {
    const Json* found = member(value, key);
    return found != nullptr && found->is_string() ? found->get_ptr<const std::string*>() : nullptr;
}

// Accepts a signed number too, provided it is not negative. Negative numbers, fractions and other
// types give nullopt.
std::optional<std::uint64_t> integer(const Json* value) {
    if (value == nullptr) return std::nullopt;
    if (value->is_number_unsigned()) return value->get<std::uint64_t>();
    if (value->is_number_integer() && value->get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(value->get<std::int64_t>());
    return std::nullopt;
}

std::optional<std::string> start_position(const Json* range) {
    if (range == nullptr) return std::nullopt;
    const Json* start = member(*range, "start");
    if (start == nullptr || !start->is_object()) return std::nullopt;
    auto line = integer(member(*start, "line"));
    auto character = integer(member(*start, "character"));
    if (!line || !character) return std::nullopt;
    return fmt::format("{}:{}", *line + 1, *character + 1);
}

// Adds no line feed after the last line, and an empty list gives an empty string, which callers
// test to detect that nothing was found.
std::string join_lines(const std::vector<std::string>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) out += '\n';
        out += lines[i];
    }
    return out;
}

std::string trim_end(std::string text) { return std::string(vantorel_core::trim_end(text)); }

// Gives a line such as "run (function) src/a.cpp:5:1". Trimming removes the space left when the
// item has no location.
std::string symbol_line(const Json& item, std::string_view root) {
    const std::string* name = string_member(item, "name");
    return trim_end(fmt::format("{} ({}) {}", name ? *name : "?", symbol_kind_name(integer(member(item, "kind"))),
                                location_text(item, root, true)));
}

}  // namespace

// Kinds count from 1, so 12 reads index 11, "function". The bound of 26 must stay equal to the
// number of names; a missing or outside kind reads "symbol".
std::string symbol_kind_name(std::optional<std::uint64_t> kind) {
    static constexpr const char* names[] = {"file",     "module",   "namespace", "package",     "class",    "method",
                                            "property", "field",    "constructor", "enum",      "interface", "function",
                                            "variable", "constant", "string",    "number",      "boolean",  "array",
                                            "object",   "key",      "null",      "enum-member", "struct",   "event",
                                            "operator", "type-param"};
    if (!kind || *kind == 0 || *kind > 26) return "symbol";
    return names[*kind - 1];
}

std::string display_path(std::string_view uri, std::string_view root) {
    std::string path = uri.size() >= 7 && uri.substr(0, 7) == "file://" ? uri_to_path_text(uri) : std::string(uri);
    // The root is taken off only where a path component ends: "/w/proj-lib/lib.h" is not inside "/w/proj".
    const bool inside = !root.empty() && path.compare(0, root.size(), root) == 0 &&
                        (path.size() == root.size() || path[root.size()] == '/' || root.back() == '/');
    if (inside) {
        // Skips the separators after the root too, so the result never starts with a slash.
        std::size_t at = root.size();
        while (at < path.size() && path[at] == '/') ++at;
        return path.substr(at);
    }
    return path;
}

// Hover contents may be a string, an object with a "value" string, or an array of these, which is
// handled by recursion. Empty parts are dropped so that they leave no blank lines; other shapes
// give an empty string.
std::string hover_text(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_array()) {
        std::vector<std::string> parts;
        for (const Json& element : value) {
            std::string text = hover_text(element);
            if (!text.empty()) parts.push_back(std::move(text));
        }
        return join_lines(parts);
    }
    if (const std::string* text = string_member(value, "value")) return *text;
    return {};
}

// Serves several shapes of item: symbols, plain locations and links. The result is
// "path:line:character", or whichever half is known, or an empty string if neither is.
std::string location_text(const Json& item, std::string_view root, bool with_path) {
    const Json* range = nullptr;
    const Json* uri = nullptr;
    if (item.is_object()) {
        const Json* location = member(item, "location");
        const bool location_object = location != nullptr && location->is_object();
        // The order matters: a selection range marks the name itself, while "range" may span a
        // whole body, so the narrower one is tried first. The same holds for the two target
        // ranges.
        range = member(item, "selectionRange");
        if (range == nullptr && location_object) range = member(*location, "range");
        if (range == nullptr) range = member(item, "range");
        if (range == nullptr) range = member(item, "targetSelectionRange");
        if (range == nullptr) range = member(item, "targetRange");
        if (location_object && string_member(*location, "uri")) uri = member(*location, "uri");
        if (uri == nullptr && string_member(item, "uri")) uri = member(item, "uri");
        if (uri == nullptr && string_member(item, "targetUri")) uri = member(item, "targetUri");
    }
    auto position = start_position(range);
    std::string path = with_path && uri != nullptr ? display_path(uri->get_ref<const std::string&>(), root) : std::string();
    if (position && !path.empty()) return fmt::format("{}:{}", path, *position);
    if (position) return *position;
    return path;
}

// Lists a symbol before its children, each level two spaces deeper. A method at depth 1 with
// detail "int ()" reads "  run (method) int () 5:3". The path is left out, as the symbols belong
// to the one document asked about.
std::vector<std::string> format_document_symbols(const Json& symbol, std::string_view root, unsigned depth) {
    std::string indent(2 * depth, ' ');
    if (!symbol.is_object()) return {trim_end(indent + "? (symbol)")};
    const std::string* name = string_member(symbol, "name");
    const std::string* detail = string_member(symbol, "detail");
    std::vector<std::string> lines{trim_end(fmt::format("{}{} ({}){} {}", indent, name ? *name : "?",
                                                        symbol_kind_name(integer(member(symbol, "kind"))),
                                                        detail ? " " + *detail : std::string(),
                                                        location_text(symbol, root, false)))};
    if (const Json* children = member(symbol, "children"); children != nullptr && children->is_array())
        for (const Json& child : *children)
            for (auto& line : format_document_symbols(child, root, depth + 1)) lines.push_back(std::move(line));
    return lines;
}

// Groups positions by shown path, giving lines like "src/a.cpp: 5:1, 9:3". The map sorts the
// paths, while positions keep the order of the answer. Elements without a usable start are
// skipped.
std::string format_locations(const Json& result, std::string_view root) {
    std::map<std::string, std::vector<std::string>> by_path;
    if (result.is_array()) {
        for (const Json& element : result) {
            const Json* location = member(element, "location");
            const bool location_object = location != nullptr && location->is_object();
            std::string uri;
            if (location_object && string_member(*location, "uri")) uri = *string_member(*location, "uri");
            else if (const std::string* u = string_member(element, "uri")) uri = *u;
            const Json* range = location_object && member(*location, "range") ? member(*location, "range") : member(element, "range");
            auto position = start_position(range);
            if (!position) continue;
            by_path[display_path(uri, root)].push_back(*position);
        }
    }
    std::vector<std::string> lines;
    for (const auto& [path, positions] : by_path) {
        std::string joined;
        for (std::size_t i = 0; i < positions.size(); ++i) joined += (i ? ", " : "") + positions[i];
        lines.push_back(fmt::format("{}: {}", path, joined));
    }
    return join_lines(lines);
}

std::string format_lsp_result(std::string_view operation, const Json& result, std::string_view root) {
    // Null, scalars and an empty array count as no result; this check also makes taking result[0]
    // below valid.
    const bool usable = result.is_object() || (result.is_array() && !result.empty());
    if (!usable) return fmt::format("No results found for {}", operation);
    if (operation == "hover") {
        const Json& target = result.is_array() ? result[0] : result;
        // Without "contents", the whole target is tried as hover content.
        const Json* contents = member(target, "contents");
        std::string text(vantorel_core::trim(hover_text(contents ? *contents : target)));
        return text.empty() ? "No results found for hover" : text;
    }
    if (operation == "goToDefinition" || operation == "goToImplementation") {
        std::vector<std::string> lines;
        if (result.is_array())
            for (const Json& item : result)
                if (auto text = location_text(item, root, true); !text.empty()) lines.push_back(std::move(text));
        return join_lines(lines);
    }
    if (operation == "findReferences") {
        std::string text = format_locations(result, root);
        return text.empty() ? "No results found for findReferences" : text;
    }
    if (operation == "documentSymbol") {
        if (!result.is_array()) return "No results found for documentSymbol";
        std::vector<std::string> lines;
        for (const Json& item : result)
            for (auto& line : format_document_symbols(item, root, 0)) lines.push_back(std::move(line));
        return join_lines(lines);
    }
    const bool incoming = operation == "incomingCalls";
    const bool outgoing = operation == "outgoingCalls";
    if (operation == "workspaceSymbol" || operation == "prepareCallHierarchy" || incoming || outgoing) {
        if (!result.is_array()) return fmt::format("No results found for {}", operation);
        std::vector<std::string> lines;
        for (const Json& item : result) {
            // Call answers wrap the symbol: the caller is under "from", the callee under "to". If
            // the wrapper is absent, the item itself is printed.
            const Json* inner = incoming ? member(item, "from") : outgoing ? member(item, "to") : nullptr;
            lines.push_back(symbol_line(inner ? *inner : item, root));
        }
        return join_lines(lines);
    }
    // An operation with no layout of its own is given as compact JSON. The replace handler swaps
    // invalid UTF-8 for a replacement character, where the default one would throw.
    return result.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace lsp_client
