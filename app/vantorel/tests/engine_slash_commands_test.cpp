/*
 * Types slash commands into a root view and checks what they leave behind: the last message, the
 * input text, the pane's busy flag, the captured compaction jobs or the saved session index.
 * SlashHost opens the window with a compaction service that only records its job, so a test can
 * inspect the request without a worker running. The last test opens its window without SlashHost,
 * because the transcript and settings it relies on must be on disk before the view is constructed.
 */
#include "engine/slash_commands.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <mutex>

#include "agent/turn/compaction.hpp"
#include "agent/turn/turn_services.hpp"
#include "engine/cli_session_files.hpp"
#include "engine_test_support.hpp"
#include "shell/state_writer.hpp"
#include "vantorel_core/cli/cli_transcripts.hpp"
#include "vantorel_core/store/session_store.hpp"
#include "vantorel_core/text/diff.hpp"

namespace vantorel::engine {
namespace {

using shell::PaneAgent;
using testing::view_of;
using vantorel_core::ChatMessage;
using vantorel_core::ChatRole;

struct SlashHost {
    // The service is replaced before install and open_first, so the view never opens with the real
    // one. The lambda captures this, so a SlashHost has to stay where it was built; the tests keep
    // it as a local and never move it.
    SlashHost() {
        // A captured compaction never runs: its worker counts as ended at once.
        host.services().start_compaction = [this](agent::CompactionJob job) {
            agent::lower_live_workers();
            jobs.push_back(std::move(job));
        };
        host.install();
        entity = host.open_first();
        view = &view_of(entity);
        view->ensure_pane_slots();
        // The notes in Korean, the language their texts are first written in; English is checked on its own.
        view->language = vantorel_core::Language::Korean;
    }
    // Calls the command directly on the test thread with the host's own clock, so no key press or
    // event loop is involved and the tests check the view as soon as this returns.
    void run(const std::string& typed) {
        view->set_input(typed);
        run_slash_command(*view, host.app().clock().now());
    }
    // Declared before entity, so the entity handle is released while the host still exists. The
    // raw view pointer is borrowed from the entity and is good only as long as that lives.
    vantorel::testing::RootViewHost host;
    std::vector<agent::CompactionJob> jobs;
    platform::ui::Entity<shell::RootView> entity;
    shell::RootView* view = nullptr;
};

// The file names zeta first, yet the note lists alpha first: the order is by name, not by position
// in the file. Arguments are joined to the command with spaces, so "npx" with ["-y", "server-x"]
// reads "npx -y server-x". Neither server has been allowed yet, so both also appear in the waiting
// line.
TEST(RunSlashCommand, McpListsTheConfiguredServers) {
    SlashHost h;
    testing_support::write_file(h.host.project() / ".vantorel" / "mcp.json",
                                R"({"mcpServers": {"zeta": {"command": "zcmd"},
                                    "alpha": {"command": "npx", "args": ["-y", "server-x"]}}})");
    h.view->pane_roots[0] = h.host.project().string();
    h.run("/mcp");
    ASSERT_FALSE(h.view->messages.empty());
    EXPECT_EQ(h.view->messages.back(),
              (ChatMessage{ChatRole::Assistant,
                           "🔌 MCP 서버 2개\n• alpha — npx -y server-x\n• zeta — zcmd \n\n에이전트가 다음 턴부터 이 "
                           "서버들의 툴을 자동 사용합니다(이름: 서버__툴).\n⏸ 허용을 기다리는 중이라 시작하지 않음: alpha, "
                           "zeta. 입력창 위 카드에서 허용하거나 거부하세요.",
                           vantorel_core::MessageKind::Notice}));
    EXPECT_EQ(h.view->input, "");
}

// Only a project without the file has no servers configured; a file that is there but cannot be used says
// so, with the file and the reason, and names the entry that lacks a text command (the whole file refused).
TEST(RunSlashCommand, McpSaysWhyAFileThatIsThereCannotBeUsed) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path& file)> plant;
        std::string reason;  // empty: the file is missing
    };
    // The inner lambda copies the text, because the outer parameter is gone by the time a case
    // plants its file.
    const auto write = [](std::string text) {
        return [text](const std::filesystem::path& file) { testing_support::write_file(file, text); };
    };
    const Case cases[] = {
        {"missing", [](const std::filesystem::path&) {}, ""},
        {"trailing comma", write(R"({"mcpServers": {"a": {"command": "x"},}})"),
         "it is not valid JSON (a trailing comma or a missing quote, for example)"},
        {"missing command", write(R"({"mcpServers": {"a": {"args": ["-y"]}}})"),
         "the server “a” has no text \"command\", so the whole file is refused"},
        {"mixed kinds", write(R"({"mcpServers": {"fine": {"command": "npx"}, "odd\u202Ename": {"command": ["npx"]}}})"),
         "the server “odd[U+202E]name” has no text \"command\", so the whole file is refused"},
        {"a folder", [](const std::filesystem::path& file) { std::filesystem::create_directories(file); },
         "it cannot be read (Is a directory)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh host for each case keeps messages and consent questions of an earlier case out
        // of the next.
        SlashHost h;
        h.view->language = vantorel_core::Language::English;
        h.view->pane_roots[0] = h.host.project().string();
        const std::filesystem::path file = h.host.project() / ".vantorel" / "mcp.json";
        std::filesystem::create_directories(file.parent_path());
        c.plant(file);
        h.run("/mcp");
        ASSERT_FALSE(h.view->messages.empty());
        const std::string expected =
            c.reason.empty()
                ? "🔌 MCP: no servers configured.\nAdd them to the project's .vantorel/mcp.json in the form "
                  "{\"mcpServers\": {\"name\": {\"command\": \"...\", \"args\": [...]}}}."
                : "🔌 MCP: " + file.string() + " cannot be used, so none of its servers start: " + c.reason + ".";
        EXPECT_EQ(h.view->messages.back().text, expected);
        // An unusable file must not ask for consent either, not even for the well-formed entry in
        // "mixed kinds".
        EXPECT_TRUE(h.view->mcp_consent->questions().empty());
    }
}

TEST(RunSlashCommand, TheNotesFollowTheWindowLanguage) {
    SlashHost h;
    h.view->language = vantorel_core::Language::English;
    h.view->pane_roots[0] = h.host.project().string();
    h.run("/mcp");
    ASSERT_FALSE(h.view->messages.empty());
    EXPECT_EQ(h.view->messages.back().text,
              "🔌 MCP: no servers configured.\nAdd them to the project's .vantorel/mcp.json in the form "
              "{\"mcpServers\": {\"name\": {\"command\": \"...\", \"args\": [...]}}}.");
    h.run("/compact");
    EXPECT_EQ(h.view->messages.back().text, "📦 There isn't enough earlier conversation to compact.");
}

// Counts turns, not messages: 3 turns give 6 messages, "question 0" to "answer 2". The function of
// the same name in engine::testing takes a message count instead.
std::vector<ChatMessage> conversation(std::size_t turns) {
    std::vector<ChatMessage> out;
    for (std::size_t i = 0; i < turns; ++i) {
        out.push_back({ChatRole::User, "question " + std::to_string(i)});
        out.push_back({ChatRole::Assistant, "answer " + std::to_string(i)});
    }
    return out;
}

// Six messages are two more than the four that CompactWithFourMessagesHasNothingToDo finds too
// few, and the progress text names those 2 as the part to summarize. The job still receives all 6.
TEST(RunSlashCommand, CompactStartsTheWorkerOnOlderMessages) {
    SlashHost h;
    h.view->messages = conversation(3);
    h.run("/compact");
    ASSERT_EQ(h.jobs.size(), 1u);
    const agent::CompactionJob& job = h.jobs[0];
    EXPECT_EQ(job.messages.size(), 6u);
    // The job must refer to the pane's own busy flag and history, not to copies, so that what a
    // worker does to them shows in the pane.
    EXPECT_EQ(job.busy, h.view->pane_busy[0]);
    EXPECT_EQ(job.pane_history, h.view->pane_history[0]);
    EXPECT_EQ(job.token, "");
    // Still set because the captured job never runs to clear it.
    EXPECT_TRUE(h.view->pane_busy[0]->load());
    EXPECT_TRUE(h.view->pane_was_busy[0]);
    // The notice is added empty, while its text waits in pane_output. It is not among the 6
    // messages of the job or the history.
    EXPECT_EQ(h.view->messages.back().role, ChatRole::Assistant);
    EXPECT_EQ(h.view->messages.back().text, "");
    EXPECT_EQ(h.view->messages.back().kind, vantorel_core::MessageKind::Notice);
    {
        // The inner scope releases the output lock before the history lock is taken, so the two
        // are never held together here.
        std::lock_guard lock(h.view->pane_output[0]->mutex);
        EXPECT_EQ(h.view->pane_output[0]->text, "📦 대화 압축 · 이전 2개 메시지를 요약해 토큰을 절약합니다.\n\n");
    }
    std::lock_guard lock(h.view->pane_history[0]->mutex);
    EXPECT_EQ(h.view->pane_history[0]->messages.size(), 6u);  // filled from the visible messages
}

// Two turns make 4 messages, the boundary case: no job starts, and the pane is left free.
TEST(RunSlashCommand, CompactWithFourMessagesHasNothingToDo) {
    SlashHost h;
    h.view->messages = conversation(2);
    h.run("/compact");
    EXPECT_TRUE(h.jobs.empty());
    EXPECT_FALSE(h.view->pane_busy[0]->load());
    EXPECT_EQ(h.view->messages.back(), (ChatMessage{ChatRole::Assistant, "📦 압축할 이전 대화가 충분하지 않습니다.",
                                                    vantorel_core::MessageKind::Notice}));
}

// Four turns are 8 messages, enough to compact, so only the busy flag or the command-line agent
// can be what stops the job.
TEST(RunSlashCommand, CompactDoesNothingWhileBusyOrOnACommandLinePane) {
    SlashHost busy;
    busy.view->messages = conversation(4);
    busy.view->pane_busy[0]->store(true);
    busy.run("/compact");
    EXPECT_TRUE(busy.jobs.empty());

    SlashHost cli;
    cli.view->messages = conversation(4);
    cli.view->pane_agent[0] = PaneAgent::Claude;
    cli.run("/compact");
    EXPECT_TRUE(cli.jobs.empty());
    EXPECT_FALSE(cli.view->pane_busy[0]->load());
    EXPECT_EQ(cli.view->messages.back(), (ChatMessage{ChatRole::Assistant, "answer 3"}));  // no notice
}

TEST(RunSlashCommand, NewSavesTheLeftSessionAndTheNewOne) {
    SlashHost h;
    h.view->pane_roots[0] = h.host.project().string();
    const std::string project = vantorel_core::path_basename(h.host.project().string());
    h.view->session_label = "old chat";
    h.view->messages = {{ChatRole::User, "keep me"}};
    h.run("/new");
    // If the label had not changed, the search below could match the old session's entry and prove
    // nothing.
    ASSERT_NE(h.view->session_label, "old chat");
    // Saves finish in the background, so the index is read only once they are done.
    ASSERT_TRUE(shell::wait_for_pending_saves(std::chrono::seconds(20)));
    // The writer keeps only a window's newest snapshot, so the save before the switch may be superseded;
    // the one after it always lands.
    bool new_indexed = false;
    for (const auto& entry : vantorel_core::load_session_index())
        new_indexed = new_indexed || (entry.project == project && entry.label == h.view->session_label);
    EXPECT_TRUE(new_indexed);
}

// The typed text stays in the input, whereas a recognized command such as /mcp empties it.
TEST(RunSlashCommand, UnknownTextRunsNothing) {
    SlashHost h;
    h.run("/zzz");
    EXPECT_EQ(h.view->input, "/zzz");
    EXPECT_TRUE(h.view->messages.empty());
}

// A pane that ran Claude in the last run comes back to it, showing the stored transcript.
TEST(RefillCliPanes, ConstructionRefillsAClaudePaneFromItsTranscript) {
    vantorel::testing::RootViewHost host;
    testing::FakeAgents agents;
    agents.write_scenario("claude", {{"sessions", {"abc"}}});
    const std::string root = host.project().string();
    // The transcript has to sit in the folder name derived from the project root and carry the
    // session id as its file name, or the view would not find it.
    const std::string folder = vantorel_core::claude_project_dir_name(root);
    const std::string user_line =
        R"({"type":"user","message":{"role":"user","content":"hello there"},"sessionId":"abc"})";
    const std::string assistant_line =
        R"({"type":"assistant","message":{"role":"assistant","content":[{"type":"text","text":"hi back"}]},"sessionId":"abc"})";
    testing_support::write_file(host.home() / ".claude" / "projects" / folder / "abc.jsonl",
                                user_line + "\n" + assistant_line + "\n");
    // The root is pasted into the JSON unescaped, which works as long as the path holds no quote
    // or backslash. "claude:abc" joins agent and session id; the pane's resume_id is then just
    // "abc".
    host.write_settings(R"({"split_layout":"single","pane_roots":[")" + root +
                        R"("],"pane_mode":["claude"],"pane_cli_session":["claude:abc"]})");
    auto entity = host.open_first();
    shell::RootView& v = view_of(entity);
    EXPECT_EQ(v.pane_agent[0], PaneAgent::Claude);
    ASSERT_TRUE(v.pane_cli[0]);
    EXPECT_EQ(v.pane_cli[0]->resume_id(), "abc");
    ASSERT_FALSE(v.messages.empty());
    EXPECT_EQ(v.messages.front(), (ChatMessage{ChatRole::User, "hello there"}));
    EXPECT_EQ(v.messages.back().text, "hi back");
}

}  // namespace
}  // namespace vantorel::engine
