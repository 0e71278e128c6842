/*
 * Turns an ElementStyle into the Style the platform's layout engine works on, holding no state
 * between calls. Flex settings are copied across, optional ones when they are set. Lengths take
 * one of two paths: sizes, flex basis, margins and padding keep their kind (px, fraction or
 * automatic), while borders and gaps end as plain floats and so keep px alone.
 */
#include "quilldash/style.hpp"

namespace quilldash {

namespace layout = platform::layout;

layout::Dimension to_dimension(StyleLength length) {
    switch (length.kind) {
    case StyleLength::Kind::Px: return layout::Dimension::px(length.value);
    case StyleLength::Kind::Fraction: return layout::Dimension::fraction(length.value);
    case StyleLength::Kind::Auto: break;
    }
    // Auto lands here, and so would a kind outside the enum.
    return layout::Dimension::automatic();
}

namespace {

// A fraction or auto length counts as 0 here: a gap of Fraction 0.5 gives 0, not half a pixel.
float px_or_zero(StyleLength length) { return length.kind == StyleLength::Kind::Px ? length.value : 0.0f; }

layout::Edges<layout::Dimension> to_edges(const Sides& sides) {
    // Edges is filled by position as left, right, top, bottom, not in the CSS order of top, right,
    // bottom, left.
    return {to_dimension(sides.left), to_dimension(sides.right), to_dimension(sides.top), to_dimension(sides.bottom)};
}

layout::AlignSelf to_align_self(layout::AlignItems align) {
    switch (align) {
    case layout::AlignItems::Start: return layout::AlignSelf::Start;
    case layout::AlignItems::End: return layout::AlignSelf::End;
    case layout::AlignItems::Center: return layout::AlignSelf::Center;
    case layout::AlignItems::Baseline: return layout::AlignSelf::Baseline;
    case layout::AlignItems::Stretch: return layout::AlignSelf::Stretch;
    }
    return layout::AlignSelf::Auto;
}

}  // namespace

layout::Style to_layout_style(const ElementStyle& style) {
    layout::Style out;
    out.display = style.display;
    out.flex_direction = style.flex_direction;
    out.flex_wrap = style.flex_wrap;
    // An unset optional leaves the default that layout::Style gave the field.
    if (style.justify_content) out.justify_content = *style.justify_content;
    if (style.align_items) out.align_items = *style.align_items;
    if (style.align_self) out.align_self = to_align_self(*style.align_self);
    out.flex_grow = style.flex_grow;
    out.flex_shrink = style.flex_shrink;
    out.flex_basis = to_dimension(style.flex_basis);
    out.width = to_dimension(style.width);
    out.height = to_dimension(style.height);
    out.min_width = to_dimension(style.min_width);
    out.min_height = to_dimension(style.min_height);
    out.max_width = to_dimension(style.max_width);
    out.max_height = to_dimension(style.max_height);
    out.margin = to_edges(style.margin);
    out.padding = to_edges(style.padding);
    out.border = {px_or_zero(style.border_width.left), px_or_zero(style.border_width.right),
                  px_or_zero(style.border_width.top), px_or_zero(style.border_width.bottom)};
    out.column_gap = px_or_zero(style.column_gap);
    out.row_gap = px_or_zero(style.row_gap);
    return out;
}

}  // namespace quilldash
