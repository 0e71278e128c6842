/*
 * Checks the storage of window state on disk: the shape of window ids, the JSON index that lists
 * them, and the JSON file kept for each id. The fixture gives a test its own temporary directory
 * and points VANTOREL_DATA_DIR at it before the store is used. A test then goes through register,
 * save and load, or plants raw text with the fixture's writers and looks at what the loaders make
 * of it. Some expected files are compared byte for byte, so a change of indentation or key order
 * fails here.
 */
#include "vantorel_core/store/window_store.hpp"

#include <gtest/gtest.h>

#include "testing/temp_dir.hpp"

namespace vantorel_core {
namespace {

using testing_support::read_file;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::write_file;

class WindowStoreTest : public ::testing::Test {
  protected:
    TempDir dir;
    // Built from dir.path(), so it has to stay declared after dir; it is also destroyed first,
    // while dir still exists.
    ScopedEnv data{"VANTOREL_DATA_DIR", dir.path().c_str()};

    // Plants text that register_window would not write itself. The directory is created here
    // because a test may not have stored anything yet.
    void write_index(const std::string& content) {
        std::filesystem::create_directories(windows_dir());
        write_file(window_index_path(), content);
    }
    void write_window(const std::string& id, const std::string& content) {
        std::filesystem::create_directories(windows_dir());
        write_file(window_file_path(id), content);
    }
};

const std::string kA = "w1a2b-17f0c3e2d4a5b6c7-0";
const std::string kB = "w1a2b-17f0c3e2d4a5b6c7-1";
const std::string kC = "w99-0-2";

// An id is "w" and three lowercase hex numbers without padding, joined by "-": 7, 0 and 15 give
// "w7-0-f".
TEST(WindowId, Shape) {
    EXPECT_EQ(make_window_id(0x1a2b, 0x17f0c3e2d4a5b6c7, 0), kA);
    EXPECT_EQ(make_window_id(7, 0, 15), "w7-0-f");
    for (const std::string& good : {kA, kC, std::string("wffffffffffffffff-0-0")})
        EXPECT_TRUE(is_window_id(good)) << good;
    // Among these are a wrong number of parts, empty parts, uppercase, path pieces and stray
    // whitespace, down to a trailing newline. Sixteen hex digits still pass above, while 1
    // followed by sixteen zeros is one past 64 bits and fails.
    const char* bad[] = {
        "",          "w",         "w1-2",    "w1-2-3-4", "W1-2-3",   "w1-2-3.json",
        "w1-2-",     "w-1-2",     "w1--2",   "w1-2-A",   "w1-2-g",   "../w1-2-3",
        "w1-2-3/..", "x1-2-3",    " w1-2-3", "w1-2-3 ",  "w1-2-3\n", "w10000000000000000-0-0",
        "_index",    "w1-2-3\\x",
    };
    for (const char* id : bad)
        EXPECT_FALSE(is_window_id(id)) << id;
}

TEST_F(WindowStoreTest, RegisterAppendsOnceAndRewritesTheIndex) {
    EXPECT_TRUE(load_window_index().empty());
    register_window(kA);
    register_window(kB);
    // A repeated id neither adds a second entry nor moves the first one to the end.
    register_window(kA);
    EXPECT_EQ(load_window_index(), (std::vector<std::string>{kA, kB}));
    EXPECT_EQ(read_file(window_index_path()), "[\n  \"" + kA + "\",\n  \"" + kB + "\"\n]");
    EXPECT_FALSE(std::filesystem::exists(window_index_lock_path()));
}

TEST_F(WindowStoreTest, UnregisterRemovesEveryCopyAndTheFile) {
    // Registering skips duplicates, so an index holding kA twice has to be planted.
    write_index("[\"" + kA + "\", \"" + kB + "\", \"" + kA + "\"]");
    ASSERT_TRUE(save_window_state(kA, WindowState{}));
    unregister_window(kA);
    EXPECT_EQ(load_window_index(), (std::vector<std::string>{kB}));
    EXPECT_FALSE(std::filesystem::exists(window_file_path(kA)));
    EXPECT_FALSE(std::filesystem::exists(window_index_lock_path()));
}

TEST_F(WindowStoreTest, UnregisterOfAnUnknownIdStillDeletesItsFile) {
    register_window(kB);
    // The state is saved without registering kC, so its file exists while the index lists only kB.
    ASSERT_TRUE(save_window_state(kC, WindowState{}));
    unregister_window(kC);
    EXPECT_EQ(read_file(window_index_path()), "[\n  \"" + kB + "\"\n]");
    EXPECT_FALSE(std::filesystem::exists(window_file_path(kC)));
    unregister_window(kB);
    // Removing the last id leaves an empty list in the file; the index itself is not deleted.
    EXPECT_EQ(read_file(window_index_path()), "[]");
}

TEST_F(WindowStoreTest, DamagedIndexReadsAsEmpty) {
    // One wrong element, an unclosed bracket or text after the list discards the whole index, kA
    // included, so the registration below starts from an empty list.
    for (const std::string& damaged :
         {std::string("{}"), std::string("[\"" + kA + "\", 1]"), std::string("[\"" + kA + "\"] x"),
          std::string("[\"" + kA + "\""), std::string("\"" + kA + "\""), std::string("")}) {
        write_index(damaged);
        EXPECT_TRUE(load_window_index().empty()) << damaged;
        // Planted again so that register_window meets the damaged text whatever the load before it
        // did to the file.
        write_index(damaged);
        register_window(kB);
        EXPECT_EQ(load_window_index(), (std::vector<std::string>{kB})) << damaged;
    }
    // Whitespace after the closing bracket is not damage.
    write_index("[\"" + kA + "\"] \r\n\t");
    EXPECT_EQ(load_window_index(), (std::vector<std::string>{kA}));
}

TEST_F(WindowStoreTest, TamperedIndexEntriesNeverNameAFile) {
    // A file outside the store that a crafted entry would reach; "_index" would name the index itself.
    write_file(dir / "settings.json", "keep");
    // All entries are strings, so the list as a whole is accepted and only those that are not
    // window ids are left out. A number among them would have emptied it, as in the test above.
    write_index("[\"../settings\", \"" + kA + "\", \"/etc/passwd\", \"_index\", \"W1-2-3\", \"" + kB + "\"]");
    EXPECT_EQ(load_window_index(), (std::vector<std::string>{kA, kB}));

    // The index is not the only way in: each call that takes an id has to refuse these by itself.
    // Unregistering is the one that could delete a file, which is why both files are checked
    // afterwards.
    for (const char* id : {"../settings", "_index", "/etc/passwd"}) {
        EXPECT_EQ(load_window_state(id), std::nullopt) << id;
        EXPECT_FALSE(save_window_state(id, WindowState{})) << id;
        unregister_window(id);
        register_window(id);
    }
    EXPECT_EQ(read_file(dir / "settings.json"), "keep");
    EXPECT_FALSE(std::filesystem::exists(dir / "settings.json.json"));
    EXPECT_FALSE(std::filesystem::exists(windows_dir() / "_index.json.json"));
    ASSERT_TRUE(std::filesystem::exists(window_index_path()));

    // The next rewrite of the index drops the tampered entries.
    register_window(kC);
    EXPECT_EQ(read_file(window_index_path()), "[\n  \"" + kA + "\",\n  \"" + kB + "\",\n  \"" + kC + "\"\n]");
}

// Mixes null with strings, non-ASCII text, a backslash, quotes, a newline and a pane without
// messages. The lists differ in length, three roots against two sessions, and must come back that
// way. Drafts and session labels stay unset, which keeps their keys out of kFullStateJson.
WindowState full_state() {
    WindowState state;
    state.split_layout = "left_stack_right";
    state.pane_roots = {"/home/u/proj", std::nullopt, "C:\\work\\한글"};
    state.split_show_all = true;
    state.left_panel_open = true;
    state.side_panel_open = false;
    state.pane_cli_session = {std::nullopt, "claude:abc-123"};
    state.pane_mode = {"claude", "codex", "vantorel"};
    state.pane_model_mode = {"flow", "architect"};
    state.workspace_tabs = {"calendar", "todo"};
    state.workspace_tab = "todo";
    state.mode = "logic";
    // The largest 64-bit value; a reader that went through a double would round it.
    state.active_pane = 18446744073709551615u;
    state.panes_messages = {{{ChatRole::User, "hi \"there\"\nline"}, {ChatRole::Assistant, "ok"}}, {}};
    return state;
}

// A raw string, so the escapes are the characters found in the file, and there is no newline at
// the end. It has to change together with full_state and with the order in which keys are saved.
const char* const kFullStateJson = R"({
  "split_layout": "left_stack_right",
  "pane_roots": [
    "/home/u/proj",
    null,
    "C:\\work\\한글"
  ],
  "split_show_all": true,
  "left_panel_open": true,
  "side_panel_open": false,
  "pane_cli_session": [
    null,
    "claude:abc-123"
  ],
  "pane_mode": [
    "claude",
    "codex",
    "vantorel"
  ],
  "pane_model_mode": [
    "flow",
    "architect"
  ],
  "workspace_tabs": [
    "calendar",
    "todo"
  ],
  "workspace_tab": "todo",
  "mode": "logic",
  "active_pane": 18446744073709551615,
  "panes_messages": [
    [
      {
        "role": "User",
        "text": "hi \"there\"\nline"
      },
      {
        "role": "Assistant",
        "text": "ok"
      }
    ],
    []
  ]
})";

TEST_F(WindowStoreTest, StateRoundTripsInKeyOrder) {
    ASSERT_TRUE(save_window_state(kA, full_state()));
    EXPECT_EQ(read_file(window_file_path(kA)), kFullStateJson);
    EXPECT_EQ(load_window_state(kA), full_state());
}

// The panes' drafts and session labels come after the 13 keys, only when there are any (a file without
// them reads as empty lists, as full_state's file above does).
TEST_F(WindowStoreTest, PaneDraftsAndSessionLabelsRoundTripAfterTheMessages) {
    WindowState state = full_state();
    state.pane_drafts = {"unsent \"text\"", ""};
    state.pane_session_labels = {"새 세션 1", "fix the build"};
    ASSERT_TRUE(save_window_state(kA, state));
    const std::string saved = read_file(window_file_path(kA));
    // Order alone does not prove that a key was written, since find gives npos, the largest value,
    // for a missing one. The reload below covers that.
    EXPECT_LT(saved.find("\"panes_messages\""), saved.find("\"pane_drafts\""));
    EXPECT_LT(saved.find("\"pane_drafts\""), saved.find("\"pane_session_labels\""));
    EXPECT_EQ(load_window_state(kA), state);
}

TEST_F(WindowStoreTest, MissingStateIsAbsent) {
    EXPECT_EQ(load_window_state(kA), std::nullopt);
}

TEST_F(WindowStoreTest, EmptyObjectTakesTheStoreDefaults) {
    // An object without keys is a valid state, unlike a missing file, which loads as nothing.
    write_window(kA, " {} ");
    std::optional<WindowState> state = load_window_state(kA);
    ASSERT_TRUE(state);
    EXPECT_EQ(*state, WindowState{});
    EXPECT_EQ(state->split_layout, "");
    EXPECT_FALSE(state->left_panel_open);
}

// A state may also be an array whose elements are the fields in key order. A short array leaves
// the remaining fields at their defaults.
TEST_F(WindowStoreTest, PositionalForm) {
    write_window(kA, "[\"single\"]");
    WindowState expected;
    expected.split_layout = "single";
    EXPECT_EQ(load_window_state(kA), expected);

    // All thirteen positions are filled here. `expected` carries on from the first part, so only
    // fields that differ are assigned.
    write_window(
        kA,
        "[\"quad\", [null, \"/p\"], true, false, true, [], [\"codex\"], [], [], \"kanban\", \"flow\", 2, "
        "[[{\"role\": \"Assistant\", \"text\": \"x\"}]]]");
    expected.split_layout = "quad";
    expected.pane_roots = {std::nullopt, "/p"};
    expected.split_show_all = true;
    expected.side_panel_open = true;
    expected.pane_mode = {"codex"};
    expected.workspace_tab = "kanban";
    expected.mode = "flow";
    expected.active_pane = 2;
    expected.panes_messages = {{{ChatRole::Assistant, "x"}}};
    EXPECT_EQ(load_window_state(kA), expected);

    // Thirteen valid elements and one more: the extra one rejects the whole file, whereas an
    // unknown key in an object is skipped.
    write_window(kA, "[\"\", [], false, false, false, [], [], [], [], \"\", \"\", 0, [], \"fourteenth\"]");
    EXPECT_EQ(load_window_state(kA), std::nullopt);
}

TEST_F(WindowStoreTest, UnknownKeysAreReadAndDroppedOnSave) {
    // The keys come in another order than the saved one, and the unknown value is nested, so the
    // reader has to skip a whole subtree.
    write_window(kA, R"({"active_pane": 1, "future": {"x": [1, 2]}, "split_layout": "quad"})");
    std::optional<WindowState> state = load_window_state(kA);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->split_layout, "quad");
    EXPECT_EQ(state->active_pane, 1u);
    ASSERT_TRUE(save_window_state(kA, *state));
    const std::string saved = read_file(window_file_path(kA));
    EXPECT_EQ(saved.find("future"), std::string::npos);
    EXPECT_LT(saved.find("\"split_layout\""), saved.find("\"pane_roots\""));
    EXPECT_LT(saved.find("\"mode\""), saved.find("\"active_pane\""));
    EXPECT_LT(saved.find("\"active_pane\""), saved.find("\"panes_messages\""));
}

TEST_F(WindowStoreTest, MalformedStatesAreAbsent) {
    // One bad value rejects the whole state. Numbers must be written as plain non-negative
    // integers, so -0 and 1e2 fail as well, and 18446744073709551616 is one past the limit that
    // full_state uses. Null is refused for the list pane_roots although its elements may be null.
    // Roles are case-sensitive, and a repeated key is an error.
    const char* cases[] = {
        R"({"split_layout": null})",
        R"({"active_pane": -1})",
        R"({"active_pane": 1.5})",
        R"({"active_pane": 1e2})",
        R"({"active_pane": -0})",
        R"({"active_pane": 18446744073709551616})",
        R"({"pane_mode": [null]})",
        R"({"pane_roots": [1]})",
        R"({"pane_roots": null})",
        R"({"split_show_all": 1})",
        R"({"panes_messages": [[{"role": "user", "text": "x"}]]})",
        R"({"panes_messages": [[{"role": "User"}]]})",
        R"({"panes_messages": [{"role": "User", "text": "x"}]})",
        R"({"mode": "flow", "mode": "logic"})",
        R"({} x)",
        R"("single")",
        R"(null)",
        "",
        "   ",
    };
    for (const char* content : cases) {
        write_window(kA, content);
        EXPECT_EQ(load_window_state(kA), std::nullopt) << content;
    }
}

TEST_F(WindowStoreTest, NoTemporaryFilesRemain) {
    // Index and state are both written, so both ways of saving are covered by the one directory
    // scan.
    register_window(kA);
    ASSERT_TRUE(save_window_state(kA, full_state()));
    for (const auto& entry : std::filesystem::directory_iterator(windows_dir()))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}

}  // namespace
}  // namespace vantorel_core
