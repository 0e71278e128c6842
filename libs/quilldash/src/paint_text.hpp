#pragma once
// Pixel writes and text painting shared by the painter's files.

#include <cstdint>

#include "quilldash/paint.hpp"

namespace quilldash::detail {

// Writes outside the picture are skipped.
void blend_pixel(PageImage& image, std::int64_t column, std::int64_t row, std::uint32_t colour, float alpha);
void set_pixel(PageImage& image, std::int64_t column, std::int64_t row, std::uint32_t colour);

// Paints the text of a box with its top-left content corner at the origin.
void paint_text(PageImage& image, TextSystem& fonts, GlyphCache& cache, const BoxText& text, float line_height,
                bool monospace, float origin_x, float origin_y, float opacity);

}  // namespace quilldash::detail
