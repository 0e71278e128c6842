#pragma once
// A QR code drawn as plain layout elements: one row element per row of modules, each module a 6 px square,
// black for a dark module and white for a light one, whatever the theme.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/ui/element.hpp"

namespace vantorel::dialogs {

// Side of one module, px.
inline constexpr float kQrModulePx = 6.0f;
// The light border around the code, px.
inline constexpr float kQrQuietPaddingPx = 24.0f;

// One horizontal row element per input row, in order; byte 0 is a light module, any other byte a dark one.
std::vector<platform::ui::Element> qr_module_rows(std::vector<std::vector<std::uint8_t>> rows);

// The pairing dialog's code: `text` encoded at level M, its rows in a white box with the light border; an
// empty element when the text cannot be encoded.
platform::ui::Div qr_code_box(std::string_view text);

}  // namespace vantorel::dialogs
