/*
 * Shortens long tool output to its end, and reads a string field out of JSON text that may still
 * be incomplete.
 */
#include "agent/bridge/event_text.hpp"

#include <nlohmann/json.hpp>

#include "base/utf8.hpp"
#include "vantorel_core/text/text.hpp"

namespace agent {

void truncate_tool_output(std::string& text) {
    if (text.size() <= kPaneMessageMaxBytes)
        return;
    const std::string_view view(text);
    // The cut is moved to the start of a character, so that no UTF-8 sequence is split.
    const std::size_t boundary = vantorel_core::ceil_char_boundary(view, text.size() - kPaneMessageTailBytes);
    // The kept part starts after the next line feed, which drops a line cut in half; a tail
    // without a line feed is kept from the character boundary.
    const std::size_t line_feed = view.find('\n', boundary);
    const std::size_t keep_from = line_feed == std::string_view::npos ? boundary : line_feed + 1;
    // In place: a streamed answer cuts its message on nearly every delta, so no new buffer per cut.
    text.replace(0, keep_from, kOutputCutMarker);
}

// The parsed value answers first. When it is absent or has no such string, raw is scanned by hand,
// so {"path":"src/a gives src/a for the key path before the closing quote has arrived.
std::optional<std::string> json_string_field(const std::optional<Json>& parsed, std::string_view raw,
                                             std::string_view key) {
    if (parsed && parsed->is_object()) {
        auto found = parsed->find(std::string(key));
        if (found != parsed->end() && found->is_string())
            return found->get<std::string>();
    }
    const std::string quoted = "\"" + std::string(key) + "\"";
    const std::size_t key_at = raw.find(quoted);
    if (key_at == std::string_view::npos)
        return std::nullopt;
    const std::size_t colon = raw.find(':', key_at + quoted.size());
    if (colon == std::string_view::npos)
        return std::nullopt;
    std::size_t at = colon + 1;
    // Skips white space, whole characters at a time.
    while (at < raw.size()) {
        const std::size_t length = vantorel_core::utf8_sequence_length(raw, at);
        if (length == 0 || !vantorel_core::is_white_space(vantorel_core::decode_char_at(raw, at).code_point))
            break;
        at += length;
    }
    // Only a string value is read; a number, an object or a text that ends before the value gives
    // nothing.
    if (at >= raw.size() || raw[at] != '"')
        return std::nullopt;
    ++at;
    std::string value;
    while (at < raw.size()) {
        const char c = raw[at];
        if (c == '"')
            return value;
        if (c == '\\') {
            // A backslash at the very end is half an escape: it is left out, and the value read
            // before it is returned.
            if (at + 1 >= raw.size())
                return value.empty() ? std::nullopt : std::optional<std::string>(value);
            const char escaped = raw[at + 1];
            // Taking the escaped character here keeps \" from being read as the closing quote.
            value.push_back(escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped);
            at += 2;
            continue;
        }
        value.push_back(c);
        ++at;
    }
    // The text ended inside the value: what was read so far; an opening quote alone gives nothing.
    return value.empty() ? std::nullopt : std::optional<std::string>(value);
}

}  // namespace agent
