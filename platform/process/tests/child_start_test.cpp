// What every child starts with, however the program that starts it was itself started and whatever it
// holds open: each signal at its default action, none blocked, and no descriptor beyond the standard
// streams.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/process/command.hpp"
#include "platform/process/pipe.hpp"
#include "testing/temp_dir.hpp"

namespace platform::process {
namespace {

// Runs a program with its arguments as a child, started through `how`, and gives what it printed.
using Start = std::function<std::string(const std::vector<std::string>& program)>;

Command command_for(const std::vector<std::string>& program) {
    return Command(program.front()).args({program.begin() + 1, program.end()});
}

std::string on_pipes(const std::vector<std::string>& program) {
    auto child = command_for(program).standard_output(Stdio::Pipe).spawn();
    EXPECT_TRUE(child.ok()) << (child.ok() ? "" : child.error().message);
    if (!child.ok())
        return {};
    auto output = child->take_stdout();
    std::string text = read_to_end(*output).bytes;
    EXPECT_TRUE(child->wait().ok());
    return text;
}

std::string on_terminal(const std::vector<std::string>& program) {
    auto started = command_for(program).spawn_on_terminal({24, 200});
    EXPECT_TRUE(started.ok()) << (started.ok() ? "" : started.error().message);
    if (!started.ok())
        return {};
    auto reader = started->terminal.reader();
    EXPECT_TRUE(reader.ok());
    std::string text;
    for (char c : read_to_end(*reader).bytes)
        if (c != '\r')
            text += c;
    EXPECT_TRUE(started->child.wait().ok());
    return text;
}

struct Way {
    const char* name;
    Start start;
};

const std::vector<Way>& ways() {
    static const std::vector<Way> all = {{"on pipes", on_pipes}, {"on a terminal", on_terminal}};
    return all;
}

// The program as a shell starts a background job, and as this program runs itself: SIGINT and SIGQUIT
// ignored, SIGPIPE and SIGXFSZ ignored, and a few signals blocked in the spawning thread.
class InheritedSignals {
  public:
    InheritedSignals() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        for (std::size_t i = 0; i < std::size(kIgnored); ++i)
            ::sigaction(kIgnored[i], &ignore, &previous_[i]);
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGINT);
        sigaddset(&blocked, SIGTERM);
        sigaddset(&blocked, SIGCHLD);
        pthread_sigmask(SIG_BLOCK, &blocked, &previous_mask_);
    }
    ~InheritedSignals() {
        pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
        for (std::size_t i = 0; i < std::size(kIgnored); ++i)
            ::sigaction(kIgnored[i], &previous_[i], nullptr);
    }
    InheritedSignals(const InheritedSignals&) = delete;
    InheritedSignals& operator=(const InheritedSignals&) = delete;

  private:
    static constexpr int kIgnored[] = {SIGINT, SIGQUIT, SIGPIPE, SIGXFSZ, SIGHUP, SIGTSTP};
    struct sigaction previous_[std::size(kIgnored)] {};
    sigset_t previous_mask_{};
};

// The mask of one "Sig…:" line of /proc/<pid>/status, limited to the standard signals 1–31 (the C
// library may keep real-time signals of its own).
unsigned long long standard_signals(const std::string& status, const std::string& name) {
    const auto at = status.find(name + ":\t");
    if (at == std::string::npos)
        return ~0ull;
    return std::stoull(status.substr(at + name.size() + 2, 16), nullptr, 16) & 0x7fffffffull;
}

TEST(ChildStartTest, EverySignalIsAtItsDefaultAndNoneIsBlocked) {
    InheritedSignals inherited;
    for (const Way& way : ways()) {
        // The started program reports its own state. Not a shell's report of itself: a shell that runs the
        // reader as its child blocks every signal while it waits for it, and the reader may see that.
        const std::string status = way.start({"/bin/cat", "/proc/self/status"});
        EXPECT_EQ(standard_signals(status, "SigIgn"), 0u) << way.name << "\n" << status;
        EXPECT_EQ(standard_signals(status, "SigBlk"), 0u) << way.name << "\n" << status;
    }
}

// Opens a descriptor without close-on-exec, as a library might.
int without_close_on_exec(int descriptor) {
    EXPECT_GE(descriptor, 0);
    ::fcntl(descriptor, F_SETFD, 0);
    return descriptor;
}

TEST(ChildStartTest, OnlyTheStandardStreamsAreInherited) {
    testing_support::TempDir dir;
    const int file = without_close_on_exec(::open((dir.path() / "held.txt").c_str(), O_CREAT | O_RDWR, 0600));
    const int socket = without_close_on_exec(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in loopback{};
    loopback.sin_family = AF_INET;
    loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&loopback), sizeof loopback), 0);
    ASSERT_EQ(::listen(socket, 1), 0);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    without_close_on_exec(ends[0]);
    without_close_on_exec(ends[1]);

    // The descriptors of the shell itself, listed from outside while it waits.
    const std::vector<std::string> listing = {"/bin/sh", "-c", "ls -1 /proc/$$/fd"};
    EXPECT_EQ(on_pipes(listing), "0\n1\n2\n");
    EXPECT_EQ(on_terminal(listing), "0\n1\n2\n");

    for (int descriptor : {file, socket, ends[0], ends[1]})
        ::close(descriptor);
}

}  // namespace
}  // namespace platform::process
