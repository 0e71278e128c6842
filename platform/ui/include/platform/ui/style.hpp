#pragma once
// Styles of elements: layout in logical lengths, paint (background, border, radii, shadows, opacity) and the
// inherited text style.

#include <optional>
#include <vector>

#include "platform/layout/style.hpp"
#include "platform/ui/geometry.hpp"

namespace platform::ui {

// A length in pixels, in rems (multiples of the window's rem size), a fraction of the parent, or automatic.
struct Length {
    enum class Unit : std::uint8_t { Auto, Px, Rem, Fraction };
    Unit unit = Unit::Auto;
    float value = 0;

    bool is_auto() const { return unit == Unit::Auto; }
    float to_px(float rem_size, float parent = 0) const;
    bool operator==(const Length&) const = default;
};

constexpr Length px(float v) {
    return {Length::Unit::Px, v};
}
constexpr Length rems(float v) {
    return {Length::Unit::Rem, v};
}
constexpr Length relative(float fraction) {
    return {Length::Unit::Fraction, fraction};
}
constexpr Length auto_length() {
    return {};
}

template <class T>
struct Sides {
    T left{}, right{}, top{}, bottom{};
    bool operator==(const Sides&) const = default;
};

struct BoxShadow {
    Color color;
    Point offset;
    float blur = 0;
    float spread = 0;
    bool operator==(const BoxShadow&) const = default;
};

enum class Cursor : std::uint8_t {
    Arrow,
    PointingHand,
    IBeam,
    ResizeLeftRight,
    ResizeUpDown,
    Crosshair,
    NotAllowed
};
enum class FontWeight : std::uint16_t { Light = 300, Normal = 400, Medium = 500, Semibold = 600, Bold = 700 };
enum class FontFamily : std::uint8_t { Sans, Mono };
enum class TextAlign : std::uint8_t { Left, Center, Right };
enum class WhiteSpace : std::uint8_t { Normal, NoWrap };
// How a one-line text that does not fit is cut: clipped, or with "…" in place of its end or of its middle
// (for names that differ at their ends, such as files numbered one after another).
enum class TextOverflow : std::uint8_t { Clip, EndEllipsis, MiddleEllipsis };

struct Underline {
    Color color;
    float thickness = 1;
    bool wavy = false;
    bool operator==(const Underline&) const = default;
};

// The resolved text style of one element, after inheritance.
struct TextStyle {
    float font_size = 16;
    FontWeight weight = FontWeight::Normal;
    Color color = rgb(0x000000);
    float line_height = 1.3f;  // a multiple of the font size unless line_height_px is set
    std::optional<float> line_height_px;
    TextAlign align = TextAlign::Left;
    FontFamily family = FontFamily::Sans;
    WhiteSpace white_space = WhiteSpace::Normal;
    TextOverflow overflow = TextOverflow::Clip;
    bool strikethrough = false;
    std::optional<Underline> underline;

    float line_height_in_px() const { return line_height_px ? *line_height_px : font_size * line_height; }
    bool operator==(const TextStyle&) const = default;
};

// What an element sets of the text style; unset fields come from the parent.
struct TextStyleRefinement {
    std::optional<Length> font_size;
    std::optional<FontWeight> weight;
    std::optional<Color> color;
    std::optional<Length> line_height;  // px or rem; a Fraction is a multiple of the font size
    std::optional<TextAlign> align;
    std::optional<FontFamily> family;
    std::optional<WhiteSpace> white_space;
    std::optional<TextOverflow> overflow;
    std::optional<bool> strikethrough;
    std::optional<Underline> underline;

    TextStyle apply(const TextStyle& parent, float rem_size) const;
};

// The part of a style a hover, group-hover or drag-over state can change.
struct StyleRefinement {
    std::optional<Color> background{};
    std::optional<Color> text_color{};
    std::optional<Color> border_color{};
    std::optional<float> opacity{};
};

enum class Overflow : std::uint8_t { Visible, Hidden, Scroll };

struct Style {
    layout::Display display = layout::Display::Flex;
    layout::Position position = layout::Position::Relative;
    layout::FlexDirection direction = layout::FlexDirection::Row;
    layout::FlexWrap wrap = layout::FlexWrap::NoWrap;
    layout::JustifyContent justify = layout::JustifyContent::Start;
    layout::AlignItems align_items = layout::AlignItems::Stretch;
    layout::AlignSelf align_self = layout::AlignSelf::Auto;
    float grow = 0, shrink = 1;
    Length basis;
    Length width, height, min_width, min_height, max_width, max_height;
    Sides<Length> margin{px(0), px(0), px(0), px(0)};
    Sides<Length> padding{px(0), px(0), px(0), px(0)};
    Sides<Length> inset;
    Length gap_x = px(0), gap_y = px(0);
    Overflow overflow_x = Overflow::Visible, overflow_y = Overflow::Visible;

    std::optional<Color> background;
    Sides<float> border_widths;
    Color border_color;
    Corners<Length> corner_radii{px(0), px(0), px(0), px(0)};
    std::vector<BoxShadow> shadows;
    float opacity = 1;
    std::optional<Cursor> cursor;

    layout::Style to_layout(float rem_size) const;
};

}  // namespace platform::ui
