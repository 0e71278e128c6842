/*
 * Runs the desktop services against small shell scripts in place of the real programs, and checks
 * the recording desktop against its own script. FakePrograms writes the scripts into a temporary
 * folder that serves as the search path; a script saves its arguments beside itself, and the test
 * reads them back after the call. Each run overwrites the record, so it has to be read before the
 * same program is started again.
 */
#include "platform/desktop/system_desktop.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/desktop/recording_desktop.hpp"
#include "testing/temp_dir.hpp"

namespace platform::desktop {
namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;
using Argv = std::vector<std::string>;

// A folder of fake programs that record their argv (NUL-separated) beside themselves.
class FakePrograms {
public:
    // `body` runs after the arguments are recorded.
    void add(const std::string& name, const std::string& body = "exit 0") {
        fs::path path = dir_ / name;
        // The record is written before `body` runs, so it exists even when the body exits with an
        // error or never returns. A NUL ends each argument because an argument can hold spaces,
        // quotes or newlines but no NUL.
        write_file(path, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$0.argv\"\n" + body + "\n");
        fs::permissions(path, fs::perms::owner_all);
    }
    Argv argv_of(const std::string& name) const {
        fs::path record = dir_ / (name + ".argv");
        // Keeps a program that never ran apart from one run without arguments, whose empty record
        // gives an empty list.
        if (!fs::exists(record)) {
            return {"<not run>"};
        }
        std::string bytes = read_file(record);
        Argv out;
        std::size_t start = 0;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            // Each NUL closes one argument: for "trash", NUL, "/x", NUL the first ends at index 5,
            // start moves to 6, and the second is the two bytes before index 8. An empty argument
            // is kept as an empty string.
            if (bytes[i] == '\0') {
                out.push_back(bytes.substr(start, i - start));
                start = i + 1;
            }
        }
        return out;
    }
    // The grace is generous: a fake opener that fails must be seen to fail even on a loaded machine.
    SystemDesktop desktop(std::chrono::milliseconds opener_grace = std::chrono::seconds(20)) const {
        SystemDesktopOptions options;
        // Replaces the PATH of the test process, so a program that was not added here counts as
        // missing even if the machine has it.
        options.search_path = dir_.path().string();
        options.opener_grace = opener_grace;
        options.quick_program_limit = std::chrono::milliseconds(30000);
        return SystemDesktop(options);
    }
    const fs::path& dir() const { return dir_.path(); }

private:
    TempDir dir_;
};

// Texts that would be split, expanded or taken for options if they went through a shell or stood
// bare on a command line. None holds a colon, so open() treats each one as a path.
const std::vector<std::string> tricky_texts = {
    "a file with spaces.txt", "it's \"quoted\"", "a&b;c", "-rf", "--help", "$(touch pwned) `x` | y > z",
};

TEST(SystemDesktop, PassesEveryArgumentUntouchedAndNeverAsAnOption) {
    FakePrograms fakes;
    fakes.add("xdg-open");
    fakes.add("gio");
    fakes.add("notify-send");
    SystemDesktop desktop = fakes.desktop();
    std::string cwd = fs::current_path().string();
    for (const std::string& text : tricky_texts) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(desktop.open(text).ok());
        // A path arrives in absolute form, so "-rf" is expected as the working directory followed
        // by "/-rf".
        EXPECT_EQ(fakes.argv_of("xdg-open"), Argv{cwd + "/" + text});

        ASSERT_TRUE(desktop.move_to_trash(text).ok());
        EXPECT_EQ(fakes.argv_of("gio"), (Argv{"trash", cwd + "/" + text}));

        ASSERT_TRUE(desktop.notify(text, "body: " + text).ok());
        // Title and body are no paths and must arrive unchanged; only the "--" before them keeps
        // "--help" from being an option.
        EXPECT_EQ(fakes.argv_of("notify-send"), (Argv{"--app-name=Vantorel", "--", text, "body: " + text}));
    }
    // A shell that expanded the $(touch pwned) text in the working directory would have left this
    // file.
    EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
}

TEST(SystemDesktop, OpensUrlsAsTheyStandAndRevealsTheFolderOfAFile) {
    FakePrograms fakes;
    fakes.add("xdg-open");
    SystemDesktop desktop = fakes.desktop();
    // Only the part before the first colon decides that this is a URL, so the space, quotes and
    // "&" after it neither matter nor get altered.
    const std::string url = "https://example.com/search?q=a b&c='d';e";
    ASSERT_TRUE(desktop.open(url).ok());
    EXPECT_EQ(fakes.argv_of("xdg-open"), Argv{url});

    ASSERT_TRUE(desktop.reveal("/tmp/some folder/-x; rm.txt").ok());
    // The folder is worked out from the path's text alone, so neither it nor the file has to
    // exist.
    EXPECT_EQ(fakes.argv_of("xdg-open"), Argv{"/tmp/some folder"});
}

TEST(SystemDesktop, AMissingProgramIsAClearError) {
    FakePrograms fakes;  // empty search path folder
    SystemDesktop desktop = fakes.desktop();
    struct Case {
        vantorel_core::Status status;
        std::string program, package;
    };
    std::vector<Case> cases;
    // The arguments are well formed, so each call gets past its path checks and fails at the
    // program lookup.
    cases.push_back({desktop.open("x"), "xdg-open", "xdg-utils"});
    cases.push_back({desktop.reveal("/a/b"), "xdg-open", "xdg-utils"});
    cases.push_back({desktop.move_to_trash("x"), "gio", "libglib2.0-bin"});
    cases.push_back({desktop.notify("t", "b"), "notify-send", "libnotify-bin"});
    auto picked = desktop.pick_folder({"Pick", std::nullopt});
    // A pick gives a Result with a value, so it is reduced to a Status that keeps the error, to
    // fit the same loop as the other calls.
    cases.push_back({picked ? vantorel_core::Status() : vantorel_core::Status(picked.error()), "zenity", "zenity"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        ASSERT_FALSE(c.status.ok());
        EXPECT_NE(c.status.error().message.find("program " + c.program + " was not found"), std::string::npos)
            << c.status.error().message;
        EXPECT_NE(c.status.error().message.find(c.package), std::string::npos);
    }
}

TEST(SystemDesktop, AFailingProgramReportsItsExitCodeAndMessage) {
    FakePrograms fakes;
    fakes.add("gio", "echo 'gio: file: No such file or directory' >&2; exit 2");
    fakes.add("xdg-open", "exit 4");
    SystemDesktop desktop = fakes.desktop();
    auto trashed = desktop.move_to_trash("/nope");
    ASSERT_FALSE(trashed.ok());
    // The newline that echo adds is trimmed from the captured error output before it joins the
    // message.
    EXPECT_EQ(trashed.error().message, "gio failed (exit code 2): gio: file: No such file or directory");
    auto opened = desktop.open("/nope");
    ASSERT_FALSE(opened.ok());
    // The opener's streams go to the null device, so its error has an exit code but no text from
    // the program.
    EXPECT_EQ(opened.error().message, "xdg-open failed (exit code 4)");
    // An empty target is no URL, and the path check refuses it before any program is started.
    EXPECT_FALSE(desktop.open("").ok());
}

TEST(SystemDesktop, AnOpenerThatKeepsRunningCountsAsStarted) {
    FakePrograms fakes;
    // exec turns the shell itself into sleep, so the process being waited for is the one that
    // lasts 30 s.
    fakes.add("xdg-open", "exec sleep 30");
    // The 300 ms grace runs out long before the opener ends, which open() must report as success.
    SystemDesktop desktop = fakes.desktop(std::chrono::milliseconds(300));
    auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(desktop.open("https://example.com").ok());
    // Not held for the opener's 30 s; the margin over the grace is for a loaded machine.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
}

TEST(SystemDesktop, FolderPickerAnswersCancelsAndFails) {
    FakePrograms fakes;
    SystemDesktop desktop = fakes.desktop();
    struct Case {
        std::string body;
        bool ok;
        std::optional<std::string> answer;
    };
    // The path's one trailing newline is dropped, while its space, ";" and "&" must survive. A
    // cancel is a success without a folder; only the last case is an error.
    const std::vector<Case> cases = {
        {"printf '/home/me/my project; &x\\n'", true, "/home/me/my project; &x"},
        {"exit 1", true, std::nullopt},  // cancelled
        {"exit 5", true, std::nullopt},  // the dialog timed out
        {"echo 'cannot open display' >&2; exit 255", false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // Replaces the script for each case. The program is looked up on every call, so the
        // desktop finds it although it was made before any zenity existed.
        fakes.add("zenity", c.body);
        auto picked = desktop.pick_folder({"-Choose a \"project\" folder", "/srv/start here"});
        // Ends the test on a mismatch, so below the value is read only from a success and the
        // error only from a failure.
        ASSERT_EQ(picked.ok(), c.ok);
        if (c.ok) {
            EXPECT_EQ(*picked, c.answer);
        } else {
            EXPECT_NE(picked.error().message.find("cannot open display"), std::string::npos);
        }
        // The prompt's leading "-" is harmless because it is joined to "--title=" in one argument,
        // and the start folder gains its trailing "/".
        EXPECT_EQ(fakes.argv_of("zenity"), (Argv{"--file-selection", "--directory",
                                                 "--title=-Choose a \"project\" folder", "--filename=/srv/start here/"}));
    }
    fakes.add("zenity", "printf '/x\\n'");
    ASSERT_TRUE(desktop.pick_folder({"Pick", std::nullopt}).ok());
    // Without a start folder the "--filename=" argument is left out, not passed empty.
    EXPECT_EQ(fakes.argv_of("zenity"), (Argv{"--file-selection", "--directory", "--title=Pick"}));
}

TEST(SystemDesktop, TellsUrlsFromPaths) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"https://example.com", true}, {"mailto:a@b.c", true},   {"file:///tmp/x", true}, {"vscode+x.y-z:open", true},
        {"/tmp/x", false},             {"relative/path", false}, {"-x:y", false},         {"C:\\dir", false},
        {"1http://x", false},          {"a b:c", false},         {"http:", false},
    };
    for (const auto& [text, url] : cases) {
        EXPECT_EQ(looks_like_url(text), url) << text;
    }
}

TEST(RecordingDesktop, RecordsCallsAndAnswersFromItsScript) {
    RecordingDesktop desktop;
    desktop.answer_folder("/picked");
    EXPECT_TRUE(desktop.open("https://x").ok());
    EXPECT_TRUE(desktop.notify("t", "b").ok());
    EXPECT_EQ(*desktop.pick_folder({"p", std::nullopt}), std::optional<std::string>("/picked"));
    // The single queued answer went to the first pick, so this one finds the queue empty and
    // counts as cancelled. The star unwraps the Result and leaves the optional folder to compare.
    EXPECT_EQ(*desktop.pick_folder({"p", std::nullopt}), std::nullopt);
    desktop.fail_with("no desktop");
    EXPECT_EQ(desktop.move_to_trash("/f").error().message, "no desktop");
    EXPECT_EQ(desktop.opened(), Argv{"https://x"});
    // The failed call is recorded too.
    EXPECT_EQ(desktop.trashed(), Argv{"/f"});
    EXPECT_EQ(desktop.notifications(), (std::vector<RecordingDesktop::Notification>{{"t", "b"}}));
    EXPECT_EQ(desktop.folder_requests().size(), 2u);
}

}  // namespace
}  // namespace platform::desktop
