// What a command-line agent's turn leaves in the window, drawn: a result line with a field of an odd type
// ends the turn as one without that field does and keeps the turn's text, and a warning of the agent's
// error output shows with one mark.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "cli_window_host.hpp"

namespace vantorel::panes {
namespace {

using nlohmann::json;
using testing::ClaudeWindow;
using testing::text_line;

TEST(CliTurnOutput, OddResultFieldsEndTheTurnAsMissingOnesAndTheTextStays) {
    struct Case {
        const char* name;
        json turn;
        std::vector<std::string> shown;      // in the pane's conversation once the turn is over
        std::vector<std::string> drawn;      // texts the last frame shows
        std::vector<std::string> not_drawn;  // fragments no text of it holds
    };
    const Case cases[] = {
        {"is_error as a text",
         json::array({{{"out", text_line("first part")}},
                      {{"out", R"({"type":"result","subtype":"error_during_execution","is_error":"yes"})"}}}),
         {"first part"},
         {"first part"},
         {"error_during_execution", "⚠️"}},
        {"is_error as a number, errors of no use without it",
         json::array({{{"out", text_line("kept text")}},
                      {{"out", R"({"type":"result","is_error":1,"errors":["not an error"]})"}}}),
         {"kept text"},
         {"kept text"},
         {"not an error", "⚠️"}},
        {"a warning of the agent's error output",
         json::array({{{"err", "ERROR: the disk is full"}},
                      {{"out", text_line("after the warning")}},
                      {{"out", R"({"type":"result","subtype":"success","is_error":false})"}}}),
         {"after the warning", "Claude: ERROR: the disk is full"},
         {"after the warning", "⚠️ Claude: ERROR: the disk is full"},
         {"⚠️ ⚠️", "⚠️⚠️"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClaudeWindow w(json{{"turns", json::array({c.turn})}});
        w.paste_and_send("go");
        ASSERT_TRUE(w.step_until_idle_holding(c.shown)) << w.pane_text();
        for (const std::string& text : c.drawn) EXPECT_TRUE(w.shows(text)) << text << " is not drawn";
        for (const std::string& fragment : c.not_drawn) EXPECT_FALSE(w.shows(fragment)) << fragment;
        // The turn is over: the next message goes out at once rather than waiting behind it.
        w.type_and_send("next");
        EXPECT_FALSE(w.view().queued_text.at(0));
        EXPECT_TRUE(w.step_until([&] { return w.agent_read("next"); }));
    }
}

}  // namespace
}  // namespace vantorel::panes
