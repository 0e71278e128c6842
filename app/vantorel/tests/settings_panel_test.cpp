// The settings panel's frame: the scrim and the panel box, the title bar's close button, the tab column, and
// the keys that open and close it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings_test_support.hpp"
#include "shell_key_host.hpp"
#include "style/theme_color.hpp"

namespace {

namespace ui = platform::ui;
using vantorel::frame::theme_color;
using vantorel::settings::SettingsTab;
using vantorel::shell::RootView;
using vantorel::testing::RootViewHost;
using vantorel::testing::SettingsHost;

// The number in the id is the enumerator's own value, the same number the view keeps in
// settings_tab, so one SettingsTab serves both to find a button and to check the stored tab.
ui::ElementId tab_id(SettingsTab tab) { return ui::ElementId("set-tab", static_cast<std::uint64_t>(tab)); }

// Each case gets a fresh host, because a click that closes the panel leaves nothing for the next
// case to click. The click points are offsets from the measured corner. With the panel's top at
// 80, the y offsets -40 and 470 become 40 and 550: outside the panel's span of 80 to 520, yet
// still inside the 600 high window.
TEST(SettingsPanel, AClickInsideThePanelKeepsItOpenAndOneOnTheScrimAroundItClosesIt) {
    struct Case {
        const char* where;
        float x, y;  // relative to the panel's top-left corner (negative: outside it)
        bool stays_open;
    };
    const Case cases[] = {
        {"empty spot of the tab column", 40, 400, true},
        {"empty spot of the title bar", 300, 15, true},
        {"above the panel", 300, -40, false},
        {"left of the panel", -60, 200, false},
        {"right of the panel", 700, 200, false},
        {"below the panel", 300, 470, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        SettingsHost s(SettingsTab::Models);
        const ui::ElementInfo panel = s.w().element({"settings-panel"});
        // The offsets in the table depend on this size: 700 lies to the right only while the width
        // is 640, and 470 lies below only while the height is 440.
        EXPECT_EQ(panel.bounds.size.width, 640.0f);
        EXPECT_EQ(panel.bounds.size.height, 440.0f);
        EXPECT_EQ(panel.bounds.top(), 80.0f);
        s.w().click(ui::Point{panel.bounds.left() + c.x, panel.bounds.top() + c.y});
        s.w().run_until_idle();
        EXPECT_EQ(s.view().settings_open, c.stays_open);
        EXPECT_EQ(s.shows("settings-panel"), c.stays_open);
        // 1 is the number of Models, the tab the host was opened on, and it must hold whether or
        // not the click closed the panel.
        EXPECT_EQ(s.view().settings_tab, 1) << "closing keeps the tab";
    }
}

// The test moves from General to Keybinds before closing, so a reopened panel that fell back to
// its first tab would be noticed.
TEST(SettingsPanel, TheCloseButtonClosesAndTheTabSurvivesReopening) {
    SettingsHost s(SettingsTab::General);
    s.click(tab_id(SettingsTab::Keybinds));
    s.click("settings-close");
    EXPECT_FALSE(s.view().settings_open);
    EXPECT_FALSE(s.shows("settings-panel"));
    // Only the open flag changes here. The tab shown afterwards can therefore come only from the
    // settings_tab value that survived the close.
    s.set([](RootView& v) { v.settings_open = true; });
    EXPECT_TRUE(s.shows("settings-keybinds"));
    EXPECT_EQ(s.w().element({tab_id(SettingsTab::Keybinds)}).background, theme_color(4));
}

// After each click all four buttons and all four bodies are checked, so a body left behind or a
// second marked button fails too. Starting on Connect makes every click in the table a real change
// of tab, the last one included.
TEST(SettingsPanel, EachTabButtonShowsItsBodyAndIsTheOnlyOneMarked) {
    struct Case {
        SettingsTab tab;
        const char* label;
        ui::ElementId body_element;  // found only in that tab's body
    };
    const Case cases[] = {
        {SettingsTab::General, "General", "settings-general"},
        {SettingsTab::Models, "Models", ui::ElementId("provider-toggle", 1)},
        {SettingsTab::Keybinds, "Shortcuts", "settings-keybinds"},
        {SettingsTab::Connect, "Account", "account-status"},
    };
    SettingsHost s(SettingsTab::Connect);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        s.click(tab_id(c.tab));
        EXPECT_EQ(s.view().settings_tab, static_cast<std::uint8_t>(c.tab));
        EXPECT_TRUE(s.view().settings_open);
        for (const Case& other : cases) {
            // The click helper has already moved the pointer away, so the colours read here are
            // the resting ones and not the hover background, theme colour 5.
            const ui::ElementInfo button = s.w().element({tab_id(other.tab)});
            EXPECT_EQ(button.text, other.label);
            EXPECT_EQ(s.shows(other.body_element), other.tab == c.tab) << other.label;
            if (other.tab == c.tab) {
                EXPECT_EQ(button.background, theme_color(4)) << other.label;
                EXPECT_EQ(button.text_color, theme_color(6)) << other.label;
            } else {
                EXPECT_FALSE(button.background.has_value()) << other.label;
                EXPECT_EQ(button.text_color, theme_color(8)) << other.label;
            }
        }
    }
    // The host was built without settings text, so no file was written beforehand that could hide
    // a save.
    EXPECT_FALSE(s.settings_file_exists()) << "choosing a tab saves nothing";
}

TEST(SettingsPanel, ANewWindowStartsClosedOnGeneral) {
    RootViewHost host;
    auto first = host.open_first();
    // Both values differ from what the second window must start with, so state carried over from
    // the first window would show up in the checks.
    first.update([](RootView& v, ui::Context<RootView>&) {
        v.settings_open = true;
        v.settings_tab = 3;
    });
    auto second = host.open_new_window(host.project().string());
    EXPECT_FALSE(second.read().settings_open);
    EXPECT_EQ(second.read().settings_tab, 0);
}

TEST(SettingsPanel, TheWindowFrameShowsThePanelAndItsKeys) {
    vantorel::testing::KeyHost keys;
    // The file, onboarding and help are cleared so that the Escape below has only the panel to
    // close.
    keys.set([](RootView& v) {
        v.settings_open = true;
        v.settings_tab = 1;
        v.open_file.reset();
        v.onboarding_open = false;
        v.help_open = false;
    });
    EXPECT_FALSE(keys.window->find({"settings-panel"}).empty());
    keys.press("ctrl-,");
    EXPECT_TRUE(keys.view().settings_open) << "Ctrl+, does not toggle";
    EXPECT_EQ(keys.view().settings_tab, 1);
    keys.press("escape");
    EXPECT_FALSE(keys.view().settings_open);
    EXPECT_TRUE(keys.window->find({"settings-panel"}).empty());
}

// All three layers start open and each press may close just one. The layers still waiting their
// turn are checked after each press, so an Escape that closed two at once would fail.
TEST(SettingsPanel, EscapeClosesTheHelpThenThePanelThenTheOpenFile) {
    vantorel::testing::KeyHost keys;
    keys.set([](RootView& v) {
        v.settings_open = true;
        v.onboarding_open = false;
        v.help_open = true;
        v.open_file = vantorel_core::EditorDoc::open("notes.md", "/tmp/notes.md", "x", vantorel_core::DocAccess::ReadOnly);
    });
    keys.press("escape");
    EXPECT_FALSE(keys.view().help_open);
    EXPECT_TRUE(keys.view().settings_open);
    EXPECT_TRUE(keys.view().open_file.has_value());
    keys.press("escape");
    EXPECT_FALSE(keys.view().settings_open);
    EXPECT_TRUE(keys.view().open_file.has_value());
    keys.press("escape");
    EXPECT_FALSE(keys.view().open_file.has_value());
}

TEST(SettingsPanel, ControlsShowTheirHoverStyle) {
    enum class Reads { Background, TextColor, Opacity };
    struct Case {
        SettingsTab tab;
        ui::ElementId id;
        Reads reads;
        std::size_t colour;  // theme colour, for Background and TextColor
        float opacity;       // for Opacity
    };
    // The second row hovers the tab that is already selected: its hover colour 5 must win over the
    // selected colour 4. The provider toggle shows hover through opacity instead of a colour, so
    // its colour column is unused.
    const Case cases[] = {
        {SettingsTab::General, tab_id(SettingsTab::Models), Reads::Background, 5, 0},
        {SettingsTab::General, tab_id(SettingsTab::General), Reads::Background, 5, 0},
        {SettingsTab::General, "settings-close", Reads::TextColor, 6, 0},
        {SettingsTab::General, ui::ElementId("theme", 0), Reads::Background, 5, 0},
        {SettingsTab::General, ui::ElementId("theme", 4), Reads::Background, 5, 0},
        {SettingsTab::General, ui::ElementId("lang", 1), Reads::Background, 5, 0},
        {SettingsTab::Models, ui::ElementId("provider-toggle", 0), Reads::Opacity, 0, 0.85f},
        {SettingsTab::Keybinds, "kb-set-workspace", Reads::Background, 5, 0},
    };
    for (const Case& c : cases) {
        // The number is optional in an id; the theme button 4 is traced as "theme4", the close
        // button by its name alone.
        SCOPED_TRACE(c.id.name + (c.id.number ? std::to_string(*c.id.number) : std::string()));
        SettingsHost s(c.tab);
        // The pointer has to stay on the element until it is read, so the host's click helper,
        // which moves it away, cannot be used here.
        s.w().hover({c.id});
        s.w().run_until_idle();
        const ui::ElementInfo hovered = s.w().element({c.id});
        switch (c.reads) {
            case Reads::Background:
                EXPECT_EQ(hovered.background, theme_color(c.colour));
                break;
            case Reads::TextColor:
                EXPECT_EQ(hovered.text_color, theme_color(c.colour));
                break;
            case Reads::Opacity:
                EXPECT_FLOAT_EQ(hovered.opacity, c.opacity);
                break;
        }
    }
}

}  // namespace
