/*
 * Paints a laid-out tree of boxes into an RGBA picture held in memory. paint_node starts the walk;
 * paint_box adds each box's layout position to its parent's, multiplies the opacities on the way
 * down, and draws a box before its children, so later drawing covers earlier. Float edges become
 * pixel ranges in candidates, and round corners are cut by testing pixel centres with inside.
 * Drawing ends in two writers, blend_pixel for partial opacity and set_pixel for solid colour, and
 * both drop positions outside the picture.
 */
#include "quilldash/paint.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "paint_text.hpp"

namespace quilldash {

namespace layout = platform::layout;

// Cuts towards zero, so 2.9 gives 2 and -0.7 gives 0. Casting a NaN or an out-of-range float to an
// integer is undefined in C++, so those cases are settled first: NaN becomes 0 and the rest stick
// at the nearest limit. The upper test uses 2147483648 because a float cannot hold 2147483647
// exactly.
std::int32_t to_pixel(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    if (value < -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

// Same idea for counts: NaN and everything at or below zero give 0, and values of 2^32 or more
// stick at the maximum.
std::uint32_t to_pixel_unsigned(float value) {
    if (std::isnan(value) || value <= 0) return 0;
    if (value >= 4294967296.0f) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(value);
}

namespace detail {

// Mixes the colour over what is already there, channel by channel. Red is the low byte of the
// packed colour and the first byte of the pixel. Blending 230 at alpha 0.5 over 12 gives 121.
void blend_pixel(PageImage& image, std::int64_t column, std::int64_t row, std::uint32_t colour, float alpha) {
    if (column < 0 || row < 0 || column >= image.width || row >= image.height) return;
    // The index is computed in size_t so a large picture cannot overflow 32 bits; the bounds test
    // above has already ruled out negative values, which would wrap here.
    std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(row) * image.width + static_cast<std::size_t>(column)) * 4];
    const float channels[3] = {static_cast<float>(colour & 0xFF), static_cast<float>((colour >> 8) & 0xFF),
                               static_cast<float>((colour >> 16) & 0xFF)};
    for (int i = 0; i < 3; ++i) {
        const float mixed = static_cast<float>(p[i]) * (1 - alpha) + channels[i] * alpha;
        // Clamped before the cast, since an alpha outside 0 to 1 can push the mix out of the byte
        // range.
        p[i] = static_cast<std::uint8_t>(std::clamp(mixed, 0.0f, 255.0f));
    }
    // The picture stays opaque whatever is blended into it, which is why the formula never reads
    // the old alpha.
    p[3] = 255;
}

void set_pixel(PageImage& image, std::int64_t column, std::int64_t row, std::uint32_t colour) {
    if (column < 0 || row < 0 || column >= image.width || row >= image.height) return;
    std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(row) * image.width + static_cast<std::size_t>(column)) * 4];
    p[0] = static_cast<std::uint8_t>(colour & 0xFF);
    p[1] = static_cast<std::uint8_t>((colour >> 8) & 0xFF);
    p[2] = static_cast<std::uint8_t>((colour >> 16) & 0xFF);
    p[3] = 255;
}

}  // namespace detail

namespace {

// A rectangle with corner radius r. inside expects r to be at most half of either side, or the
// corner zones would overlap; the callers cap it with std::min before building one.
struct Shape {
    float x, y, w, h, r;
};

// Whether a pixel centre lies in the shape: its rectangle (left and top edges in), and the corner circle when in
// a corner zone.
bool inside(const Shape& s, float cx, float cy) {
    // The right and bottom edges are out, so two shapes that share an edge never both claim a
    // pixel. A shape with negative width or height contains nothing.
    if (!(cx >= s.x && cx < s.x + s.w && cy >= s.y && cy < s.y + s.h)) return false;
    if (s.r <= 0) return true;
    const bool zone_x = cx < s.x + s.r || cx > s.x + s.w - s.r;
    const bool zone_y = cy < s.y + s.r || cy > s.y + s.h - s.r;
    if (!(zone_x && zone_y)) return true;
    // Picks the centre of the nearest corner circle. For a 10 by 10 shape at 0 with r = 4, pixel
    // (0, 0) has its centre 3.5 away on both axes: 24.5 is more than 16, so it is out. Pixel (1,
    // 1) gives 12.5 and is in.
    const float centre_x = cx < s.x + s.r ? s.x + s.r : s.x + s.w - s.r;
    const float centre_y = cy < s.y + s.r ? s.y + s.r : s.y + s.h - s.r;
    return (cx - centre_x) * (cx - centre_x) + (cy - centre_y) * (cy - centre_y) <= s.r * s.r;
}

// The candidate pixels of a rectangle, clipped to the picture so huge boxes cost only what can be seen.
struct Span {
    std::int64_t begin, end;
};
// Both edges are cut the same way, so boxes that touch share neither a gap nor a pixel: one from 0
// to 2.6 ends before column 2, and its neighbour starting at 2.6 begins at column 2.
Span candidates(float start, float length, std::uint32_t limit) {
    std::int64_t begin = to_pixel(start);
    std::int64_t end = to_pixel(start + length);
    begin = std::max<std::int64_t>(begin, 0);
    end = std::min<std::int64_t>(end, limit);
    // A range wholly outside the picture, or one with negative length, comes out empty instead of
    // reversed.
    return {begin, std::max(begin, end)};
}

// Calls visit once per covered pixel, which blending callers depend on: a second visit would
// darken or tint the pixel twice. Square shapes take the whole candidate range, while rounded ones
// also test each centre. With x = 2.6, column 2 is painted for a square box but not for a rounded
// one, as its centre 2.5 lies left of the edge.
template <class Visit>
void for_each_rounded_pixel(const PageImage& image, float x, float y, float w, float h, float radius, Visit&& visit) {
    const Span rows = candidates(y, h, image.height);
    const Span columns = candidates(x, w, image.width);
    if (radius <= 0) {
        for (std::int64_t row = rows.begin; row < rows.end; ++row)
            for (std::int64_t column = columns.begin; column < columns.end; ++column) visit(column, row);
        return;
    }
    const Shape shape{x, y, w, h, std::min({radius, w / 2, h / 2})};
    for (std::int64_t row = rows.begin; row < rows.end; ++row)
        for (std::int64_t column = columns.begin; column < columns.end; ++column)
            if (inside(shape, static_cast<float>(column) + 0.5f, static_cast<float>(row) + 0.5f)) visit(column, row);
}

// Square fill that skips the blending arithmetic when the colour covers fully.
void fill_or_set(PageImage& image, float x, float y, float w, float h, std::uint32_t colour, float opacity) {
    if (opacity < 1) {
        fill_rounded_rect(image, x, y, w, h, colour, opacity, 0);
        return;
    }
    for_each_rounded_pixel(image, x, y, w, h, 0,
                           [&](std::int64_t c, std::int64_t r) { detail::set_pixel(image, c, r, colour); });
}

// Draws a one-pixel border just inside the box. Rounded or translucent rings take the pixels that
// are in the outer shape but not in the inner one, touching each once so that corners are not
// blended twice. Solid square rings write four straight lines, where writing a corner twice
// changes nothing.
void paint_ring(PageImage& image, float x, float y, float w, float h, float radius, std::uint32_t colour,
                float opacity) {
    if (radius > 0 || opacity < 1) {
        const Shape outer{x, y, w, h, std::min({radius, w / 2, h / 2})};
        // One pixel in from every side, so the line is as wide on the right and bottom as on the left and top.
        const Shape inner{x + 1, y + 1, w - 2, h - 2,
                          std::min({std::max(radius - 1, 0.0f), (w - 2) / 2, (h - 2) / 2})};
        const Span rows = candidates(y, h, image.height);
        const Span columns = candidates(x, w, image.width);
        for (std::int64_t row = rows.begin; row < rows.end; ++row) {
            for (std::int64_t column = columns.begin; column < columns.end; ++column) {
                const float cx = static_cast<float>(column) + 0.5f, cy = static_cast<float>(row) + 0.5f;
                if (!inside(outer, cx, cy) || inside(inner, cx, cy)) continue;
                if (opacity < 1) detail::blend_pixel(image, column, row, colour, opacity);
                else detail::set_pixel(image, column, row, colour);
            }
        }
        return;
    }
    // Widened to 64 bits before the subtraction, because to_pixel may return the lowest 32-bit
    // value. These four positions are not clipped here; set_pixel drops the ones outside.
    const std::int64_t left = to_pixel(x), right = static_cast<std::int64_t>(to_pixel(x + w)) - 1;
    const std::int64_t top = to_pixel(y), bottom = static_cast<std::int64_t>(to_pixel(y + h)) - 1;
    const Span columns = candidates(x, w, image.width);
    const Span rows = candidates(y, h, image.height);
    for (std::int64_t column = columns.begin; column < columns.end; ++column) {
        detail::set_pixel(image, column, top, colour);
        detail::set_pixel(image, column, bottom, colour);
    }
    for (std::int64_t row = rows.begin; row < rows.end; ++row) {
        detail::set_pixel(image, left, row, colour);
        detail::set_pixel(image, right, row, colour);
    }
}

void paint_image(PageImage& target, const DecodedImage& source, float x, float y, float w, float h, float opacity) {
    // Written as a negated test so NaN sizes are refused too. Sides of at least 1 keep rows and
    // columns from being zero, and source_index divides by them.
    if (!(w >= 1 && h >= 1) || source.width == 0 || source.height == 0) return;
    const std::int64_t rows = to_pixel(h), columns = to_pixel(w);
    const std::int64_t left = to_pixel(x), top = to_pixel(y);
    // Only the rows and columns that land in the picture are sampled.
    const std::int64_t first_row = std::max<std::int64_t>(0, -top), last_row = std::min<std::int64_t>(rows, target.height - top);
    const std::int64_t first_column = std::max<std::int64_t>(0, -left),
                       last_column = std::min<std::int64_t>(columns, target.width - left);
    // Each target pixel takes the source pixel under its centre, in whole numbers: a picture drawn at its own
    // size is copied exactly, and one drawn at twice its size repeats every pixel exactly twice.
    auto source_index = [](std::int64_t target, std::int64_t target_size, std::uint32_t source_size) {
        // From 2 source pixels to 4 target pixels, targets 0 to 3 give 2/8, 6/8, 10/8 and 14/8,
        // that is 0, 0, 1, 1.
        const std::int64_t index = (2 * target + 1) * std::int64_t{source_size} / (2 * target_size);
        return static_cast<std::uint32_t>(std::min<std::int64_t>(index, std::int64_t{source_size} - 1));
    };
    for (std::int64_t r = first_row; r < last_row; ++r) {
        const std::uint32_t source_row = source_index(r, rows, source.height);
        for (std::int64_t c = first_column; c < last_column; ++c) {
            const std::uint32_t source_column = source_index(c, columns, source.width);
            const std::size_t at = (std::size_t{source_row} * source.width + source_column) * 4;
            // A pixel buffer shorter than its stated size leaves the missing pixels unpainted
            // instead of being read past its end.
            if (at + 3 >= source.pixels.size()) continue;
            const std::uint8_t* p = &source.pixels[at];
            const float alpha = static_cast<float>(p[3]) / 255.0f * opacity;
            if (alpha <= 0) continue;
            // Repacks the source bytes with red lowest, the order blend_pixel unpacks.
            detail::blend_pixel(target, left + c, top + r, p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16),
                                alpha);
        }
    }
}

// Maps the points from the view box to the box on screen, then stamps solid 2 by 2 blocks along
// each segment, which makes the stroke about two pixels wide.
void paint_polyline(PageImage& image, const Polyline& polyline, float x, float y, float w, float h) {
    if (polyline.points.size() < 2) return;
    const std::uint32_t colour = pack_rgb(polyline.stroke);
    auto map = [&](std::pair<float, float> p) {
        return std::pair<float, float>{x + p.first / polyline.view_box_width * w, y + p.second / polyline.view_box_height * h};
    };
    for (std::size_t i = 0; i + 1 < polyline.points.size(); ++i) {
        const auto [x0, y0] = map(polyline.points[i]);
        const auto [x1, y1] = map(polyline.points[i + 1]);
        // One step per pixel of the longer axis leaves no holes. From (0, 0) to (10, 4) there are
        // 10 steps, and step 5 stamps the block whose top left is (5, 2).
        const float span = std::ceil(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)));
        // Bounded so a segment between far-off points cannot take forever; the picture is at most 16,384 px.
        const std::uint32_t steps = std::max<std::uint32_t>(1, std::min(to_pixel_unsigned(span), 1u << 20));
        // Runs up to and including steps so the end point is drawn as well; steps is at least 1,
        // so t never divides by zero even when both points coincide.
        for (std::uint32_t s = 0; s <= steps; ++s) {
            const float t = static_cast<float>(s) / static_cast<float>(steps);
            const std::int64_t px = to_pixel(x0 + (x1 - x0) * t), py = to_pixel(y0 + (y1 - y0) * t);
            detail::set_pixel(image, px, py, colour);
            detail::set_pixel(image, px + 1, py, colour);
            detail::set_pixel(image, px, py + 1, colour);
            detail::set_pixel(image, px + 1, py + 1, colour);
        }
    }
}

}  // namespace

void fill_rounded_rect(PageImage& image, float x, float y, float w, float h, std::uint32_t colour, float alpha,
                       float radius) {
    for_each_rounded_pixel(image, x, y, w, h, radius,
                           [&](std::int64_t c, std::int64_t r) { detail::blend_pixel(image, c, r, colour, alpha); });
}

// Takes colours with alpha in the top byte and red above green and blue, unlike the packed colours
// elsewhere here. 0x80FF0000 becomes colour 0x0000FF at alpha 128/255, about 0.5, before opacity
// is applied.
void blend_rect(PageImage& image, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t argb,
                float opacity) {
    const float alpha = static_cast<float>(argb >> 24) / 255.0f * opacity;
    if (w < 1 || h < 1 || alpha <= 0) return;
    const std::uint32_t colour = ((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16);
    // Counted in 64 bits so that x + w and y + h cannot overflow; blend_pixel discards whatever
    // falls outside.
    for (std::int64_t row = y; row < std::int64_t{y} + h; ++row)
        for (std::int64_t column = x; column < std::int64_t{x} + w; ++column)
            detail::blend_pixel(image, column, row, colour, alpha);
}

namespace {

// Where each line of a text is drawn, down from the top of its line box in font sizes (with the default line
// height; a taller line box moves them with its centred glyphs): under the baseline, at the top of the
// capitals, through the middle of the small letters.
constexpr float kUnderlineAt = 1.05f;
constexpr float kOverlineAt = 0.05f;
constexpr float kLineThroughAt = 0.68f;

// The lines of a text box: each as long as the word, or on under the space that ends it where `space` (the
// lines that run on to the next box of the line) has it too.
void paint_lines(const RenderBox& box, const BoxText& word, bool spaced, TextLines space, float origin_x,
                 float origin_y, float full_length, TextSystem& fonts, PageImage& image, float opacity) {
    const float font_size = box.text->font_size;
    // Half of the height a line box gains over the default, which is how far centring moves its
    // glyphs. At size 20, a factor 0.5 above the default moves the lines down 5 px.
    const float shift = font_size * (line_height_factor(box.line_height) - line_height_factor(0)) / 2;
    // Filled on first need and shared by the three lines, so the word is measured at most once,
    // and not at all when every drawn line runs the full length.
    std::optional<float> word_length;
    auto length_of = [&](bool runs_on) {
        if (!spaced || runs_on) return full_length;
        if (!word_length) {
            const TextMeasure measure{word.text, font_size, box.line_height, word.bold, box.monospace, std::nullopt};
            // Measured without its closing space, and never allowed to be longer than the box's
            // own content.
            word_length = std::min(full_length, measure_text(&measure, fonts).width);
        }
        return *word_length;
    };
    const struct {
        bool drawn, runs_on;
        float at;
    } lines[] = {{box.lines.underline, space.underline, kUnderlineAt},
                 {box.lines.overline, space.overline, kOverlineAt},
                 {box.lines.line_through, space.line_through, kLineThroughAt}};
    for (const auto& line : lines) {
        if (!line.drawn) continue;
        // Thickness grows with the font but stays at least 1 px, so small text keeps its line. At
        // size 42 it is 3 px, and at size 10 it is held at 1.
        fill_or_set(image, origin_x, origin_y + shift + line.at * font_size, length_of(line.runs_on),
                    std::max(font_size / 14, 1.0f), pack_rgb(box.text->color), opacity);
    }
}

// Draws one box in the order shadow, background, borders, image, text, polyline, children. The
// layout gives positions relative to the parent, so x and y become the children's offset. space
// holds the lines that continue under this word's closing space.
void paint_box(const RenderBox& box, float offset_x, float offset_y, const layout::LayoutTree& tree,
               TextSystem& fonts, GlyphCache& cache, PageImage& image, float opacity, TextLines space) {
    const layout::Layout& l = tree.layout(box.node);
    const float x = offset_x + l.x, y = offset_y + l.y, w = l.width, h = l.height;
    // Each box fades its own drawing rather than the finished group: a 0.5 box inside a 0.5 box is
    // drawn at 0.25.
    const float effective = opacity * box.opacity.value_or(1.0f);

    if (box.box_shadow) {
        const BoxShadow& shadow = *box.box_shadow;
        const float alpha = shadow.alpha / 5 * effective;
        // Imitates a blur with five stacked rectangles, each larger than the last. For a blur of
        // 20 they grow by 0, 4, 8, 12 and 16 px on every side, so the middle gets all five layers
        // and the rim only one. With an alpha of 0.5 each layer has 0.1, and five add up to about
        // 0.41.
        for (int i = 0; i < 5; ++i) {
            const float s = 0.2f * static_cast<float>(i) * shadow.blur;
            fill_rounded_rect(image, x + shadow.x - s, y + shadow.y - s, w + 2 * s, h + 2 * s, pack_rgb(shadow.color),
                              alpha, box.border_radius + s);
        }
    }
    if (box.background) {
        const float alpha = box.background_alpha ? *box.background_alpha * effective : effective;
        const std::uint32_t colour = pack_rgb(*box.background);
        if (alpha < 1) {
            fill_rounded_rect(image, x, y, w, h, colour, alpha, box.border_radius);
        } else {
            for_each_rounded_pixel(image, x, y, w, h, box.border_radius,
                                   [&](std::int64_t c, std::int64_t r) { detail::set_pixel(image, c, r, colour); });
        }
    }
    if (box.border_color) paint_ring(image, x, y, w, h, box.border_radius, pack_rgb(*box.border_color), effective);
    // Single sides are drawn after the ring and cover it; the right and bottom ones are set back
    // by their own width so they stay inside the box.
    if (box.border_top) fill_or_set(image, x, y, w, box.border_top->width, pack_rgb(box.border_top->color), effective);
    if (box.border_right) {
        const float d = box.border_right->width;
        fill_or_set(image, x + w - d, y, d, h, pack_rgb(box.border_right->color), effective);
    }
    if (box.border_bottom) {
        const float d = box.border_bottom->width;
        fill_or_set(image, x, y + h - d, w, d, pack_rgb(box.border_bottom->color), effective);
    }
    if (box.border_left) fill_or_set(image, x, y, box.border_left->width, h, pack_rgb(box.border_left->color), effective);
    if (box.image) paint_image(image, *box.image, x, y, w, h, effective);
    if (box.text) {
        const layout::Style& style = tree.style(box.node);
        // Only pixel padding moves the text; padding in another unit counts as 0 here.
        const float padding_left = style.padding.left.unit == layout::Unit::Px ? style.padding.left.value : 0;
        const float padding_right = style.padding.right.unit == layout::Unit::Px ? style.padding.right.value : 0;
        const float padding_top = style.padding.top.unit == layout::Unit::Px ? style.padding.top.value : 0;
        const float origin_x = x + style.border.left + padding_left;
        const float origin_y = y + style.border.top + padding_top;
        // The space that parts a word from the next one only widens the box: the word is drawn alone, so the
        // space stays on its right in every script, and a line is drawn under it only when the line runs on.
        const bool spaced = !box.text->text.empty() && box.text->text.back() == ' ';
        BoxText word;
        if (spaced) {
            word = *box.text;
            word.text.pop_back();
        }
        // The text is copied only when a space has to be taken off; otherwise this refers to the
        // box's own text.
        const BoxText& drawn = spaced ? word : *box.text;
        detail::paint_text(image, fonts, cache, drawn, box.line_height, box.monospace, origin_x, origin_y, effective);
        if (box.lines.any()) {
            paint_lines(box, drawn, spaced, space, origin_x, origin_y, std::max(0.0f, w - padding_left - padding_right),
                        fonts, image, effective);
        }
    }
    if (box.polyline) paint_polyline(image, *box.polyline, x, y, w, h);
    // Children are painted in order, so a later sibling covers an earlier one where they overlap.
    // The last child has no next box, so its lines stop at its word.
    for (std::size_t i = 0; i < box.children.size(); ++i) {
        const RenderBox& child = box.children[i];
        // The next box is on the same line of a wrapping row when it starts to the right of this one.
        const bool runs_on = child.space_lines.any() && i + 1 < box.children.size() &&
                             tree.layout(box.children[i + 1].node).x > tree.layout(child.node).x;
        paint_box(child, x, y, tree, fonts, cache, image, effective, runs_on ? child.space_lines : TextLines{});
    }
}

}  // namespace

// The offset is added to the box's own layout position, so a caller that wants the box at a fixed
// spot must subtract that position first. No lines run on from the starting box.
void paint_node(const RenderBox& box, float offset_x, float offset_y, const layout::LayoutTree& tree,
                TextSystem& fonts, GlyphCache& cache, PageImage& image, float opacity) {
    paint_box(box, offset_x, offset_y, tree, fonts, cache, image, opacity, TextLines{});
}

}  // namespace quilldash
