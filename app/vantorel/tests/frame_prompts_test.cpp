// The frame's command-line agent prompts, the update dialog and bar, the file-name prompt and the toast,
// drawn by the window's render and driven by clicks and keys.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "engine_test_support.hpp"
#include "engine/pane_agent_switch.hpp"
#include "frame/frame_steps.hpp"
#include "frame_host.hpp"
#include "handlers/frame_handlers.hpp"
#include "handlers/follow_ups.hpp"
#include "listeners/listener_frame.hpp"
#include "platform/files/private_file.hpp"
#include "platform/process/self.hpp"
#include "shell/update_threads.hpp"
#include "state/settings_tab.hpp"
#include "agent/bridge/cli_env.hpp"
#include "updater/hand_off.hpp"
#include "updater/installer.hpp"
#include "vantorel_core/text/i18n.hpp"
#include "settings_test_support.hpp"
#include "terminal_test_support.hpp"
#include "testing/http_server.hpp"
#include "testing/temp_dir.hpp"
#include "widget_test_support.hpp"

namespace vantorel::testing {
namespace {

namespace ui = platform::ui;
using shell::RootView;
using updater::UpdateStatus;

// Both fixture agents are hidden from the agents' search path until the test places one.
struct AgentPath {
    AgentPath() {
        claude.emplace("claude");
        codex.emplace("codex");
    }
    void place(const std::string& name) { (name == "claude" ? claude : codex).reset(); }
    std::optional<engine::testing::HiddenAgent> claude, codex;
};

TEST(CliPrompts, TextsByAgentPromptAndLanguage) {
    const struct {
        const char* name;
        std::uint8_t install, login;
        vantorel_core::Language language;
        const char* prompt;
        const char* command;
        const char* yes;
        const char* no;
    } cases[] = {
        {"install Codex", 1, 2, vantorel_core::Language::English, "📦 Codex CLI is not installed. Install it now?",
         "$ npm i -g @openai/codex", "Yes, install", "No"},
        {"install Claude", 0, 2, vantorel_core::Language::English, "📦 Claude CLI is not installed. Install it now?",
         "$ npm i -g @anthropic-ai/claude-code", "Yes, install", "No"},
        {"login Claude", 2, 0, vantorel_core::Language::English,
         "🔐 Claude authentication is required (401). Sign in now?", "$ claude auth login", "Yes, sign in", "Later"},
        {"login Codex", 2, 1, vantorel_core::Language::English,
         "🔐 Codex authentication is required (401). Sign in now?", "$ codex login", "Yes, sign in", "Later"},
    };
    FrameHost host;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.set([&](RootView& v) {
            v.cli_install_prompt = c.install;
            v.cli_login_needed = c.login;
            v.language = c.language;
        });
        EXPECT_TRUE(host.shows_text(c.prompt));
        EXPECT_TRUE(host.shows_text(c.command));
        const bool install = c.install != 2;
        EXPECT_EQ(host.element(install ? "cli-install-yes" : "cli-login-yes").text, c.yes);
        EXPECT_EQ(host.element(install ? "cli-install-no" : "cli-login-no").text, c.no);
        EXPECT_EQ(host.has("cli-install-yes"), install);
        EXPECT_EQ(host.has("cli-login-yes"), !install);
    }
    // Korean: the display name still goes in place of the placeholder.
    host.set([](RootView& v) {
        v.cli_install_prompt = 1;
        v.cli_login_needed = 2;
        v.language = vantorel_core::Language::Korean;
    });
    EXPECT_TRUE(host.shows_text(
        vantorel_core::i18n_lookup_with(vantorel_core::Language::Korean, "cli.install.prompt", "Codex")));
    EXPECT_NE(vantorel_core::i18n_lookup(vantorel_core::Language::Korean, "cli.install.prompt"),
              vantorel_core::i18n_lookup(vantorel_core::Language::English, "cli.install.prompt"));
    EXPECT_TRUE(host.shows_text("$ npm i -g @openai/codex"));
}

// The install runs with the PATH the agents are looked for along, and the frame the window draws by itself,
// without any input, shows the agent once the watch found it.
TEST(CliPrompts, YesInstallTypesTheCommandAndThePaneSwitchesOnceFound) {
    RecordingShell shell;
    AgentPath path;
    FrameHost host;
    host.set([](RootView& v) {
        v.show_workbench = true;
        v.cli_install_prompt = 0;
        v.cli_install_prompt_pane = 0;
    });
    host.click("cli-install-yes");
    EXPECT_FALSE(host.has("cli-install-yes"));
    EXPECT_TRUE(host.view().terminal_open);
    const std::string line =
        handlers::cli_install_line("env PATH=" + updater::shell_quoted(agent::cli_path()) +
                                       " npm i -g @anthropic-ai/claude-code",
                                   handlers::cli_install_status_path(0)) +
        "\n";
    EXPECT_TRUE(eventually([&] { return shell.lines() == line; })) << shell.lines();
    EXPECT_EQ(host.view().cli_install_kind, 0);
    const auto chip = [&] { return host.element_at({ui::ElementId("pane-claude", 0)}).text; };
    EXPECT_EQ(chip(), "Claude (installing…)");
    // The window draws nothing while idle: only the update loop's clock moves, in its own steps.
    const auto step = std::chrono::milliseconds(50);
    host.backend->advance(host.app, handlers::kInstallRecheckInterval, step);
    EXPECT_EQ(host.view().pane_agent.at(0), shell::PaneAgent::Builtin) << "the agent is not on the path yet";
    EXPECT_EQ(host.view().cli_install_kind, 0);
    EXPECT_EQ(chip(), "Claude (installing…)");
    path.place("claude");
    host.backend->advance(host.app, handlers::kInstallRecheckInterval + step, step);
    EXPECT_EQ(host.view().cli_install_kind, 2);
    EXPECT_EQ(host.view().pane_agent.at(0), shell::PaneAgent::Claude);
    // What is drawn, not only the state: the last frame, drawn without input, shows the agent.
    EXPECT_EQ(chip(), "Claude");
    EXPECT_FALSE(host.window->find_text_containing("✅ Claude session started").empty());
    // A stale click on the gone prompt does nothing.
    EXPECT_FALSE(host.with_view([](RootView& v, ui::Context<RootView>&) { return handlers::accept_cli_install(v); }));
}

// The install line writes its exit status however the install ends: failed, or interrupted with Ctrl+C (the
// shell's own handler lets it go on to write; the install itself is ended by the interrupt).
TEST(CliPrompts, TheInstallLineWritesItsExitStatusHoweverItEnds) {
    testing_support::TempDir dir;
    const struct {
        const char* name;
        std::string install;
        const char* status;
    } cases[] = {
        {"fails", "sh -c 'echo npm ERR! 404; exit 1'", "1\n"},
        {"interrupted", "sh -c 'kill -INT $$; sleep 30'", "130\n"},
        {"succeeds", "true", "0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path status = dir / (std::string(c.name) + ".status");
        const std::string line = handlers::cli_install_line(c.install, status);
        // The terminal's shell runs it as a line of its own; its whole process group gets the interrupt.
        ASSERT_EQ(std::system(("sh -c " + updater::shell_quoted(line) + " >/dev/null 2>&1").c_str()) != -1, true);
        EXPECT_EQ(testing_support::read_file(status), c.status);
    }
}

// An install line that ends without the agent is said in the window, and the install is offered again.
TEST(CliPrompts, AnInstallThatEndsWithoutTheAgentSaysSoAndOffersItAgain) {
    RecordingShell shell;
    AgentPath path;
    FrameHost host;
    host.set([](RootView& v) {
        v.show_workbench = true;
        v.cli_install_prompt = 1;
        v.cli_install_prompt_pane = 0;
    });
    host.click("cli-install-yes");
    EXPECT_EQ(host.view().cli_install_kind, 1);
    EXPECT_TRUE(eventually([&] { return !shell.lines().empty(); }));
    const auto step = std::chrono::milliseconds(50);
    host.backend->advance(host.app, handlers::kInstallRecheckInterval, step);
    EXPECT_EQ(host.view().cli_install_kind, 1) << "still running";
    // What the line writes when npm failed.
    testing_support::write_file(handlers::cli_install_status_path(1), "1\n");
    host.backend->advance(host.app, handlers::kInstallRecheckInterval + step, step);
    EXPECT_EQ(host.view().cli_install_kind, shell::kNoCliAgent);
    EXPECT_EQ(host.view().toast, "Codex was not installed: the install command ended with exit code 1");
    EXPECT_TRUE(host.shows_text("📦 Codex CLI is not installed. Install it now?"));
    EXPECT_TRUE(host.has("cli-install-yes"));
    // Taking the offer again clears the old status first.
    host.click("cli-install-yes");
    EXPECT_FALSE(std::filesystem::exists(handlers::cli_install_status_path(1)));
    EXPECT_EQ(host.view().cli_install_kind, 1);
}

TEST(CliPrompts, YesSignInForCodexRunsItsLoginInTheTerminal) {
    RecordingShell shell;
    FrameHost host;
    host.set([](RootView& v) { v.cli_login_needed = 1; });
    host.click("cli-login-yes");
    EXPECT_FALSE(host.has("cli-login-yes"));
    EXPECT_TRUE(host.view().terminal_open);
    EXPECT_TRUE(host.view().terminal.has_value());
    EXPECT_TRUE(eventually([&] { return shell.lines() == "codex login\n"; })) << shell.lines();
}

TEST(CliPrompts, BothPendingPutsTheLoginCardOnTop) {
    FrameHost host;
    host.set([](RootView& v) {
        v.cli_install_prompt = 1;
        v.cli_login_needed = 0;
    });
    // Both cards sit centred; the login card is drawn last, so its text is what shows at the centre.
    const ui::ElementInfo login = host.element("cli-login-yes");
    const ui::Point centre{login.bounds.origin.x + login.bounds.size.width / 2,
                           login.bounds.origin.y + login.bounds.size.height / 2};
    host.window->click(centre);
    EXPECT_EQ(host.view().cli_login_needed, shell::kNoLoginNeeded);
    EXPECT_EQ(host.view().cli_install_prompt, 1) << "the click went to the login card only";
    host.click("cli-install-no");
    EXPECT_EQ(host.view().cli_install_prompt, 2);
    EXPECT_FALSE(host.has("cli-install-no"));
}

TEST(CliPrompts, ANewRequestForAMissingAgentReplacesThePendingOffer) {
    AgentPath path;
    FrameHost host;
    host.set([](RootView& v) {
        v.set_split_layout(vantorel_core::SplitLayout::LeftRight);
        v.ensure_pane_slots();
        v.cli_install_prompt = 1;
        v.cli_install_prompt_pane = 1;
    });
    host.set([](RootView& v) { engine::switch_pane_agent(v, 0, shell::PaneAgent::Claude); });
    EXPECT_TRUE(host.shows_text("📦 Claude CLI is not installed. Install it now?"));
    EXPECT_EQ(host.view().cli_install_prompt_pane, 0u);
}

struct UpdateCase {
    const char* name;
    bool release;
    bool later, dismissed;
    std::uint8_t install_prompt;
    UpdateStatus status;
    // What shows: "dialog", "bar" or "".
    const char* shows;
    const char* button;  // the update button's text
    bool acts;
    bool cancel;
    const char* bar_label;
};

TEST(UpdateControls, DialogOrBarByStateAndStatus) {
    const UpdateCase cases[] = {
        {"no release", false, false, false, 2, UpdateStatus::idle(), "", "", false, false, ""},
        {"no release, deferred", false, true, false, 2, UpdateStatus::idle(), "", "", false, false, ""},
        {"offered", true, false, false, 2, UpdateStatus::idle(), "dialog", "Update", true, true, ""},
        {"prompt pending", true, false, false, 0, UpdateStatus::idle(), "", "", false, false, ""},
        // The dialog can be put off in every state: a download goes on in the bar, which has its own close.
        {"downloading 0", true, false, false, 2, UpdateStatus::downloading(0), "dialog", "Downloading 0%", false, true, ""},
        {"downloading 100", true, false, false, 2, UpdateStatus::downloading(100), "dialog", "Downloading 100%", false,
         true, ""},
        {"staging", true, false, false, 2, UpdateStatus::staging(), "dialog", "Preparing…", false, true, ""},
        {"ready", true, false, false, 2, UpdateStatus::ready(), "dialog", "Restart to apply", true, true, ""},
        {"failed", true, false, false, 2, UpdateStatus::failed("disk full"), "dialog", "Update failed: disk full", true,
         true, ""},
        {"put off", true, true, false, 0, UpdateStatus::idle(), "bar", "Update", true, false, "New version v9.9.9 available"},
        {"put off, ready", true, true, false, 2, UpdateStatus::ready(), "bar", "Restart to apply", true, false,
         "New version v9.9.9 available"},
        {"put off, failed", true, true, false, 2, UpdateStatus::failed("disk full"), "bar", "Update", true, false,
         "Update failed: disk full"},
        // The updater composes its failures in Korean for the logs; the window shows them in its language.
        {"failed while applying", true, false, false, 2,
         UpdateStatus::failed(updater::update_failure_text("update.fail.apply",
                                                           updater::update_failure_text("update.fail.installer_write"))),
         "dialog", "Update failed: Could not apply: Could not write the installer", true, true, ""},
        {"put off, failed to restart", true, true, false, 2,
         UpdateStatus::failed(updater::update_failure_text("update.fail.restart",
                                                           updater::update_failure_text("update.fail.script_write"))),
         "bar", "Update", true, false, "Update failed: Could not restart: Could not write the swap script"},
        {"closed", true, true, true, 2, UpdateStatus::idle(), "", "", false, false, ""},
    };
    FrameHost host;
    for (const UpdateCase& c : cases) {
        SCOPED_TRACE(c.name);
        host.set([&](RootView& v) {
            v.release_info->store(c.release ? std::optional<updater::ReleaseInfo>(updater::ReleaseInfo{"9.9.9", {}})
                                            : std::nullopt);
            v.update_later = c.later;
            v.update_dismissed = c.dismissed;
            v.cli_install_prompt = c.install_prompt;
            v.download_status->store(c.status);
        });
        const std::string shows = c.shows;
        EXPECT_EQ(host.has("update-now"), shows == "dialog");
        EXPECT_EQ(host.has("do-update"), shows == "bar");
        if (shows.empty()) continue;
        const ui::ElementInfo button = host.element(shows == "dialog" ? "update-now" : "do-update");
        EXPECT_EQ(button.text, c.button);
        EXPECT_FLOAT_EQ(button.opacity, c.acts ? 1.0f : 0.6f);
        if (shows == "dialog") {
            EXPECT_EQ(host.has("update-later"), c.cancel);
            EXPECT_TRUE(host.shows_text("New version v9.9.9 available"));
        } else {
            EXPECT_TRUE(host.shows_text(c.bar_label));
            EXPECT_TRUE(host.has("dismiss-update"));
        }
    }
}

TEST(UpdateControls, ClicksMoveTheOfferAndTheButtonKeepsItsFramesReadyFlag) {
    FrameHost host;
    // The hand-off works on a download in the process's private staging folder.
    const std::filesystem::path staging =
        updater::staging_folder(host.base.root() / "tmp", platform::process::current_process_id());
    ASSERT_TRUE(platform::files::create_fresh_private_directory(staging).ok());
    host.set([&](RootView& v) {
        v.release_info->store(updater::ReleaseInfo{"9.9.9", {}});
        v.download_status->store(UpdateStatus::ready());
        v.downloaded_update->store(updater::PendingInstall{"/opt/V", staging / "Vantorel-setup.tar.gz", "vantorel"});
    });
    // A button drawn in Ready applies the update even when the status changed before the click.
    const ui::Point at = host.window->center_of({ui::ElementId("update-now")});
    // The pointer rests on the button first, so the click itself draws no new frame.
    host.window->mouse_move(at);
    host.window->run_until_idle();
    host.with_view([](RootView& v, ui::Context<RootView>&) { v.download_status->store(UpdateStatus::idle()); });
    host.window->click(at);
    EXPECT_EQ(host.base.calls().swap_scripts.size(), 1u) << "the hand-off's script was started";
    EXPECT_TRUE(host.app.quitting()) << "the hand-off ends the program";
}

TEST(UpdateControls, LaterMovesTheOfferIntoTheBarAndDismissClosesIt) {
    FrameHost host;
    host.set([](RootView& v) {
        v.release_info->store(updater::ReleaseInfo{"9.9.9", {}});
        v.download_status->store(UpdateStatus::idle());
    });
    host.click("update-later");
    EXPECT_FALSE(host.has("update-now"));
    EXPECT_TRUE(host.has("do-update"));
    host.click("dismiss-update");
    EXPECT_FALSE(host.has("do-update"));
    EXPECT_FALSE(host.has("update-now"));
}

TEST(UpdateControls, APendingPromptHoldsTheDialogBackAndTheFilePromptLiesOnTop) {
    FrameHost host;
    host.set([](RootView& v) {
        v.release_info->store(updater::ReleaseInfo{"9.9.9", {}});
        v.cli_login_needed = 1;
    });
    EXPECT_FALSE(host.has("update-now"));
    host.click("cli-login-no");
    EXPECT_TRUE(host.has("update-now"));
    // With the file-name prompt open too, a click at the update button lands on the prompt's card.
    host.set([](RootView& v) { v.rename = shell::RenameField{"src", false, ""}; });
    host.window->click(host.window->center_of({ui::ElementId("update-now")}));
    EXPECT_EQ(host.view().download_status->load(), UpdateStatus::idle());
}

TEST(FileNamePrompt, TitleNameCaretAndInvalidNames) {
    FrameHost host;
    const struct {
        bool rename;
        const char* preset;
        const char* title;
        const char* field;
    } modes[] = {{false, "", "New file", "▏"}, {true, "main.rs", "Rename", "main.rs▏"}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.title);
        host.set([&](RootView& v) { v.rename = shell::RenameField{"src", m.rename, m.preset}; });
        EXPECT_TRUE(host.shows_text(m.title));
        EXPECT_TRUE(host.shows_text(m.field));
        EXPECT_TRUE(host.shows_text("Enter = confirm · Esc = cancel"));
    }
    host.set([](RootView& v) { v.rename = shell::RenameField{"", false, ""}; });
    for (const char* key : {"o", "k", "/", "\\", "|"}) host.window->key_down(key);
    ASSERT_TRUE(host.view().rename.has_value());
    EXPECT_EQ(host.view().rename->name, "ok");
    EXPECT_TRUE(host.shows_text("ok▏")) << "keys whose text holds a refused character are dropped";

    for (const char* bad : {"", "   ", ".", ".."}) {
        SCOPED_TRACE(std::string("name '") + bad + "'");
        const auto before = std::distance(std::filesystem::directory_iterator(host.base.project()),
                                          std::filesystem::directory_iterator());
        host.set([&](RootView& v) { v.rename = shell::RenameField{"", false, bad}; });
        host.window->key_down("enter");
        EXPECT_FALSE(host.view().rename.has_value());
        const std::string trimmed = std::string(bad) == "   " ? "" : bad;
        EXPECT_TRUE(host.shows_text("Invalid name: " + trimmed));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(host.base.project()),
                                std::filesystem::directory_iterator()),
                  before);
    }
}

TEST(Toast, PillInTheStatusBarsRowGoesAwayAfterFortySteps) {
    FrameHost host;
    host.set([](RootView& v) {
        v.input_focused = false;
        handlers::show_toast(v, "toast.copied");
    });
    const ui::ElementInfo pill = host.text("Copied");
    EXPECT_NEAR(pill.bounds.origin.x + pill.bounds.size.width / 2, 720.0f, 1.0f);
    EXPECT_GE(pill.bounds.top(), 900.0f - frame::kStatusBarHeightPx);
    EXPECT_LE(pill.bounds.bottom(), 900.0f);

    // The clock moves in 10 ms steps, so the 50 ms update steps come on time.
    auto advance = [&](int ms) { host.backend->advance(host.app, std::chrono::milliseconds(ms), std::chrono::milliseconds(10)); };
    // A second copy at 1 s keeps it for a full 2 s from then.
    advance(1000);
    EXPECT_TRUE(host.shows_text("Copied"));
    host.set([](RootView& v) { handlers::show_toast(v, "toast.copied"); });
    advance(1900);
    EXPECT_TRUE(host.shows_text("Copied"));
    // No input and no other redraw cause: the update loop's last step removes it.
    advance(150);
    EXPECT_EQ(host.view().toast_frames, 0u);
    EXPECT_FALSE(host.shows_text("Copied"));
}

TEST(Toast, EmptyTextShowsAnEmptyPillAboveTheOpenPrompt) {
    FrameHost host;
    host.set([](RootView& v) {
        v.cli_install_prompt = 1;
        handlers::show_toast_text(v, "Copied");
    });
    // The pill paints above the prompt's scrim: its pixels show the pill's panel colour, not the scrim.
    const ui::ElementInfo pill = host.text("Copied");
    const ui::Pixmap pixels = host.window->pixels();
    const std::uint32_t at = pixel_at(pixels, static_cast<int>(pill.bounds.origin.x - 6),
                                      static_cast<int>(pill.bounds.origin.y + pill.bounds.size.height / 2));
    const ui::Color panel = frame::theme_color(2);
    const std::uint32_t expected = (static_cast<std::uint32_t>(panel.r * 255 + 0.5f) << 16) |
                                   (static_cast<std::uint32_t>(panel.g * 255 + 0.5f) << 8) |
                                   static_cast<std::uint32_t>(panel.b * 255 + 0.5f);
    EXPECT_EQ(at, expected);
    // An empty text still shows the pill (padding and border only) at the same place.
    host.set([](RootView& v) { handlers::show_toast_text(v, ""); });
    EXPECT_FALSE(host.shows_text("Copied"));
    EXPECT_EQ(pixel_at(host.window->pixels(), 720, static_cast<int>(900 - frame::kStatusBarHeightPx / 2)), expected);
}

}  // namespace
}  // namespace vantorel::testing

namespace vantorel::testing {
namespace {

TEST(UpdateControls, UpdateNowInIdleStartsTheDownload) {
    FrameHost host;
    std::vector<std::string> downloads;
    host.base.services().download_and_run_installer = [&](updater::InstallerRequest request,
                                                          std::shared_ptr<shell::DownloadStatusSlot>,
                                                          std::shared_ptr<shell::DownloadedUpdateSlot>) {
        downloads.push_back(request.url);
    };
    host.base.install();
    host.set([](RootView& v) {
        updater::ReleaseInfo info;
        info.version = "9.9.9";
        info.release.url = "http://127.0.0.1:9/setup.tar.gz";
        info.release.sha256 = "ab12";
        v.release_info->store(info);
    });
    host.click("update-now");
    EXPECT_EQ(host.view().download_status->load(), UpdateStatus::downloading(0));
    EXPECT_EQ(downloads, std::vector<std::string>{"http://127.0.0.1:9/setup.tar.gz"});
    // The dialog now follows the download with a button that does not act.
    EXPECT_FLOAT_EQ(host.element("update-now").opacity, 0.6f);
}

// Every way the user puts a running download away ends it, also one the server stopped feeding: the real
// installer thread against a loopback server that stalls at 17 %. The download ends Idle with nothing staged,
// long before its read-idle limit, and the offer stands again where the window shows it.
TEST(UpdateControls, EveryWayOfPuttingADownloadAwayEndsIt) {
    enum class From { Dialog, Bar, Settings };
    struct Case {
        const char* name;
        From from;          // where the download was started
        const char* click;  // the control pressed, or none for Escape
        bool bar_after;     // the offer is in the bar afterwards
    };
    const Case cases[] = {
        {"the dialog's cancel", From::Dialog, "update-later", true},
        {"Escape on the dialog", From::Dialog, nullptr, true},
        {"the bar's close", From::Bar, "dismiss-update", false},
        // The bar was closed before: the settings' row is the only place that shows the download.
        {"the settings row's cancel", From::Settings, "settings-update-cancel", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::HttpServer server;
        server.enqueue(testing_support::ScriptedResponse::raw_response(
                           "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + std::string(17, 'x'))
                           .stall());
        FrameHost host;
        const std::filesystem::path temp = host.base.root() / "update-tmp";
        host.base.services().current_executable = [] { return std::optional<std::filesystem::path>("/opt/V/vantorel"); };
        host.base.services().download_and_run_installer = [temp](updater::InstallerRequest request,
                                                                 std::shared_ptr<shell::DownloadStatusSlot> status,
                                                                 std::shared_ptr<shell::DownloadedUpdateSlot> pending) {
            updater::InstallerEnvironment environment;
            environment.temp_folder = temp;
            environment.current_executable = [] { return vantorel_core::Result<std::filesystem::path>("/opt/V/vantorel"); };
            shell::run_installer_download(std::move(request), std::move(status), std::move(pending), environment);
        };
        host.use_real_threads();
        host.set([&](RootView& v) {
            updater::ReleaseInfo info;
            info.version = "9.9.9";
            info.release.url = server.url("/setup.tar.gz");
            info.release.sha256 = std::string(64, 'a');
            v.release_info->store(info);
            v.update_later = c.from != From::Dialog;
            v.update_dismissed = c.from == From::Settings;
            v.settings_open = c.from == From::Settings;
            v.settings_tab = static_cast<std::uint8_t>(settings::SettingsTab::General);
        });
        auto status_becomes = [&](const UpdateStatus& wanted) {
            // Generous: the cancel is seen within about 100 ms; the download's own limit is a minute.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (host.view().download_status->load() != wanted && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            host.redraw();  // the frame read next shows the status reached
            return host.view().download_status->load() == wanted;
        };
        // The settings' update row lies below the fold of its scrolling column.
        auto press = [&](const char* id) {
            if (c.from == From::Settings) scroll_into_view(*host.window, ui::ElementId(id), "settings-general");
            host.click(id);
        };
        press(c.from == From::Dialog ? "update-now" : c.from == From::Bar ? "do-update" : "settings-update");
        ASSERT_TRUE(status_becomes(UpdateStatus::downloading(17))) << "the download stalled at 17 %";
        if (c.click != nullptr)
            press(c.click);
        else
            host.window->key_down("escape");
        EXPECT_TRUE(status_becomes(UpdateStatus::idle()));
        EXPECT_FALSE(host.view().downloaded_update->load().has_value());
        EXPECT_FALSE(std::filesystem::exists(updater::staging_folder(temp, platform::process::current_process_id())));
        EXPECT_FALSE(host.has("update-now"));
        ASSERT_EQ(host.has("do-update"), c.bar_after);
        if (c.bar_after) {
            EXPECT_FLOAT_EQ(host.element("do-update").opacity, 1.0f) << "the offer acts again";
        }
        if (c.from == From::Settings) {
            host.window->mouse_move({1, 1});  // no hover style on what is read next
            host.redraw();
            EXPECT_FALSE(host.has("settings-update-cancel"));
            EXPECT_FLOAT_EQ(host.element("settings-update").opacity, 1.0f) << "the offer acts again";
        }
    }
}

}  // namespace
}  // namespace vantorel::testing

namespace vantorel::testing {
namespace {

TEST(CliPrompts, SendingToAPaneDismissesTheLoginPromptExceptAModelSwitch) {
    const struct {
        const char* text;
        bool prompt_stays;
    } cases[] = {{"hello", false}, {"/model gpt-5", true}, {"/model", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        FrameHost host;
        host.set([](RootView& v) {
            v.ensure_pane_slots();
            v.pane_agent[0] = shell::PaneAgent::Codex;
            v.cli_login_needed = 1;
        });
        host.set([&](RootView& v) { v.send_cli_input(0, c.text, {}); });
        EXPECT_EQ(host.has("cli-login-yes"), c.prompt_stays);
        EXPECT_FALSE(host.view().terminal.has_value()) << "nothing ran in the terminal";
    }
}

}  // namespace
}  // namespace vantorel::testing
