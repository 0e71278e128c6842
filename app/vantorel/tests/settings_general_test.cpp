// The settings' General tab: the theme list, the language chips, the font size, the four switches, remote
// access, the workspace-tab switches, the update row and the support row, and what their clicks change and
// save.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/feature_telemetry.hpp"
#include "handlers/follow_ups.hpp"
#include "handlers/settings_handlers.hpp"
#include "handlers/support_mail.hpp"
#include "platform/files/private_file.hpp"
#include "platform/process/self.hpp"
#include "settings/general_tab.hpp"
#include "settings_test_support.hpp"
#include "style/theme_color.hpp"
#include "shell/update_threads.hpp"
#include "testing/http_server.hpp"
#include "testing/temp_dir.hpp"
#include "updater/installer.hpp"
#include "updater/update_check.hpp"
#include "vantorel_core/protocol/program_version.hpp"
#include "vantorel_core/text/theme.hpp"

namespace {

namespace ui = platform::ui;
using vantorel::frame::theme_color;
using vantorel::settings::SettingsTab;
using vantorel::shell::RootView;
using vantorel::testing::SettingsHost;
using vantorel::testing::ThemeGuard;
using vantorel::testing::WindowKind;
using vantorel_core::Language;
using vantorel_core::WorkspaceTab;

// The id of the tab's scrolling column, handed to `click` and `reveal` for controls that may lie
// below its visible part.
constexpr const char* kColumn = "settings-general";

// The number is the theme's index in `THEMES`, the same one `current_theme` returns.
ui::ElementId theme_id(std::size_t index) { return ui::ElementId("theme", index); }
// The number is the language's own index, not the chip's place on screen: Thai has index 2 but
// stands sixth.
ui::ElementId lang_id(Language language) { return ui::ElementId("lang", language.index()); }

// Puts one entry into each of the window's four message caches.
void fill_caches(RootView& v) {
    // The values are empty objects, because the tests only count entries. One entry in each cache
    // makes `cached_entries` return 4.
    v.segment_cache.insert(1, std::make_shared<const std::vector<vantorel::conversation::Segment>>());
    v.markdown_cache.insert(2, std::make_shared<const vantorel::conversation::StyledText>());
    v.table_cache.insert(3, std::make_shared<const vantorel::conversation::TableRender>());
    v.selectable_text_cache.insert(4, std::make_shared<const ui::StyledText>());
}
// The sum is 0 only when all four caches are empty, so one forgotten cache is enough to fail a
// test that expects them emptied.
std::size_t cached_entries(const RootView& v) {
    return v.segment_cache.size() + v.markdown_cache.size() + v.table_cache.size() + v.selectable_text_cache.size();
}

// The process-wide usage-analytics switch as the real services set it, put back on afterwards.
struct RealAnalyticsSwitch {
    // Takes the host because the service has to be replaced there, followed by `install`, as in
    // the other tests here that swap a service. The host must therefore exist first and outlive
    // this object.
    explicit RealAnalyticsSwitch(SettingsHost& s) {
        s.host.services().set_usage_analytics = [](bool on) { vantorel::account::set_usage_analytics(on); };
        s.host.install();
        // Starts from on, so the expected values do not depend on what an earlier test left in the
        // process.
        vantorel::account::set_usage_analytics(true);
    }
    // Runs also when a failed ASSERT leaves the test early, so a switch left off cannot silence
    // events in later tests.
    ~RealAnalyticsSwitch() { vantorel::account::set_usage_analytics(true); }
};

// Builds a window from each settings text, compares the marked row and chip with the expected
// ones, then clicks the marked chip to force a save. The saved file shows how stored values are
// normalised: "zh-tw" is read as Traditional Chinese and written back as "zh-hant", while the
// unknown "klingon" becomes English and is written as "en".
TEST(SettingsGeneral, ThemeRowsAndLanguageChipsFollowTheStoredSettings) {
    struct Case {
        const char* name;
        const char* settings;         // the file the window is built from
        std::size_t selected_theme;   // the marked row
        Language selected_language;   // the marked chip
        const char* saved_theme;      // what the next save writes
        const char* saved_lang;
    };
    const Case cases[] = {
        {"no settings file", "", 0, Language::English, "dark", "en"},
        {"unknown theme and code", R"({"theme":"Solarized","lang":"klingon"})", 0, Language::English, "dark", "en"},
        {"light and zh-tw", R"({"theme":"light","lang":"zh-tw"})", 1, Language::TraditionalChinese, "light", "zh-hant"},
        {"vantorel and ko", R"({"theme":"vantorel","lang":"ko"})", 2, Language::Korean, "vantorel", "ko"},
        {"latte and th", R"({"theme":"latte","lang":"th"})", 13, Language::Thai, "latte", "th"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The theme belongs to the whole process, so each case holds a guard. It is declared
        // before the host and is therefore destroyed after it.
        ThemeGuard theme;
        SettingsHost s(SettingsTab::General, c.settings);
        // Every row is checked, not just the marked one, so a second marked row would fail too.
        // Only the marked row has a background at all, hence `has_value` instead of a colour.
        for (std::size_t i = 0; i < vantorel_core::kThemeCount; ++i) {
            const ui::ElementInfo row = s.w().element({theme_id(i)});
            const bool selected = i == c.selected_theme;
            EXPECT_EQ(row.text, vantorel_core::THEMES[i].label) << i;
            EXPECT_EQ(row.border_color, theme_color(selected ? 14 : 11)) << i;
            EXPECT_EQ(row.background.has_value(), selected) << i;
            EXPECT_EQ(row.text_color, theme_color(selected ? 6 : 7)) << i;
        }
        // Visits the chips in display order, but finds each by its language index.
        for (Language::Value value : vantorel::settings::LANGUAGE_ORDER) {
            const ui::ElementInfo chip = s.w().element({lang_id(value)});
            const bool selected = Language(value) == c.selected_language;
            EXPECT_EQ(chip.border_color, theme_color(selected ? 14 : 11)) << chip.text;
            EXPECT_EQ(chip.text_color, theme_color(selected ? 6 : 8)) << chip.text;
        }
        // A click on the marked chip still saves.
        s.click(lang_id(c.selected_language), kColumn);
        // In the first case no file exists before the click, so its presence shows that choosing
        // the language already in use still writes the settings.
        ASSERT_TRUE(s.settings_file_exists());
        EXPECT_EQ(s.saved().theme, c.saved_theme);
        EXPECT_EQ(s.saved().lang, c.saved_lang);
    }
}

// Checks order in two ways: theme rows by their position on screen, language chips by pairing each
// expected label with its id. Running it in English and Korean shows which texts follow the user's
// language and which stay fixed.
TEST(SettingsGeneral, FourteenThemeRowsAndFifteenChipsInTheirFixedOrderInEveryLanguage) {
    for (Language language : {Language::English, Language::Korean}) {
        SettingsHost s(SettingsTab::General);
        s.set([&](RootView& v) { v.language = language; });
        const std::vector<ui::ElementInfo> rows = s.w().find({"theme-list"});
        ASSERT_EQ(rows.size(), 1u);
        // Starting at -1 lets row 0 pass the comparison even when it sits at coordinate 0.
        float previous_left = -1, previous_top = -1;
        for (std::size_t i = 0; i < vantorel_core::kThemeCount; ++i) {
            const ui::ElementInfo row = s.w().element({theme_id(i)});
            // The rows may wrap, so neither coordinate alone has to grow. With places (0,0),
            // (300,0), (0,40), the second row passes by its left edge and the third by its top
            // edge.
            EXPECT_TRUE(row.bounds.top() > previous_top || row.bounds.left() > previous_left)
                << "row " << i << " follows the previous one on its line or starts a new line";
            previous_left = row.bounds.left();
            previous_top = row.bounds.top();
        }
        EXPECT_EQ(s.w().element({theme_id(2)}).text, "Vantorel");
        // Each chip names its language in that language, so the list is the same under an English
        // and a Korean window.
        const std::vector<std::string> chips_in_order = {
            "English", "한국어",  "日本語",  "简体中文", "繁體中文", "ไทย",     "Tiếng Việt", "Bahasa Indonesia",
            "Español", "Português", "Deutsch", "Français", "हिन्दी",     "العربية", "Русский"};
        // Language indexes in chip order, matched with the labels above by position. Entry 5 is
        // index 2, which pairs with the Thai label; the chips before it, from the third on, have
        // indexes 3, 4 and 5. Adding a language means extending both lists at the same place.
        const std::vector<std::uint64_t> ids_in_order = {0, 1, 3, 4, 5, 2, 6, 7, 8, 9, 10, 11, 12, 13, 14};
        for (std::size_t position = 0; position < ids_in_order.size(); ++position)
            EXPECT_EQ(s.w().element({ui::ElementId("lang", ids_in_order[position])}).text, chips_in_order[position]);
        // Only the word before the number is looked up by language. The number is written out
        // here, so it has to change together with the program's version.
        const std::string version = std::string(vantorel_core::i18n_lookup(language, "settings.version")) + " v0.2.85";
        EXPECT_FALSE(s.w().find_text(version).empty());
        // "Support" is looked for under both languages, unlike the "Theme" heading, which must be
        // missing under Korean.
        EXPECT_FALSE(s.w().find_text("Support").empty());
        EXPECT_EQ(s.w().find_text("Theme").empty(), language != Language::English) << "the heading follows";
    }
}

// Takes three steps through rows 0, 2 and 1 in one window. Each step sets up its own caches and
// settings file state, so a later step cannot pass on what an earlier one did.
TEST(SettingsGeneral, ChoosingAThemeEmptiesTheCachesSavesAndRecoloursTheList) {
    ThemeGuard theme;
    SettingsHost s(SettingsTab::General);
    struct Step {
        std::size_t row;
        const char* saved;
    };
    // The marked row clicked again still empties the caches and saves.
    for (Step step : {Step{0, "dark"}, Step{2, "vantorel"}, Step{1, "light"}}) {
        SCOPED_TRACE(step.saved);
        // The previous step emptied the caches, so they need filling again before this click can
        // be seen to empty them.
        s.set(fill_caches);
        // With the old file gone, a file found after the click can only come from this click.
        std::filesystem::remove(s.host.settings_file());
        s.click(theme_id(step.row), kColumn);
        EXPECT_EQ(vantorel_core::current_theme(), step.row);
        EXPECT_EQ(cached_entries(s.view()), 0u);
        ASSERT_TRUE(s.settings_file_exists());
        EXPECT_EQ(s.saved().theme, step.saved);
        EXPECT_EQ(s.w().element({theme_id(step.row)}).border_color, theme_color(14));
    }
    // The unmarked rows are outlined in the new theme's own border colour.
    EXPECT_EQ(s.w().element({theme_id(0)}).border_color, vantorel::frame::to_color(vantorel_core::THEMES[1].border));
}

// Covers the caches of a window that did not receive the click. Both windows share the
// process-wide theme but hold their own caches, so window `a` has to notice the change when it
// draws, and must notice it only once.
TEST(SettingsGeneral, AThemeChosenInOneWindowEmptiesEveryWindowsCachesAtItsNextFrame) {
    ThemeGuard theme;
    vantorel::testing::RootViewHost host;
    // Both windows draw the full root view, because the check for a changed theme is part of
    // drawing a frame.
    auto frame = [](RootView& v, ui::Context<RootView>& cx, ui::Window& window) { return v.render(window, cx); };
    auto a = host.show_first(frame);
    auto b = host.show_new_window(frame);
    vantorel::testing::change(a.view, fill_caches);
    a.window->run_until_idle();
    EXPECT_EQ(cached_entries(a.view.read()), 4u) << "a frame under the same theme keeps the caches";

    // Opens the settings in `b` by setting its fields directly; tab 0 is the one holding the theme
    // rows.
    vantorel::testing::change(b.view, [](RootView& v) {
        v.settings_open = true;
        v.settings_tab = 0;
        v.onboarding_open = false;
    });
    b.window->run_until_idle();
    // The caches are filled after the settings have appeared and then pass through one more frame,
    // so the count of 0 below comes from the click and not from opening the settings.
    vantorel::testing::change(b.view, fill_caches);
    b.window->run_until_idle();
    b.window->click({theme_id(3)});
    b.window->run_until_idle();
    ASSERT_EQ(vantorel_core::current_theme(), 3u);
    EXPECT_EQ(cached_entries(b.view.read()), 0u) << "the window whose row was clicked";

    // Asks for a new frame of `a`, since that is where it compares its theme with the current one.
    a.window->window().refresh();
    a.window->run_until_idle();
    EXPECT_EQ(cached_entries(a.view.read()), 0u);
    // The theme is the same as at the last frame now, so these entries have to survive the next
    // one.
    vantorel::testing::change(a.view, fill_caches);
    a.window->run_until_idle();
    EXPECT_EQ(cached_entries(a.view.read()), 4u) << "emptied once, not at every frame";
}

// A secondary window applies both choices at once but leaves the settings file as it was. The
// theme still changes for the whole process until another window is built from the stored
// settings.
TEST(SettingsGeneral, ASecondaryWindowsThemeAndLanguageAreNotStored) {
    ThemeGuard theme;
    SettingsHost s(SettingsTab::General, R"({"theme":"dark","lang":"en"})", WindowKind::Secondary);
    s.click(lang_id(Language::Korean), kColumn);
    s.click(theme_id(1), kColumn);
    EXPECT_EQ(s.view().language, Language::Korean);
    EXPECT_EQ(vantorel_core::current_theme(), 1u) << "the theme is the whole process's";
    EXPECT_EQ(s.saved().lang, "en");
    EXPECT_EQ(s.saved().theme, "dark");
    // Building a window reads the file again, which still says dark and English. That sets the
    // process-wide theme from 1 back to 0, with no click involved.
    auto later = s.host.open_new_window(s.host.project().string());
    EXPECT_EQ(later.read().language, Language::English);
    EXPECT_EQ(vantorel_core::current_theme(), 0u) << "a window built later puts the stored theme back";
}

// Each click moves the size by 1 and limits it to 11 through 24: 23.5 up would be 24.5 and becomes
// 24. The label drops the fraction, so 16.5 shows as "16px", while the stored value keeps it.
TEST(SettingsGeneral, FontSizeStepsStayWithinElevenAndTwentyFourAndAlwaysSave) {
    struct Case {
        const char* name;
        const char* settings;
        const char* shown_before;
        const char* button;
        float after;
        const char* shown_after;
    };
    // A stored 30 is out of range and is replaced by the default 15, not limited to 24, so one
    // step up gives 16. The cases at 24 and 11 change nothing, yet must still save.
    const Case cases[] = {
        {"15.5 up", R"({"font_size":15.5})", "15px", "A+", 16.5f, "16px"},
        {"a stored 30 reads as 15", R"({"font_size":30})", "15px", "A+", 16.0f, "16px"},
        {"23.5 up", R"({"font_size":23.5})", "23px", "A+", 24.0f, "24px"},
        {"24 up", R"({"font_size":24})", "24px", "A+", 24.0f, "24px"},
        {"11 down", R"({"font_size":11})", "11px", "A−", 11.0f, "11px"},
        {"12 down", R"({"font_size":12})", "12px", "A−", 11.0f, "11px"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsHost s(SettingsTab::General, c.settings);
        EXPECT_EQ(s.w().element({"font-size-value"}).text, c.shown_before);
        // Removed so that the file found after the click proves a save, also where the size did
        // not change.
        std::filesystem::remove(s.host.settings_file());
        // The button is found by its label. The one for smaller sizes uses the minus sign, not a
        // hyphen, so the text must match exactly.
        s.click(c.button, kColumn);
        EXPECT_EQ(s.view().font_size, c.after);
        EXPECT_EQ(s.w().element({"font-size-value"}).text, c.shown_after);
        ASSERT_TRUE(s.settings_file_exists());
        EXPECT_EQ(s.saved().font_size, c.after);
        // The rem size follows: rem lengths grow with the size, px lengths do not.
        EXPECT_FLOAT_EQ(s.w().element({"A+"}).font_size, 0.875f * c.after);
        // The panel's width is given in px, so it stays at 640 at size 11 as well as at size 24.
        EXPECT_EQ(s.w().element({"settings-panel"}).bounds.size.width, 640.0f);
    }
}

// Runs the same checks for all four switches. Pointers to members name the window's flag and the
// saved field, so one loop body can read either for whichever switch is under test.
TEST(SettingsGeneral, EachGeneralSwitchFlipsItsFlagAndSaves) {
    struct Case {
        std::size_t number;
        const char* label;
        // The pair must name the same setting: the first is read from the window, the second from
        // the settings file after each click.
        bool RootView::*flag;
        bool vantorel_core::Settings::*saved;
    };
    const Case cases[] = {
        {0, "Notifications (task-done banner)", &RootView::notifications, &vantorel_core::Settings::notifications},
        {1, "Sound (task-done chime)", &RootView::sound, &vantorel_core::Settings::sound},
        {2, "Show all split panes", &RootView::split_show_all, &vantorel_core::Settings::split_show_all},
        {3, "Usage analytics (anonymous)", &RootView::usage_analytics, &vantorel_core::Settings::usage_analytics},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SettingsHost s(SettingsTab::General);
        // Needs the host's services, so it comes after the host and is destroyed before it.
        RealAnalyticsSwitch analytics(s);
        const ui::ElementId id("gen-toggle", c.number);
        EXPECT_FALSE(s.w().find_text(c.label).empty());
        // Two clicks cover both directions whatever the default is, and leave the flag where it
        // started.
        for (int click = 0; click < 2; ++click) {
            const bool before = s.view().*c.flag;
            s.click(id, kColumn);
            EXPECT_EQ(s.view().*c.flag, !before);
            EXPECT_EQ(s.saved().*c.saved, !before);
            const ui::ElementInfo track = s.w().element({id});
            const ui::ElementInfo knob = s.w().element({id, "knob"});
            // `before` is the state ahead of the click, so the colours are reversed: if the switch
            // was on, it is off now and the track has colour 4 and the knob colour 8.
            EXPECT_EQ(track.background, theme_color(before ? 4 : 14));
            EXPECT_EQ(knob.background, theme_color(before ? 8 : 0));
            // Compares the gap left of the knob with the gap right of it. A switch that was on is
            // off now, so the left gap must be the smaller one, which makes the comparison equal
            // to `before`.
            EXPECT_EQ(knob.bounds.left() - track.bounds.left() < track.bounds.right() - knob.bounds.right(), before)
                << "the knob sits left when off";
            // For switches 0 to 2 the first half is true, so analytics must stay on. For switch 3
            // only the second half counts: on before the click means off now.
            EXPECT_EQ(vantorel::account::usage_analytics(), c.number != 3 || !before)
                << "only switch 3 sets the process-wide switch";
        }
    }
}

// The switch is clicked in a secondary window, which does not save it, yet the event that follows
// must be dropped. This shows that the process-wide value decides, not the settings file.
TEST(SettingsGeneral, UsageAnalyticsOffInOneWindowDropsEveryWindowsNextEvent) {
    SettingsHost s(SettingsTab::General, "", WindowKind::Secondary);
    RealAnalyticsSwitch analytics(s);
    int sent = 0;
    // Counts the requests to start a thread and drops the work, so an event is noticed without
    // being sent.
    const vantorel::account::StartThread count = [&](std::function<void()>) { ++sent; };
    s.click(ui::ElementId("gen-toggle", 3), kColumn);
    vantorel::account::track_feature("workspace.todo.add", {}, count);
    EXPECT_EQ(sent, 0);
    EXPECT_TRUE(s.saved().usage_analytics) << "a secondary window writes no settings";
    // Switching back on lets the same event through, so the 0 above is due to the switch and not
    // to the event itself.
    s.click(ui::ElementId("gen-toggle", 3), kColumn);
    vantorel::account::track_feature("workspace.todo.add", {}, count);
    EXPECT_EQ(sent, 1);
}

// Clicks the switch on, off and on again, recording each request for the relay node. Switching off
// must leave the record as it was.
TEST(SettingsGeneral, RemoteAccessOnAsksForTheRelayNodeAfterSavingAndOffStopsNothing) {
    SettingsHost s(SettingsTab::General);
    std::vector<bool> saved_when_asked;
    // Reads the settings file at the moment of the request. If the request came before the save,
    // the first entry would be false.
    s.host.services().start_relay_node = [&] { saved_when_asked.push_back(s.saved().remote_access); };
    s.host.install();
    struct Step {
        bool on;
        std::vector<bool> asks;
    };
    // The lists grow over the steps: one entry after on, still one after off, two after on again.
    for (const Step& step : {Step{true, {true}}, Step{false, {true}}, Step{true, {true, true}}}) {
        s.click("toggle-remote-access", kColumn);
        EXPECT_EQ(s.view().remote_access, step.on);
        EXPECT_EQ(s.saved().remote_access, step.on);
        EXPECT_EQ(saved_when_asked, step.asks) << "asked only when switched on, after the save";
    }
}

TEST(SettingsGeneral, WorkspaceTabSwitchesFollowTheFixedOrder) {
    using enum WorkspaceTab;
    struct Case {
        const char* name;
        std::vector<WorkspaceTab> tabs;
        WorkspaceTab active;
        std::vector<WorkspaceTab> clicks;
        std::vector<WorkspaceTab> tabs_after;
        WorkspaceTab active_after;
    };
    const Case cases[] = {
        {"all off in order", {Calendar, Todo, Kanban, Dashboard}, Calendar, {Calendar}, {Todo, Kanban, Dashboard}, Todo},
        {"all off in order", {Calendar, Todo, Kanban, Dashboard}, Calendar, {Calendar, Todo}, {Kanban, Dashboard}, Kanban},
        {"all off in order", {Calendar, Todo, Kanban, Dashboard}, Calendar, {Calendar, Todo, Kanban}, {Dashboard},
         Dashboard},
        {"the last off leaves the active kind", {Calendar, Todo, Kanban, Dashboard}, Calendar,
         {Calendar, Todo, Kanban, Dashboard}, {}, Dashboard},
        {"kanban back on alone", {}, Dashboard, {Kanban}, {Kanban}, Dashboard},
        {"the active todo off", {Calendar, Todo, Kanban}, Todo, {Todo}, {Calendar, Kanban}, Calendar},
        {"todo back into its place", {Calendar, Kanban}, Calendar, {Todo}, {Calendar, Todo, Kanban}, Calendar},
        {"calendar on goes first", {Kanban, Dashboard}, Kanban, {Calendar}, {Calendar, Kanban, Dashboard}, Kanban},
        {"an inactive kind off", {Calendar, Kanban}, Kanban, {Calendar}, {Kanban}, Kanban},
    };
    for (const Case& c : cases) {
        // Three cases share a name, so the number of clicks tells them apart in a failure message.
        SCOPED_TRACE(c.name + std::string(" after ") + std::to_string(c.clicks.size()) + " clicks");
        SettingsHost s(SettingsTab::General);
        s.set([&](RootView& v) {
            v.workspace_tabs = c.tabs;
            v.workspace_tab = c.active;
        });
        // The id holds the kind's enum value, so it stays the same whatever tabs are shown.
        for (WorkspaceTab kind : c.clicks) s.click(ui::ElementId("ws-tab-toggle", static_cast<std::uint64_t>(kind)), kColumn);
        EXPECT_EQ(s.view().workspace_tabs, c.tabs_after);
        EXPECT_EQ(s.view().workspace_tab, c.active_after);
        // The file stores names, not numbers. With all tabs off the saved list must be empty, not
        // filled with the defaults.
        std::vector<std::string> names;
        for (WorkspaceTab kind : c.tabs_after) names.emplace_back(vantorel_core::workspace_tab_name(kind));
        EXPECT_EQ(s.saved().workspace_tabs, names);
        // Goes through all four kinds, because a kind that is switched off still needs its switch
        // to come back.
        for (WorkspaceTab kind : {Calendar, Todo, Kanban, Dashboard}) {
            const bool on = std::find(c.tabs_after.begin(), c.tabs_after.end(), kind) != c.tabs_after.end();
            EXPECT_EQ(s.w().element({ui::ElementId("ws-tab-toggle", static_cast<std::uint64_t>(kind))}).background,
                      theme_color(on ? 14 : 4));
        }
    }
}

// The update row under each download status, and where its click goes.
struct UpdateHost {
    // Replaces the services before the window is asked to show an update. The callback keeps a
    // pointer to this object, so an `UpdateHost` must stay where it was built.
    UpdateHost() : s(SettingsTab::General) {
        // A fixed path, so the outcome does not depend on where the test program lies. Its folder
        // and file name match the pending install that `show` stores.
        s.host.services().current_executable = [] { return std::optional<std::filesystem::path>("/opt/V/vantorel"); };
        // Records the address instead of downloading, which leaves the status slot as the test set
        // it.
        s.host.services().download_and_run_installer = [this](updater::InstallerRequest request,
                                                              std::shared_ptr<vantorel::shell::DownloadStatusSlot>,
                                                              std::shared_ptr<vantorel::shell::DownloadedUpdateSlot>) {
            downloads.push_back(request.url);
        };
        s.host.install();
        // The folder belongs to this process by its id and lies under the host's own root, so
        // removing it touches nothing outside the test.
        staging = updater::staging_folder(s.host.root() / "tmp", platform::process::current_process_id());
        EXPECT_TRUE(platform::files::create_fresh_private_directory(staging).ok());
    }
    // Stores the state straight into the slots the row reads, without a check or a download. No
    // version means no release is known, which is not the same as a failed check, since the check
    // counts as read. The pending install is stored under every status, so the status alone
    // decides whether it is used.
    void show(std::optional<std::string> version, updater::UpdateStatus status) {
        s.set([&](RootView& v) {
            v.update_check->store(vantorel::shell::UpdateCheck::Read);
            if (version) v.release_info->store(updater::ReleaseInfo{*version, {"https://dl.test/setup.tar.gz", "ab", "", *version}});
            v.download_status->store(status);
            v.downloaded_update->store(updater::PendingInstall{"/opt/V", staging / "Vantorel-setup.tar.gz", "vantorel"});
        });
    }
    SettingsHost s;
    std::filesystem::path staging;
    std::vector<std::string> downloads;
};

// Each case draws the row, checks its look, then clicks it and counts what followed. `Goes` names
// the one effect allowed; the other counts have to stay at zero.
TEST(SettingsGeneral, TheUpdateRowFollowsTheReleaseAndTheDownloadStatus) {
    using updater::UpdateStatus;
    enum class Goes { Nowhere, Download, HandOff };
    struct Case {
        const char* name;
        std::optional<std::string> release;
        UpdateStatus status;
        const char* shown;  // the button's label, or the text in its place
        bool button;
        float opacity;
        Goes click;
    };
    // The first case has status ready but no release and still shows "Up to date", so the release
    // is considered before the status. A failed download looks like idle and its click starts the
    // download again.
    const Case cases[] = {
        {"no release, the manifest read", std::nullopt, UpdateStatus::ready(), "Up to date", false, 1, Goes::Nowhere},
        {"idle", "0.2.90", UpdateStatus::idle(), "New version v0.2.90 available", true, 1, Goes::Download},
        {"downloading", "0.2.90", UpdateStatus::downloading(42), "Downloading 42%", true, 0.6f, Goes::Nowhere},
        {"staging", "0.2.90", UpdateStatus::staging(), "Preparing…", true, 0.6f, Goes::Nowhere},
        {"ready", "0.2.90", UpdateStatus::ready(), "Restart to apply", true, 1, Goes::HandOff},
        {"failed", "0.2.90", UpdateStatus::failed("network down"), "New version v0.2.90 available", true, 1,
         Goes::Download},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateHost u;
        u.show(c.release, c.status);
        EXPECT_FALSE(u.s.w().find_text("Version v0.2.85").empty());
        ASSERT_EQ(u.s.shows("settings-update"), c.button);
        // Without a release there is only text, so there is nothing to click and the case ends
        // here.
        if (!c.button) {
            const ui::ElementInfo text = u.s.w().element_with_text(c.shown);
            EXPECT_EQ(text.text_color, theme_color(9));
            continue;
        }
        // Scrolls the button into view first, which is why the click below needs no column.
        const ui::ElementInfo button = u.s.reveal("settings-update", kColumn);
        EXPECT_EQ(button.text, c.shown);
        EXPECT_EQ(button.opacity, c.opacity);
        EXPECT_EQ(button.background, theme_color(14));
        u.s.click("settings-update");
        // A click while downloading or staging must leave both counts at zero and the program
        // running, although the dimmed button is still drawn.
        EXPECT_EQ(u.downloads.size(), c.click == Goes::Download ? 1u : 0u);
        EXPECT_EQ(u.s.host.calls().swap_scripts.size(), c.click == Goes::HandOff ? 1u : 0u);
        EXPECT_EQ(u.s.host.app().quitting(), c.click == Goes::HandOff);
    }
}

// Each way an update check can end, through the window's check thread and a loopback manifest server: only
// a check that read a manifest says "Up to date"; one that failed says so and offers "Try again", whose
// click runs one check now.
// The version beside the update status is never cut short: a long status (a failed check in German, in the
// small window) gives way instead, and its button keeps its whole width.
TEST(SettingsGeneral, TheVersionStaysWholeBesideALongUpdateStatus) {
    // German is set in the file, so the window starts with its longer texts.
    SettingsHost s(SettingsTab::General, R"({"lang":"de","onboarding_shown":true})");
    const std::string version = "Version v" + std::string(vantorel_core::program_version);
    // Changes only the check's state and measures the version again, so a different width could
    // only come from the status beside it.
    auto widths = [&](vantorel::shell::UpdateCheck check) {
        s.set([&](RootView& v) { v.update_check->store(check); });
        return s.w().element_with_text(version).bounds.size.width;
    };
    const float short_status = widths(vantorel::shell::UpdateCheck::Read);
    const float long_status = widths(vantorel::shell::UpdateCheck::Failed);
    // Without this, two widths of zero would count as equal and the test would pass with no
    // version visible.
    EXPECT_GT(short_status, 0.0f);
    EXPECT_FLOAT_EQ(long_status, short_status);
    const platform::ui::ElementInfo retry = s.w().element({"settings-update-retry"});
    EXPECT_EQ(retry.text, "Erneut versuchen");
    const platform::ui::ElementInfo failed = s.w().element({"settings-update-failed"});
    // The message has to give way inside the column instead of running past its right edge.
    EXPECT_LE(failed.bounds.right(), s.w().element({kColumn}).bounds.right());
}

// Runs one real check against a local server for each outcome, then looks at the row. The check
// gets the window's own slots, so its result reaches the row the same way as in the program.
TEST(SettingsGeneral, AFailedUpdateCheckSaysSoAndOffersToTryAgain) {
    enum class Server { Manifest, NotFound, Hangs, Absent };
    struct Case {
        const char* name;
        Server server;
        const char* shown;
    };
    const Case cases[] = {
        {"a manifest without a newer release", Server::Manifest, "Up to date"},
        {"the manifest answers 404", Server::NotFound, "Couldn't check for updates"},
        {"the manifest server never answers", Server::Hangs, "Couldn't check for updates"},
        {"no server at all", Server::Absent, "Couldn't check for updates"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Started even for the case without a server, because the address with its port is taken
        // from it before it goes away.
        auto server = std::make_unique<testing_support::HttpServer>();
        // Version 0.0.1 is older than the program, so the manifest is read and offers nothing.
        if (c.server == Server::Manifest)
            server->enqueue(testing_support::ScriptedResponse::with_body(
                200, R"({"version":"0.0.1","platforms":{"linux-x86_64":{"url":"https://dl.test/v.tar.gz","sha256":"abababababababababababababababababababababababababababababababab"}}})"));
        if (c.server == Server::NotFound) server->enqueue(testing_support::ScriptedResponse::with_body(404, "gone"));
        if (c.server == Server::Hangs)
            server->enqueue(testing_support::ScriptedResponse::streamed(200, "application/json").stall());
        const std::string url = server->url("/quenlet-latest.json");
        // Shuts the server down after its address was taken, so the check calls a port where
        // nothing listens any more.
        if (c.server == Server::Absent) server.reset();

        SettingsHost s(SettingsTab::General);
        std::vector<int> retries;
        // Only counts the retry and stores no result, so the row stays in the checking state that
        // the last expectation looks for.
        s.host.services().check_updates_once = [&retries](auto, auto) { retries.push_back(1); };
        s.host.install();
        // The platform key has to match the one in the manifest above.
        updater::DailyCheckSettings settings;
        settings.platform_key = "linux-x86_64";
        settings.manifest_url = url;
        // The check's own time limit, short here: a hanging server is given up on.
        settings.fetch = [](const std::string& at) {
            return updater::fetch_manifest({std::chrono::milliseconds(2000), std::chrono::milliseconds(200)}, at);
        };
        vantorel::shell::run_update_check_once(s.view().release_info, s.view().update_check, settings);
        // An empty change makes the window draw again, now with the result the check left in the
        // slots.
        s.set([](RootView&) {});
        EXPECT_FALSE(s.w().find_text(c.shown).empty());
        EXPECT_EQ(s.w().find_text("Up to date").empty(), c.server != Server::Manifest);
        const bool failed = c.server != Server::Manifest;
        ASSERT_EQ(s.shows("settings-update-retry"), failed);
        if (!failed) continue;
        EXPECT_EQ(s.reveal("settings-update-retry", kColumn).text, "Try again");
        s.click("settings-update-retry");
        EXPECT_EQ(retries.size(), 1u);
        // The failure text gives way at the click, so the user sees that a new check was asked
        // for.
        EXPECT_FALSE(s.w().find_text("Checking for updates…").empty());
    }
}

// A window built from settings with wrong values names those keys once, in the user's language, and keeps
// every other setting; with analytics off, waiting crash reports are announced and sent only from the row.
TEST(SettingsGeneral, TheStartNamesSettingsThatFellBackAndOffersWaitingCrashReports) {
    {
        SCOPED_TRACE("wrong values");
        // Both values have the wrong type, text instead of a number and text instead of true or
        // false. The language and theme beside them are valid and are not named in the toast.
        SettingsHost s(SettingsTab::General, R"({"lang":"de","theme":"nord","font_size":"big","usage_analytics":"no"})");
        EXPECT_EQ(s.view().language, Language::from_code("de"));
        EXPECT_NE(s.view().toast.find("font_size, usage_analytics"), std::string::npos) << s.view().toast;
        // An unreadable value counts as off, although analytics are on where no settings file
        // exists.
        EXPECT_FALSE(s.view().usage_analytics);
        EXPECT_EQ(s.view().font_size, 15.0f);
    }
    {
        SCOPED_TRACE("values the program does not know");
        // The types are right here but the values are not usable: an unknown theme, a size outside
        // the range and an unknown layout. The toast has to name all three.
        SettingsHost s(SettingsTab::General,
                       R"({"lang":"de","theme":"nosuch","font_size":100,"split_layout":"bogus",)"
                       R"("pane_roots":["/tmp/a","/tmp/b"],"pane_mode":["builtin","builtin"]})");
        EXPECT_EQ(s.view().language, Language::from_code("de"));
        EXPECT_NE(s.view().toast.find("theme, font_size, split_layout"), std::string::npos) << s.view().toast;
        // Several keys take the plural form.
        EXPECT_NE(s.view().toast.find("Die Einstellungen"), std::string::npos) << s.view().toast;
        EXPECT_EQ(s.view().font_size, 15.0f);
        // The second pane's folder does not depend on the layout being readable.
        ASSERT_GE(s.view().pane_roots.size(), 2u);
        EXPECT_EQ(s.view().pane_roots[1], "/tmp/b");
    }
    {
        SCOPED_TRACE("a file that does not parse");
        // The comma before the closing brace makes the whole text invalid JSON, so no single key
        // can be named and the toast names the file instead.
        SettingsHost s(SettingsTab::General, R"({"lang":"de","theme":"nord",)");
        EXPECT_NE(s.view().toast.find("settings.json.bad"), std::string::npos) << s.view().toast;
    }
    {
        SCOPED_TRACE("nothing waits");
        // Analytics are off as in the next case, but no report waits, so the row must not appear.
        SettingsHost s(SettingsTab::General, R"({"usage_analytics":false})");
        EXPECT_FALSE(s.shows("settings-send-crash-reports"));
    }
    {
        SCOPED_TRACE("crash reports waiting");
        std::vector<int> sent;
        // The reports have to be on disk and the service replaced before the window is built,
        // because the toast comes from its start. The callback passed here does both. `sent` is
        // declared before the host, as the service refers to it.
        SettingsHost s(SettingsTab::General, R"({"usage_analytics":false})", WindowKind::First, {900, 600},
                       [&](vantorel::testing::RootViewHost& host) {
                           testing_support::write_file(host.settings_file().parent_path() / "crash-pending.jsonl",
                                                       "{\"message\":\"x\"}\n");
                           host.services().send_crash_reports = [&sent] { sent.push_back(1); };
                           host.install();
                       });
        EXPECT_EQ(s.view().toast, "Crash reports are kept on this computer because usage analytics are off: send them from Settings");
        ASSERT_TRUE(s.shows("settings-send-crash-reports"));
        s.click("settings-send-crash-reports", kColumn);
        EXPECT_EQ(sent.size(), 1u);
        // The service here only counts, so it is the handling of the click that takes the row
        // away, which keeps a second click from sending again.
        EXPECT_FALSE(s.shows("settings-send-crash-reports"));
    }
}

// A staged update the user quits without restarting into is removed with its staging folder; one handed to
// the swap script stays for the script.
TEST(SettingsGeneral, QuittingWithoutRestartingRemovesTheStagedUpdate) {
    {
        SCOPED_TRACE("quit");
        UpdateHost u;
        u.show("0.2.90", updater::UpdateStatus::ready());
        // `show` stores only the path of the archive, so the file itself is written here to give
        // the quit something to remove.
        testing_support::write_file(u.staging / "Vantorel-setup.tar.gz", "archive");
        u.s.shown.view.update(
            [&](RootView& v, platform::ui::Context<RootView>&) { v.quit_saving(u.s.host.app()); });
        // The folder must be gone as well, not just the archive in it.
        EXPECT_FALSE(std::filesystem::exists(u.staging));
    }
    {
        SCOPED_TRACE("restart into the update");
        UpdateHost u;
        u.show("0.2.90", updater::UpdateStatus::ready());
        testing_support::write_file(u.staging / "Vantorel-setup.tar.gz", "archive");
        u.s.click("settings-update", kColumn);
        EXPECT_EQ(u.s.host.calls().swap_scripts.size(), 1u);
        // The script still needs the archive after the program has quit, so this path out must not
        // clean up.
        EXPECT_TRUE(std::filesystem::exists(u.staging / "Vantorel-setup.tar.gz"));
    }
}

// Changes the status between the drawing and the click, in both directions. The action belongs to
// the label the user saw, so a button drawn as a restart still restarts, and one drawn as a
// download never turns into a restart.
TEST(SettingsGeneral, TheUpdateButtonKeepsTheActionItWasDrawnWith) {
    using updater::UpdateStatus;
    {
        SCOPED_TRACE("drawn ready, idle at the click");
        UpdateHost u;
        u.show("0.2.90", UpdateStatus::ready());
        u.s.reveal("settings-update", kColumn);
        // The pointer is placed on the button and the resulting frames are drawn now, so the click
        // finds the button as it was drawn before the status changes.
        u.s.w().hover({"settings-update"});
        u.s.w().run_until_idle();
        // Writes to the slot directly instead of through `set`, which would draw the row again and
        // give the button its new action.
        u.s.shown.view.read().download_status->store(UpdateStatus::idle());
        u.s.click("settings-update");
        EXPECT_EQ(u.s.host.calls().swap_scripts.size(), 1u);
        EXPECT_TRUE(u.downloads.empty());
    }
    {
        SCOPED_TRACE("drawn idle, ready at the click");
        UpdateHost u;
        u.show("0.2.90", UpdateStatus::idle());
        u.s.reveal("settings-update", kColumn);
        u.s.w().hover({"settings-update"});
        u.s.w().run_until_idle();
        u.s.shown.view.read().download_status->store(UpdateStatus::ready());
        u.s.click("settings-update");
        // Nothing at all happens here: the button was drawn as a download, so it may not restart,
        // and the download is already complete.
        EXPECT_TRUE(u.s.host.calls().swap_scripts.empty());
        EXPECT_TRUE(u.downloads.empty()) << "a ready download is not started again";
        EXPECT_FALSE(u.s.host.app().quitting());
    }
}

// Uses the default size and the largest one, where the column is longest. The link starts out of
// view both times, so reaching it proves that the column scrolls to its end.
TEST(SettingsGeneral, TheSupportLinkOpensTheMailProgramAndTheColumnScrollsToItAtTheLargestSize) {
    for (const char* settings : {R"({"font_size":15})", R"({"font_size":24})"}) {
        SCOPED_TRACE(settings);
        SettingsHost s(SettingsTab::General, settings);
        const ui::ElementInfo column = s.w().element({kColumn});
        EXPECT_GT(s.w().element({"cs-email"}).bounds.top(), column.bounds.bottom()) << "below the panel at first";
        // Scrolls the column and returns the link's new place, so the bounds below are those after
        // scrolling.
        const ui::ElementInfo link = s.reveal("cs-email", kColumn);
        EXPECT_LE(link.bounds.bottom(), column.bounds.bottom());
        EXPECT_EQ(link.text, "✉ " + std::string(vantorel::settings::support_mail_address()));
        EXPECT_EQ(link.text_color, theme_color(14));
        s.click("cs-email");
        // Compares the whole list, so a second opened address would fail as well as a wrong one.
        EXPECT_EQ(s.host.backend().fake_services().opened_urls,
                  std::vector<std::string>{"mailto:" + std::string(vantorel::settings::support_mail_address())});
        EXPECT_TRUE(s.view().settings_open);
    }
}

}  // namespace
