/*
 * Checks how a staged update replaces the installed program, from the generated shell text to a
 * real swap on disk. The first tests check the script text and its quoting; write_swap_script then
 * runs with RecordedSteps in place of the window and a fake starter, which pins down the order of
 * the callbacks. Later tests let /bin/sh run the script on temporary folder trees. They point HOME
 * into a TempDir before the script starts, because the script works out its install folder from
 * HOME at run time. The last test reads back the note a failed swap leaves.
 */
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
#include "vantorel_core/log/log.hpp"

namespace updater {
namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// Bounds the helper runs below never reach.
const platform::process::RunBounds kRoomy{{}, std::chrono::seconds(120), std::size_t{64} << 20};
using vantorel_core::Error;
using vantorel_core::Status;

TEST(SwapScript, QuotesEveryPathAndExpandsOnlyHome) {
    // Both the archive path and the note path hold a space and an apostrophe. An apostrophe cannot
    // stand inside single quotes, so the quoting closes them, adds an escaped one and opens them
    // again: it's becomes 'it'\''s'. The $x in the note path stays inside single quotes and
    // reaches the shell as plain text.
    const std::string script = swap_script_text("/tmp/it's a folder/vantorel-update-4242/Vantorel-setup.tar.gz",
                                                "vantorel", 4242, "/data/it's $x/update-failed.txt");
    // Adjacent literals with no comma between them form one entry, so the tar command and its fail
    // clause are one script line, and so are rm and rmdir. A comma added between them would ask
    // for lines the script does not have.
    const std::string lines[] = {
        "while kill -0 4242 2>/dev/null && [ \"$waited\" -lt 60 ]; do sleep 1; waited=$((waited + 1)); done",
        "dest=\"$HOME\"'/.local/opt/Vantorel'",
        "new=\"$HOME\"'/.local/opt/Vantorel.new'",
        "tar -xzf '/tmp/it'\\''s a folder/vantorel-update-4242/Vantorel-setup.tar.gz' -C \"$new\" || "
        "fail \"업데이트 압축 해제 실패(tar 종료 코드 $?)\"",
        "  printf '%s\\n' \"$1\" > '/data/it'\\''s $x/update-failed.txt'",
        "rm -f -- '/tmp/it'\\''s a folder/vantorel-update-4242/Vantorel-setup.tar.gz' \"$0\"; "
        "rmdir -- '/tmp/it'\\''s a folder/vantorel-update-4242' 2>/dev/null",
    };
    // The newlines on both sides make this a match of a whole line, so a longer line that merely
    // contains the text fails. The order of the lines is not compared.
    for (const std::string& line : lines) EXPECT_NE(script.find("\n" + line + "\n"), std::string::npos) << line;
}

TEST(SwapScript, RestartPathIsTheProgramFolderJoinedWithTheAppName) {
    // The quoted $dest and the single-quoted rest touch without a space, so the shell joins them
    // into one word. In the second case $(x) has to stay part of the file name instead of running
    // as a command. The redirections and the closing & let the restarted program run in the
    // background without the script's streams.
    struct Case {
        std::string app_name;
        std::string start_line;
    } cases[] = {
        {"Vantorel", "\"$dest\"'/Vantorel' </dev/null >/dev/null 2>&1 &"},
        {"van'torel $(x)", "\"$dest\"'/van'\\''torel $(x)' </dev/null >/dev/null 2>&1 &"},
    };
    for (const Case& c : cases) {
        std::string script = swap_script_text("/tmp/a.tar.gz", c.app_name, 7, "/data/update-failed.txt");
        EXPECT_NE(script.find("\n" + c.start_line + "\n"), std::string::npos) << script;
    }
}

TEST(ShellQuoted, SingleQuotesSurviveAShellRoundTrip) {
    // Unquoted, the lone apostrophe would open a string that does not end, and the fourth text
    // would have its variable, backquotes and star expanded by the shell.
    const std::string texts[] = {"plain", "it's", "'", "$HOME `id` \"q\" \\ *", ""};
    for (const std::string& text : texts) {
        // printf %s adds no newline, so the captured output can be compared with the text byte for
        // byte.
        auto echoed = platform::process::run_and_capture(
            platform::process::Command("/bin/sh").arg("-c").arg("printf %s " + shell_quoted(text)), kRoomy);
        ASSERT_TRUE(echoed.ok());
        EXPECT_EQ(echoed.value().standard_output, text) << shell_quoted(text);
    }
}

// The window's side of the hand-off, recorded in order.
struct RecordedSteps {
    std::vector<std::string> calls;
    // Starts as ready, so a case that expects ready and has no "status" among its calls shows that
    // the hand-off left the status alone.
    UpdateStatus status = UpdateStatus::ready();
    // The callbacks capture this, so the RecordedSteps object must stay in place for as long as
    // the returned steps are used.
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
    // The calls column shows that saving and stopping the agents come before the script is written
    // or started: both failures still list them first. A failure then replaces "quit" with
    // "status" and "redraw", so the window stays open and shows the text. With nothing staged, no
    // callback runs at all.
    struct Case {
        const char* name;
        bool staged;              // a PendingInstall is in the slot
        bool staging_folder;      // the staging folder still exists
        // In the "start fails" case the Error also carries "No such file", but the expected status
        // text has the main message alone.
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
        // Uses the same temporary folder and process id as the environment below; with other
        // values the script would be looked for in the wrong folder. Where the folder is not
        // created, writing the script fails, which is the "script not writable" case.
        const fs::path staging = staging_folder(temp.path(), 4242);
        if (c.staging_folder) {
            ASSERT_TRUE(platform::files::create_fresh_private_directory(staging).ok());
        }
        std::optional<PendingInstall> pending;
        // The install folder /opt/V does not turn up in the expected script: swap_script_text
        // takes no such argument, and the destination is built from HOME.
        if (c.staged) pending = PendingInstall{"/opt/V", staging / "Vantorel-setup.tar.gz", "vantorel"};
        RecordedSteps steps;
        std::vector<fs::path> started;
        // The fake starter records the path and returns the outcome of the case, so no script is
        // run here.
        HandOffEnvironment environment{temp.path(), 4242, [&](const fs::path& script) {
                                           started.push_back(script);
                                           return c.start;
                                       },
                                       {}};

        write_swap_script(pending, steps.steps(), environment);

        EXPECT_EQ(steps.calls, c.calls);
        EXPECT_EQ(steps.status, c.status);
        // A failing start still counts as written: the script is on disk and the starter was
        // called before the failure came back. A missing staging folder stops the hand-off before
        // the starter.
        const bool written = c.staged && c.staging_folder;
        EXPECT_EQ(started, written ? std::vector<fs::path>{staging / "swap.sh"} : std::vector<fs::path>{});
        if (written) {
            // The environment above leaves its last field empty, and the script is then expected
            // to name update_failure_note_path() as the place for its note.
            EXPECT_EQ(testing_support::read_file(staging / "swap.sh"),
                      swap_script_text(staging / "Vantorel-setup.tar.gz", "vantorel", 4242, update_failure_note_path()));
            struct stat info {};
            // lstat does not follow links, so the mode belongs to the script itself. 0700 lets the
            // owner read, write and execute it and gives nobody else access.
            ASSERT_EQ(::lstat((staging / "swap.sh").c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, 0700u);
        }
    }
}

// Packs a small release whose program is a shell script and returns the archive's bytes. The
// program writes the path it was started from into $HOME/marker, with HOME read when it runs, not
// when it is packed. A failed tar is reported with EXPECT_TRUE, since the ASSERT macros cannot be
// used in a function that returns a value.
std::string build_release_archive(const fs::path& work) {
    const fs::path package = work / "package";
    testing_support::write_file(package / "vantorel",
                                "#!/bin/sh\nprintf 'started from %s\\n' \"$0\" > \"$HOME/marker\"\n");
    fs::permissions(package / "vantorel", fs::perms::owner_all);
    testing_support::write_file(package / "resources" / "note.txt", "new version");
    // With -C and "." the entries sit at the top of the archive, with no folder around them, so
    // unpacking puts vantorel directly into the folder given to tar.
    auto packed = platform::process::run_and_capture(platform::process::Command("tar").args(
        {"-czf", (work / "release.tar.gz").string(), "-C", package.string(), "."}), kRoomy);
    EXPECT_TRUE(packed.ok() && packed.value().status.success());
    return testing_support::read_file(work / "release.tar.gz");
}

TEST(WriteSwapScript, ScriptInstallsAndRestartsOnceTheOldProcessHasEnded) {
    TempDir temp;
    // The space and the apostrophe put the quoting to work in a real run, for HOME as well as for
    // the staging path.
    const fs::path home = temp / "home dir";
    const fs::path tmp = temp / "it's tmp";
    fs::create_directories(home);
    fs::create_directories(tmp);
    // Has to be set before the script is started, because the script and the program it restarts
    // inherit it.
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
    // The child's id goes into the staging folder's name and into the script's wait loop, so the
    // installer and the hand-off must be given the same one.
    installer.process_id = pid;
    // The file name gives the script its program name. The folder /usr/lib/x has no part in where
    // the update lands: the checks below find it under HOME.
    installer.current_executable = [] { return vantorel_core::Result<fs::path>(fs::path("/usr/lib/x/vantorel")); };
    download_and_run_installer({server.url("/release.tar.gz"), test::sha256_of(archive), {}}, reports, installer);
    ASSERT_EQ(status, UpdateStatus::ready());

    RecordedSteps steps;
    const fs::path note = temp / "data" / "update-failed.txt";
    // The real starter has to return while the script is still waiting, since the script waits for
    // a child that this test reaps further down.
    write_swap_script(pending, steps.steps(), HandOffEnvironment{tmp, pid, start_swap_script, note});
    EXPECT_EQ(steps.calls, (std::vector<std::string>{"save", "stop agents", "quit"}));

    // Nothing is installed while the old process lives (it stays a zombie, so alive, until reaped here).
    const fs::path marker = home / "marker";
    // try_wait is what reaps the child. While it reports no end, kill -0 in the script still finds
    // the process, so the marker check after it cannot race with the swap.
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
    // Waits up to 30 seconds (3000 rounds of 10 ms) for two things: the restarted program's line
    // and the removal of the staging folder. They come from separate processes, so waiting for one
    // alone would leave the checks on the other to chance.
    for (int i = 0; i < 3000 && !(marker_written() && !fs::exists(staging_folder(tmp, pid))); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    const fs::path program = home / ".local/opt/Vantorel/vantorel";
    ASSERT_TRUE(fs::exists(marker));
    // The program reports its own $0, so this proves that the copy in the install folder was
    // started, by its full path.
    EXPECT_EQ(testing_support::read_file(marker), "started from " + program.string() + "\n");
    EXPECT_EQ(testing_support::read_file(home / ".local/opt/Vantorel/resources/note.txt"), "new version");
    EXPECT_FALSE(fs::exists(staged));
    // The swap takes its leftovers with it: the script and its staging folder are gone too.
    EXPECT_FALSE(fs::exists(staging_folder(tmp, pid)));
    EXPECT_FALSE(fs::exists(note));
    EXPECT_FALSE(fs::exists(home / ".local/opt/Vantorel.new"));
    EXPECT_FALSE(fs::exists(home / ".local/opt/Vantorel.old"));
}

// The id of a process that has ended, for a script that must not wait.
int ended_process_id() {
    // Returns 0 when the child cannot be started, and callers check for it: kill -0 0 addresses
    // the caller's own process group and succeeds, so the script would wait out its full limit.
    auto child = platform::process::Command("true").spawn();
    if (!child.ok()) return 0;
    const int pid = child.value().id();
    // The child has to be reaped before its id is handed out. An ended but unreaped process still
    // answers kill -0, and the script would wait for it.
    while (true) {
        auto ended = child.value().try_wait();
        if (!ended.ok() || ended.value()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return pid;
}

// An archive that does not unpack whole, or lacks the program, never goes over the program folder: the old
// folder stays as it was, one line tells why, the old program starts again and the archive is removed.
TEST(SwapScript, FailedUnpackKeepsTheOldProgramAndLeavesOneLine) {
    TempDir source;
    const std::string good = build_release_archive(source.path());
    // The expected lines for the two broken archives stop before the exit code, which is left to
    // tar. The cut archive begins as valid gzip and ends in mid-stream, so tar may have unpacked
    // some files before it fails.
    struct Case {
        const char* name;
        std::string archive;
        std::string line_start;
    } cases[] = {
        {"not an archive", "this is not gzip", "업데이트 압축 해제 실패(tar 종료 코드 "},
        {"cut short", good.substr(0, good.size() / 2), "업데이트 압축 해제 실패(tar 종료 코드 "},
        {"no program inside", "", "업데이트에 실행 파일 없음"},
    };
    {
        // A whole archive whose package lacks the program.
        TempDir work;
        testing_support::write_file(work / "package" / "resources" / "note.txt", "new version");
        auto packed = platform::process::run_and_capture(platform::process::Command("tar").args(
            {"-czf", (work / "other.tar.gz").string(), "-C", (work / "package").string(), "."}), kRoomy);
        ASSERT_TRUE(packed.ok() && packed.value().status.success());
        // Fills the third row by its position, so "no program inside" must stay at index 2 when
        // rows are added or moved.
        cases[2].archive = testing_support::read_file(work / "other.tar.gz");
    }
    const int ended = ended_process_id();
    ASSERT_NE(ended, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir temp;
        const fs::path home = temp / "home";
        const fs::path program_folder = home / ".local/opt/Vantorel";
        testing_support::write_file(program_folder / "vantorel",
                                    "#!/bin/sh\nprintf 'old started\\n' > \"$HOME/marker\"\n");
        fs::permissions(program_folder / "vantorel", fs::perms::owner_all);
        testing_support::write_file(program_folder / "resources" / "note.txt", "old version");
        testing_support::ScopedEnv home_env("HOME", home.c_str());
        const fs::path archive = temp / "Vantorel-setup.tar.gz";
        testing_support::write_file(archive, c.archive);
        // The data folder is not created here, so the script has to make it before it can write
        // the note.
        const fs::path note = temp / "data" / "update-failed.txt";
        const fs::path script = temp / "swap.sh";
        testing_support::write_file(script, swap_script_text(archive, "vantorel", ended, note));

        // Runs the script in the foreground, so the files can be checked as soon as it returns. It
        // needs no execute permission, since /bin/sh is given its path, and that path is also the
        // $0 the script deletes.
        auto ran = platform::process::run_and_capture(platform::process::Command("/bin/sh").arg(script.string()), kRoomy);
        ASSERT_TRUE(ran.ok());
        EXPECT_FALSE(ran.value().status.success());

        EXPECT_EQ(testing_support::read_file(program_folder / "resources" / "note.txt"), "old version");
        EXPECT_NE(testing_support::read_file(program_folder / "vantorel").find("old started"), std::string::npos);
        const std::string line = testing_support::read_file(note);
        EXPECT_EQ(line.rfind(c.line_start, 0), 0u) << line;
        // The first newline must be the last character. An empty note would slip through, as npos
        // equals 0 - 1 in unsigned arithmetic, but the prefix check before this one already fails
        // for it.
        EXPECT_EQ(line.find('\n'), line.size() - 1) << line;  // one line
        EXPECT_FALSE(fs::exists(home / ".local/opt/Vantorel.new"));
        EXPECT_FALSE(fs::exists(archive));
        EXPECT_FALSE(fs::exists(script));
        // The old program is started in the background and may write its marker after the script
        // has ended, so this waits up to 30 seconds.
        for (int i = 0; i < 3000 && !fs::exists(home / "marker"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(fs::exists(home / "marker"));  // the old program runs again
    }
}

// A program folder the user made read-only (mode 555) is swapped like any other, and leaves no old folder
// behind that would stop the next update. Root passes a mode, so a test run as root runs the script as the
// user nobody, who owns the folders.
TEST(SwapScript, AReadOnlyProgramFolderIsSwappedAndLeavesNoOldFolderForTheNextUpdate) {
    TempDir temp;
    const std::string archive = build_release_archive(temp / "source");
    const fs::path home = temp / "home";
    const fs::path program_folder = home / ".local/opt/Vantorel";
    testing_support::write_file(program_folder / "vantorel", "#!/bin/sh\nprintf 'old started\\n' > \"$HOME/marker\"\n");
    fs::permissions(program_folder / "vantorel", fs::perms::owner_all);
    testing_support::write_file(program_folder / "resources" / "note.txt", "old version");
    testing_support::ScopedEnv home_env("HOME", home.c_str());
    const int ended = ended_process_id();
    ASSERT_NE(ended, 0);
    const bool as_root = ::geteuid() == 0;
    // The second round swaps the folder the first one installed, made read-only again. A
    // Vantorel.old left by round one would be in its way.
    for (int update = 1; update <= 2; ++update) {
        SCOPED_TRACE("update " + std::to_string(update));
        // Each round gets its own archive and script, because a swap deletes both.
        const fs::path work = temp / ("update-" + std::to_string(update));
        testing_support::write_file(work / "Vantorel-setup.tar.gz", archive);
        const fs::path note = work / "data" / "update-failed.txt";
        const fs::path script = work / "swap.sh";
        testing_support::write_file(script, swap_script_text(work / "Vantorel-setup.tar.gz", "vantorel", ended, note));
        // Without this the marker of round one would satisfy the wait in round two. In round one
        // there is none, and removing a missing file does no harm.
        fs::remove(home / "marker");
        // Removing entries needs write permission on their folder, so at 0555 an owner other than
        // root cannot empty the old folder until its mode is changed.
        for (const fs::path& folder : {program_folder / "resources", program_folder})
            fs::permissions(folder, fs::perms(0555));
        platform::process::Command command(as_root ? "setpriv" : "/bin/sh");
        if (as_root) {
            // Repeated in each round, since the archive and script just written belong to root. It
            // covers the whole temporary folder, so the unprivileged user can replace the program
            // folder and write the note and the marker.
            auto owned = platform::process::run_and_capture(
                platform::process::Command("chown").args({"-R", "65534:65534", temp.path().string()}), kRoomy);
            ASSERT_TRUE(owned.ok() && owned.value().status.success());
            command.args({"--reuid=65534", "--regid=65534", "--clear-groups", "/bin/sh"});
        }
        // The script's path comes last in both forms: after /bin/sh itself, or after setpriv, its
        // options and /bin/sh.
        command.arg(script.string());
        auto ran = platform::process::run_and_capture(command, kRoomy);
        ASSERT_TRUE(ran.ok());
        EXPECT_TRUE(ran.value().status.success()) << ran.value().standard_error;
        // The streamed text is evaluated only when the expectation fails, so a missing note is not
        // read.
        EXPECT_FALSE(fs::exists(note)) << testing_support::read_file(note);
        EXPECT_EQ(testing_support::read_file(program_folder / "resources" / "note.txt"), "new version");
        EXPECT_FALSE(fs::exists(home / ".local/opt/Vantorel.old"));
        EXPECT_FALSE(fs::exists(home / ".local/opt/Vantorel.new"));
        for (int i = 0; i < 3000 && !fs::exists(home / "marker"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(fs::exists(home / "marker"));  // the new program runs
    }
}

// The next start logs the note's line once and removes the note.
TEST(SwapScript, NextStartLogsTheFailureNoteOnceAndRemovesIt) {
    // Accepts records of every level and keeps only their messages, so the final comparison also
    // catches a record logged once too often.
    struct Recorder : vantorel_core::log::Logger {
        std::vector<std::string> records;
        bool enabled(vantorel_core::log::Level, std::string_view) const override { return true; }
        void write(vantorel_core::log::Level, std::string_view, std::string_view message) override {
            records.emplace_back(message);
        }
    } recorder;
    // The logger is global and recorder lives on this stack, so the earlier logger is put back
    // before the test ends. The checks in between are EXPECTs for that reason: a failing ASSERT
    // would return early and leave a dangling pointer installed.
    vantorel_core::log::Logger* before = vantorel_core::log::installed();
    vantorel_core::log::install(&recorder);
    TempDir temp;
    const fs::path note = temp / "update-failed.txt";
    // With no note there is nothing to return and nothing to log, which is how a start after a
    // successful update looks.
    EXPECT_EQ(log_update_failure_note(note), std::nullopt);
    testing_support::write_file(note, "업데이트 압축 해제 실패(tar 종료 코드 2)\n");
    // The returned line has lost its newline. The log record puts a prefix before it, while the
    // returned value is the bare line.
    EXPECT_EQ(log_update_failure_note(note), std::optional<std::string>("업데이트 압축 해제 실패(tar 종료 코드 2)"));
    EXPECT_FALSE(fs::exists(note));
    EXPECT_EQ(log_update_failure_note(note), std::nullopt);
    vantorel_core::log::install(before);
    EXPECT_EQ(recorder.records, std::vector<std::string>{"지난 업데이트 실패: 업데이트 압축 해제 실패(tar 종료 코드 2)"});
}

}  // namespace
}  // namespace updater
