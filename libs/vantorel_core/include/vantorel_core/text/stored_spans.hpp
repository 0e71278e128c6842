#pragma once
// The spans a conversation's stored text marks with "⟦…⟧" markers: a tool's output or error and the model's
// thinking. Every span is written here, and what is put between the markers has the markers' own characters
// "⟦" and "⟧" as the plain brackets "[" and "]": no output, notice or thought (a `cat` of a file that holds
// the markers, a grep over this program's sources) can end its span early or open another, so the window,
// a reload and a phone that gets the text as it is appended all read one span with its own text. Texts
// stored before keep reading as they did: the reader is unchanged.

#include <cstdint>
#include <string>
#include <string_view>

namespace vantorel_core {

enum class StoredSpan : std::uint8_t { ToolOutput, ToolError, Thinking };

std::string_view span_open(StoredSpan span);   // "⟦tool_out⟧", "⟦tool_err⟧", "⟦think⟧"
std::string_view span_close(StoredSpan span);  // "⟦/tool_out⟧", …

// The text with "⟦" and "⟧" as "[" and "]", for text that goes between a span's markers (written in pieces,
// as a stream of thinking is) or stands where a marker would be read (a line of the conversation).
std::string plain_brackets(std::string_view text);

// The whole span: its opening marker, the text with plain brackets, its closing marker.
std::string stored_span(StoredSpan span, std::string_view text);

}  // namespace vantorel_core
