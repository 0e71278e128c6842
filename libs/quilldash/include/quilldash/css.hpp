#pragma once
// The renderer's CSS subset: one declaration list becomes the computed style of an element, with the value
// parsers it uses. Nothing here fails: an unusable declaration is skipped or takes its fallback.

#include <optional>
#include <string_view>

#include "quilldash/style.hpp"

namespace quilldash {

// Parses "name: value; name: value" in order, the later declaration winning. The record starts from the
// defaults with the inherited colour and font size.
ElementStyle parse_declarations(std::string_view declarations, Rgb inherited_color, float inherited_font_size);

// rgb()/rgba() numbers, eleven colour names and #rgb / #rrggbb; "transparent" is no colour.
std::optional<Rgb> parse_color(std::string_view text);
// The fourth argument of rgba(), clamped to 0..1.
std::optional<float> parse_rgba_alpha(std::string_view text);
// start, end, center, baseline; every other text gives stretch.
platform::layout::AlignItems parse_align_keyword(std::string_view text);

// A whole decimal number: optional sign, digits with an optional fraction, optional exponent, nothing else.
// The words for infinity and not-a-number are not numbers.
std::optional<float> parse_css_number(std::string_view text);

}  // namespace quilldash
