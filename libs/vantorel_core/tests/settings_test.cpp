#include "vantorel_core/store/settings.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include "testing/temp_dir.hpp"
#include "vantorel_core/state/split_layout.hpp"

namespace vantorel_core {
namespace {

using testing_support::read_file;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::write_file;

const char* const default_file =
    "{\n"
    "  \"mode\": \"flow\",\n"
    "  \"theme\": \"dark\",\n"
    "  \"lang\": \"en\",\n"
    "  \"font_size\": 15.0,\n"
    "  \"notifications\": true,\n"
    "  \"sound\": false,\n"
    "  \"usage_analytics\": true,\n"
    "  \"split_layout\": \"single\",\n"
    "  \"pane_roots\": [],\n"
    "  \"split_show_all\": false,\n"
    "  \"remote_access\": false,\n"
    "  \"pane_nav_hint_shown\": false,\n"
    "  \"onboarding_shown\": false,\n"
    "  \"permission_mode\": \"acceptEdits\",\n"
    "  \"left_panel_open\": true,\n"
    "  \"side_panel_open\": true,\n"
    "  \"pane_cli_session\": [],\n"
    "  \"pane_mode\": [],\n"
    "  \"pane_model_mode\": [],\n"
    "  \"archived_cli_sessions\": [],\n"
    "  \"pinned_cli_sessions\": [],\n"
    "  \"claude_enabled\": true,\n"
    "  \"codex_enabled\": true,\n"
    "  \"workspace_tabs\": [\n"
    "    \"calendar\",\n"
    "    \"todo\",\n"
    "    \"kanban\",\n"
    "    \"dashboard\"\n"
    "  ],\n"
    "  \"workspace_tab\": \"calendar\",\n"
    "  \"active_shell\": \"workbench\",\n"
    "  \"keybinds\": []\n"
    "}";

TEST(Settings, DefaultFileIsByteExact) {
    TempDir dir;
    const auto path = dir / "deep/er/vantorel/settings.json";
    EXPECT_EQ(settings_load(path), Settings{});
    ASSERT_TRUE(settings_save(Settings{}, path).ok());
    EXPECT_EQ(read_file(path), default_file);
}

TEST(Settings, ValuesRoundTrip) {
    TempDir dir;
    const auto path = dir / "settings.json";
    Settings s;
    s.font_size = 16.5f;
    s.pane_roots = {std::nullopt, "C:\\work\\app"};
    s.pane_cli_session = {"claude:abc", std::nullopt};
    s.keybinds = {{"palette", "cmd+k"}};
    s.lang = "ko";
    s.pane_drafts = {"not sent yet", ""};
    s.pane_session_labels = {"새 세션 2", "fix the build"};
    ASSERT_TRUE(settings_save(s, path).ok());
    EXPECT_EQ(settings_load(path), s);
    const std::string text = read_file(path);
    EXPECT_NE(text.find("\"font_size\": 16.5,"), std::string::npos);
    EXPECT_NE(text.find("\"C:\\\\work\\\\app\""), std::string::npos);
    EXPECT_NE(
        text.find(
            "  \"keybinds\": [\n    [\n      \"palette\",\n      \"cmd+k\"\n    ]\n  ],\n  \"pane_drafts\""),
        std::string::npos);

    s.font_size = 0.1f;  // written as the shortest decimal of the 32-bit value
    ASSERT_TRUE(settings_save(s, path).ok());
    EXPECT_NE(read_file(path).find("\"font_size\": 0.1,"), std::string::npos);
}

TEST(Settings, LoadCases) {
    Settings light;
    light.theme = "light";
    Settings sixteen;
    sixteen.font_size = 16.0f;
    Settings positional;
    positional.mode = "logic";
    positional.theme = "light";
    positional.lang = "ko";
    Settings one_root;
    one_root.pane_roots = {std::nullopt, "/p"};
    // A file that does not read at all gives the defaults with both privacy switches off.
    Settings unreadable;
    unreadable.usage_analytics = false;
    unreadable.remote_access = false;
    struct Case {
        std::string text;
        Settings expected;
    };
    const std::string many = "[" + std::string(27 * 2, ' ') + "]";
    std::string twenty_eight = "[\"flow\"";
    for (int i = 0; i < 27; ++i) twenty_eight += ",\"x\"";
    twenty_eight += "]";
    const Case cases[] = {
        {"", unreadable},
        {"   \n", unreadable},
        {"\xEF\xBB\xBF{\"theme\":\"light\"}", unreadable},
        {"{\"theme\":\"light\"} // c", unreadable},
        {"{\"theme\":\"light\",}", unreadable},
        {"null", unreadable},
        {"{\"theme\":\"light\"}", light},
        {"{\"Theme\":\"x\",\"theme\":\"light\",\"deep\":{\"a\":[[[{}]]]}}", light},
        {"{\"font_size\":\"16\"}", {}},  // one wrong value: that key falls back alone
        {"{\"sound\":1}", {}},
        {"{\"notifications\":null}", {}},
        {"{\"mode\":null}", {}},
        {"{\"font_size\":16}", sixteen},
        {"{\"font_size\":1e39}", {}},  // infinite as a 32-bit float
        {"{\"theme\":\"dark\",\"theme\":\"light\"}", light},  // a repeated key takes its last value
        {"{\"pane_roots\":[null,\"/p\"]}", one_root},
        {"{\"pane_mode\":[null]}", {}},
        {"{\"keybinds\":[[\"a\"]]}", {}},
        {"{\"keybinds\":[[\"a\",\"b\",\"c\"]]}", {}},
        {"{\"keybinds\":[{\"a\":\"b\"}]}", {}},
        {"[\"logic\",\"light\",\"ko\"]", positional},
        {twenty_eight, unreadable},
    };
    TempDir dir;
    for (const Case& c : cases) {
        write_file(dir / "settings.json", c.text);
        EXPECT_EQ(settings_load(dir / "settings.json"), c.expected) << c.text;
    }
}

// A user's own settings, every key away from its default.
Settings users_settings() {
    Settings s;
    s.mode = "logic";
    s.theme = "nord";
    s.lang = "de";
    s.font_size = 18.0f;
    s.notifications = false;
    s.sound = true;
    s.usage_analytics = false;
    s.split_layout = "left_right";
    s.pane_roots = {std::string("/w/a"), std::nullopt};
    s.split_show_all = true;
    s.remote_access = true;
    s.pane_nav_hint_shown = true;
    s.onboarding_shown = true;
    s.permission_mode = "plan";
    s.left_panel_open = false;
    s.side_panel_open = false;
    s.pane_cli_session = {std::nullopt, std::string("claude:abc")};
    s.pane_mode = {"vantorel", "claude"};
    s.pane_model_mode = {"flow", "logic"};
    s.archived_cli_sessions = {"codex:old"};
    s.pinned_cli_sessions = {"claude:pin"};
    s.claude_enabled = false;
    s.codex_enabled = false;
    s.workspace_tabs = {"kanban", "todo"};
    s.workspace_tab = "kanban";
    s.active_shell = "workspace";
    s.keybinds = {{"left_panel", "cmd+shift+l"}};
    s.pane_drafts = {"half a thought", ""};
    s.pane_session_labels = {"fix the build", ""};
    return s;
}

// Each key holding a value of the wrong type, in turn: that key alone falls back (a privacy switch to off),
// the file is kept aside, and every other key keeps the user's value.
TEST(Settings, AWrongValueCostsOnlyItsKey) {
    const Settings user = users_settings();
    const Json saved = settings_to_json(user);
    const Settings defaults;
    for (const auto& [key, ignored] : saved.items()) {
        SCOPED_TRACE(key);
        TempDir dir;
        const auto path = dir / "settings.json";
        Json broken = saved;
        // A text where a flag, number or list is kept; an object where a text is kept.
        broken[key] = broken[key].is_string() ? Json::object({{"x", 1}}) : Json("big");
        write_file(path, to_pretty_json(broken));

        const SettingsRead read = settings_read(path);
        EXPECT_EQ(read.fallen_back, std::vector<std::string>{key});
        EXPECT_FALSE(read.unreadable);
        Json expected = saved;
        Json fallback = settings_to_json(defaults)[key];
        if (key == "usage_analytics" || key == "remote_access") fallback = false;
        if (key == "pane_drafts" || key == "pane_session_labels") fallback = Json::array();
        expected[key] = fallback;
        Json got = settings_to_json(read.settings);
        if (!got.contains(key)) got[key] = Json::array();  // the per-pane lists are written only when not empty
        // Compared as plain JSON objects: the order of keys is not what this test is about.
        EXPECT_EQ(nlohmann::json::parse(got.dump()), nlohmann::json::parse(expected.dump()));
        EXPECT_EQ(read_file(dir / "settings.json.bad"), to_pretty_json(broken));
    }
}

// A value of the right type that names nothing the program knows, or a size it cannot show, is treated as
// a wrong type: that key alone falls back, it is named, and the file is kept aside.
TEST(Settings, AnUnknownValueCostsOnlyItsKey) {
    const Settings user = users_settings();
    const Json saved = settings_to_json(user);
    const Settings defaults;
    const std::pair<const char*, Json> cases[] = {
        {"font_size", 100},       {"font_size", 5},           {"font_size", -15.0},     {"theme", "nosuch"},
        {"theme", ""},            {"lang", "xx"},             {"lang", "DE"},           {"permission_mode", "bogus"},
        {"split_layout", "bogus"}, {"split_layout", "Single"},
    };
    for (const auto& [key, value] : cases) {
        SCOPED_TRACE(std::string(key) + " = " + value.dump());
        TempDir dir;
        const auto path = dir / "settings.json";
        Json broken = saved;
        broken[key] = value;
        write_file(path, to_pretty_json(broken));

        const SettingsRead read = settings_read(path);
        EXPECT_EQ(read.fallen_back, std::vector<std::string>{key});
        EXPECT_FALSE(read.unreadable);
        Json expected = saved;
        expected[key] = settings_to_json(defaults)[key];
        EXPECT_EQ(nlohmann::json::parse(settings_to_json(read.settings).dump()),
                  nlohmann::json::parse(expected.dump()));
        EXPECT_EQ(read_file(dir / "settings.json.bad"), to_pretty_json(broken));
        EXPECT_EQ(read.kept_as, dir / "settings.json.bad");
    }
    // Every value the program offers reads back as itself.
    for (const SplitLayout each : kAllSplitLayouts) {
        const std::string layout(each.name());
        EXPECT_TRUE(is_split_layout_name(layout)) << layout;
        TempDir dir;
        write_file(dir / "settings.json", Json::object({{"split_layout", layout}}).dump());
        EXPECT_EQ(settings_read(dir / "settings.json").settings.split_layout, layout);
    }
    for (const char* lang : {"en", "ko", "de", "fr", "zh-hant", "zh-tw", "ar"}) {
        TempDir dir;
        write_file(dir / "settings.json", Json::object({{"lang", lang}}).dump());
        EXPECT_EQ(settings_read(dir / "settings.json").settings.lang, lang);
    }
}

// The entries of `keybinds` the window cannot use are left out and named with why, and the file is kept
// aside; the others are used as written. A chord without Ctrl or Alt ("ctrl+s" is the key s: "ctrl" is no
// modifier word) would take plain typing; a fixed key's chord or another action's would run the action in
// place of what that key's label promises.
TEST(Settings, KeybindsTheWindowCannotUseAreNamed) {
    using Reason = ChordRefusal::Reason;
    struct Case {
        std::vector<std::pair<std::string, std::string>> entries;
        std::vector<std::pair<std::string, std::string>> used;
        std::vector<RefusedKeybind> refused;
    };
    auto taken = [](std::string action, std::string chord, ChordRefusal why) {
        return RefusedKeybind{std::move(action), std::move(chord), RefusedKeybind::Reason::Taken, why};
    };
    const std::vector<Case> cases = {
        {{{"search", "cmd+s"}}, {}, {taken("search", "cmd+s", {Reason::FixedKey, FixedKeyUse::Save})}},
        {{{"search", "ctrl+s"}}, {}, {taken("search", "ctrl+s", {Reason::NoModifier})}},
        {{{"palette", "Shift+a"}}, {}, {taken("palette", "Shift+a", {Reason::NoModifier})}},
        {{{"palette", "shift+a"}}, {}, {taken("palette", "shift+a", {Reason::NoModifier})}},
        {{{"search", "cmd+k"}}, {{"search", "cmd+k"}}, {}},
        {{{"search", "alt+s"}}, {{"search", "alt+s"}}, {}},
        {{{"find_all", "cmd+k"}}, {}, {{"find_all", "cmd+k", RefusedKeybind::Reason::UnknownAction, {}}}},
        {{{"search", ""}}, {}, {{"search", "", RefusedKeybind::Reason::UnreadableChord, {}}}},
        {{{"search", "cmd+shift"}}, {}, {{"search", "cmd+shift", RefusedKeybind::Reason::UnreadableChord, {}}}},
        {{{"search", "cmd+c"}}, {}, {taken("search", "cmd+c", {Reason::FixedKey, FixedKeyUse::Copy})}},
        {{{"palette", "cmd+q"}}, {}, {taken("palette", "cmd+q", {Reason::FixedKey, FixedKeyUse::Quit})}},
        {{{"palette", "cmd+shift+n"}}, {}, {taken("palette", "cmd+shift+n", {Reason::FixedKey, FixedKeyUse::NewWindow})}},
        // Another action's chord: its built-in one while the file does not move it, else the file's.
        {{{"palette", "cmd+1"}}, {}, {taken("palette", "cmd+1", {Reason::OtherAction, FixedKeyUse::Edit, ShortcutAction::Workspace})}},
        {{{"palette", "cmd+1"}, {"workspace", "cmd+9"}}, {{"palette", "cmd+1"}, {"workspace", "cmd+9"}}, {}},
        {{{"palette", "cmd+k"}, {"search", "cmd+k"}}, {{"palette", "cmd+k"}},
         {taken("search", "cmd+k", {Reason::OtherAction, FixedKeyUse::Edit, ShortcutAction::Palette})}},
        // An action's own built-in chord is its own.
        {{{"search", "cmd+f"}}, {{"search", "cmd+f"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.entries));
        TempDir dir;
        Json keybinds = Json::array();
        for (const auto& [action, chord] : c.entries) keybinds.push_back(Json::array({action, chord}));
        const Json file = Json::object({{"lang", "de"}, {"keybinds", keybinds}});
        write_file(dir / "settings.json", file.dump());
        const SettingsRead read = settings_read(dir / "settings.json");
        EXPECT_EQ(read.settings.keybinds, c.used);
        EXPECT_EQ(read.refused_keybinds, c.refused);
        EXPECT_TRUE(read.fallen_back.empty());
        EXPECT_EQ(read.settings.lang, "de") << "every other key is kept";
        EXPECT_EQ(std::filesystem::exists(dir / "settings.json.bad"), !c.refused.empty());
        if (!c.refused.empty()) {
            EXPECT_EQ(read_file(dir / "settings.json.bad"), file.dump());
        }
    }
}

// A file that does not read at all says where its bytes were kept, so the window can name the copy.
// A key written twice (a hand edit, a merge) takes its last value and is named; every other key keeps the
// user's value, and the file is kept aside.
TEST(Settings, ARepeatedKeyTakesItsLastValueAndIsNamed) {
    TempDir dir;
    const auto path = dir / "settings.json";
    const std::string text = R"({"lang":"de","theme":"light","font_size":16,"theme":"dark","lang":"fr","sound":false})";
    write_file(path, text);
    const SettingsRead read = settings_read(path);
    EXPECT_FALSE(read.unreadable);
    EXPECT_EQ(read.repeated, (std::vector<std::string>{"theme", "lang"}));
    EXPECT_TRUE(read.fallen_back.empty());
    EXPECT_EQ(read.settings.theme, "dark");
    EXPECT_EQ(read.settings.lang, "fr");
    EXPECT_EQ(read.settings.font_size, 16.0f);
    EXPECT_FALSE(read.settings.sound);
    EXPECT_EQ(read_file(dir / "settings.json.bad"), text);
    EXPECT_EQ(read.kept_as, dir / "settings.json.bad");
}

// A name the window reads and falls back from on its own (the role, the shown side, the planner's tabs, the
// panes' agents) is kept as it was read, so the window falls back exactly as before; one the program does
// not know is named, and the file is kept aside before a save writes what the window shows over it.
TEST(Settings, AnUnknownNameIsKeptAsReadAndNamed) {
    const Json saved = settings_to_json(users_settings());
    const std::pair<const char*, Json> cases[] = {
        {"mode", "bogus"},
        {"active_shell", "sidebar"},
        {"active_shell", ""},
        {"workspace_tab", "Kanban"},
        {"workspace_tabs", Json::array({"kanban", "bogus"})},
        {"pane_mode", Json::array({"claude", "gemini"})},
    };
    for (const auto& [key, value] : cases) {
        SCOPED_TRACE(std::string(key) + " = " + value.dump());
        TempDir dir;
        const auto path = dir / "settings.json";
        Json broken = saved;
        broken[key] = value;
        write_file(path, to_pretty_json(broken));

        const SettingsRead read = settings_read(path);
        EXPECT_EQ(read.fallen_back, std::vector<std::string>{key});
        EXPECT_FALSE(read.unreadable);
        EXPECT_EQ(nlohmann::json::parse(settings_to_json(read.settings).dump()), nlohmann::json::parse(broken.dump()));
        EXPECT_EQ(read_file(dir / "settings.json.bad"), to_pretty_json(broken));
    }
    // The names the program writes read back unnamed.
    TempDir dir;
    write_file(dir / "settings.json", to_pretty_json(saved));
    EXPECT_TRUE(settings_read(dir / "settings.json").fallen_back.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "settings.json.bad"));
}

// A settings file kept as a link (dotfiles in a repository of their own) is written through the link: the
// link stays, and the linked file holds the saved values.
TEST(Settings, ALinkedFileIsWrittenThroughItsLink) {
    TempDir dir;
    std::filesystem::create_directories(dir / "dotfiles" / "vantorel");
    const auto linked = dir / "dotfiles" / "vantorel" / "settings.json";
    write_file(linked, R"({"theme":"light","lang":"de"})");
    std::filesystem::create_directories(dir / "config" / "vantorel");
    const auto path = dir / "config" / "vantorel" / "settings.json";
    std::filesystem::create_symlink(linked, path);

    Settings changed = settings_load(path);
    ASSERT_EQ(changed.lang, "de");
    changed.sound = !changed.sound;
    ASSERT_TRUE(settings_save(changed, path).ok());

    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_EQ(settings_load(linked), changed);
    EXPECT_EQ(settings_load(path), changed);
}

TEST(Settings, AnUnreadableFileNamesItsKeptCopy) {
    TempDir dir;
    const auto path = dir / "settings.json";
    write_file(path, "{\"lang\":\"de\",}");
    const SettingsRead read = settings_read(path);
    EXPECT_TRUE(read.unreadable);
    EXPECT_EQ(read.kept_as, dir / "settings.json.bad");
    EXPECT_EQ(read_file(dir / "settings.json.bad"), "{\"lang\":\"de\",}");
}

// A second bad load never replaces the copy of the first; the same bad file read again is kept once.
TEST(Settings, EveryBadFileIsKeptUnderItsOwnName) {
    TempDir dir;
    const auto path = dir / "settings.json";
    write_file(path, "{\"font_size\":\"big\",\"theme\":\"nord\"}");
    EXPECT_EQ(settings_load(path).theme, "nord");
    EXPECT_EQ(settings_load(path).theme, "nord");
    write_file(path, "{\"usage_analytics\":\"no\"}");
    EXPECT_FALSE(settings_load(path).usage_analytics);
    EXPECT_EQ(read_file(dir / "settings.json.bad"), "{\"font_size\":\"big\",\"theme\":\"nord\"}");
    EXPECT_EQ(read_file(dir / "settings.json.bad.1"), "{\"usage_analytics\":\"no\"}");
    EXPECT_FALSE(std::filesystem::exists(dir / "settings.json.bad.2"));
}

TEST(Settings, PathRules) {
    struct Case {
        const char* xdg;
        const char* home;
        std::string expected;
    };
    const Case cases[] = {
        {"/x", "/h", "/x/vantorel/settings.json"},
        {nullptr, "/h", "/h/.config/vantorel/settings.json"},
        {"", "/h", "vantorel/settings.json"},
        {nullptr, nullptr, "./.config/vantorel/settings.json"},
        {"\xFF", "/h", "/h/.config/vantorel/settings.json"},
    };
    for (const Case& c : cases) {
        ScopedEnv x("XDG_CONFIG_HOME", c.xdg), h("HOME", c.home);
        EXPECT_EQ(settings_path().string(), c.expected);
    }
}

TEST(Settings, SaveErrorsNameTheirStep) {
    TempDir dir;
    write_file(dir / "file", "");
    Status no_folder = settings_save(Settings{}, dir / "file/vantorel/settings.json");
    ASSERT_FALSE(no_folder.ok());
    EXPECT_EQ(no_folder.error().message.rfind("설정 디렉터리 생성 실패: ", 0), 0u) << no_folder.error().message;

    // The temporary name is taken by a folder: the temporary file cannot be written.
    const auto target = dir / "t/settings.json";
    std::filesystem::create_directories(dir / ("t/settings." + std::to_string(::getpid()) + ".tmp"));
    Status no_temp = settings_save(Settings{}, target);
    ASSERT_FALSE(no_temp.ok());
    EXPECT_EQ(no_temp.error().message.rfind("설정 임시파일 쓰기 실패: ", 0), 0u) << no_temp.error().message;

    // The target is a non-empty folder: the rename fails and the temporary file stays beside it.
    const auto blocked = dir / "r/settings.json";
    write_file(blocked / "inside", "x");
    Status no_rename = settings_save(Settings{}, blocked);
    ASSERT_FALSE(no_rename.ok());
    EXPECT_EQ(no_rename.error().message.rfind("settings.json rename 실패: ", 0), 0u) << no_rename.error().message;
    EXPECT_TRUE(std::filesystem::exists(dir / ("r/settings." + std::to_string(::getpid()) + ".tmp")));
}

}  // namespace
}  // namespace vantorel_core
