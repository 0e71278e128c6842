// The window's commands: the command-line permission cycle, the update start, palette entries and the
// clipboard commands of the editor and the composer.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "agent/bridge/cli_session.hpp"
#include "engine/pane_agent_switch.hpp"
#include "engine_test_support.hpp"
#include "handlers_root_host.hpp"
#include "platform/ui/headless.hpp"
#include "shell/state_writer.hpp"
#include "state/root_view.hpp"
#include "updater/update_check.hpp"
#include "vantorel_core/state/palette.hpp"
#include "vantorel_core/store/session_store.hpp"

namespace vantorel::shell {
namespace {

using agent::PermissionMode;
using handlers::testing::RootHost;
using vantorel_core::ChatMessage;
using vantorel_core::ChatRole;

// A window whose pane 0 runs the given command-line agent, backed by fake agents. The root is set
// and the slots are made before the switch, because the switch works on slot 0.
struct AgentPane {
    explicit AgentPane(PaneAgent agent) {
        host.with_view([&](RootView& view, auto&) {
            view.pane_roots = {host.base.project().string()};
            view.ensure_pane_slots();
            engine::switch_pane_agent(view, 0, agent);
        });
    }
    // Requires a pane with a command-line session: the pointer is dereferenced unchecked, and a
    // built-in pane holds none. The reference outlives the callback but stays good only while the
    // pane keeps this session, so fetch it again after anything that replaces it.
    agent::CliSession& session() {
        agent::CliSession* session = nullptr;
        host.with_view([&](RootView& view, auto&) { session = view.pane_cli[0].get(); });
        return *session;
    }
    void cycle() {
        host.with_view([&](RootView& view, auto& cx) { view.cycle_cli_permission_mode(cx); });
    }
    std::optional<std::string> pending() const { return host.view().pane_cli_mode_pending[0]; }
    // Declared before the host, so the fakes exist before the window is built and are destroyed
    // after it.
    engine::testing::FakeAgents agents;
    RootHost host;
};

TEST(CycleCliPermissionMode, ClaudeGoesRoundItsCycle) {
    AgentPane p(PaneAgent::Claude);
    // Starts at AcceptEdits so that three steps cross the rest of the cycle: BypassPermissions,
    // Plan, then Default.
    p.session().set_permission_mode(PermissionMode::AcceptEdits);
    std::vector<PermissionMode> seen;
    for (int i = 0; i < 3; ++i) {
        p.cycle();
        seen.push_back(p.session().permission_mode());
    }
    EXPECT_EQ(seen, (std::vector<PermissionMode>{PermissionMode::BypassPermissions, PermissionMode::Plan,
                                                 PermissionMode::Default}));
    EXPECT_EQ(p.pending(), std::nullopt);  // Claude takes the mode at once
}

TEST(CycleCliPermissionMode, CodexOutsideItsCycleGoesToWorkspaceWriteAndARunningTurnShowsItPending) {
    AgentPane p(PaneAgent::Codex);
    // Default is not one of the modes Codex steps through, so the first step lands on
    // WorkspaceWrite instead of on a successor.
    p.session().set_permission_mode(PermissionMode::Default);
    p.cycle();
    EXPECT_EQ(p.session().permission_mode(), PermissionMode::WorkspaceWrite);
    EXPECT_EQ(p.pending(), std::nullopt);

    // The scripted turn waits instead of finishing, which keeps it open while the mode changes.
    // The script is written before the message is sent, so the agent finds it when the turn
    // begins.
    p.agents.write_scenario("codex", nlohmann::json::parse(R"({"turns": [[{"await": true}]]})"));
    p.session().send_user_turn("work", {});
    ASSERT_TRUE(p.session().turn_open());
    p.cycle();
    EXPECT_EQ(p.session().permission_mode(), PermissionMode::DangerFullAccess);
    // The session already reports the new mode, while the pane keeps the label of the change as
    // pending because a turn is running. With no turn open, as in the first step, nothing is
    // pending.
    EXPECT_EQ(p.pending(), "Full access");
}

TEST(CycleCliPermissionMode, ABuiltInPaneChangesNothing) {
    RootHost host;
    // Works on a bare host because AgentPane::session() would dereference the empty session
    // pointer of a built-in pane.
    host.with_view([&](RootView& view, auto& cx) {
        view.ensure_pane_slots();
        view.pane_agent[0] = PaneAgent::Builtin;
        view.cycle_cli_permission_mode(cx);
        EXPECT_FALSE(view.pane_cli[0]);
        EXPECT_EQ(view.pane_cli_mode_pending[0], std::nullopt);
    });
}

// A window whose installer service only records what it was asked to download. The recorder never
// touches the slots it is given, so the status a test reads afterwards is the one start_update
// itself left. The lambda captures this object, so an instance must stay where it was built.
struct Update {
    Update() {
        host.base.services().download_and_run_installer = [this](updater::InstallerRequest request,
                                                                 std::shared_ptr<DownloadStatusSlot>,
                                                                 std::shared_ptr<DownloadedUpdateSlot>) {
            downloads.push_back(request.url + " " + request.sha256);
        };
        // Called after the service is replaced; a test that swaps another service calls it again.
        host.base.install();
    }
    // Puts a release in the slot that start_update reads. An empty page means that the release
    // names no download page of its own.
    void release(std::string download_page) {
        host.with_view([&](RootView& view, auto&) {
            updater::ReleaseInfo info;
            info.version = "9.9.9";
            info.release.url = "https://downloads.test/setup.exe";
            info.release.sha256 = "ab12";
            info.release.download_url = std::move(download_page);
            view.release_info->store(info);
        });
    }
    void status(updater::UpdateStatus status) {
        host.with_view([&](RootView& view, auto&) { view.download_status->store(status); });
    }
    updater::UpdateStatus status() {
        return host.with_view([&](RootView& view, auto&) { return view.download_status->load(); });
    }
    void press() {
        host.with_view([&](RootView& view, auto& cx) { view.start_update(cx); });
    }
    const std::vector<std::string>& opened() const { return host.backend->fake_services().opened_urls; }
    RootHost host;
    std::vector<std::string> downloads;
};

TEST(StartUpdate, StartsOnlyWhenNoDownloadIsUnderWay) {
    struct Case {
        updater::UpdateStatus before;
        bool starts;
    };
    const std::vector<Case> cases = {
        {updater::UpdateStatus::idle(), true},
        {updater::UpdateStatus::failed("적용 실패: x"), true},
        {updater::UpdateStatus::downloading(40), false},
        {updater::UpdateStatus::staging(), false},
        {updater::UpdateStatus::ready(), false},
    };
    for (const Case& c : cases) {
        // A new window for each case, so neither recorded downloads nor the status carry over to
        // the next.
        Update u;
        u.release("");
        u.status(c.before);
        u.press();
        EXPECT_EQ(u.downloads.size(), c.starts ? 1u : 0u) << static_cast<int>(c.before.kind);
        // A start resets the status to downloading(0), even after a failure. A refused press
        // leaves it exactly as it was, so downloading(40) keeps its 40 percent.
        EXPECT_EQ(u.status(), c.starts ? updater::UpdateStatus::downloading(0) : c.before);
        if (c.starts) {
            EXPECT_EQ(u.downloads[0], "https://downloads.test/setup.exe ab12");
        }
        // The download page is the way out for a program that doesn't know its own path, so it
        // stays closed here.
        EXPECT_TRUE(u.opened().empty());
    }
}

TEST(StartUpdate, WithoutAReleaseNothingHappens) {
    Update u;
    u.press();
    EXPECT_TRUE(u.downloads.empty());
    EXPECT_EQ(u.status(), updater::UpdateStatus::idle());
}

TEST(StartUpdate, WithoutItsOwnPathTheProgramOpensTheDownloadPage) {
    for (const std::string& page : {std::string("https://downloads.test/page"), std::string()}) {
        Update u;
        // With no path for the running program there is nothing to install over, so the press must
        // open a page in place of a download and leave the status idle.
        u.host.base.services().current_executable = [] { return std::optional<std::filesystem::path>(); };
        u.host.base.install();
        u.release(page);
        u.press();
        EXPECT_TRUE(u.downloads.empty());
        EXPECT_EQ(u.status(), updater::UpdateStatus::idle());
        // The page named by the release wins; an empty one falls back to the general download
        // page.
        const std::string expected = page.empty() ? std::string(updater::download_host_page()) : page;
        EXPECT_EQ(u.opened(), std::vector<std::string>{expected});
    }
}

// A window with a session labelled "old" that holds one message, so entries that leave the session
// have something to save. Without an agent no switch is made, and the pane has no command-line
// session.
struct Palette {
    explicit Palette(std::optional<PaneAgent> agent) {
        host.with_view([&](RootView& view, auto&) {
            view.pane_roots = {host.base.project().string()};
            view.ensure_pane_slots();
            if (agent) engine::switch_pane_agent(view, 0, *agent);
            view.session_label = "old";
            view.messages = {{ChatRole::User, "before"}};
        });
    }
    // Runs the palette entry `row` with an empty query (every entry matches, in order).
    void run(std::size_t row) {
        host.with_view([&](RootView& view, auto& cx) {
            view.palette_open = true;
            view.palette_query.clear();
            view.palette_selection = row;
            view.run_palette_item(cx);
        });
        // The save runs in the background, so the helper waits for it before the test looks at the
        // window or ends. The result is dropped here; the test that reads stored messages waits
        // again and asserts it.
        wait_for_pending_saves(std::chrono::seconds(20));
    }
    engine::testing::FakeAgents agents;
    RootHost host;
};

TEST(RunPaletteItem, ForkSavesTheOldSessionAndKeepsTheCommandLineSession) {
    Palette p(PaneAgent::Claude);
    const agent::CliSession* before = p.host.view().pane_cli[0].get();
    p.run(vantorel_core::kPaletteForkSession);
    const RootView& view = p.host.view();
    EXPECT_FALSE(view.palette_open);
    // The same pointer means that the fork kept the running agent session; only the label and the
    // messages start afresh.
    EXPECT_EQ(view.pane_cli[0].get(), before);
    EXPECT_TRUE(view.session_label.starts_with("새 세션 "));
    EXPECT_TRUE(view.messages.empty());
}

TEST(RunPaletteItem, NewSessionRestartsTheCommandLineAgent) {
    Palette p(PaneAgent::Claude);
    const agent::CliSession* before = p.host.view().pane_cli[0].get();
    p.run(vantorel_core::kPaletteNewSession);
    const RootView& view = p.host.view();
    // Checked first because an empty pointer would also differ from the old one and let the next
    // line pass.
    ASSERT_TRUE(view.pane_cli[0]);
    EXPECT_NE(view.pane_cli[0].get(), before);
}

// Open question: the background writer's handling of the save made before the new session.
TEST(RunPaletteItem, ABuiltInPaneConversationIsStoredBeforeTheNewSession) {
    for (std::size_t row : {std::size_t{vantorel_core::kPaletteNewSession},
                            std::size_t{vantorel_core::kPaletteForkSession}}) {
        // Built anew for each row, since running an entry replaces the "old" label and clears the
        // message that the check looks for.
        Palette p(std::nullopt);
        p.run(row);
        ASSERT_TRUE(vantorel::shell::wait_for_pending_saves(std::chrono::seconds(20)));
        // Sessions are stored under the last part of the project path together with the label, so
        // both are needed to load one.
        const std::string project = vantorel_core::path_basename(p.host.base.project().string());
        EXPECT_EQ(vantorel_core::load_session_messages(project, "old"),
                  (std::vector<ChatMessage>{{ChatRole::User, "before"}}))
            << row;
    }
}

// "Open project — Choose a folder" opens the chooser, as the sidebar's "Open project" does; nothing is handed
// to the desktop's opener.
TEST(RunPaletteItem, OpenProjectOpensTheChooserAndOtherEntriesOnlyChangeTheWindow) {
    Palette p(std::nullopt);
    p.run(vantorel_core::kPaletteOpenProject);
    EXPECT_EQ(p.host.backend->fake_services().folder_requests.size(), 1u);
    EXPECT_TRUE(p.host.backend->fake_services().opened_urls.empty());
    p.run(vantorel_core::kPaletteToggleTerminal);
    EXPECT_TRUE(p.host.view().terminal_open);
    // Neither entry starts a new session, so the label survives both runs on the same window.
    EXPECT_EQ(p.host.view().session_label, "old");
}

// Gives direct access to the fake clipboard: tests assign to text() to fill it and read it to see
// what was copied. An unset value is an empty clipboard.
struct Clipboard {
    std::optional<std::string>& text() { return host.backend->fake_services().clipboard; }
    RootHost host;
};

TEST(PasteIntoInput, LineEndsBecomeLfAndOuterLineBreaksGo) {
    struct Case {
        std::string clipboard;
        std::string expected;
    };
    // CRLF counts as one break and a lone CR as another, so "a\rb\r\n\rc" has one break after a
    // and two after b. Breaks at either end are dropped, inner ones stay. The brackets lie outside
    // the selection and show that only the selected text is replaced.
    const std::vector<Case> cases = {
        {"\r\n\r\nline one\r\nline two\r\n", "[line one\nline two]"},
        {"a\rb\r\n\rc", "[a\nb\n\nc]"},
        {"\r\n", "[]"},  // nothing left: the selection is still replaced
        {"plain", "[plain]"},
    };
    for (const Case& c : cases) {
        Clipboard b;
        b.text() = c.clipboard;
        b.host.with_view([&](RootView& view, auto& cx) {
            view.set_input("[SELECTED]");
            // Offsets 1 to 9 cover the eight letters of SELECTED and leave both brackets out.
            view.input_selection_start = 1;
            view.input_selection_end = 9;
            view.input_cursor_at_start = true;
            view.paste_into_input(cx);
            EXPECT_EQ(view.input, c.expected) << c.clipboard;
            // The cursor ends up behind the pasted text, just before the closing bracket:
            // "[plain]" has 7 characters, so it stands at 6.
            EXPECT_EQ(view.input_selection_start, view.input.size() - 1);
            EXPECT_EQ(view.input_selection_end, view.input_selection_start);
            EXPECT_FALSE(view.input_cursor_at_start);
            // The paste is one undo step that holds the text from before it, so a single undo
            // brings the selection back.
            ASSERT_EQ(view.input_undo_stack.size(), 1u);
            EXPECT_EQ(view.input_undo_stack.back().text, "[SELECTED]");
        });
    }
}

TEST(PasteIntoInput, AnEmptyClipboardChangesNothing) {
    Clipboard b;
    b.host.with_view([&](RootView& view, auto& cx) {
        view.set_input("kept");
        view.paste_into_input(cx);
        EXPECT_EQ(view.input, "kept");
        // No undo step either. This differs from a clipboard holding only line breaks, which still
        // replaces the selection with nothing.
        EXPECT_TRUE(view.input_undo_stack.empty());
    });
}

TEST(CutInputSelection, CopiesAndCollapsesTheSelection) {
    Clipboard b;
    b.host.with_view([&](RootView& view, auto& cx) {
        view.set_input("hello world");
        view.input_selection_start = 0;
        view.input_selection_end = 5;
        view.input_cursor_at_start = true;
        view.cut_input_selection(cx);
        EXPECT_EQ(view.input, " world");
        // Both ends fall to the start of the removed range, offset 0, and the cursor flag set
        // above is cleared.
        EXPECT_EQ(view.input_selection_start, 0u);
        EXPECT_EQ(view.input_selection_end, 0u);
        EXPECT_FALSE(view.input_cursor_at_start);
        EXPECT_EQ(view.input_undo_stack.size(), 1u);
        // An empty selection cuts nothing.
        view.cut_input_selection(cx);
        EXPECT_EQ(view.input, " world");
    });
    // Still the text of the first cut: the second one, with nothing selected, did not overwrite
    // the clipboard.
    EXPECT_EQ(b.text(), "hello");
}

// A cut whose text the clipboard does not take deletes nothing, in the composer and in the editor; the
// toast says why.
TEST(CutInputSelection, AClipboardThatDoesNotTakeTheTextKeepsIt) {
    Clipboard b;
    // This text is the reason the fake gives for refusing a copy, and the toast repeats it after
    // its own prefix.
    b.host.backend->fake_services().clipboard_failure = "another program kept the clipboard";
    b.host.with_view([&](RootView& view, auto& cx) {
        view.set_input("hello world");
        view.input_selection_start = 0;
        view.input_selection_end = 5;
        view.cut_input_selection(cx);
        EXPECT_EQ(view.input, "hello world");
        // The selection stays too, so the user can try the same cut again.
        EXPECT_EQ(view.input_selection_end, 5u);
        EXPECT_EQ(view.toast, "Couldn't copy to the clipboard: another program kept the clipboard");
        // Cleared so that the second toast check can't pass on the message left by the composer.
        view.toast.clear();
        view.open_file = vantorel_core::EditorDoc::open("a.txt", "/tmp/a.txt", "one two", vantorel_core::DocAccess::Editable);
        view.open_file->buffer.selection_start = 0;
        view.open_file->buffer.selection_end = 3;
        view.cut_editor_selection(cx);
        EXPECT_EQ(view.open_file->buffer.text, "one two");
        EXPECT_EQ(view.toast, "Couldn't copy to the clipboard: another program kept the clipboard");
    });
    EXPECT_EQ(b.text(), std::nullopt);
}

// Opens "one two three" with offsets 4 to 7 selected, which is the word "two"; the access decides
// whether the buffer may change.
struct EditorClipboard : Clipboard {
    explicit EditorClipboard(vantorel_core::DocAccess access) {
        host.with_view([&](RootView& view, auto&) {
            view.open_file = vantorel_core::EditorDoc::open("a.txt", "/tmp/a.txt", "one two three", access);
            view.open_file->buffer.selection_start = 4;
            view.open_file->buffer.selection_end = 7;
        });
    }
    const vantorel_core::EditBuffer& buffer() const { return host.view().open_file->buffer; }
};

TEST(EditorClipboard, CutAndPaste) {
    EditorClipboard e(vantorel_core::DocAccess::Editable);
    e.host.with_view([&](RootView& view, auto& cx) { view.cut_editor_selection(cx); });
    EXPECT_EQ(e.text(), "two");
    // Only the word goes, so the spaces on both sides of it remain and the cursor stands between
    // them at 4.
    EXPECT_EQ(e.buffer().text, "one  three");
    EXPECT_EQ(e.buffer().selection_start, 4u);
    EXPECT_EQ(e.buffer().selection_end, 4u);

    e.text() = "\r\nA\r\nB\rC\n";
    e.host.with_view([&](RootView& view, auto& cx) { view.paste_into_editor(cx); });
    // The editor keeps the pasted line breaks at both ends.
    EXPECT_EQ(e.buffer().text, "one \nA\nB\nC\n three");
    // The pasted text shrinks to seven characters once its line ends are single LFs: four breaks
    // and three letters. Starting from 4, the cursor ends at 11.
    EXPECT_EQ(e.buffer().cursor(), 4u + 7u);
    // One step for the cut and one for the paste, so each can be undone separately.
    EXPECT_EQ(e.buffer().undo_stack.size(), 2u);
}

TEST(EditorClipboard, AReadOnlyFileGivesItsTextButKeepsIt) {
    EditorClipboard e(vantorel_core::DocAccess::ReadOnly);
    // On a read-only file the cut acts as a copy: the clipboard gets the selection and the buffer
    // stays whole.
    e.host.with_view([&](RootView& view, auto& cx) { view.cut_editor_selection(cx); });
    EXPECT_EQ(e.text(), "two");
    EXPECT_EQ(e.buffer().text, "one two three");
    // Differs from the selected word, so a paste that got through would show in the buffer.
    e.text() = "pasted";
    e.host.with_view([&](RootView& view, auto& cx) { view.paste_into_editor(cx); });
    EXPECT_EQ(e.buffer().text, "one two three");
}

}  // namespace
}  // namespace vantorel::shell
