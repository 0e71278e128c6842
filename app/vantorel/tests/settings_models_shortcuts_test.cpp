// The settings' Models and Shortcuts tabs: the mode marker, the provider switches, the binding rows with
// their record and reset buttons, chord recording through the window's keys, and the fixed key hints.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "handlers/settings_handlers.hpp"
#include "settings_test_support.hpp"
#include "shell_key_host.hpp"
#include "style/theme_color.hpp"

namespace {

namespace ui = platform::ui;
using vantorel::frame::theme_color;
using vantorel::settings::SettingsTab;
using vantorel::shell::RootView;
using vantorel::testing::SettingsHost;
using vantorel::testing::WindowKind;
using vantorel_core::AgentRole;
using vantorel_core::KeyBinding;
using vantorel_core::Language;
using vantorel_core::ShortcutAction;
using Bindings = std::vector<std::pair<std::string, std::string>>;

// Drives a rendered settings view by clicks and key presses, then compares the elements on screen,
// the RootView state behind them and, where saving matters, the settings file. Tests that press
// chords use a host with the window's own key dispatch; those that need just clicks or layout use
// SettingsHost. Order matters in the chord tests: a row's record button is clicked before the
// chord, because outside recording the same chord would run its action. A chord has three
// spellings here: "ctrl-k" is pressed, "Ctrl+K" is shown and "cmd+k" is stored.
constexpr const char* kColumn = "settings-keybinds";

// The action's name ties three things together: this id, the reset button's id and the key of the
// saved binding. Palette gives "kb-set-palette" here and {"palette", "cmd+k"} in the file, so
// renaming an action also changes what an existing settings file must contain.
ui::ElementId record_id(ShortcutAction action) { return ui::ElementId("kb-set-" + std::string(action.name())); }
ui::ElementId reset_id(ShortcutAction action) { return ui::ElementId("kb-reset-" + std::string(action.name())); }

// --- Models ---------------------------------------------------------------------------------------------

TEST(SettingsModels, OneCurrentMarkerOnTheRowOfTheActivePanesMode) {
    SettingsHost s(SettingsTab::Models);
    for (auto [role, name] : {std::pair{AgentRole::Logic, "Logic"}, std::pair{AgentRole::Flow, "Flow"},
                              std::pair{AgentRole::Architect, "Architect"}}) {
        SCOPED_TRACE(name);
        // The mode is written straight into the view, because the mode rows don't react to clicks,
        // as the next test shows.
        s.set([&](RootView& v) { v.mode = role; });
        const std::vector<ui::ElementInfo> markers = s.w().find_text("● Current");
        // An assertion that ends the test, since the lines below index markers[0]. The count of
        // one also proves that the marker left the row of the previous mode.
        ASSERT_EQ(markers.size(), 1u);
        EXPECT_EQ(markers[0].text_color, theme_color(14));
        const ui::ElementInfo mode_name = s.w().element_with_text(name);
        // Being on the same row is judged by vertical overlap: the marker must start less than 16
        // below the name's bottom edge and end below the name's top edge. The slack lets the
        // marker sit slightly lower than the name without passing for the next row.
        EXPECT_LT(markers[0].bounds.top(), mode_name.bounds.bottom() + 16);
        EXPECT_GT(markers[0].bounds.bottom(), mode_name.bounds.top());
    }
}

TEST(SettingsModels, AClickOnAModeRowChangesNothing) {
    SettingsHost s(SettingsTab::Models);
    // Architect is clicked because the view starts in Flow; a click on Flow could not show whether
    // the mode changed.
    s.w().click(s.w().element_with_text("Architect").bounds.center());
    s.w().run_until_idle();
    EXPECT_EQ(s.view().mode, AgentRole::Flow);
    // No settings text was given to this host, so a file found here could only come from a save.
    EXPECT_FALSE(s.settings_file_exists());
    EXPECT_TRUE(s.view().settings_open);
}

TEST(SettingsModels, EachProviderSwitchFlipsOnlyItsAgentAndSaves) {
    struct Case {
        const char* name;
        // Doubles as the index in the switch's element id and as the choice of which flag should
        // flip: 0 is claude_enabled, 1 is codex_enabled.
        std::size_t provider;
        ui::Color on_color;
    };
    const Case cases[] = {{"Claude", 0, ui::rgb(0xD97757)}, {"Codex", 1, ui::rgb(0x10A37F)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new host for each provider, so both switches start on and the second case doesn't
        // depend on the clicks of the first.
        SettingsHost s(SettingsTab::Models);
        const ui::ElementId id("provider-toggle", c.provider);
        EXPECT_EQ(s.w().element({id}).background, c.on_color);
        // Two clicks, off and then on again. The second round shows that the switch toggles rather
        // than just turning off, and that turning on is saved too.
        for (bool expected : {false, true}) {
            s.click(id);
            // The agent that isn't clicked must stay true. With provider 1 and expected false,
            // claude is true and codex is false, so a switch wired to the wrong flag fails both
            // checks.
            const bool claude = c.provider == 0 ? expected : true;
            const bool codex = c.provider == 1 ? expected : true;
            EXPECT_EQ(s.view().claude_enabled, claude);
            EXPECT_EQ(s.view().codex_enabled, codex);
            EXPECT_EQ(s.saved().claude_enabled, claude);
            EXPECT_EQ(s.saved().codex_enabled, codex);
            const ui::ElementInfo track = s.w().element({id});
            const ui::ElementInfo knob = s.w().element({id, "knob"});
            EXPECT_EQ(track.background, expected ? c.on_color : theme_color(4));
            EXPECT_EQ(knob.background, theme_color(expected ? 0 : 8));
            // Compares the knob's gap to the left end of the track with its gap to the right end.
            // Off means the left gap is the smaller one, on means it isn't; this holds whatever
            // the track's width or padding.
            EXPECT_EQ(knob.bounds.left() - track.bounds.left() < track.bounds.right() - knob.bounds.right(), !expected);
        }
    }
}

TEST(SettingsModels, BothAgentsCanBeOffAndASecondaryWindowWritesNeither) {
    for (WindowKind kind : {WindowKind::First, WindowKind::Secondary}) {
        // Both flags are written to the file as true beforehand, so a secondary window that saves
        // nothing leaves a file that can still be loaded and compared.
        SettingsHost s(SettingsTab::Models, R"({"claude_enabled":true,"codex_enabled":true})", kind);
        s.click(ui::ElementId("provider-toggle", 0));
        s.click(ui::ElementId("provider-toggle", 1));
        EXPECT_FALSE(s.view().claude_enabled);
        EXPECT_FALSE(s.view().codex_enabled);
        // The view changes in both kinds of window, but just the first one stores it. For First
        // the file must read false and false; for Secondary it must still hold the initial true
        // and true.
        const bool stored = kind == WindowKind::First;
        EXPECT_EQ(s.saved().claude_enabled, !stored);
        EXPECT_EQ(s.saved().codex_enabled, !stored);
    }
}

TEST(SettingsModels, ModeNamesStayEnglishWhileTheRestFollowsTheLanguage) {
    SettingsHost s(SettingsTab::Models);
    // Changes the language while the tab is already open, so the texts have to follow on the next
    // render and not just when the settings open.
    s.set([](RootView& v) { v.language = Language::Korean; });
    for (const char* name : {"Flow", "Logic", "Architect"}) EXPECT_EQ(s.w().find_text(name).size(), 1u) << name;
    // The English marker must be gone, not merely joined by the Korean one that the loop below
    // looks for.
    EXPECT_TRUE(s.w().find_text("● Current").empty());
    for (const char* key : {"common.current", "models.note", "models.providers", "model.logic.desc"})
        EXPECT_EQ(s.w().find_text(vantorel_core::i18n_lookup(Language::Korean, key)).size(), 1u) << key;
}

// --- Shortcuts ------------------------------------------------------------------------------------------

// The shortcuts tab in the window's own frame, so keys reach the window's dispatcher.
struct ShortcutKeys : vantorel::testing::KeyHost {
    // Opens the tab by setting the view's fields instead of going through a shortcut, so these
    // tests don't rely on the bindings they examine. The onboarding and any open file are cleared
    // so that the settings are what the window shows.
    ShortcutKeys() {
        set([](RootView& v) {
            v.settings_open = true;
            v.settings_tab = static_cast<std::uint8_t>(SettingsTab::Keybinds);
            v.onboarding_open = false;
            v.open_file.reset();
        });
    }
    void click(const ui::ElementId& id) {
        window->click({id});
        window->run_until_idle();
    }
    // Returns the record button's text, which is the chord in its shown spelling or, during
    // recording, the prompt "Press keys…".
    std::string chord(ShortcutAction action) { return window->element({record_id(action)}).text; }
    bool shows(const ui::ElementId& id) { return !window->find({id}).empty(); }
    // Loads the file anew on each call, so a comparison against it proves that the change reached
    // the disk and not just the view.
    Bindings saved() { return vantorel_core::settings_load(base.settings_file()).keybinds; }
};

TEST(SettingsShortcuts, WithoutOverridesEveryRowShowsItsBuiltInChordAndNoReset) {
    // Indexed by the action's numeric id, so the order is part of the test: index 2 is the left
    // panel's Ctrl+B, 4 the palette's Ctrl+Shift+P and 7 the search's Ctrl+F. A new action needs
    // its chord at the matching position, or labels[action] reads the wrong entry or runs past the
    // end.
    const std::vector<std::string> labels = {"Ctrl+1", "Ctrl+2",       "Ctrl+B", "Ctrl+Alt+B",
                                             "Ctrl+Shift+P", "Ctrl+,", "Ctrl+P", "Ctrl+F"};
    SettingsHost s(SettingsTab::Keybinds);
    for (ShortcutAction action : ShortcutAction::all()) {
        const ui::ElementInfo button = s.w().element({record_id(action)});
        EXPECT_EQ(button.text, labels[action]) << action.name();
        EXPECT_EQ(button.background, theme_color(4)) << action.name();
        EXPECT_EQ(button.text_color, theme_color(6)) << action.name();
        EXPECT_FALSE(s.shows(reset_id(action))) << action.name();
    }
}

TEST(SettingsShortcuts, RecordingTakesTheFirstChordWithCtrlOrAlt) {
    struct Press {
        const char* keys;
        // Whether the row is still waiting after this press; true means the key was passed over.
        bool still_recording;
        const char* shown;  // the palette row's button afterwards
        // The whole list of bindings expected in the file after this press, not just what the
        // press added.
        Bindings saved;
    };
    struct Case {
        const char* name;
        std::vector<Press> presses;
    };
    const Bindings ctrl_k = {{"palette", "cmd+k"}};
    // The second case is one continuous recording: five presses without a usable chord leave the
    // prompt up and the file empty, then ctrl-shift-k ends it and is stored as "cmd+shift+k". The
    // last case presses the palette's own default, which is stored as no override at all, so the
    // list stays empty.
    const Case cases[] = {
        {"Ctrl+K", {{"ctrl-k", false, "Ctrl+K", ctrl_k}}},
        {"keys without Ctrl or Alt, and bare modifiers, are passed over",
         {{"k", true, "Press keys…", {}},
          {"shift-k", true, "Press keys…", {}},
          {"ctrl-control", true, "Press keys…", {}},
          {"shift-shift", true, "Press keys…", {}},
          {"alt-alt", true, "Press keys…", {}},
          {"ctrl-shift-k", false, "Ctrl+Shift+K", {{"palette", "cmd+shift+k"}}}}},
        {"Alt+K", {{"alt-k", false, "Alt+K", {{"palette", "alt+k"}}}}},
        {"Escape ends it without a change", {{"escape", false, "Ctrl+Shift+P", {}}}},
        {"the built-in chord removes the override", {{"ctrl-shift-p", false, "Ctrl+Shift+P", {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built for each case, because a chord recorded in one case would be an override in the
        // next and change what Escape falls back to.
        ShortcutKeys keys;
        keys.click(record_id(ShortcutAction::Palette));
        const ui::ElementInfo recording = keys.window->element({record_id(ShortcutAction::Palette)});
        EXPECT_EQ(recording.text, "Press keys…");
        EXPECT_EQ(recording.background, theme_color(14));
        EXPECT_EQ(recording.text_color, theme_color(15));
        for (const Press& press : c.presses) {
            SCOPED_TRACE(press.keys);
            keys.press(press.keys);
            // Checked after each press, so a recording that stops too early is reported at the key
            // that stopped it.
            EXPECT_EQ(keys.view().recording_shortcut == ShortcutAction::Palette, press.still_recording);
            EXPECT_EQ(keys.chord(ShortcutAction::Palette), press.shown);
            EXPECT_EQ(keys.saved(), press.saved);
            // The reset button needs a stored override and a finished recording. After "ctrl-k"
            // both hold and it appears; after "k" or "escape" the list is empty and it stays
            // hidden. An override that exists while recording runs is covered by the next test.
            EXPECT_EQ(keys.shows(reset_id(ShortcutAction::Palette)), !press.saved.empty() && !press.still_recording);
            EXPECT_TRUE(keys.view().settings_open);
            // This includes ctrl-shift-p, the palette's own chord: while recording, the window
            // must treat it as input for the row and not open the palette.
            EXPECT_FALSE(keys.view().palette_open) << "a recorded chord runs nothing";
            EXPECT_TRUE(keys.view().input.empty()) << "nothing is typed while recording";
        }
    }
}

TEST(SettingsShortcuts, RecordingAnOverriddenRowHidesItsResetUntilTheChordIsTaken) {
    ShortcutKeys keys;
    // The braces hold the key, then the Ctrl flag, then two more modifier flags that are off, so
    // this shows as Ctrl+K.
    keys.set([](RootView& v) { v.key_bindings[ShortcutAction::Palette] = KeyBinding{"k", true, false, false}; });
    EXPECT_TRUE(keys.shows(reset_id(ShortcutAction::Palette)));
    keys.click(record_id(ShortcutAction::Palette));
    EXPECT_FALSE(keys.shows(reset_id(ShortcutAction::Palette)));
    // Takes the built-in chord, which erases the override. The reset button therefore stays
    // hidden, first because the row was recording and now because there is nothing left to reset.
    keys.press("ctrl-shift-p");
    EXPECT_FALSE(keys.shows(reset_id(ShortcutAction::Palette)));
    EXPECT_FALSE(keys.view().key_bindings.contains(ShortcutAction::Palette));
    EXPECT_EQ(keys.saved(), Bindings{});
}

TEST(SettingsShortcuts, RecordButtonClicksStartStopAndMoveRecording) {
    struct Case {
        const char* name;
        std::vector<ShortcutAction> clicks;
        // The action id expected in recording_shortcut, or 8, one past the last id, when no row
        // records. Adding an action shifts that idle value, so this table has to follow.
        std::uint8_t recording;
    };
    // A second click on the recording row stops it, while a click on another row moves the
    // recording there. The two moves go to a higher id (4 to 7) and a lower one (4 to 2).
    const Case cases[] = {
        {"palette once", {ShortcutAction::Palette}, 4},
        {"palette twice", {ShortcutAction::Palette, ShortcutAction::Palette}, 8},
        {"palette then search", {ShortcutAction::Palette, ShortcutAction::Search}, 7},
        {"palette then left panel", {ShortcutAction::Palette, ShortcutAction::LeftPanel}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsHost s(SettingsTab::Keybinds);
        for (ShortcutAction action : c.clicks) s.click(record_id(action), kColumn);
        EXPECT_EQ(s.view().recording_shortcut, c.recording);
        // Compares the prompt across all rows, so a row left showing it after the recording moved
        // is caught. With 8 no action matches, and each row must show its chord again.
        for (ShortcutAction action : ShortcutAction::all())
            EXPECT_EQ(s.w().element({record_id(action)}).text == "Press keys…", action == c.recording) << action.name();
        EXPECT_FALSE(s.settings_file_exists()) << "recording saves nothing";
    }
}

TEST(SettingsShortcuts, ResetRestoresTheBuiltInChordAndSavesEvenWithoutAnOverride) {
    // Two overrides, so that resetting one can be seen to leave the other in both the view and the
    // file.
    SettingsHost s(SettingsTab::Keybinds, R"({"keybinds":[["left_panel","cmd+shift+l"],["search","alt+s"]]})");
    EXPECT_EQ(s.w().element({record_id(ShortcutAction::LeftPanel)}).text, "Ctrl+Shift+L");
    s.click(reset_id(ShortcutAction::LeftPanel), kColumn);
    EXPECT_EQ(s.w().element({record_id(ShortcutAction::LeftPanel)}).text, "Ctrl+B");
    EXPECT_FALSE(s.shows(reset_id(ShortcutAction::LeftPanel)));
    EXPECT_EQ(s.saved().keybinds, (Bindings{{"search", "alt+s"}}));

    // Removing the file makes its presence below proof of a new save; otherwise the one written by
    // the click above would satisfy the check.
    std::filesystem::remove(s.host.settings_file());
    // Calls the handler directly, because the palette row has no override here and so offers no
    // reset button to click.
    s.shown.view.update([](RootView& v, ui::Context<RootView>& cx) {
        vantorel::handlers::reset_shortcut_binding(v, ShortcutAction::Palette);
        cx.notify();
    });
    EXPECT_TRUE(s.settings_file_exists()) << "a reset without an override still saves";
    // The file was deleted, so the search binding can only have come from the view: a save writes
    // the full set of overrides held there.
    EXPECT_EQ(s.saved().keybinds, (Bindings{{"search", "alt+s"}}));
}

TEST(SettingsShortcuts, OverridesDecideWhichActionAChordRuns) {
    {
        SCOPED_TRACE("two actions on one chord: both show it, the lower id runs");
        ShortcutKeys keys;
        // The overrides are put into the view directly, since recording refuses a chord that
        // another action holds. Search is added before Palette, so the result below can't be
        // explained by the order of insertion: Palette has id 4 and Search id 7, and the lower one
        // runs.
        keys.set([](RootView& v) {
            v.key_bindings[ShortcutAction::Search] = KeyBinding{"k", true, false, false};
            v.key_bindings[ShortcutAction::Palette] = KeyBinding{"k", true, false, false};
        });
        EXPECT_EQ(keys.chord(ShortcutAction::Palette), "Ctrl+K");
        EXPECT_EQ(keys.chord(ShortcutAction::Search), "Ctrl+K");
        keys.press("ctrl-k");
        EXPECT_TRUE(keys.view().palette_open);
        EXPECT_FALSE(keys.view().search_open);
    }
    {
        SCOPED_TRACE("the built-in chord of an overridden action no longer runs it");
        ShortcutKeys keys;
        keys.set([](RootView& v) { v.key_bindings[ShortcutAction::Palette] = KeyBinding{"k", true, false, false}; });
        // An override replaces the built-in chord instead of adding a second one. The old chord is
        // pressed first, while the palette is still closed, so that it would show if it opened it.
        keys.press("ctrl-shift-p");
        EXPECT_FALSE(keys.view().palette_open);
        keys.press("ctrl-k");
        EXPECT_TRUE(keys.view().palette_open);
    }
}

TEST(SettingsShortcuts, FixedHintsFollowTheDividerInTheScrollingColumn) {
    const std::vector<std::pair<std::string, std::string>> hints = {
        {"Ctrl+Alt ←/→", "Switch workspace tab"},
        {"Ctrl+Alt Arrows", "Move split-pane focus"},
        {"Shift+tab", "Cycle approval mode (auto-edit→plan→allow-all)"},
        {"Ctrl+`", "Toggle bottom terminal"},
        {"Enter", "Send / select slash·@"},
        {"Esc", "Close modal·popover"},
        {"/", "Slash command"},
        {"@", "File mention"},
    };
    SettingsHost s(SettingsTab::Keybinds);
    // The column's bounds are taken once and serve before and after scrolling: the content moves,
    // the column itself doesn't.
    const ui::ElementInfo column = s.w().element({kColumn});
    const float divider_top = s.w().element({"kb-divider"}).bounds.top();
    EXPECT_GT(divider_top, s.w().element({record_id(ShortcutAction::Search)}).bounds.bottom());
    // A precondition for the scroll check at the end: if the last hint already fitted into the
    // column, that check would pass without any scrolling.
    EXPECT_GT(s.w().element_with_text("@").bounds.top(), column.bounds.bottom()) << "the last hint starts out of view";
    // Starts at the divider, so the first hint must lie below it and each later one below the hint
    // before. All these positions are read before the scroll, which would shift them.
    float previous = divider_top;
    for (const auto& [key_label, description] : hints) {
        SCOPED_TRACE(key_label);
        const ui::ElementInfo chip = s.w().element_with_text(key_label);
        EXPECT_GT(chip.bounds.top(), previous);
        previous = chip.bounds.top();
        EXPECT_FALSE(s.w().find_text(description).empty());
    }
    // The distance is far larger than the short list needs, so the column ends up at its bottom
    // whatever the exact row heights are.
    s.w().scroll_wheel(s.w().center_of({kColumn}), {0, -2000});
    s.w().run_until_idle();
    EXPECT_LE(s.w().element_with_text("@").bounds.bottom(), column.bounds.bottom());
}

}  // namespace

namespace {

// A chord a fixed key of the window, the editor, the text fields or the terminal holds, or one another
// action holds, is not recorded: the row says who holds it and the recording goes on, so the next chord can
// be pressed; nothing is saved and the key keeps doing what its label says.
TEST(SettingsShortcuts, RecordingRefusesAChordAFixedKeyOrAnotherActionHolds) {
    struct Case {
        // The action whose row is recording, not the one that holds the chord.
        ShortcutAction action;
        const char* keys;
        // The chord as the note shows it. A named key appears in capitals, as in "Alt+BACKSPACE".
        const char* label;
        std::string_view holder_key;  // the text key of the fixed key's use or of the holding action's label
        bool fixed;
    };
    // The last three chords belong to another action by default, so no override is needed to make
    // them taken. The recording row must differ from the holder: ctrl-shift-p is tried on Search,
    // because on Palette it would be accepted as that row's own default.
    const Case cases[] = {
        {ShortcutAction::Search, "ctrl-s", "Ctrl+S", "kb.fixed.save", true},
        {ShortcutAction::Search, "ctrl-c", "Ctrl+C", "kb.fixed.copy", true},
        {ShortcutAction::Search, "ctrl-v", "Ctrl+V", "kb.fixed.edit", true},
        {ShortcutAction::Search, "ctrl-x", "Ctrl+X", "kb.fixed.edit", true},
        {ShortcutAction::Search, "ctrl-z", "Ctrl+Z", "kb.fixed.edit", true},
        {ShortcutAction::Search, "ctrl-a", "Ctrl+A", "kb.fixed.edit", true},
        {ShortcutAction::Search, "ctrl-w", "Ctrl+W", "kb.fixed.close", true},
        {ShortcutAction::Search, "ctrl-q", "Ctrl+Q", "kb.fixed.quit", true},
        {ShortcutAction::Search, "ctrl-shift-n", "Ctrl+Shift+N", "kb.fixed.new_window", true},
        {ShortcutAction::Search, "alt-backspace", "Alt+BACKSPACE", "kb.fixed.edit", true},
        {ShortcutAction::Palette, "ctrl-1", "Ctrl+1", "kb.workspace", false},
        {ShortcutAction::Palette, "ctrl-p", "Ctrl+P", "kb.file_picker", false},
        {ShortcutAction::Search, "ctrl-shift-p", "Ctrl+Shift+P", "kb.palette", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action.name()) + " = " + c.keys);
        ShortcutKeys keys;
        keys.click(record_id(c.action));
        keys.press(c.keys);
        const Language language = keys.view().language;
        // Builds the note from the same text keys as the window, so the test holds in any
        // language. For ctrl-s the template is "kb.taken_by_fixed", filled with "Ctrl+S" and the
        // text of "kb.fixed.save"; for ctrl-p it is "kb.taken_by_action" with the label of
        // "kb.file_picker".
        const std::string expected = vantorel_core::i18n_lookup_with2(
            language, c.fixed ? "kb.taken_by_fixed" : "kb.taken_by_action", c.label,
            vantorel_core::i18n_lookup(language, c.holder_key));
        const ui::ElementId taken("kb-taken-" + std::string(c.action.name()));
        ASSERT_TRUE(keys.shows(taken));
        EXPECT_EQ(keys.window->element({taken}).text, expected);
        // The refused row keeps the recording, which is why the next chord can be pressed below
        // without clicking the button again.
        EXPECT_EQ(keys.view().recording_shortcut, static_cast<std::uint8_t>(c.action)) << "the recording goes on";
        EXPECT_TRUE(keys.view().key_bindings.empty());
        EXPECT_EQ(keys.saved(), Bindings{});
        // The next chord is free: it is taken and the note goes.
        keys.press("ctrl-k");
        EXPECT_EQ(keys.view().recording_shortcut, vantorel::shell::kNotRecording);
        EXPECT_FALSE(keys.shows(taken));
        // Exactly one binding, for the row that was recording: the refused chord left nothing
        // behind in the file.
        EXPECT_EQ(keys.saved(), (Bindings{{std::string(c.action.name()), "cmd+k"}}));
    }
}

// After a refused chord the keys do what their labels say: typing types, Ctrl+S does not open the search.
TEST(SettingsShortcuts, AfterARefusedChordTypingAndTheFixedKeysStayTheirs) {
    ShortcutKeys keys;
    keys.click(record_id(ShortcutAction::Search));
    keys.press("ctrl-s");
    // Needed because the refusal leaves the recording running; without Escape the typing below
    // would start while the row still waits for a chord.
    keys.press("escape");
    keys.set([](RootView& v) {
        v.settings_open = false;
        v.input_focused = true;
    });
    // Keys are pressed by name, so a blank has to be sent as "space"; the other characters are
    // their own names.
    for (char ch : std::string("this is a test")) keys.press(ch == ' ' ? std::string("space") : std::string(1, ch));
    EXPECT_EQ(keys.view().input, "this is a test");
    // Pressed again outside recording: had the refused chord been bound to Search after all, the
    // search would open now.
    keys.press("ctrl-s");
    EXPECT_FALSE(keys.view().search_open);
    EXPECT_TRUE(keys.view().key_bindings.empty());
}

// A reset brings an action's built-in chord back only while no other action took it meanwhile.
TEST(SettingsShortcuts, AResetIsRefusedWhileAnotherActionHoldsTheBuiltInChord) {
    ShortcutKeys keys;
    // Palette sits on Ctrl+P, the file picker's default, while the file picker has moved to
    // Ctrl+O. Resetting the file picker would put both actions on Ctrl+P, so the override has to
    // stay.
    keys.set([](RootView& v) {
        v.key_bindings[ShortcutAction::FilePicker] = KeyBinding{"o", true, false, false};
        v.key_bindings[ShortcutAction::Palette] = KeyBinding{"p", true, false, false};
    });
    keys.click(reset_id(ShortcutAction::FilePicker));
    EXPECT_EQ(keys.chord(ShortcutAction::FilePicker), "Ctrl+O");
    const ui::ElementId taken("kb-taken-file_picker");
    ASSERT_TRUE(keys.shows(taken));
    // The note names the chord that the reset would have restored, Ctrl+P, and not the Ctrl+O that
    // the row keeps.
    EXPECT_EQ(keys.window->element({taken}).text,
              vantorel_core::i18n_lookup_with2(keys.view().language, "kb.taken_by_action", "Ctrl+P",
                                               vantorel_core::i18n_lookup(keys.view().language, "kb.palette")));
}

// The settings file's bindings: those the window can use are used, the others are named in the toast with
// why (and the form to write for a chord without Ctrl or Alt), and typing stays typing.
TEST(SettingsShortcuts, BindingsFromTheFileThatTheWindowCannotUseAreNamedInTheToast) {
    vantorel::testing::KeyHost host;
    // Eight entries, of which just file_picker's "cmd+o" can be used. The others cover a missing
    // modifier, a chord held by a fixed key, one held by another action, an unknown action and an
    // empty chord.
    host.base.write_settings(R"({"keybinds":[["search","ctrl+s"],["palette","Shift+a"],["workbench","cmd+s"],)"
                             R"(["nosuch","cmd+k"],["settings",""],["left_panel","cmd+1"],["file_picker","cmd+o"],["right_panel","ctrl+j"]]})");
    // The file was written after the host was built, so the window is opened again to load its
    // bindings from it.
    host.reopen();
    host.set([](RootView& v) {
        v.onboarding_open = false;
        v.show_workbench = true;
        v.input_focused = true;
    });
    const RootView& view = host.view();
    EXPECT_EQ(view.key_bindings.size(), 1u);
    EXPECT_EQ(view.key_bindings.at(ShortcutAction::FilePicker), (KeyBinding{"o", true, false, false}));
    const Language language = view.language;
    auto label = [&](std::string_view key) { return std::string(vantorel_core::i18n_lookup(language, key)); };
    // One text for each of the seven refused entries. The inner lookup fills in the file's own
    // spelling and the action's label, then fill_first_placeholder puts the reason or the
    // suggested form into the gap that remains, so the inner call has to come first. For "ctrl+j"
    // on the right panel the suggestion is "cmd+j"; for "Shift+a" it is "cmd+shift+a".
    const std::vector<std::string> named = {
        // "ctrl+s" is the bare key S; the chord meant, Ctrl+S, is the editor's save.
        vantorel_core::fill_first_placeholder(
            vantorel_core::i18n_lookup_with2(language, "toast.keybind_taken", "ctrl+s", label("kb.search")),
            vantorel_core::i18n_lookup_with2(language, "kb.taken_by_fixed", "Ctrl+S", label("kb.fixed.save"))),
        vantorel_core::fill_first_placeholder(
            vantorel_core::i18n_lookup_with2(language, "toast.keybind_no_modifier", "ctrl+j", label("kb.right_panel")),
            "cmd+j"),
        vantorel_core::fill_first_placeholder(
            vantorel_core::i18n_lookup_with2(language, "toast.keybind_no_modifier", "Shift+a", label("kb.palette")),
            "cmd+shift+a"),
        vantorel_core::fill_first_placeholder(
            vantorel_core::i18n_lookup_with2(language, "toast.keybind_taken", "cmd+s", label("kb.workbench")),
            vantorel_core::i18n_lookup_with2(language, "kb.taken_by_fixed", "Ctrl+S", label("kb.fixed.save"))),
        vantorel_core::i18n_lookup_with(language, "toast.keybind_unknown_action", "nosuch"),
        vantorel_core::i18n_lookup_with2(language, "toast.keybind_unreadable", "", label("kb.open_settings")),
        vantorel_core::fill_first_placeholder(
            vantorel_core::i18n_lookup_with2(language, "toast.keybind_taken", "cmd+1", label("kb.left_panel")),
            vantorel_core::i18n_lookup_with2(language, "kb.taken_by_action", "Ctrl+1", label("kb.workspace"))),
    };
    // Searches for each text separately, so the order in the toast and what stands between the
    // messages are left open.
    for (const std::string& text : named) EXPECT_NE(view.toast.find(text), std::string::npos) << text << "\n" << view.toast;
    EXPECT_TRUE(std::filesystem::exists(host.base.settings_file().string() + ".bad"));

    // The sentence contains the letter s, which is what the file's "ctrl+s" stands for. Had that
    // binding been accepted, typing would have opened the search and lost the letter.
    for (char ch : std::string("this is a test")) host.press(ch == ' ' ? std::string("space") : std::string(1, ch));
    EXPECT_EQ(host.view().input, "this is a test");
    EXPECT_FALSE(host.view().search_open);
    EXPECT_FALSE(host.view().palette_open);
}

}  // namespace
