#pragma once
// The command-line agents' own brand colours, used wherever a view marks an agent by its colour (the
// provider labels, the settings' provider switches, the stored-session rows).

#include "platform/ui/geometry.hpp"

namespace vantorel::frame {

inline constexpr platform::ui::Color kClaudeBrand = platform::ui::rgb(0xD97757);
inline constexpr platform::ui::Color kCodexBrand = platform::ui::rgb(0x10A37F);

}  // namespace vantorel::frame
