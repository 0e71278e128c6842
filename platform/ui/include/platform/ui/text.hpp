#pragma once
// Styled text: a string with style runs over byte ranges, laid out (wrapped to the width it gets) by the
// window's text system, with a shared handle that answers hit-test queries about the last layout.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/geometry.hpp"
#include "platform/ui/style.hpp"

namespace platform::ui {

// Style of a byte range of a styled text; unset fields keep the element's text style.
struct TextRun {
    std::size_t start = 0, end = 0;  // byte offsets on character boundaries
    std::optional<Color> color;
    std::optional<FontWeight> weight;
    std::optional<Color> background;
    std::optional<Underline> underline;
    bool strikethrough = false;
    std::optional<FontFamily> family;  // a face of its own for the run, such as code inside prose
    bool operator==(const TextRun&) const = default;
};

struct CaretPosition {
    Point origin;  // top left of the caret, window coordinates
    float line_height = 0;
};

struct TextLayoutState;

// A handle to the layout a styled text got in the last painted frame; shared by every copy of the text.
class TextLayout {
  public:
    TextLayout() = default;
    explicit TextLayout(std::shared_ptr<TextLayoutState> state) : state_(std::move(state)) {}

    bool is_laid_out() const;
    Bounds bounds() const;  // where the text was painted, window coordinates
    // The byte offset nearest to a window point (outside the glyphs: the nearest offset).
    std::size_t index_for_position(Point point) const;
    // Where the caret for a byte offset goes; none when the text was not laid out or the offset is past the
    // end.
    std::optional<CaretPosition> position_for_index(std::size_t index) const;
    float line_height() const;

  private:
    std::shared_ptr<TextLayoutState> state_;
};

// Text and runs; copies share one layout, so a view can cache a StyledText and reuse its shaping across
// frames.
class StyledText {
  public:
    StyledText();  // empty, and allocates nothing until given a text
    explicit StyledText(std::string text, std::vector<TextRun> runs = {});

    const std::string& text() const;
    const std::vector<TextRun>& runs() const;
    TextLayout layout() const { return TextLayout(state_); }
    const std::shared_ptr<TextLayoutState>& state() const { return state_; }

  private:
    std::shared_ptr<TextLayoutState> state_;
};

}  // namespace platform::ui
