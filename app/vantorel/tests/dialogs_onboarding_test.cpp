// The first-run wizard: which window shows it and when, its three steps and their buttons, the folder step,
// and closing it for good.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dialogs_layers_host.hpp"
#include "style/theme_color.hpp"
#include "testing/temp_dir.hpp"
#include "vantorel_core/store/json_file.hpp"

namespace {

namespace ui = platform::ui;
using vantorel::frame::theme_color;
using vantorel::shell::RootView;
using vantorel::testing::ModalsHost;
using vantorel::testing::RootViewHost;

// Drives the first-run wizard and compares the view's onboarding fields, the elements in the drawn
// frame and the flag saved in the settings file. wizard_shown asks the frame for the
// "onboarding-next" button, which is there on all three steps, so a wizard that is open but held
// back by the sign-in or the help counts as not shown. saved_flag reads the file itself, which
// shows whether closing was recorded beyond the view. Most tests set the step directly through set
// and then click or press a key; the step test gets there by clicks alone.
bool wizard_shown(ModalsHost& host) {
    return !host.window->find({"onboarding-next"}).empty();
}

// The settings file's "onboarding_shown", none when the file or the key is missing.
std::optional<bool> saved_flag(const std::filesystem::path& settings) {
    if (!std::filesystem::exists(settings))
        return std::nullopt;
    // With exceptions turned off, text that is not valid JSON gives a discarded value. That is no
    // object, so a broken file reads as none instead of ending the test with an exception.
    const auto json = vantorel_core::Json::parse(testing_support::read_file(settings), nullptr, false);
    if (!json.is_object() || !json.contains("onboarding_shown"))
        return std::nullopt;
    return json["onboarding_shown"].get<bool>();
}

TEST(Onboarding, OnlyTheFirstWindowOfARunThatNeverSawItOpensIt) {
    for (const bool seen : {false, true}) {
        RootViewHost host;
        // The settings have to be on disk before the first window opens, since that window's
        // starting state is what they decide.
        host.write_settings(seen ? R"({"onboarding_shown": true})" : R"({"onboarding_shown": false})");
        auto first = host.open_first();
        EXPECT_EQ(first.read().onboarding_open, !seen) << seen;
        auto second = host.open_new_window(host.project().string());
        EXPECT_FALSE(second.read().onboarding_open) << "a new window never shows it";
        // Read again after the second window exists: opening it must neither close the first one's
        // wizard nor open one there.
        EXPECT_EQ(first.read().onboarding_open, !seen) << "the first window's wizard is unaffected";
    }
}

TEST(Onboarding, ItWaitsForTheSignInAndStartsOnTheFirstStep) {
    ModalsHost host;
    // onboarding_open is true from the start and only signed_in changes between the two checks, so
    // the sign-in alone accounts for the wizard appearing.
    host.set([](RootView& v) {
        v.onboarding_open = true;
        v.signed_in = false;
    });
    EXPECT_FALSE(wizard_shown(host));
    host.set([](RootView& v) { v.signed_in = true; });
    ASSERT_TRUE(wizard_shown(host));
    EXPECT_FALSE(host.window->find_text("Welcome to Vantorel").empty());
    // The skip button belongs to the first step; later steps have a back button in its place.
    EXPECT_FALSE(host.window->find({"onboarding-skip"}).empty());
}

TEST(Onboarding, TheButtonsStepThroughTheThreeSteps) {
    struct Step {
        std::string title;
        std::string left;               // id of the left button
        std::string right_text;         // label of "onboarding-next"
        std::vector<std::string> body;  // texts shown on the step
    };
    // The position in this list is the step number, so steps[c.step] gives the texts expected
    // after a case's clicks.
    const std::vector<Step> steps = {
        {"Welcome to Vantorel", "onboarding-skip", "Next", {"Two modes", "Workbench (chat)"}},
        {"Open project", "onboarding-back", "Next", {"Open project"}},
        {"Help & shortcuts",
         "onboarding-back",
         "Get started",
         {"Keyboard shortcuts", "Workspace rules (.vantorel)",
          "Reopen this anytime from the ? button, top-right."}},
    };
    struct Case {
        std::vector<std::string> clicks;
        std::uint8_t step;
    };
    // Each case ends on the step its clicks add up to: next, next, back gives 0 + 1 + 1 - 1 = 1.
    // Going back is tried from both later steps.
    const std::vector<Case> cases = {
        {{}, 0},
        {{"onboarding-next"}, 1},
        {{"onboarding-next", "onboarding-next"}, 2},
        {{"onboarding-next", "onboarding-back"}, 0},
        {{"onboarding-next", "onboarding-next", "onboarding-back"}, 1},
    };
    for (const Case& c : cases) {
        std::string name;
        for (const std::string& click : c.clicks)
            name += click + " ";
        ModalsHost host;
        host.set([](RootView& v) { v.onboarding_open = true; });
        // Each click looks its button up in the frame left by the click before it, so the order
        // matters: "onboarding-back" does not exist until the first "onboarding-next".
        for (const std::string& click : c.clicks)
            host.window->click({ui::ElementId(click)});
        ASSERT_TRUE(wizard_shown(host)) << name;
        EXPECT_EQ(host.view().onboarding_step, c.step) << name;
        const Step& step = steps[c.step];
        EXPECT_FALSE(host.window->find_text(step.title).empty()) << name;
        EXPECT_FALSE(host.window->find({ui::ElementId(step.left)}).empty()) << name;
        // Looks for the other left button, which must be absent: back on step 0, skip on steps 1
        // and 2.
        EXPECT_TRUE(
            host.window->find({ui::ElementId(c.step == 0 ? "onboarding-back" : "onboarding-skip")}).empty())
            << name;
        EXPECT_EQ(host.window->element({"onboarding-next"}).text, step.right_text) << name;
        for (const std::string& text : step.body)
            EXPECT_FALSE(host.window->find_text(text).empty()) << name << text;
        // The count is compared, so the folder button must appear exactly once on step 1 and
        // nowhere else.
        EXPECT_EQ(host.window->find({"onboarding-open-folder"}).size(), c.step == 1 ? 1u : 0u) << name;
        EXPECT_TRUE(host.view().onboarding_open) << name;
    }
}

TEST(Onboarding, TheDotsFollowTheStepAndKeepTheirSize) {
    for (const float font_size : {15.0f, 24.0f}) {
        ModalsHost host;
        host.set([&](RootView& v) {
            v.onboarding_open = true;
            v.font_size = font_size;
        });
        for (std::uint8_t step = 0; step <= 2; ++step) {
            host.set([&](RootView& v) { v.onboarding_step = step; });
            for (std::uint8_t dot = 0; dot <= 2; ++dot) {
                const ui::ElementInfo info = host.window->element({ui::ElementId("onboarding-dot", dot)});
                // Only the current step's dot takes colour 6. On step 1, dots 0 and 2 both have
                // colour 5, so steps already passed look like those still to come.
                EXPECT_EQ(info.background, theme_color(dot == step ? 6 : 5)) << int(step) << " " << int(dot);
                // The same 6 px is expected at font sizes 15 and 24, so the dots must not be sized
                // in rem.
                EXPECT_EQ(info.bounds.size.width, 6.0f);
                EXPECT_EQ(info.bounds.size.height, 6.0f);
            }
        }
    }
}

TEST(Onboarding, OpenProjectSetsTheActivePanesFolderAndStaysOnItsStep) {
    for (const bool cancelled : {false, true}) {
        ModalsHost host;
        // The folder is really created, so the answer names a directory that exists.
        const std::filesystem::path chosen = host.base.root() / "chosen";
        std::filesystem::create_directories(chosen);
        host.set([](RootView& v) {
            v.onboarding_open = true;
            v.onboarding_step = 1;
        });
        // A copy taken before the click, so that a cancelled choice can be compared pane by pane
        // with what was there.
        const std::vector<std::optional<std::string>> roots_before = host.view().pane_roots;
        // The answer must be queued before the click that asks for it. No value stands for a
        // folder dialog the user cancelled.
        host.backend->fake_services().folder_answers.push_back(cancelled ? std::nullopt
                                                                         : std::optional(chosen.string()));
        host.window->click({"onboarding-open-folder"});
        // The answer is handled by work that may still be pending after the click, so the window
        // runs until idle before the view is read.
        host.window->run_until_idle();
        const RootView& v = host.view();
        EXPECT_EQ(v.onboarding_step, 1) << cancelled;
        EXPECT_TRUE(v.onboarding_open) << cancelled;
        if (cancelled) {
            EXPECT_EQ(v.pane_roots, roots_before);
        } else {
            // Stops before the index below could run past the end of pane_roots.
            ASSERT_LT(v.active_pane, v.pane_roots.size());
            EXPECT_EQ(v.pane_roots[v.active_pane], chosen.string());
        }
    }
}

TEST(Onboarding, GetStartedSkipAndEscapeEndItForGood) {
    struct Case {
        std::string name;
        std::uint8_t step;
        std::string action;  // a button id, or "escape"
    };
    // The steps are chosen to suit the action: "onboarding-next" ends the wizard only on step 2,
    // and "onboarding-skip" exists on step 0. Escape is tried on the middle step, where neither of
    // these would end it.
    const std::vector<Case> cases = {
        {"Get started", 2, "onboarding-next"},
        {"Skip", 0, "onboarding-skip"},
        {"Escape", 1, "escape"},
    };
    for (const Case& c : cases) {
        ModalsHost host;
        host.set([&](RootView& v) {
            v.onboarding_open = true;
            // Starting from false means the true expected in the file reflects this closing and
            // not an earlier state of the view.
            v.onboarding_shown = false;
            v.onboarding_step = c.step;
        });
        if (c.action == "escape")
            host.press("escape");
        else
            host.window->click({ui::ElementId(c.action)});
        EXPECT_FALSE(host.view().onboarding_open) << c.name;
        EXPECT_FALSE(wizard_shown(host)) << c.name;
        // Comparing the optional with true fails both for a saved false and for a missing file or
        // key.
        EXPECT_EQ(saved_flag(host.base.settings_file()), true) << c.name;
    }
}

TEST(Onboarding, TheHelpHidesItAndTheFirstEscapeClosesOnlyTheHelp) {
    ModalsHost host;
    // Both layers are open at once, on step 1 so that a wizard restarted from the beginning would
    // be noticed.
    host.set([](RootView& v) {
        v.onboarding_open = true;
        v.onboarding_step = 1;
        v.help_open = true;
    });
    EXPECT_FALSE(wizard_shown(host));
    EXPECT_FALSE(host.window->find({"help-close"}).empty());
    host.press("escape");
    EXPECT_FALSE(host.view().help_open);
    ASSERT_TRUE(wizard_shown(host)) << "back once the help closes";
    EXPECT_EQ(host.view().onboarding_step, 1);
    // Hiding the wizard is not ending it. A file that is missing, lacks the key or holds false
    // passes here; only a saved true would fail.
    EXPECT_NE(saved_flag(host.base.settings_file()), true);
    // The help is gone, so the same key now reaches the wizard and ends it for good.
    host.press("escape");
    EXPECT_FALSE(host.view().onboarding_open);
    EXPECT_EQ(saved_flag(host.base.settings_file()), true);
}

}  // namespace
