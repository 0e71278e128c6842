#pragma once
// The text input handler a focused element registers; ranges are in UTF-16 code units, as platforms give
// them.

#include <optional>
#include <string>

#include "platform/ui/geometry.hpp"

namespace platform::ui {

struct Utf16Range {
    std::size_t start = 0, end = 0;
    bool operator==(const Utf16Range&) const = default;
};

class InputHandler {
  public:
    virtual ~InputHandler() = default;
    virtual std::optional<std::string> text_for_range(Utf16Range range) = 0;
    virtual std::optional<Utf16Range> selected_range() = 0;
    virtual std::optional<Utf16Range> marked_range() = 0;
    virtual void unmark() = 0;
    // Commits text over the range (none: over the marked text, else the selection).
    virtual void replace_text_in_range(std::optional<Utf16Range> range, const std::string& text) = 0;
    // Replaces the range with text an input method is still composing; marked_selection is inside the new
    // text.
    virtual void replace_and_mark_text_in_range(std::optional<Utf16Range> range, const std::string& text,
                                                std::optional<Utf16Range> marked_selection) = 0;
    // Where the input method shows its candidates, window coordinates.
    virtual std::optional<Bounds> bounds_for_range(Utf16Range range) = 0;
};

}  // namespace platform::ui
