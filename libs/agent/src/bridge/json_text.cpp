/*
 * Parses the agents' JSON lines and reads texts, previews and typed members out of them. The
 * lookups in json_access answer a missing or wrongly typed member with nothing instead of
 * throwing, and the helpers above them build on that. The or_json functions are made to be
 * chained: each passes an earlier find through and looks into the value only when there is none.
 */
#include "agent/bridge/json_text.hpp"

#include <nlohmann/json.hpp>

#include <limits>

#include "base/utf8.hpp"
#include "bridge/json_access.hpp"
#include "vantorel_core/text/text.hpp"

namespace agent {

namespace {

// Requires the text member to be a string too, which is what lets next_text_block dereference it
// without a check.
bool is_text_block(const Json& block) {
    const std::string* type = json_access::string_member(block, "type");
    if (type == nullptr)
        return false;
    if (*type != "text" && *type != "output_text" && *type != "input_text")
        return false;
    return json_access::string_member(block, "text") != nullptr;
}

}  // namespace

std::optional<Json> parse_json_line(std::string_view line) {
    // Declared outside the branch because line may become a view of it and is read until the end.
    std::string repaired;
    if (!vantorel_core::is_valid_utf8(line)) {
        repaired = vantorel_core::to_valid_utf8(line);
        line = repaired;
    }
    std::string_view text = vantorel_core::trim(line);
    if (text.empty())
        return std::nullopt;
    return vantorel_core::parse_outside_json(text);
}

// A string is shown without quotes, other values as compact JSON. The limit applies to the text
// before the ellipsis, so a shortened preview can be a few bytes longer than kJsonPreviewMaxBytes.
std::string json_value_preview(const Json& value) {
    std::string text = value.is_string() ? value.get<std::string>() : to_compact_json(value);
    if (text.size() <= kJsonPreviewMaxBytes)
        return text;
    std::string cut(vantorel_core::cut_to_bytes(text, kJsonPreviewMaxBytes));
    cut += "…";
    return cut;
}

// Leading slashes are removed, so "//a/b" gives "a/b"; a string of slashes alone gives an empty
// entry, while elements that are no strings are skipped.
std::vector<std::string> collect_json_strings(const Json& array) {
    std::vector<std::string> out;
    if (!array.is_array())
        return out;
    for (const Json& element : array) {
        if (!element.is_string())
            continue;
        const std::string& text = element.get_ref<const std::string&>();
        std::size_t first = text.find_first_not_of('/');
        out.push_back(first == std::string::npos ? std::string() : text.substr(first));
    }
    return out;
}

// Start with position 0 and pass the same variable again to go on: it ends up just past the block
// returned, or at the end of the array when no text block is left.
std::optional<std::string> next_text_block(const Json& blocks, std::size_t& position) {
    if (!blocks.is_array())
        return std::nullopt;
    while (position < blocks.size()) {
        const Json& block = blocks[position++];
        if (is_text_block(block))
            return *json_access::string_member(block, "text");
    }
    return std::nullopt;
}

// An earlier text wins even when it is empty, as only its presence is tested.
std::optional<std::string> or_json_message(std::optional<std::string> earlier, const Json& value) {
    if (earlier)
        return earlier;
    if (const std::string* message = json_access::string_member(value, "message"))
        return *message;
    return std::nullopt;
}

std::optional<std::string> or_json_error(std::optional<std::string> earlier, const Json& value) {
    if (earlier)
        return earlier;
    if (const Json* error = json_access::member(value, "error"))
        return json_value_preview(*error);
    return std::nullopt;
}

std::optional<std::string> or_json_subtype(std::optional<std::string> earlier, const Json& value) {
    if (earlier)
        return earlier;
    if (const std::string* subtype = json_access::string_member(value, "subtype"))
        return *subtype;
    return std::nullopt;
}

namespace json_access {

const Json* member(const Json& value, std::string_view key) {
    if (!value.is_object())
        return nullptr;
    auto found = value.find(key);
    return found == value.end() ? nullptr : &*found;
}

const Json* at_path(const Json& value, std::initializer_list<std::string_view> path) {
    const Json* current = &value;
    for (std::string_view key : path) {
        current = member(*current, key);
        if (current == nullptr)
            return nullptr;
    }
    return current;
}

// The pointer refers into value, so it must not outlive value or be used after that member is
// changed.
const std::string* string_member(const Json& value, std::string_view key) {
    const Json* found = member(value, key);
    return found != nullptr && found->is_string() ? found->get_ptr<const std::string*>() : nullptr;
}

const std::string* string_at_path(const Json& value, std::initializer_list<std::string_view> path) {
    const Json* found = at_path(value, path);
    return found != nullptr && found->is_string() ? found->get_ptr<const std::string*>() : nullptr;
}

std::optional<bool> bool_member(const Json& value, std::string_view key) {
    const Json* found = member(value, key);
    if (found == nullptr || !found->is_boolean())
        return std::nullopt;
    return found->get<bool>();
}

std::optional<std::int64_t> i64_of(const Json& value) {
    // The unsigned case goes first because is_number_integer is true for unsigned numbers as well,
    // and reading a large one as signed would change its value. 9223372036854775808, one above the
    // signed maximum, gives nothing.
    if (value.is_number_unsigned()) {
        auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(number);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    return std::nullopt;
}

}  // namespace json_access

}  // namespace agent
