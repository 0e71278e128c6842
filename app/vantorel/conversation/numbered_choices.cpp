/*
 * Picks numbered choices such as "1. Title" or "(2) Title" out of message lines, one per call. The
 * caller's cursor carries the position between calls, so it must stay with the same lines; lines
 * that do not fit are passed over.
 */
#include "conversation/numbered_choices.hpp"

#include "base/utf8.hpp"
#include "vantorel_core/text/text.hpp"

namespace vantorel::conversation {

namespace {

// Bullets, emphasis and an opening parenthesis may stand before the number.
std::string_view drop_leading_decoration(std::string_view s) {
    // Loops because decorations mix in any order, as in "- **(2)".
    for (;;) {
        if (!s.empty() && (s[0] == ' ' || s[0] == '(' || s[0] == '*' || s[0] == '-'))
            s.remove_prefix(1);
        else if (s.starts_with("•"))
            s.remove_prefix(std::string_view("•").size());
        else
            return s;
    }
}

std::optional<NumberedChoice> choice_of_line(std::string_view line, std::size_t position) {
    const std::string_view s = drop_leading_decoration(vantorel_core::trim(line));
    const std::size_t marker = s.find_first_of(".)");
    // One or two characters may precede the mark, and the loop below wants digits: "12." passes,
    // "100." and ".5" do not.
    if (marker == std::string_view::npos || marker == 0 || marker > 2) return std::nullopt;
    for (std::size_t i = 0; i < marker; ++i)
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
    // For "**1.** Title" the closing stars of the number are still here; removing them and
    // trimming again leaves "Title".
    std::string_view rest = vantorel_core::trim(s.substr(marker + 1));
    while (rest.starts_with('*')) rest.remove_prefix(1);
    rest = vantorel_core::trim(rest);
    const std::string_view title = vantorel_core::first_chars(rest, kMaxChoiceTitleChars);
    if (title.empty()) return std::nullopt;
    return NumberedChoice{position, std::string(s.substr(0, marker)), std::string(title)};
}

}  // namespace

std::optional<NumberedChoice> numbered_choices_next(std::span<const std::string_view> lines,
                                                    NumberedChoiceCursor& cursor) {
    while (cursor.line < lines.size()) {
        // The cursor moves on before the line is tested, so the next call starts behind a returned
        // choice instead of finding it again.
        const std::size_t position = cursor.line++;
        if (auto choice = choice_of_line(lines[position], position)) return choice;
    }
    return std::nullopt;
}

}  // namespace vantorel::conversation
