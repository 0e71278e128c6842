/*
 * Maps a settings tab to its text key and a stored byte back to a tab, falling back to General.
 */
#include "state/settings_tab.hpp"

namespace vantorel::settings {

std::string_view settings_tab_label_key(SettingsTab tab) {
    switch (tab) {
        case SettingsTab::General:
            return "settings.tab.general";
        case SettingsTab::Models:
            return "settings.tab.models";
        case SettingsTab::Keybinds:
            return "settings.tab.keybinds";
        case SettingsTab::Connect:
            return "settings.tab.connect";
    }
    return "settings.tab.general";
}

SettingsTab settings_tab_from_byte(std::uint8_t value) {
    // With four tabs, byte 3 gives Connect and byte 4 gives General.
    return value < kSettingsTabs.size() ? kSettingsTabs[value] : SettingsTab::General;
}

}  // namespace vantorel::settings
