#pragma once
// A display text with its highlight runs and clickable ranges, as the timeline draws it. Ranges are byte
// ranges into `text`. Colours are theme colours, fixed when the value is built.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vantorel_core/text/theme.hpp"

namespace vantorel::conversation {

struct ByteRange {
    std::size_t start = 0;
    std::size_t end = 0;  // exclusive
    bool empty() const { return end <= start; }
    bool operator==(const ByteRange&) const = default;
};

struct Underline {
    vantorel_core::Rgba color;
    float thickness = 1.0f;  // pixels
    bool wavy = false;
    bool operator==(const Underline&) const = default;
};

inline constexpr std::uint16_t kBoldWeight = 700;

struct HighlightRun {
    ByteRange range;
    std::optional<vantorel_core::Rgba> color;
    std::optional<std::uint16_t> font_weight;
    std::optional<vantorel_core::Rgba> background;
    std::optional<Underline> underline;
    bool monospace = false;  // code inside prose
    bool operator==(const HighlightRun&) const = default;
};

struct LinkSpan {
    ByteRange range;
    std::string url;
    bool operator==(const LinkSpan&) const = default;
};

struct StyledText {
    std::string text;
    std::vector<HighlightRun> highlights;  // line by line, left to right
    std::vector<LinkSpan> links;           // explicit links first, then automatic ones
    bool operator==(const StyledText&) const = default;
};

// The theme colours the conversation view names by number.
namespace theme_color {
inline constexpr std::size_t kWash = 4;
inline constexpr std::size_t kPrimaryText = 6;
inline constexpr std::size_t kAccent = 14;
inline constexpr std::size_t kTextOnAccent = 15;
}  // namespace theme_color

}  // namespace vantorel::conversation
