#pragma once
// The General tab: the theme list, the language chips, the font size, four switches, remote access, the
// workspace-tab switches, the update row and the support row, in one column that scrolls under the id
// "settings-general".

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "handlers/listener_frame.hpp"
#include "platform/ui/element.hpp"
#include "platform/ui/geometry.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace vantorel::settings {

using vantorel_core::Language;

// The order of the language chips: the Language values with Thai after the two Chinese entries.
inline constexpr std::array<Language::Value, Language::kCount> LANGUAGE_ORDER = {
    Language::English,  Language::Korean,     Language::Japanese,   Language::SimplifiedChinese,
    Language::TraditionalChinese, Language::Thai, Language::Vietnamese, Language::Indonesian,
    Language::Spanish,  Language::Portuguese, Language::German,     Language::French,
    Language::Hindi,    Language::Arabic,     Language::Russian,
};

// Each language's name in that language, indexed by the Language value; the same in every UI language.
inline constexpr std::array<std::string_view, Language::kCount> LANGUAGE_NATIVE_NAMES = {
    "English",    "한국어",  "ไทย",      "日本語",   "简体中文", "繁體中文", "Tiếng Việt", "Bahasa Indonesia",
    "Español",    "Português", "Deutsch", "Français", "हिन्दी",     "العربية",  "Русский",
};

// The theme list's walk over the theme table: the next row to build and the context its listeners use.
struct ThemeRowCursor {
    std::size_t index = 0;
    const handlers::RootContext& cx;
};

// The element of the cursor's row, the cursor moved on; none after the last row.
std::optional<platform::ui::Element> theme_row(ThemeRowCursor& cursor);

// A 9 px dot filled with `color`, outlined in the current theme's colour 12.
platform::ui::Div theme_swatch(platform::ui::Color color);

}  // namespace vantorel::settings
