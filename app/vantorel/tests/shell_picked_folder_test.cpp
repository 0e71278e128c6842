// Choosing a pane's project folder through the folder dialog: the dialog's request, and what the answer
// changes for the same folder, a new folder, a command-line agent pane and the sidebar.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/pane_agent_switch.hpp"
#include "engine_test_support.hpp"
#include "frame_host.hpp"
#include "handlers_root_host.hpp"
#include "platform/ui/headless.hpp"
#include "project_window.hpp"
#include "state/root_view.hpp"
#include "testing/temp_dir.hpp"
#include "vantorel_core/store/session_store.hpp"

namespace vantorel::shell {
namespace {

namespace fs = std::filesystem;
using handlers::testing::RootHost;
using vantorel_core::ChatMessage;
using vantorel_core::ChatRole;

// Each test puts the view into a known state, queues a folder answer in the fake services, has a
// pane ask for a folder, lets the window run until idle and then compares the view with what it
// held before. Picking bundles the host, a temporary folder outside the host's project and the
// pick step. The last test works on a drawn project window instead and clicks the button, because
// it also checks elements on screen. The answer has to be queued before the request in both
// setups.
struct Picking {
    // The body runs after the members below are initialised, so the path is ready here. The file
    // inside gives a test something to find in the file tree once the pane has moved.
    Picking() {
        fs::create_directories(chosen);
        testing_support::write_file(chosen / "chosen.txt", "x\n");
    }
    platform::ui::FakeServices& services() { return host.backend->fake_services(); }
    // Opens the dialog for `pane`, answers it and lets the answer arrive.
    void pick(std::size_t pane, std::optional<std::string> answer) {
        services().folder_answers.push_back(std::move(answer));
        host.with_view([&](RootView& view, auto& cx) { view.pick_folder(pane, cx); });
        host.window->run_until_idle();
    }
    // An ASSERT that fails inside the lambda leaves only the lambda, so the test goes on after
    // this call.
    template <class F>
    void with_view(F f) {
        host.with_view([&](RootView& view, auto&) { f(view); });
    }
    RootHost host;
    testing_support::TempDir other;
    // Built from the member above it, so the two must stay declared in this order.
    fs::path chosen = other.path() / "chosen";
};

TEST(PickFolder, AsksForOneFolderStartingAtThePaneFolderOrTheFirstOneSet) {
    Picking p;
    p.with_view([&](RootView& view) {
        // Pane 2 has its own folder and must get /work/c although /work/b comes earlier in the
        // list. Pane 0 has none and falls back to the first one set, /work/b.
        view.pane_roots = {std::nullopt, std::string("/work/b"), std::string("/work/c")};
        view.ensure_pane_slots();
    });
    // The picks are cancelled so that the folders stay as set and the second request is judged
    // against the same three panes.
    p.pick(2, std::nullopt);
    p.pick(0, std::nullopt);
    // With no folder set on any pane there is nothing to fall back to, and the request must carry
    // no start folder.
    p.with_view([&](RootView& view) { view.pane_roots = {std::nullopt, std::nullopt}; });
    p.pick(1, std::nullopt);
    const auto& requests = p.services().folder_requests;
    ASSERT_EQ(requests.size(), 3u);
    for (const auto& request : requests) EXPECT_EQ(request.prompt, "Choose a folder");
    EXPECT_EQ(requests[0].start_folder, "/work/c");
    EXPECT_EQ(requests[1].start_folder, "/work/b");
    EXPECT_EQ(requests[2].start_folder, std::nullopt);
}

TEST(PickFolder, ACancelledOrEmptyAnswerChangesNothing) {
    // No value is a cancelled dialog, an empty string an answer without a path. Each gets its own
    // Picking, so a change made by one cannot hide in the other.
    for (const std::optional<std::string>& answer : {std::optional<std::string>(), std::optional<std::string>("")}) {
        Picking p;
        RootView* seen = nullptr;
        std::vector<std::optional<std::string>> roots;
        std::vector<vantorel_core::SidebarProject> projects;
        std::string label;
        p.with_view([&](RootView& view) {
            seen = &view;
            // The pick is made for pane 1 while pane 0 is active, so a cancelled dialog that still
            // switched panes would show.
            view.pane_roots = {p.host.base.project().string(), std::nullopt};
            view.ensure_pane_slots();
            // A folder that is really chosen drops unused projects from the list, so the second
            // entry shows whether the list was touched.
            view.projects = {{"project", {"kept"}, true}, {"unused", {}, false}};
            view.session_label = "kept";
            roots = view.pane_roots;
            projects = view.projects;
            label = view.session_label;
        });
        p.pick(1, answer);
        p.with_view([&](RootView& view) {
            EXPECT_EQ(view.active_pane, 0u);
            EXPECT_EQ(view.pane_roots, roots);
            EXPECT_EQ(view.projects, projects);
            EXPECT_EQ(view.session_label, label);
        });
    }
}

TEST(PickFolder, ANewFolderForABackgroundPaneMakesItActiveOnThatFolder) {
    Picking p;
    p.with_view([&](RootView& view) {
        view.pane_roots = {p.host.base.project().string(), p.host.base.project().string()};
        view.ensure_pane_slots();
        // The active pane's conversation lives in messages, a background pane's in its
        // pane_messages slot. After the pick the roles are swapped: pane 0's text must be found in
        // slot 0.
        view.messages = {{ChatRole::User, "pane 0"}};
        view.pane_messages[1] = {{ChatRole::User, "pane 1"}};
        view.session_label = "before";
    });
    p.pick(1, p.chosen.string());
    p.with_view([&](RootView& view) {
        EXPECT_EQ(view.active_pane, 1u);
        EXPECT_EQ(view.pane_roots[1], p.chosen.string());
        EXPECT_EQ(view.pane_roots[0], p.host.base.project().string());
        EXPECT_EQ(view.project_root, p.chosen.string());
        EXPECT_TRUE(std::any_of(view.file_tree.entries.begin(), view.file_tree.entries.end(),
                                [](const auto& entry) { return entry.path == "chosen.txt"; }));
        // A new folder starts a new session: its label and an empty conversation.
        EXPECT_TRUE(view.session_label.starts_with("새 세션 ")) << view.session_label;
        // Pane 1 had a conversation of its own; neither that one nor pane 0's may appear under the
        // new session.
        EXPECT_TRUE(view.messages.empty());
        EXPECT_EQ(view.pane_messages[0], (std::vector<ChatMessage>{{ChatRole::User, "pane 0"}}));
    });
    // The settings and the conversations were saved.
    EXPECT_TRUE(fs::exists(p.host.base.settings_file()));
}

TEST(PickFolder, TheSidebarListsTheNewProjectWithItsStoredSessionsAndDropsUnusedOnes) {
    Picking p;
    // The order of the three saves matters: "stored two" is written after "stored one" and must be
    // listed before it. The session of another project between them must not be listed at all.
    ASSERT_TRUE(vantorel_core::save_session("chosen", "stored one", {{ChatRole::User, "a"}}).ok());
    ASSERT_TRUE(vantorel_core::save_session("elsewhere", "not ours", {{ChatRole::User, "b"}}).ok());
    ASSERT_TRUE(vantorel_core::save_session("chosen", "stored two", {{ChatRole::User, "c"}}).ok());
    p.with_view([&](RootView& view) {
        // This is the only pane, so once it moves no pane is left on the old folder and "project"
        // has to go along with "unused".
        view.pane_roots = {p.host.base.project().string()};
        view.ensure_pane_slots();
        view.projects = {{"project", {"old"}, true}, {"unused", {"x"}, false}};
    });
    p.pick(0, p.chosen.string());
    p.with_view([&](RootView& view) {
        ASSERT_EQ(view.projects.size(), 1u);
        EXPECT_EQ(view.projects[0].name, "chosen");
        ASSERT_EQ(view.projects[0].sessions.size(), 3u);
        EXPECT_EQ(view.projects[0].sessions[0], view.session_label);  // the new session, first
        EXPECT_EQ(view.projects[0].sessions[1], "stored two");  // then the stored ones, the newest first
        EXPECT_EQ(view.projects[0].sessions[2], "stored one");
    });
}

TEST(PickFolder, TheSameFolderKeepsTheSessionAndTheRunningAgent) {
    // Declared before the host so that it is destroyed after it, and the fake agents outlast the
    // panes that use them.
    engine::testing::FakeAgents agents;
    Picking p;
    agent::CliSession* running = nullptr;
    p.with_view([&](RootView& view) {
        view.pane_roots = {p.chosen.string()};
        view.ensure_pane_slots();
        view.pane_cli_session[0] = "claude:old-1";
        engine::switch_pane_agent(view, 0, PaneAgent::Claude);
        // Kept only to compare addresses; the pane still owns the session.
        running = view.pane_cli[0].get();
        view.session_label = "mine";
        view.messages = {{ChatRole::User, "kept"}};
    });
    ASSERT_NE(running, nullptr);
    p.pick(0, p.chosen.string());
    p.with_view([&](RootView& view) {
        EXPECT_EQ(view.pane_cli[0].get(), running);
        EXPECT_EQ(view.pane_cli_session[0], "claude:old-1");
        EXPECT_EQ(view.session_label, "mine");
        EXPECT_EQ(view.messages, (std::vector<ChatMessage>{{ChatRole::User, "kept"}}));
        EXPECT_EQ(view.project_root, p.chosen.string());
    });
}

TEST(PickFolder, AClaudePaneStartsAFreshSessionInTheNewFolder) {
    engine::testing::FakeAgents agents;
    agents.write_scenario("claude", {{"sessions", {"old-1"}}});
    Picking p;
    p.with_view([&](RootView& view) {
        view.pane_roots = {p.host.base.project().string()};
        view.ensure_pane_slots();
        view.pane_cli_session[0] = "claude:old-1";
        engine::switch_pane_agent(view, 0, PaneAgent::Claude);
        ASSERT_TRUE(view.pane_cli[0]);
        // The pane stores the id with the agent's name in front, "claude:old-1", and the agent
        // resumes the part after the colon.
        EXPECT_EQ(view.pane_cli[0]->resume_id(), "old-1");
    });
    // Waiting for the first start here makes the count of 2 below mean that the pick caused a
    // second one.
    ASSERT_TRUE(engine::testing::eventually([&] { return agents.starts().size() == 1; }));

    p.pick(0, p.chosen.string());
    p.with_view([&](RootView& view) {
        EXPECT_EQ(view.pane_agent[0], PaneAgent::Claude);
        ASSERT_TRUE(view.pane_cli[0]);
        EXPECT_EQ(view.pane_cli[0]->resume_id(), std::nullopt);
        // The stored id must go too, since it names a conversation of the old folder.
        EXPECT_EQ(view.pane_cli_session[0], std::nullopt);
    });
    ASSERT_TRUE(engine::testing::eventually([&] { return agents.starts().size() == 2; }));
    const nlohmann::json start = agents.starts().back();
    // Both sides are resolved because the same folder can be spelled differently, for example
    // through a symbolic link.
    EXPECT_EQ(fs::canonical(start["cwd"].get<std::string>()), fs::canonical(p.chosen));
    for (const auto& argument : start["argv"]) EXPECT_NE(argument.get<std::string>(), "--resume") << start.dump();
}

// The composer's file chips name files by their paths in the pane's project. "Open project" moving the pane
// to another folder drops them: there the old project's "@devres.c" would name the other project's file of
// that name, or none. The same folder again, or a cancelled dialog, keeps them.
TEST(PickFolder, AnotherFolderDropsTheOldProjectsFileChips) {
    enum class Answer { Other, Same, Cancelled };
    const struct {
        const char* name;
        Answer answer;
        bool kept;
    } cases[] = {
        {"another folder", Answer::Other, false},
        {"the same folder", Answer::Same, true},
        {"a cancelled dialog", Answer::Cancelled, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vantorel::testing::FrameHost host({1200, 800});
        vantorel::testing::open_project_window(host, "kernel", {"devres.c", "main.c"});
        const fs::path other = host.base.root() / "firmware";
        fs::create_directories(other);
        // The name exists in both folders, so the chip cannot vanish merely because its file is
        // missing in the new one.
        testing_support::write_file(other / "devres.c", "another file\n");
        host.set([](RootView& v) {
            v.input_focused = true;
            v.set_input("look at @dev");
        });
        // Takes the first suggestion for "@dev", which completes the text to "@devres.c" with a
        // space after it and adds the chip.
        host.window->click({platform::ui::ElementId("at", 0)});
        host.redraw();
        ASSERT_EQ(host.view().mentioned_files, std::vector<std::string>{"devres.c"});
        ASSERT_FALSE(host.window->find({platform::ui::ElementId("ctx-remove", 0)}).empty()) << "the chip shows";

        std::optional<std::string> answer;
        // A cancelled dialog matches neither line and leaves the answer without a value.
        if (c.answer == Answer::Other) answer = other.string();
        if (c.answer == Answer::Same) answer = (host.base.root() / "kernel").string();
        host.backend->fake_services().folder_answers.push_back(answer);
        host.click("open-project");
        host.redraw();
        // A used-up queue proves that the click reached the dialog. Without this check the two
        // cases that keep the chip would pass even if the button did nothing.
        ASSERT_TRUE(host.backend->fake_services().folder_answers.empty()) << "the dialog was asked";
        EXPECT_EQ(host.view().project_root, c.answer == Answer::Other ? other.string() : (host.base.root() / "kernel").string());
        // For "another folder" kept is false, so the list must be empty; for the other two it must
        // not be. The next line asks the same of the drawn chip.
        EXPECT_EQ(host.view().mentioned_files.empty(), !c.kept);
        EXPECT_EQ(host.window->find({platform::ui::ElementId("ctx-remove", 0)}).empty(), !c.kept);
        EXPECT_EQ(host.view().input, "look at @devres.c ") << "the text stays as typed";
    }
}

}  // namespace
}  // namespace vantorel::shell
