#pragma once
// The page renderer's style records: colours, lengths, shadows, border sides, the style sheet's rules and
// the computed style of one element, with the conversion of its layout settings for the layout engine.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/layout/style.hpp"

namespace quilldash {

// The lines drawn along a text (the lines of "text-decoration"): under it, over it and through it.
struct TextLines {
    bool underline = false, overline = false, line_through = false;
    bool any() const { return underline || overline || line_through; }
    // The lines of both: a text is decorated by its own element's lines and by those of every element around it.
    TextLines operator|(const TextLines& other) const {
        return {underline || other.underline, overline || other.overline, line_through || other.line_through};
    }
    bool operator==(const TextLines&) const = default;
};

// An 8-bit sRGB colour; alpha lives in separate fields where a colour can be translucent.
struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// A length in pixels, a fraction of the parent (50% is 0.5) or automatic.
struct StyleLength {
    enum class Kind : std::uint8_t { Px, Fraction, Auto };
    Kind kind = Kind::Auto;
    float value = 0;

    static constexpr StyleLength px(float v) { return {Kind::Px, v}; }
    static constexpr StyleLength fraction(float f) { return {Kind::Fraction, f}; }
    static constexpr StyleLength automatic() { return {Kind::Auto, 0}; }
    bool operator==(const StyleLength&) const = default;
};

struct BoxShadow {
    float x = 0, y = 0, blur = 0;
    Rgb color;
    float alpha = 0;
    bool operator==(const BoxShadow&) const = default;
};

struct BorderSide {
    float width = 0;
    Rgb color;
    bool operator==(const BorderSide&) const = default;
};

// The four selector kinds, in rising order of precedence.
enum class SelectorKind : std::uint8_t { Universal = 0, Tag = 1, Class = 2, Id = 3 };

struct StyleRule {
    SelectorKind kind = SelectorKind::Universal;
    std::string name;          // lower-case tag, class or id without its sign, empty for "*"
    std::string declarations;  // the text between the braces, trimmed
    bool operator==(const StyleRule&) const = default;
};

using Sides = platform::layout::Edges<StyleLength>;  // left, right, top, bottom

// The computed style of one element.
struct ElementStyle {
    // Layout settings.
    platform::layout::Display display = platform::layout::Display::Flex;
    platform::layout::FlexDirection flex_direction = platform::layout::FlexDirection::Row;
    platform::layout::FlexWrap flex_wrap = platform::layout::FlexWrap::NoWrap;
    std::optional<platform::layout::JustifyContent> justify_content;
    std::optional<platform::layout::AlignItems> align_items;
    std::optional<platform::layout::AlignItems> align_self;
    float flex_grow = 0;
    float flex_shrink = 1;
    StyleLength flex_basis;
    StyleLength width, height;
    StyleLength min_width, min_height, max_width, max_height;
    Sides margin{StyleLength::px(0), StyleLength::px(0), StyleLength::px(0), StyleLength::px(0)};
    Sides padding{StyleLength::px(0), StyleLength::px(0), StyleLength::px(0), StyleLength::px(0)};
    Sides border_width{StyleLength::px(0), StyleLength::px(0), StyleLength::px(0), StyleLength::px(0)};
    StyleLength column_gap = StyleLength::px(0);
    StyleLength row_gap = StyleLength::px(0);

    // Paint and text settings.
    Rgb color{230, 230, 230};
    float font_size = 16;
    bool bold = false;
    float line_height = 1.25f;
    std::optional<Rgb> background;
    std::optional<float> background_alpha;
    std::optional<float> opacity;
    std::optional<BoxShadow> box_shadow;
    std::optional<Rgb> border_color;
    std::optional<BorderSide> border_top, border_right, border_bottom, border_left;
    float border_radius = 0;
    bool hidden = false;
    // The element's own lines: those of its last "text-decoration" (or "text-decoration-line") declaration, so
    // a rule or style attribute after the tag's default replaces it ("none" draws none).
    TextLines text_lines;

    bool operator==(const ElementStyle&) const = default;
};

platform::layout::Dimension to_dimension(StyleLength length);

// The layout settings of `style` as the layout engine's style; settings the element does not carry keep the
// engine's defaults. Border widths are pixels only (any other length takes no room).
platform::layout::Style to_layout_style(const ElementStyle& style);

}  // namespace quilldash
