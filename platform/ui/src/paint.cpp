// Rasterizes a scene with cairo. Shadows are blurred here: cairo has no blur, so the shadow's shape is drawn
// into an alpha mask and smoothed with three box blurs, which approximate a Gaussian of the same spread.

#include "platform/ui/paint.hpp"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "scene.hpp"

namespace platform::ui {

PixelRect intersect(const PixelRect& a, const PixelRect& b) {
    int l = std::max(a.x, b.x), t = std::max(a.y, b.y);
    int r = std::min(a.x + a.width, b.x + b.width), bo = std::min(a.y + a.height, b.y + b.height);
    if (r <= l || bo <= t) {
        return {};
    }
    return {l, t, r - l, bo - t};
}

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

// The shadow is made as an alpha mask on whole device pixels: the spread shape drawn in, blurred, and the
// box cut out again (an outer shadow is never drawn under its own box); then the colour is painted through
// it. Nothing in it depends on how much of the picture is being painted.
void paint_shadow(cairo_t* cr, const Scene::Shadow& s, float opacity, float scale) {
    const BoxShadow& sh = s.shadow;
    Bounds shape{{s.box.left() + sh.offset.x - sh.spread, s.box.top() + sh.offset.y - sh.spread},
                 {s.box.size.width + 2 * sh.spread, s.box.size.height + 2 * sh.spread}};
    Corners<float> radii{s.radii.top_left + sh.spread, s.radii.top_right + sh.spread,
                         s.radii.bottom_right + sh.spread, s.radii.bottom_left + sh.spread};
    float sigma = std::max(0.0f, sh.blur / 2 * scale);
    int pad = static_cast<int>(std::ceil(sigma * 3)) + 1;
    double left = shape.left(), top = shape.top(), right = shape.right(), bottom = shape.bottom();
    cairo_user_to_device(cr, &left, &top);
    cairo_user_to_device(cr, &right, &bottom);
    int x0 = static_cast<int>(std::floor(left)) - pad, y0 = static_cast<int>(std::floor(top)) - pad;
    int w = static_cast<int>(std::ceil(right)) + pad - x0, h = static_cast<int>(std::ceil(bottom)) + pad - y0;
    // Only the part of the mask under the clip is needed, and the blur carries a pixel less than `pad` far:
    // the mask is made for the clip and `pad` around it, and is exact under the clip.
    double cx1 = 0, cy1 = 0, cx2 = 0, cy2 = 0;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_clip_extents(cr, &cx1, &cy1, &cx2, &cy2);
    cairo_restore(cr);
    const int sx0 = std::max(x0, static_cast<int>(std::floor(cx1)) - pad);
    const int sy0 = std::max(y0, static_cast<int>(std::floor(cy1)) - pad);
    const int sx1 = std::min(x0 + w, static_cast<int>(std::ceil(cx2)) + pad);
    const int sy1 = std::min(y0 + h, static_cast<int>(std::ceil(cy2)) + pad);
    x0 = sx0;
    y0 = sy0;
    w = sx1 - sx0;
    h = sy1 - sy0;
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192) {
        return;
    }
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* mcr = cairo_create(mask);
    // The mask's user space is the window's, moved so the mask's first pixel is device pixel (x0, y0).
    cairo_translate(mcr, -x0, -y0);
    cairo_scale(mcr, scale, scale);
    rounded_rect(mcr, shape, radii);
    cairo_set_source_rgba(mcr, 0, 0, 0, 1);
    cairo_fill(mcr);
    cairo_surface_flush(mask);
    if (sigma > 0) {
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
    }
    rounded_rect(mcr, s.box, s.radii);
    cairo_set_operator(mcr, CAIRO_OPERATOR_CLEAR);
    cairo_fill(mcr);
    cairo_destroy(mcr);
    cairo_surface_flush(mask);
    cairo_save(cr);
    set_color(cr, sh.color, opacity);
    cairo_identity_matrix(cr);
    cairo_mask_surface(cr, mask, x0, y0);
    cairo_restore(cr);
    cairo_surface_destroy(mask);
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
    if (!t.shaped->layout) {
        return;  // a text in pieces is painted piece by piece
    }
    if (opacity < 1) {
        cairo_push_group(cr);
    }
    cairo_move_to(cr, t.origin.x, t.origin.y);
    set_color(cr, t.color, 1);
    // Bringing the layout's context up to this cairo context sets the context's matrix, and setting it marks
    // the context changed even when it is the same matrix: every layout of the (shared) context would then
    // be laid out and shaped again when it is painted next. So the context is brought up only when it has
    // not been yet or when the scale it paints at changed.
    PangoContext* context = pango_layout_get_context(t.shaped->layout);
    const PangoMatrix* known = pango_context_get_matrix(context);
    cairo_matrix_t now;
    cairo_get_matrix(cr, &now);
    if (known == nullptr || known->xx != now.xx || known->xy != now.xy || known->yx != now.yx ||
        known->yy != now.yy) {
        pango_cairo_update_layout(cr, t.shaped->layout);
    }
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

// A clip rectangle on whole device pixels. Cairo clips such a rectangle the same way whatever other clip
// it meets, which keeps a repaint of part of the picture equal to the whole repaint there.
struct PixelClip {
    int left, top, right, bottom;
};

PixelClip pixel_clip(Bounds b, float scale) {
    return {static_cast<int>(std::lround(b.left() * scale)), static_cast<int>(std::lround(b.top() * scale)),
            static_cast<int>(std::lround(b.right() * scale)), static_cast<int>(std::lround(b.bottom() * scale))};
}

// At a scale between whole ones (1.5: every other logical pixel edge falls inside a device pixel) a box's
// edges and borders move to the nearest device pixel edges, so a line is one row of its colour rather than
// two rows half covered. At a whole scale every whole logical edge is a device edge already: nothing moves.
Scene::Quad on_device_pixels(const Scene::Quad& q, float scale) {
    if (scale == std::floor(scale)) {
        return q;
    }
    auto edge = [scale](float v) { return std::round(v * scale) / scale; };
    auto line = [scale](float width) { return width > 0 ? std::max(1.0f, std::round(width * scale)) / scale : 0.0f; };
    Scene::Quad snapped = q;
    const float left = edge(q.bounds.left()), top = edge(q.bounds.top());
    snapped.bounds = {{left, top}, {edge(q.bounds.right()) - left, edge(q.bounds.bottom()) - top}};
    snapped.border = {line(q.border.left), line(q.border.right), line(q.border.top), line(q.border.bottom)};
    return snapped;
}

void paint_item(cairo_t* cr, const Scene::Item& item, float scale) {
    cairo_save(cr);
    const PixelClip clip = pixel_clip(item.mask, scale);
    cairo_matrix_t user;
    cairo_get_matrix(cr, &user);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
    cairo_clip(cr);
    cairo_set_matrix(cr, &user);
    std::visit(
        [&](const auto& p) {
            using T = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<T, Scene::Quad>) {
                paint_quad(cr, on_device_pixels(p, scale), item.opacity);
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

bool drawn(const Scene::Item& item) { return !item.mask.empty() && item.opacity > 0; }

// --- Comparing display lists -------------------------------------------------------------------------------

bool same_text(const ShapedText& a, const ShapedText& b) {
    return &a == &b || (a.look == b.look && a.text == b.text && a.runs == b.runs);
}

bool same_image(const std::shared_ptr<const Image>& a, const std::shared_ptr<const Image>& b) {
    return a == b || (a && b && a->width == b->width && a->height == b->height && a->format == b->format &&
                      a->pixels == b->pixels);
}

bool same_path(const std::shared_ptr<const Path>& a, const std::shared_ptr<const Path>& b) {
    return a == b || (a && b && a->commands() == b->commands());
}

// Whether two items put the same pixels on the picture.
bool same_item(const Scene::Item& a, const Scene::Item& b) {
    if (!(a.mask == b.mask) || a.opacity != b.opacity || a.primitive.index() != b.primitive.index()) {
        return false;
    }
    return std::visit(
        [&](const auto& p) {
            using T = std::decay_t<decltype(p)>;
            const T& q = std::get<T>(b.primitive);
            if constexpr (std::is_same_v<T, Scene::Quad>) {
                return p.bounds == q.bounds && p.background == q.background && p.border == q.border &&
                       p.border_color == q.border_color && p.radii == q.radii;
            } else if constexpr (std::is_same_v<T, Scene::Shadow>) {
                return p.box == q.box && p.radii == q.radii && p.shadow == q.shadow;
            } else if constexpr (std::is_same_v<T, Scene::Text>) {
                return p.origin == q.origin && p.color == q.color && same_text(*p.shaped, *q.shaped);
            } else if constexpr (std::is_same_v<T, Scene::Picture>) {
                return p.bounds == q.bounds && p.radii == q.radii && same_image(p.image, q.image);
            } else {
                return p.origin == q.origin && p.style == q.style && same_path(p.path, q.path);
            }
        },
        a.primitive);
}

std::uint64_t mix(std::uint64_t h, float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return hash_combine(h, bits);
}

std::uint64_t mix(std::uint64_t h, Bounds b) {
    return mix(mix(mix(mix(h, b.origin.x), b.origin.y), b.size.width), b.size.height);
}

// Equal for items that are the same_item; what tells them apart is mostly where they are.
std::uint64_t item_hash(const Scene::Item& item) {
    std::uint64_t h = mix(mix(item.primitive.index() + 1, item.mask), item.opacity);
    return std::visit(
        [&](const auto& p) {
            using T = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<T, Scene::Quad> || std::is_same_v<T, Scene::Picture>) {
                return mix(h, p.bounds);
            } else if constexpr (std::is_same_v<T, Scene::Shadow>) {
                return mix(h, p.box);
            } else if constexpr (std::is_same_v<T, Scene::Text>) {
                return hash_combine(mix(mix(h, p.origin.x), p.origin.y), p.shaped->look);
            } else {
                return mix(mix(h, p.origin.x), p.origin.y);
            }
        },
        item.primitive);
}

// --- Where an item paints ----------------------------------------------------------------------------------

// Every pixel the primitive may change, logical pixels, before the item's clip.
Bounds reach_of(const Scene::Item& item, float scale) {
    return std::visit(
        [&](const auto& p) -> Bounds {
            using T = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<T, Scene::Quad>) {
                return p.bounds;
            } else if constexpr (std::is_same_v<T, Scene::Shadow>) {
                const BoxShadow& sh = p.shadow;
                // The mask reaches three sigmas and a pixel past the spread shape, as paint_shadow pads it.
                float pad = (std::ceil(std::max(0.0f, sh.blur / 2 * scale) * 3) + 2) / scale;
                return {{p.box.left() + sh.offset.x - sh.spread - pad, p.box.top() + sh.offset.y - sh.spread - pad},
                        {p.box.size.width + 2 * (sh.spread + pad), p.box.size.height + 2 * (sh.spread + pad)}};
            } else if constexpr (std::is_same_v<T, Scene::Text>) {
                const Bounds& r = p.shaped->reach;
                return {{p.origin.x + r.left(), p.origin.y + r.top()}, r.size};
            } else if constexpr (std::is_same_v<T, Scene::Picture>) {
                return p.bounds;
            } else {
                Bounds e = p.path->extent();
                // A stroke reaches half its width past the path, a miter join up to the miter limit times that.
                float pad = p.style.stroke ? p.style.stroke_width / 2 * std::max(p.style.miter_limit, 1.5f) : 0;
                return {{p.origin.x + e.left() - pad, p.origin.y + e.top() - pad},
                        {e.size.width + 2 * pad, e.size.height + 2 * pad}};
            }
        },
        item.primitive);
}

PixelRect unite(const PixelRect& a, const PixelRect& b) {
    int l = std::min(a.x, b.x), t = std::min(a.y, b.y);
    int r = std::max(a.x + a.width, b.x + b.width), bo = std::max(a.y + a.height, b.y + b.height);
    return {l, t, r - l, bo - t};
}

bool empty(const PixelRect& r) { return r.width <= 0 || r.height <= 0; }
long long area(const PixelRect& r) { return static_cast<long long>(r.width) * r.height; }

// The logical rectangle as whole device pixels that cover it, with one pixel more on each side for the
// anti-aliased edge.
PixelRect covering(Bounds b, float scale, int margin) {
    int l = static_cast<int>(std::floor(b.left() * scale)) - margin;
    int t = static_cast<int>(std::floor(b.top() * scale)) - margin;
    int r = static_cast<int>(std::ceil(b.right() * scale)) + margin;
    int bo = static_cast<int>(std::ceil(b.bottom() * scale)) + margin;
    return {l, t, std::max(0, r - l), std::max(0, bo - t)};
}

PixelRect extent_of(const Scene::Item& item, float scale, const PixelRect& window) {
    const PixelClip c = pixel_clip(item.mask, scale);
    PixelRect clip = intersect({c.left, c.top, c.right - c.left, c.bottom - c.top}, window);
    return intersect(covering(reach_of(item, scale), scale, 1), clip);
}

// Joins rectangles that overlap or lie close, so a row of neighbouring changes becomes one rectangle.
void merge(std::vector<PixelRect>& rects) {
    constexpr long long slack = 64 * 64;  // what joining may add in pixels before two stay apart
    bool joined = true;
    while (joined) {
        joined = false;
        for (std::size_t i = 0; i < rects.size() && !joined; ++i) {
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                PixelRect u = unite(rects[i], rects[j]);
                if (area(u) <= area(rects[i]) + area(rects[j]) + slack) {
                    rects[i] = u;
                    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                    joined = true;
                    break;
                }
            }
        }
    }
}

cairo_surface_t* surface_for(Pixmap& pixmap) {
    return cairo_image_surface_create_for_data(pixmap.bytes.data(), CAIRO_FORMAT_ARGB32, pixmap.width,
                                               pixmap.height, pixmap.stride);
}

Pixmap blank_pixmap(Size size, float scale) {
    Pixmap pixmap;
    pixmap.width = std::max(1, static_cast<int>(std::lround(size.width * scale)));
    pixmap.height = std::max(1, static_cast<int>(std::lround(size.height * scale)));
    pixmap.stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, pixmap.width);
    pixmap.bytes.assign(static_cast<std::size_t>(pixmap.stride) * pixmap.height, 0);
    return pixmap;
}

}  // namespace

Pixmap rasterize(const Scene& scene, Size size, float scale) {
    Pixmap pixmap = blank_pixmap(size, scale);
    cairo_surface_t* surface = surface_for(pixmap);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    for (const Scene::Item& item : scene.items()) {
        if (drawn(item)) {
            paint_item(cr, item, scale);
        }
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    return pixmap;
}

struct KeptRaster::Impl {
    Pixmap pixmap;
    Size size;
    float scale = 0;
    // The items drawn last time, in paint order, with their hashes and the pixels each reaches (none for an
    // item that draws nothing): the scene's list as it stood.
    std::vector<Scene::Item> items;
    std::vector<std::uint64_t> hashes;
    std::vector<PixelRect> extents;
    std::vector<PixelRect> damage;
    // The scene those items came from and how many of its edits they hold.
    std::uint64_t generation = 0;
    std::size_t edits_seen = 0;
    // The new list's hashes and extents of the run [run_begin, run_begin + size) that may have changed.
    std::vector<std::uint64_t> run_hashes;
    std::vector<PixelRect> run_extents;
    // The diff's own lists, kept so that a small repaint allocates nothing.
    std::vector<std::pair<std::uint64_t, std::size_t>> by_hash;
    std::vector<bool> matched;

    // The run of the kept items that the scene's edits since the last update may have changed: items
    // [begin, old_end) became the scene's [begin, new_end), and the items around the run are the same in
    // both lists. False when the edits do not fit the kept list.
    bool edited_run(const Scene& scene, std::size_t& begin, std::size_t& old_end, std::size_t& new_end) const {
        std::size_t length = items.size();
        std::size_t head = length, tail = length;  // items before and after every edit so far
        for (std::size_t i = edits_seen; i < scene.edit_count(); ++i) {
            const Scene::Edit* edit = scene.edit(i);
            if (!edit) return false;
            const Scene::Edit& e = *edit;
            if (e.begin > e.old_end || e.old_end > length || e.begin > e.new_end) return false;
            head = std::min(head, e.begin);
            tail = std::min(tail, length - e.old_end);
            length = length - (e.old_end - e.begin) + (e.new_end - e.begin);
        }
        if (length != scene.items().size() || head + tail > std::min(items.size(), length)) return false;
        begin = head;
        old_end = items.size() - tail;
        new_end = length - tail;
        return true;
    }

    // The pixels where the run [begin, old_end) of the kept items and the run [begin, new_end) of the new
    // list differ: the extents of the items of either run that the other has no match for. Matches keep the
    // paint order, so outside these rectangles the same items paint in the same order. Narrows the runs to
    // the changed part, which the splice then replaces.
    void diff(const std::vector<Scene::Item>& now, std::size_t& begin, std::size_t& old_end, std::size_t& new_end) {
        const std::size_t base = begin;  // where run_hashes and run_extents start
        auto now_hash = [&](std::size_t j) { return run_hashes[j - base]; };
        while (begin < old_end && begin < new_end && hashes[begin] == now_hash(begin) &&
               same_item(items[begin], now[begin])) {
            ++begin;
        }
        while (old_end > begin && new_end > begin && hashes[old_end - 1] == now_hash(new_end - 1) &&
               same_item(items[old_end - 1], now[new_end - 1])) {
            --old_end;
            --new_end;
        }
        // The old run's items by hash, each hash's in paint order.
        by_hash.clear();
        for (std::size_t i = begin; i < old_end; ++i) {
            by_hash.emplace_back(hashes[i], i);
        }
        std::sort(by_hash.begin(), by_hash.end());
        matched.assign(old_end - begin, false);
        std::size_t next_old = begin;  // a match must come after the previous one
        for (std::size_t j = begin; j < new_end; ++j) {
            bool found = false;
            const std::uint64_t hash = now_hash(j);
            auto it = std::lower_bound(by_hash.begin(), by_hash.end(), std::make_pair(hash, std::size_t{0}));
            for (; it != by_hash.end() && it->first == hash; ++it) {
                const std::size_t i = it->second;
                if (i >= next_old && same_item(items[i], now[j])) {
                    matched[i - begin] = true;
                    next_old = i + 1;
                    found = true;
                    break;
                }
            }
            if (!found && !empty(run_extents[j - base])) {
                damage.push_back(run_extents[j - base]);
            }
        }
        for (std::size_t i = begin; i < old_end; ++i) {
            if (!matched[i - begin] && !empty(extents[i])) {
                damage.push_back(extents[i]);
            }
        }
    }
};

KeptRaster::KeptRaster() : impl_(std::make_unique<Impl>()) {}
KeptRaster::~KeptRaster() = default;

const Pixmap& KeptRaster::pixmap() const { return impl_->pixmap; }

const std::vector<PixelRect>& KeptRaster::update(const Scene& scene, Size size, float scale) {
    Impl& s = *impl_;
    s.damage.clear();
    const bool fresh = s.pixmap.bytes.empty() || !(size == s.size) || scale != s.scale;
    if (fresh) {
        s.pixmap = blank_pixmap(size, scale);
        s.size = size;
        s.scale = scale;
        s.items.clear();
        s.hashes.clear();
        s.extents.clear();
    }
    const PixelRect window{0, 0, s.pixmap.width, s.pixmap.height};
    const std::vector<Scene::Item>& now = scene.items();
    // The run to compare: the whole lists, or, for the same scene edited since, the run its edits touched.
    std::size_t begin = 0, old_end = s.items.size(), new_end = now.size();
    const bool same_scene = !fresh && scene.generation() == s.generation && s.edits_seen <= scene.edit_count();
    if (same_scene && s.edits_seen == scene.edit_count()) {
        return s.damage;  // the list painted last time
    }
    if (!(same_scene && s.edited_run(scene, begin, old_end, new_end))) {
        begin = 0;
        old_end = s.items.size();
        new_end = now.size();
    }
    s.generation = scene.generation();
    s.edits_seen = scene.edit_count();
    s.run_hashes.clear();
    s.run_extents.clear();
    for (std::size_t j = begin; j < new_end; ++j) {
        s.run_hashes.push_back(item_hash(now[j]));
        s.run_extents.push_back(drawn(now[j]) ? extent_of(now[j], scale, window) : PixelRect{});
    }
    const std::size_t run_begin = begin;
    if (fresh) {
        s.damage.push_back(window);
    } else {
        s.diff(now, begin, old_end, new_end);
        if (s.damage.size() > 64) {
            // Changes all over the window: one rectangle around them, without joining them pair by pair.
            PixelRect around = s.damage.front();
            for (const PixelRect& r : s.damage) {
                around = unite(around, r);
            }
            s.damage.assign(1, around);
        }
        merge(s.damage);
        long long total = 0;
        for (const PixelRect& r : s.damage) {
            total += area(r);
        }
        if (s.damage.size() > 32 || total * 2 > area(window)) {
            s.damage.assign(1, window);  // past this, one whole repaint is cheaper than the pieces
        }
    }

    // The kept list becomes the new one: only the changed run is copied, the items around it equal the new
    // ones, hashes and extents too.
    const auto offset = [](std::size_t i) { return static_cast<std::ptrdiff_t>(i); };
    s.items.erase(s.items.begin() + offset(begin), s.items.begin() + offset(old_end));
    s.items.insert(s.items.begin() + offset(begin), now.begin() + offset(begin), now.begin() + offset(new_end));
    s.hashes.erase(s.hashes.begin() + offset(begin), s.hashes.begin() + offset(old_end));
    s.hashes.insert(s.hashes.begin() + offset(begin), s.run_hashes.begin() + offset(begin - run_begin),
                    s.run_hashes.begin() + offset(new_end - run_begin));
    s.extents.erase(s.extents.begin() + offset(begin), s.extents.begin() + offset(old_end));
    s.extents.insert(s.extents.begin() + offset(begin), s.run_extents.begin() + offset(begin - run_begin),
                     s.run_extents.begin() + offset(new_end - run_begin));
    if (s.damage.empty()) {
        return s.damage;
    }

    cairo_surface_t* surface = surface_for(s.pixmap);
    cairo_t* cr = cairo_create(surface);
    for (const PixelRect& r : s.damage) {
        cairo_save(cr);
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
        cairo_clip(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_scale(cr, scale, scale);
        for (std::size_t i = 0; i < s.items.size(); ++i) {
            if (!empty(intersect(s.extents[i], r))) {
                paint_item(cr, s.items[i], scale);
            }
        }
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    return s.damage;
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
