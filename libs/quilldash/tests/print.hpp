#pragma once
// Readable gtest output for the renderer's records.

#include <ostream>

#include "quilldash/cascade.hpp"
#include "quilldash/style.hpp"

namespace quilldash {

inline std::ostream& operator<<(std::ostream& os, Rgb c) {
    return os << "rgb(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << ")";
}

inline std::ostream& operator<<(std::ostream& os, StyleLength l) {
    switch (l.kind) {
    case StyleLength::Kind::Px: return os << l.value << "px";
    case StyleLength::Kind::Fraction: return os << l.value * 100 << "%";
    case StyleLength::Kind::Auto: return os << "auto";
    }
    return os;
}

template <class T>
std::ostream& operator<<(std::ostream& os, const std::optional<T>& v) {
    if (!v) return os << "none";
    return os << *v;
}

inline std::ostream& operator<<(std::ostream& os, const Sides& s) {
    return os << "[l " << s.left << " r " << s.right << " t " << s.top << " b " << s.bottom << "]";
}

inline std::ostream& operator<<(std::ostream& os, const BorderSide& b) { return os << b.width << " " << b.color; }

inline std::ostream& operator<<(std::ostream& os, const BoxShadow& b) {
    return os << "shadow(" << b.x << "," << b.y << "," << b.blur << "," << b.color << "," << b.alpha << ")";
}

inline std::ostream& operator<<(std::ostream& os, const TextLines& l) {
    return os << (l.underline ? "u" : "-") << (l.overline ? "o" : "-") << (l.line_through ? "s" : "-");
}

inline void PrintTo(const ElementStyle& s, std::ostream* os) {
    *os << "{display " << int(s.display) << " dir " << int(s.flex_direction) << " wrap " << int(s.flex_wrap)
        << " justify " << (s.justify_content ? int(*s.justify_content) : -1) << " align "
        << (s.align_items ? int(*s.align_items) : -1) << " self " << (s.align_self ? int(*s.align_self) : -1)
        << " grow " << s.flex_grow << " shrink " << s.flex_shrink << " basis " << s.flex_basis << " w " << s.width
        << " h " << s.height << " minw " << s.min_width << " minh " << s.min_height << " maxw " << s.max_width
        << " maxh " << s.max_height << " margin " << s.margin << " padding " << s.padding << " border "
        << s.border_width << " gap " << s.column_gap << "/" << s.row_gap << " color " << s.color << " size "
        << s.font_size << " bold " << s.bold << " lh " << s.line_height << " bg " << s.background << " bga "
        << s.background_alpha << " opacity " << s.opacity << " " << s.box_shadow << " bc " << s.border_color
        << " bt " << s.border_top << " br " << s.border_right << " bb " << s.border_bottom << " bl "
        << s.border_left << " radius " << s.border_radius << " hidden " << s.hidden << " lines " << s.text_lines << "}";
}

inline std::ostream& operator<<(std::ostream& os, const TextFace& f) {
    return os << "face(" << f.font_size << (f.bold ? " bold" : "") << (f.monospace ? " mono" : "") << ")";
}

inline void PrintTo(const InlineRun& r, std::ostream* os) {
    *os << "{'" << r.text << "' space " << r.space_after << " space lines " << r.space_lines << " size " << r.font_size << " lh " << r.line_height << " bold " << r.bold << " lines "
        << r.lines << " mono " << r.monospace << " br " << r.line_break << " color " << r.color << " bg "
        << r.background << " bga " << r.background_alpha << " bc " << r.border_color << "}";
}

}  // namespace quilldash
