/*
 * Checks how a window's session list and panes are filled from the Claude and Codex transcripts on
 * disk. The fixture points HOME at a temporary folder, where its tests build both stores by
 * writing files and setting their ages. list_cli_sessions turns the stores into the rows of the
 * window's cache, and refresh_cli_session_files fills panes from the sessions they name. Rows
 * carry bare ids such as c1, while panes and scans put the kind in front, as in claude:big.
 */
#include "vantorel_core/cli/cli_session_list.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "testing/child.hpp"
#include "testing/cli_transcript_lines.hpp"
#include "testing/temp_dir.hpp"
#include "vantorel_core/cli/cli_transcripts.hpp"

namespace vantorel_core {
namespace {

using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::claude_assistant;
using testing_support::claude_user;
using testing_support::codex_file;
using testing_support::write_file;


// Must follow the last write or resize of the file, as both set the write time anew.
void age(const std::filesystem::path& path, int minutes) {
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(minutes));
}

class CliSessionListTest : public ::testing::Test {
protected:
    TempDir home;
    // Declared after home because it takes its path; destruction runs in reverse, so the folder
    // outlives this setting.
    ScopedEnv env{"HOME", home.path().c_str()};
    CliSessionWindow window;

    void SetUp() override {
        // These vectors are indexed by pane, so a test with more panes has to set all three.
        window.pane_roots = {std::string("/w/app")};
        window.pane_messages.resize(1);
        window.pane_cli_session.resize(1);
    }
    std::filesystem::path claude_dir() const { return home / ".claude/projects/-w-app"; }
    std::vector<std::string> ids() const {
        std::vector<std::string> out;
        for (const auto& row : window.cli_session_cache.rows) out.push_back(row.id);
        return out;
    }
};

TEST_F(CliSessionListTest, PinnedFirstNewestFirstArchivedNeverAndThirtyRows) {
    // c0 is 100 minutes old and c32 is 68, so the pinned c0 and c1 are the oldest and would be
    // lost if the cut to thirty rows came before the pins.
    for (int i = 0; i < 33; ++i) {
        const auto path = claude_dir() / ("c" + std::to_string(i) + ".jsonl");
        write_file(path, claude_user("title " + std::to_string(i)));
        age(path, 100 - i);  // c32 is the newest
    }
    write_file(claude_dir() / "empty.jsonl", claude_assistant("no user message"));
    const auto codex = home / ".codex/sessions/2025/rollout-x1.jsonl";
    write_file(codex, codex_file("x1", "/w/app", "codex one"));
    age(codex, 1);
    // A trailing slash or another letter case is enough for a session's folder not to match the
    // root. Both files are newer than x1, so a match would show among the first rows.
    write_file(home / ".codex/sessions/rollout-x2.jsonl", codex_file("x2", "/w/app/", "trailing slash"));
    write_file(home / ".codex/sessions/rollout-x3.jsonl", codex_file("x3", "/W/app", "other case"));

    window.pinned_cli_sessions = {"c0", "c1", "c5"};
    window.archived_cli_sessions = {"c5", "c32"};
    list_cli_sessions(window);
    auto listed = ids();
    // 33 titled Claude sessions and x1 make 34; two are archived, and the cut then drops the two
    // oldest unpinned ones, c2 and c3.
    ASSERT_EQ(listed.size(), 30u);
    // Pins are ordered by age too: c1 at 99 minutes precedes c0 at 100, then come x1 at 1 minute
    // and c31 at 69.
    EXPECT_EQ(std::vector<std::string>(listed.begin(), listed.begin() + 4),
              (std::vector<std::string>{"c1", "c0", "x1", "c31"}));
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "c5"), 0);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "c32"), 0);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "x2"), 0);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "x3"), 0);
    EXPECT_EQ(window.cli_session_cache.root, "/w/app");
    EXPECT_EQ(window.cli_session_cache.rows[0].title, "title 1");
}

TEST_F(CliSessionListTest, NoRootEmptiesAndNoHomeKeeps) {
    write_file(claude_dir() / "a.jsonl", claude_user("hello"));
    list_cli_sessions(window);
    ASSERT_EQ(ids(), std::vector<std::string>{"a"});
    {
        // Without HOME there is no store to look in, so the earlier rows stay. The block keeps
        // this case apart from the missing root below.
        ScopedEnv no_home("HOME", nullptr);
        list_cli_sessions(window);
        EXPECT_EQ(ids(), std::vector<std::string>{"a"});
    }
    window.pane_roots[0] = std::nullopt;
    list_cli_sessions(window);
    EXPECT_TRUE(ids().empty());
    EXPECT_EQ(window.cli_session_cache.root, "");
}

// The agents' stores are the user's files, yet one may hold a FIFO, a link to a device, a file whose first
// line never ends or a transcript far too large: each is passed over at once, and no reader keeps more than
// its bound. The readers run in a forked copy that may map 1 GiB and is ended after 60 s, so a reader that
// would wait or read without end fails the test instead of hanging it.
TEST_F(CliSessionListTest, FilesThatAreNoTranscriptsArePassedOverAtOnceInBoundedMemory) {
    const auto codex_dir = home / ".codex/sessions/2025";
    write_file(claude_dir() / "good.jsonl", claude_user("a real question") + claude_assistant("its answer"));
    age(claude_dir() / "good.jsonl", 3);
    write_file(codex_dir / "rollout-good-x.jsonl", codex_file("good-x", "/w/app", "codex question"));
    age(codex_dir / "rollout-good-x.jsonl", 1);
    // A transcript of 200 MiB: its head names a session, but it is too large to be read whole.
    write_file(claude_dir() / "big.jsonl", claude_user("a big question"));
    // Growing the file sets its write time, so age has to come afterwards. The added bytes are
    // zeros behind one complete line, which still gives the title.
    std::filesystem::resize_file(claude_dir() / "big.jsonl", std::uintmax_t{200} << 20);
    age(claude_dir() / "big.jsonl", 2);
    for (const auto& folder : {claude_dir() / "fifo.jsonl", codex_dir / "rollout-fifo.jsonl"})
        ASSERT_EQ(::mkfifo(folder.c_str(), 0600), 0);
    // /dev/zero yields bytes without end and never a line feed, so waiting for the end of the file
    // or of a line would not stop.
    std::filesystem::create_symlink("/dev/zero", claude_dir() / "zero.jsonl");
    std::filesystem::create_symlink("/dev/zero", codex_dir / "rollout-zero.jsonl");
    // A Codex file of 1 GiB without a line feed (sparse, so it takes no disk).
    write_file(codex_dir / "rollout-endless.jsonl", "");
    std::filesystem::resize_file(codex_dir / "rollout-endless.jsonl", std::uintmax_t{1} << 30);
    // The pane names the oversized session, so its old message shows that a refused read leaves
    // the pane as it was.
    window.pane_cli_session[0] = "claude:big";
    window.pane_messages[0] = {{ChatRole::User, "kept"}};

    // The child changes its own copy of window, so its results come back as one string.
    const testing_support::ChildResult run = testing_support::run_forked(
        [&] {
            std::string out = "list:";
            list_cli_sessions(window);
            for (const std::string& id : ids()) out += " " + id;
            refresh_cli_session_files(window, {"claude"});
            out += " | pane: " + window.pane_messages[0].at(0).text;
            std::vector<std::string> scanned;
            for (const CliSessionEntry& entry : scan_cli_sessions(true)) scanned.push_back(entry.id);
            std::sort(scanned.begin(), scanned.end());
            out += " | scan:";
            for (const std::string& id : scanned) out += " " + id;
            out += " | read:";
            for (const auto& path : {claude_dir() / "fifo.jsonl", claude_dir() / "zero.jsonl", claude_dir() / "big.jsonl"})
                out += " " + std::to_string(read_cli_transcript_file(CliKind::Claude, path).size());
            return out;
        },
        std::size_t{1} << 30);
    ASSERT_EQ(run.exit_status, 0) << "peak " << run.peak_kib << " KiB";
    EXPECT_EQ(run.out, "list: good-x big good | pane: kept | scan: claude:big claude:good codex:good-x | read: 0 0 0");
    // The 1 GiB map limit alone would let a reader load the 200 MiB file whole, so the peak has a
    // bound of its own.
    EXPECT_LT(run.peak_kib, 64 * 1024 + testing_support::freed_memory_held_kib);
    std::printf("[ peak ] session files: %ld KiB\n", run.peak_kib);
}

TEST_F(CliSessionListTest, RefreshSwitchesAndFillsPanes) {
    window.pane_roots = {std::string("/w/app"), std::string("/w/app"), std::string("/w/app"), std::nullopt};
    window.pane_messages = {{}, {{ChatRole::User, "kept"}}, {}, {}};
    window.pane_cli_session = {std::string("claude:s1"), std::string("claude:empty"), std::string("codex:cx"),
                               std::string("claude:s1")};
    write_file(claude_dir() / "s1.jsonl", claude_user("q") + claude_assistant("a"));
    write_file(claude_dir() / "empty.jsonl", "");
    // Empty rollouts that the search for cx has to get past.
    for (int i = 0; i < 3; ++i) write_file(home / (".codex/sessions/rollout-other" + std::to_string(i) + ".jsonl"), "");
    write_file(home / ".codex/sessions/2025/rollout-2025-cx.jsonl", codex_file("cx", "/w/app", "codex q"));
    std::vector<std::pair<std::size_t, CliKind>> switched;
    window.switch_pane_agent = [&](std::size_t pane, CliKind kind) { switched.push_back({pane, kind}); };

    // Pane 3 has no root and the fifth agent has no pane, so neither is switched, although pane 3
    // names a readable session.
    refresh_cli_session_files(window, {"claude", "claude", "codex", "claude", "vantorel"});
    EXPECT_EQ(switched, (std::vector<std::pair<std::size_t, CliKind>>{
                            {0, CliKind::Claude}, {1, CliKind::Claude}, {2, CliKind::Codex}}));
    EXPECT_EQ(window.pane_messages[0],
              (std::vector<ChatMessage>{{ChatRole::User, "q"}, {ChatRole::Assistant, "a"}}));
    // An empty transcript gives no messages and does not wipe what the pane shows.
    EXPECT_EQ(window.pane_messages[1], (std::vector<ChatMessage>{{ChatRole::User, "kept"}}));
    EXPECT_EQ(window.pane_messages[2], (std::vector<ChatMessage>{{ChatRole::User, "codex q"}}));
    EXPECT_TRUE(window.pane_messages[3].empty());

    // Without HOME the panes are still switched, but nothing is read.
    ScopedEnv no_home("HOME", nullptr);
    switched.clear();
    window.pane_messages[0].clear();
    refresh_cli_session_files(window, {"claude"});
    // One agent was passed, so pane 0 alone is handled although panes 1 and 2 have roots as well.
    EXPECT_EQ(switched.size(), 1u);
    EXPECT_TRUE(window.pane_messages[0].empty());
}

TEST(CliSessionList, ResumeIds) {
    const std::vector<std::optional<std::string>> refs{std::string("claude:abc"), std::string("codex:"),
                                                       std::string("codex:x:y"), std::nullopt, std::string("abc")};
    EXPECT_EQ(pane_resume_id(refs, 0, CliKind::Claude), "abc");
    EXPECT_EQ(pane_resume_id(refs, 0, CliKind::Codex), std::nullopt);
    EXPECT_EQ(pane_resume_id(refs, 1, CliKind::Codex), std::nullopt);
    // The kind ends at the first colon; the rest, further colons included, is the id.
    EXPECT_EQ(pane_resume_id(refs, 2, CliKind::Codex), "x:y");
    EXPECT_EQ(pane_resume_id(refs, 3, CliKind::Claude), std::nullopt);
    EXPECT_EQ(pane_resume_id(refs, 4, CliKind::Claude), std::nullopt);
    // An index past the end of refs counts as a pane without a session.
    EXPECT_EQ(pane_resume_id(refs, 9, CliKind::Claude), std::nullopt);
}

}  // namespace
}  // namespace vantorel_core
