#pragma once
// Numbered lines of an agent message ("1. Fix the build", "2) **Skip**") that the composer offers as choices.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vantorel::conversation {

struct NumberedChoice {
    std::size_t line = 0;  // position in the scanned lines from 0, skipped lines counted
    std::string number;    // one or two ASCII digits
    std::string title;     // 1 to 48 characters
    bool operator==(const NumberedChoice&) const = default;
};

// The scanner's place in the line sequence; it is also the running line position.
struct NumberedChoiceCursor {
    std::size_t line = 0;
};

inline constexpr std::size_t kMaxChoiceTitleChars = 48;

// The next choice at or after the cursor, which moves past the line it came from; none at the end.
std::optional<NumberedChoice> numbered_choices_next(std::span<const std::string_view> lines,
                                                    NumberedChoiceCursor& cursor);

}  // namespace vantorel::conversation
