// SDL's keys and input-method offsets in the layer's terms, and the menu model's dispatch.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.hpp"
#include "platform/ui/menu.hpp"
#include "sdl_keys.hpp"

namespace platform::ui {
namespace {

TEST(SdlKeys, NamesKeysInTheLayersVocabulary) {
    const std::vector<std::pair<SDL_Keycode, std::string>> cases = {
        {SDLK_a, "a"},           {SDLK_z, "z"},           {SDLK_7, "7"},         {SDLK_MINUS, "-"},
        {SDLK_SLASH, "/"},       {SDLK_RETURN, "enter"},  {SDLK_KP_ENTER, "enter"}, {SDLK_ESCAPE, "escape"},
        {SDLK_TAB, "tab"},       {SDLK_BACKSPACE, "backspace"}, {SDLK_DELETE, "delete"}, {SDLK_UP, "up"},
        {SDLK_PAGEDOWN, "pagedown"}, {SDLK_HOME, "home"}, {SDLK_SPACE, "space"}, {SDLK_F1, "f1"},
        {SDLK_F12, "f12"},       {SDLK_LSHIFT, "shift"},  {SDLK_RCTRL, "control"}, {SDLK_LALT, "alt"},
        {SDLK_LGUI, "super"},    {SDLK_CAPSLOCK, "capslock"}, {SDLK_KP_5, "5"}, {SDLK_PRINTSCREEN, "printscreen"},
    };
    for (const auto& [key, name] : cases) {
        EXPECT_EQ(sdl::key_name(key), name) << SDL_GetKeyName(key);
    }
}

TEST(SdlKeys, ModifiersAndTextMakeTheKeystroke) {
    SDL_Keysym keysym{};
    keysym.sym = SDLK_k;
    keysym.mod = KMOD_LCTRL | KMOD_RSHIFT | KMOD_LGUI;
    Keystroke k = sdl::keystroke_from(keysym, "");
    EXPECT_EQ(k.key, "k");
    EXPECT_TRUE(k.modifiers.control && k.modifiers.shift && k.modifiers.platform);
    EXPECT_FALSE(k.modifiers.alt);
    keysym.mod = KMOD_LSHIFT;
    k = sdl::keystroke_from(keysym, "K");
    EXPECT_EQ(k.text, "K");
    EXPECT_EQ(k.modifiers, (Modifiers{false, false, true, false}));
}

// SDL reports the layout's AltGr as Right Alt. Where the layout makes that key AltGr it is no modifier: the
// key comes as the character it typed, never as an Alt chord; the left Alt stays Alt. Where the right Alt is
// Alt (a US layout), it is Alt.
TEST(SdlKeys, AltGrIsNeverAlt) {
    SDL_Keysym keysym{};
    keysym.sym = SDLK_q;
    const struct {
        Uint16 mod;
        bool right_alt_is_altgr;
        Modifiers expected;
    } cases[] = {
        {KMOD_RALT, true, Modifiers{}},
        {KMOD_RALT | KMOD_LSHIFT, true, Modifiers{.shift = true}},
        {KMOD_RALT | KMOD_LALT, true, Modifiers{.alt = true}},
        {KMOD_LALT, true, Modifiers{.alt = true}},
        {KMOD_RALT, false, Modifiers{.alt = true}},
        {KMOD_RALT | KMOD_LCTRL, true, Modifiers{.control = true}},
    };
    for (const auto& c : cases) {
        keysym.mod = c.mod;
        const Keystroke k = sdl::keystroke_from(keysym, "@", c.right_alt_is_altgr);
        EXPECT_EQ(k.modifiers, c.expected) << c.mod << " " << c.right_alt_is_altgr;
        EXPECT_EQ(k.text, "@");
    }
}

// SDL counts a wheel turned up or to the right as positive; the layer counts towards the content's start, so
// a turn to the right reveals what lies to the right, and a device turned the other way says so.
TEST(SdlKeys, AWheelTurnCountsTowardsTheContentsStart) {
    const struct {
        float x, y;
        Uint32 direction;
        Point expected;
    } cases[] = {
        {0, 1, SDL_MOUSEWHEEL_NORMAL, {0, 1}},      // up: towards the top
        {0, -2, SDL_MOUSEWHEEL_NORMAL, {0, -2}},    // down
        {1, 0, SDL_MOUSEWHEEL_NORMAL, {-1, 0}},     // right: towards the end of a wide line
        {-1, 0, SDL_MOUSEWHEEL_NORMAL, {1, 0}},     // left
        {1, 1, SDL_MOUSEWHEEL_FLIPPED, {1, -1}},    // natural scrolling
    };
    for (const auto& c : cases) {
        SDL_MouseWheelEvent wheel{};
        wheel.preciseX = c.x;
        wheel.preciseY = c.y;
        wheel.direction = c.direction;
        const Point got = sdl::wheel_delta(wheel);
        EXPECT_EQ(got.x, c.expected.x) << c.x << "," << c.y;
        EXPECT_EQ(got.y, c.expected.y) << c.x << "," << c.y;
    }
}

TEST(SdlKeys, CompositionCursorInCharactersBecomesUtf16Units) {
    struct Case {
        std::string text;
        int start, length;
        std::optional<Utf16Range> expected;
    };
    const std::vector<Case> cases = {
        {"abc", 3, 0, Utf16Range{3, 3}},
        {"abc", 1, 1, Utf16Range{1, 2}},
        {"한글", 1, 1, Utf16Range{1, 2}},        // three bytes each, one unit each
        {"a😀b", 2, 1, Utf16Range{3, 4}},        // the emoji is two units
        {"a😀b", 1, 1, Utf16Range{1, 3}},
        {"ab", 5, 0, Utf16Range{2, 2}},          // past the end: clamped
        {"ab", 0, 9, Utf16Range{0, 2}},
        {"ab", -1, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sdl::marked_selection_from(c.text, c.start, c.length), c.expected)
            << c.text << " " << c.start << "+" << c.length;
    }
}

TEST(Menus, ItemsGoToTheActiveWindowFirstThenTheApplication) {
    std::vector<std::string> log;
    FocusHandle focus;
    testing::Harness h([&](Window& w) {
        if (!focus.valid()) {
            focus = w.new_focus_handle();
            w.focus(focus);
        }
        return div().size_full().track_focus(focus).on_action("vantorel::CloseWindow",
                                                              [&](Window&) { log.push_back("pane"); });
    });
    h.app.on_action("vantorel::CloseWindow", [&](App&) { log.push_back("app close"); });
    h.app.on_action("vantorel::Quit", [&](App&) { log.push_back("app quit"); });
    h.window->run_until_idle();
    h.app.services().set_menus({Menu{"Vantorel", {{"Close", "vantorel::CloseWindow"}, {"Quit", "vantorel::Quit"}}}});
    auto menus = h.backend->fake_services().menus;
    ASSERT_EQ(menus.size(), 1u);
    for (const MenuItem& item : menus.front().items) {
        EXPECT_TRUE(dispatch_menu_item(h.app, item));
    }
    EXPECT_FALSE(dispatch_menu_item(h.app, MenuItem{"Nothing", "vantorel::Unknown"}));
    EXPECT_EQ(log, (std::vector<std::string>{"pane", "app quit"}));
}

}  // namespace
}  // namespace platform::ui
