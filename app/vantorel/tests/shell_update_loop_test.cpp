// One update step of a main window (`pump_events`), driven by the window's own loop task: each 50 ms of the
// fake clock runs one step. Built-in workers are played by the test (busy flags, output buffers, captured
// jobs); the phone, the local clock, feature tracking and the dashboard job are fakes.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "vantorel_core/text/i18n.hpp"
#include "agent/bridge/cli_session.hpp"
#include "agent/tools/approval.hpp"
#include "agent/turn/jobs.hpp"
#include "agent/turn/turn_services.hpp"
#include "dashboard/snapshot.hpp"
#include "engine/pane_agent_switch.hpp"
#include "engine/prompt_submit.hpp"
#include "engine_test_support.hpp"
#include "file_tree/file_tree.hpp"
#include "handlers/frame_handlers.hpp"
#include "handlers/planner_item_handlers.hpp"
#include "log_lines.hpp"
#include "planner_test_support.hpp"
#include "platform/p2p/identity.hpp"
#include "relay_node/pairing_gate.hpp"
#include "testing/child.hpp"
#include "testing/planner_agents.hpp"
#include "platform/ui/window.hpp"
#include "shell/update_steps.hpp"
#include "terminal/session.hpp"
#include "vantorel_core/planner/workspace_store.hpp"
#include "vantorel_core/planner/workspace_write.hpp"
#include "vantorel_core/state/editor_doc.hpp"
#include "vantorel_core/store/session_store.hpp"
#include "widgets/caret.hpp"

namespace {

using namespace std::chrono_literals;
using vantorel::engine::testing::eventually;
using vantorel::engine::testing::view_of;
using vantorel::handlers::LocalTime;
using vantorel::shell::PaneAgent;
using vantorel::shell::RootView;
using vantorel_core::ChatMessage;
using vantorel_core::ChatRole;
using vantorel_core::WorkspaceStore;

// What the fakes saw, shared with the service hooks.
struct Fakes {
    std::vector<agent::WorkerJob> jobs;
    std::deque<std::vector<std::pair<std::string, std::string>>> sends;  // one batch per take
    std::vector<std::optional<std::string>> send_answers;                // what the phone was told, per send
    std::function<bool(const std::string&)> pair_code_live;             // none: every code is live
    std::deque<std::vector<vantorel::shell::RemotePermissionAnswer>> answers;  // one batch per take
    std::vector<std::tuple<std::string, std::string, std::string>> announced;  // session, id, detail
    LocalTime clock{2026, 3, 5, 9, 0};
    std::vector<std::pair<std::string, vantorel_core::Json>> features;
    std::vector<std::filesystem::path> dashboard_jobs;
    bool stored_account = false;
};

struct LoopHost {
    explicit LoopHost(std::function<void(vantorel::testing::RootViewHost&)> before_open = {}) {
        auto f = fakes;
        auto& s = host.services();
        // A captured turn never runs: its worker counts as ended at once, so no later test finds it live.
        s.start_agent_worker = [f](agent::WorkerJob job) {
            agent::lower_live_workers();
            f->jobs.push_back(std::move(job));
        };
        // Hands the window the whole batch, whether it asked for each send or not: a send that can no longer
        // be placed when the window handles it is answered with an error.
        s.take_relay_messages = [f](const std::function<bool(std::string_view)>&) {
            std::vector<vantorel::shell::RemoteSend> batch;
            if (!f->sends.empty()) {
                for (auto& [id, text] : f->sends.front())
                    batch.push_back({id, text, [f](std::optional<std::string> error) { f->send_answers.push_back(error); }});
                f->sends.pop_front();
            }
            return batch;
        };
        s.pair_code_live = [f](const std::string& code) { return !f->pair_code_live || f->pair_code_live(code); };
        // Hands the window the answers of the batch it takes; the others are gone with the batch.
        s.take_relay_permission_answers =
            [f](const std::function<bool(const vantorel::shell::RemotePermissionAnswer&)>& wanted) {
                std::vector<vantorel::shell::RemotePermissionAnswer> batch;
                if (!f->answers.empty()) {
                    for (const vantorel::shell::RemotePermissionAnswer& answer : f->answers.front())
                        if (wanted(answer)) batch.push_back(answer);
                    f->answers.pop_front();
                }
                return batch;
            };
        // The broadcast is only handed to the publish hook below, which never looks inside it.
        auto storage = std::make_shared<std::max_align_t>();
        s.relay_event_bus = [storage] {
            return std::shared_ptr<relay::RelayEventBus>(storage, reinterpret_cast<relay::RelayEventBus*>(storage.get()));
        };
        s.publish_relay_permission = [f](relay::RelayEventBus&, std::string_view session, std::string_view id,
                                         std::string_view detail) {
            f->announced.emplace_back(session, id, detail);
        };
        s.local_time = [f] { return f->clock; };
        s.track_feature = [f](std::string_view feature, const vantorel_core::Json& metadata) {
            f->features.emplace_back(feature, metadata);
        };
        s.start_dashboard_snapshot = [f](vantorel::dashboard::DashboardJob job) {
            f->dashboard_jobs.push_back(job.project_folder);
        };
        s.has_stored_account = [f](const account_client::AccountClient&) { return f->stored_account; };
        host.install();
        if (before_open) before_open(host);
        entity = host.open_first();
        view = &view_of(entity);
        // The window's frame is not drawn here: no warm-up frames are left to count down.
        view->warmup_frames = 0;
        view->input_focused = false;
        view->pane_roots = {host.project().string()};
        view->ensure_pane_slots();
    }

    // Runs `count` update steps.
    void step(int count = 1) {
        for (int i = 0; i < count; ++i) host.backend().advance(host.app(), 50ms, 50ms);
    }
    std::uint64_t notifies() { return host.app().windows().front()->notify_count(); }
    // Steps once; whether that step asked for a redraw.
    bool step_redraws() {
        const std::uint64_t before = notifies();
        step();
        return notifies() != before;
    }
    void two_panes() {
        view->pane_roots = {host.project().string(), host.project().string()};
        view->ensure_pane_slots();
    }
    // The built-in worker of `pane` has finished: its busy flag drops after the loop saw it set.
    void end_turn(std::size_t pane) {
        view->pane_was_busy[pane] = true;
        view->pane_busy[pane]->store(false);
    }
    std::string project_name() const { return host.project().filename().string(); }
    std::string active_relay_id() const { return vantorel_core::session_file_stem(project_name(), view->session_label); }

    std::shared_ptr<Fakes> fakes = std::make_shared<Fakes>();
    vantorel::testing::RootViewHost host;
    platform::ui::Entity<RootView> entity;
    RootView* view = nullptr;
};

// --- The redraw rule -------------------------------------------------------------------------------------

TEST(UpdateLoopRedraw, StateToRedrawsOverThirtySteps) {
    struct Case {
        const char* name;
        std::function<void(RootView&, platform::ui::Instant now)> setup;
        int redraws;  // of 30 steps
    };
    const Case cases[] = {
        {"idle, nothing focused", [](RootView&, platform::ui::Instant) {}, 0},
        {"terminal open", [](RootView& v, platform::ui::Instant) { v.terminal_open = true; }, 30},
        {"warm-up frames left in the workbench", [](RootView& v, platform::ui::Instant) { v.warmup_frames = 2; }, 30},
        {"warm-up frames left in the workspace", [](RootView& v, platform::ui::Instant) { v.warmup_frames = 2; v.show_workbench = false; }, 0},
        {"pairing dialog open", [](RootView& v, platform::ui::Instant) { v.pair_dialog_open = true; }, 30},
        {"sign-in in progress", [](RootView& v, platform::ui::Instant) { v.signin_status->state.running = true; }, 30},
        {"a built-in pane busy", [](RootView& v, platform::ui::Instant) { v.pane_busy[0]->store(true); }, 30},
        {"a release found: once", [](RootView& v, platform::ui::Instant) { v.release_info->store(updater::ReleaseInfo{}); }, 1},
        {"last frame 2 s ago: once", [](RootView& v, platform::ui::Instant now) { v.frame_stamp = now - 2s; }, 1},
        {"a toast of 5", [](RootView& v, platform::ui::Instant) { v.toast_frames = 5; }, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopHost h;
        c.setup(*h.view, h.host.app().clock().now());
        const std::uint64_t before = h.notifies();
        h.step(30);
        EXPECT_EQ(h.notifies() - before, static_cast<std::uint64_t>(c.redraws));
    }
}

// The caret's blink asks for no redraw: each step moves the blink cell on with the tick, whatever has the
// keys, and the carets that show read it as they paint (the text input's tests show the repaint).
TEST(UpdateLoopRedraw, TheCaretBlinksWithoutARedraw) {
    struct Case {
        const char* name;
        std::function<void(RootView&)> focus;
    };
    const Case cases[] = {
        {"composer", [](RootView& v) { v.input_focused = true; }},
        {"editor",
         [](RootView& v) {
             v.open_file = vantorel_core::EditorDoc::open("a.txt", "/tmp/a.txt", "text", vantorel_core::DocAccess::Editable);
             v.editor_focused = true;
         }},
        {"nothing has the keys", [](RootView&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopHost h;
        c.focus(*h.view);
        int blinks = 0;
        for (int i = 0; i < 20; ++i) {
            const vantorel::shell::CaretBlink before = h.view->caret_blink.get();
            EXPECT_FALSE(h.step_redraws()) << "step " << i;
            EXPECT_EQ(h.view->caret_blink.get(), vantorel::dialogs::caret_blink_at(h.view->tick)) << "step " << i;
            if (h.view->caret_blink.get() != before) ++blinks;
        }
        EXPECT_EQ(blinks, 3) << "20 steps of 50 ms hold three changes of a 300 ms blink";
    }
}

// The slots that workers write are read by their write counts: a step with nothing new takes none of their
// locks, and the step after a write takes the value and shows it.
TEST(UpdateLoopSlots, AnIdleStepTakesNoSlotLockAndTheNextStepTakesAWrite) {
    struct Case {
        const char* name;
        std::function<const vantorel::shell::SlotMutex&(RootView&)> lock;
        std::function<void(RootView&)> write;
    };
    const Case cases[] = {
        {"the health sample", [](RootView& v) -> const vantorel::shell::SlotMutex& { return v.health->mutex; },
         [](RootView& v) { v.health->store(vantorel::account::HealthStatus{412, 7.0f, 1, true, true, true}); }},
        {"a release found", [](RootView& v) -> const vantorel::shell::SlotMutex& { return v.release_info->mutex; },
         [](RootView& v) { v.release_info->store(updater::ReleaseInfo{}); }},
        {"the command-line sessions' list",
         [](RootView& v) -> const vantorel::shell::SlotMutex& { return v.cli_session_reads->mutex; },
         [](RootView& v) {
             const std::uint64_t job = v.cli_list_job;
             v.cli_session_reads->modify([&](vantorel::shell::CliSessionReads& reads) {
                 reads.list.emplace(job, vantorel_core::CliSessionCache{});
             });
         }},
        {"a review diff", [](RootView& v) -> const vantorel::shell::SlotMutex& { return v.review_diff_reads->mutex; },
         [](RootView& v) { v.review_diff_reads->store(vantorel::shell::ReviewDiffRead{v.review_diff_job, {}}); }},
        {"an MCP server listing", [](RootView& v) -> const vantorel::shell::SlotMutex& { return v.mcp_listings->mutex; },
         [](RootView& v) {
             v.mcp_listings->modify([](auto& listings) { listings.emplace_back(0, "servers: none"); });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopHost h;
        h.step(3);  // a new window's first looks
        const std::uint64_t taken = c.lock(*h.view).times_taken();
        for (int i = 0; i < 20; ++i) EXPECT_FALSE(h.step_redraws()) << "step " << i;
        EXPECT_EQ(c.lock(*h.view).times_taken(), taken) << "an idle step took the lock";
        c.write(*h.view);
        EXPECT_TRUE(h.step_redraws()) << "the step after the write shows it";
        EXPECT_GT(c.lock(*h.view).times_taken(), taken + 1) << "the write's lock and the step's";
    }
}

TEST(UpdateLoopRedraw, ToastRedrawsUntilTheStepThatRemovesIt) {
    LoopHost h;
    h.view->toast = "복사됨";
    h.view->toast_frames = 40;
    for (int i = 1; i <= 40; ++i) ASSERT_TRUE(h.step_redraws()) << "step " << i;
    EXPECT_EQ(h.view->toast_frames, 0u);
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(h.step_redraws());
}

TEST(UpdateLoopRedraw, BusyEndAndRecentFrameStamp) {
    LoopHost h;
    h.view->pane_busy[0]->store(true);
    EXPECT_TRUE(h.step_redraws());
    h.view->pane_busy[0]->store(false);
    EXPECT_TRUE(h.step_redraws()) << "the step that sees the busy state change redraws";
    EXPECT_FALSE(h.step_redraws());

    h.view->frame_stamp = h.host.app().clock().now();
    for (int i = 0; i < 29; ++i) EXPECT_FALSE(h.step_redraws());
    EXPECT_TRUE(h.step_redraws()) << "a frame 1.5 s old asks for one more";
    EXPECT_FALSE(h.view->frame_stamp);
}

// An open terminal panel asks for a frame while its screen differs from what the panel drew, and only then.
// The shell here is `true`: it ends at once, so nothing but the test changes the screen afterwards.
TEST(UpdateLoopRedraw, AnOpenTerminalRedrawsOnlyWhenItsScreenChanged) {
    LoopHost h;
    auto session = terminal::spawn_session("/bin/true", std::nullopt, 14, 80);
    ASSERT_TRUE(session.ok()) << session.error().message;
    h.view->terminal.emplace(std::move(session).value());
    h.view->terminal_open = true;
    ASSERT_TRUE(eventually([&] { return h.view->terminal->output_ended(); }));
    // What the panel records when it draws the screen as it stands.
    auto panel_draws = [&] { h.view->terminal_rows_changes = h.view->terminal->screen_changes(); };
    EXPECT_TRUE(h.step_redraws()) << "the panel has not drawn this screen yet";
    panel_draws();
    const std::uint64_t drawn = h.notifies();
    h.step(30);
    EXPECT_EQ(h.notifies(), drawn) << "an unchanged screen asks for nothing";
    h.view->terminal->scroll_by(1);
    EXPECT_TRUE(h.step_redraws()) << "the screen changed";
    EXPECT_TRUE(h.step_redraws()) << "until the panel has drawn it";
    panel_draws();
    EXPECT_FALSE(h.step_redraws());
}

// A command typed into the terminal that ends gives the project a new look: the step asks the terminal
// whether a command runs when its screen changed (or a second after), and the file the command made shows
// in the tree once the shell's prompt is back.
TEST(UpdateLoopTerminal, ACommandThatEndsRefreshesTheProject) {
    LoopHost h;
    h.view->project_root = h.host.project().string();
    auto session = terminal::spawn_session("/bin/sh", h.host.project().string(), 14, 80);
    ASSERT_TRUE(session.ok()) << session.error().message;
    h.view->terminal.emplace(std::move(session).value());
    ASSERT_TRUE(eventually([&] { return h.view->terminal->screen_changes() > 0; })) << "the shell's prompt";
    h.step(2);
    auto shown = [&] { return !file_tree::fuzzy_search_files(h.view->file_tree, "made-by-a-command", 10).empty(); };
    ASSERT_FALSE(shown());
    // The command runs until the test ends its input, so a step sees it running before it ends. It is one
    // job: between the jobs of a list the shell holds the terminal, so a step could see the command ended
    // there, before the file is made.
    h.view->terminal->write_input("sh -c 'cat >/dev/null; touch made-by-a-command'\n");
    ASSERT_TRUE(eventually([&] {
        h.step();
        return h.view->terminal_command_running;
    })) << "a step saw the command run";
    h.view->terminal->write_input("\x04");
    EXPECT_TRUE(eventually([&] {
        h.step();
        return shown();
    })) << "the step after the command's end scanned the project";
}

// Every line sent to the terminal refreshes Review once the shell holds the terminal again, whether or not
// a look saw its command run: the shell's own commands (a redirection, a list of them) never give the
// terminal away, and a short git ends between two looks. The real shell runs on a pseudo-terminal in the
// project, a repository whose "f" is changed; each case's list is what Review must show after its line.
TEST(UpdateLoopTerminal, EachLineRefreshesReviewOnceTheShellHoldsTheTerminalAgain) {
    LoopHost h;
    testing_support::ScopedEnv no_system_config{"GIT_CONFIG_NOSYSTEM", "1"};
    testing_support::write_file(h.host.home() / ".gitconfig",
                                "[user]\n\tname = t\n\temail = t@t\n[commit]\n\tgpgsign = false\n");
    h.host.make_git_change("f");
    h.view->project_root = h.host.project().string();
    h.view->refresh_project();
    ASSERT_EQ(h.view->review_files, (std::vector<vantorel_core::NumstatEntry>{{"f", 1, 0}}));
    auto session = terminal::spawn_session("/bin/sh", h.host.project().string(), 14, 80);
    ASSERT_TRUE(session.ok()) << session.error().message;
    h.view->terminal.emplace(std::move(session).value());
    ASSERT_TRUE(eventually([&] { return h.view->terminal->screen_changes() > 0; })) << "the shell's prompt";
    h.step(2);

    struct Case {
        const char* line;
        std::vector<vantorel_core::NumstatEntry> listed;
    };
    const Case cases[] = {
        {"git checkout -- f", {}},
        {"echo x > f", {{"f", 1, 1}}},
        {"true; echo y >> f", {{"f", 2, 1}}},
        {"git stash -q", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        h.view->terminal->write_input(std::string(c.line) + "\n");
        // The steps keep the window's pace, 50 ms apart, as its loop does.
        EXPECT_TRUE(eventually([&] {
            h.step();
            std::this_thread::sleep_for(45ms);
            return h.view->review_files == c.listed;
        })) << "Review lists " << h.view->review_files.size() << " files";
    }
}

// --- Turn ends ------------------------------------------------------------------------------------------

TEST(UpdateLoopTurnEnd, TitleAndSuggestionsOnlyInTheTurnsSession) {
    struct Case {
        const char* name;
        const char* session_now;
        const char* expected_label;
        std::vector<std::string> expected_suggestions;
        const char* expected_text;
    };
    const Case cases[] = {
        {"same session", "새 세션 1", "fix the build", {"run the tests"}, "done."},
        {"user switched session", "other", "other", {}, "done.⟦suggest⟧run the tests⟦/suggest⟧"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopHost h;
        h.view->projects = {{h.project_name(), {"새 세션 1", "other"}, true}};
        h.view->session_label = c.session_now;
        h.view->suggestions = {"old"};
        h.view->pane_turn_origin[0] = vantorel::shell::TurnOrigin{h.project_name(), "새 세션 1"};
        h.view->messages = {{ChatRole::User, "fix the build"}, {ChatRole::Assistant, ""}};
        {
            std::lock_guard lock(h.view->pane_output[0]->mutex);
            h.view->pane_output[0]->text = "done.⟦suggest⟧run the tests⟦/suggest⟧";
        }
        h.end_turn(0);
        h.step();
        EXPECT_EQ(h.view->session_label, c.expected_label);
        EXPECT_EQ(h.view->suggestions, c.expected_suggestions);
        EXPECT_EQ(h.view->messages.back().text, c.expected_text) << "the final output is copied first";
        EXPECT_FALSE(h.view->pane_turn_origin[0]);
    }
}

TEST(UpdateLoopTurnEnd, BackgroundPaneSendsItsQueuedMessageThere) {
    LoopHost h;
    h.two_panes();
    h.view->input = "typing here";
    h.view->messages = {{ChatRole::User, "visible"}};
    h.view->pane_messages[1] = {{ChatRole::User, "first"}, {ChatRole::Assistant, "reply"}};
    h.view->pane_drafts[1] = "pane one draft";
    h.view->queued_text[1] = "next question";
    h.end_turn(1);
    h.step();

    ASSERT_EQ(h.fakes->jobs.size(), 1u);
    EXPECT_EQ(h.fakes->jobs[0].pane_index, 1u);
    EXPECT_EQ(h.view->active_pane, 0u);
    EXPECT_EQ(h.view->input, "typing here");
    EXPECT_EQ(h.view->messages, (std::vector<ChatMessage>{{ChatRole::User, "visible"}}));
    ASSERT_GE(h.view->pane_messages[1].size(), 4u);
    EXPECT_EQ(h.view->pane_messages[1][2], (ChatMessage{ChatRole::User, "next question"}));
    EXPECT_EQ(h.view->pane_drafts[1], "pane one draft");
    EXPECT_FALSE(h.view->queued_text[1]);
    EXPECT_TRUE(h.view->pane_busy[1]->load());
}

// A message queued behind a running built-in turn keeps the file chips it was sent with: they go out with it
// when the turn ends, while chips added to the draft afterwards stay with the draft. A plain Stop gives the
// message and its chips back to the draft; "send now" sends them, with what was typed, once the stop is done.
TEST(UpdateLoopTurnEnd, AQueuedMessageKeepsItsFilesThroughTheTurnEndAndTheStop) {
    enum class After { TurnEnds, Stop, SendNow };
    struct Case {
        const char* name;
        After after;
        std::optional<ChatMessage> sent;         // what the turn's end sends, if anything
        std::vector<std::string> sent_files;     // the files that go with it
        std::string input;                       // the composer afterwards
        std::vector<std::string> chips;          // the composer's chips afterwards
    };
    const Case cases[] = {
        {"the turn ends", After::TurnEnds, ChatMessage{ChatRole::User, "follow up"}, {"notes.txt"}, "my draft",
         {"later.txt"}},
        {"stop", After::Stop, std::nullopt, {}, "follow up\n\nmy draft", {"notes.txt", "later.txt"}},
        {"send now", After::SendNow, ChatMessage{ChatRole::User, "follow up\nmy draft"}, {"notes.txt", "later.txt"}, "",
         {}},
    };
    for (const Case& c : cases) {
        LoopHost h;
        h.view->messages = {{ChatRole::User, "q"}, {ChatRole::Assistant, "a"}};
        h.view->pane_busy[0]->store(true);
        h.view->pane_was_busy[0] = true;
        h.view->set_input("follow up");
        h.view->mentioned_files = {"notes.txt"};
        vantorel::engine::submit_prompt(*h.view);
        ASSERT_EQ(h.view->queued_text[0], std::optional<std::string>("follow up")) << c.name;
        EXPECT_TRUE(h.view->mentioned_files.empty()) << c.name << ": the chips went with the queued message";
        h.view->set_input("my draft");
        h.view->mentioned_files = {"later.txt"};

        if (c.after == After::Stop) h.view->stop_turn();
        if (c.after == After::SendNow) h.view->send_now();
        h.end_turn(0);
        h.step();

        if (c.sent) {
            ASSERT_EQ(h.fakes->jobs.size(), 1u) << c.name;
            EXPECT_EQ(h.fakes->jobs[0].job.attachments, c.sent_files) << c.name;
            ASSERT_GE(h.view->messages.size(), 3u) << c.name;
            EXPECT_EQ(h.view->messages[2], *c.sent) << c.name;
        } else {
            EXPECT_TRUE(h.fakes->jobs.empty()) << c.name << ": nothing goes out after a plain stop";
        }
        EXPECT_EQ(h.view->input, c.input) << c.name;
        EXPECT_EQ(h.view->mentioned_files, c.chips) << c.name;
        EXPECT_FALSE(h.view->queued_text[0]) << c.name;
    }
}

// A long turn is saved at once, then every 30 s while it streams, and once more at its end; the same for a
// turn in the shown pane and for one in a pane not shown, each stored in its own pane's session.
TEST(UpdateLoopTurnEnd, LongTurnSavesEveryThirtySecondsAndAtItsEnd) {
    for (const std::size_t turn_pane : {0u, 1u}) {
        SCOPED_TRACE("turn in pane " + std::to_string(turn_pane));
        LoopHost h;
        h.two_panes();
        h.view->switch_pane(turn_pane);
        h.view->session_label = "long turn";
        h.view->messages = {{ChatRole::User, "q"}, {ChatRole::Assistant, ""}};
        h.view->switch_pane(0);
        // As a send starts it: the worker's flag is up and the loop counts the pane as running.
        h.view->pane_busy[turn_pane]->store(true);
        h.view->pane_was_busy[turn_pane] = true;
        auto stored_text = [&] {
            const std::vector<ChatMessage> stored = vantorel_core::load_session_messages(h.project_name(), "long turn");
            return stored.empty() ? std::string() : stored.back().text;
        };
        std::vector<platform::ui::Instant> saves;
        std::string last_saved_text;
        std::optional<platform::ui::Instant> last;
        for (int i = 0; i < 1400; ++i) {  // 70 s
            const std::string text = "part " + std::to_string(i);
            {
                std::lock_guard lock(h.view->pane_output[turn_pane]->mutex);
                h.view->pane_output[turn_pane]->text = text;
            }
            h.step();
            if (h.view->turn_autosave_at != last) {
                last = h.view->turn_autosave_at;
                saves.push_back(*last);
                last_saved_text = text;
            }
        }
        ASSERT_EQ(saves.size(), 3u);
        for (std::size_t i = 1; i < saves.size(); ++i) {
            EXPECT_GE(saves[i] - saves[i - 1], 30s);
            EXPECT_LE(saves[i] - saves[i - 1], 31s);
        }
        ASSERT_TRUE(vantorel::shell::wait_for_pending_saves(std::chrono::seconds(20)));
        // Stored as a start after a kill would find it: the answer so far, closed by the interrupted note.
        const std::string interrupted =
            "\n" + std::string(vantorel_core::i18n_lookup(h.view->language, "turn.interrupted")) + "\n";
        EXPECT_EQ(stored_text(), last_saved_text + interrupted) << "the save copies the output buffer first";

        {
            std::lock_guard lock(h.view->pane_output[turn_pane]->mutex);
            h.view->pane_output[turn_pane]->text = "the end";
        }
        h.view->pane_busy[turn_pane]->store(false);
        h.step(2);
        EXPECT_FALSE(h.view->turn_autosave_at) << "the next turn is saved at once again";
        ASSERT_TRUE(vantorel::shell::wait_for_pending_saves(std::chrono::seconds(20)));
        EXPECT_EQ(stored_text(), "the end");
    }
}

// A turn running in a pane not shown is stored in that pane's own session while it runs, not only once it
// ends; the shown pane's session keeps its own conversation.
TEST(UpdateLoopTurnEnd, ATurnInAPaneNotShownIsStoredInItsOwnSessionWhileItRuns) {
    LoopHost h;
    h.two_panes();
    h.view->session_label = "session zero";
    h.view->messages = {{ChatRole::User, "zero"}};
    h.view->switch_pane(1);
    h.view->session_label = "session one";
    h.view->messages = {{ChatRole::User, "one"}, {ChatRole::Assistant, ""}};
    h.view->switch_pane(0);
    h.view->pane_busy[1]->store(true);
    h.view->pane_was_busy[1] = true;
    {
        std::lock_guard lock(h.view->pane_output[1]->mutex);
        h.view->pane_output[1]->text = "streamed so far";
    }
    h.step();
    ASSERT_TRUE(vantorel::shell::wait_for_pending_saves(std::chrono::seconds(20)));
    const std::string interrupted =
        "\n" + std::string(vantorel_core::i18n_lookup(h.view->language, "turn.interrupted")) + "\n";
    EXPECT_EQ(vantorel_core::load_session_messages(h.project_name(), "session one"),
              (std::vector<ChatMessage>{{ChatRole::User, "one"}, {ChatRole::Assistant, "streamed so far" + interrupted}}));
    EXPECT_EQ(vantorel_core::load_session_messages(h.project_name(), "session zero"),
              (std::vector<ChatMessage>{{ChatRole::User, "zero"}}));
}

// The first answer titles a new session: the index then holds the session once, under its title, with the
// whole conversation, and the copy stored under the old label when the message was sent is gone.
TEST(UpdateLoopTurnEnd, ATitledSessionLeavesNoCopyUnderItsOldLabel) {
    LoopHost h;
    h.view->new_session();
    const std::string first_label = h.view->session_label;
    h.view->set_input("hello one");
    vantorel::engine::submit_prompt(*h.view);
    ASSERT_TRUE(vantorel::shell::wait_for_pending_saves(std::chrono::seconds(20)));
    ASSERT_EQ(vantorel_core::load_session_messages(h.project_name(), first_label).size(), 2u)
        << "the send stored the conversation under the new session's label";
    {
        std::lock_guard lock(h.view->pane_output[0]->mutex);
        h.view->pane_output[0]->text = "the answer";
    }
    h.view->pane_busy[0]->store(false);
    h.step();
    ASSERT_EQ(h.view->session_label, "hello one");
    ASSERT_TRUE(vantorel::shell::wait_for_pending_saves(std::chrono::seconds(20)));
    std::vector<vantorel_core::SessionMeta> entries;
    for (const vantorel_core::SessionMeta& meta : vantorel_core::load_session_index())
        if (meta.project == h.project_name()) entries.push_back(meta);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].label, "hello one");
    EXPECT_EQ(entries[0].msg_count, 2u);
    EXPECT_EQ(vantorel_core::load_session_messages(h.project_name(), "hello one"),
              (std::vector<ChatMessage>{{ChatRole::User, "hello one"}, {ChatRole::Assistant, "the answer"}}));
    EXPECT_TRUE(vantorel_core::load_session_messages(h.project_name(), first_label).empty());
}

// --- Output buffers and sign-in --------------------------------------------------------------------------

// A running turn's buffer is newer than its pane's messages and reaches that pane's last assistant message,
// shown pane or not; a pane whose turn has finished keeps its messages, whatever its old buffer holds.
TEST(UpdateLoopOutput, ARunningTurnsBufferGoesToItsOwnPanesLastAssistantMessage) {
    enum class Turn { Running, JustEnded, Finished };
    struct Case {
        const char* name;
        std::size_t pane;  // pane 0 is the shown one
        Turn turn;
        std::vector<ChatMessage> before;
        std::vector<ChatMessage> after;  // empty: the pane's last message is the whole buffer
    };
    const std::string streamed = std::string(40000, 'x') + "tail";
    const Case cases[] = {
        {"shown pane, running", 0, Turn::Running, {{ChatRole::User, "q"}, {ChatRole::Assistant, ""}}, {}},
        {"other pane, running", 1, Turn::Running, {{ChatRole::User, "q"}, {ChatRole::Assistant, ""}}, {}},
        {"other pane, ended since the last step", 1, Turn::JustEnded,
         {{ChatRole::User, "q"}, {ChatRole::Assistant, "x"}}, {}},
        {"running, last message the user's", 1, Turn::Running, {{ChatRole::User, "only a question"}},
         {{ChatRole::User, "only a question"}}},
        {"shown pane, finished", 0, Turn::Finished,
         {{ChatRole::User, "q"}, {ChatRole::Assistant, "the answer"}, {ChatRole::Assistant, "✓ Approved"}},
         {{ChatRole::User, "q"}, {ChatRole::Assistant, "the answer"}, {ChatRole::Assistant, "✓ Approved"}}},
        {"other pane, finished", 1, Turn::Finished, {{ChatRole::User, "q"}, {ChatRole::Assistant, "the answer"}},
         {{ChatRole::User, "q"}, {ChatRole::Assistant, "the answer"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopHost h;
        h.two_panes();
        std::vector<ChatMessage>& shown_or_other = c.pane == 0 ? h.view->messages : h.view->pane_messages[1];
        shown_or_other = c.before;
        {
            std::lock_guard lock(h.view->pane_output[c.pane]->mutex);
            h.view->pane_output[c.pane]->text = streamed;
        }
        h.view->pane_busy[c.pane]->store(c.turn == Turn::Running);
        h.view->pane_was_busy[c.pane] = c.turn != Turn::Finished;
        h.step();
        const std::vector<ChatMessage>& messages = c.pane == 0 ? h.view->messages : h.view->pane_messages[1];
        if (!c.after.empty()) {
            EXPECT_EQ(messages, c.after);
            continue;
        }
        ASSERT_EQ(messages.size(), c.before.size());
        EXPECT_EQ(messages.back().text, streamed) << "the answer is kept whole; only the timeline shows it cut";
        std::lock_guard lock(h.view->pane_output[c.pane]->mutex);
        EXPECT_EQ(h.view->pane_output[c.pane]->text, streamed) << "the buffer too";
    }
}

TEST(UpdateLoopSignIn, ApprovedCountsOnlyWithAStoredAccount) {
    LoopHost h;
    h.view->signed_in = false;
    h.view->signin_status->state.status = "approved";
    h.step(3);
    EXPECT_FALSE(h.view->signed_in);
    h.fakes->stored_account = true;
    h.step();
    EXPECT_TRUE(h.view->signed_in);
}

// --- The phone -------------------------------------------------------------------------------------------

TEST(UpdateLoopRemote, PlainSessionIds) {
    struct Case {
        std::string id;
        bool plain;
    };
    const Case cases[] = {{"3f2a-91_bc", true},         {"ABCdef123", true},     {"", false},
                          {"-rf", false},               {"--resume", false},     {"a b", false},
                          {"a;b", false},               {"a/b", false},          {"é", false},
                          {std::string(128, 'a'), true}, {std::string(129, 'a'), false}};
    for (const Case& c : cases)
        EXPECT_EQ(vantorel::shell::update_steps::is_plain_session_id(c.id), c.plain) << '"' << c.id << '"';
}

// A phone's send reaches the conversation it names, in whichever pane shows it, also under the id it had
// before its title changed; the phone hears "ok" only then, and an error for anything else.
TEST(UpdateLoopRemote, SendsReachTheirConversationOrAreRefused) {
    const std::string changed = "session changed — list again";
    struct Case {
        const char* name;
        std::function<std::string(LoopHost&)> prepare;  // sets the window up; gives the id the phone names
        std::string text;
        int pane;  // the pane the text must reach, or -1
        std::optional<std::string> answer;
        const char* warning;  // the log line, or empty
    };
    auto own_id = [](LoopHost& h, const std::string& label) {
        return vantorel_core::session_file_stem(h.project_name(), label);
    };
    const Case cases[] = {
        {"active session", [](LoopHost& h) { return h.active_relay_id(); }, "hello", 0, std::nullopt, ""},
        {"the session of the pane that is not active",
         [&](LoopHost& h) {
             h.two_panes();
             h.view->pane_session_labels[1] = "other work";
             return own_id(h, "other work");
         },
         "hello there", 1, std::nullopt, ""},
        {"a session retitled since the phone listed it",
         [&](LoopHost& h) {
             h.view->session_label = "새 세션 1";
             h.view->messages = {{ChatRole::User, "q"}, {ChatRole::Assistant, "a"}};
             const std::string listed = own_id(h, "새 세션 1");
             h.view->session_label = "Fix the build";
             h.view->note_session_renamed(h.project_name(), "새 세션 1", "Fix the build");
             return listed;
         },
         "and the tests", 0, std::nullopt, ""},
        {"blank text", [](LoopHost& h) { return h.active_relay_id(); }, " \n\t ", -1,
         std::string("empty message — nothing sent"), ""},
        {"a session no window shows", [](LoopHost&) { return std::string("0123abcd"); }, "hello", -1,
         std::string("session not open on the computer — open it there first"),
         "원격 send 세션 불일치 — 드롭(req=0123abcd)"},
        {"bare Claude prefix", [](LoopHost&) { return std::string("claude:"); }, "hello", -1, changed, ""},
        {"bare Codex prefix", [](LoopHost&) { return std::string("codex:"); }, "hello", -1, changed, ""},
        {"option-like Claude id", [](LoopHost&) { return std::string("claude:--dangerously-skip"); }, "hello", -1,
         changed, ""},
        {"Codex id with a space", [](LoopHost&) { return std::string("codex:a b"); }, "hello", -1, changed, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopHost h;
        vantorel::testing::LogLines log;
        h.view->input = "draft";
        h.fakes->sends.push_back({{c.prepare(h), c.text}});
        h.step();
        EXPECT_EQ(h.fakes->send_answers, (std::vector<std::optional<std::string>>{c.answer}));
        EXPECT_EQ(h.fakes->jobs.size(), c.pane >= 0 ? 1u : 0u);
        EXPECT_EQ(h.view->input, "draft");
        EXPECT_EQ(h.view->active_pane, 0u);
        EXPECT_EQ(h.view->pane_agent[0], PaneAgent::Builtin);
        EXPECT_FALSE(h.view->pane_cli[0]);
        const auto warnings = log.containing("원격 send");
        if (std::string(c.warning).empty()) {
            EXPECT_TRUE(warnings.empty());
        } else {
            EXPECT_EQ(warnings, std::vector<std::string>{c.warning});
        }
        if (c.pane >= 0) {
            const std::vector<ChatMessage>& shown = c.pane == 0 ? h.view->messages : h.view->pane_messages[1];
            ASSERT_GE(shown.size(), 2u);
            EXPECT_EQ(shown.at(shown.size() - 2), (ChatMessage{ChatRole::User, c.text}));
        }
    }
}

TEST(UpdateLoopRemote, UnknownClaudeSessionIsResumedInTheActivePane) {
    vantorel::engine::testing::FakeAgents agents;
    agents.write_scenario("claude", {{"sessions", {"sess-77"}}});
    LoopHost h;
    h.view->input = "draft";
    h.fakes->sends.push_back({{"claude:sess-77", "continue please"}});
    h.step();
    EXPECT_EQ(h.view->pane_agent[0], PaneAgent::Claude);
    EXPECT_EQ(h.view->pane_cli_session[0], "claude:sess-77");
    ASSERT_TRUE(h.view->pane_cli[0]);
    EXPECT_EQ(h.view->pane_cli[0]->resume_id(), "sess-77");
    EXPECT_EQ(h.view->input, "draft");
    EXPECT_TRUE(eventually([&] {
        for (const std::string& line : agents.input_lines())
            if (line.find("continue please") != std::string::npos) return true;
        return false;
    }));
}

TEST(UpdateLoopRemote, CodexSessionOfABackgroundPaneIsShownThere) {
    vantorel::engine::testing::FakeAgents agents;
    agents.write_scenario("codex", nlohmann::json::object());
    LoopHost h;
    h.two_panes();
    h.view->pane_cli_session[1] = "codex:t-9";
    vantorel::engine::switch_pane_agent(*h.view, 1, PaneAgent::Codex);
    ASSERT_TRUE(h.view->pane_cli[1]);
    h.view->input = "draft";
    h.view->messages = {{ChatRole::User, "visible"}};
    h.fakes->sends.push_back({{"codex:t-9", "run the linter"}});
    h.step();
    EXPECT_EQ(h.view->active_pane, 0u);
    EXPECT_EQ(h.view->input, "draft");
    EXPECT_EQ(h.view->messages, (std::vector<ChatMessage>{{ChatRole::User, "visible"}}));
    EXPECT_EQ(h.view->pane_agent[0], PaneAgent::Builtin);
    bool shown = false;
    for (const ChatMessage& m : h.view->pane_messages[1]) shown |= m == ChatMessage{ChatRole::User, "run the linter"};
    EXPECT_TRUE(shown);
    EXPECT_TRUE(h.fakes->jobs.empty());
}

TEST(UpdateLoopRemote, PermissionMirrorAnnouncesOnceAndDropsAnswersForReplacedRequests) {
    LoopHost h;
    auto gate = h.view->agent_control;
    auto first = std::async(std::launch::async, [gate, cancel = h.view->pane_cancel[0]] {
        return gate->approve("bash", "make", *cancel);
    });
    ASSERT_TRUE(eventually([&] { return gate->pending().has_value(); }));
    h.step(3);
    EXPECT_EQ(h.view->pending_command, "make");
    using Announcement = std::tuple<std::string, std::string, std::string>;
    EXPECT_EQ(h.fakes->announced, (std::vector<Announcement>{{h.active_relay_id(), "current", "make"}}));

    // A second request takes the first one's place between two steps.
    auto second = std::async(std::launch::async, [gate, cancel = h.view->pane_cancel[0]] {
        return gate->approve("bash", "rm -rf out", *cancel);
    });
    gate->answer(true);
    ASSERT_EQ(first.wait_for(30s), std::future_status::ready);
    ASSERT_TRUE(eventually([&] { return gate->pending() == std::optional<std::string>("rm -rf out"); }));
    h.fakes->answers.push_back({{h.active_relay_id(), "current", true}});
    h.step();
    EXPECT_EQ(h.view->pending_command, "rm -rf out") << "shown in the composer";
    EXPECT_EQ(h.fakes->announced.size(), 1u) << "but not announced";
    EXPECT_EQ(second.wait_for(0s), std::future_status::timeout) << "the phone never saw this request";
    EXPECT_EQ(gate->pending(), std::optional<std::string>("rm -rf out"));

    h.view->answer_permission(false);
    ASSERT_EQ(second.wait_for(30s), std::future_status::ready);
    EXPECT_FALSE(second.get());
}

TEST(UpdateLoopRemote, PhoneAnswersTheAnnouncedRequest) {
    LoopHost h;
    auto gate = h.view->agent_control;
    auto asked = std::async(std::launch::async, [gate, cancel = h.view->pane_cancel[0]] {
        return gate->approve("bash", "cargo test", *cancel);
    });
    ASSERT_TRUE(eventually([&] { return gate->pending().has_value(); }));
    h.step();
    h.fakes->answers.push_back({{h.active_relay_id(), "current", true}, {h.active_relay_id(), "current", false}});
    h.step();
    ASSERT_EQ(asked.wait_for(30s), std::future_status::ready);
    EXPECT_TRUE(asked.get()) << "the first answer counts, the second finds nothing announced";
    EXPECT_FALSE(h.view->pending_command);
    EXPECT_EQ(h.view->messages.back(), (ChatMessage{ChatRole::Assistant, "✓ Approved — running: cargo test"}));
}

TEST(UpdateLoopRemote, PairingCodeMovesOnce) {
    LoopHost h;
    h.view->pair_code_slot->store(vantorel::PairCodeAnswer{"482913"});
    h.step();
    EXPECT_EQ(h.view->pair_code, "") << "only while the dialog is open";
    h.view->pair_dialog_open = true;
    h.step();
    EXPECT_EQ(h.view->pair_code, "482913");
    EXPECT_FALSE(h.view->pair_code_slot->load());
    h.view->pair_code_slot->store(vantorel::PairCodeAnswer{"000111"});
    h.step();
    EXPECT_EQ(h.view->pair_code, "482913");
    EXPECT_EQ(h.view->pair_code_slot->load(), std::optional<vantorel::PairCodeAnswer>(vantorel::PairCodeAnswer{"000111"}));
}

// A code the dialog shows that can pair no phone any more (a phone used it, five wrong codes revoked it, it
// expired) is shown as such, with the offer of a new one; a live code stays. The gate is the real one.
TEST(UpdateLoopRemote, APairingCodeThatCanPairNoMoreIsShownAsSuch) {
    struct Case {
        const char* name;
        std::function<void(vantorel::RelayPeerGate&, std::chrono::steady_clock::time_point&)> after_shown;
        bool live;
    };
    const auto phone = [] { return platform::p2p::node_id_of(platform::p2p::generate_secret_key()); };
    const Case cases[] = {
        {"still live", [](auto&, auto&) {}, true},
        {"a phone used it", [&](vantorel::RelayPeerGate& gate, auto&) { EXPECT_TRUE(gate.admit(phone(), "K7Q2")); },
         false},
        {"five wrong codes revoked it",
         [&](vantorel::RelayPeerGate& gate, auto&) {
             for (int i = 0; i < 5; ++i) EXPECT_FALSE(gate.admit(phone(), "BAD" + std::to_string(i)));
         },
         false},
        {"it expired", [](auto&, std::chrono::steady_clock::time_point& now) { now += vantorel::pair_code_lifetime; },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopHost h;
        auto now = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::hours(100));
        vantorel::RelayPeerGate gate(h.host.root() / "relay_peers.json", [now] { return *now; },
                                     [] { return std::optional<std::string>("user-1"); });
        gate.arm("K7Q2");
        h.fakes->pair_code_live = [&gate](const std::string& code) { return gate.code_live(code); };
        h.view->pair_dialog_open = true;
        h.view->pair_code_slot->store(vantorel::PairCodeAnswer{"K7Q2"});
        h.step();
        ASSERT_EQ(h.view->pair_code, "K7Q2");
        c.after_shown(gate, *now);
        h.step();
        if (c.live) {
            EXPECT_EQ(h.view->pair_code, "K7Q2");
            EXPECT_FALSE(h.view->pair_failure);
        } else {
            EXPECT_EQ(h.view->pair_code, "");
            ASSERT_TRUE(h.view->pair_failure);
            EXPECT_EQ(h.view->pair_failure->failure, vantorel::PairCodeFailure::Spent);
        }
    }
}

// --- The planner file ------------------------------------------------------------------------------------

vantorel_core::TodoItem todo_item(const std::string& text) {
    vantorel_core::TodoItem item;
    item.text = text;
    return item;
}

WorkspaceStore store_with(std::size_t columns, std::size_t events, std::string todo = {}) {
    WorkspaceStore store;
    store.kanban.columns.resize(columns);
    for (std::size_t i = 0; i < events; ++i) store.events.push_back({"2026-03-0" + std::to_string(i + 1), "10:00", "e", {}});
    if (!todo.empty()) store.todos.push_back(todo_item(todo));
    return store;
}

WorkspaceStore stored(const LoopHost& h) {
    return vantorel_core::load_workspace_store(h.view->workspace_path).value_or(WorkspaceStore{});
}

WorkspaceStore in_window(const LoopHost& h) {
    std::lock_guard lock(h.view->workspace->mutex);
    return h.view->workspace->store;
}

void edit_in_window(LoopHost& h, const std::string& todo) {
    std::lock_guard lock(h.view->workspace->mutex);
    h.view->workspace->store.todos.push_back(todo_item(todo));
}

// Steps until the window's planner writer has written everything the window shows and it has taken that
// back (real time passes between the steps for the writer's thread).
::testing::AssertionResult settle(LoopHost& h, RootView* other = nullptr) {
    const bool settled = vantorel::testing::step_until([&] { h.step(); }, [&] {
        return vantorel::testing::planner_settled(*h.view) && (!other || vantorel::testing::planner_settled(*other));
    });
    if (settled) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the planner edits were not written within 20 s";
}

TEST(UpdateLoopWorkspace, OutsideEditIsReloadedWithinASecond) {
    LoopHost h;
    vantorel::testing::LogLines log;
    ASSERT_TRUE(vantorel_core::save_workspace_store(h.view->workspace_path, store_with(4, 2)).ok());
    h.step(21);
    EXPECT_EQ(in_window(h), store_with(4, 2));
    EXPECT_EQ(log.containing("workspace.json 외부 변경 감지"),
              std::vector<std::string>{"workspace.json 외부 변경 감지 — 리로드(칸반 4 칼럼, 이벤트 2)"});
}

// What an agent's server does for one call: under the lock, the file as it is now, changed and written.
void agent_write(const LoopHost& h, const std::function<void(WorkspaceStore&)>& change) {
    vantorel_core::FileLock lock = vantorel_core::acquire_file_lock(vantorel_core::workspace_lock_path(h.view->workspace_path));
    ASSERT_TRUE(vantorel_core::change_workspace_file(h.view->workspace_path, lock, WorkspaceStore{}, change).ok());
}

void add_in_window(RootView& view, vantorel_core::WorkspaceTab tab, const std::string& line) {
    view.workspace_tab = tab;
    view.set_input(line);
    view.add_workspace_item();
}

// Every card title on the board, and whether any id is on two cards or not below `next_id`.
struct BoardCheck {
    std::vector<std::string> titles;
    bool ids_unique = true;
};
BoardCheck check_board(const WorkspaceStore& store) {
    BoardCheck out;
    std::set<std::uint64_t> ids;
    for (const auto& column : store.kanban.columns) {
        for (const auto& card : column.cards) {
            out.titles.push_back(card.title);
            if (!ids.insert(card.id).second || card.id >= store.kanban.next_id) out.ids_unique = false;
        }
    }
    std::sort(out.titles.begin(), out.titles.end());
    return out;
}

// An agent writes between the window's edits and its save: the save carries the edits onto the file as the
// agent left it, new cards take the file's next ids, and the window then shows the merged file.
TEST(UpdateLoopWorkspace, SaveMergesTheWindowsEditsIntoTheFileAsItIsNow) {
    LoopHost h([](vantorel::testing::RootViewHost&) {
        WorkspaceStore first;
        first.kanban_add(0, "old");
        ASSERT_TRUE(vantorel_core::save_workspace_store(vantorel_core::workspace_json_path(), first).ok());
    });
    vantorel::testing::LogLines log;
    add_in_window(*h.view, vantorel_core::WorkspaceTab::Kanban, "mine");
    add_in_window(*h.view, vantorel_core::WorkspaceTab::Todo, "my todo");
    {
        std::lock_guard lock(h.view->workspace->mutex);
        h.view->workspace->store.kanban.shift_card(0, 0, 1);  // "old" to the second column
    }
    agent_write(h, [](WorkspaceStore& store) {
        store.kanban_add(0, "agent card");
        store.calendar_add("2026-03-07", std::nullopt, "agent event");
    });
    ASSERT_TRUE(settle(h));

    WorkspaceStore expected;
    expected.kanban.columns[0].cards = {{3, "mine", std::nullopt}, {2, "agent card", std::nullopt}};
    expected.kanban.columns[1].cards = {{1, "old", std::nullopt}};
    expected.kanban.next_id = 4;
    expected.todos.push_back(todo_item("my todo"));
    expected.events.push_back({"2026-03-07", std::nullopt, "agent event", std::nullopt});
    EXPECT_EQ(stored(h), expected) << "nothing either writer made is lost, no id is used twice";
    EXPECT_EQ(in_window(h), expected);
    EXPECT_EQ(log.containing("워크스페이스 저장(투두 1, 이벤트 1)").size(), 1u);
    // The agent's write may have been reloaded (with the window's edits on top) before the window's write
    // landed; the window's own write is never taken for one.
    const std::size_t outside_changes = log.containing("외부 변경 감지").size();
    EXPECT_LE(outside_changes, 1u);
    h.step(60);
    EXPECT_EQ(log.containing("외부 변경 감지").size(), outside_changes) << "the window's own write is no outside change";
    EXPECT_EQ(in_window(h), expected);
    EXPECT_FALSE(std::filesystem::exists(vantorel_core::workspace_lock_path(h.view->workspace_path)));
}

// Another writer holds the lock: the update step never waits for it; the window's writer waits on its own
// thread, writes nothing beside the holder, and writes the edit once the lock is free.
TEST(UpdateLoopWorkspace, ALockHeldByARunningWriterIsWaitedForOffTheWindowsStep) {
    LoopHost h([](vantorel::testing::RootViewHost&) {
        ASSERT_TRUE(vantorel_core::save_workspace_store(vantorel_core::workspace_json_path(), store_with(3, 0)).ok());
    });
    const auto lock_path = vantorel_core::workspace_lock_path(h.view->workspace_path);
    // Another writer of this process, on a descriptor of its own: the window's try meets its kernel lock.
    vantorel_core::FileLock holder = vantorel_core::acquire_file_lock(lock_path);
    ASSERT_TRUE(holder.held());
    edit_in_window(h, "waiting");
    h.step(10);
    std::this_thread::sleep_for(50ms);
    h.step(10);
    EXPECT_EQ(stored(h), store_with(3, 0)) << "nothing is written beside the holder";
    EXPECT_EQ(testing_support::read_file(lock_path), std::to_string(::getpid()) + "\n");
    EXPECT_EQ(in_window(h), store_with(3, 0, "waiting")) << "the edit stays in the window, unsaved";
    holder.release();
    ASSERT_TRUE(settle(h));
    EXPECT_EQ(stored(h), store_with(3, 0, "waiting"));
}

// While the window's edit waits for the lock, the board shows the file as it is now (what the holder wrote)
// with the edit carried onto it, and after three seconds the planner says that edits are unsaved.
TEST(UpdateLoopWorkspace, WhileAnEditWaitsTheBoardShowsTheFileAndSaysTheEditIsUnsaved) {
    LoopHost h([](vantorel::testing::RootViewHost&) {
        ASSERT_TRUE(vantorel_core::save_workspace_store(vantorel_core::workspace_json_path(), store_with(3, 0)).ok());
    });
    h.step(21);
    const auto lock_path = vantorel_core::workspace_lock_path(h.view->workspace_path);
    vantorel_core::FileLock holder = vantorel_core::acquire_file_lock(lock_path);
    ASSERT_TRUE(holder.held());
    edit_in_window(h, "mine");
    // The holder writes its own change under its lock.
    ASSERT_TRUE(vantorel_core::change_workspace_file(h.view->workspace_path, holder, WorkspaceStore{}, [](WorkspaceStore& store) {
                    store.kanban_add(0, "theirs");
                }).ok());
    h.step(21);
    WorkspaceStore expected = store_with(3, 0, "mine");
    expected.kanban_add(0, "theirs");
    EXPECT_EQ(in_window(h), expected) << "the file's change is shown with the unsaved edit on top";
    EXPECT_FALSE(h.view->workspace_unsaved_notice);
    h.step(45);
    EXPECT_TRUE(h.view->workspace_unsaved_notice) << "unsaved for more than three seconds";

    holder.release();
    ASSERT_TRUE(settle(h));
    EXPECT_EQ(stored(h), expected) << "the edit is written once, onto the holder's change";
    EXPECT_FALSE(h.view->workspace_unsaved_notice);
}

// Two windows on one board, each adding cards and one moving its own: every card is in the file once, with
// an id of its own, the moves stay made, and both windows show the file.
TEST(UpdateLoopWorkspace, TwoWindowsKeepEachOthersEdits) {
    LoopHost h;
    auto second_entity = h.host.open_new_window(h.host.project().string());
    RootView& second = view_of(second_entity);
    second.warmup_frames = 0;
    second.input_focused = false;
    std::vector<std::string> titles;
    for (int i = 0; i < 6; ++i) {
        add_in_window(*h.view, vantorel_core::WorkspaceTab::Kanban, "one" + std::to_string(i));
        add_in_window(second, vantorel_core::WorkspaceTab::Kanban, "two" + std::to_string(i));
        titles.push_back("one" + std::to_string(i));
        titles.push_back("two" + std::to_string(i));
        h.step();
    }
    h.step(21);
    // The first window moves each of its cards to the second column while the second window adds more.
    for (int i = 0; i < 6; ++i) {
        WorkspaceStore shown = in_window(h);
        const auto& cards = shown.kanban.columns[0].cards;
        const auto mine = std::find_if(cards.begin(), cards.end(), [](const auto& c) { return c.title.starts_with("one"); });
        ASSERT_NE(mine, cards.end());
        vantorel::handlers::shift_card_right(*h.view, 0, static_cast<std::size_t>(mine - cards.begin()), mine->id);
        add_in_window(second, vantorel_core::WorkspaceTab::Kanban, "late" + std::to_string(i));
        titles.push_back("late" + std::to_string(i));
        h.step();
    }
    ASSERT_TRUE(settle(h, &second));
    // A second later each window has reloaded what the other wrote last.
    h.step(21);
    const WorkspaceStore file = stored(h);
    std::sort(titles.begin(), titles.end());
    const BoardCheck board = check_board(file);
    EXPECT_EQ(board.titles, titles);
    EXPECT_TRUE(board.ids_unique);
    for (const auto& card : file.kanban.columns[0].cards) EXPECT_FALSE(card.title.starts_with("one")) << card.title;
    EXPECT_EQ(file.kanban.columns[1].cards.size(), 6u);
    EXPECT_EQ(in_window(h), file);
    std::lock_guard lock(second.workspace->mutex);
    EXPECT_EQ(second.workspace->store, file);
}

// The window's update loop beside two real agent servers, all three writing at once: every item an agent
// was told is added, and every item typed in the window, is in the file afterwards.
TEST(UpdateLoopWorkspace, WindowAndTwoAgentServersLoseNothing) {
    LoopHost h;
    constexpr int per_agent = 120;
    auto requests = [](const std::string& who) {
        std::string input;
        for (int i = 0; i < per_agent; ++i) {
            const std::string id = std::to_string(i);
            input += i % 3 == 2 ? "{\"id\":" + id + ",\"method\":\"tools/call\",\"params\":{\"name\":\"calendar_add\","
                                  "\"arguments\":{\"date\":\"2026-03-09\",\"title\":\"" + who + id + "\"}}}\n"
                                : "{\"id\":" + id + ",\"method\":\"tools/call\",\"params\":{\"name\":\"kanban_add\","
                                  "\"arguments\":{\"column\":0,\"title\":\"" + who + id + "\"}}}\n";
        }
        return input;
    };
    auto first = std::async(std::launch::async, [&] {
        return testing_support::run_child({VANTOREL_EXECUTABLE, "--mcp-serve"}, requests("a"));
    });
    auto second = std::async(std::launch::async, [&] {
        return testing_support::run_child({VANTOREL_EXECUTABLE, "--mcp-serve"}, requests("b"));
    });
    std::vector<std::string> typed;
    int round = 0;
    while (first.wait_for(0s) != std::future_status::ready || second.wait_for(0s) != std::future_status::ready) {
        if (round < 40) {
            const std::string line = "w" + std::to_string(round);
            add_in_window(*h.view, round % 2 == 0 ? vantorel_core::WorkspaceTab::Kanban : vantorel_core::WorkspaceTab::Todo,
                          line);
            typed.push_back(line);
        } else if (round < 50) {
            // Moves of the window's first cards, each named by its id.
            WorkspaceStore shown = in_window(h);
            const auto& cards = shown.kanban.columns[0].cards;
            if (!cards.empty()) vantorel::handlers::shift_card_right(*h.view, 0, 0, cards.front().id);
        }
        ++round;
        h.step();
        std::this_thread::sleep_for(1ms);
    }
    const testing_support::ChildResult runs[] = {first.get(), second.get()};
    ASSERT_TRUE(settle(h));
    h.step(25);

    const WorkspaceStore file = stored(h);
    std::set<std::string> in_file;
    for (const auto& column : file.kanban.columns)
        for (const auto& card : column.cards) in_file.insert(card.title);
    for (const auto& todo : file.todos) in_file.insert(todo.text);
    for (const auto& event : file.events) in_file.insert(event.title);
    int answered = 0;
    for (std::size_t agent = 0; agent < 2; ++agent) {
        const std::string who = agent == 0 ? "a" : "b";
        EXPECT_EQ(runs[agent].exit_status, 0);
        for (int i = 0; i < per_agent; ++i) {
            const std::string title = who + std::to_string(i);
            const bool done = runs[agent].out.find("추가: " + title + "\"") != std::string::npos ||
                              runs[agent].out.find("추가: 2026-03-09 " + title + "\"") != std::string::npos;
            if (!done) continue;
            ++answered;
            EXPECT_TRUE(in_file.count(title)) << title << " was answered as added";
        }
    }
    EXPECT_EQ(answered, 2 * per_agent) << runs[0].out << runs[1].out;
    for (const std::string& line : typed) EXPECT_TRUE(in_file.count(line)) << line << " was typed in the window";
    EXPECT_TRUE(check_board(file).ids_unique);
    EXPECT_EQ(in_window(h), file);
}

// The window's update loop beside four real agent servers adding a card every 20 ms and one more moving a
// card every 20 ms: each card typed in the window reaches the file within a generous bound (the figure is
// measured in bench/planner), and the board keeps showing what the agents add while the window writes.
TEST(UpdateLoopWorkspace, EachWindowEditReachesTheFileBesideFourBusyAgentServers) {
    LoopHost h;
    testing_support::PlannerAgents agents({VANTOREL_EXECUTABLE, 4, true, 20ms, 400});
    // Every adding agent has written before the first card is typed (a loaded machine starts them slowly).
    ASSERT_TRUE(vantorel::testing::step_until([&] { h.step(); }, [&] {
        const std::vector<std::string> titles = check_board(stored(h)).titles;
        for (int agent = 0; agent < 4; ++agent)
            if (std::none_of(titles.begin(), titles.end(), [&](const std::string& t) {
                    return t.starts_with("agent" + std::to_string(agent) + "-");
                }))
                return false;
        return true;
    })) << "the agents are writing";
    for (int i = 0; i < 8; ++i) {
        const std::string title = "typed" + std::to_string(i);
        add_in_window(*h.view, vantorel_core::WorkspaceTab::Kanban, title);
        const auto typed = std::chrono::steady_clock::now();
        ASSERT_TRUE(vantorel::testing::step_until([&] { h.step(); }, [&] {
            const std::vector<std::string> titles = check_board(stored(h)).titles;
            return std::find(titles.begin(), titles.end(), title) != titles.end();
        })) << title;
        EXPECT_LT(std::chrono::steady_clock::now() - typed, 10s) << title << " took that long to reach the file";
    }
    const std::vector<std::string> shown = check_board(in_window(h)).titles;
    EXPECT_GT(std::count_if(shown.begin(), shown.end(), [](const std::string& t) { return t.starts_with("agent"); }), 0)
        << "the board shows the agents' cards";
    EXPECT_TRUE(check_board(stored(h)).ids_unique);
}

// A write that fails is warned about once and handed again five seconds later; an outside change meanwhile
// is shown with the unsaved edit carried onto it, and the retry writes the edit onto that change. (This test
// used to expect the board to keep showing the old file while the edit was unsaved.)
TEST(UpdateLoopWorkspace, FailedSaveIsRetriedAndTheOutsideChangeShownMeanwhile) {
    LoopHost h([](vantorel::testing::RootViewHost&) {
        ASSERT_TRUE(vantorel_core::save_workspace_store(vantorel_core::workspace_json_path(), store_with(3, 0)).ok());
    });
    vantorel::testing::LogLines log;
    // A folder where the save's temporary file goes makes every write fail.
    const auto blocker = h.view->workspace_path.parent_path() /
                         ("workspace." + std::to_string(::getpid()) + ".ws.tmp");
    std::filesystem::create_directories(blocker / "x");
    edit_in_window(h, "unsaved");
    ASSERT_TRUE(vantorel::testing::step_until([&] { h.step(); },
                                              [&] { return !log.containing("워크스페이스 저장 실패").empty(); }));

    // An outside change while the window's edits are unsaved (written in place: the blocked save path is
    // this process's too).
    testing_support::write_file(h.view->workspace_path, vantorel_core::workspace_store_to_json(store_with(5, 2)).dump());
    h.step(40);  // 2 s
    EXPECT_EQ(in_window(h), store_with(5, 2, "unsaved")) << "the outside change, the unsaved edit on top";
    EXPECT_EQ(stored(h), store_with(5, 2));
    EXPECT_EQ(log.containing("워크스페이스 저장 실패").size(), 1u) << "warned once per change";

    std::filesystem::remove_all(blocker);
    ASSERT_TRUE(settle(h));  // past the 5 s retry
    EXPECT_EQ(stored(h), store_with(5, 2, "unsaved")) << "the edit is carried onto the outside change";
    EXPECT_EQ(log.containing("워크스페이스 저장(투두 1, 이벤트 2)").size(), 1u);
    EXPECT_EQ(log.containing("외부 변경 감지").size(), 1u) << "the outside change only, not the window's own write";
}

// A folder at the lock path is no lock another writer holds: the window's save fails at once, saying so,
// instead of waiting on it as on a holder; the edit stays in the window, unsaved.
TEST(UpdateLoopWorkspace, ALockPathThatIsAFolderFailsTheSaveAtOnceSayingSo) {
    LoopHost h([](vantorel::testing::RootViewHost&) {
        ASSERT_TRUE(vantorel_core::save_workspace_store(vantorel_core::workspace_json_path(), store_with(3, 0)).ok());
    });
    vantorel::testing::LogLines log;
    const auto lock_path = vantorel_core::workspace_lock_path(h.view->workspace_path);
    std::filesystem::create_directories(lock_path);
    edit_in_window(h, "unsaved");
    ASSERT_TRUE(vantorel::testing::step_until([&] { h.step(); },
                                              [&] { return !log.containing("워크스페이스 저장 실패").empty(); }));
    const std::string warning = log.containing("워크스페이스 저장 실패").at(0);
    EXPECT_NE(warning.find(lock_path.string() + " is a folder, not a lock file"), std::string::npos) << warning;
    EXPECT_EQ(stored(h), store_with(3, 0));
    EXPECT_EQ(in_window(h), store_with(3, 0, "unsaved"));
    EXPECT_TRUE(std::filesystem::is_directory(lock_path));
}

// --- Calendar reminders ----------------------------------------------------------------------------------

void set_events(LoopHost& h, std::vector<vantorel_core::CalendarEvent> events) {
    std::lock_guard lock(h.view->workspace->mutex);
    h.view->workspace->store.events = std::move(events);
    h.view->workspace_saved = h.view->workspace->store;  // not a pending edit
}

TEST(UpdateLoopReminders, MessagePerCase) {
    struct Case {
        const char* name;
        std::vector<vantorel_core::CalendarEvent> events;
        std::uint32_t hour, minute;
        std::vector<std::string> messages;
        std::vector<int> minutes_until;
    };
    const Case cases[] = {
        {"15 minutes ahead", {{"2026-03-05", "14:30", "standup", {}}}, 14, 15,
         {"In 15 min: standup — commit your work and tidy up?"}, {15}},
        {"the current minute", {{"2026-03-05", "14:15", "demo", {}}}, 14, 15,
         {"Now: demo — commit your work and tidy up?"}, {0}},
        {"16 minutes ahead: not yet", {{"2026-03-05", "14:31", "late", {}}}, 14, 15, {}, {}},
        {"already past", {{"2026-03-05", "14:14", "gone", {}}}, 14, 15, {}, {}},
        {"another day", {{"2026-03-06", "14:20", "tomorrow", {}}}, 14, 15, {}, {}},
        {"untimed", {{"2026-03-05", std::nullopt, "all day", {}}}, 14, 15, {}, {}},
        {"quote, apostrophe, dollar, backtick, backslash, line breaks",
         {{"2026-03-05", "14:20", "Bob's \"demo\" $x `y` a\\b\r\nc", {}}}, 14, 15,
         {"In 5 min: Bobs demo x y ab␍␊c — commit your work and tidy up?"}, {5}},
        {"two equal events", {{"2026-03-05", "14:20", "dup", {}}, {"2026-03-05", "14:20", "dup", {}}}, 14, 15,
         {"In 5 min: dup — commit your work and tidy up?"}, {5}},
        {"nearest first", {{"2026-03-05", "14:25", "b", {}}, {"2026-03-05", "14:20", "a", {}}}, 14, 15,
         {"In 5 min: a — commit your work and tidy up?", "In 10 min: b — commit your work and tidy up?"}, {5, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopHost h;
        h.fakes->clock = LocalTime{2026, 3, 5, c.hour, c.minute};
        set_events(h, c.events);
        h.view->notifications = false;  // reminders do not depend on the notification switch
        h.step(3);
        std::vector<std::string> messages;
        for (const auto& [title, body] : h.host.backend().fake_services().notifications) {
            EXPECT_EQ(title, "vantorel schedule");
            messages.push_back(body);
        }
        EXPECT_EQ(messages, c.messages);
        std::vector<int> minutes;
        for (const auto& [feature, metadata] : h.fakes->features) {
            EXPECT_EQ(feature, "workspace.nudge.fired");
            minutes.push_back(metadata.at("minutes_until").get<int>());
        }
        EXPECT_EQ(minutes, c.minutes_until);
    }
}

TEST(UpdateLoopReminders, AnnouncedOnceFromTheFirstMinuteInTheWindow) {
    LoopHost h;
    set_events(h, {{"2026-03-05", "14:30", "review", {}}});
    auto& shown = h.host.backend().fake_services().notifications;
    h.fakes->clock = LocalTime{2026, 3, 5, 14, 14};
    h.step();
    EXPECT_TRUE(shown.empty());
    h.fakes->clock = LocalTime{2026, 3, 5, 14, 15};
    h.step();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].second, "In 15 min: review — commit your work and tidy up?");
    for (std::uint32_t minute = 16; minute <= 31; ++minute) {
        h.fakes->clock = LocalTime{2026, 3, 5, 14, minute};
        h.step();
    }
    EXPECT_EQ(shown.size(), 1u);
}

// --- Dashboard -------------------------------------------------------------------------------------------

TEST(UpdateLoopDashboard, RefetchAfterThreeHundredOneStepsAndOneJobAtATime) {
    LoopHost h;
    testing_support::write_file(h.host.project() / ".vantorel" / "dashboard.md", "# d\n");
    const auto other = h.host.root() / "other";
    testing_support::write_file(other / ".vantorel" / "dashboard.md", "# o\n");
    h.step();
    EXPECT_TRUE(h.fakes->dashboard_jobs.empty()) << "only while the dashboard tab shows";
    h.view->show_workbench = false;
    h.view->workspace_tab = vantorel_core::WorkspaceTab::Dashboard;
    h.step();
    ASSERT_EQ(h.fakes->dashboard_jobs.size(), 1u);
    EXPECT_EQ(h.fakes->dashboard_jobs[0], h.host.project());
    h.step(5);
    EXPECT_EQ(h.fakes->dashboard_jobs.size(), 1u);

    h.view->dashboard_done->store(true);
    EXPECT_TRUE(h.step_redraws());
    EXPECT_FALSE(h.view->dashboard_running);

    // Away and back within 15 s: no second fetch of the same project.
    h.view->workspace_tab = vantorel_core::WorkspaceTab::Todo;
    h.step(10);
    h.view->workspace_tab = vantorel_core::WorkspaceTab::Dashboard;
    h.step(200);
    EXPECT_EQ(h.fakes->dashboard_jobs.size(), 1u);

    // Another project starts at once, unless a job is in flight.
    h.view->pane_roots[0] = other.string();
    h.step();
    ASSERT_EQ(h.fakes->dashboard_jobs.size(), 2u);
    h.view->pane_roots[0] = h.host.project().string();
    h.step(400);
    EXPECT_EQ(h.fakes->dashboard_jobs.size(), 2u) << "the other project's job is still running";
    h.view->dashboard_done->store(true);
    h.step(2);
    EXPECT_EQ(h.fakes->dashboard_jobs.size(), 3u);
    const std::uint64_t started = h.view->dashboard_job_tick;
    h.view->dashboard_done->store(true);
    h.step(299);
    EXPECT_EQ(h.fakes->dashboard_jobs.size(), 3u);
    h.step(2);
    EXPECT_EQ(h.fakes->dashboard_jobs.size(), 4u);
    EXPECT_EQ(h.view->dashboard_job_tick - started, 301u);
}

// --- The install watch ----------------------------------------------------------------------------------

// The watch runs on the loop's clock, so an idle window that draws no frame still finds the agent.
TEST(UpdateLoopInstallWatch, FindsTheInstalledAgentWithinItsIntervalWithoutFrames) {
    std::optional<vantorel::engine::testing::HiddenAgent> hidden;
    hidden.emplace("claude");
    LoopHost h;
    h.view->pane_agent.assign(1, PaneAgent::Builtin);
    h.view->cli_install_kind = 0;
    h.view->cli_install_pane = 0;
    h.step();  // the first look: not there yet
    EXPECT_EQ(h.view->cli_install_kind, 0);
    hidden.reset();
    const int steps_per_interval = static_cast<int>(vantorel::handlers::kInstallRecheckInterval / 50ms);
    h.step(steps_per_interval - 1);
    EXPECT_EQ(h.view->pane_agent[0], PaneAgent::Builtin) << "looked before the interval passed";
    h.step(1);
    EXPECT_EQ(h.view->cli_install_kind, vantorel::shell::kNoCliAgent);
    EXPECT_EQ(h.view->pane_agent[0], PaneAgent::Claude);
}

}  // namespace
