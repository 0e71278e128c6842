// What a command-line agent waits on, through the window: several permission requests at once, each shown
// in turn and answered by the user; and every request, prompt or question card of a turn that ended or an
// agent that exited, gone from the composer with a line in the pane that says so.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "cli_window_host.hpp"

namespace vantorel::composer {
namespace {

using nlohmann::json;
using testing::ClaudeWindow;
using testing::kResultLine;
using testing::text_line;

// Scripts a command-line agent's output as JSON lines, sends one message through the window and
// checks both the composer and what the agent reads back. An "out" step in a turn prints a line,
// an "await" stands for each answer the agent needs, and "die" ends the agent. permission_line and
// question_line build the requests; an empty id leaves request_id out altogether. Requests are
// printed together, so they pile up before the first answer. The last test lets a turn or its
// agent end while they still wait.
std::string permission_line(const std::string& id, const std::string& tool, const std::string& path) {
    json line = {{"type", "control_request"},
                 {"request", {{"subtype", "can_use_tool"}, {"tool_name", tool}, {"input", {{"file_path", path}}}}}};
    if (!id.empty()) line["request_id"] = id;
    return line.dump();
}
// A ready-made card with id q1; its "Which one?" is the text that comes back in the closing line
// of the last test.
const std::string kQuestionLine =
    R"({"type":"assistant","message":{"content":[{"type":"tool_use","id":"q1","name":"AskUserQuestion","input":{"questions":[{"question":"Which one?","options":[{"label":"A"},{"label":"B"}]}]}}]}})";

// One request is the case without a position label; 3 and 100 show the label and a queue that is
// worked through in order.
TEST(CliPermissionRequests, SeveralAtOnceAreEachShownInTurnAndAnsweredByTheUser) {
    for (const std::size_t count : {std::size_t{1}, std::size_t{3}, std::size_t{100}}) {
        SCOPED_TRACE(count);
        json turn = json::array();
        // Every request goes out before the first await. With an await between them they would
        // come one by one, and the wait for count requests below would not be met.
        for (std::size_t i = 1; i <= count; ++i)
            turn.push_back({{"out", permission_line("req-" + std::to_string(i), "Write", "/p/" + std::to_string(i) + ".md")}});
        // One await for each request stands before "done" and the result line, so the turn is
        // still open while the user answers.
        for (std::size_t i = 1; i <= count; ++i) turn.push_back({{"await", true}});
        turn.push_back({{"out", text_line("done")}});
        turn.push_back({{"out", kResultLine}});
        ClaudeWindow w(json{{"turns", json::array({turn})}});

        w.paste_and_send("edit them");
        // Clicking starts once all requests have arrived, because the label names the total: with
        // 3 requests the second reads "Request 2 of 3", so answered ones still count.
        ASSERT_TRUE(w.step_until([&] { return w.view().pane_permission.at(0).waiting.size() == count; }));
        for (std::size_t i = 1; i <= count; ++i) {
            ASSERT_TRUE(w.host.has("cli-perm-allow")) << "request " << i;
            EXPECT_EQ(w.host.has("cli-perm-position"), count > 1);
            if (count > 1) {
                EXPECT_EQ(w.host.element("cli-perm-position").text,
                          "Request " + std::to_string(i) + " of " + std::to_string(count));
            }
            // The slash before the number and ".md" after it keep request 1 from matching the path
            // of request 10.
            EXPECT_TRUE(w.shows("/p/" + std::to_string(i) + ".md\"")) << "the request shown is the next one";
            // Every other one is denied, so each answer is seen to reach its own request.
            w.host.click(i % 2 == 1 ? "cli-perm-allow" : "cli-perm-deny");
        }
        EXPECT_FALSE(w.host.has("cli-perm-allow"));
        // The answers are collected after the turn has closed, when the scripted awaits are behind
        // it.
        ASSERT_TRUE(w.step_until([&] { return !w.busy(); }));
        const std::vector<std::string> answers = w.permission_answers();
        // Stops here on a wrong count, since the loop below indexes answers[i - 1].
        ASSERT_EQ(answers.size(), count);
        for (std::size_t i = 1; i <= count; ++i) {
            // Matches one unbroken piece of the line, so request_id must stand right before
            // response. For i = 2 it ends in "req-2", then behavior "deny"; the quote closing the
            // id keeps req-1 from matching req-10.
            const std::string expected = "\"request_id\":\"req-" + std::to_string(i) + "\",\"response\":{\"behavior\":\"" +
                                         (i % 2 == 1 ? "allow" : "deny") + "\"";
            EXPECT_NE(answers[i - 1].find(expected), std::string::npos) << answers[i - 1];
        }
        EXPECT_NE(w.pane_text().find("done"), std::string::npos);
        // 🚫 opens the line written for requests closed without an answer; a denial the user
        // clicked must not leave one.
        EXPECT_EQ(w.pane_text().find("🚫"), std::string::npos) << "nothing was denied unseen: " << w.pane_text();
    }
}

std::string question_line(const std::string& id, const std::string& question) {
    // nlohmann reads a brace list of string-keyed pairs as an object and other lists as arrays.
    // The extra braces around the tool_use block and around the question therefore make
    // one-element arrays; without them the agent's line would have another shape.
    return json{{"type", "assistant"},
                {"message",
                 {{"content",
                   {{{"type", "tool_use"},
                     {"id", id},
                     {"name", "AskUserQuestion"},
                     {"input", {{"questions", {{{"question", question}, {"options", {{{"label", "A"}}, {{"label", "B"}}}}}}}}}}}}}}}
        .dump();
}

// Questions asked at once wait like permission requests: each card in turn, its answer to its own id, none
// dropped, so neither the agent nor the pane waits for ever.
TEST(CliQuestions, SeveralAtOnceAreEachShownInTurnAndAnsweredUnderTheirOwnId) {
    for (const std::size_t count : {std::size_t{1}, std::size_t{2}, std::size_t{5}}) {
        SCOPED_TRACE(count);
        json turn = json::array();
        for (std::size_t i = 1; i <= count; ++i)
            turn.push_back({{"out", question_line("q-" + std::to_string(i), "Pick " + std::to_string(i) + "?")}});
        for (std::size_t i = 1; i <= count; ++i) turn.push_back({{"await", true}});
        turn.push_back({{"out", text_line("all answered")}});
        turn.push_back({{"out", kResultLine}});
        ClaudeWindow w(json{{"turns", json::array({turn})}});

        w.paste_and_send("ask me");
        // The card on show lives in pane_question and only the others in the queue: of 5
        // questions, 4 wait. Permission requests differ, as their waiting list also holds the one
        // shown.
        ASSERT_TRUE(w.step_until([&] {
            return w.view().pane_question.at(0) && w.view().pane_question_queue.at(0).waiting.size() == count - 1;
        }));
        for (std::size_t i = 1; i <= count; ++i) {
            // Draws again so that the checks see the card that followed the last click.
            w.host.redraw();
            ASSERT_TRUE(w.host.has("cli-question-option-0-0")) << "question " << i;
            EXPECT_TRUE(w.shows("Pick " + std::to_string(i) + "?")) << "the card shown is the next one";
            const std::string position = "Question " + std::to_string(i) + " of " + std::to_string(count);
            // A single question must show no position at all, so its "Question 1 of 1" is looked
            // for and expected to be absent.
            EXPECT_EQ(w.shows(position), count > 1) << position;
            // Every other one takes the second option, so each answer is seen to reach its own question.
            w.host.click(i % 2 == 1 ? "cli-question-option-0-0" : "cli-question-option-0-1");
        }
        w.host.redraw();
        EXPECT_FALSE(w.host.has("cli-question-option-0-0"));
        ASSERT_TRUE(w.step_until_idle_holding({"all answered"})) << w.pane_text();
        std::vector<std::string> answers;
        // The agent's input is filtered for tool results, in the order read, so the first answer
        // must belong to q-1.
        for (const std::string& read : w.agents.input_lines())
            if (read.find("\"tool_result\"") != std::string::npos) answers.push_back(read);
        ASSERT_EQ(answers.size(), count);
        for (std::size_t i = 1; i <= count; ++i) {
            const json answer = json::parse(answers[i - 1]).at("message").at("content").at(0);
            EXPECT_EQ(answer.at("tool_use_id"), "q-" + std::to_string(i));
            // The content is compared after parsing, so its quotes are plain: for i = 2 the text
            // holds "Pick 2?"="B".
            const std::string chosen = "\"Pick " + std::to_string(i) + "?\"=\"" + (i % 2 == 1 ? "A" : "B") + "\"";
            EXPECT_NE(answer.at("content").get<std::string>().find(chosen), std::string::npos) << answer.dump();
        }
    }
}

// Nobody clicks in these cases: each request must be cleared by the end of the turn or of the
// agent.
TEST(CliPermissionRequests, WhatTheAgentWaitsOnGoesWithItsTurnOrItsExitWithALineSayingSo) {
    struct Case {
        const char* name;
        json turn;
        std::vector<std::string> lines;  // in the pane afterwards
        std::size_t denials;             // the agent is told no for each request it still waits on
    };
    // The names of the tools follow this prefix, repeated ones grouped: Write, Bash, Bash reads
    // "Write, Bash ×2".
    const std::string denied = "🚫 Denied without an answer, the agent's turn ended: ";
    const std::string question_closed = "❔ The question was closed unanswered, the agent's turn ended: Which one?";
    const std::string exit_line = "⚠️ Session ended (exit code 3)";
    // An agent that exited can read no answer, so those cases expect 0 denials. Only the turn that
    // ends with its agent still running expects one for each request, 3 in all.
    const Case cases[] = {
        {"a prompt, then the agent exits",
         json::array({{{"out", permission_line("w1", "Write", "/p/a.md")}}, {{"die", true}}}),
         {denied + "Write", exit_line},
         0},
        {"three prompts, then the turn ends",
         json::array({{{"out", permission_line("w1", "Write", "/p/a.md")}},
                      {{"out", permission_line("w2", "Bash", "/p/b.md")}},
                      {{"out", permission_line("w3", "Bash", "/p/c.md")}},
                      {{"out", kResultLine}}}),
         {denied + "Write, Bash ×2"},
         3},
        {"a prompt without an id, then the agent exits",
         json::array({{{"out", permission_line("", "Edit", "/p/a.md")}}, {{"die", true}}}),
         {denied + "Edit", exit_line},
         0},
        {"a question card, then the agent exits",
         json::array({{{"out", kQuestionLine}}, {{"die", true}}}),
         {question_closed, exit_line},
         0},
        {"two question cards, then the agent exits",
         json::array({{{"out", kQuestionLine}},
                      {{"out", question_line("q2", "And this one?")}},
                      {{"die", true}}}),
         {question_closed, "❔ The question was closed unanswered, the agent's turn ended: And this one?", exit_line},
         0},
        {"a prompt after the turn's end, then the agent exits",
         json::array({{{"out", text_line("answer")}},
                      {{"out", kResultLine}},
                      {{"out", permission_line("late", "Write", "/p/late.md")}},
                      {{"die", true}}}),
         {denied + "Write", exit_line},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClaudeWindow w(json{{"turns", json::array({c.turn})}});
        w.paste_and_send("go");
        // Waits for the lines as well as for idleness, so the checks below look at the pane after
        // the clean-up.
        ASSERT_TRUE(w.step_until_idle_holding(c.lines)) << w.pane_text();
        EXPECT_FALSE(w.host.has("cli-perm-allow")) << "the prompt outlives its turn";
        EXPECT_FALSE(w.host.has("cli-question-option-0-0")) << "the card outlives its turn";
        // The state is checked besides the buttons, since a request left in it could show up again
        // in a later turn.
        EXPECT_TRUE(w.view().pane_permission.at(0).waiting.empty());
        EXPECT_FALSE(w.view().pane_question.at(0));
        for (const std::string& line : c.lines) EXPECT_TRUE(w.shows(line)) << line << " is not drawn";
        // The denials are waited for separately, as the pane can be idle before the agent has read
        // them.
        EXPECT_TRUE(w.step_until([&] { return w.permission_answers().size() == c.denials; }));
        for (const std::string& answer : w.permission_answers())
            EXPECT_NE(answer.find("\"behavior\":\"deny\""), std::string::npos) << answer;
    }
}

}  // namespace
}  // namespace vantorel::composer
