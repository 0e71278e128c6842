// SVG markup drawn by librsvg through cairo, converted to straight RGBA.
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "quilldash/images.hpp"

namespace quilldash {

namespace {

// Casting a double outside the range of uint32 is undefined, so such values are pinned first. NaN
// and negatives become 0, which the size check in render_svg_markup turns down; huge values become
// the maximum.
std::uint32_t saturating_u32(double value) {
    if (std::isnan(value) || value <= 0) return 0;
    if (value >= 4294967295.0) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(value);
}

// The size an svg without width, height or view box is drawn at: the box an inline svg without a view box gets.
constexpr double kSizelessSvgSide = 24;

// The document's own size in px: its intrinsic size, else its view box, else 24 × 24.
void document_size(RsvgHandle* handle, double& width, double& height) {
    // False when the size cannot be worked out in px, for example when width and height are
    // percentages or are absent.
    if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height)) return;
    gboolean has_width = FALSE, has_height = FALSE, has_view_box = FALSE;
    RsvgLength w{}, h{};
    RsvgRectangle view_box{};
    rsvg_handle_get_intrinsic_dimensions(handle, &has_width, &w, &has_height, &h, &has_view_box, &view_box);
    // Both sides come from the same source, so a view box of 40 × 10 keeps its proportions.
    width = has_view_box ? view_box.width : kSizelessSvgSide;
    height = has_view_box ? view_box.height : kSizelessSvgSide;
}

}  // namespace

// Returns nothing when the bytes are empty or do not parse, when the scaled size is zero or over a
// limit, when the gate refuses it, or when drawing fails. The picture's width and height are those
// of the scaled canvas, not the document's own.
std::optional<DecodedImage> render_svg_markup(std::string_view bytes, const PictureGate& admit) {
    if (bytes.empty()) return std::nullopt;
    GError* error = nullptr;
    // Made from the bytes alone, with no base file: the markup can reach no file or address of its own.
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(bytes.data()), bytes.size(), &error);
    if (handle == nullptr) {
        if (error != nullptr) g_error_free(error);
        return std::nullopt;
    }
    // From here on there is one way out, at the bottom, so the error and the handle are released
    // on success and failure alike.
    std::optional<DecodedImage> result;
    double w = 0, h = 0;
    document_size(handle, w, h);
    {
        // Small drawings are enlarged until their shorter side is 128 px, by at most 8 times, and
        // large ones are never shrunk. 64 × 32 gives scale 4 and a canvas of 256 × 128; 10 × 10
        // would need 12.8 and stops at 8, giving 80 × 80; 400 × 200 stays at 1. The inner floor of
        // 1 keeps a zero side out of the division.
        const double scale = std::fmin(8.0, std::fmax(1.0, 128.0 / std::fmax(1.0, std::fmin(w, h))));
        // Rounded up so that a partly covered last column or row still has a pixel.
        const std::uint32_t width = saturating_u32(std::ceil(w * scale));
        const std::uint32_t height = saturating_u32(std::ceil(h * scale));
        // The size is checked, and admitted, before the canvas is made.
        if (width > 0 && height > 0 && width <= max_picture_side && height <= max_picture_side &&
            std::uint64_t{width} * height <= max_picture_pixels && (!admit || admit(width, height))) {
            cairo_surface_t* surface =
                cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height));
            // Cairo reports failure through the status of a surface object, not through a null
            // pointer, so the destroy below is due in either case.
            if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
                cairo_t* cr = cairo_create(surface);
                cairo_scale(cr, scale, scale);
                // In the document's own units: cairo_scale has already set up the enlargement, and
                // scaling here too would apply it twice.
                const RsvgRectangle viewport{0, 0, w, h};
                const gboolean drawn = rsvg_handle_render_document(handle, cr, &viewport, &error);
                cairo_destroy(cr);
                // Cairo requires a flush before the pixel memory is read directly.
                cairo_surface_flush(surface);
                if (drawn) {
                    DecodedImage image;
                    image.width = width;
                    image.height = height;
                    // Widened before multiplying so the byte count is not computed in 32 bits.
                    image.pixels.resize(std::size_t{width} * height * 4);
                    const unsigned char* data = cairo_image_surface_get_data(surface);
                    // Rows in cairo's memory may be padded, so they are stepped by stride, while
                    // the output rows are packed at width × 4.
                    const int stride = cairo_image_surface_get_stride(surface);
                    for (std::uint32_t y = 0; y < height; ++y) {
                        for (std::uint32_t x = 0; x < width; ++x) {
                            std::uint32_t pixel;
                            // ARGB32 is a 32-bit number in the machine's own byte order with alpha
                            // on top. Copying it out whole lets the shifts below work on either
                            // byte order.
                            std::memcpy(&pixel, data + std::size_t(y) * stride + std::size_t(x) * 4, 4);
                            const std::uint32_t a = pixel >> 24;
                            std::uint8_t rgb[3] = {static_cast<std::uint8_t>(pixel >> 16),
                                                   static_cast<std::uint8_t>(pixel >> 8),
                                                   static_cast<std::uint8_t>(pixel)};
                            std::uint8_t* out = &image.pixels[(std::size_t(y) * width + x) * 4];
                            // A clear pixel has no colour to recover, and its alpha of 0 would be
                            // a divisor below.
                            if (a == 0) {
                                std::memset(out, 0, 4);
                                continue;
                            }
                            // Cairo stores colours already multiplied by alpha; dividing undoes
                            // that. With alpha 51 (0.2), a stored 20 becomes 100. Opaque pixels
                            // need no change, and the clamp holds rounding within a byte.
                            if (a != 255) {
                                const double alpha = static_cast<double>(a) / 255.0;
                                for (std::uint8_t& c : rgb)
                                    c = static_cast<std::uint8_t>(
                                        std::clamp(std::trunc(static_cast<double>(c) / alpha + 0.5), 0.0, 255.0));
                            }
                            out[0] = rgb[0];
                            out[1] = rgb[1];
                            out[2] = rgb[2];
                            out[3] = static_cast<std::uint8_t>(a);
                        }
                    }
                    result = std::move(image);
                }
            }
            cairo_surface_destroy(surface);
        }
    }
    // Set here when drawing failed; a parse failure has returned earlier.
    if (error != nullptr) g_error_free(error);
    g_object_unref(handle);
    return result;
}

}  // namespace quilldash
