#pragma once
// The cascade of one element (tag defaults, matching style rules, the style attribute) and the inline runs
// of an element whose content is text and inline elements.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/html/document.hpp"
#include "quilldash/style.hpp"
#include "quilldash/text.hpp"

namespace quilldash {

// One word of inline text with its styling, a whole chip (an inline element with a background or border),
// or a line break.
struct InlineRun {
    std::string text;
    std::optional<float> background_alpha;
    std::optional<Rgb> background;
    std::optional<Rgb> border_color;
    float font_size = 0;
    float line_height = 1.25f;
    bool bold = false;
    // The lines drawn along the run's text: its own element's and those of every element around it.
    TextLines lines;
    bool monospace = false;
    bool line_break = false;
    // White space followed the run in the source, so a space separates it from the next run; the space is in
    // the face of the text it stands in, which for a space after an inline element is the text around it.
    std::optional<TextFace> space_after;
    // The lines drawn along that space: those of the text it stands in, so a space between two links is bare
    // and a space inside one is underlined.
    TextLines space_lines;
    Rgb color;
    bool operator==(const InlineRun&) const = default;
};

// The declaration text of `node`: its tag's defaults, ";", every matching rule (ordered by selector kind,
// then by sheet order) followed by ";", then its style attribute.
std::string compute_element_style(platform::html::Node node, const std::vector<StyleRule>& rules);

// The runs of the inline content of `element`, in document order.
// `lines` are those of `element` itself and of the elements around it.
std::vector<InlineRun> collect_inline_runs(platform::html::Node element, const std::vector<StyleRule>& rules,
                                           Rgb color, float font_size, bool bold, TextLines lines, bool monospace,
                                           float line_height);

bool is_inline_tag(std::string_view tag);
// The tags whose text is set in the monospace face.
bool is_monospace_tag(std::string_view tag);

// The words of every text below `node`, joined by single spaces.
std::string collapsed_text_content(platform::html::Node node);

}  // namespace quilldash
