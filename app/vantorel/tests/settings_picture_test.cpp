// The settings panel's General and Shortcuts tabs, each compared with a reference picture a person has looked
// at. Set VANTOREL_UPDATE_REFERENCE=1 to write new references (then look at them before checking them in).

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

#include "settings_test_support.hpp"
#include "testing/reference_picture.hpp"

namespace {

using vantorel::settings::SettingsTab;
using vantorel::shell::RootView;
using vantorel::testing::SettingsHost;
using vantorel::testing::ThemeGuard;

void expect_reference(SettingsHost& s, const char* name) {
    s.w().mouse_move({2, 598});  // nothing hovered
    s.w().run_until_idle();
    EXPECT_TRUE(testing_support::matches_reference_picture(
        s.w().pixels(), std::filesystem::path(VANTOREL_TEST_FIXTURES) / (std::string(name) + ".png"),
        std::filesystem::path(VANTOREL_BINARY_DIR) / (std::string(name) + ".actual.png")));
}

TEST(SettingsPicture, GeneralTabWithTheDefaultSettings) {
    ThemeGuard theme;
    SettingsHost s(SettingsTab::General);
    expect_reference(s, "settings_general");
}

TEST(SettingsPicture, GeneralTabAt2xAnd1_5x) {
    ThemeGuard theme;
    for (const auto& [scale, name] : {std::pair{2.0f, "settings_general_2x"}, std::pair{1.5f, "settings_general_1_5x"}}) {
        SettingsHost s(SettingsTab::General);
        s.w().set_scale_factor(scale);
        expect_reference(s, name);
    }
}

TEST(SettingsPicture, ShortcutsTabRecordingThePaletteWithTheLeftPanelRebound) {
    ThemeGuard theme;
    SettingsHost s(SettingsTab::Keybinds, R"({"keybinds":[["left_panel","cmd+shift+l"]]})");
    s.click("kb-set-palette");
    expect_reference(s, "settings_shortcuts");
}

}  // namespace
