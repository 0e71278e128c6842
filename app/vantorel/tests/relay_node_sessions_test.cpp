// The phone's session list and histories, read from a temporary data directory and a temporary HOME with
// small transcript fixtures whose modification times the tests set.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "relay_node/relay_sessions.hpp"
#include "relay_node/session_renames.hpp"
#include "testing/cli_transcript_lines.hpp"
#include "testing/temp_dir.hpp"
#include "vantorel_core/store/conversation_files.hpp"
#include "vantorel_core/store/session_store.hpp"

namespace vantorel {
namespace {

using testing_support::claude_assistant;
using testing_support::claude_user;
using testing_support::codex_header;
using testing_support::codex_message;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::write_file;
using vantorel_core::ChatMessage;
using vantorel_core::ChatRole;
using vantorel_core::SessionMeta;

// Milliseconds since the Unix epoch. The value is far below 2^53, so it converts to double exactly
// and the rows' times can be compared with EXPECT_EQ.
constexpr std::uint64_t t0 = 1700000000000;

// last_write_time takes a file_clock time, whose epoch may differ from that of system_clock, hence
// the conversion. Call it after the file is written, since a later write would set the time to now
// again.
void set_mtime(const std::filesystem::path& path, std::uint64_t millis) {
    const auto sys = std::chrono::system_clock::time_point(std::chrono::milliseconds(millis));
    std::filesystem::last_write_time(path, std::chrono::file_clock::from_sys(sys));
}

// A line with the user role that holds a tool result and no typed text. The history test puts it
// between two assistant lines to show that it neither appears itself nor splits the answer in two.
std::string claude_tool_result() {
    return R"({"type":"user","message":{"role":"user","content":[{"type":"tool_result","content":"r"}]}})" "\n";
}

class RelaySessionsTest : public ::testing::Test {
protected:
    // Declared first because the two environment values below are built from its path.
    TempDir dir;
    ScopedEnv data{"VANTOREL_DATA_DIR", (dir / "data").c_str()};
    ScopedEnv home{"HOME", (dir / "home").c_str()};

    std::filesystem::path claude_file(const std::string& stem) {
        return dir / ("home/.claude/projects/-work-p/" + stem + ".jsonl");
    }
    void add_claude(const std::string& stem, const std::string& content, std::uint64_t millis) {
        write_file(claude_file(stem), content);
        set_mtime(claude_file(stem), millis);
    }
    // The id goes into both the file name and the header line. The header also names the folder
    // /work/q, which the rows are expected to show as their project.
    void add_codex(const std::string& id, const std::string& content, std::uint64_t millis) {
        const auto path = dir / ("home/.codex/sessions/2026/01/rollout-" + id + ".jsonl");
        write_file(path, codex_header(id, "/work/q") + content);
        set_mtime(path, millis);
    }
    // An index entry with the given id and time, whose messages file is that of (project, label).
    void add_own(const std::string& uuid, std::uint64_t updated_at, const std::string& label = "",
                 const std::vector<ChatMessage>& messages = {}) {
        // The loop below finds the entry by its label, so an empty label is replaced by the id to
        // keep entries apart.
        const std::string name = label.empty() ? uuid : label;
        // Saving writes the messages and adds an index entry; the index is loaded after that, so
        // the entry is there to be changed. A failed ASSERT here leaves this helper but not the
        // calling test.
        ASSERT_TRUE(vantorel_core::save_session("/work/p", name, messages).ok());
        auto index = vantorel_core::load_session_index();
        for (auto& meta : index)
            if (meta.label == name) {
                meta.uuid = uuid;
                meta.updated_at = updated_at;
            }
        ASSERT_TRUE(vantorel_core::save_session_index(index).ok());
    }
};

// Keeps the order of the rows, so comparing the result checks the sorting as well as the
// selection.
std::vector<std::string> ids_of(const std::vector<relay::RelaySessionInfo>& rows) {
    std::vector<std::string> ids;
    for (const auto& row : rows) ids.push_back(row.id);
    return ids;
}

TEST_F(RelaySessionsTest, OwnSessionRowCarriesItsLabelAndBothTimes) {
    ASSERT_TRUE(vantorel_core::save_session("/work/p", "Fix the build", {{ChatRole::User, "hi"}}).ok());
    auto index = vantorel_core::load_session_index();
    ASSERT_EQ(index.size(), 1u);
    // Replaces the time of the save with a fixed one, so that both times of the row can be
    // compared exactly.
    index[0].updated_at = t0;
    ASSERT_TRUE(vantorel_core::save_session_index(index).ok());

    const auto rows = relay_session_list();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, vantorel_core::session_file_stem("/work/p", "Fix the build"));
    EXPECT_EQ(rows[0].title, "Fix the build");
    EXPECT_EQ(rows[0].project, "/work/p");
    EXPECT_EQ(rows[0].updated_at, 1700000000000.0);
    EXPECT_EQ(rows[0].activity_at, 1700000000000.0);
}

TEST_F(RelaySessionsTest, CommandLineRowsCarryTitleFolderAndFileTime) {
    // The claude transcript is 2 ms newer than the codex one, so it must be row 0.
    add_claude("b", claude_user("first question"), t0 + 5);
    add_codex("a", codex_message("user", "codex question"), t0 + 3);
    const auto rows = relay_session_list();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, "claude:b");
    EXPECT_EQ(rows[0].title, "first question");
    EXPECT_EQ(rows[0].project, "/work/p");
    EXPECT_EQ(rows[0].activity_at, static_cast<double>(t0 + 5));
    EXPECT_EQ(rows[0].updated_at, rows[0].activity_at);
    EXPECT_EQ(rows[1].id, "codex:a");
    EXPECT_EQ(rows[1].title, "codex question");
    EXPECT_EQ(rows[1].project, "/work/q");
}

// Three sessions share t0 and come in ascending id order: "claude:b" before "codex:a" because 'l'
// sorts before 'o', then "x". The fourth is 1 ms older and comes last, although "older" sorts
// before "x".
TEST_F(RelaySessionsTest, EqualTimesAreOrderedById) {
    add_own("x", t0);
    add_codex("a", codex_message("user", "q"), t0);
    add_claude("b", claude_user("q"), t0);
    add_own("older", t0 - 1);
    EXPECT_EQ(ids_of(relay_session_list()), (std::vector<std::string>{"claude:b", "codex:a", "x", "older"}));
}

TEST_F(RelaySessionsTest, KeepsTheHundredNewestOfAllSessions) {
    // Own sessions at whole seconds, command-line sessions half a second later: the 30 oldest are 15 of each.
    std::vector<SessionMeta> index;
    // The index is written directly, without any messages files, so these rows must come from the
    // index alone.
    for (int i = 0; i < 80; ++i)
        index.push_back({"/work/p", "s" + std::to_string(i), "own" + std::to_string(i), 0, t0 + i * 1000});
    ASSERT_TRUE(vantorel_core::save_session_index(index).ok());
    for (int k = 0; k < 50; ++k) add_claude("c" + std::to_string(k), claude_user("q"), t0 + k * 1000 + 500);

    std::vector<std::string> expected;
    // 80 own and 50 claude sessions make 130, so 30 must go: own0 to own14 and c0 to c14. The
    // newest claude session is at 49.5 s, so own79 down to own50 come before it.
    for (int i = 79; i >= 50; --i) expected.push_back("own" + std::to_string(i));
    // Within one second the claude session is the later one, so c49 precedes own49, down to c15
    // and own15. These 35 pairs and the 30 rows above make 100.
    for (int k = 49; k >= 15; --k) {
        expected.push_back("claude:c" + std::to_string(k));
        expected.push_back("own" + std::to_string(k));
    }
    EXPECT_EQ(ids_of(relay_session_list()), expected);
}

// Listing alone does the migration: the old file is gone afterwards, and the id of the new row
// leads to the message that was in it.
TEST_F(RelaySessionsTest, ListRequestMigratesTheLegacySessionsFile) {
    write_file(vantorel_core::legacy_named_sessions_path(),
               R"([{"project":"/old","label":"kept","messages":[{"role":"User","text":"hi"}]}])");
    const auto rows = relay_session_list();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].title, "kept");
    EXPECT_EQ(rows[0].project, "/old");
    EXPECT_FALSE(std::filesystem::exists(vantorel_core::legacy_named_sessions_path()));
    EXPECT_EQ(relay_history_for(rows[0].id).size(), 1u);
}

TEST_F(RelaySessionsTest, MissingStoresGiveNoRows) {
    // These override the fixture's values until the end of the test. add_claude still writes below
    // the temporary directory, because claude_file builds its path from dir and does not read
    // HOME.
    ScopedEnv no_home("HOME", nullptr);
    ScopedEnv missing_data("VANTOREL_DATA_DIR", (dir / "nowhere").c_str());
    add_claude("b", claude_user("q"), t0);  // under the old HOME: no longer looked at
    EXPECT_TRUE(relay_session_list().empty());
    EXPECT_TRUE(relay_history_for("claude:b").empty());
}

// One string per history, such as "[0 r0 text:q][1 r1 text:A]": id, role number, then each part. A
// part with meta gets "+meta", so an expected string without it also checks that no meta is set.
std::string dump(const std::vector<relay::RelayMessage>& messages) {
    std::string out;
    for (const auto& m : messages) {
        out += "[" + m.id + " r" + std::to_string(m.role);
        for (const auto& p : m.parts) out += " " + p.type + ":" + p.text + (p.meta ? "+meta" : "");
        out += "]";
    }
    return out;
}

TEST_F(RelaySessionsTest, HistoryByIdKind) {
    add_own("3f2a", t0, "three", {{ChatRole::User, "a"}, {ChatRole::Assistant, "b"}, {ChatRole::User, "c"}});
    // The id is the bare word "codex" without a colon, so it must be looked up among the own
    // sessions.
    add_own("codex", t0, "named codex", {{ChatRole::User, "own, not a codex session"}});
    // A and B belong to one answer and are joined with a line break. Ids count the joined
    // messages, so "next" gets 2, not its position in the file.
    add_claude("split", claude_user("q") + claude_assistant("A") + claude_tool_result() + claude_assistant("B") +
                            claude_user("next") + claude_assistant("C"),
               t0);
    // Two readable lines come before the invalid bytes; the whole history must still be empty.
    add_claude("broken", claude_user("q") + claude_assistant("A") + "\xff\xfe\n", t0);
    add_codex("c1", codex_message("user", "u") + codex_message("assistant", "v"), t0);

    struct Case {
        const char* id;
        std::string expected;
    };
    // Seen from .claude/projects, the last id would lead to the codex file of c1, which exists.
    // Its empty result shows that the text after the prefix is not followed as a path.
    const Case cases[] = {
        {"3f2a", "[0 r0 text:a][1 r1 text:b][2 r0 text:c]"},
        {"codex", "[0 r0 text:own, not a codex session]"},
        {"claude:split", "[0 r0 text:q][1 r1 text:A\nB][2 r0 text:next][3 r1 text:C]"},
        {"codex:c1", "[0 r0 text:u][1 r1 text:v]"},
        {"claude:", ""},
        {"codex:", ""},
        {"codex:nobody", ""},
        {"claude:broken", ""},  // not UTF-8: nothing, not the readable start
        {"deadbeefdeadbeef", ""},
        {"", ""},
        {"claude:../../.codex/sessions/2026/01/rollout-c1", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(dump(relay_history_for(c.id)), c.expected) << c.id;
}

// A phone that listed a session before its retitle reads its history under the old id: the newest label's
// messages once they are stored, the old file's until then; a cycle of renames ends.
TEST_F(RelaySessionsTest, HistoryFollowsARetitle) {
    // The renames outlive a single test, so they are cleared here and again at the end.
    clear_relay_session_renames();
    add_own("old1", t0, "first", {{ChatRole::User, "before"}});
    note_relay_session_renamed("old1", "new1");
    EXPECT_EQ(dump(relay_history_for("old1")), "[0 r0 text:before]") << "the new label is not stored yet";
    add_own("new1", t0, "second", {{ChatRole::User, "before"}, {ChatRole::Assistant, "after"}});
    EXPECT_EQ(dump(relay_history_for("old1")), "[0 r0 text:before][1 r1 text:after]");
    EXPECT_EQ(dump(relay_history_for("new1")), "[0 r0 text:before][1 r1 text:after]");

    note_relay_session_renamed("new1", "old1");  // the label taken back
    // With renames in both directions the walk from "old1" stops at itself, while "new1" leads on
    // to "old1" and ends there.
    EXPECT_EQ(relay_session_ids_along("old1"), std::vector<std::string>{"old1"});
    EXPECT_EQ(relay_session_ids_along("new1"), (std::vector<std::string>{"new1", "old1"}));
    clear_relay_session_renames();
}

// The position becomes the id as text, and the assistant role becomes the number 1.
TEST(RelayMessageFromChat, PositionRoleAndOneTextPart) {
    const auto message = relay_message_from_chat(12, {ChatRole::Assistant, "done"});
    EXPECT_EQ(message.id, "12");
    EXPECT_EQ(message.role, 1);
    ASSERT_EQ(message.parts.size(), 1u);
    EXPECT_EQ(message.parts[0].type, "text");
    EXPECT_EQ(message.parts[0].text, "done");
    EXPECT_FALSE(message.parts[0].meta.has_value());
}

}  // namespace
}  // namespace vantorel
