#pragma once
// The box style the flexbox engine reads: sizes, flex properties, spacing and positioning.

#include <cstdint>

namespace platform::layout {

enum class Unit : std::uint8_t { Auto, Px, Fraction };

// A length that is either automatic, a number of pixels or a fraction of the parent's size.
struct Dimension {
    Unit unit = Unit::Auto;
    float value = 0;

    static constexpr Dimension automatic() { return {}; }
    static constexpr Dimension px(float v) { return {Unit::Px, v}; }
    static constexpr Dimension fraction(float f) { return {Unit::Fraction, f}; }
    bool is_auto() const { return unit == Unit::Auto; }
    bool operator==(const Dimension&) const = default;
};

template <class T>
struct Edges {
    T left{}, right{}, top{}, bottom{};
    bool operator==(const Edges&) const = default;
};

enum class Display : std::uint8_t { Flex, Block, None };
enum class Position : std::uint8_t { Relative, Absolute };
enum class FlexDirection : std::uint8_t { Row, Column };
enum class FlexWrap : std::uint8_t { NoWrap, Wrap, WrapReverse };
enum class JustifyContent : std::uint8_t { Start, End, Center, SpaceBetween, SpaceAround, SpaceEvenly };
enum class AlignItems : std::uint8_t { Start, End, Center, Baseline, Stretch };
enum class AlignSelf : std::uint8_t { Auto, Start, End, Center, Baseline, Stretch };
// Hidden and Scroll both clip; they also drop the automatic minimum size of a flex item to zero.
enum class Overflow : std::uint8_t { Visible, Hidden, Scroll };

struct Style {
    Display display = Display::Flex;
    Position position = Position::Relative;
    FlexDirection flex_direction = FlexDirection::Row;
    FlexWrap flex_wrap = FlexWrap::NoWrap;
    JustifyContent justify_content = JustifyContent::Start;
    AlignItems align_items = AlignItems::Stretch;
    AlignSelf align_self = AlignSelf::Auto;
    Overflow overflow_x = Overflow::Visible;
    Overflow overflow_y = Overflow::Visible;

    float flex_grow = 0;
    float flex_shrink = 1;
    Dimension flex_basis;

    Dimension width, height;
    Dimension min_width, min_height;
    Dimension max_width, max_height;

    Edges<Dimension> margin{Dimension::px(0), Dimension::px(0), Dimension::px(0), Dimension::px(0)};
    Edges<Dimension> padding{Dimension::px(0), Dimension::px(0), Dimension::px(0), Dimension::px(0)};
    Edges<float> border;
    Edges<Dimension> inset;  // used by absolutely positioned boxes

    float column_gap = 0;  // between items along a row
    float row_gap = 0;     // between items along a column, and between wrapped lines of a row

    bool operator==(const Style&) const = default;
};

}  // namespace platform::layout
