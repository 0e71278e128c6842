/*
 * Cleans and classifies text from command-line agents, and composes the bridge's own messages. The
 * strip functions cut markup out of agent text, while other functions look for a model alias or
 * signs of failure in lower-cased text. Messages are composed in Korean whatever the display
 * language is, and that form serves as their identity: it is translated only when shown, and an
 * unsent message is recognised by comparing against the Korean table text. Nothing here keeps
 * state between calls; the only shared data are constant tables of keys and phrases.
 */
#include "agent/bridge/cli_text.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "base/utf8.hpp"
#include "vantorel_core/text/text.hpp"

namespace agent {

namespace {

// Only the 400 first characters are looked at, so a long output costs no more than a short one.
constexpr std::size_t kFailureScanChars = 400;

// Deletes every occurrence of `target`; nothing is put in its place. The scan goes left to right
// over the original text, so a match formed only by joining the pieces around a deletion is left
// in.
void replace_all(std::string& text, std::string_view target) {
    if (target.empty())
        return;
    std::string out;
    std::size_t pos = 0;
    while (true) {
        std::size_t found = text.find(target, pos);
        if (found == std::string::npos)
            break;
        out.append(text, pos, found - pos);
        pos = found + target.size();
    }
    // A match always moves `pos` past zero because the target is not empty, so zero here means
    // nothing was found and the text can stay untouched.
    if (pos == 0)
        return;
    out.append(text, pos, std::string::npos);
    text = std::move(out);
}

// Builds the bare spelling only; a tag carrying attributes does not match it.
std::string opening_tag(std::string_view name) {
    return "<" + std::string(name) + ">";
}
std::string closing_tag(std::string_view name) {
    return "</" + std::string(name) + ">";
}

// Drops every block from `open` to the next `close` after it; an unclosed block takes the rest.
std::string remove_blocks(const std::string& text, std::string_view open, std::string_view close) {
    if (text.find(open) == std::string::npos)
        return text;
    std::string out;
    std::size_t pos = 0;
    while (true) {
        std::size_t start = text.find(open, pos);
        if (start == std::string::npos) {
            out.append(text, pos, std::string::npos);
            break;
        }
        out.append(text, pos, start - pos);
        // The search starts behind the opening tag and takes the first closing tag, so nesting is
        // not tracked: with open `<x>` and close `</x>`, "a<x>b<x>c</x>d</x>e" becomes "ad</x>e".
        std::size_t end = text.find(close, start + open.size());
        if (end == std::string::npos)
            break;
        pos = end + close.size();
    }
    return out;
}

// Steps by whole code points, so white space outside ASCII is found too.
bool contains_white_space(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        vantorel_core::DecodedChar c = vantorel_core::decode_char_at(text, at);
        if (vantorel_core::is_white_space(c.code_point))
            return true;
        at += c.length;
    }
    return false;
}

bool ends_with(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The names of the "*_error" / "*_status" wrapper tags in the text, once each, in order of appearance.
std::vector<std::string> wrapper_tag_names(std::string_view text) {
    std::vector<std::string> names;
    std::size_t pos = 0;
    while (true) {
        std::size_t open = text.find('<', pos);
        if (open == std::string_view::npos)
            break;
        std::size_t close = text.find('>', open + 1);
        if (close == std::string_view::npos)
            break;
        std::string_view name = text.substr(open + 1, close - open - 1);
        pos = close + 1;
        // Closing tags are skipped, so a name is collected only through its opening tag. A tag
        // with attributes contains white space and is passed over as well.
        if (name.empty() || name.front() == '/' || contains_white_space(name))
            continue;
        if (!ends_with(name, "_error") && !ends_with(name, "_status"))
            continue;
        bool seen = false;
        for (const std::string& known : names)
            seen = seen || known == name;
        // Stores an owned copy: the caller rewrites the text while looping over these names, and
        // views into it would not survive that.
        if (!seen)
            names.emplace_back(name);
    }
    return names;
}

// Lower-case mapping with the one unconditional full mapping that differs from the simple one
// (U+0130 becomes "i" followed by U+0307), so a dotted capital I never turns into a plain "i".
std::string to_lower_full(std::string_view text) {
    constexpr std::string_view kDottedCapitalI = "\xC4\xB0";
    if (text.find(kDottedCapitalI) == std::string_view::npos)
        return vantorel_core::to_lower(text);
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t found = text.find(kDottedCapitalI, pos);
        out +=
            vantorel_core::to_lower(text.substr(pos, found == std::string_view::npos ? found : found - pos));
        if (found == std::string_view::npos)
            break;
        out += "i\xCC\x87";
        pos = found + kDottedCapitalI.size();
    }
    return out;
}

std::string_view skip_white_space(std::string_view text) {
    return vantorel_core::trim_start(text);
}

std::string_view first_token(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        vantorel_core::DecodedChar c = vantorel_core::decode_char_at(text, at);
        if (vantorel_core::is_white_space(c.code_point))
            break;
        at += c.length;
    }
    return text.substr(0, at);
}

// There is no success verdict: Undecided only means that the exit code settles nothing and the
// failure phrases must still be checked.
enum class ExitCodeVerdict { Undecided, Failure };

// Expects lower-cased text, since the marker is matched in lower case. "exit code: 127 x" yields
// the token "127" and Failure; "exit code: 0", "exit code: -1" and a marker with nothing behind it
// stay Undecided.
ExitCodeVerdict judge_exit_code(std::string_view lowered) {
    constexpr std::string_view kMarker = "exit code:";
    std::size_t found = lowered.find(kMarker);
    if (found == std::string_view::npos)
        return ExitCodeVerdict::Undecided;
    std::string_view after = lowered.substr(found + kMarker.size());
    // Only the text up to a second marker belongs to the first one; without a second marker, npos
    // keeps everything.
    after = after.substr(0, after.find(kMarker));
    std::string_view token = first_token(skip_white_space(after));
    if (token == "0" || token.empty())
        return ExitCodeVerdict::Undecided;
    return token.front() >= '0' && token.front() <= '9' ? ExitCodeVerdict::Failure
                                                        : ExitCodeVerdict::Undecided;
}

}  // namespace

// Text without '<' comes back exactly as given, neither repaired nor trimmed. Otherwise whole
// reminder and abort blocks go together with their content, whereas wrapper tags lose just the
// tags: "<tool_error>Bad path</tool_error>" becomes "Bad path".
std::string strip_cli_tags(std::string_view input) {
    if (input.find('<') == std::string_view::npos)
        return std::string(input);
    std::string text =
        vantorel_core::is_valid_utf8(input) ? std::string(input) : vantorel_core::to_valid_utf8(input);
    text = remove_blocks(text, "<system-reminder>", "</system-reminder>");
    text = remove_blocks(text, "<turn_aborted>", "</turn_aborted>");
    // Runs after the block removal, so tags that stood only inside a dropped block are not
    // collected.
    for (const std::string& name : wrapper_tag_names(text)) {
        replace_all(text, opening_tag(name));
        replace_all(text, closing_tag(name));
    }
    return std::string(vantorel_core::trim(text));
}

// Removes the tags but keeps what stands between them. Unlike `strip_cli_tags`, it does not trim,
// so surrounding spaces and newlines survive.
std::string strip_tool_call_markers(std::string_view input) {
    std::string text(input);
    if (text.find('<') == std::string::npos)
        return text;
    for (std::string_view name : {std::string_view("invoke"), std::string_view("tool_calls")}) {
        std::string open = opening_tag(name);
        std::string close = closing_tag(name);
        if (text.find(open) == std::string::npos && text.find(close) == std::string::npos)
            continue;
        replace_all(text, close);
        replace_all(text, open);
    }
    return text;
}

std::optional<std::string> claude_model_alias(std::string_view model) {
    std::string lowered = vantorel_core::is_valid_utf8(model)
                              ? vantorel_core::to_lower(model)
                              : vantorel_core::to_lower(vantorel_core::to_valid_utf8(model));
    // The aliases are tried in this order, so the earlier one in the list wins if a name contains
    // several. "Claude-Sonnet-X" gives "sonnet"; a name with none of them gives no value.
    for (const char* alias : {"opus", "sonnet", "haiku"}) {
        if (lowered.find(alias) != std::string::npos)
            return std::string(alias);
    }
    return std::nullopt;
}

bool output_indicates_failure(std::string_view output) {
    // Declared outside the branch because `output` is pointed at it and is still read afterwards.
    std::string repaired;
    if (!vantorel_core::is_valid_utf8(output)) {
        // Four bytes per character at most, so the repaired prefix still holds the characters looked at.
        repaired = vantorel_core::to_valid_utf8(output.substr(0, kFailureScanChars * 4));
        output = repaired;
    }
    // Cut before lowering, because lowering can lengthen the text and would shift the limit.
    std::string lowered = to_lower_full(vantorel_core::first_chars(output, kFailureScanChars));
    // A non-zero exit code decides at once. A zero does not clear the output: "exit code: 0"
    // followed by "error: x" still counts as a failure through the phrases below.
    if (judge_exit_code(lowered) == ExitCodeVerdict::Failure)
        return true;
    // Compared with lowered text, so each phrase must be written in lower case.
    static constexpr std::array<std::string_view, 5> kFailurePhrases = {
        "verification failed", "error:", "failed to", "permission denied", "not permitted"};
    for (std::string_view phrase : kFailurePhrases) {
        if (lowered.find(phrase) != std::string::npos)
            return true;
    }
    return false;
}

namespace {

// The keys of the texts the bridge composes, a longer text before one it begins with.
constexpr std::array<std::string_view, 14> kComposedKeys = {
    "cli.compacted.manual",          "cli.compacted.auto",
    "cli.compacted",                 "cli.error.stdin_message",
    "cli.error.stdin_permission",    "cli.error.stdin_answer",
    "cli.error.codex_start",         "cli.error.session_ended_code",
    "cli.error.session_ended_signal", "cli.error.session_ended",
    "cli.tls_warning",               "tool.error",
    "cli.line_dropped",              "cli.error.claude_start",
};

// The turn errors of a message that never reached the agent: its input was gone, or it could not be
// started.
constexpr std::array<std::string_view, 3> kUnsentKeys = {
    "cli.error.stdin_message", "cli.error.claude_start", "cli.error.codex_start"};

}  // namespace

// An empty value skips the filling, so a text that has a placeholder keeps it visible; callers
// should pass a value for such keys.
std::string composed_cli_text(std::string_view key, std::string_view value) {
    const std::string_view text = vantorel_core::i18n_lookup(vantorel_core::Language::Korean, key);
    return value.empty() ? std::string(text) : vantorel_core::fill_first_placeholder(text, value);
}

// Translates a composed Korean text for display. Anything `i18n_refill` does not return a text for
// is shown unchanged, which lets ordinary agent output pass through.
std::string shown_cli_text(std::string_view text, vantorel_core::Language language) {
    // Only a text holding a character outside ASCII can be one of them; streamed text mostly is not.
    if (language == vantorel_core::Language::Korean ||
        std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(text);
    const std::size_t first = text.find_first_not_of('\n');
    if (first == std::string_view::npos)
        return std::string(text);
    // One past the last byte that is not a newline. For a newline, nine bytes of text and a
    // newline, `first` is 1 and `last` is 10: the nine bytes are looked up and both newlines are
    // put back around the result.
    const std::size_t last = text.find_last_not_of('\n') + 1;
    std::optional<std::string> made = vantorel_core::i18n_refill(
        text.substr(first, last - first), vantorel_core::Language::Korean, language, kComposedKeys);
    if (!made)
        return std::string(text);
    return std::string(text.substr(0, first)) + *made + std::string(text.substr(last));
}

// Needs the error as `composed_cli_text` made it; one already translated by `shown_cli_text` would
// be compared with the wrong language.
bool is_unsent_message_error(std::string_view error) {
    for (std::string_view key : kUnsentKeys) {
        const std::string_view shape = vantorel_core::i18n_lookup(vantorel_core::Language::Korean, key);
        const std::size_t placeholder = shape.find('{');
        // The filled-in value varies, so a shape with a placeholder is compared only up to its
        // '{': with the brace at byte 20, the first 20 bytes must agree. Such a text therefore
        // needs wording before its placeholder, as an empty prefix would match every error.
        if (placeholder == std::string_view::npos ? error == shape : error.starts_with(shape.substr(0, placeholder)))
            return true;
    }
    return false;
}

}  // namespace agent
