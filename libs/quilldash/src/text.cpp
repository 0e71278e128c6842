#include <algorithm>
#include <cmath>

#include "text_layout.hpp"

namespace quilldash {

TextSystem::TextSystem() : impl_(std::make_unique<Impl>()) {
    // A font map of its own (through fontconfig), never the UI's: renders run off the UI thread.
    impl_->font_map = pango_cairo_font_map_new();
    impl_->context = pango_font_map_create_context(impl_->font_map);
    // Glyphs advance by their unrounded widths, as a browser lays text out: rounding each advance to a whole
    // pixel widens every word by a fraction of a pixel per letter, and lines would break early.
    pango_context_set_round_glyph_positions(impl_->context, FALSE);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(impl_->context, options);
    cairo_font_options_destroy(options);
}

TextSystem::~TextSystem() {
    for (auto& [key, layout] : impl_->layouts) g_object_unref(layout);
    g_object_unref(impl_->context);
    g_object_unref(impl_->font_map);
}

float line_height_factor(float line_height) { return line_height > 0 ? line_height : 1.25f; }

namespace detail {

float shaping_size(float font_size) {
    if (!(font_size >= 1)) return 1;
    return std::min(font_size, 4096.0f);
}

PangoLayout* layout_for(TextSystem& system, const std::string& text, float font_size, bool bold, bool monospace) {
    auto key = std::make_tuple(text, shaping_size(font_size), bold, monospace);
    auto& layouts = system.impl().layouts;
    if (auto found = layouts.find(key); found != layouts.end()) return found->second;
    PangoLayout* layout = pango_layout_new(system.impl().context);
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, monospace ? "monospace" : "sans-serif");
    pango_font_description_set_weight(description, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_absolute_size(description, shaping_size(font_size) * PANGO_SCALE);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    // Lines start at the left whatever the script's direction: no alignment.
    pango_layout_set_auto_dir(layout, FALSE);
    pango_layout_set_width(layout, 2000 * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    layouts.emplace(std::move(key), layout);
    return layout;
}

}  // namespace detail

namespace {

// The widest laid-out line of `text` in px and the number of lines.
std::pair<double, int> laid_out_lines(TextSystem& system, const std::string& text, float font_size, bool bold,
                                      bool monospace) {
    PangoLayout* layout = detail::layout_for(system, text, font_size, bold, monospace);
    // Shaped at a bounded size; widths scale back to the asked size.
    const double scale = static_cast<double>(font_size) / detail::shaping_size(font_size);
    double width = 0;
    int lines = 0;
    for (GSList* l = pango_layout_get_lines_readonly(layout); l != nullptr; l = l->next) {
        PangoRectangle logical;
        pango_layout_line_get_extents(static_cast<PangoLayoutLine*>(l->data), nullptr, &logical);
        const double line_width = static_cast<double>(logical.width) / PANGO_SCALE * scale;
        if (!std::isnan(line_width)) width = std::max(width, line_width);
        ++lines;
    }
    return {width, lines};
}

}  // namespace

platform::layout::Size measure_text(const TextMeasure* measure, TextSystem& system) {
    if (measure == nullptr) return {0, 0};
    const float font_size = measure->font_size;
    if (!(font_size > 0)) return {0, 0};
    const float line_px = font_size * line_height_factor(measure->line_height);
    const bool foreign_space = measure->space_face && !measure->text.empty() && measure->text.back() == ' ';
    // A space in another face is measured apart and added to the text before it.
    const std::string& text = foreign_space ? measure->text.substr(0, measure->text.size() - 1) : measure->text;
    auto [width, lines] = laid_out_lines(system, text, font_size, measure->bold, measure->monospace);
    if (foreign_space) {
        const TextFace& face = *measure->space_face;
        if (face.font_size > 0) width += laid_out_lines(system, " ", face.font_size, face.bold, face.monospace).first;
    }
    const double height = std::ceil(static_cast<double>(lines) * line_px);
    // The width is left unrounded: words are placed one after another, and the layout rounds where each
    // lands, not how wide each is.
    return {static_cast<float>(width), std::isnan(height) ? font_size : std::max(static_cast<float>(height), font_size)};
}

platform::layout::MeasureOutput measure_leaf(const TextMeasure* measure, TextSystem& system) {
    platform::layout::MeasureOutput out;
    out.size = measure_text(measure, system);
    if (measure == nullptr || measure->text.empty() || measure->text.back() != ' ' || !(measure->font_size > 0)) return out;
    // The space that ends the word, in its own face, hangs past the end of the line the word ends.
    const TextFace face = measure->space_face.value_or(TextFace{measure->font_size, measure->bold, measure->monospace});
    if (face.font_size > 0)
        out.hanging_width = static_cast<float>(laid_out_lines(system, " ", face.font_size, face.bold, face.monospace).first);
    return out;
}

}  // namespace quilldash
