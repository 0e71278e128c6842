/*
 * Runs CliSession against fixture agents started as real child processes and checks both the
 * events it hands out and what the agents recorded of their start and input. A test writes a
 * scenario, starts a session, sends turns and polls drain_events until the awaited events have
 * come, since output arrives at the agent's own pace. The scenario has to be written before the
 * session starts, because a Claude child starts with its session. Tests of the stop replace the
 * session's clock with one they move by hand. The last test checks the permission mode tables
 * without any process.
 */
#include "agent/bridge/cli_session.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "agent/bridge/claude_stream.hpp"
#include "agent/bridge/cli_env.hpp"
#include "agent/bridge/cli_permission.hpp"
#include "agent/bridge/cli_text.hpp"
#include "cli_fixture.hpp"
#include "event_dump.hpp"

namespace agent {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::dump_events;
using vantorel_core::CliKind;

// Printed by the agent at its start; its session_id is what the session passes on as the SessionId
// event.
const std::string kInit =
    R"({"type":"system","subtype":"init","session_id":"sess-1","model":"claude-sonnet-4-5","slash_commands":[]})";
// Built as JSON so that the text is escaped, and dumped without indentation because the protocol
// takes one message per line.
std::string text_line(const std::string& text) {
    return json{
        {"type", "stream_event"},
        {"event", {{"type", "content_block_delta"}, {"delta", {{"type", "text_delta"}, {"text", text}}}}}}
        .dump();
}
const std::string kResult = R"({"type":"result","subtype":"success","is_error":false})";
// The 3000 characters make the input longer than the preview shown to the user, so an answer built
// from the preview by mistake would be caught.
const std::string kPermission =
    R"({"type":"control_request","request_id":"req-1","request":{"subtype":"can_use_tool","tool_name":"Write","input":{"file_path":"/p/a.md","content":")" +
    std::string(3000, 'x') + R"("}}})";
// The id "q1" is the one that answer_question has to name for the answer to reach this call.
const std::string kQuestion =
    R"({"type":"assistant","message":{"content":[{"type":"tool_use","id":"q1","name":"AskUserQuestion","input":{"questions":[{"question":"Which?","options":[{"label":"A"},{"label":"B"}]}]}}]}})";

class CliSessionTest : public ::testing::Test {
  protected:
    // Gives null after recording the failure, since EXPECT does not leave the function. Callers
    // therefore assert on the pointer before they use it.
    std::unique_ptr<CliSession> start(CliKind kind, PermissionMode mode,
                                      std::optional<std::string> resume = std::nullopt) {
        auto session = CliSession::start(kind, project.path(), std::nullopt, mode, std::move(resume));
        EXPECT_TRUE(session.ok()) << (session.ok() ? "" : session.error().message);
        return session.ok() ? std::move(session).value() : nullptr;
    }
    // Drains until `turn_ends` turn ends have arrived (or the limit passes), then once more briefly.
    BridgeEvents drain_until_turn_ends(CliSession& session, std::size_t turn_ends) {
        // Returns with the poll that reaches the count, along with whatever else that poll
        // drained; later events stay queued for the next drain. If the limit passes, the events so
        // far are returned, so callers check the content themselves.
        BridgeEvents all;
        auto count = [&] {
            return static_cast<std::size_t>(std::count_if(
                all.begin(), all.end(), [](const BridgeEvent& e) { return e.is<BridgeEvent::TurnEnd>(); }));
        };
        testing::eventually([&] {
            for (auto& event : session.drain_events())
                all.push_back(std::move(event));
            return count() >= turn_ends;
        });
        return all;
    }
    // The predicate never holds, so this always takes the full 300 ms. It serves to show that
    // nothing further arrives, such as a second turn end.
    BridgeEvents drain_for_a_moment(CliSession& session) {
        BridgeEvents all;
        testing::eventually(
            [&] {
                for (auto& event : session.drain_events())
                    all.push_back(std::move(event));
                return false;
            },
            std::chrono::milliseconds(300));
        return all;
    }

    // Declared first and so destroyed last: its destructor waits for the reader threads, after the
    // scenario and project folders have gone. Sessions are locals of the tests and are dropped
    // before the members.
    testing::CaptureLog log;
    testing_support::TempDir project;
    testing::FakeAgentDir agents;
};

TEST_F(CliSessionTest, ClaudeTurnsAnswersModesModelAndInterrupt) {
    // nlohmann::json makes an object of a list whose elements are all pairs starting with a
    // string, and an array of other lists. The depth of the braces thus decides between a step, a
    // turn (a list of steps) and the list of turns. In the second turn each "await" holds the
    // agent until a line arrives on its input.
    agents.write_scenario("claude",
                          {{"startup", {kInit}},
                           {"startup_stderr",
                            {"unable to get local issuer certificate", "self signed certificate in chain",
                             "rmcp transport ERROR", "2025-01-01 ERROR boom", "   "}},
                           {"sessions", {"sess-1"}},
                           {"turns",
                            {{{{"out", text_line("first")}}, {{"out", kResult}}},
                             {{{"out", kPermission}},
                              {{"await", true}},
                              {{"out", kQuestion}},
                              {{"await", true}},
                              {{"out", text_line("second")}},
                              {{"out", kResult}}},
                             {{{"out", text_line("third")}}, {{"hold", true}}}}}});
    auto session = start(CliKind::Claude, PermissionMode::BypassPermissions);
    ASSERT_TRUE(session);

    session->send_user_turn("hello", {});
    BridgeEvents first = drain_until_turn_ends(*session, 1);
    // The line with ERROR is the last of the start-up lines that makes a notice. Once it is here,
    // the TLS lines before it have been handled too and their notices can be counted.
    testing::eventually([&] {
        for (auto& event : session->drain_events())
            first.push_back(std::move(event));
        return dump_events(first).find("ERROR boom") != std::string::npos;
    });
    const std::string dumped = dump_events(first);
    EXPECT_NE(dumped.find("SessionId \"sess-1\""), std::string::npos) << dumped;
    // The notices read from standard error may land anywhere among the turn's events: they come through a
    // pipe of their own.
    std::string turn;
    // Walks the dump line by line and leaves out the notices, so that the text and the end of the
    // turn are next to each other again. The min() covers a last line without a line feed.
    for (std::size_t at = 0, end = 0; at < dumped.size(); at = end + 1) {
        end = std::min(dumped.find('\n', at), dumped.size());
        const std::string_view line = std::string_view(dumped).substr(at, end - at);
        if (!line.starts_with("Notice \"⚠️ Claude:")) turn.append(line).append("\n");
    }
    EXPECT_NE(turn.find("TextDelta \"first\"\nTurnEnd\n"), std::string::npos) << dumped;
    // One TLS notice for two TLS lines, the noise dropped, the ERROR line shown.
    EXPECT_EQ(dumped.find("rmcp"), std::string::npos);
    EXPECT_NE(dumped.find("Notice \"⚠️ Claude: 2025-01-01 ERROR boom\""), std::string::npos)
        << dumped;
    // The searched words occur once in the notice's text, so the number of hits equals the number
    // of notices.
    std::size_t tls_notices = 0;
    for (std::size_t at = dumped.find("TLS 루트"); at != std::string::npos;
         at = dumped.find("TLS 루트", at + 1))
        ++tls_notices;
    EXPECT_EQ(tls_notices, 1u);
    // The start-up notices come from the standard-error reader, which may deliver them after the first
    // turn's end: as notices they open no turn (the pane would otherwise hold the next message back).
    EXPECT_FALSE(session->turn_open());

    // Second turn: a permission request (answered with the full input) and a question.
    session->send_user_turn("write it", {});
    std::optional<BridgeEvent::PermissionRequest> request;
    // Other events drained on the way are dropped. The request is copied out because it would go
    // with the drained list.
    testing::eventually([&] {
        for (auto& event : session->drain_events()) {
            if (auto* asked = event.get_if<BridgeEvent::PermissionRequest>())
                request = *asked;
        }
        return request.has_value();
    });
    ASSERT_TRUE(request);
    EXPECT_LT(request->input.size(), request->input_json.size());  // the preview is cut, the answer is not
    // The agent waits at its first "await" until this line arrives; the question is printed after
    // it.
    session->answer_permission(*request, true);
    std::optional<BridgeEvent::Question> question;
    testing::eventually([&] {
        for (auto& event : session->drain_events()) {
            if (auto* asked = event.get_if<BridgeEvent::Question>())
                question = *asked;
        }
        return question.has_value();
    });
    ASSERT_TRUE(question);
    // With false as the last argument the answer goes out as a successful tool result, which
    // lines[3] confirms below.
    session->answer_question("q1", "A", false);
    BridgeEvents second = drain_until_turn_ends(*session, 1);
    EXPECT_NE(dump_events(second).find("TextDelta \"second\"\nTurnEnd\n"), std::string::npos)
        << dump_events(second);

    // Besides the stored mode, the running agent is told through a control request, checked as
    // lines[4].
    session->set_permission_mode(PermissionMode::ReadOnly);
    EXPECT_EQ(session->permission_mode(), PermissionMode::ReadOnly);

    // Third turn, interrupted: the session ends it, the agent's own end afterwards is not passed on.
    session->send_user_turn("go on", {});
    BridgeEvents third;
    // The interrupt must hit a turn that is under way, so the text of the third turn is awaited
    // first.
    ASSERT_TRUE(testing::eventually([&] {
        for (auto& event : session->drain_events()) third.push_back(std::move(event));
        return dump_events(third).find("TextDelta \"third\"") != std::string::npos;
    }));
    session->interrupt();
    for (auto& event : drain_until_turn_ends(*session, 1)) third.push_back(std::move(event));
    // Gives the agent time to answer the interrupt with an end of its own, which would raise the
    // count below to 2 if it were passed on.
    for (auto& event : drain_for_a_moment(*session))
        third.push_back(std::move(event));
    EXPECT_EQ(std::count_if(third.begin(), third.end(),
                            [](auto& e) { return e.template is<BridgeEvent::TurnEnd>(); }),
              1);

    const std::vector<std::string> lines = agents.input_lines();
    // The agent's input in order: "hello", "write it", the permission answer, the question answer,
    // the mode change, "go on" and the interrupt, which makes seven. The recorded lines lack their
    // line feed, so it is added back before comparing with the builders.
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[0] + "\n", build_claude_user_line("hello", {}));
    EXPECT_EQ(lines[1] + "\n", build_claude_user_line("write it", {}));
    EXPECT_EQ(lines[2] + "\n", claude_allow_response(*request));
    EXPECT_NE(lines[2].find(std::string(3000, 'x')), std::string::npos);
    EXPECT_EQ(lines[3] + "\n", build_question_answer_line("q1", "A", ToolResultKind::Success));
    EXPECT_EQ(lines[4] + "\n", claude_control_request("acceptEdits"));
    EXPECT_EQ(lines[6] + "\n", claude_interrupt_request());

    // A model change replaces the child on the same channel; the old child's end ends no later turn.
    const auto old_child = session->child_id();
    // No turn is open, so the child is replaced at once. A change in the middle of a turn waits
    // for its end, as AStopOrAModelChangeMidTurnNeverLosesTheTurn shows.
    session->set_claude_model(std::string("opus"), std::nullopt);
    EXPECT_NE(session->child_id(), old_child);
    EXPECT_EQ(session->model_label(), "opus");
    ASSERT_TRUE(testing::eventually([&] { return agents.starts().size() == 2; }));
    session->send_user_turn("after the switch", {});
    BridgeEvents fourth = drain_until_turn_ends(*session, 1);
    // The session-ended text would appear here if the end of the replaced child were charged to
    // the new turn.
    EXPECT_EQ(dump_events(fourth).find("세션 종료됨"), std::string::npos) << dump_events(fourth);
    const json argv = agents.starts()[1]["argv"];
    // The mode is still the read-only one set above, which Claude gets as acceptEdits. No --resume
    // stands before --model, because this test never gave the session an id to resume. The value
    // after --mcp-config is left out of the comparison.
    const std::vector<std::string> expected_head = {
        "--print",     "--input-format", "stream-json",       "--output-format",
        "stream-json", "--verbose",      "--permission-mode", "acceptEdits",
        "--model",     "opus",           "--mcp-config"};
    ASSERT_GE(argv.size(), expected_head.size());
    for (std::size_t i = 0; i < expected_head.size(); ++i)
        EXPECT_EQ(argv[i], expected_head[i]) << i;
    // The agent got the agents' PATH (the python launcher may put its own folders in front).
    EXPECT_NE(agents.starts()[0]["env"]["PATH"].get<std::string>().find(cli_path()), std::string::npos);
}

TEST_F(CliSessionTest, AConversationThatCannotBeResumedStartsAfreshWithANotice) {
    // No conversation is known to the agent, so resuming "gone" fails. The empty list is spelled
    // json::array() because bare braces would not make an array.
    agents.write_scenario("claude", {{"startup", {kInit}}, {"sessions", json::array()}});
    auto session = start(CliKind::Claude, PermissionMode::BypassPermissions, std::string("gone"));
    ASSERT_TRUE(session);
    // The child reports the missing conversation and ends.
    ASSERT_TRUE(testing::eventually([&] {
        // Both are awaited, the logged line and the end of the process, so that the send below
        // surely meets a dead child and has to start a new one.
        return testing::SharedLog::instance().contains("[Claude] stderr: No conversation found") &&
               session->child_id() && testing::process_ended(*session->child_id());
    }));
    EXPECT_TRUE(drain_for_a_moment(*session).empty());  // no turn was open: its end is not passed on

    session->send_user_turn("hello", {});
    BridgeEvents events = drain_until_turn_ends(*session, 1);
    ASSERT_FALSE(events.empty());
    // The Status comes before everything else of the turn, so the user reads why the conversation
    // is new before the answer.
    EXPECT_EQ(events.front(),
              BridgeEvent(BridgeEvent::Status{"이전 대화를 찾을 수 없어 새 Claude 세션으로 시작합니다."}));
    // The id that failed is forgotten; otherwise each restart would try it again.
    EXPECT_EQ(session->resume_id(), std::nullopt);
    ASSERT_EQ(agents.starts().size(), 2u);
    const json argv = agents.starts()[1]["argv"];
    EXPECT_EQ(std::find(argv.begin(), argv.end(), "--resume"), argv.end());
    // "hello" was recorded once, so it reached the new child and was not also written to the dead
    // one. The builder's closing line feed is cut off because the records hold lines without it.
    EXPECT_EQ(
        agents.input_lines(),
        std::vector<std::string>{
            build_claude_user_line("hello", {}).substr(0, build_claude_user_line("hello", {}).size() - 1)});
}

TEST_F(CliSessionTest, AChildThatDiesInALaterTurnEndsThatTurnOnce) {
    // The list of turns runs on across the restart: the first child serves two entries and dies in
    // the second, and the new child serves the other two.
    agents.write_scenario("claude", {{"startup", {kInit}},
                                     {"sessions", {"sess-1"}},
                                     {"turns",
                                      {{{{"out", text_line("one")}}, {{"out", kResult}}},
                                       {{{"out", text_line("two")}}, {{"die", true}}},
                                       {{{"out", kResult}}},
                                       {{{"die", true}}}}}});
    auto session = start(CliKind::Claude, PermissionMode::Default);
    ASSERT_TRUE(session);
    session->send_user_turn("one", {});
    // A clean end is dumped as a bare TurnEnd; a quote follows it when the end carries an error
    // text.
    EXPECT_EQ(dump_events(drain_until_turn_ends(*session, 1)).find("TurnEnd \""), std::string::npos);

    // Dies after output in its second turn: the turn ends once, with the notice and the exit status.
    session->send_user_turn("two", {});
    BridgeEvents second = drain_until_turn_ends(*session, 1);
    // A dead child can be noticed by its closed output and by its exit status, so extra time is
    // given for a second end to show up before the ends are counted.
    for (auto& event : drain_for_a_moment(*session))
        second.push_back(std::move(event));
    EXPECT_NE(dump_events(second).find("TextDelta \"two\"\nTurnEnd \"세션 종료됨 (종료 코드 3)\"\n"),
              std::string::npos)
        << dump_events(second);
    EXPECT_EQ(std::count_if(second.begin(), second.end(),
                            [](auto& e) { return e.template is<BridgeEvent::TurnEnd>(); }),
              1);

    // The next turn restarts the child and resumes the conversation.
    session->set_resume_id(std::string("sess-1"));
    // The dead child is replaced within this send: the Status comes first, then the turn runs on a
    // child started with the id set just above.
    session->send_user_turn("three", {});
    BridgeEvents third = drain_until_turn_ends(*session, 1);
    ASSERT_FALSE(third.empty());
    EXPECT_EQ(third.front(),
              BridgeEvent(BridgeEvent::Status{"Claude 세션이 끊겨 같은 대화로 재연결합니다."}));
    ASSERT_EQ(agents.starts().size(), 2u);
    const json argv = agents.starts()[1]["argv"];
    EXPECT_NE(std::find(argv.begin(), argv.end(), "--resume"), argv.end());

    // Dies before any output in its second turn: "세션 종료됨", with the status.
    session->send_user_turn("four", {});
    BridgeEvents fourth = drain_until_turn_ends(*session, 1);
    EXPECT_NE(dump_events(fourth).find("TurnEnd \"세션 종료됨 (종료 코드 3)\""), std::string::npos)
        << dump_events(fourth);
}

TEST_F(CliSessionTest, CodexRunsOneProcessPerTurnWithItsOverrides) {
    const std::string thread = R"({"type":"thread.started","thread_id":"th-1"})";
    const std::string message =
        R"({"type":"item.completed","item":{"id":"i","type":"agent_message","text":"hi"}})";
    // Codex gets a new process for each turn, and the processes take the entries of the list in
    // order. The second entry prints and then hangs, so it is still running when the third turn is
    // sent.
    agents.write_scenario("codex", {{"turns",
                                     {{{{"out", thread}}, {{"out", message}}, {{"err", "ERROR codex says"}}},
                                      {{{"out", message}}, {{"hold", true}}},
                                      {{{"out", message}}}}}});
    auto session = start(CliKind::Codex, PermissionMode::ReadOnly);
    ASSERT_TRUE(session);
    session->set_codex_model("gpt-5");
    session->send_user_turn("first", {"/tmp/a.png"});
    BridgeEvents first = drain_until_turn_ends(*session, 1);
    EXPECT_NE(dump_events(first).find("SessionId \"th-1\""), std::string::npos) << dump_events(first);
    // The session does not get its id back by itself in this test: the caller takes it from the
    // SessionId event and sets it, and the later turns then carry "resume".
    session->set_resume_id(std::string("th-1"));

    // The second turn hangs; the third kills it, and nothing of it reaches the pane after that.
    session->send_user_turn("second", {});
    ASSERT_TRUE(testing::eventually([&] {
        // Waits until a second process has recorded its turn. Otherwise the pid read below might
        // belong to a process that has not yet got as far as its scenario.
        const auto records = agents.records();
        return std::count_if(records.begin(), records.end(), [](const json& r) { return r.contains("turn"); }) == 2;
    }));
    const int hung = *session->child_id();
    session->set_codex_model("default");
    session->send_user_turn("third", {});
    EXPECT_TRUE(testing::eventually([&] { return testing::process_ended(hung); }));
    BridgeEvents third = drain_until_turn_ends(*session, 1);
    // The whole dump is compared, so neither the text of the killed turn nor an end made for it
    // may show up among the events of the third.
    EXPECT_EQ(dump_events(third), "TextDelta \"hi\"\nTurnEnd\n");

    const auto starts = agents.starts();
    ASSERT_EQ(starts.size(), 3u);
    std::vector<std::string> expected = {"exec",
                                         "--json",
                                         "--skip-git-repo-check",
                                         "-c",
                                         "shell_environment_policy.inherit=all",
                                         "--sandbox",
                                         "read-only",
                                         "--model",
                                         "gpt-5",
                                         "--image",
                                         "/tmp/a.png"};
    // The server overrides follow the options; the prompt comes last, after "--".
    std::vector<std::string> argv = starts[0]["argv"];
    // The six arguments beyond the expected ones are four of the server overrides plus "--" and
    // the prompt. With 11 expected arguments that makes 17, and the fourth override stands at
    // index 14.
    ASSERT_EQ(argv.size(), expected.size() + 6);
    EXPECT_EQ(std::vector<std::string>(argv.begin(), argv.begin() + expected.size()), expected);
    EXPECT_EQ(argv[expected.size() + 3], "mcp_servers.vantorel.args=[\"--mcp-serve\"]");
    EXPECT_EQ(std::vector<std::string>(argv.end() - 2, argv.end()), (std::vector<std::string>{"--", "first"}));
    std::vector<std::string> third_argv = starts[2]["argv"];
    EXPECT_EQ(std::vector<std::string>(third_argv.begin(), third_argv.begin() + 7),
              (std::vector<std::string>{"exec", "--json", "--skip-git-repo-check", "-c",
                                        "shell_environment_policy.inherit=all", "--sandbox", "read-only"}));
    // The id to resume stands after the options and before "--", so the prompt is still the last
    // argument.
    EXPECT_EQ(std::vector<std::string>(third_argv.end() - 4, third_argv.end()),
              (std::vector<std::string>{"resume", "th-1", "--", "third"}));
    // The temporary folder may be reached through a symbolic link, while a process reports its
    // resolved folder; canonical() makes the two comparable.
    EXPECT_EQ(starts[0]["cwd"], fs::canonical(project.path()).string());
}

TEST_F(CliSessionTest, DroppingASessionKillsItsChildAndItsDescendants) {
    // The "sleeper" step starts a process below the agent and records its pid, then the agent
    // hangs, so neither of them would end by itself.
    agents.write_scenario("claude",
                          {{"startup", {kInit}}, {"turns", {{{{"sleeper", true}}, {{"hold", true}}}}}});
    auto session = start(CliKind::Claude, PermissionMode::Default);
    ASSERT_TRUE(session);
    // Read before the reset, since the session is gone when the pid is needed.
    const int child = *session->child_id();
    session->send_user_turn("start something", {});
    int sleeper = 0;
    ASSERT_TRUE(testing::eventually([&] {
        for (auto& record : agents.records()) {
            if (record.contains("sleeper"))
                sleeper = record["sleeper"];
        }
        return sleeper != 0;
    }));
    session.reset();
    EXPECT_TRUE(testing::eventually(
        [&] { return testing::process_ended(child) && testing::process_ended(sleeper); }));
    // Cleans up after a failed expectation, so that the sleeper does not outlive the test.
    if (!testing::process_ended(sleeper))
        ::kill(sleeper, SIGKILL);
}

// The pid an agent recorded under `key`, once it has.
int recorded_pid(const testing::FakeAgentDir& agents, const std::string& key) {
    // Stays 0 if the limit passes, so callers have to check for 0 before they use the pid.
    int pid = 0;
    testing::eventually([&] {
        for (auto& record : agents.records()) {
            if (record.contains(key))
                pid = record[key];
        }
        return pid != 0;
    });
    return pid;
}

// Kills what a failed test left running.
struct KillAtEnd {
    std::vector<int> pids;
    ~KillAtEnd() {
        for (int pid : pids) {
            if (pid != 0 && !testing::process_ended(pid))
                ::kill(pid, SIGKILL);
        }
    }
};

TEST_F(CliSessionTest, AStopThatTheAgentDoesNotTakeKillsItAfterTheGraceTimeWithoutBlocking) {
    struct Case {
        const char* name;
        json turn;
        std::size_t follow_up;  // bytes of a message sent after the agent stopped reading
    };
    // The follow-up of 300 KiB is meant to be more than the agent's input takes while nobody reads
    // it, so part of the message must wait inside the session.
    const Case cases[] = {
        // Reads one message, then neither reads nor prints: a long message cannot go into its input.
        {"stops reading", {{{"out", text_line("a")}}, {{"stall", true}}}, 300 * 1024},
        // Prints on and on, never reading the interrupt.
        {"keeps printing", {{{"flood", "a"}}}, 0},
    };
    for (const Case& c : cases) {
        testing::FakeAgentDir case_agents;
        case_agents.write_scenario("claude", {{"startup", {kInit}}, {"turns", {c.turn}}});
        // This time moves only when the test adds to it, so a slow machine cannot use up the grace
        // time. It is shared with the lambda given to the session, which keeps it alive as long as
        // the session may ask.
        auto now = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
        auto session = start(CliKind::Claude, PermissionMode::Default);
        ASSERT_TRUE(session) << c.name;
        session->set_clock([now] { return *now; });
        const int child = *session->child_id();
        // Declared after the session and so destroyed before it: if the test fails, a hanging
        // agent is killed before the session is taken down.
        KillAtEnd sweep{{child}};
        session->send_user_turn("hello", {});
        BridgeEvents events;
        // Seeing the text "a" proves that the agent has read its one message, so from here on it
        // no longer reads.
        ASSERT_TRUE(testing::eventually([&] {
            for (auto& event : session->drain_events()) events.push_back(std::move(event));
            return dump_events(events).find("TextDelta \"a\"") != std::string::npos;
        })) << c.name;
        if (c.follow_up > 0) {
            // Sent from a thread of its own, so that a send that blocks shows as a failure here.
            std::atomic<bool> sent{false};
            std::thread sender([&] {
                session->send_user_turn(std::string(c.follow_up, 'y'), {});
                sent = true;
            });
            // If the send hangs, killing the agent closes the reading end of the pipe and frees
            // the blocked write. Without that, join() would wait for good.
            const bool returned = testing::eventually([&] { return sent.load(); });
            if (!returned)
                ::kill(child, SIGKILL);
            // Joined before the ASSERT below, because leaving the scope with a joinable
            // std::thread ends the whole process.
            sender.join();
            ASSERT_TRUE(returned) << c.name << ": the send waited for the agent";
            // The send has returned although the agent took nothing, so the rest of the message is
            // held by the session.
            EXPECT_TRUE(session->input_waiting()) << c.name;
        }
        session->interrupt();
        // The turn ends for the user at once, while the agent is still given its time to obey.
        EXPECT_NE(dump_events(session->drain_events()).find("TurnEnd\n"), std::string::npos) << c.name;
        EXPECT_FALSE(testing::process_ended(child)) << c.name << ": killed before the grace time";
        *now += std::chrono::seconds(3);
        (void)session->drain_events();
        // Three seconds have passed on the test's clock, and the drain after that step is where
        // the session finds the grace time over. No real waiting is involved except for the
        // process to disappear.
        EXPECT_TRUE(testing::eventually([&] { return testing::process_ended(child); })) << c.name;
        session.reset();
    }
}

// The stop's deadline belongs to the turns open at the stop: only their own end takes it away (an end the
// agent gives an earlier turn does not), a second stop keeps it, and how the stop ended is told once.
TEST_F(CliSessionTest, AStopEndsWithTheStoppedTurnsOwnEndOrTheKill) {
    using End = CliSession::StopEnd;
    struct Case {
        const char* name;
        json turns;
        std::vector<std::string> sends;  // before the stop, each a turn the agent is to serve in order
        std::string shown;               // the last text the agent prints before it waits or hangs
        End end;
        bool model_chosen = false;       // a model is chosen in the turn, before the stop
    };
    // In the third case two turns are open at the stop. The result of the first one must not count
    // as the end of the stop, because the agent hangs in the second.
    const Case cases[] = {
        {"takes the interrupt", {{{{"out", text_line("a")}}, {{"hold", true}}}}, {"hello"}, "a", End::TurnEnded},
        {"never reads it", {{{{"out", text_line("a")}}, {{"stall", true}}}}, {"hello"}, "a", End::AgentKilled},
        {"ends the earlier turn, then hangs in the later one",
         {{{{"out", text_line("a")}}, {{"out", kResult}}}, {{{"out", text_line("b")}}, {{"stall", true}}}},
         {"first", "second"},
         "b",
         End::AgentKilled},
        // The change waits for the stop: the agent keeps its grace time and the stop ends as it did.
        {"takes the interrupt, a model chosen meanwhile", {{{{"out", text_line("a")}}, {{"hold", true}}}}, {"hello"}, "a",
         End::TurnEnded, true},
        {"never reads it, a model chosen meanwhile", {{{{"out", text_line("a")}}, {{"stall", true}}}}, {"hello"}, "a",
         End::AgentKilled, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::FakeAgentDir case_agents;
        case_agents.write_scenario("claude", {{"startup", {kInit}}, {"turns", c.turns}});
        auto now = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
        auto session = start(CliKind::Claude, PermissionMode::Default);
        ASSERT_TRUE(session);
        session->set_clock([now] { return *now; });
        const int child = *session->child_id();
        KillAtEnd sweep{{child}};
        // All messages are sent before the stop, so that each turn named in the case is open when
        // it comes.
        for (const std::string& text : c.sends) session->send_user_turn(text, {});
        BridgeEvents events;
        if (c.model_chosen) {
            // The model has to be chosen while the turn is open; with no turn open the child would
            // be replaced at once and the case would test nothing.
            ASSERT_TRUE(testing::eventually([&] {
                for (auto& event : session->drain_events()) events.push_back(std::move(event));
                return session->turn_open();
            }));
            session->set_claude_model(std::string("opus"), std::nullopt);
            EXPECT_EQ(session->child_id(), child) << "the running turn keeps its agent";
        }
        // The text of the case need not have arrived yet. The stop may overtake it, and the poll
        // below still waits until it has been seen.
        session->interrupt();
        EXPECT_TRUE(session->stopping());
        EXPECT_TRUE(session->busy());
        std::optional<End> end;
        ASSERT_TRUE(testing::eventually([&] {
            for (auto& event : session->drain_events()) events.push_back(std::move(event));
            // take_stop_end gives its answer once, so the first value is kept; asking again would
            // replace it with nothing.
            if (!end) end = session->take_stop_end();
            const bool shown = dump_events(events).find("TextDelta \"" + c.shown + "\"") != std::string::npos;
            // For an agent that hangs, the text alone is awaited, since its stop cannot end before
            // the clock is moved.
            return shown && (c.end == End::AgentKilled || end.has_value());
        })) << dump_events(events);
        if (c.end == End::TurnEnded && c.model_chosen) {
            EXPECT_EQ(end, End::TurnEnded);
            // The chosen model comes with the next agent, started once the stop had ended.
            ASSERT_TRUE(testing::eventually([&] {
                (void)session->drain_events();
                // The replacement happens during a drain, so the poll has to keep draining until
                // the child's pid changes.
                return session->child_id() != child;
            }));
            // The new agent records its start once it runs.
            ASSERT_TRUE(testing::eventually([&] { return case_agents.starts().size() == 2; }));
            const json argv = case_agents.starts()[1]["argv"];
            EXPECT_NE(std::find(argv.begin(), argv.end(), "opus"), argv.end()) << argv.dump();
            EXPECT_FALSE(session->take_stop_end()) << "the end is told once";
            continue;
        }
        if (c.end == End::TurnEnded) {
            EXPECT_EQ(end, End::TurnEnded);
            EXPECT_FALSE(session->stopping());
            *now += std::chrono::seconds(10);
            (void)drain_for_a_moment(*session);
            // Ten seconds are well past the grace time. The agent survives them because its own
            // end of the turn has taken the deadline away.
            EXPECT_FALSE(testing::process_ended(child)) << "an agent that took the stop lives on";
            EXPECT_FALSE(session->take_stop_end()) << "the end is told once";
            continue;
        }
        EXPECT_FALSE(end) << "the stop ended before its deadline";
        // A second stop two seconds on keeps the first one's deadline.
        *now += std::chrono::seconds(2);
        // The first stop is at 0 s and this one at 2 s. If it began a new grace time, the agent
        // would live until 5 s; the step of one more second below brings the clock to 3 s, where
        // the kill is due.
        session->interrupt();
        (void)session->drain_events();
        EXPECT_TRUE(session->stopping());
        *now += std::chrono::seconds(1);
        (void)session->drain_events();
        // The kill and its report happen within the same drain, so no polling is needed for this
        // answer, only for the process to be gone.
        EXPECT_EQ(session->take_stop_end(), End::AgentKilled);
        EXPECT_FALSE(session->stopping());
        EXPECT_TRUE(testing::eventually([&] { return testing::process_ended(child); }));
    }
}

// Stop always ends a command-line turn, and a model chosen mid-turn waits for the turn's end: an agent that
// prints on after its result is still stopped, by the kill once the grace time is over, and a model change
// neither loses the running turn nor sends what comes after it to a child started in its middle.
TEST_F(CliSessionTest, AStopOrAModelChangeMidTurnNeverLosesTheTurn) {
    enum class Act { Stop, ChangeModel };
    struct Case {
        const char* name;
        json turn;
        Act act;
    };
    // In the first case the result comes in the middle of the output, and the endless printing
    // after it opens the turn again. In the second, "await" keeps the turn open until a line
    // reaches the agent's input.
    const Case cases[] = {
        {"prints after its result, never reading", {{{"out", text_line("a")}}, {{"out", kResult}}, {{"flood", "still printing"}}}, Act::Stop},
        {"model chosen while the agent works",
         {{{"out", text_line("a")}}, {{"await", true}}, {{"out", text_line("b")}}, {{"out", kResult}}},
         Act::ChangeModel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::FakeAgentDir case_agents;
        case_agents.write_scenario("claude", {{"startup", {kInit}}, {"turns", {c.turn}}});
        auto now = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
        auto session = start(CliKind::Claude, PermissionMode::Default);
        ASSERT_TRUE(session);
        session->set_clock([now] { return *now; });
        const int child = *session->child_id();
        KillAtEnd sweep{{child}};
        session->send_user_turn("hello", {});
        BridgeEvents events;
        // Searches everything gathered so far, not just the new events, so a text that an earlier
        // call already collected is found at once.
        const auto drain_until = [&](const std::string& text) {
            return testing::eventually([&] {
                for (auto& event : session->drain_events()) events.push_back(std::move(event));
                return dump_events(events).find(text) != std::string::npos;
            });
        };
        if (c.act == Act::Stop) {
            // The result ends the turn; what the agent prints after it opens it again.
            ASSERT_TRUE(drain_until("TextDelta \"still printing\""));
            EXPECT_NE(dump_events(events).find("TextDelta \"a\"\nTurnEnd\n"), std::string::npos);
            // Without this reopened turn the stop would have nothing to end, and the agent would
            // print on unhindered.
            ASSERT_TRUE(session->turn_open());
            session->interrupt();
            EXPECT_TRUE(session->stopping()) << "the stop waits for the agent's own end, or the kill";
            // Assigned, not appended: the TurnEnd found below is then surely the one made by the
            // stop and not the one from the agent's earlier result.
            events = session->drain_events();
            EXPECT_NE(dump_events(events).find("TurnEnd\n"), std::string::npos);
            // The agent prints on, but the stopped turn stays ended.
            (void)drain_for_a_moment(*session);
            // The flood goes on, yet it opens no turn again while the stop is pending. The session
            // is still busy, since the agent has neither ended its turn nor been killed.
            EXPECT_FALSE(session->turn_open());
            EXPECT_TRUE(session->busy());
            EXPECT_FALSE(testing::process_ended(child)) << "killed before the grace time";
            *now += std::chrono::seconds(3);
            (void)session->drain_events();
            EXPECT_EQ(session->take_stop_end(), CliSession::StopEnd::AgentKilled);
            EXPECT_TRUE(testing::eventually([&] { return testing::process_ended(child); }));
            EXPECT_FALSE(session->busy());
            continue;
        }
        ASSERT_TRUE(drain_until("TextDelta \"a\""));
        session->set_claude_model(std::string("opus"), std::nullopt);
        // The label shows the choice at once, although the running agent still works with the old
        // model until its turn is over.
        EXPECT_EQ(session->model_label(), "opus");
        EXPECT_EQ(session->child_id(), child) << "the running turn keeps its agent";
        EXPECT_FALSE(testing::process_ended(child));
        // A line into the agent's input lets its turn go on to its end.
        session->set_permission_mode(PermissionMode::AcceptEdits);
        ASSERT_TRUE(drain_until("TurnEnd\n")) << dump_events(events);
        const std::string turn = dump_events(events);
        // "b" is printed after the change, so finding it with a clean end after it shows that the
        // running turn came through whole.
        EXPECT_NE(turn.find("TextDelta \"b\"\nTurnEnd\n"), std::string::npos) << turn;
        EXPECT_EQ(turn.find("세션 종료됨"), std::string::npos) << turn;
        // At the turn's end the child was replaced: what is sent next goes to the new one, with the model.
        EXPECT_NE(session->child_id(), child);
        // The old agent is ended by the replacement, not left behind idle.
        EXPECT_TRUE(testing::eventually([&] { return testing::process_ended(child); }));
        session->send_user_turn("queued", {});
        BridgeEvents next = drain_until_turn_ends(*session, 1);
        EXPECT_EQ(dump_events(next).find("세션 종료됨"), std::string::npos) << dump_events(next);
        const std::vector<json> starts = case_agents.starts();
        ASSERT_EQ(starts.size(), 2u);
        const json argv = starts[1]["argv"];
        EXPECT_NE(std::find(argv.begin(), argv.end(), "opus"), argv.end()) << argv.dump();
        // Each record of input carries the pid of the agent that read it, which tells whether
        // "queued" went to the second start or to the replaced child.
        for (const json& record : case_agents.records()) {
            if (record.contains("stdin") && record["stdin"].get<std::string>().find("queued") != std::string::npos) {
                EXPECT_EQ(record["pid"], starts[1]["pid"]) << "the queued text went to the replaced agent";
            }
        }
    }
}

TEST_F(CliSessionTest, AnAgentThatEndsEndsItsTurnAndTheHelpersHoldingItsOutput) {
    const std::string message = R"({"type":"item.completed","item":{"id":"i","type":"agent_message","text":"hi"}})";
    struct Case {
        const char* name;
        CliKind kind;
        json turn;
        std::string events;  // of the turn
    };
    // A helper keeps the agent's output pipe open, so waiting for the end of the stream would
    // leave the turn hanging after the agent itself has gone. The helper in a session of its own
    // is also in another process group, so a signal to the agent's group would not reach it.
    const Case cases[] = {
        {"claude with a helper in its group, then a crash", CliKind::Claude,
         {{{"out", text_line("partial")}}, {{"helper", "group"}}, {{"die", true}}},
         "TextDelta \"partial\"\nTurnEnd \"세션 종료됨 (종료 코드 3)\"\n"},
        {"codex with a helper in a session of its own", CliKind::Codex,
         {{{"out", message}}, {{"helper", "session"}}}, "TextDelta \"hi\"\nTurnEnd\n"},
    };
    for (const Case& c : cases) {
        testing::FakeAgentDir case_agents;
        const std::string agent = c.kind == CliKind::Claude ? "claude" : "codex";
        case_agents.write_scenario(agent, {{"startup", {kInit}}, {"turns", {c.turn}}});
        auto session = start(c.kind, PermissionMode::Default);
        ASSERT_TRUE(session) << c.name;
        session->send_user_turn("go", {});
        // Waits on the records alone and drains nothing, so the events of the turn are still
        // queued for the drain below.
        const int helper = recorded_pid(case_agents, "helper");
        KillAtEnd sweep{{helper}};
        ASSERT_NE(helper, 0) << c.name;
        BridgeEvents events = drain_until_turn_ends(*session, 1);
        std::string dumped;
        // Other events, such as the session's id, are left out, because the case states only the
        // text and the ends of the turn.
        for (const BridgeEvent& event : events) {
            if (event.is<BridgeEvent::TextDelta>() || event.is<BridgeEvent::TurnEnd>())
                dumped += dump_events({event});
        }
        EXPECT_EQ(dumped, c.events) << c.name;
        // Checked while the session still lives, which shows that the agent's end took the helper
        // with it and not the dropping of the session.
        EXPECT_TRUE(testing::eventually([&] { return testing::process_ended(helper); })) << c.name;
        session.reset();
    }
}

// An agent that cannot be started, or that ends with an error, says why: the start error in the turn's
// end (a text that names the message as not sent), or the lines of its error output it was not shown,
// also when it ends between turns.
TEST_F(CliSessionTest, AnAgentThatCannotStartOrEndsWithAnErrorSaysWhy) {
    struct Case {
        const char* name;
        CliKind kind;
        json scenario;
        bool folder_gone;                  // the project folder is removed before the send
        std::string before_send;           // a notice shown before any turn, or empty
        std::string shown;                 // a notice of the send's turn, or empty
        std::string turn_end;              // the start of the turn end's error
        bool unsent;                       // the turn end says the message was not sent
    };
    const std::string bad_config = "fatal: settings.json: Unexpected token } in JSON at position 41";
    // The first case expects the same notice twice: once when the child crashes right after the
    // start, with no turn open, and again when the send starts a new child that crashes too. The
    // lower-case "error:" line of the second case is not shown while it runs, so it has to come
    // with the failed end.
    const Case cases[] = {
        {"claude crashes at its start", CliKind::Claude,
         {{"startup_stderr", {"loading settings", bad_config}}, {"startup_exit", 1}}, false,
         "⚠️ Claude: loading settings\n" + bad_config, "⚠️ Claude: loading settings\n" + bad_config, "", false},
        {"a codex turn fails after its errors", CliKind::Codex,
         {{"turns", {{{{"err", "error: model gpt-9 does not exist"}}, {{"die", true}}}}}}, false, "",
         "⚠️ Codex: error: model gpt-9 does not exist", "세션 종료됨 (종료 코드 3)", false},
        {"claude cannot start in a folder that is gone", CliKind::Claude, {{"startup", {kInit}}}, true, "", "",
         "Claude 를 시작하지 못해 메시지를 보내지 못했습니다: No such file or directory (os error 2)", true},
        {"codex cannot start in a folder that is gone", CliKind::Codex, json::object(), true, "", "",
         "codex 실행 실패: No such file or directory (os error 2)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::FakeAgentDir case_agents;
        case_agents.write_scenario(c.kind == CliKind::Claude ? "claude" : "codex", c.scenario);
        // A folder below the project, so that it can be removed without touching the project
        // folder. It is created anew for each case, as a case may have deleted it.
        const fs::path folder = project.path() / "work";
        fs::create_directories(folder);
        auto started = CliSession::start(c.kind, folder, std::nullopt, PermissionMode::Default, std::nullopt);
        ASSERT_TRUE(started.ok());
        std::unique_ptr<CliSession> session = std::move(started).value();
        BridgeEvents events;
        // Adds the newly drained events to those already collected and then looks through all of
        // them, so the order in which notice and turn end arrive does not matter.
        auto notice_shown = [&](const std::string& text) {
            for (auto& event : session->drain_events())
                events.push_back(std::move(event));
            return std::any_of(events.begin(), events.end(), [&](const BridgeEvent& e) {
                return e == BridgeEvent(BridgeEvent::Notice{text});
            });
        };
        if (!c.before_send.empty()) {
            EXPECT_TRUE(testing::eventually([&] { return notice_shown(c.before_send); })) << dump_events(events);
        }
        if (c.folder_gone) {
            // Claude already has a child running in the folder. It is stopped and awaited so that
            // the send has to start another, which then fails. Codex has no process before its
            // first turn, so there is nothing to stop.
            if (const std::optional<int> child = session->child_id()) {
                session->stop();
                ASSERT_TRUE(testing::eventually([&] { return testing::process_ended(*child); }));
            }
            fs::remove_all(folder);
        }
        // Cleared because the notice of the send's turn may have the same text as the one before
        // it; the old one must not satisfy the check.
        events.clear();
        session->send_user_turn("hello", {});
        // With an empty turn_end this is still TurnEnd and a quote, so an end that carries some
        // error is demanded and a clean one does not pass.
        const std::string turn_end_prefix = "TurnEnd \"" + c.turn_end;
        EXPECT_TRUE(testing::eventually([&] {
            // When a case expects no notice, notice_shown is not called, so the loop below has to
            // drain for itself.
            const bool shown = c.shown.empty() || notice_shown(c.shown);
            for (auto& event : session->drain_events())
                events.push_back(std::move(event));
            return shown && std::any_of(events.begin(), events.end(), [&](const BridgeEvent& e) {
                return e.is<BridgeEvent::TurnEnd>() && dump_events({e}).starts_with(turn_end_prefix);
            });
        })) << dump_events(events);
        for (const BridgeEvent& event : events) {
            // Ends without an error, and cases that state no text for it, are passed over, since
            // there is nothing to judge as sent or unsent.
            if (const auto* end = event.get_if<BridgeEvent::TurnEnd>(); end && end->error && !c.turn_end.empty()) {
                EXPECT_EQ(is_unsent_message_error(*end->error), c.unsent) << *end->error;
            }
        }
        session.reset();
    }
}

TEST(PermissionModes, TableAndCycle) {
    struct Row {
        PermissionMode mode;
        const char* claude;
        const char* sandbox;
        const char* korean;   // the label in a Korean window
        const char* english;  // and in an English one
    };
    // Each mode has a value for both agents, whichever of them offers it. The last three have no
    // Claude name and are sent as acceptEdits, so ReadOnly restricts Codex through its sandbox but
    // gives Claude the same argument as AcceptEdits.
    const Row rows[] = {
        {PermissionMode::Default, "default", "workspace-write", "기본승인", "Ask first"},
        {PermissionMode::AcceptEdits, "acceptEdits", "workspace-write", "편집허용", "Edits allowed"},
        {PermissionMode::BypassPermissions, "bypassPermissions", "danger-full-access", "전체허용", "All allowed"},
        {PermissionMode::Plan, "plan", "read-only", "계획(읽기)", "Plan (read)"},
        {PermissionMode::ReadOnly, "acceptEdits", "read-only", "읽기전용", "Read-only"},
        {PermissionMode::WorkspaceWrite, "acceptEdits", "workspace-write", "작업영역쓰기", "Workspace write"},
        {PermissionMode::DangerFullAccess, "acceptEdits", "danger-full-access", "전체접근", "Full access"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(claude_permission_mode(row.mode), row.claude);
        EXPECT_EQ(codex_sandbox(row.mode), row.sandbox);
        EXPECT_EQ(permission_mode_label(row.mode, vantorel_core::Language::Korean), row.korean);
        EXPECT_EQ(permission_mode_label(row.mode, vantorel_core::Language::English), row.english);
    }
    // A mode that belongs to the other agent still leads back into the cycle: ReadOnly takes
    // Claude to Default, and Plan takes Codex to WorkspaceWrite, just as ReadOnly does.
    EXPECT_EQ(next_permission_mode(CliKind::Claude, PermissionMode::BypassPermissions), PermissionMode::Plan);
    EXPECT_EQ(next_permission_mode(CliKind::Claude, PermissionMode::ReadOnly), PermissionMode::Default);
    EXPECT_EQ(next_permission_mode(CliKind::Codex, PermissionMode::ReadOnly), PermissionMode::WorkspaceWrite);
    EXPECT_EQ(next_permission_mode(CliKind::Codex, PermissionMode::Plan), PermissionMode::WorkspaceWrite);
}

}  // namespace
}  // namespace agent
