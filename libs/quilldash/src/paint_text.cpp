// Text painting: glyphs laid out by Pango, rasterised by cairo into masks once per render, blended by the
// painter's own formula.
#include <algorithm>
#include <cstring>
#include <cmath>
#include <map>
#include <vector>

#include "paint_text.hpp"
#include "text_layout.hpp"

namespace quilldash {

namespace {

// An empty pixels vector means there is nothing to draw. Otherwise it holds one byte per pixel, or
// four when colour is set, and readers must check that flag before indexing.
struct GlyphMask {
    std::int32_t left = 0, top = 0;  // position of the mask's top-left pixel relative to the glyph origin
    std::int32_t width = 0, height = 0;
    bool colour = false;
    // Coverage per pixel, or straight R, G, B, A per pixel for a colour glyph.
    std::vector<std::uint8_t> pixels;
};

}  // namespace

// Keyed by the font's address and the glyph number. The cache takes no reference to the font, so
// fonts must outlive it: a new font at a reused address would find the old one's masks.
struct GlyphCache::Impl {
    std::map<std::pair<const void*, PangoGlyph>, GlyphMask> masks;
};

GlyphCache::GlyphCache() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl type to delete it.
GlyphCache::~GlyphCache() = default;

namespace {

// Glyph masks larger than this are not rasterised (only absurd font sizes reach it).
constexpr std::int64_t max_mask_pixels = 4096 * 4096;

// Draws one glyph into a temporary cairo surface and keeps the result as coverage or straight
// colour. Each early return gives an empty mask, which callers treat as nothing to draw.
GlyphMask rasterise(PangoFont* font, PangoGlyph glyph) {
    GlyphMask mask;
    cairo_scaled_font_t* scaled = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font));
    if (scaled == nullptr) return mask;
    cairo_glyph_t g{glyph, 0, 0};
    cairo_text_extents_t extents;
    cairo_scaled_font_glyph_extents(scaled, &g, 1, &extents);
    // Blank glyphs such as spaces have no ink and need no surface.
    if (extents.width <= 0 || extents.height <= 0) return mask;
    // Widened to whole pixels plus one on each side, leaving room for smoothed edges. A bearing of
    // 0.6 and a width of 7.1 give left -1 and right 9, so the mask is 10 wide.
    const double left = std::floor(extents.x_bearing) - 1, top = std::floor(extents.y_bearing) - 1;
    const double right = std::ceil(extents.x_bearing + extents.width) + 1;
    const double bottom = std::ceil(extents.y_bearing + extents.height) + 1;
    const double width = right - left, height = bottom - top;
    // Checked as doubles, before the casts below, so a huge or NaN size never reaches an integer
    // or an allocation.
    if (!(width > 0 && height > 0) || width * height > static_cast<double>(max_mask_pixels)) return mask;
    mask.left = static_cast<std::int32_t>(left);
    mask.top = static_cast<std::int32_t>(top);
    mask.width = static_cast<std::int32_t>(width);
    mask.height = static_cast<std::int32_t>(height);

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, mask.width, mask.height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_scaled_font(cr, scaled);
    // Drawn in black: an outline glyph leaves only coverage, a colour glyph its own colours.
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    // Moves the glyph origin so that the mask's corner falls on (0, 0); mask.left and mask.top
    // undo the shift when drawing.
    g.x = -left;
    g.y = -top;
    cairo_show_glyphs(cr, &g, 1);
    cairo_destroy(cr);
    // cairo asks for a flush before the surface memory is read directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<std::uint32_t> argb(static_cast<std::size_t>(mask.width) * mask.height);
    // Copied pixel by pixel because a cairo row may be padded beyond width * 4 bytes. The format
    // is a native 32-bit word, so the shifts below find alpha in the top byte on any byte order.
    // The copy must finish before the surface, which owns the data, is destroyed.
    for (std::int32_t row = 0; row < mask.height; ++row)
        for (std::int32_t column = 0; column < mask.width; ++column)
            std::memcpy(&argb[static_cast<std::size_t>(row) * mask.width + column],
                        data + static_cast<std::size_t>(row) * stride + static_cast<std::size_t>(column) * 4, 4);
    cairo_surface_destroy(surface);
    // Black ink leaves the colour bits at zero, so one non-zero bit marks a colour glyph.
    mask.colour = std::any_of(argb.begin(), argb.end(), [](std::uint32_t p) { return (p & 0xFFFFFF) != 0; });
    if (!mask.colour) {
        mask.pixels.resize(argb.size());
        for (std::size_t i = 0; i < argb.size(); ++i) mask.pixels[i] = static_cast<std::uint8_t>(argb[i] >> 24);
        return mask;
    }
    // cairo's ARGB is premultiplied: back to straight colour.
    mask.pixels.resize(argb.size() * 4);
    for (std::size_t i = 0; i < argb.size(); ++i) {
        const std::uint32_t p = argb[i];
        const std::uint32_t a = p >> 24;
        std::uint8_t* out = &mask.pixels[i * 4];
        // Avoids dividing by zero; resize has already zeroed these bytes, so the pixel stays
        // transparent.
        if (a == 0) continue;
        for (int channel = 0; channel < 3; ++channel) {
            const std::uint32_t c = (p >> (16 - 8 * channel)) & 0xFF;
            // Adding a / 2 rounds to nearest: a stored 64 at alpha 128 becomes (16320 + 64) / 128
            // = 128.
            out[channel] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (c * 255 + a / 2) / a));
        }
        out[3] = static_cast<std::uint8_t>(a);
    }
    return mask;
}

// Rasterises on the first request only, and remembers empty masks too. The returned reference
// stays valid as more glyphs are added, since std::map does not move its entries.
const GlyphMask& mask_of(GlyphCache& cache, PangoFont* font, PangoGlyph glyph) {
    auto& masks = cache.impl().masks;
    const auto key = std::pair<const void*, PangoGlyph>(font, glyph);
    auto found = masks.find(key);
    if (found == masks.end()) found = masks.emplace(key, rasterise(font, glyph)).first;
    return found->second;
}

// Places the mask's top-left pixel at x, y. Colour glyphs keep their own colours and ignore the
// text colour, but opacity applies to both kinds.
void draw_mask(PageImage& image, const GlyphMask& mask, std::int64_t x, std::int64_t y, std::uint32_t colour,
               float opacity) {
    for (std::int32_t row = 0; row < mask.height; ++row) {
        for (std::int32_t column = 0; column < mask.width; ++column) {
            const std::size_t at = static_cast<std::size_t>(row) * mask.width + column;
            if (mask.colour) {
                const std::uint8_t* p = &mask.pixels[at * 4];
                const float alpha = static_cast<float>(p[3]) / 255.0f * opacity;
                if (alpha <= 0) continue;
                detail::blend_pixel(image, x + column, y + row,
                                    p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16), alpha);
            } else {
                const float alpha = static_cast<float>(mask.pixels[at]) / 255.0f * opacity;
                if (alpha <= 0) continue;
                detail::blend_pixel(image, x + column, y + row, colour, alpha);
            }
        }
    }
}

}  // namespace

namespace detail {

// Walks the lines, runs and glyphs of the Pango layout and draws each glyph's cached mask at a
// whole-pixel position, so one mask per glyph serves everywhere.
void paint_text(PageImage& image, TextSystem& fonts, GlyphCache& cache, const BoxText& text, float line_height,
                bool monospace, float origin_x, float origin_y, float opacity) {
    if (!(text.font_size > 0)) return;
    const float factor = line_height_factor(line_height);
    const double line_px = static_cast<double>(text.font_size) * factor;
    const double line_feeds = static_cast<double>(std::count(text.text.begin(), text.text.end(), '\n'));
    // Limits how far down lines are drawn: one line per line feed plus one, at 1.3 font sizes or
    // more each. At size 10 with factor 1 and no line feed the limit is 13. With glyphs 12 high,
    // lines start at -1, 9 and 19, so a third is left out.
    const double buffer_height = std::max(0.0, (line_feeds + 1) * std::max(factor, 1.3f) * text.font_size);
    const std::int64_t base_x = to_pixel(origin_x), base_y = to_pixel(origin_y);
    const std::uint32_t colour = pack_rgb(text.color);

    PangoLayout* layout = layout_for(fonts, text.text, text.font_size, text.bold, monospace);
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    int index = 0;
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        // Pango counts in units of 1/PANGO_SCALE pixel from the top of the layout; subtracting the
        // line's own top leaves the ascent within that line.
        const double ascent = static_cast<double>(pango_layout_iter_get_baseline(iter) - logical.y) / PANGO_SCALE;
        const double glyph_height = static_cast<double>(logical.height) / PANGO_SCALE;
        // Each line is exactly line_px high, its glyphs centred in it as measuring counted them.
        const double top = index * line_px + (line_px - glyph_height) / 2;
        if (top > buffer_height) break;
        const double baseline = top + ascent;
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        // Kept in Pango units and rounded only for each glyph, so rounding errors do not pile up
        // along the line.
        int x = logical.x;
        // Pango lists runs in visual order, so moving x rightwards also holds for right-to-left
        // text.
        for (GSList* l = line->runs; l != nullptr; l = l->next) {
            auto* run = static_cast<PangoGlyphItem*>(l->data);
            PangoFont* font = run->item->analysis.font;
            for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
                const PangoGlyphInfo& info = run->glyphs->glyphs[i];
                // Missing and empty glyphs draw nothing, but the advance below still applies and
                // keeps the following glyphs in place.
                if (font != nullptr && (info.glyph & PANGO_GLYPH_UNKNOWN_FLAG) == 0 && info.glyph != PANGO_GLYPH_EMPTY) {
                    const GlyphMask& mask = mask_of(cache, font, info.glyph);
                    if (!mask.pixels.empty()) {
                        const std::int64_t gx = std::llround(static_cast<double>(x + info.geometry.x_offset) / PANGO_SCALE);
                        const std::int64_t gy =
                            std::llround(baseline + static_cast<double>(info.geometry.y_offset) / PANGO_SCALE);
                        draw_mask(image, mask, base_x + gx + mask.left, base_y + gy + mask.top, colour, opacity);
                    }
                }
                x += info.geometry.width;
            }
        }
        ++index;
    } while (pango_layout_iter_next_line(iter));
    // Reached by the early break as well, so the iterator is freed on both ways out of the loop.
    pango_layout_iter_free(iter);
}

}  // namespace detail
}  // namespace quilldash
