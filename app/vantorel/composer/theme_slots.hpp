#pragma once
// The theme colours the composer's views use, by their number in the current theme row (frame::theme_color).

#include <cstddef>

namespace vantorel::composer::slot {

inline constexpr std::size_t surface = 1;
inline constexpr std::size_t panel = 2;
inline constexpr std::size_t overlay_subtle = 3;
inline constexpr std::size_t selected = 4;
inline constexpr std::size_t hover = 5;
inline constexpr std::size_t text = 6;
inline constexpr std::size_t text_secondary = 7;
inline constexpr std::size_t text_muted = 8;
inline constexpr std::size_t text_faint = 9;
inline constexpr std::size_t border = 11;
inline constexpr std::size_t divider = 12;
inline constexpr std::size_t accent = 14;
inline constexpr std::size_t accent_text = 15;  // text on an accent fill
inline constexpr std::size_t danger = 16;
inline constexpr std::size_t warning = 18;
inline constexpr std::size_t accent_fg = 20;  // the accent as a line colour: the focused input's border

}  // namespace vantorel::composer::slot
