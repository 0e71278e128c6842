#pragma once
// The painter: a laid-out tree of render boxes drawn straight into the page's RGBA buffer with hard edges and
// no clipping, blending new = old × (1 − alpha) + colour × alpha per channel, truncated; every write sets A to
// 255. Only glyph shapes come from the text library, rasterised into masks and blended by the painter.

#include <cstdint>
#include <memory>

#include "platform/layout/tree.hpp"
#include "quilldash/boxes.hpp"
#include "quilldash/text.hpp"

namespace quilldash {

// Float to pixel index: truncation toward zero, not-a-number 0, saturated at the 32-bit limits.
std::int32_t to_pixel(float value);
std::uint32_t to_pixel_unsigned(float value);

// Glyph masks rasterised during one render, by font, glyph and size.
class GlyphCache {
public:
    GlyphCache();
    ~GlyphCache();
    GlyphCache(const GlyphCache&) = delete;
    GlyphCache& operator=(const GlyphCache&) = delete;

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

// Packs a colour as R | G << 8 | B << 16.
constexpr std::uint32_t pack_rgb(Rgb c) { return c.r | (std::uint32_t{c.g} << 8) | (std::uint32_t{c.b} << 16); }

// Blends one colour at one alpha into the pixels of a rectangle with optional round corners.
void fill_rounded_rect(PageImage& image, float x, float y, float w, float h, std::uint32_t colour, float alpha,
                       float radius);

// Blends a block of w × h pixels at (x, y) with an ARGB colour (A << 24 | R << 16 | G << 8 | B) at
// (A ÷ 255) × opacity.
void blend_rect(PageImage& image, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                std::uint32_t argb, float opacity);

// Paints `box` and its children at the offset (the parent's absolute position) with the inherited opacity.
void paint_node(const RenderBox& box, float offset_x, float offset_y, const platform::layout::LayoutTree& tree,
                TextSystem& fonts, GlyphCache& cache, PageImage& image, float opacity);

}  // namespace quilldash
