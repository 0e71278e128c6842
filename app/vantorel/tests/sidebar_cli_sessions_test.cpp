// The sidebar's command-line session section on a real root view: Claude and Codex transcripts under a
// temporary HOME, the fixture agents standing in for the two programs.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <functional>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <vector>

#include "agent/bridge/cli_session.hpp"
#include "engine/cli_session_files.hpp"
#include "engine/pane_agent_switch.hpp"
#include "engine_test_support.hpp"
#include "handlers_root_host.hpp"
#include "platform/ui/window.hpp"
#include "sidebar/left_sidebar.hpp"
#include "sidebar_view_host.hpp"
#include "state/root_view.hpp"
#include "style/theme_color.hpp"
#include "testing/cli_transcript_lines.hpp"
#include "testing/reference_picture.hpp"
#include "testing/temp_dir.hpp"
#include "vantorel_core/store/settings.hpp"
#include "widget_test_support.hpp"

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;
using testing_support::claude_assistant;
using testing_support::claude_user;
using testing_support::codex_file;
using testing_support::write_file;
using vantorel::frame::theme_color;
using vantorel::handlers::testing::RootHost;
using vantorel::shell::PaneAgent;
using vantorel::shell::RootView;
using vantorel_core::ChatMessage;
using vantorel_core::ChatRole;


// Draws the sidebar's command-line session section on a test root view and checks it against
// transcripts written under that host's home folder. The fixture owns the fake agents and the
// host, and its helpers write session files, point pane 0 at a folder and an agent, and read back
// the rows that were drawn. A test writes its files first and then calls show, because the list is
// built from disk and kept in the view's cache, so a file added later is not picked up by another
// frame alone. From there the tests click rows and buttons or change the view directly, and
// compare the window, the view, the saved settings and the agents' start records.
struct CliFixture {
    vantorel::engine::testing::FakeAgents agents;
    std::unique_ptr<RootHost> host;
    fs::path project;

    // The host must exist before the project path is set, since the path lies under the host's own
    // temporary root. Each fixture therefore has its own home, projects and settings, and the
    // cases of a table cannot see one another's files.
    explicit CliFixture(ui::Size size = {300, 520}) {
        host = vantorel::testing::sidebar_view_host(vantorel::sidebar::render_sidebar, size);
        project = host->base.root() / "folders" / "app";
        fs::create_directories(project);
    }

    // Builds the folder name under which a project's Claude transcripts are looked up: each slash
    // of the absolute path becomes a dash, so /tmp/t/folders/app gives -tmp-t-folders-app. The
    // leading slash is replaced too, which keeps the result a single path component below
    // projects.
    fs::path claude_dir(const fs::path& folder) const {
        std::string name = folder.string();
        std::replace(name.begin(), name.end(), '/', '-');
        return host->base.home() / ".claude" / "projects" / name;
    }
    // A Claude transcript `minutes` old.
    fs::path claude_session(const std::string& id, const std::string& first, int minutes,
                            const std::string& rest = "") const {
        const fs::path path = claude_dir(project) / (id + ".jsonl");
        write_file(path, claude_user(first) + rest);
        // The time is set after the write, because writing the file would set it to now again. The
        // list puts newer files first, so the minutes decide the order of the rows: a session 5
        // minutes old stands above one 30 minutes old.
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::minutes(minutes));
        return path;
    }
    // Unlike a Claude transcript, which belongs to a project by the directory it lies in, this
    // file goes into one common sessions directory and carries the project path in its content.
    // Its age is not set, so a test that needs an order among several Codex sessions would have to
    // add that.
    void codex_session(const std::string& id, const std::string& first) const {
        write_file(host->base.home() / ".codex" / "sessions" / ("rollout-" + id + ".jsonl"),
                   codex_file(id, project.string(), first));
    }
    // Leaves the view with exactly one pane. The slots are made right after the roots are replaced
    // and before pane_agent is indexed, because the per-pane vectors must have an entry for pane
    // 0. A null folder stands for a pane without a project.
    void show(PaneAgent agent, std::optional<std::string> folder) {
        host->with_view([&](RootView& view, auto&) {
            view.pane_roots = {folder};
            view.ensure_pane_slots();
            view.active_pane = 0;
            view.pane_agent[0] = agent;
            // The stored projects are emptied so that their rows do not mix with the command-line
            // sessions in the window.
            view.projects.clear();
        });
        host->redraw();
    }
    // Reports what is on screen and not merely what is cached: the cache supplies the ids, an id
    // without an element in the window is dropped, and the rest are ordered by their vertical
    // position. Comparing the result with an expected vector thus checks both the presence and the
    // order of the rows.
    std::vector<std::string> listed() {
        std::vector<std::pair<float, std::string>> rows;
        for (const auto& entry : host->view().cli_session_cache.rows) {
            auto found = host->window->find({"cli-session-" + entry.id});
            if (!found.empty()) rows.emplace_back(found.front().bounds.origin.y, entry.id);
        }
        // Pairs compare by the y position first, so the result runs from top to bottom; the id
        // decides only if two rows share the same position.
        std::sort(rows.begin(), rows.end());
        std::vector<std::string> ids;
        for (auto& [y, id] : rows) ids.push_back(id);
        return ids;
    }
};

TEST(SidebarCliSessions, TheSectionFollowsTheActivePanesAgent) {
    struct Case {
        const char* name;
        PaneAgent agent;
        bool with_folder;
        std::string title;  // empty: no section
        std::vector<std::string> ids;
        bool empty_line;
    };
    const std::vector<Case> cases = {
        {"built-in agent", PaneAgent::Builtin, true, "", {}, false},
        {"claude", PaneAgent::Claude, true, "app · Claude sessions", {"c-new", "c-old"}, false},
        {"codex", PaneAgent::Codex, true, "app · Codex sessions", {"x-1"}, false},
        {"codex without a folder", PaneAgent::Codex, false, "Workspace · Codex sessions", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same three files exist in each case, two for Claude and one for Codex. A section
        // that mixed the two agents, or that ignored the pane's folder, would therefore show an id
        // that the case does not expect.
        CliFixture f;
        f.claude_session("c-old", "old question", 30);
        f.claude_session("c-new", "new question", 5);
        f.codex_session("x-1", "codex question");
        f.show(c.agent, c.with_folder ? std::optional(f.project.string()) : std::nullopt);
        const auto titled = f.host->window->find_text_containing(" sessions");
        // The search finds the text anywhere in a string, so it also returns the line for an empty
        // folder, which begins with "No sessions in". Counting only the texts that end with the
        // word leaves the section titles, of which there is one or none.
        EXPECT_EQ(std::count_if(titled.begin(), titled.end(), [](const auto& t) { return t.text.ends_with(" sessions"); }),
                  c.title.empty() ? 0 : 1);
        if (!c.title.empty()) {
            EXPECT_EQ(f.host->window->find_text(c.title).size(), 1u);
        }
        EXPECT_EQ(f.listed(), c.ids);
        EXPECT_EQ(f.host->window->find_text("No sessions in this folder yet — start a conversation.").size(),
                  c.empty_line ? 1u : 0u);
    }
}

TEST(SidebarCliSessions, TheListIsRebuiltOncePerChangeOfTheActiveFolder) {
    CliFixture f;
    f.claude_session("first", "first question", 10);
    f.show(PaneAgent::Claude, f.project.string());
    EXPECT_EQ(f.listed(), std::vector<std::string>{"first"});

    // This file is newer than the first and would stand on top if the list were read again. The
    // frame that follows must still show only the first, since the folder of the active pane has
    // not changed.
    f.claude_session("second", "second question", 1);
    f.host->redraw();
    EXPECT_EQ(f.listed(), std::vector<std::string>{"first"});  // frames only copy the cached list

    const fs::path other = f.host->base.root() / "folders" / "other";
    fs::create_directories(other);
    f.host->with_view([&](RootView& view, auto&) { view.pane_roots[0] = other.string(); });
    f.host->redraw();
    // The cached root shows that a list was really built for the other folder. Only then is the
    // return to the project a second change of folder, which has to bring in the file written in
    // between.
    EXPECT_EQ(f.host->view().cli_session_cache.root, other.string());
    f.host->with_view([&](RootView& view, auto&) { view.pane_roots[0] = f.project.string(); });
    f.host->redraw();
    EXPECT_EQ(f.listed(), (std::vector<std::string>{"second", "first"}));
}

TEST(SidebarCliSessions, PinAndArchiveChangeTheListAndTheSettings) {
    CliFixture f;
    // The ids run from s10 to s40 and the ages from 1 to 31 minutes, so a higher number means an
    // older session. Starting at 10 keeps the ids at two digits, which makes their order as
    // strings the same as their order as numbers when the saved lists are sorted below.
    for (int i = 0; i < 31; ++i) f.claude_session("s" + std::to_string(10 + i), "question " + std::to_string(i), i + 1);
    f.show(PaneAgent::Claude, f.project.string());
    ASSERT_EQ(f.listed().size(), 30u);
    EXPECT_EQ(f.listed().front(), "s10");
    // The oldest session is the 31st: listed only once it is pinned.
    f.host->with_view([](RootView& view, auto&) { view.pinned_cli_sessions.insert("s40"); });
    // The pin was put straight into the view and not made through a button, so nothing has rebuilt
    // the cached list yet. Without this call the next frame would copy the old 30 rows, and s40
    // would still be missing.
    f.host->with_view([](RootView& view, auto&) { vantorel::engine::refresh_cli_session_list(view); });
    f.host->redraw();
    EXPECT_EQ(f.listed().front(), "s40");
    EXPECT_EQ(f.host->window->element({"cli-pin-s40"}).opacity, 1.0f);
    EXPECT_EQ(f.host->window->element({"cli-pin-s40"}).text_color, theme_color(14));

    struct Step {
        const char* name;
        std::string button;
        std::vector<std::string> pinned;
        std::vector<std::string> archived;
        std::string first;
    };
    // The steps build on one another and on the pin of s40 made above. Pinned rows come first,
    // newest first among themselves: s20 is 11 minutes old and s40 is 31, so pinning s20 puts it
    // on top, and a second click on the same button takes the pin away. Archiving s40 leaves it
    // pinned in the settings but takes it off the list, so the unpinned s10 leads, and then s11
    // once s10 is archived.
    const std::vector<Step> steps = {
        {"pin s20", "cli-pin-s20", {"s20", "s40"}, {}, "s20"},
        {"unpin s20", "cli-pin-s20", {"s40"}, {}, "s40"},
        {"archive s40", "cli-arch-s40", {"s40"}, {"s40"}, "s10"},
        {"archive s10", "cli-arch-s10", {"s40"}, {"s10", "s40"}, "s11"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        f.host->window->click({step.button});
        // The settings are read back from the file after each click, so a change that stayed in
        // the view alone would fail here. The sets are sorted before the comparison because the
        // order in which they are saved is not part of what is checked.
        const vantorel_core::Settings saved = vantorel_core::settings_load(f.host->base.settings_file());
        std::vector<std::string> pinned = saved.pinned_cli_sessions, archived = saved.archived_cli_sessions;
        std::sort(pinned.begin(), pinned.end());
        std::sort(archived.begin(), archived.end());
        EXPECT_EQ(pinned, step.pinned);
        EXPECT_EQ(archived, step.archived);
        EXPECT_EQ(f.listed().front(), step.first);
        // The button's click did not open the row.
        EXPECT_FALSE(f.host->view().pane_cli_session[0].has_value());
    }
    // The session is still in the pinned set at this point, so its absence shows that the archive
    // outranks the pin.
    EXPECT_TRUE(f.host->window->find({"cli-session-s40"}).empty());
}

TEST(SidebarCliSessions, TheMarkerShowsARunningOrUnreadSession) {
    struct Case {
        const char* name;
        bool busy;
        bool unread;
        std::string marker;
    };
    const std::vector<Case> cases = {
        {"idle", false, false, ""},
        {"unread", false, true, "●"},
        {"a busy pane showing it", true, false, "⟳"},
        {"busy wins over unread", true, true, "⟳"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CliFixture f;
        f.claude_session("abc", "a question", 1);
        f.show(PaneAgent::Claude, f.project.string());
        // The marker is driven by a second pane, while pane 0 only supplies the folder and the
        // agent that make the section appear. The slots must be extended after the new root is
        // added, or index 1 would not exist in the per-pane vectors. A pane names its session with
        // the agent in front, as in claude:abc, whereas the unread set holds the bare id.
        f.host->with_view([&](RootView& view, auto&) {
            view.pane_roots.push_back(f.project.string());
            view.ensure_pane_slots();
            view.pane_agent[1] = PaneAgent::Builtin;
            view.pane_cli_session[1] = "claude:abc";
            view.pane_busy[1]->store(c.busy);
            if (c.unread) view.unread_cli_sessions.insert("abc");
        });
        f.host->redraw();
        const std::string text = f.host->window->element({"cli-session-abc"}).text;
        // The row's text is that of its parts in a line: the agent's sign, the title, the pin
        // button, the marker and the archive button. The marker sits between the two buttons, so
        // the idle case has them side by side.
        EXPECT_EQ(text, "✦a question📌" + c.marker + "🗄");
    }
}

TEST(SidebarCliSessions, AClaudePaneRunningATurnMarksItsSession) {
    CliFixture f;
    // The agent takes the turn and holds it open.
    f.agents.write_scenario("claude", {{"sessions", {"abc"}}, {"turns", {{{{"hold", true}}}}}});
    f.claude_session("abc", "a question", 1);
    f.show(PaneAgent::Claude, f.project.string());
    f.host->with_view([&](RootView& view, auto&) {
        view.pane_roots.push_back(f.project.string());
        view.ensure_pane_slots();
        // The session is bound before the switch and the input is sent last, so the turn is
        // already running in a pane that shows abc. The test sets no busy flag itself; the marker
        // must follow from the open turn.
        view.pane_cli_session[1] = "claude:abc";
        vantorel::engine::switch_pane_agent(view, 1, PaneAgent::Claude);
        view.send_cli_input(1, "go on", {});
    });
    // Checked first so that a missing marker cannot be confused with a turn that never began or
    // had already ended.
    ASSERT_TRUE(f.host->view().pane_cli[1] && f.host->view().pane_cli[1]->turn_open());
    f.host->redraw();
    EXPECT_EQ(f.host->window->element({"cli-session-abc"}).text, "✦a question📌⟳🗄");
    // Only the pane showing the session counts: the active pane is bound to none.
    EXPECT_FALSE(f.host->window->element({"cli-session-abc"}).background.has_value());
}

// Tells whether some recorded start passed the given id directly after its first --resume flag. A
// flag that stands last is skipped before the next element is read. Each record must hold an argv
// entry, since reading a missing key from a constant JSON object is not allowed.
bool resumed(const vantorel::engine::testing::FakeAgents& agents, const std::string& id) {
    for (const nlohmann::json& start : agents.starts()) {
        const nlohmann::json& argv = start["argv"];
        const auto flag = std::find(argv.begin(), argv.end(), "--resume");
        if (flag != argv.end() && std::next(flag) != argv.end() && *std::next(flag) == id) return true;
    }
    return false;
}

// A row whose transcript reads whole switches the pane to the session and resumes it. One whose transcript
// cannot be read leaves the pane as it was (its conversation, its agent, its session) and says why; the row
// of a file that is gone leaves the list.
TEST(SidebarCliSessions, OpeningASessionShowsItsTranscriptOrSaysWhyItCannot) {
    enum class After { Read, Unreadable, Gone };
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> change;  // done to the file after the list was built
        After after;
        std::string notice;  // a part of the toast
    };
    const std::string rest = claude_assistant("the answer");
    const std::vector<Case> cases = {
        {"a transcript with messages", {}, After::Read, ""},
        {"an empty transcript", [](const fs::path& path) { write_file(path, ""); }, After::Read, ""},
        {"a transcript whose file is gone", [](const fs::path& path) { fs::remove(path); }, After::Gone,
         "its file no longer exists"},
        {"a transcript cut short in the middle of a line",
         [&](const fs::path& path) {
             const std::string whole = claude_user("the question") + rest;
             // Dropping the last 12 bytes cuts into the second line and leaves the first whole,
             // like a file whose final write was interrupted.
             write_file(path, whole.substr(0, whole.size() - 12));
         },
         After::Unreadable, "line 2 of its file is damaged"},
        {"a FIFO in the transcript's place",
         [](const fs::path& path) {
             // The transcript has to go first, because mkfifo fails when the path already exists.
             // Opening a FIFO for reading normally waits for a writer and none comes here, so the
             // reader has to look at the file type and not just open the path.
             fs::remove(path);
             ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
         },
         After::Unreadable, "Not a regular file"},
        {"a transcript of 220 MB",
         [](const fs::path& path) { fs::resize_file(path, std::uintmax_t{220} << 20); }, After::Unreadable,
         "file larger than"},
        {"a transcript with invalid lines",
         [&](const fs::path& path) { write_file(path, claude_user("the question") + "not json\n{\"broken\":\n" + rest); },
         After::Unreadable, "line 2 of its file is damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CliFixture f;
        f.agents.write_scenario("claude", {{"sessions", {"abc"}}});
        const fs::path transcript = f.claude_session("abc", "the question", 1, rest);
        f.show(PaneAgent::Builtin, f.project.string());
        f.host->with_view([](RootView& view, auto&) {
            view.messages = {ChatMessage{ChatRole::User, "kept"}};
            view.unread_cli_sessions.insert("abc");
            view.expanded_texts.insert({0, 0});
            vantorel::engine::switch_pane_agent(view, 0, PaneAgent::Claude);
            // The messages are set again after the switch, whatever the switch did to them, so
            // that the pane holds exactly one known message when the row is clicked. The failing
            // cases compare against precisely this list.
            view.messages = {ChatMessage{ChatRole::User, "kept"}};
        });
        f.host->redraw();
        // The row must be on screen while the file is still good. The change comes afterwards, so
        // the click meets a row whose file no longer matches the list.
        ASSERT_EQ(f.listed(), std::vector<std::string>{"abc"});
        if (c.change) c.change(transcript);
        // The switch started the pane's own agent; its start record is written by the child, so it is
        // waited for before the count that the click must leave as it is.
        ASSERT_TRUE(vantorel::engine::testing::eventually([&] { return f.agents.starts().size() == 1; }));
        const std::size_t starts = f.agents.starts().size();
        f.host->window->click({"cli-session-abc"});
        f.host->redraw();
        const RootView& view = f.host->view();
        // Holds for all outcomes, so clicking a row clears its unread mark even if the transcript
        // cannot be shown.
        EXPECT_FALSE(view.unread_cli_sessions.contains("abc"));
        EXPECT_EQ(view.pane_agent[0], PaneAgent::Claude);
        if (c.after == After::Read) {
            ASSERT_FALSE(view.messages.empty());
            // With an untouched file the first message is the user's question. After a change only
            // the empty transcript gets here; its first message is the agent's own start line,
            // whose wording is not fixed, so the text is compared with itself and only the role is
            // really checked.
            EXPECT_EQ(view.messages.front(),
                      c.change ? (ChatMessage{ChatRole::Assistant, view.messages.front().text})
                               : (ChatMessage{ChatRole::User, "the question"}));
            if (c.change) {
                EXPECT_EQ(view.messages.size(), 1u) << "only the agent's start line: " << view.messages.front().text;
            }
            EXPECT_EQ(view.pane_cli_session[0], std::optional<std::string>("claude:abc"));
            ASSERT_TRUE(view.pane_cli[0]);
            EXPECT_EQ(view.pane_cli[0]->resume_id(), "abc");
            EXPECT_TRUE(vantorel::engine::testing::eventually([&] { return resumed(f.agents, "abc"); }));
            EXPECT_EQ(f.host->window->element({"cli-session-abc"}).background, theme_color(4));
            continue;
        }
        EXPECT_EQ(view.messages, (std::vector<ChatMessage>{{ChatRole::User, "kept"}})) << "the pane is as it was";
        EXPECT_EQ(view.pane_cli_session[0], std::nullopt);
        EXPECT_EQ(f.agents.starts().size(), starts) << "no agent started for the session";
        EXPECT_FALSE(resumed(f.agents, "abc"));
        EXPECT_NE(view.toast.find(c.notice), std::string::npos) << view.toast;
        EXPECT_NE(view.toast.find("the question"), std::string::npos) << "the notice names the row: " << view.toast;
        if (c.after == After::Gone) {
            // Each try draws a frame, since the row need not be gone in the very first frame after
            // the click.
            EXPECT_TRUE(vantorel::engine::testing::eventually([&] {
                f.host->redraw();
                return f.listed().empty();
            })) << "the row of the file that is gone leaves the list";
        } else {
            EXPECT_EQ(f.listed(), std::vector<std::string>{"abc"}) << "the row stays";
        }
    }
}

// The session files are read on a thread of the window services, never on the UI thread (a file there may be
// a FIFO or a device): the list, a row's transcript and a restored pane's transcript each reach the window
// only once that thread is done. A transcript that arrives after the pane went on with its conversation
// leaves the conversation as it is.
TEST(SidebarCliSessions, TheSessionFilesAreReadOffTheUiThread) {
    CliFixture f;
    f.agents.write_scenario("claude", {{"sessions", {"abc"}}});
    f.claude_session("abc", "the question", 1, claude_assistant("the answer"));
    auto held = std::make_shared<std::vector<std::function<void()>>>();
    // Thread bodies are collected and not run, which lets the test look at the window while a read
    // is still pending. The callback holds the vector through a shared pointer of its own, because
    // the host was made earlier and outlives the local one.
    f.host->base.services().start_thread = [held](std::function<void()> body) { held->push_back(std::move(body)); };
    f.host->base.install();
    const auto run_held_bodies = [&] {
        // The bodies are moved out before they run. One that asks for another thread then adds to
        // the emptied list and not to the vector being walked, and the new body waits for the next
        // call. The join makes their work complete when this returns.
        std::vector<std::function<void()>> bodies = std::move(*held);
        held->clear();
        std::thread worker([&bodies] {
            for (auto& body : bodies) body();
        });
        worker.join();
    };
    const auto run_held = [&] {
        run_held_bodies();
        f.host->redraw();
    };
    const auto first_text = [&] { return f.host->view().messages.at(0).text; };

    f.show(PaneAgent::Claude, f.project.string());
    EXPECT_TRUE(f.listed().empty());
    ASSERT_EQ(held->size(), 1u);
    f.host->redraw();
    EXPECT_EQ(held->size(), 1u) << "a frame drawn while the list is read starts no second read";
    run_held();
    EXPECT_EQ(f.listed(), std::vector<std::string>{"abc"});

    // The order of the two rounds matters. The first moves the pane to the session, so in the
    // second it is already bound to claude:abc and can no longer be expected to have none. There
    // the test is whether the late transcript leaves the two messages alone.
    for (const bool went_on : {false, true}) {
        SCOPED_TRACE(went_on ? "the pane went on meanwhile" : "the pane waited");
        f.host->with_view([](RootView& view, auto&) { view.messages = {ChatMessage{ChatRole::User, "kept"}}; });
        f.host->window->click({"cli-session-abc"});
        EXPECT_EQ(first_text(), "kept");
        // The pane moves to the session once its transcript has been read.
        if (!went_on) {
            EXPECT_EQ(f.host->view().pane_cli_session[0], std::nullopt);
        }
        if (went_on)
            f.host->with_view([](RootView& view, auto&) { view.messages.push_back({ChatRole::User, "sent meanwhile"}); });
        run_held();
        EXPECT_EQ(first_text(), went_on ? "kept" : "the question");
        EXPECT_EQ(f.host->view().pane_cli_session[0], std::optional<std::string>("claude:abc"));
        if (!went_on) {
            // Saved as the pane moved to it: a start after a kill reopens this session, not the one before.
            const vantorel_core::Settings saved = vantorel_core::settings_load(f.host->view().settings_path);
            ASSERT_FALSE(saved.pane_cli_session.empty());
            EXPECT_EQ(saved.pane_cli_session[0], std::optional<std::string>("claude:abc"));
            ASSERT_FALSE(saved.pane_mode.empty());
            EXPECT_EQ(saved.pane_mode[0], "claude");
        }
    }

    // A restored pane's transcript, which the window's update step takes in.
    f.host->with_view([](RootView& view, auto&) {
        view.messages = {ChatMessage{ChatRole::User, "stored"}};
        // The pane is still bound to claude:abc from the loop above, which is the transcript to be
        // filled in. The stored message stays until the held read has run and the events were
        // pumped.
        vantorel::engine::refill_cli_panes(view, {"claude"});
    });
    EXPECT_EQ(first_text(), "stored");
    // Runs the read without drawing a frame, so the next line's update step is what brings the
    // transcript into the view.
    run_held_bodies();
    f.host->with_view([](RootView& view, auto& cx) { vantorel::shell::pump_events(view, cx); });
    EXPECT_EQ(first_text(), "the question");
}

TEST(SidebarCliSessionsPicture, ClaudeSectionWithPinnedRunningAndUnreadRows) {
    vantorel::testing::ThemeGuard theme;
    CliFixture f({280, 260});
    f.claude_session("pinned", "Refactor the settings loader", 30);
    f.claude_session("running", "Why does the build fail on CI?", 20);
    f.claude_session("unread", "Write tests for the diff pairing", 10);
    f.claude_session("plain", "Explain the session store", 40);
    f.host->with_view([&](RootView& view, auto&) {
        // The pins are set before show because they take part in building the list, not only in
        // drawing it. With pinned rows first and the rest newest first, the picture has the order
        // pinned, unread, running, plain, with ages of 30, 10, 20 and 40 minutes.
        view.pinned_cli_sessions = {"pinned"};
        view.unread_cli_sessions = {"unread"};
    });
    f.show(PaneAgent::Claude, f.project.string());
    f.host->with_view([&](RootView& view, auto&) {
        view.pane_roots.push_back(f.project.string());
        view.ensure_pane_slots();
        view.pane_agent[1] = PaneAgent::Builtin;
        view.pane_cli_session[1] = "claude:running";
        view.pane_busy[1]->store(true);
        // The running mark comes from the second pane's busy flag, though the layout is set to a
        // single pane.
        view.split_layout = vantorel_core::SplitLayout::Single;
    });
    f.host->redraw();
    EXPECT_TRUE(testing_support::matches_reference_picture(
        f.host->window->pixels(), fs::path(VANTOREL_TEST_FIXTURES) / "sidebar_cli_sessions.png",
        fs::path(VANTOREL_BINARY_DIR) / "sidebar_cli_sessions.actual.png"));
}

}  // namespace
