/*
 * Wraps text in a pair of markers that tell tool output, tool errors and thinking apart.
 * stored_span first passes the text through plain_brackets, so the outer markers are the only ones
 * in the result.
 */
#include "vantorel_core/text/stored_spans.hpp"

namespace vantorel_core {

namespace {

constexpr std::string_view kOpenMark = "⟦";
constexpr std::string_view kCloseMark = "⟧";

}  // namespace

std::string_view span_open(StoredSpan span) {
    switch (span) {
        case StoredSpan::ToolOutput: return "⟦tool_out⟧";
        case StoredSpan::ToolError: return "⟦tool_err⟧";
        case StoredSpan::Thinking: return "⟦think⟧";
    }
    return {};
}

std::string_view span_close(StoredSpan span) {
    switch (span) {
        case StoredSpan::ToolOutput: return "⟦/tool_out⟧";
        case StoredSpan::ToolError: return "⟦/tool_err⟧";
        case StoredSpan::Thinking: return "⟦/think⟧";
    }
    return {};
}

// Turns the marker brackets into ASCII ones, so "⟦/think⟧" inside a text becomes "[/think]" and
// cannot end its span early. Other bytes are copied unchanged.
std::string plain_brackets(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::string_view rest = text.substr(at);
        if (rest.starts_with(kOpenMark)) {
            out += '[';
            at += kOpenMark.size();
        } else if (rest.starts_with(kCloseMark)) {
            out += ']';
            at += kCloseMark.size();
        } else {
            out += text[at++];
        }
    }
    return out;
}

std::string stored_span(StoredSpan span, std::string_view text) {
    std::string out(span_open(span));
    out += plain_brackets(text);
    out += span_close(span);
    return out;
}

}  // namespace vantorel_core
