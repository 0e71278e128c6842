/*
 * Checks how chat sessions are laid out on disk: the data folder chosen from the environment, the
 * file and folder names derived from project and label, the index that lists sessions, the message
 * files themselves, and the import of older single-file stores. Fixture tests point
 * VANTOREL_DATA_DIR at a fresh temporary folder, so each starts without an index and saves, loads
 * and migrations meet only through files there. Many tests write raw text and read it back through
 * the store, which pins the stored form as well as the round trip.
 */
#include "vantorel_core/store/session_store.hpp"

#include <gtest/gtest.h>

#include "testing/temp_dir.hpp"
#include "vantorel_core/store/conversation_files.hpp"
#include "vantorel_core/store/data_dir.hpp"

namespace vantorel_core {
namespace {

using testing_support::read_file;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::write_file;

// The order of the members matters: `data` takes its value from `dir.path()`, and members are
// built in the order they are declared and destroyed in reverse, so the variable never outlives
// the folder it names.
class SessionStoreTest : public ::testing::Test {
protected:
    TempDir dir;
    ScopedEnv data{"VANTOREL_DATA_DIR", dir.path().c_str()};
};

// Roles alternate starting with User, and the text depends only on the position: 3 gives User
// "message 0", Assistant "message 1", User "message 2". Equal counts therefore compare equal, so a
// test can call this again as its expected value.
std::vector<ChatMessage> conversation(int n) {
    std::vector<ChatMessage> out;
    for (int i = 0; i < n; ++i)
        out.push_back({i % 2 == 0 ? ChatRole::User : ChatRole::Assistant, "message " + std::to_string(i)});
    return out;
}

TEST(DataDir, Rules) {
    TempDir cwd_dir;
    struct Case {
        const char* vantorel;
        const char* xdg;
        const char* home;
        std::string expected;
    };
    // A null pointer stands for an unset variable, which differs from an empty one. An empty
    // VANTOREL_DATA_DIR still wins and gives an empty path, while an empty HOME gives a relative
    // path without the "./" that an unset HOME gets.
    const Case cases[] = {
        {"/v", "/x", "/h", "/v"},
        {nullptr, "/x", "/h", "/x/vantorel"},
        {nullptr, nullptr, "/h", "/h/.local/share/vantorel"},
        {nullptr, nullptr, nullptr, "./.local/share/vantorel"},
        {"", "/x", "/h", ""},
        {nullptr, nullptr, "", ".local/share/vantorel"},
        {"\xED\xA0\x80", "/x", "/h", "/x/vantorel"},  // not valid Unicode: counts as unset
    };
    for (const Case& c : cases) {
        // All three variables are set or cleared for every row, so values from the environment
        // running the tests cannot decide a case.
        ScopedEnv v("VANTOREL_DATA_DIR", c.vantorel), x("XDG_DATA_HOME", c.xdg), h("HOME", c.home);
        EXPECT_EQ(data_dir().string(), c.expected) << c.expected;
    }
}

TEST_F(SessionStoreTest, SessionIdsMatchTheKnownVectors) {
    // The stems are fixed values because they name files already on disk: a change to how they are
    // derived would leave stored sessions unfound under their project and label.
    EXPECT_EQ(session_file_stem("C:\\work\\app", "app"), "68dfe32d5d50b9b8");
    EXPECT_EQ(session_file_stem("", ""), "1dcbe1ce95dcba8e");
    EXPECT_EQ(session_file_path("C:\\work\\app", "68dfe32d5d50b9b8"),
              dir.path() / "sessions/C__work_app/68dfe32d5d50b9b8.json");
    // An empty project has an empty folder name, so its file lies directly in `sessions`.
    EXPECT_EQ(session_file_path("", "1dcbe1ce95dcba8e"), dir.path() / "sessions/1dcbe1ce95dcba8e.json");
}

// Slash, backslash and colon each become an underscore, and other characters, such as Korean
// letters and spaces, stay. The name ".." alone would lead to the parent folder, so it gets a
// leading underscore; "..." is an ordinary name and is kept.
TEST_F(SessionStoreTest, ProjectFolders) {
    const std::pair<std::string, std::string> cases[] = {
        {"/home/me/app", "_home_me_app"}, {"C:\\work\\app", "C__work_app"}, {"한글 프로젝트", "한글 프로젝트"},
        {"..", "_.."},                    {"...", "..."},                   {"a/../b", "a_.._b"},
    };
    for (const auto& [project, folder] : cases) EXPECT_EQ(session_project_folder(project), folder) << project;
}

TEST_F(SessionStoreTest, SaveLoadAndIndexOrder) {
    ASSERT_TRUE(save_session("/p", "first", conversation(2)).ok());
    ASSERT_TRUE(save_session("/p", "second", conversation(3)).ok());
    // Saving a known label again replaces its entry and moves it to the front: the index keeps two
    // entries, and "first" now counts 4 messages instead of 2.
    ASSERT_TRUE(save_session("/p", "first", conversation(4)).ok());

    auto index = load_session_index();
    ASSERT_EQ(index.size(), 2u);
    EXPECT_EQ(index[0].label, "first");
    EXPECT_EQ(index[0].msg_count, 4u);
    EXPECT_EQ(index[0].uuid, session_file_stem("/p", "first"));
    // Not strictly greater, because quick saves can share a time stamp; the order asserted above
    // has to hold even then.
    EXPECT_GE(index[0].updated_at, index[1].updated_at);
    EXPECT_EQ(index[1].label, "second");
    EXPECT_EQ(load_session_messages("/p", "first"), conversation(4));
    EXPECT_TRUE(load_session_messages("/p", "never").empty());
    EXPECT_FALSE(std::filesystem::exists(session_index_lock_path()));

    delete_session("/p", "first");
    index = load_session_index();
    ASSERT_EQ(index.size(), 1u);
    EXPECT_EQ(index[0].label, "second");
    EXPECT_TRUE(load_session_messages("/p", "first").empty());
    delete_session("/p", "absent");  // rewrites the index unchanged
    EXPECT_EQ(load_session_index(), index);
}

// Both projects map to the folder "a_b", so only the file stem, derived from the unchanged project
// text, keeps the two sessions apart.
TEST_F(SessionStoreTest, SlashAndBackslashShareAFolderButNotAFile) {
    ASSERT_TRUE(save_session("a/b", "x", conversation(1)).ok());
    ASSERT_TRUE(save_session("a\\b", "x", conversation(2)).ok());
    EXPECT_EQ(load_session_messages("a/b", "x").size(), 1u);
    EXPECT_EQ(load_session_messages("a\\b", "x").size(), 2u);
}

TEST_F(SessionStoreTest, InvalidIndexReadsEmptyAndIsKept) {
    write_file(session_index_path(), "{not json");
    EXPECT_TRUE(load_session_index().empty());
    // The load itself sets the bad text aside, before the save below writes a new index in its
    // place.
    EXPECT_EQ(read_file(dir / "sessions/_index.json.bad"), "{not json");
    ASSERT_TRUE(save_session("/p", "a", conversation(1)).ok());
    EXPECT_EQ(load_session_index().size(), 1u);
}

// The index is read as a whole or not at all: a valid entry precedes each tested one, yet one
// unreadable entry gives 0, not 1. Member order and unknown members don't matter, and an entry may
// also be an array in the order project, label, uuid, msg_count, updated_at.
TEST_F(SessionStoreTest, IndexEntryRules) {
    const std::string good = R"({"project":"p","label":"l","uuid":"u","msg_count":1,"updated_at":2})";
    struct Case {
        std::string entry;
        bool readable;
    };
    const Case cases[] = {
        {good, true},
        {R"({"updated_at":2,"msg_count":1,"uuid":"u","label":"l","project":"p","extra":[1]})", true},
        {R"(["p","l","u",1,2])", true},
        {R"({"project":"p","label":"l","uuid":"u","msg_count":-1,"updated_at":2})", false},
        {R"({"project":"p","label":"l","uuid":"u","msg_count":1.5,"updated_at":2})", false},
        {R"({"project":"p","label":"l","msg_count":1,"updated_at":2})", false},
    };
    for (const Case& c : cases) {
        write_file(session_index_path(), "[" + good + "," + c.entry + "]");
        // In the first row both entries are identical and still count as 2, so reading does not
        // merge duplicates.
        EXPECT_EQ(load_session_index().size(), c.readable ? 2u : 0u) << c.entry;
    }
}

TEST_F(SessionStoreTest, MessageFileForm) {
    const auto path = dir / "session.json";
    ASSERT_TRUE(write_messages_file(path, {{ChatRole::User, "a \"q\"\nb"}}).ok());
    EXPECT_EQ(read_file(path), "[\n  {\n    \"role\": \"User\",\n    \"text\": \"a \\\"q\\\"\\nb\"\n  }\n]");
    EXPECT_EQ(read_messages_file(path), (std::vector<ChatMessage>{{ChatRole::User, "a \"q\"\nb"}}));

    // A role may also be an object whose one key is the role's name, and unknown members such as
    // "at" are ignored.
    write_file(path, R"([{"role":{"Assistant":null},"text":"x","at":5}])");
    EXPECT_EQ(read_messages_file(path), (std::vector<ChatMessage>{{ChatRole::Assistant, "x"}}));
    for (const char* bad : {R"([{"role":"user","text":"x"}])", R"([{"role":"USER","text":"x"}])",
                            R"([{"role":1,"text":"x"}])", R"([{"role":"User"}])"}) {
        // `bad + 1` skips the opening bracket of the literal, which joins its message to a valid
        // one in a single array. The empty result then shows that one bad message, even just a
        // role in the wrong case, refuses the whole file.
        write_file(path, std::string(R"([{"role":"User","text":"ok"},)") + (bad + 1));
        EXPECT_TRUE(read_messages_file(path).empty()) << bad;
    }
    ASSERT_TRUE(write_messages_file(path, {}).ok());
    EXPECT_EQ(read_file(path), "[]");
}

// A notice and a compaction's summary are kept with the message they belong to; a message said keeps the
// two-member form, so files written before and after read the same.
TEST_F(SessionStoreTest, NoticesAndSummariesAreKeptWithTheirMessages) {
    const auto path = dir / "session.json";
    ChatMessage notice{ChatRole::Assistant, "📦 compacting\n\nSUMMARY", MessageKind::Notice, "SUMMARY", 4};
    ChatMessage listing{ChatRole::Assistant, "servers", MessageKind::Notice};
    const std::vector<ChatMessage> written = {{ChatRole::User, "q"}, notice, listing};
    ASSERT_TRUE(write_messages_file(path, written).ok());
    EXPECT_EQ(read_messages_file(path), written);
    const Json stored = Json::parse(read_file(path));
    EXPECT_EQ(stored[0].size(), 2u) << "a message said keeps its two members";
    EXPECT_EQ(stored[1]["kind"], "notice");
    EXPECT_EQ(stored[1]["summary"], "SUMMARY");
    EXPECT_EQ(stored[1]["summary_keeps"], 4);
    EXPECT_FALSE(stored[2].contains("summary"));

    struct Case {
        const char* file;
        std::vector<ChatMessage> read;
    };
    // Missing members take defaults: no kind reads as a message said, and a summary without
    // "summary_keeps" keeps 0. A member of the wrong type or a negative count makes the whole file
    // read as empty.
    const Case cases[] = {
        {R"([{"role":"User","text":"old"}])", {{ChatRole::User, "old"}}},
        {R"([{"role":"Assistant","text":"n","kind":"notice"}])", {{ChatRole::Assistant, "n", MessageKind::Notice}}},
        {R"([{"role":"Assistant","text":"n","kind":"said"}])", {{ChatRole::Assistant, "n"}}},
        {R"([{"role":"Assistant","text":"n","kind":"notice","summary":"S"}])",
         {{ChatRole::Assistant, "n", MessageKind::Notice, "S", 0}}},
        {R"([{"role":"Assistant","text":"n","kind":"notice","summary":5}])", {}},
        {R"([{"role":"Assistant","text":"n","kind":"notice","summary":"S","summary_keeps":-1}])", {}},
    };
    for (const Case& c : cases) {
        write_file(path, c.file);
        EXPECT_EQ(read_messages_file(path), c.read) << c.file;
    }
}

TEST_F(SessionStoreTest, PanesFileKeepsEmptySlots) {
    const auto path = legacy_sessions_path();
    EXPECT_EQ(path, dir.path() / "sessions.json");
    // The empty conversation sits in the middle on purpose: if it were dropped, the third one
    // would move from index 2 to index 1.
    std::vector<std::vector<ChatMessage>> panes{conversation(1), {}, conversation(2)};
    ASSERT_TRUE(write_panes_file(path, panes).ok());
    EXPECT_EQ(read_panes_file(path), panes);
}

TEST_F(SessionStoreTest, MigrationImportsLegacySessions) {
    write_file(legacy_named_sessions_path(),
               R"([{"project":"/p","label":"one","messages":[{"role":"User","text":"hi"}]},
                   {"project":"/p","label":"two","messages":[]}])");
    migrate_legacy_sessions();
    EXPECT_FALSE(std::filesystem::exists(legacy_named_sessions_path()));
    auto index = load_session_index();
    ASSERT_EQ(index.size(), 2u);
    // Sessions imported together carry the same time stamp.
    EXPECT_EQ(index[0].updated_at, index[1].updated_at);
    EXPECT_EQ(index[0].msg_count, 1u);
    EXPECT_EQ(load_session_messages("/p", "one").size(), 1u);
    // A session without messages still gets its own file, not just an index entry.
    EXPECT_TRUE(std::filesystem::exists(session_file_path("/p", session_file_stem("/p", "two"))));
    EXPECT_FALSE(std::filesystem::exists(session_index_lock_path()));
}

TEST_F(SessionStoreTest, MigrationCases) {
    migrate_legacy_sessions();  // no legacy file: nothing happens
    EXPECT_FALSE(std::filesystem::exists(sessions_dir()));

    write_file(legacy_named_sessions_path(), "not json");
    migrate_legacy_sessions();
    EXPECT_EQ(read_file(legacy_named_sessions_path()), "not json");  // stays for the next try
    // No index may be left behind by a failed import, since the last step below shows that a
    // legacy file found beside an existing index is removed without being imported.
    EXPECT_FALSE(std::filesystem::exists(session_index_path()));

    ASSERT_TRUE(save_session("/p", "kept", conversation(1)).ok());
    const std::string index_before = read_file(session_index_path());
    write_file(legacy_named_sessions_path(), R"([{"project":"/p","label":"x","messages":[]}])");
    migrate_legacy_sessions();
    EXPECT_FALSE(std::filesystem::exists(legacy_named_sessions_path()));
    // Session "x" is not added: the existing index stays byte for byte the same although the
    // legacy file is gone.
    EXPECT_EQ(read_file(session_index_path()), index_before);
}

TEST_F(SessionStoreTest, RemoveLegacySessionFiles) {
    remove_legacy_session_files();  // none present: nothing to report
    write_file(legacy_session_path(), "[]");
    write_file(legacy_sessions_path(), "[]");
    write_file(legacy_named_sessions_path(), "[]");
    remove_legacy_session_files();
    EXPECT_FALSE(std::filesystem::exists(legacy_session_path()));
    EXPECT_FALSE(std::filesystem::exists(legacy_sessions_path()));
    EXPECT_FALSE(std::filesystem::exists(legacy_named_sessions_path()));
}

}  // namespace
}  // namespace vantorel_core
