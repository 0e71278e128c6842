// Sessions around a real shell child on a real pseudo-terminal: /bin/sh with a temporary HOME, started
// in a temporary folder on 14 × 80.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "process_probes.hpp"
#include "session_parts.hpp"
#include "terminal/session.hpp"
#include "testing/temp_dir.hpp"

namespace terminal {
namespace {

using probes::eventually;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

// A line that ends with `wanted`: the shell's prompt may come before it, since the terminal echoes
// typed input at once while the shell prints its prompt when it gets there.
bool has_line(const TerminalSession& session, const std::string& wanted) {
    const auto lines = session.scrollback_lines();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.size() >= wanted.size() && line.compare(line.size() - wanted.size(), wanted.size(), wanted) == 0;
    });
}

std::string screen_text(const TerminalSession& session) {
    std::string text;
    for (const auto& line : session.scrollback_lines())
        text += line + "\n";
    return text;
}

std::set<int> children_now() {
    const auto list = probes::own_children();
    return {list.begin(), list.end()};
}

class ShellSessionTest : public ::testing::Test {
  protected:
    ShellSessionTest()
        : home_env_("HOME", home_.path().c_str()), env_file_("ENV", nullptr), baseline_children_(children_now()) {}

    TerminalSession start(const std::string& program = "/bin/sh") {
        auto started = spawn_session(program, folder_.path().string(), 14, 80);
        EXPECT_TRUE(started.ok()) << (started.ok() ? "" : started.error().message);
        return std::move(started).value();
    }

    // Children started during the test that are still there, running or as zombies.
    std::set<int> new_children() const {
        std::set<int> left;
        for (int pid : children_now())
            if (baseline_children_.count(pid) == 0)
                left.insert(pid);
        return left;
    }

    TempDir home_;
    TempDir folder_;
    testing_support::ScopedEnv home_env_;
    testing_support::ScopedEnv env_file_;  // no start-up file of the test machine's shell
    std::set<int> baseline_children_;
};

TEST_F(ShellSessionTest, TheShellSeesItsTerminalEnvironmentAndFolder) {
    auto session = start();
    const std::string folder = std::filesystem::canonical(folder_.path()).string();
    struct Case {
        std::string command;
        std::string expected_line;
    };
    const std::vector<Case> cases = {
        {"stty size", "14 80"},
        {"echo \"[$TERM]\"", "[xterm-256color]"},
        {"pwd -P", folder},
        {"echo typed-$((6 * 7))", "typed-42"},
        {"yes | head -n 1; echo after-yes-$((1 + 1))", "after-yes-2"},
    };
    for (const auto& c : cases) {
        session.scroll_to_bottom();
        session.write_input(c.command + "\n");
        EXPECT_TRUE(eventually([&] { return has_line(session, c.expected_line); }))
            << c.command << " gave no line '" << c.expected_line << "' in:\n" << screen_text(session);
    }
    const auto snapshot = session.screen_snapshot();
    ASSERT_EQ(snapshot.cells.size(), 1120u);
    EXPECT_TRUE(std::all_of(snapshot.cells.begin(), snapshot.cells.end(),
                            [](const TerminalCell& cell) { return !cell.text.empty(); }));
}

// Output with more parameters in one sequence than libvterm keeps ended the whole program; printed by
// the shell, it now draws in its colours and the shell goes on.
TEST_F(ShellSessionTest, SequencesWithManyParametersFromTheShellDrawAndTheShellGoesOn) {
    auto session = start();
    session.write_input("printf '\\033[0;1;3;4;38;2;255;0;0;48;2;0;0;255;58;2;1;2;3mRED\\033[0m-%s\\n' $((1 + 1))\n");
    ASSERT_TRUE(eventually([&] { return has_line(session, "RED-2"); })) << screen_text(session);
    const auto snapshot = session.screen_snapshot();
    // The echoed command line holds an R too, in the default look.
    const auto red = std::find_if(snapshot.cells.begin(), snapshot.cells.end(), [&](const TerminalCell& cell) {
        return cell.text == "R" && cell.fg != TerminalColor{};
    });
    ASSERT_NE(red, snapshot.cells.end()) << screen_text(session);
    EXPECT_TRUE(red->bold);
    EXPECT_EQ(red->fg, TerminalColor::rgb(255, 0, 0));
    EXPECT_EQ(red->bg, TerminalColor::rgb(0, 0, 255));

    session.write_input("printf '\\033[?25;25;25;25;25;25;25;25;25;25;25;25;25;25;25;25;25h'; echo modes-$((2 + 2))\n");
    EXPECT_TRUE(eventually([&] { return has_line(session, "modes-4"); })) << screen_text(session);
}

// A program that asks the terminal gets its answers: it waits for each before it asks the next.
// Program output that ended the whole program, `cat` from files: marks, jamo, wide characters and emoji
// in the mixes that crashed libvterm or piled marks into one cell. The session shows each and goes on.
TEST_F(ShellSessionTest, MarksJamoAndWideCharactersCatFromFilesLeaveTheSessionRunning) {
    const auto times = [](const std::string& part, int count) {
        std::string out;
        for (int i = 0; i < count; ++i) out += part;
        return out;
    };
    const std::string voiced = "\xe3\x82\x99";  // U+3099
    const std::vector<std::string> outputs = {
        "a" + times(voiced, 40),
        "\xe1\x86\xab\xe3\x80\xaa\xe2\x80\x8c\x1b[2H\x1b[79b",  // U+11AB U+302A U+200C, CSI 2 H, CSI 79 b
        "a" + times("\xe3\x80\xaa\xe3\x80\xab\xe3\x80\xac\xe3\x80\xad\xe3\x80\xae\xe3\x80\xaf", 8),
        "\xe1\x84\x80\xe1\x85\xa1\xe1\x86\xab" + times("\xcc\x81", 12) + "\x1b[40b",  // jamo L V T and marks
        "\xed\x95\x9c" + times("\xe1\x85\xa1\xe1\x86\xab", 20) + "\x1b[b",                // jamo after a syllable
        times("\xe4\xb8\xad", 39) + "a" + times(voiced, 9) + "\xe4\xb8\xad" + times("\xcc\x81", 9),
        "\x1b[?7l" + std::string(79, 'a') + "\xe4\xb8\xad" + times(voiced, 3) + "b\x1b[b",
        "\xf0\x9f\x91\xa9\xf0\x9f\x8f\xbd\xe2\x80\x8d\xf0\x9f\x92\xbb\xef\xb8\x8f" + times("\xf0\x9f\x8f\xbb", 10) +
            "\x1b[20b",
        "\x1b[4h" + times("\xe4\xb8\xad\xe3\x80\xaa", 50) + "\x1b[4l",
        "\x1b[80G\xe4\xb8\xad" + voiced + "\r\x1b[79G\xe4\xb8\xad" + voiced + times("\xcc\x81", 3) + "a\x1b[80Ga" + voiced,
    };
    for (std::size_t i = 0; i < outputs.size(); ++i)
        write_file(folder_.path() / ("out" + std::to_string(i)), outputs[i]);
    auto session = start();
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const std::string done = "done-" + std::to_string(i) + "-$((1 + 1))";
        session.write_input("cat out" + std::to_string(i) + "; printf '\\033[0m\\033[?7h\\033[4l\\r\\n'; echo " + done + "\n");
        const std::string wanted = "done-" + std::to_string(i) + "-2";
        ASSERT_TRUE(eventually([&] { return has_line(session, wanted); })) << "output " << i << ":\n" << screen_text(session);
        const auto snapshot = session.screen_snapshot();
        ASSERT_EQ(snapshot.cells.size(), 1120u);
        EXPECT_TRUE(std::all_of(snapshot.cells.begin(), snapshot.cells.end(),
                                [](const TerminalCell& cell) { return !cell.text.empty(); }));
    }
}

TEST_F(ShellSessionTest, AProgramGetsTheAnswersToItsQueries) {
    const auto script = folder_ / "ask.py";
    write_file(script, R"(import os, sys, termios, tty
fd = sys.stdin.fileno()
old = termios.tcgetattr(fd)
tty.setraw(fd)
answers = []
try:
    for query, end in ((b"\x1b[c", b"c"), (b"\x1b[>c", b"c"), (b"\x1b[5n", b"n"), (b"\x1b[6n", b"R"),
                       (b"\x1b[18t", b"t")):
        os.write(1, query)
        answer = b""
        while not answer.endswith(end):
            answer += os.read(fd, 1)
        answers.append(answer.decode().replace("\x1b", "ESC"))
finally:
    termios.tcsetattr(fd, termios.TCSADRAIN, old)
print("answers " + " ".join(answers))
)");
    auto session = start();
    session.write_input("python3 " + script.string() + "\n");
    ASSERT_TRUE(eventually([&] { return has_line(session, "ESC[8;14;80t"); })) << screen_text(session);
    const std::string text = screen_text(session);
    const std::size_t at = text.find("answers ESC[?1;2c ESC[>0;100;0c ESC[0n ESC[");
    ASSERT_NE(at, std::string::npos) << text;
    // Where the cursor stood: a row and a column.
    const std::size_t from = at + std::string("answers ESC[?1;2c ESC[>0;100;0c ESC[0n ESC[").size();
    const std::string position = text.substr(from, text.find(' ', from) - from);
    EXPECT_TRUE(std::regex_match(position, std::regex("[0-9]+;[0-9]+R"))) << position;
}

// A curses program in keypad mode (which switches on application cursor keys) reads each of these keys
// as one key.
TEST_F(ShellSessionTest, ACursesProgramInKeypadModeReadsEachKeyAsOneKey) {
    const auto script = folder_ / "keys.py";
    write_file(script, R"(import curses
names = []
def main(screen):
    screen.keypad(True)
    screen.addstr(0, 0, "keys please")
    screen.refresh()
    for _ in range(6):
        names.append(curses.keyname(screen.getch()).decode())
curses.wrapper(main)
print("read " + " ".join(names))
)");
    auto session = start();
    session.write_input("python3 " + script.string() + "\n");
    ASSERT_TRUE(eventually([&] {
        const auto lines = session.scrollback_lines();
        return std::find(lines.begin(), lines.end(), "keys please") != lines.end();
    })) << screen_text(session);
    for (const TerminalKey key : {TerminalKey::Up, TerminalKey::Down, TerminalKey::Home, TerminalKey::End,
                                  TerminalKey::Left, TerminalKey::Right})
        session.write_input(session.key_bytes(key, {}));
    EXPECT_TRUE(eventually([&] { return has_line(session, "read KEY_UP KEY_DOWN KEY_HOME KEY_END KEY_LEFT KEY_RIGHT"); }))
        << screen_text(session);
}

TEST_F(ShellSessionTest, TheProgramGetsTheSingleArgumentDashL) {
    const auto program = folder_ / "fake-shell";
    const auto record = folder_ / "arguments";
    write_file(program, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + record.string() + "'\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);

    auto session = start(program.string());
    EXPECT_TRUE(eventually([&] { return session.output_ended(); }));
    EXPECT_EQ(read_file(record), "1\n-l\n");
    EXPECT_TRUE(probes::is_gone(session.process_id()));
}

TEST_F(ShellSessionTest, AfterExitTheScreenStaysAndWritesAreDropped) {
    auto session = start();
    const int shell = session.process_id();
    session.write_input("echo good-bye-$((1 + 1)); exit\n");
    EXPECT_TRUE(eventually([&] { return session.output_ended(); })) << screen_text(session);
    EXPECT_TRUE(has_line(session, "good-bye-2")) << screen_text(session);
    // Collected as soon as the reader saw the end: no zombie while the session lives.
    EXPECT_TRUE(probes::is_gone(shell));
    EXPECT_TRUE(new_children().empty());

    const auto before = session.scrollback_lines();
    session.write_input("echo nobody listens\n");
    EXPECT_EQ(session.scrollback_lines(), before);
}

TEST_F(ShellSessionTest, StartFailuresGiveTheStepsErrorAndStartNoThread) {
    struct Case {
        const char* what;
        std::string program;
        std::optional<std::string> folder;
        std::uint16_t rows;
    };
    const std::vector<Case> cases = {
        {"missing program", (folder_ / "no-such-shell").string(), folder_.path().string(), 14},
        {"missing program on PATH", "vantorel-no-such-shell", folder_.path().string(), 14},
        {"missing working directory", "/bin/sh", (folder_ / "gone").string(), 14},
        {"a screen without rows", "/bin/sh", folder_.path().string(), 0},
    };
    for (const auto& c : cases) {
        int threads_started = 0;
        auto started = detail::spawn_session_with(c.program, c.folder, c.rows, 80,
                                                  [&](std::function<void()> body) {
                                                      ++threads_started;
                                                      detail::start_detached_thread(std::move(body));
                                                  });
        ASSERT_FALSE(started.ok()) << c.what;
        EXPECT_FALSE(started.error().message.empty()) << c.what;
        EXPECT_EQ(threads_started, 0) << c.what;
    }
    EXPECT_TRUE(new_children().empty());
}

TEST_F(ShellSessionTest, WhenTheReaderThreadCannotStartTheShellIsEndedAndReaped) {
    auto started = detail::spawn_session_with("/bin/sh", folder_.path().string(), 14, 80,
                                              [](std::function<void()>) {
                                                  throw std::system_error(std::make_error_code(
                                                      std::errc::resource_unavailable_try_again));
                                              });
    ASSERT_FALSE(started.ok());
    EXPECT_NE(started.error().message.find("Resource temporarily unavailable"), std::string::npos)
        << started.error().message;
    EXPECT_TRUE(new_children().empty());
}

TEST_F(ShellSessionTest, DroppingTheSessionEndsTheShellAndItsForegroundJob) {
    const auto descriptors_before = probes::open_descriptors();
    const auto job_file = folder_ / "job.pid";
    int shell = 0;
    {
        auto session = start();
        shell = session.process_id();
        session.write_input("sh -c 'echo $$ > " + job_file.string() + "; exec sleep 300'\n");
        ASSERT_TRUE(eventually([&] {
            return std::filesystem::exists(job_file) && !read_file(job_file).empty();
        })) << screen_text(session);
    }
    const int job = std::stoi(read_file(job_file));
    EXPECT_TRUE(eventually([&] { return probes::is_gone(shell); })) << "the shell was not reaped";
    EXPECT_TRUE(eventually([&] { return probes::has_ended(job); })) << "the foreground job still runs";
    EXPECT_TRUE(eventually([&] { return probes::open_descriptors() == descriptors_before; }))
        << probes::open_descriptors().size() << " descriptors open, " << descriptors_before.size() << " before";
    EXPECT_TRUE(new_children().empty());
}

}  // namespace
}  // namespace terminal

namespace terminal {
namespace {

// The shell at its prompt holds its terminal; a command it runs holds it until it ends, and then the
// shell has it again.
TEST_F(ShellSessionTest, ACommandHoldsTheTerminalUntilThePromptComesBack) {
    auto session = start();
    session.write_input("echo ready\n");
    ASSERT_TRUE(eventually([&] { return has_line(session, "ready"); })) << screen_text(session);
    EXPECT_FALSE(session.command_running());
    session.write_input("cat\n");
    EXPECT_TRUE(eventually([&] { return session.command_running(); })) << screen_text(session);
    session.write_input("\x04");  // the end of cat's input
    EXPECT_TRUE(eventually([&] { return !session.command_running(); })) << screen_text(session);
    session.write_input("echo after\n");
    ASSERT_TRUE(eventually([&] { return has_line(session, "after"); })) << screen_text(session);
    EXPECT_FALSE(session.command_running());
}

// A resize reaches the program through the pseudo-terminal: it gets SIGWINCH, `stty size` reads the new
// size, the screen takes it and the scrollback stays.
TEST_F(ShellSessionTest, AResizeGivesTheProgramAndTheScreenTheNewSize) {
    auto session = start();
    session.write_input("trap 'echo winched-$((40 + 2))' WINCH; i=0; while [ $i -lt 20 ]; do echo line-$i; i=$((i + 1)); done\n");
    ASSERT_TRUE(eventually([&] { return has_line(session, "line-19"); })) << screen_text(session);
    const std::vector<std::string> before = session.scrollback_lines();
    const std::size_t held = before.size() - 14;
    ASSERT_GT(held, 0u);

    session.resize(9, 52);
    EXPECT_EQ(session.rows(), 9);
    EXPECT_EQ(session.cols(), 52);
    const TerminalSnapshot resized = session.screen_snapshot();
    EXPECT_EQ(resized.rows, 9);
    EXPECT_EQ(resized.cols, 52);
    EXPECT_EQ(resized.cells.size(), 9u * 52u);
    session.write_input("stty size\n");
    EXPECT_TRUE(eventually([&] { return has_line(session, "9 52"); })) << screen_text(session);
    EXPECT_TRUE(eventually([&] { return has_line(session, "winched-42"); })) << screen_text(session);
    // Every row held before is still held, oldest first.
    const std::vector<std::string> after = session.scrollback_lines();
    ASSERT_GE(after.size(), held);
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(held), after.begin()));

    // The same size again changes nothing; a zero size counts as one.
    const std::uint64_t changes = session.screen_changes();
    session.resize(9, 52);
    EXPECT_EQ(session.screen_changes(), changes);
    session.resize(0, 0);
    EXPECT_EQ(session.screen_snapshot().cells.size(), 1u);
    session.resize(14, 80);
    session.write_input("stty size\n");
    EXPECT_TRUE(eventually([&] { return has_line(session, "14 80"); })) << screen_text(session);
}

}  // namespace
}  // namespace terminal
