// Rasterizes a scene with cairo. Shadows are blurred here: cairo has no blur, so the shadow's shape is drawn
// into an alpha mask and smoothed with three box blurs, which approximate a Gaussian of the same spread.

#include "platform/ui/paint.hpp"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "scene.hpp"

namespace platform::ui {
namespace {

void rounded_rect(cairo_t* cr, Bounds b, Corners<float> r) {
    float max_r = std::min(b.size.width, b.size.height) / 2;
    auto clampr = [&](float v) { return std::clamp(v, 0.0f, max_r); };
    float tl = clampr(r.top_left), tr = clampr(r.top_right), br = clampr(r.bottom_right),
          bl = clampr(r.bottom_left);
    double x = b.left(), y = b.top(), w = b.size.width, h = b.size.height;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - tr, y + tr, tr, -M_PI / 2, 0);
    cairo_arc(cr, x + w - br, y + h - br, br, 0, M_PI / 2);
    cairo_arc(cr, x + bl, y + h - bl, bl, M_PI / 2, M_PI);
    cairo_arc(cr, x + tl, y + tl, tl, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void set_color(cairo_t* cr, Color c, float opacity) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * opacity);
}

// One horizontal and one vertical box-blur pass over an A8 buffer.
void box_blur(std::vector<std::uint8_t>& data, int w, int h, int stride, int radius) {
    if (radius <= 0) {
        return;
    }
    std::vector<std::uint8_t> tmp(data.size());
    int window = radius * 2 + 1;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* src = data.data() + y * stride;
        std::uint8_t* dst = tmp.data() + y * stride;
        int sum = 0;
        for (int x = -radius; x <= radius; ++x) {
            sum += (x >= 0 && x < w) ? src[x] : 0;
        }
        for (int x = 0; x < w; ++x) {
            dst[x] = static_cast<std::uint8_t>(sum / window);
            int add = x + radius + 1, sub = x - radius;
            sum += (add < w ? src[add] : 0) - (sub >= 0 ? src[sub] : 0);
        }
    }
    for (int x = 0; x < w; ++x) {
        int sum = 0;
        for (int y = -radius; y <= radius; ++y) {
            sum += (y >= 0 && y < h) ? tmp[y * stride + x] : 0;
        }
        for (int y = 0; y < h; ++y) {
            data[y * stride + x] = static_cast<std::uint8_t>(sum / window);
            int add = y + radius + 1, sub = y - radius;
            sum += (add < h ? tmp[add * stride + x] : 0) - (sub >= 0 ? tmp[sub * stride + x] : 0);
        }
    }
}

void paint_shadow(cairo_t* cr, const Scene::Shadow& s, float opacity, float scale) {
    const BoxShadow& sh = s.shadow;
    Bounds shape{{s.box.left() + sh.offset.x - sh.spread, s.box.top() + sh.offset.y - sh.spread},
                 {s.box.size.width + 2 * sh.spread, s.box.size.height + 2 * sh.spread}};
    Corners<float> radii{s.radii.top_left + sh.spread, s.radii.top_right + sh.spread,
                         s.radii.bottom_right + sh.spread, s.radii.bottom_left + sh.spread};
    cairo_save(cr);
    // An outer shadow is never drawn under its own box.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, -1e5, -1e5, 2e5, 2e5);
    rounded_rect(cr, s.box, s.radii);
    cairo_clip(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    if (sh.blur <= 0) {
        rounded_rect(cr, shape, radii);
        set_color(cr, sh.color, opacity);
        cairo_fill(cr);
        cairo_restore(cr);
        return;
    }
    float sigma = sh.blur / 2 * scale;
    int pad = static_cast<int>(std::ceil(sigma * 3));
    int w = static_cast<int>(std::ceil(shape.size.width * scale)) + 2 * pad;
    int h = static_cast<int>(std::ceil(shape.size.height * scale)) + 2 * pad;
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192) {
        cairo_restore(cr);
        return;
    }
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* mcr = cairo_create(mask);
    cairo_scale(mcr, scale, scale);
    rounded_rect(mcr, {{pad / scale, pad / scale}, shape.size}, radii);
    cairo_set_source_rgba(mcr, 0, 0, 0, 1);
    cairo_fill(mcr);
    cairo_destroy(mcr);
    cairo_surface_flush(mask);
    int stride = cairo_image_surface_get_stride(mask);
    std::uint8_t* bytes = cairo_image_surface_get_data(mask);
    std::vector<std::uint8_t> data(bytes, bytes + stride * h);
    // Three box blurs with these widths have the variance of a Gaussian of this sigma.
    int box = std::max(1, static_cast<int>(std::floor(sigma * 3 * std::sqrt(2 * M_PI) / 4 + 0.5)));
    for (int i = 0; i < 3; ++i) {
        box_blur(data, w, h, stride, box / 2);
    }
    std::memcpy(bytes, data.data(), data.size());
    cairo_surface_mark_dirty(mask);
    set_color(cr, sh.color, opacity);
    cairo_save(cr);
    cairo_translate(cr, shape.left() - pad / scale, shape.top() - pad / scale);
    cairo_scale(cr, 1 / scale, 1 / scale);
    cairo_mask_surface(cr, mask, 0, 0);
    cairo_restore(cr);
    cairo_surface_destroy(mask);
    cairo_restore(cr);
}

void paint_quad(cairo_t* cr, const Scene::Quad& q, float opacity) {
    if (q.background && q.background->a > 0) {
        rounded_rect(cr, q.bounds, q.radii);
        set_color(cr, *q.background, opacity);
        cairo_fill(cr);
    }
    const Sides<float>& b = q.border;
    if ((b.left > 0 || b.right > 0 || b.top > 0 || b.bottom > 0) && q.border_color.a > 0) {
        Bounds inner{{q.bounds.left() + b.left, q.bounds.top() + b.top},
                     {std::max(0.0f, q.bounds.size.width - b.left - b.right),
                      std::max(0.0f, q.bounds.size.height - b.top - b.bottom)}};
        Corners<float> ir{std::max(0.0f, q.radii.top_left - std::max(b.left, b.top)),
                          std::max(0.0f, q.radii.top_right - std::max(b.right, b.top)),
                          std::max(0.0f, q.radii.bottom_right - std::max(b.right, b.bottom)),
                          std::max(0.0f, q.radii.bottom_left - std::max(b.left, b.bottom))};
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        rounded_rect(cr, q.bounds, q.radii);
        if (!inner.empty()) {
            rounded_rect(cr, inner, ir);
        }
        set_color(cr, q.border_color, opacity);
        cairo_fill(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    }
}

void paint_text(cairo_t* cr, const Scene::Text& t, float opacity) {
    if (opacity < 1) {
        cairo_push_group(cr);
    }
    cairo_move_to(cr, t.origin.x, t.origin.y);
    set_color(cr, t.color, 1);
    pango_cairo_update_layout(cr, t.shaped->layout);
    pango_cairo_show_layout(cr, t.shaped->layout);
    if (opacity < 1) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, opacity);
    }
}

void paint_picture(cairo_t* cr, const Scene::Picture& p, float opacity) {
    const Image& img = *p.image;
    if (img.width <= 0 || img.height <= 0 ||
        img.pixels.size() < static_cast<std::size_t>(img.width) * img.height * 4) {
        return;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, img.width, img.height);
    int stride = cairo_image_surface_get_stride(surface);
    std::uint8_t* dst = cairo_image_surface_get_data(surface);
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            const std::uint8_t* s = &img.pixels[(static_cast<std::size_t>(y) * img.width + x) * 4];
            std::uint8_t r = img.format == PixelFormat::Rgba8 ? s[0] : s[2];
            std::uint8_t g = s[1];
            std::uint8_t b = img.format == PixelFormat::Rgba8 ? s[2] : s[0];
            std::uint8_t a = s[3];
            std::uint32_t px =
                (static_cast<std::uint32_t>(a) << 24) | (static_cast<std::uint32_t>(r * a / 255) << 16) |
                (static_cast<std::uint32_t>(g * a / 255) << 8) | static_cast<std::uint32_t>(b * a / 255);
            std::memcpy(dst + y * stride + x * 4, &px, 4);
        }
    }
    cairo_surface_mark_dirty(surface);
    cairo_save(cr);
    rounded_rect(cr, p.bounds, p.radii);
    cairo_clip(cr);
    cairo_translate(cr, p.bounds.left(), p.bounds.top());
    cairo_scale(cr, p.bounds.size.width / img.width, p.bounds.size.height / img.height);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint_with_alpha(cr, opacity);
    cairo_restore(cr);
    cairo_surface_destroy(surface);
}

void trace_path(cairo_t* cr, const Path& path, Point origin) {
    cairo_new_path(cr);
    for (const Path::Command& c : path.commands()) {
        switch (c.verb) {
            case Path::Verb::Move:
                cairo_move_to(cr, origin.x + c.points[0].x, origin.y + c.points[0].y);
                break;
            case Path::Verb::Line:
                cairo_line_to(cr, origin.x + c.points[0].x, origin.y + c.points[0].y);
                break;
            case Path::Verb::Cubic:
                cairo_curve_to(cr, origin.x + c.points[0].x, origin.y + c.points[0].y,
                               origin.x + c.points[1].x, origin.y + c.points[1].y, origin.x + c.points[2].x,
                               origin.y + c.points[2].y);
                break;
            case Path::Verb::Close:
                cairo_close_path(cr);
                break;
        }
    }
}

void paint_vector(cairo_t* cr, const Scene::Vector& v, float opacity) {
    cairo_set_tolerance(cr, std::max(0.01f, v.style.tolerance));
    trace_path(cr, *v.path, v.origin);
    if (v.style.fill) {
        set_color(cr, *v.style.fill, opacity);
        if (v.style.stroke) {
            cairo_fill_preserve(cr);
        } else {
            cairo_fill(cr);
        }
    }
    if (v.style.stroke) {
        set_color(cr, *v.style.stroke, opacity);
        cairo_set_line_width(cr, v.style.stroke_width);
        cairo_set_line_join(cr, v.style.join == LineJoin::Miter   ? CAIRO_LINE_JOIN_MITER
                                : v.style.join == LineJoin::Round ? CAIRO_LINE_JOIN_ROUND
                                                                  : CAIRO_LINE_JOIN_BEVEL);
        cairo_set_miter_limit(cr, v.style.miter_limit);
        cairo_set_line_cap(cr, v.style.cap == LineCap::Butt    ? CAIRO_LINE_CAP_BUTT
                               : v.style.cap == LineCap::Round ? CAIRO_LINE_CAP_ROUND
                                                               : CAIRO_LINE_CAP_SQUARE);
        cairo_stroke(cr);
    }
    cairo_new_path(cr);
}

}  // namespace

Pixmap rasterize(const Scene& scene, Size size, float scale) {
    int w = std::max(1, static_cast<int>(std::lround(size.width * scale)));
    int h = std::max(1, static_cast<int>(std::lround(size.height * scale)));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    for (const Scene::Item& item : scene.items()) {
        if (item.mask.empty() || item.opacity <= 0) {
            continue;
        }
        cairo_save(cr);
        cairo_rectangle(cr, item.mask.left(), item.mask.top(), item.mask.size.width, item.mask.size.height);
        cairo_clip(cr);
        std::visit(
            [&](const auto& p) {
                using T = std::decay_t<decltype(p)>;
                if constexpr (std::is_same_v<T, Scene::Quad>) {
                    paint_quad(cr, p, item.opacity);
                } else if constexpr (std::is_same_v<T, Scene::Shadow>) {
                    paint_shadow(cr, p, item.opacity, scale);
                } else if constexpr (std::is_same_v<T, Scene::Text>) {
                    paint_text(cr, p, item.opacity);
                } else if constexpr (std::is_same_v<T, Scene::Picture>) {
                    paint_picture(cr, p, item.opacity);
                } else {
                    paint_vector(cr, p, item.opacity);
                }
            },
            item.primitive);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    Pixmap pixmap;
    pixmap.width = w;
    pixmap.height = h;
    pixmap.stride = cairo_image_surface_get_stride(surface);
    const std::uint8_t* data = cairo_image_surface_get_data(surface);
    pixmap.bytes.assign(data, data + static_cast<std::size_t>(pixmap.stride) * h);
    cairo_surface_destroy(surface);
    return pixmap;
}

vantorel_core::Status write_png(const Pixmap& pixmap, const std::string& path) {
    std::vector<std::uint8_t> copy = pixmap.bytes;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        copy.data(), CAIRO_FORMAT_ARGB32, pixmap.width, pixmap.height, pixmap.stride);
    cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        return vantorel_core::Error{"PNG 파일을 쓸 수 없습니다: " + path + ": " +
                                    cairo_status_to_string(status)};
    }
    return {};
}

vantorel_core::Result<Pixmap> read_png(const std::string& path) {
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        std::string why = cairo_status_to_string(cairo_surface_status(surface));
        cairo_surface_destroy(surface);
        return vantorel_core::Error{"PNG 파일을 읽을 수 없습니다: " + path + ": " + why};
    }
    cairo_surface_t* argb = surface;
    if (cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) {
        int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
        argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* cr = cairo_create(argb);
        cairo_set_source_surface(cr, surface, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    cairo_surface_flush(argb);
    Pixmap pixmap;
    pixmap.width = cairo_image_surface_get_width(argb);
    pixmap.height = cairo_image_surface_get_height(argb);
    pixmap.stride = cairo_image_surface_get_stride(argb);
    const std::uint8_t* data = cairo_image_surface_get_data(argb);
    pixmap.bytes.assign(data, data + static_cast<std::size_t>(pixmap.stride) * pixmap.height);
    cairo_surface_destroy(argb);
    return pixmap;
}

}  // namespace platform::ui
