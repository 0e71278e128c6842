// A command-line agent's turn stopped through the window itself: a message typed while the agent works waits
// in the queue, then the stop button (or "send now") ends the turn, against fixture agents that read their
// input, read it slowly, or do not read it at all.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <csignal>
#include <filesystem>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cli_window_host.hpp"
#include "testing/temp_dir.hpp"

namespace vantorel::shell {
namespace {

using namespace std::chrono_literals;
using engine::testing::eventually;
using nlohmann::json;
using testing::ClaudeWindow;
using testing::text_line;

enum class Reader { Reads, DoesNotRead, ReadsSlowly };
enum class Action { Stop, SendNow };

TEST(CliStop, AMessageQueuedBehindTheTurnIsNeverSentIntoTheTurnAfterTheStop) {
    struct Case {
        const char* name;
        Reader reader;
        Action action;
    };
    const Case cases[] = {
        {"stop, the agent reads", Reader::Reads, Action::Stop},
        {"stop, the agent does not read", Reader::DoesNotRead, Action::Stop},
        {"stop, the agent reads slowly", Reader::ReadsSlowly, Action::Stop},
        {"send now, the agent reads", Reader::Reads, Action::SendNow},
        {"send now, the agent does not read", Reader::DoesNotRead, Action::SendNow},
        {"send now, the agent reads slowly", Reader::ReadsSlowly, Action::SendNow},
    };
    const std::string queued = "queued message";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool reads = c.reader != Reader::DoesNotRead;
        const json turn = json::array({json{{"out", text_line("working")}}, reads ? json{{"hold", true}} : json{{"stall", true}}});
        json scenario = {{"turns", json::array({turn})}};
        // The slow reader is still taking in the turn's long message when the stop comes.
        std::string first = "start";
        if (c.reader == Reader::ReadsSlowly) {
            scenario["slow_read"] = {{"bytes", 256}, {"pause_ms", 10}};
            first += " " + std::string(8 * 1024, 'x');
        }
        ClaudeWindow w(scenario);
        ASSERT_TRUE(w.view().pane_cli.at(0));
        const int child = *w.view().pane_cli[0]->child_id();

        w.paste_and_send(first);
        ASSERT_TRUE(w.busy());
        if (c.reader != Reader::ReadsSlowly) {
            ASSERT_TRUE(w.step_until([&] { return w.pane_text().find("working") != std::string::npos; }));
        }
        w.type_and_send(queued);
        ASSERT_EQ(w.view().queued_text.at(0), queued) << "a message sent while the agent works waits";
        ASSERT_TRUE(w.host.has("edit-queued-text"));

        w.host.click(c.action == Action::Stop ? "send" : "send-now");
        EXPECT_TRUE(w.view().pane_cli_interrupted.at(0));
        if (c.action == Action::Stop) {
            EXPECT_EQ(w.view().input, queued) << "the stop gives the message back at once";
            EXPECT_FALSE(w.view().queued_text.at(0));
        } else {
            EXPECT_EQ(w.view().queued_text.at(0), queued) << "send now keeps it for after the stop";
        }

        if (reads) {
            // The agent takes the interrupt and ends the stopped turn itself: the stop is over, nothing killed.
            ASSERT_TRUE(w.step_until([&] {
                return c.action == Action::Stop ? !w.busy() : !w.view().queued_text.at(0).has_value();
            }));
            EXPECT_TRUE(eventually([&] { return w.agent_read_interrupt(); }));
            *w.now += 10s;
            for (int i = 0; i < 5; ++i) w.step();
            EXPECT_EQ(w.pane_text().find("did not answer the stop"), std::string::npos) << w.pane_text();
            EXPECT_EQ(::kill(child, 0), 0) << "an agent that took the stop lives on";
        } else {
            // The stop waits for an agent that does not read, until its grace time is over.
            for (int i = 0; i < 5; ++i) w.step();
            EXPECT_TRUE(w.busy()) << "the stop still waits";
            *w.now += 3s;
            ASSERT_TRUE(w.step_until([&] { return !w.busy(); }));
            EXPECT_NE(w.pane_text().find("⚠️ Claude did not answer the stop and was ended"), std::string::npos)
                << w.pane_text();
        }

        const bool sent_after = c.action == Action::SendNow && reads;
        if (sent_after) {
            // The agent ended the stopped turn itself: the message goes out as the next turn, and is read.
            EXPECT_TRUE(w.step_until([&] { return w.agent_read(queued); }));
            EXPECT_EQ(w.view().input, "");
        } else {
            // Nothing read the message: it is in the composer, and never reached the agent.
            EXPECT_EQ(w.view().input, queued);
            EXPECT_FALSE(w.view().queued_text.at(0));
            for (int i = 0; i < 5; ++i) w.step();
            EXPECT_FALSE(w.agent_read(queued));
            for (const std::string& read : w.agents.input_lines())
                EXPECT_EQ(read.find(queued), std::string::npos) << "written to the agent: " << read.substr(0, 80);
        }
        if (c.action == Action::SendNow && !reads) {
            EXPECT_NE(w.pane_text().find("↩ The waiting message is back in the composer"), std::string::npos)
                << w.pane_text();
        }
        ::kill(child, SIGKILL);
    }
}

// A message queued behind a command-line turn goes out, when the turn ends, with the images that were
// attached when it was queued; an image attached after that stays in the composer for the next message.
TEST(CliQueue, AQueuedMessageGoesOutWithTheImagesAttachedWhenItWasQueued) {
    const json turn = json::array({json{{"out", text_line("working")}}, json{{"await", true}},
                                   json{{"out", testing::kResultLine}}});
    const json scenario = {{"turns", json::array({turn})}};
    ClaudeWindow w(scenario);
    ASSERT_TRUE(w.view().pane_cli.at(0));
    const std::string folder = w.view().pane_roots.at(0).value_or(w.view().project_root);
    const std::filesystem::path queued_image = std::filesystem::path(folder) / "shot.png";
    const std::filesystem::path later_image = std::filesystem::path(folder) / "later.png";
    testing_support::write_file(queued_image, "\x89PNG queued");
    testing_support::write_file(later_image, "\x89PNG later");

    w.paste_and_send("start");
    ASSERT_TRUE(w.step_until([&] { return w.pane_text().find("working") != std::string::npos; }));
    w.host.set([](RootView& v) { v.mentioned_files = {"shot.png", "notes.txt"}; });
    w.type_and_send("look at this");
    ASSERT_EQ(w.view().queued_text.at(0), std::optional<std::string>("look at this"));
    EXPECT_EQ(w.view().mentioned_files, std::vector<std::string>{"notes.txt"}) << "the image went with the message";
    w.host.set([](RootView& v) { v.mentioned_files.push_back("later.png"); });

    // The agent's turn ends once it has read one more line.
    w.host.set([](RootView& v) { v.pane_cli[0]->answer_question("t1", "go on", false); });
    const std::string expected = agent::build_claude_user_line("look at this", {queued_image});
    ASSERT_TRUE(w.step_until([&] {
        for (const std::string& read : w.agents.input_lines())
            if (read + "\n" == expected) return true;
        return false;
    })) << "the queued message went out without its image";
    EXPECT_EQ(w.view().mentioned_files, (std::vector<std::string>{"notes.txt", "later.png"}));
    EXPECT_FALSE(w.view().queued_text.at(0));
}

}  // namespace
}  // namespace vantorel::shell
