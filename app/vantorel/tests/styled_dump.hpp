#pragma once
// A styled text as one line: the display text, then each run with its range and its colours by theme
// number, then each link.

#include <string>

#include "conversation/styled_text.hpp"
#include "segment_dump.hpp"
#include "vantorel_core/text/theme.hpp"

namespace vantorel::conversation::testing {

inline std::string color_name(const vantorel_core::Rgba& color) {
    const vantorel_core::Theme& theme = vantorel_core::current_theme_row();
    for (std::size_t i = 0; i < vantorel_core::kThemeColorCount; ++i)
        if (theme.color(i) == color) return std::to_string(i);
    return "?";
}

inline std::string dump_run(const HighlightRun& run) {
    std::string out = "[" + std::to_string(run.range.start) + "," + std::to_string(run.range.end) + ")";
    if (run.color) out += " c" + color_name(*run.color);
    if (run.font_weight) out += " w" + std::to_string(*run.font_weight);
    if (run.background) out += " bg" + color_name(*run.background);
    if (run.underline) out += " u" + color_name(run.underline->color);
    return out;
}

inline std::string dump(const StyledText& styled) {
    std::string out = quoted(styled.text);
    for (const HighlightRun& run : styled.highlights) out += " " + dump_run(run);
    for (const LinkSpan& link : styled.links)
        out += " link[" + std::to_string(link.range.start) + "," + std::to_string(link.range.end) + ")=" + link.url;
    return out;
}

}  // namespace vantorel::conversation::testing
