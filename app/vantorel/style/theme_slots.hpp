#pragma once
// The theme colours by their number in the current theme row (frame::theme_color), in the row's order.

#include <cstddef>

namespace vantorel::frame::slot {

inline constexpr std::size_t bg = 0;  // window and pane background
inline constexpr std::size_t surface = 1;
inline constexpr std::size_t panel = 2;
inline constexpr std::size_t overlay_subtle = 3;
inline constexpr std::size_t selected = 4;
inline constexpr std::size_t hover = 5;
inline constexpr std::size_t text = 6;
inline constexpr std::size_t text_secondary = 7;
inline constexpr std::size_t text_muted = 8;
inline constexpr std::size_t text_faint = 9;
inline constexpr std::size_t accent_wash = 10;
inline constexpr std::size_t border = 11;
inline constexpr std::size_t divider = 12;
inline constexpr std::size_t muted_solid = 13;  // an opaque muted grey
inline constexpr std::size_t accent = 14;
inline constexpr std::size_t accent_text = 15;  // text on an accent fill
inline constexpr std::size_t danger = 16;
inline constexpr std::size_t success = 17;
inline constexpr std::size_t warning = 18;
inline constexpr std::size_t info = 19;
inline constexpr std::size_t accent_fg = 20;  // the accent as a line colour: the focused input's border
inline constexpr std::size_t diff_added = 21;
inline constexpr std::size_t diff_added_bg = 22;
inline constexpr std::size_t diff_removed_bg = 23;
inline constexpr std::size_t scrim = 24;  // the layer behind modal dialogs

}  // namespace vantorel::frame::slot
