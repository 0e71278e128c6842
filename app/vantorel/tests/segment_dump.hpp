/*
 * Turns parsed segments into compact one-line strings, so a test can compare a whole parse result
 * as text. The vector form of `dump` makes one line per segment in order through the
 * single-segment form, which picks its format by the alternative the variant holds. Free text goes
 * through `quoted` and table rows through `cells`, so a line break inside a text block cannot
 * split its line.
 */
#pragma once
// One line per segment, so a table of cases can state a parse result as text.

#include <string>
#include <vector>

#include "conversation/segment.hpp"

namespace vantorel::conversation::testing {

// Replaces line breaks, tabs and double quotes with their backslash forms and wraps the result in
// quotes, so empty text still shows, as a bare pair of quotes.
inline std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (c == '"')
            out += "\\\"";
        else
            out += c;
    }
    return out + "\"";
}

// Puts the bar before each cell but the first: a, b gives [a|b], and an empty row gives [].
inline std::string cells(const std::vector<std::string>& row) {
    std::string out = "[";
    for (std::size_t i = 0; i < row.size(); ++i) out += (i ? "|" : "") + row[i];
    return out + "]";
}

inline std::string dump(const Segment& segment) {
    struct Visitor {
        std::string operator()(const segment::Text& s) const { return "Text " + quoted(s.text); }
        std::string operator()(const segment::Tool& s) const {
            std::string out = "Tool " + quoted(s.name);
            // A tool without output prints its name alone, which keeps it apart from one whose
            // output is an empty string.
            if (s.output) out += (s.is_error ? " err=" : " out=") + quoted(*s.output);
            return out;
        }
        std::string operator()(const segment::ToolOutputBlock& s) const { return "ToolOutput " + quoted(s.text); }
        std::string operator()(const segment::Alert& s) const { return "Alert " + quoted(s.text); }
        std::string operator()(const segment::Table& s) const {
            std::string out = "Table " + cells(s.header) + " align=";
            // One letter per column, so left, center, right reads LCR.
            for (ColumnAlign a : s.alignments) out += a == ColumnAlign::Left ? "L" : a == ColumnAlign::Center ? "C" : "R";
            for (const auto& row : s.rows) out += " " + cells(row);
            return out;
        }
        std::string operator()(const segment::List& s) const {
            std::string out = "List";
            for (const ListItem& item : s.items)
                out += " {" + std::to_string(item.level) + " " + item.marker + " " + quoted(item.text) + "}";
            return out;
        }
        std::string operator()(const segment::Quote& s) const { return "Quote " + quoted(s.text); }
        std::string operator()(const segment::Thinking& s) const { return "Thinking " + quoted(s.text); }
        std::string operator()(const segment::Code& s) const { return "Code " + quoted(s.text); }
    };
    // `std::visit` needs an overload for each alternative, so a new segment kind needs its format
    // added to the visitor.
    return std::visit(Visitor{}, segment);
}

inline std::vector<std::string> dump(const std::vector<Segment>& segments) {
    std::vector<std::string> lines;
    for (const Segment& s : segments) lines.push_back(dump(s));
    return lines;
}

}  // namespace vantorel::conversation::testing
