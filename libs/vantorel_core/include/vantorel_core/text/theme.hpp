#pragma once
// The fourteen built-in colour themes and the one theme that is current for the whole process.
//
// Every window reads the current row while it builds a frame, so a change through `set_theme` shows in all
// windows at their next frame. The settings keep the current row's `id` under the key `theme`.
// The current theme is meant to be read and written on the UI thread only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vantorel_core {

// One 8-bit RGBA colour.
struct Rgba {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 0;

    // The same colour with another alpha.
    constexpr Rgba with_alpha(std::uint8_t new_alpha) const { return {red, green, blue, new_alpha}; }
    friend constexpr bool operator==(const Rgba&, const Rgba&) = default;
};

// Builds a colour from 0xRRGGBBAA.
constexpr Rgba rgba(std::uint32_t packed) {
    return {static_cast<std::uint8_t>(packed >> 24), static_cast<std::uint8_t>(packed >> 16),
            static_cast<std::uint8_t>(packed >> 8), static_cast<std::uint8_t>(packed)};
}

// One row of the theme table: 25 colour roles in a fixed order.
struct Theme {
    std::string_view id;     // the settings value
    std::string_view label;  // shown in the settings panel's theme list
    Rgba bg;                 // window and pane background
    Rgba surface;            // raised surfaces: dialogs, kanban columns, the composer box
    Rgba panel;              // pane headers, editor, sidebar rows, search bar, side panel, popups
    Rgba overlay_subtle;     // the faintest overlay
    Rgba selected;           // the selected or current entry
    Rgba hover;              // under the pointer; key chips, dragged cards
    Rgba text;
    Rgba text_secondary;
    Rgba text_muted;   // headings of help overlays, details
    Rgba text_faint;   // placeholders, hints, counters
    Rgba accent_wash;  // the accent at about a fifth opacity
    Rgba border;       // controls, rows and chips
    Rgba divider;      // the subtler outline of panels and swatches
    Rgba muted_solid;  // an opaque muted grey
    Rgba accent;       // accent fills, the selected theme's border, links
    Rgba accent_text;  // text on an accent fill
    Rgba danger;       // errors, destructive actions, removed diff text
    Rgba success;
    Rgba warning;
    Rgba info;
    Rgba accent_fg;        // the accent as a text or line colour on the background
    Rgba diff_added;       // text of added diff lines
    Rgba diff_added_bg;    // background of added diff lines
    Rgba diff_removed_bg;  // background of removed diff lines
    Rgba scrim;            // the layer behind modal dialogs
    bool light = false;    // one of the light themes

    // Colour number `index` in declaration order: 0 `bg` … 24 `scrim`. Views name colours by these numbers.
    // An index past the last colour reads as transparent black.
    Rgba color(std::size_t index) const;
};

inline constexpr std::size_t kThemeColorCount = 25;

inline constexpr std::size_t kThemeCount = 14;

// dark, light, vantorel, carbon, circuit, ember, ruby, paper, nord, mocha, gruvbox, tokyonight, rosepine,
// latte, in this order.
extern const std::array<Theme, kThemeCount> THEMES;

// Makes the theme with this id current and returns its index. The id is compared exactly; any other text
// (the empty text too) selects `dark`, index 0.
std::size_t set_theme(std::string_view id);

// The index of the current theme, clamped to the last row.
std::size_t current_theme();
// The current row of `THEMES`.
const Theme& current_theme_row();
// Sets the index directly, for restoring a raw saved index; reads still clamp it.
void set_current_theme_index(std::size_t index);

// The colour families of tinted chips.
enum class TintKind : std::uint8_t { Info = 0, Neutral = 1, Success = 2, Warning = 3 };

struct TintColors {
    Rgba solid;   // text or icon
    Rgba faint;   // background
    Rgba strong;  // border
};

// The tint colours of the current theme. Neutral takes the theme's muted text, selected and border colours;
// the others take one colour with the alphas ff, 31 and 89. Every kind above Warning reads as Warning.
TintColors theme_tint_colors(TintKind kind);

}  // namespace vantorel_core
