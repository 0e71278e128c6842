#include "updater/hand_off.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>
#include <vector>

#include "digest.hpp"
#include "platform/files/private_file.hpp"
#include "platform/process/command.hpp"
#include "platform/process/run.hpp"
#include "testing/http_server.hpp"
#include "testing/temp_dir.hpp"
#include "updater/installer.hpp"

namespace updater {
namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using vantorel_core::Error;
using vantorel_core::Status;

TEST(SwapScript, QuotesEveryPathAndExpandsOnlyHome) {
    const std::string script =
        swap_script_text("/tmp/it's a folder/vantorel-update-4242/Vantorel-setup.tar.gz", "vantorel", 4242);
    EXPECT_EQ(script,
              "#!/bin/sh\n"
              "waited=0\n"
              "while kill -0 4242 2>/dev/null && [ \"$waited\" -lt 60 ]; do sleep 1; waited=$((waited + 1)); done\n"
              "mkdir -p -- \"$HOME\"'/.local/opt/Vantorel'\n"
              "tar -xzf '/tmp/it'\\''s a folder/vantorel-update-4242/Vantorel-setup.tar.gz' -C "
              "\"$HOME\"'/.local/opt/Vantorel'\n"
              "\"$HOME\"'/.local/opt/Vantorel/vantorel' </dev/null >/dev/null 2>&1 &\n"
              "rm -f -- '/tmp/it'\\''s a folder/vantorel-update-4242/Vantorel-setup.tar.gz'\n");
}

TEST(SwapScript, RestartPathIsTheProgramFolderJoinedWithTheAppName) {
    struct Case {
        std::string app_name;
        std::string start_line;
    } cases[] = {
        {"Vantorel", "\"$HOME\"'/.local/opt/Vantorel/Vantorel' </dev/null >/dev/null 2>&1 &"},
        {"van'torel $(x)", "\"$HOME\"'/.local/opt/Vantorel/van'\\''torel $(x)' </dev/null >/dev/null 2>&1 &"},
    };
    for (const Case& c : cases) {
        std::string script = swap_script_text("/tmp/a.tar.gz", c.app_name, 7);
        EXPECT_NE(script.find("\n" + c.start_line + "\n"), std::string::npos) << script;
    }
}

TEST(ShellQuoted, SingleQuotesSurviveAShellRoundTrip) {
    const std::string texts[] = {"plain", "it's", "'", "$HOME `id` \"q\" \\ *", ""};
    for (const std::string& text : texts) {
        auto echoed = platform::process::run_and_capture(
            platform::process::Command("/bin/sh").arg("-c").arg("printf %s " + shell_quoted(text)));
        ASSERT_TRUE(echoed.ok());
        EXPECT_EQ(echoed.value().standard_output, text) << shell_quoted(text);
    }
}

// The window's side of the hand-off, recorded in order.
struct RecordedSteps {
    std::vector<std::string> calls;
    UpdateStatus status = UpdateStatus::ready();
    HandOffSteps steps() {
        return {[this] { calls.push_back("save"); }, [this] { calls.push_back("stop agents"); },
                [this] { calls.push_back("quit"); },
                [this](UpdateStatus next) {
                    calls.push_back("status");
                    status = std::move(next);
                },
                [this] { calls.push_back("redraw"); }};
    }
};

TEST(WriteSwapScript, OutcomesOfTheHandOff) {
    struct Case {
        const char* name;
        bool staged;              // a PendingInstall is in the slot
        bool staging_folder;      // the staging folder still exists
        Status start;             // what starting the script gives
        std::vector<std::string> calls;
        UpdateStatus status;
    } cases[] = {
        {"started", true, true, Status::success(), {"save", "stop agents", "quit"}, UpdateStatus::ready()},
        {"start fails", true, true, Error{"스왑 헬퍼 실행 실패", {"No such file"}},
         {"save", "stop agents", "status", "redraw"}, UpdateStatus::failed("재시작 실패: 스왑 헬퍼 실행 실패")},
        {"script not writable", true, false, Status::success(), {"save", "stop agents", "status", "redraw"},
         UpdateStatus::failed("재시작 실패: 스왑 스크립트 쓰기 실패")},
        {"nothing staged", false, true, Status::success(), {}, UpdateStatus::ready()},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir temp;
        const fs::path staging = staging_folder(temp.path(), 4242);
        if (c.staging_folder) {
            ASSERT_TRUE(platform::files::create_fresh_private_directory(staging).ok());
        }
        std::optional<PendingInstall> pending;
        if (c.staged) pending = PendingInstall{"/opt/V", staging / "Vantorel-setup.tar.gz", "vantorel"};
        RecordedSteps steps;
        std::vector<fs::path> started;
        HandOffEnvironment environment{temp.path(), 4242, [&](const fs::path& script) {
                                           started.push_back(script);
                                           return c.start;
                                       }};

        write_swap_script(pending, steps.steps(), environment);

        EXPECT_EQ(steps.calls, c.calls);
        EXPECT_EQ(steps.status, c.status);
        const bool written = c.staged && c.staging_folder;
        EXPECT_EQ(started, written ? std::vector<fs::path>{staging / "swap.sh"} : std::vector<fs::path>{});
        if (written) {
            EXPECT_EQ(testing_support::read_file(staging / "swap.sh"),
                      swap_script_text(staging / "Vantorel-setup.tar.gz", "vantorel", 4242));
            struct stat info {};
            ASSERT_EQ(::lstat((staging / "swap.sh").c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, 0700u);
        }
    }
}

std::string build_release_archive(const fs::path& work) {
    const fs::path package = work / "package";
    testing_support::write_file(package / "vantorel",
                                "#!/bin/sh\nprintf 'started from %s\\n' \"$0\" > \"$HOME/marker\"\n");
    fs::permissions(package / "vantorel", fs::perms::owner_all);
    testing_support::write_file(package / "resources" / "note.txt", "new version");
    auto packed = platform::process::run_and_capture(platform::process::Command("tar").args(
        {"-czf", (work / "release.tar.gz").string(), "-C", package.string(), "."}));
    EXPECT_TRUE(packed.ok() && packed.value().status.success());
    return testing_support::read_file(work / "release.tar.gz");
}

TEST(WriteSwapScript, ScriptInstallsAndRestartsOnceTheOldProcessHasEnded) {
    TempDir temp;
    const fs::path home = temp / "home dir";
    const fs::path tmp = temp / "it's tmp";
    fs::create_directories(home);
    fs::create_directories(tmp);
    testing_support::ScopedEnv home_env("HOME", home.c_str());
    const std::string archive = build_release_archive(temp.path());

    // The process the script waits for: a short-lived child standing in for the running program.
    auto old_program = platform::process::Command("sleep").arg("1").spawn();
    ASSERT_TRUE(old_program.ok());
    const int pid = old_program.value().id();

    testing_support::HttpServer server;
    server.enqueue(testing_support::ScriptedResponse::with_body(200, archive, "application/gzip"));
    UpdateStatus status = UpdateStatus::downloading(0);
    std::optional<PendingInstall> pending;
    InstallerReports reports{[&](UpdateStatus next) { status = std::move(next); },
                             [&](PendingInstall install) { pending = std::move(install); }};
    InstallerEnvironment installer;
    installer.temp_folder = tmp;
    installer.process_id = pid;
    installer.current_executable = [] { return vantorel_core::Result<fs::path>(fs::path("/usr/lib/x/vantorel")); };
    download_and_run_installer({server.url("/release.tar.gz"), test::sha256_of(archive)}, reports, installer);
    ASSERT_EQ(status, UpdateStatus::ready());

    RecordedSteps steps;
    write_swap_script(pending, steps.steps(), HandOffEnvironment{tmp, pid});
    EXPECT_EQ(steps.calls, (std::vector<std::string>{"save", "stop agents", "quit"}));

    // Nothing is installed while the old process lives (it stays a zombie, so alive, until reaped here).
    const fs::path marker = home / "marker";
    for (;;) {
        auto ended = old_program.value().try_wait();
        ASSERT_TRUE(ended.ok());
        if (ended.value()) break;
        EXPECT_FALSE(fs::exists(marker));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const fs::path staged = staging_folder(tmp, pid) / "Vantorel-setup.tar.gz";
    // The restarted program's shell creates the marker before its line is written: wait for the whole line.
    const auto marker_written = [&] {
        if (!fs::exists(marker)) return false;
        const std::string text = testing_support::read_file(marker);
        return !text.empty() && text.back() == '\n';
    };
    for (int i = 0; i < 3000 && !(marker_written() && !fs::exists(staged)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    const fs::path program = home / ".local/opt/Vantorel/vantorel";
    ASSERT_TRUE(fs::exists(marker));
    EXPECT_EQ(testing_support::read_file(marker), "started from " + program.string() + "\n");
    EXPECT_EQ(testing_support::read_file(home / ".local/opt/Vantorel/resources/note.txt"), "new version");
    EXPECT_FALSE(fs::exists(staged));
    EXPECT_TRUE(fs::exists(staging_folder(tmp, pid) / "swap.sh"));
}

}  // namespace
}  // namespace updater
