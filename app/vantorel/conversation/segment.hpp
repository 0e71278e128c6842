#pragma once
// One parsed piece of an assistant message. The nine kinds are numbered 0 to 8 in the order of the variant;
// `Segment::index()` is the kind number. Every text is a copy owned by the segment.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vantorel::conversation {

// A table column's alignment, as its separator cell asks for it.
enum class ColumnAlign : std::uint8_t { Left = 0, Center = 1, Right = 2 };

// One list line: "•" for a bullet, or the line's digits and "." for a numbered line ("1.", "01.").
struct ListItem {
    std::string marker;
    std::size_t level = 0;
    std::string text;  // trimmed
    bool operator==(const ListItem&) const = default;
};

namespace segment {

struct Text {
    std::string text;
    bool operator==(const Text&) const = default;
};
// A tool call line; `output` is filled by the first tool-output span that finds the card without one.
struct Tool {
    std::string name;
    std::optional<std::string> output;  // empty: the call finished without output
    bool is_error = false;              // the output came from an error span
    bool operator==(const Tool&) const = default;
};
struct ToolOutputBlock {
    std::string text;
    bool operator==(const ToolOutputBlock&) const = default;
};
struct Alert {
    std::string text;
    bool operator==(const Alert&) const = default;
};
struct Table {
    std::vector<std::string> header;
    std::vector<ColumnAlign> alignments;  // one per separator cell; may differ in count from `header`
    std::vector<std::vector<std::string>> rows;
    bool operator==(const Table&) const = default;
};
struct List {
    std::vector<ListItem> items;
    bool operator==(const List&) const = default;
};
struct Quote {
    std::string text;
    bool operator==(const Quote&) const = default;
};
struct Thinking {
    std::string text;
    bool operator==(const Thinking&) const = default;
};
struct Code {
    std::string text;
    bool operator==(const Code&) const = default;
};

}  // namespace segment

using Segment = std::variant<segment::Text, segment::Tool, segment::ToolOutputBlock, segment::Alert, segment::Table,
                             segment::List, segment::Quote, segment::Thinking, segment::Code>;

}  // namespace vantorel::conversation
