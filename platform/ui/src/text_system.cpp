#include "text_system.hpp"

#include <pango/pangocairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>

namespace platform::ui {
namespace {

// The preferred faces for Latin and Hangul; fontconfig falls back per character for the other scripts and
// emoji. The emoji face is left out on purpose: listed, it also takes digits and spaces, which it covers as
// keycaps.
constexpr const char* kSansFamilies = "Noto Sans, NanumGothic, sans-serif";
constexpr const char* kMonoFamilies = "DejaVu Sans Mono, NanumGothicCoding, monospace";

std::atomic<std::uint64_t> next_serial{1};

guint16 channel(float v) {
    return static_cast<guint16>(std::lround(std::clamp(v, 0.0f, 1.0f) * 65535.0f));
}

void insert(PangoAttrList* list, PangoAttribute* attr, std::size_t start, std::size_t end) {
    attr->start_index = static_cast<guint>(start);
    attr->end_index = static_cast<guint>(end);
    pango_attr_list_insert(list, attr);
}

void add_underline(PangoAttrList* list, const Underline& u, std::size_t start, std::size_t end) {
    insert(list, pango_attr_underline_new(u.wavy ? PANGO_UNDERLINE_ERROR : PANGO_UNDERLINE_SINGLE), start,
           end);
    insert(list, pango_attr_underline_color_new(channel(u.color.r), channel(u.color.g), channel(u.color.b)),
           start, end);
}

std::uint64_t hash_float(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

std::uint64_t hash_style(const TextStyle& s) {
    std::uint64_t h = hash_float(s.font_size);
    h = hash_combine(h, static_cast<std::uint64_t>(s.weight));
    h = hash_combine(h, hash_float(s.line_height_in_px()));
    h = hash_combine(h, static_cast<std::uint64_t>(s.align) | (static_cast<std::uint64_t>(s.family) << 8) |
                            (static_cast<std::uint64_t>(s.white_space) << 16) |
                            (static_cast<std::uint64_t>(s.overflow) << 24) |
                            (static_cast<std::uint64_t>(s.strikethrough) << 32));
    if (s.underline) {
        h = hash_combine(h, hash_float(s.underline->color.r) ^ (hash_float(s.underline->color.g) << 1) ^
                                (hash_float(s.underline->color.b) << 2) ^ (s.underline->wavy ? 7 : 3));
    }
    return h;
}

}  // namespace

std::uint64_t hash_combine(std::uint64_t seed, std::uint64_t value) {
    value *= 0x9E3779B97F4A7C15ull;
    value ^= value >> 32;
    seed ^= value + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2);
    return seed;
}

ShapedText::~ShapedText() {
    if (layout) {
        g_object_unref(layout);
    }
}

StyledText::StyledText() = default;

StyledText::StyledText(std::string text, std::vector<TextRun> runs)
    : state_(std::make_shared<TextLayoutState>()) {
    state_->text = std::move(text);
    state_->runs = std::move(runs);
    state_->serial = next_serial.fetch_add(1);
}

const std::string& StyledText::text() const {
    static const std::string empty;
    return state_ ? state_->text : empty;
}
const std::vector<TextRun>& StyledText::runs() const {
    static const std::vector<TextRun> none;
    return state_ ? state_->runs : none;
}

bool TextLayout::is_laid_out() const {
    return state_ && state_->painted;
}
Bounds TextLayout::bounds() const {
    return state_ ? state_->bounds : Bounds{};
}
float TextLayout::line_height() const {
    return is_laid_out() ? state_->painted->line_height : 0.0f;
}

std::size_t TextLayout::index_for_position(Point point) const {
    if (!is_laid_out()) {
        return 0;
    }
    const ShapedText& shaped = *state_->painted;
    float x = point.x - state_->bounds.origin.x;
    float y = point.y - state_->bounds.origin.y;
    y = std::clamp(y, 0.0f, std::max(0.0f, shaped.height - 0.5f));
    int index = 0, trailing = 0;
    pango_layout_xy_to_index(shaped.layout, static_cast<int>(x * PANGO_SCALE),
                             static_cast<int>(y * PANGO_SCALE), &index, &trailing);
    const char* text = pango_layout_get_text(shaped.layout);
    std::size_t length = std::strlen(text);
    const char* p = text + index;
    for (int i = 0; i < trailing && static_cast<std::size_t>(p - text) < length; ++i) {
        p = g_utf8_next_char(p);
    }
    return std::min(static_cast<std::size_t>(p - text), length);
}

std::optional<CaretPosition> TextLayout::position_for_index(std::size_t index) const {
    if (!is_laid_out()) {
        return std::nullopt;
    }
    const ShapedText& shaped = *state_->painted;
    if (index > shaped.text.size()) {
        return std::nullopt;
    }
    PangoRectangle pos;
    pango_layout_index_to_pos(shaped.layout, static_cast<int>(index), &pos);
    CaretPosition caret;
    caret.origin = {state_->bounds.origin.x + static_cast<float>(pos.x) / PANGO_SCALE,
                    state_->bounds.origin.y + static_cast<float>(pos.y) / PANGO_SCALE};
    caret.line_height = static_cast<float>(pos.height) / PANGO_SCALE;
    return caret;
}

TextSystem::TextSystem() {
    font_map_ = pango_cairo_font_map_new();
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(font_map_), 96.0);
    context_ = pango_font_map_create_context(font_map_);
    // Unhinted outlines at fractional positions: the same pixels on every machine with these fonts.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context_, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context_, FALSE);
}

TextSystem::~TextSystem() {
    cache_.clear();
    g_object_unref(context_);
    g_object_unref(font_map_);
}

std::shared_ptr<ShapedText> TextSystem::shape(std::string_view text, const std::vector<TextRun>* runs,
                                              std::uint64_t identity, const TextStyle& style,
                                              std::optional<float> wrap_width) {
    const std::uint64_t look = hash_combine(
        hash_style(style), wrap_width ? static_cast<std::uint64_t>(std::lround(*wrap_width * 64)) + 1 : 0);
    std::uint64_t key = identity ? hash_combine(identity, 0x5157) : std::hash<std::string_view>{}(text);
    key = hash_combine(key, look);
    if (auto it = cache_.find(key); it != cache_.end()) {
        it->second.last_frame = frame_;
        return it->second.shaped;
    }
    ++shape_count_;
    auto shaped = std::make_shared<ShapedText>();
    shaped->text.assign(text);
    shaped->wrap_width = wrap_width;
    shaped->look = look;
    if (runs) shaped->runs = *runs;
    PangoLayout* layout = pango_layout_new(context_);
    shaped->layout = layout;
    pango_layout_set_text(layout, shaped->text.data(), static_cast<int>(shaped->text.size()));

    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, style.family == FontFamily::Mono ? kMonoFamilies : kSansFamilies);
    pango_font_description_set_absolute_size(font, style.font_size * PANGO_SCALE);
    pango_font_description_set_weight(font, static_cast<PangoWeight>(style.weight));
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);

    const bool nowrap = style.white_space == WhiteSpace::NoWrap;
    if (wrap_width) {
        pango_layout_set_width(layout, static_cast<int>(std::max(1.0f, *wrap_width) * PANGO_SCALE));
    }
    if (nowrap && style.overflow == TextOverflow::EndEllipsis && wrap_width) {
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        pango_layout_set_height(layout, -1);
    } else if (nowrap) {
        pango_layout_set_width(layout, -1);
    } else if (wrap_width && *wrap_width <= 0) {
        // The min-content probe: one word per line, words kept whole, so the widest line is the longest word.
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    } else {
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    pango_layout_set_alignment(layout, style.align == TextAlign::Center  ? PANGO_ALIGN_CENTER
                                       : style.align == TextAlign::Right ? PANGO_ALIGN_RIGHT
                                                                         : PANGO_ALIGN_LEFT);

    PangoAttrList* attrs = pango_attr_list_new();
    std::size_t n = shaped->text.size();
    insert(attrs,
           pango_attr_line_height_new_absolute(static_cast<int>(style.line_height_in_px() * PANGO_SCALE)), 0,
           n);
    if (style.strikethrough) {
        insert(attrs, pango_attr_strikethrough_new(TRUE), 0, n);
    }
    if (style.underline) {
        add_underline(attrs, *style.underline, 0, n);
    }
    if (runs) {
        for (const TextRun& run : *runs) {
            std::size_t start = std::min(run.start, n), end = std::min(run.end, n);
            if (start >= end) {
                continue;
            }
            if (run.color) {
                insert(attrs,
                       pango_attr_foreground_new(channel(run.color->r), channel(run.color->g),
                                                 channel(run.color->b)),
                       start, end);
                if (run.color->a < 1) {
                    insert(attrs, pango_attr_foreground_alpha_new(channel(run.color->a)), start, end);
                }
            }
            if (run.weight) {
                insert(attrs, pango_attr_weight_new(static_cast<PangoWeight>(*run.weight)), start, end);
            }
            if (run.background) {
                insert(attrs,
                       pango_attr_background_new(channel(run.background->r), channel(run.background->g),
                                                 channel(run.background->b)),
                       start, end);
                if (run.background->a < 1) {
                    insert(attrs, pango_attr_background_alpha_new(channel(run.background->a)), start, end);
                }
            }
            if (run.underline) {
                add_underline(attrs, *run.underline, start, end);
            }
            if (run.strikethrough) {
                insert(attrs, pango_attr_strikethrough_new(TRUE), start, end);
            }
            if (run.family) {
                insert(attrs,
                       pango_attr_family_new(*run.family == FontFamily::Mono ? kMonoFamilies : kSansFamilies),
                       start, end);
            }
        }
    }
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);

    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    shaped->width = static_cast<float>(logical.width);
    shaped->height = static_cast<float>(logical.height);
    const int left = std::min(ink.x, logical.x), top = std::min(ink.y, logical.y);
    const int right = std::max(ink.x + ink.width, logical.x + logical.width);
    const int bottom = std::max(ink.y + ink.height, logical.y + logical.height);
    shaped->reach = {{static_cast<float>(left), static_cast<float>(top)},
                     {static_cast<float>(right - left), static_cast<float>(bottom - top)}};
    if (shaped->text.empty()) {
        shaped->height = style.line_height_in_px();
    }
    shaped->baseline = static_cast<float>(pango_layout_get_baseline(layout)) / PANGO_SCALE;
    shaped->line_height = style.line_height_in_px();
    shaped->ellipsized = pango_layout_is_ellipsized(layout) != FALSE;
    cache_[key] = {shaped, frame_};
    return shaped;
}

void TextSystem::end_frame() {
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (it->second.last_frame + 1 < frame_) {
            it = cache_.erase(it);
        } else {
            ++it;
        }
    }
    ++frame_;
}

}  // namespace platform::ui
