#pragma once
// The General tab: the theme list, the language chips, the font size, four switches, remote access, the
// workspace-tab switches, the update row and the support row, in one column that scrolls under the id
// "settings-general".

#include <array>
#include <string_view>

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

}  // namespace vantorel::settings
