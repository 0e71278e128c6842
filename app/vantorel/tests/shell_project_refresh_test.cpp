// The project's tree after a command the program ran: a tool call of the command-line agent that made a
// file brings the file into the tree, read again on a worker thread while the turn still runs, with the
// open folders kept open.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <string>

#include "cli_window_host.hpp"
#include "file_tree/file_tree.hpp"
#include "testing/temp_dir.hpp"

namespace vantorel::shell {
namespace {

using nlohmann::json;
using testing::ClaudeWindow;

bool shows_row(const RootView& view, const std::string& path) {
    const auto visible = view.file_tree.visible_entries();
    return std::any_of(visible.begin(), visible.end(), [&](const file_tree::FileEntry* e) { return e->path == path; });
}

TEST(ProjectRefresh, AFileAToolCallMadeShowsInTheOpenFolder) {
    const std::string tool_use =
        R"({"type":"assistant","message":{"role":"assistant","content":[{"type":"tool_use","id":"t1","name":"Bash","input":{"command":"touch made/by_tool.txt"}}]}})";
    const std::string tool_result =
        R"({"type":"user","message":{"role":"user","content":[{"type":"tool_result","tool_use_id":"t1","content":"done"}]}})";
    // The agent runs in the project's folder, so the file it makes is the project's.
    ClaudeWindow w(json{{"turns", json::array({json::array({{{"out", tool_use}},
                                                             {{"create", "made/by_tool.txt"}},
                                                             {{"out", tool_result}},
                                                             {{"hold", true}}})})}});
    w.host.use_real_threads();
    const std::filesystem::path root = w.view().project_root;
    testing_support::write_file(root / "made/first.txt", "");
    w.host.set([](RootView& v) { v.refresh_project(); });
    ASSERT_TRUE(w.step_until([&] { return shows_row(w.view(), "made"); }));
    w.host.set([](RootView& v) { v.toggle_tree_folder("made"); });
    ASSERT_TRUE(shows_row(w.view(), "made/first.txt"));

    w.paste_and_send("make a file");
    ASSERT_TRUE(w.step_until([&] { return shows_row(w.view(), "made/by_tool.txt"); })) << w.pane_text();
    EXPECT_TRUE(std::filesystem::exists(root / "made/by_tool.txt"));
    EXPECT_TRUE(w.busy()) << "the tree followed the tool call, not the turn's end";
    EXPECT_TRUE(w.view().file_tree.expanded.contains("made"));
}

}  // namespace
}  // namespace vantorel::shell
