/*
 * Starts real shells on new pseudo-terminals and checks what they see there: the session, the
 * terminal size, the signal state and the descriptors. A test talks to its child through a reader
 * and a writer taken from the terminal, drains the output to its end and collects the child with
 * wait. Where timing matters, the child blocks on `read line` until the test writes to it, or the
 * test polls up to a deadline. Failed starts, hang-up and output after the child's exit are
 * covered as well.
 */
#include "platform/process/pseudo_terminal.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/process/command.hpp"
#include "process_table.hpp"
#include "testing/temp_dir.hpp"

namespace platform::process {
namespace {

// Runs a shell line on a new terminal of `size` and gives everything it wrote there. The terminal
// turns "\n" into "\r\n"; that is undone here.
std::string output_on_terminal(const std::string& line, TerminalSize size = {7, 33}) {
    auto started = Command("/bin/sh").args({"-c", line}).spawn_on_terminal(size);
    EXPECT_TRUE(started.ok()) << (started.ok() ? "" : started.error().message);
    if (!started.ok())
        return {};
    auto reader = started->terminal.reader();
    EXPECT_TRUE(reader.ok());
    // Drained before the wait: a child that writes more than the terminal holds would block until
    // someone reads, and waiting for it first could then last for ever.
    auto drained = read_to_end(*reader);
    EXPECT_FALSE(drained.error.has_value()) << drained.error->message;
    EXPECT_TRUE(started->child.wait().ok());
    std::string text;
    for (char c : drained.bytes)
        if (c != '\r')
            text += c;
    return text;
}

TEST(PseudoTerminalTest, TheChildRunsOnItsOwnControllingTerminal) {
    struct Case {
        const char* what;
        std::string line;
        std::string expected;
    };
    // /proc/<pid>/stat after the command name "(sh)": state ppid pgrp session tty_nr tpgid.
    const std::string fields = "set -- $(cut -d')' -f2 /proc/$$/stat);";
    // `set --` turns those fields into $1 onwards, so $3 is the process group, $4 the session and
    // $6 the terminal's foreground group. A session leader has its own id, $$, in both $3 and $4.
    const std::vector<Case> cases = {
        {"the size is set before the program starts", "stty size", "7 33\n"},
        {"all three standard streams are the terminal", "test -t 0 && test -t 1 && test -t 2 && echo yes", "yes\n"},
        {"the child leads a new session", fields + " [ \"$4\" = $$ ] && [ \"$3\" = $$ ] && echo leader", "leader\n"},
        {"its group is the terminal's foreground group", fields + " [ \"$6\" = \"$3\" ] && echo foreground",
         "foreground\n"},
        {"the controlling terminal can be opened by name", "echo direct > /dev/tty", "direct\n"},
        {"SIGPIPE has its default action, so a pipeline ends", "yes | head -n 1", "y\n"},
        {"output flow control is off, so Ctrl+S stops nothing", "stty -a | tr ' ' '\\n' | grep -x -e -ixon",
         "-ixon\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(output_on_terminal(c.line), c.expected) << c.what;
}

TEST(PseudoTerminalTest, TheChildStartsWithNoBlockedSignalsAndDefaultSigpipe) {
    // The program itself ignores and blocks SIGPIPE, as programs that write to sockets do.
    struct sigaction ignore {};
    // An ignored signal and a blocked one both survive fork and exec, so without a reset on the
    // way the child would start with this state.
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous {};
    ::sigaction(SIGPIPE, &ignore, &previous);
    sigset_t pipe_signal, previous_mask;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous_mask);
    // grep reads its own status here; it shows what the shell was started with, since the shell
    // passes its mask and ignored signals on.
    const auto status = output_on_terminal("grep -E '^Sig(Blk|Ign)' /proc/self/status");
    // Both are put back before any expectation runs, so later tests in this process are not
    // affected. The mask goes first, while SIGPIPE is still ignored: one left pending is then
    // dropped instead of ending the program.
    pthread_sigmask(SIG_SETMASK, &previous_mask, nullptr);
    ::sigaction(SIGPIPE, &previous, nullptr);
    // Bit n − 1 stands for signal n. Signals the runtime keeps for itself may show as ignored.
    const auto field = [&](const std::string& name) {
        // The value is 16 hexadecimal digits after the colon and tab. If the name is not found,
        // all bits are set, so missing output fails both checks below instead of passing as zero.
        // For SIGPIPE, signal 13, the bit is 1 << 12, or 0x1000.
        const auto at = status.find(name + ":\t");
        return at == std::string::npos ? ~0ull : std::stoull(status.substr(at + name.size() + 2, 16), nullptr, 16);
    };
    EXPECT_EQ(field("SigBlk"), 0u) << status;
    EXPECT_EQ(field("SigIgn") & (1ull << (SIGPIPE - 1)), 0u) << status;
}

TEST(PseudoTerminalTest, NoOtherChildInheritsTheMaster) {
    auto started = Command("/bin/sh").args({"-c", "read line"}).spawn_on_terminal({24, 80});
    ASSERT_TRUE(started.ok());
    const std::string master = "/proc/self/fd/" + std::to_string(started->terminal.native_handle());
    std::vector<char> target(256);
    const auto length = ::readlink(master.c_str(), target.data(), target.size());
    ASSERT_GT(length, 0);
    // readlink does not end its result with a null byte, so the length it returned sets the
    // string's end.
    const std::string master_target(target.data(), static_cast<std::size_t>(length));

    // Another child lists where its descriptors lead; the master must not be among them.
    auto other = Command("/bin/sh")
                     .args({"-c", "for f in /proc/self/fd/*; do readlink $f; done"})
                     .standard_output(Stdio::Pipe)
                     .spawn();
    ASSERT_TRUE(other.ok());
    auto listing = other->take_stdout();
    ASSERT_TRUE(listing.has_value());
    // The shell expands the list of descriptors, but each readlink resolves /proc/self as itself,
    // so it reports on descriptors it inherited through that shell.
    const auto listed = read_to_end(*listing).bytes;
    ASSERT_TRUE(other->wait().ok());
    EXPECT_EQ(listed.find(master_target), std::string::npos) << listed;

    auto writer = started->terminal.writer();
    ASSERT_TRUE(writer.ok());
    // Gives the first child the line it has been waiting for, so that it ends and the wait
    // returns.
    EXPECT_TRUE(writer->write_all("done\n").ok());
    EXPECT_TRUE(started->child.wait().ok());
}

TEST(PseudoTerminalTest, TheOutputEndsWhenTheProgramHasClosedTheTerminal) {
    auto started = Command("/bin/sh").args({"-c", "printf 'bye'; exit 3"}).spawn_on_terminal({24, 80});
    ASSERT_TRUE(started.ok());
    auto reader = started->terminal.reader();
    auto writer = started->terminal.writer();
    ASSERT_TRUE(reader.ok() && writer.ok());
    // On Linux, reading a master whose other side has been closed by its last holder fails with
    // EIO. The reader has to turn that into a plain end, after the bytes written before the exit
    // have been given out.
    const auto drained = read_to_end(*reader);
    EXPECT_EQ(drained.bytes, "bye");
    EXPECT_FALSE(drained.error.has_value());
    auto status = started->child.wait();
    ASSERT_TRUE(status.ok());
    EXPECT_EQ(status->code(), 3);
    // Nobody reads any more: the write must neither block nor fail in any other way than EIO.
    const auto written = writer->write_all("anyone?\n");
    if (!written.ok()) {
        EXPECT_EQ(written.error().code, EIO) << written.error().message;
    }
}

TEST(PseudoTerminalTest, StartFailuresAreReported) {
    testing_support::TempDir dir;
    struct Case {
        const char* what;
        Command command;
        int code;
    };
    // Each failure has to come back from the spawn call itself with its errno, not as the exit
    // code of a started child. In the last case the program exists, so ENOENT can only stem from
    // the folder.
    const std::vector<Case> cases = {
        {"missing program", Command((dir / "no-such-program").string()), ENOENT},
        {"missing program on PATH", Command("vantorel-no-such-program"), ENOENT},
        {"missing working directory", Command("/bin/sh").working_dir(dir / "gone"), ENOENT},
    };
    for (const auto& c : cases) {
        auto started = c.command.spawn_on_terminal({24, 80});
        ASSERT_FALSE(started.ok()) << c.what;
        EXPECT_EQ(started.error().code, c.code) << c.what << ": " << started.error().message;
    }
}

TEST(PseudoTerminalTest, HangUpEndsTheSessionLeaderAndItsForegroundJob) {
    testing_support::TempDir dir;
    const auto pid_file = dir / "job.pid";
    // An interactive shell runs a foreground job that writes its id and waits for ever.
    auto started = Command("/bin/sh").args({"-i"}).spawn_on_terminal({24, 80});
    ASSERT_TRUE(started.ok());
    auto reader = started->terminal.reader();
    auto writer = started->terminal.writer();
    ASSERT_TRUE(reader.ok() && writer.ok());
    // The single quotes leave $$ to the inner sh, and exec keeps the process id, so the file names
    // the process that becomes the sleep.
    ASSERT_TRUE(writer->write_all("sh -c 'echo $$ > " + pid_file.string() + "; exec sleep 300'\n").ok());

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    auto job_started = [&] {
        // The redirection creates the file before echo writes to it, so for a moment it exists but
        // is empty, and std::stoi would throw on that.
        return std::filesystem::exists(pid_file) && !testing_support::read_file(pid_file).empty();
    };
    while (!job_started() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(job_started());
    const int job = std::stoi(testing_support::read_file(pid_file));

    started->child.hang_up();
    auto status = started->child.wait();
    ASSERT_TRUE(status.ok());
    EXPECT_EQ(status->signal(), SIGHUP);
    // The job got the hang-up too: the terminal has no holder left and its output ends.
    EXPECT_FALSE(read_to_end(*reader).error.has_value());
    // A zombie counts as ended: with its parent shell gone, it stays in the process table until
    // whichever process adopted it collects it.
    const auto job_ended = [job] {
        auto info = detail::read_process(job);
        return !info || info->state == 'Z';
    };
    const auto job_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!job_ended() && std::chrono::steady_clock::now() < job_deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(job_ended()) << "the job still runs";
}

TEST(PseudoTerminalTest, ANewSizeIsTheOneTheProgramReads) {
    // The program waits for a line before it looks, so the size is set while it runs.
    auto started = Command("/bin/sh").args({"-c", "read line; stty size"}).spawn_on_terminal({7, 33});
    ASSERT_TRUE(started.ok());
    auto reader = started->terminal.reader();
    auto writer = started->terminal.writer();
    ASSERT_TRUE(reader.ok() && writer.ok());
    // The order matters: the size is changed first and the line sent after, so by the time `stty`
    // runs the new size is in place. The starting size of 7 by 33 differs from it, so a change
    // that had no effect would show.
    ASSERT_TRUE(started->terminal.set_size({20, 100}).ok());
    ASSERT_TRUE(writer->write_all("go\n").ok());
    const auto drained = read_to_end(*reader);
    EXPECT_FALSE(drained.error.has_value());
    // Searched for, not compared whole, because the terminal may also echo the "go" typed into it.
    EXPECT_NE(drained.bytes.find("20 100"), std::string::npos) << drained.bytes;
    EXPECT_TRUE(started->child.wait().ok());
}

}  // namespace
}  // namespace platform::process
