// The help modal: the keys it lists follow the window's bindings and language, its key chips keep their
// size at every font size, and only its own button or Escape closes it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs_layers_host.hpp"
#include "style/theme_color.hpp"
#include "vantorel_core/text/key_binding.hpp"

namespace {

namespace ui = platform::ui;
using vantorel::frame::theme_color;
using vantorel::shell::RootView;
using vantorel::testing::ModalsHost;
using vantorel_core::ShortcutAction;

// Opens the help card in a ModalsHost window and checks its rows, texts, chip sizes and ways of
// closing against the drawn frame. Help puts the view in its starting state; a test then changes
// the RootView through set, which also draws the next frame, and reads the elements back from the
// window. Rows are looked up by an id built from the action's numeric value, so row_id must stay
// in step with the ids the modal gives its rows.
ui::ElementId row_id(ShortcutAction action) {
    return ui::ElementId("shortcut-row", static_cast<std::uint64_t>(ShortcutAction::Value(action)));
}

struct Help : ModalsHost {
    // The wizard is closed and the help opened in one set call, so the frame drawn by it already
    // holds the card and a test can read at once.
    Help() {
        set([](RootView& v) {
            v.onboarding_open = false;
            v.help_open = true;
        });
    }
    // Every shortcut row's text, top to bottom: the description then the key label.
    std::vector<std::string> rows() {
        // An action listed in two places gives two entries here, because find returns each element
        // that carries the id. The top edge is kept beside the text to restore the screen order
        // afterwards.
        std::vector<std::pair<float, std::string>> found;
        for (ShortcutAction action : ShortcutAction::all())
            for (const ui::ElementInfo& row : window->find({row_id(action)}))
                found.emplace_back(row.bounds.top(), row.text);
        // Pairs compare by top edge first, so the result no longer depends on the order of
        // ShortcutAction::all(). Text decides only between rows at the same height.
        std::sort(found.begin(), found.end());
        std::vector<std::string> texts;
        for (auto& [top, text] : found)
            texts.push_back(std::move(text));
        return texts;
    }
};

TEST(HelpModal, ListsTheDefaultKeysWithTheTwoModeKeysTwice) {
    Help host;
    // Ten rows for eight actions: the two mode rows share their ids with the copies further down.
    // A row's text is its description and key label joined without a space, as in "FindCtrl+F".
    const std::vector<std::string> expected = {
        "Workspace (To-Do/Kanban/Calendar)Ctrl+1",
        "Workbench (chat)Ctrl+2",
        "Workspace (To-Do/Kanban/Calendar)Ctrl+1",
        "Workbench (chat)Ctrl+2",
        "Toggle left panelCtrl+B",
        "Toggle right panelCtrl+Alt+B",
        "Command paletteCtrl+Shift+P",
        "Open settingsCtrl+,",
        "Quick open fileCtrl+P",
        "FindCtrl+F",
    };
    EXPECT_EQ(host.rows(), expected);
    EXPECT_FALSE(host.window->find_text("Help & shortcuts").empty());
    EXPECT_FALSE(host.window->find_text("Two modes").empty());
    EXPECT_FALSE(host.window->find_text("Keyboard shortcuts").empty());
    EXPECT_FALSE(host.window->find_text("Workspace rules (.vantorel)").empty());
    EXPECT_EQ(host.window->element({"help-close"}).text, "Got it");
}

TEST(HelpModal, ARebindingShowsAtTheNextFrame) {
    Help host;
    // The key is given in lower case and drawn in upper case: "k" with these flags reads
    // Ctrl+Shift+K.
    host.set([](RootView& v) { v.key_bindings[ShortcutAction::Palette] = {"k", true, false, true}; });
    EXPECT_EQ(host.window->element({row_id(ShortcutAction::Palette)}).text, "Command paletteCtrl+Shift+K");
    // With no entry of its own in key_bindings, the action shows its default key again, so erasing
    // is how a rebinding is undone.
    host.set([](RootView& v) { v.key_bindings.erase(ShortcutAction::Palette); });
    EXPECT_EQ(host.window->element({row_id(ShortcutAction::Palette)}).text, "Command paletteCtrl+Shift+P");
}

TEST(HelpModal, EveryTextFollowsTheWindowLanguage) {
    struct Case {
        vantorel_core::Language language;
        std::string title;
        std::string button;
        std::string search_row;
    };
    // The titles are spelled out, while the button and search texts come from the same lookup
    // table the core offers, so rewording those two needs no edit here.
    const std::vector<Case> cases = {
        {vantorel_core::Language::Korean, "도움말 및 단축키",
         std::string(vantorel_core::i18n_lookup(vantorel_core::Language::Korean, "common.got_it")),
         std::string(vantorel_core::i18n_lookup(vantorel_core::Language::Korean, "kb.search")) + "Ctrl+F"},
        {vantorel_core::Language::German, "Hilfe & Tastenkürzel",
         std::string(vantorel_core::i18n_lookup(vantorel_core::Language::German, "common.got_it")),
         std::string(vantorel_core::i18n_lookup(vantorel_core::Language::German, "kb.search")) + "Ctrl+F"},
    };
    for (const Case& c : cases) {
        Help host;
        host.set([&](RootView& v) { v.language = c.language; });
        EXPECT_FALSE(host.window->find_text(c.title).empty()) << c.title;
        EXPECT_EQ(host.window->element({"help-close"}).text, c.button) << c.title;
        // Guards the comparison above: if the lookup itself gave the English text, both sides
        // could agree without any translation.
        EXPECT_NE(c.button, "Got it") << c.title;
        EXPECT_EQ(host.window->element({row_id(ShortcutAction::Search)}).text, c.search_row) << c.title;
        EXPECT_TRUE(host.window->find_text("Help & shortcuts").empty()) << c.title;
        EXPECT_TRUE(host.window->find_text_containing("⟦").empty()) << c.title << ": no text is missing";
    }
}

TEST(HelpModal, KeyChipsKeepTheirOnePixelPaddingAtEveryFontSize) {
    for (float size : {11.0f, 15.0f, 24.0f}) {
        Help host;
        host.set([&](RootView& v) { v.font_size = size; });
        const ui::ElementInfo label = host.window->element_with_text("Ctrl+B");
        const ui::ElementInfo row = host.window->element({row_id(ShortcutAction::LeftPanel)});
        // The label scales with the window's font: 8.25 px at 11, 11.25 at 15 and 18 at 24. The
        // padding checks below expect the same 1 px at all three sizes.
        EXPECT_NEAR(label.font_size, 0.75f * size, 0.01f) << size;
        // The chip is the row's tallest child: its height is the label's line and 1 px above and below.
        EXPECT_NEAR(row.bounds.size.height - label.bounds.size.height, 2.0f, 0.51f) << size;
        EXPECT_NEAR(label.bounds.top() - row.bounds.top(), 1.0f, 0.51f) << size;
    }
}

TEST(HelpModal, ItsButtonAndEscapeCloseItAClickOnTheScrimDoesNot) {
    {
        Help host;
        // The point lies near the window's top left corner, away from the card. This comes before
        // the button click because the help must still be open for the scrim to be tested.
        host.window->click(ui::Point{5, 5});
        EXPECT_TRUE(host.view().help_open) << "the scrim";
        host.window->click({"help-close"});
        EXPECT_FALSE(host.view().help_open);
        // The flag alone would not show that the card left the screen, so the drawn frame is asked
        // too.
        EXPECT_TRUE(host.window->find({"help-close"}).empty());
    }
    {
        // A fresh window is needed, since the first one has already closed its help.
        Help host;
        host.press("escape");
        EXPECT_FALSE(host.view().help_open);
    }
}

}  // namespace
