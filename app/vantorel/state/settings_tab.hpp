#pragma once
// The four tabs of the settings panel in the order of its tab column. The value is the byte the window keeps
// in `AppState::settings_tab`.

#include <array>
#include <cstdint>
#include <string_view>

namespace vantorel::settings {

enum class SettingsTab : std::uint8_t { General = 0, Models = 1, Keybinds = 2, Connect = 3 };

inline constexpr std::array<SettingsTab, 4> kSettingsTabs = {SettingsTab::General, SettingsTab::Models,
                                                             SettingsTab::Keybinds, SettingsTab::Connect};

// "settings.tab.general", "settings.tab.models", "settings.tab.keybinds", "settings.tab.connect".
std::string_view settings_tab_label_key(SettingsTab tab);

// The tab a stored byte names; a byte past the last tab reads as General.
SettingsTab settings_tab_from_byte(std::uint8_t value);

}  // namespace vantorel::settings
