// A command-line agent's finished turn is saved when it ends, as a built-in one's is: a program killed
// right after the turn (SIGKILL, which no way out sees) finds the whole turn on disk at its next start.

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "cli_window_host.hpp"
#include "shell/state_writer.hpp"
#include "testing/temp_dir.hpp"

namespace vantorel::shell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using testing::ClaudeWindow;
using testing::kResultLine;
using testing::text_line;

std::string permission_line(const std::string& id) {
    return json{{"type", "control_request"},
                {"request_id", id},
                {"request", {{"subtype", "can_use_tool"}, {"tool_name", "Write"}, {"input", {{"file_path", "/p/a.md"}}}}}}
        .dump();
}

// The window runs in a child of the test, which the test kills with SIGKILL once the turn is over; every
// temporary folder the child makes lies in `folders`.
void run_turn_then_die(const fs::path& folders) {
    ::setenv("TMPDIR", folders.c_str(), 1);
    // The answer comes only after the user's answer to the agent's question, so the saves made while the
    // turn runs (at its start) do not hold it: only the save at the turn's end can.
    const json turn = json::array({json{{"out", text_line("working on it")}},
                                   json{{"out", permission_line("w1")}},
                                   json{{"await", true}},
                                   json{{"out", text_line("the finished answer")}},
                                   json{{"out", kResultLine}}});
    ClaudeWindow w(json{{"turns", json::array({turn})}});
    w.paste_and_send("the question");
    if (!w.step_until([&] { return w.host.has("cli-perm-allow"); })) ::_exit(2);
    w.host.click("cli-perm-allow");
    if (!w.step_until_idle_holding({"the finished answer"})) ::_exit(3);
    // The saves handed to the writer reach the disk; nothing else of a way out runs.
    if (!wait_for_pending_saves(20s)) ::_exit(4);
    ::raise(SIGKILL);
}

TEST(CliTurnSave, AFinishedTurnIsOnDiskWhenTheProgramIsKilledRightAfterIt) {
    GTEST_FLAG_SET(death_test_style, "fast");
    testing_support::TempDir folders;
    EXPECT_EXIT(run_turn_then_die(folders.path()), ::testing::KilledBySignal(SIGKILL), "");
    // The window's data folder is the one of the child's temporary folders that holds a conversation file.
    std::string conversation;
    std::string panes;
    for (const fs::directory_entry& entry : fs::directory_iterator(folders.path())) {
        const fs::path data = entry.path() / "data";
        if (!fs::exists(data / "session.json")) continue;
        conversation = testing_support::read_file(data / "session.json");
        panes = testing_support::read_file(data / "sessions.json");
    }
    EXPECT_NE(conversation.find("the question"), std::string::npos) << conversation;
    EXPECT_NE(conversation.find("the finished answer"), std::string::npos) << conversation;
    EXPECT_NE(panes.find("the finished answer"), std::string::npos) << panes;
}

}  // namespace
}  // namespace vantorel::shell
