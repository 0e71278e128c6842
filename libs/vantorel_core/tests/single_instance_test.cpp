#include "vantorel_core/protocol/single_instance.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>

#include "platform/net/loopback.hpp"
#include "testing/temp_dir.hpp"

namespace vantorel_core {
namespace {

using namespace std::chrono_literals;
using testing_support::read_file;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::write_file;

// Generous: a loaded machine may be slow to connect, send or answer.
InstanceTimeouts short_timeouts() {
    InstanceTimeouts t;
    t.connect = 10s;
    t.send = 10s;
    t.listener_read = 10s;
    t.answer = 30s;
    return t;
}

// For a listener that must drop a connection which stays silent on purpose.
InstanceTimeouts impatient_listener() {
    InstanceTimeouts t = short_timeouts();
    t.listener_read = 300ms;
    return t;
}

InstanceGuard take_primary(const std::filesystem::path& path, const InstanceTimeouts& timeouts = short_timeouts()) {
    AcquireOutcome outcome = single_instance_acquire(path, IpcCommand{}, timeouts);
    if (!std::holds_alternative<InstanceGuard>(outcome)) throw std::runtime_error("not primary");
    return std::move(std::get<InstanceGuard>(outcome));
}

std::vector<IpcCommand> wait_for_commands(InstanceGuard& guard, std::size_t count) {
    std::vector<IpcCommand> received;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (received.size() < count && std::chrono::steady_clock::now() < deadline) {
        for (auto& c : guard.commands().receive_all()) received.push_back(std::move(c));
        if (received.size() < count) std::this_thread::sleep_for(10ms);
    }
    return received;
}

TEST(SingleInstance, CommandLines) {
    EXPECT_EQ(IpcCommand{}.to_line(), "{\"cmd\":\"open_window\",\"cwd\":null}\n");
    EXPECT_EQ(IpcCommand{"C:\\w \"x\""}.to_line(), "{\"cmd\":\"open_window\",\"cwd\":\"C:\\\\w \\\"x\\\"\"}\n");
    struct Case {
        std::string line;
        std::optional<IpcCommand> expected;
    };
    const Case cases[] = {
        {"   ", std::nullopt},
        {"{\"cmd\":\"open_window\"}", IpcCommand{}},
        {"\u3000{\"cmd\":\"open_window\",\"cwd\":null}\t", IpcCommand{}},
        {"{\"cwd\":\"/p\",\"cmd\":\"open_window\",\"more\":[1,2]}", IpcCommand{"/p"}},
        {"{\"cmd\":\"open_window\",\"cwd\":5}", std::nullopt},
        {"{\"cmd\":\"close\"}", std::nullopt},
        {"{\"cwd\":\"/p\"}", std::nullopt},
        {"{\"cmd\":\"open_window\"} x", std::nullopt},
        {"{\"cmd\":\"open_window\",\"cwd\":\"/a\",\"cwd\":\"/b\"}", std::nullopt},
        {"\"open_window\"", std::nullopt},
        {"null", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(IpcCommand::parse_line(c.line), c.expected) << c.line;
}

TEST(SingleInstance, LockPathRules) {
    struct Case {
        const char* data;
        const char* runtime;
        const char* xdg;
        const char* home;
        const char* profile;
        std::string expected;
    };
    const Case cases[] = {
        {"/d", "/r", "/x", "/h", "/u", "/d/vantorel.lock"},
        {nullptr, "/r", "/x", "/h", "/u", "/r/vantorel/vantorel.lock"},
        {nullptr, "", "/x", "/h", "/u", "vantorel/vantorel.lock"},
        {nullptr, nullptr, "/x", "/h", "/u", "/x/vantorel/vantorel.lock"},
        {nullptr, nullptr, nullptr, "/h", "/u", "/h/.local/share/vantorel/vantorel.lock"},
        {nullptr, nullptr, nullptr, nullptr, "/u", "/u/.local/share/vantorel/vantorel.lock"},
        {nullptr, nullptr, nullptr, nullptr, nullptr, "./.local/share/vantorel/vantorel.lock"},
    };
    for (const Case& c : cases) {
        ScopedEnv d("VANTOREL_DATA_DIR", c.data), r("XDG_RUNTIME_DIR", c.runtime), x("XDG_DATA_HOME", c.xdg),
            h("HOME", c.home), u("USERPROFILE", c.profile);
        EXPECT_EQ(instance_lock_path().string(), c.expected);
    }
}

TEST(SingleInstance, SecondStartHandsOverItsCommand) {
    TempDir dir;
    const auto path = dir / "vantorel.lock";
    InstanceGuard guard = take_primary(path);
    const std::string content = read_file(path);
    ASSERT_FALSE(content.empty());
    EXPECT_EQ(content.back(), '\n');
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    AcquireOutcome second = single_instance_acquire(path, IpcCommand{}, short_timeouts());
    EXPECT_TRUE(std::holds_alternative<AnotherInstance>(second));
    EXPECT_EQ(wait_for_commands(guard, 1), std::vector<IpcCommand>{IpcCommand{}});
    EXPECT_EQ(read_file(path), content);
}

TEST(SingleInstance, StaleLocksAreReplaced) {
    TempDir dir;
    const auto path = dir / "vantorel.lock";
    // A port on which nothing listens: bind one and let it go.
    std::string error;
    std::uint16_t dead_port = 0;
    {
        auto listener = platform::net::LoopbackListener::bind(0, error);
        ASSERT_TRUE(listener);
        dead_port = listener->port();
    }
    const std::string contents[] = {"", "\n", "abc\n", "65536\n", "-1\n", "\xFF\n", "0\n",
                                    std::to_string(dead_port) + "\n"};
    for (const std::string& content : contents) {
        write_file(path, content);
        InstanceGuard guard = take_primary(path);
        EXPECT_NE(read_file(path), content) << content;
    }
}

TEST(SingleInstance, PortWithSpacesPlusAndZeros) {
    TempDir dir;
    InstanceGuard primary = take_primary(dir / "a.lock");
    const std::string port = read_file(dir / "a.lock");
    // The same port written with a blank, a plus sign, leading zeros, a blank and CR LF reaches the primary.
    write_file(dir / "b.lock", " +000" + port.substr(0, port.size() - 1) + " \r\n");
    AcquireOutcome outcome = single_instance_acquire(dir / "b.lock", IpcCommand{}, short_timeouts());
    EXPECT_TRUE(std::holds_alternative<AnotherInstance>(outcome));
}

TEST(SingleInstance, UnrelatedListenerIsNotTakenForTheInstance) {
    TempDir dir;
    const auto path = dir / "vantorel.lock";
    std::string error;
    auto other = platform::net::LoopbackListener::bind(0, error);
    ASSERT_TRUE(other);
    std::thread server([&] {
        auto stream = other->accept();
        if (stream) stream->write_all("HTTP/1.0 400 Bad Request\r\n\r\n");
    });
    write_file(path, std::to_string(other->port()) + "\n");
    AcquireOutcome outcome = single_instance_acquire(path, IpcCommand{}, short_timeouts());
    server.join();
    EXPECT_TRUE(std::holds_alternative<InstanceGuard>(outcome));
}

TEST(SingleInstance, MissingFolderFailsAtOnce) {
    TempDir dir;
    AcquireOutcome outcome = single_instance_acquire(dir / "missing/vantorel.lock", IpcCommand{});
    ASSERT_TRUE(std::holds_alternative<InstanceFailed>(outcome));
    EXPECT_FALSE(std::get<InstanceFailed>(outcome).message.empty());
}

TEST(SingleInstance, DroppingTheGuardFreesTheLock) {
    TempDir dir;
    const auto path = dir / "vantorel.lock";
    {
        InstanceGuard guard = take_primary(path);
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    InstanceGuard next = take_primary(path);  // the old listener may still sit in accept
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST(SingleInstance, ListenerLines) {
    TempDir dir;
    InstanceGuard guard = take_primary(dir / "vantorel.lock");
    const auto port = static_cast<std::uint16_t>(std::stoi(read_file(dir / "vantorel.lock")));
    const std::string folder = dir.path().string();
    auto stream = platform::net::connect_loopback(port, 10s);
    ASSERT_TRUE(stream);
    const std::string lines = "   \n"
                              "{\"cmd\":\"open_window\",\"cwd\":5}\n"
                              "{\"cmd\":\"other\"}\n"
                              "{\"cwd\":\"/x\"}\n"
                              "{\"cmd\":\"open_window\"} tail\n"
                              "{\"cmd\":\"open_window\",\"cwd\":\"/a\",\"cwd\":\"/b\"}\n"
                              "{\"cmd\":\"open_window\"}\r\n"
                              "{\"cwd\":\"" + folder + "\",\"cmd\":\"open_window\",\"x\":[1]}\n"
                              "{\"cmd\":\"open_window\",\"cwd\":\"/no/such/folder\"}\n" +
                              std::string(ipc_max_line + 10, ' ') + "x\n"
                              "{\"cmd\":\"open_window\"}";  // a last line without LF
    ASSERT_TRUE(stream->write_all(lines));
    stream->close();
    const std::vector<IpcCommand> expected{IpcCommand{}, IpcCommand{folder}, IpcCommand{}, IpcCommand{}};
    EXPECT_EQ(wait_for_commands(guard, expected.size()), expected);
}

TEST(SingleInstance, SilentConnectionDelaysAHandOffOnlyUntilItsTimeOut) {
    TempDir dir;
    const auto path = dir / "vantorel.lock";
    InstanceGuard guard = take_primary(path, impatient_listener());
    const auto port = static_cast<std::uint16_t>(std::stoi(read_file(path)));
    auto silent = platform::net::connect_loopback(port, 10s);
    // Connected means the kernel has queued it for the listener: the listener takes connections in the order
    // they came, so the silent one is always taken before the hand-off below.
    ASSERT_TRUE(silent);
    AcquireOutcome outcome = single_instance_acquire(path, IpcCommand{}, short_timeouts());
    EXPECT_TRUE(std::holds_alternative<AnotherInstance>(outcome));
    EXPECT_EQ(wait_for_commands(guard, 1).size(), 1u);
}

// A peer that sends a byte now and then, never a whole line: it neither holds the listener from the next
// hand-off nor keeps its connection past the listener's time-out for the connection as a whole.
TEST(SingleInstance, TricklingPeerHoldsNeitherTheListenerNorItsConnection) {
    TempDir dir;
    const auto path = dir / "vantorel.lock";
    InstanceTimeouts timeouts;
    timeouts.listener_read = 1000ms;
    timeouts.answer = 20000ms;  // generous: a served hand-off answers at once
    AcquireOutcome first = single_instance_acquire(path, IpcCommand{}, timeouts);
    ASSERT_TRUE(std::holds_alternative<InstanceGuard>(first));
    InstanceGuard& guard = std::get<InstanceGuard>(first);
    const auto port = static_cast<std::uint16_t>(std::stoi(read_file(path)));
    auto slow = platform::net::connect_loopback(port, 2000ms);
    ASSERT_TRUE(slow);
    std::atomic<bool> closed{false};
    std::thread trickle([&] {
        // Up to 30 s of a byte every 100 ms; the listener is to close the connection long before.
        for (int i = 0; i < 300 && !closed; ++i) {
            if (!slow->write_all(" ")) break;
            std::this_thread::sleep_for(100ms);
        }
    });
    AcquireOutcome second = single_instance_acquire(path, IpcCommand{}, timeouts);
    EXPECT_TRUE(std::holds_alternative<AnotherInstance>(second));
    EXPECT_EQ(wait_for_commands(guard, 1).size(), 1u);
    slow->set_read_timeout(30000ms);
    char byte = 0;
    EXPECT_LE(slow->read_some(&byte, 1), 0);  // closed by the listener, with nothing written back
    closed = true;
    trickle.join();
}

TEST(SingleInstance, ConnectionFromAnotherUserIsRefused) {
    TempDir dir;
    const auto path = dir / "vantorel.lock";
    InstanceTimeouts timeouts = short_timeouts();
    timeouts.peer_uid = [](const platform::net::LoopbackStream&) -> std::optional<unsigned> {
        return platform::net::current_uid() + 1;
    };
    AcquireOutcome first = single_instance_acquire(path, IpcCommand{}, timeouts);
    ASSERT_TRUE(std::holds_alternative<InstanceGuard>(first));
    const auto port = static_cast<std::uint16_t>(std::stoi(read_file(path)));
    auto stream = platform::net::connect_loopback(port, 2000ms);
    ASSERT_TRUE(stream);
    ASSERT_TRUE(stream->write_all(IpcCommand{}.to_line()));
    stream->set_read_timeout(30000ms);
    char byte = 0;
    EXPECT_LE(stream->read_some(&byte, 1), 0);  // no acknowledgement
    EXPECT_TRUE(std::get<InstanceGuard>(first).commands().receive_all().empty());
}

TEST(SingleInstance, LockFolderIsPrivateAndReleaseKeepsAnotherInstancesLock) {
    TempDir dir;
    const auto path = dir / "run/vantorel/vantorel.lock";
    create_instance_lock_folder(path);
    struct stat folder {};
    ASSERT_EQ(::stat(path.parent_path().c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    {
        InstanceGuard guard = take_primary(path);
        // Another start judged the lock stale and made its own.
        std::filesystem::remove(path);
        write_file(path, "1\n");
    }
    EXPECT_EQ(read_file(path), "1\n");
}

// A start that reaches a live primary which does not answer: it gives up quickly in tests.
InstanceTimeouts quick_give_up() {
    InstanceTimeouts t = short_timeouts();
    t.unanswered_attempts = 2;
    t.unanswered_pause = 10ms;
    return t;
}

// The id of a process that has ended (and been reaped).
pid_t ended_process() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// A primary whose listener serves as many connections as it can, each silent peer held until its long
// read time-out: a later start is closed unanswered. It must neither take the live lock as stale nor run
// beside the primary.
TEST(SingleInstance, FullListenerIsNeverTakenForAStaleLock) {
    TempDir dir;
    const auto path = dir / "vantorel.lock";
    InstanceTimeouts patient = short_timeouts();
    patient.listener_read = 120s;
    InstanceGuard guard = take_primary(path, patient);
    const std::string lock = read_file(path);
    const auto port = static_cast<std::uint16_t>(std::stoi(lock));

    // Silent connections until the listener closes one at once: from then on it is full.
    std::vector<platform::net::LoopbackStream> silent;
    bool full = false;
    for (int i = 0; i < 200 && !full; ++i) {
        auto probe = platform::net::connect_loopback(port, 10s);
        ASSERT_TRUE(probe);
        probe->set_read_timeout(300ms);
        char byte = 0;
        const long n = probe->read_some(&byte, 1);
        full = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
        if (!full) silent.push_back(std::move(*probe));
    }
    ASSERT_TRUE(full);

    AcquireOutcome second = single_instance_acquire(path, IpcCommand{}, quick_give_up());
    ASSERT_TRUE(std::holds_alternative<InstanceUnreachable>(second));
    EXPECT_NE(std::get<InstanceUnreachable>(second).message.find(path.string()), std::string::npos);
    EXPECT_EQ(read_file(path), lock);  // the live lock stays

    // Once the silent peers have gone, the next start reaches the primary again.
    silent.clear();
    EXPECT_TRUE(std::holds_alternative<AnotherInstance>(single_instance_acquire(path, IpcCommand{}, short_timeouts())));
}

// Whether a lock is stale is the advisory lock's to say: a lock file nobody holds is replaced whatever its port
// does and whatever process it names (one that ended, or one that runs but has nothing to do with us, like
// this test process or process 1); a held one never is, and the start gives up instead.
TEST(SingleInstance, ALockIsStaleWhenNoProcessHoldsIt) {
    enum class Port { Nobody, ClosesUnanswered, AnswersOtherwise };
    enum class Owner { Unnamed, Ended, Running, First };
    struct Case {
        const char* name;
        Port port;
        Owner owner;
        bool held;
    } cases[] = {
        {"nothing listens, no owner named", Port::Nobody, Owner::Unnamed, false},
        {"nothing listens, owner ended", Port::Nobody, Owner::Ended, false},
        {"nothing listens, a running process named", Port::Nobody, Owner::Running, false},
        {"nothing listens, process 1 named", Port::Nobody, Owner::First, false},
        {"closed unanswered, owner ended", Port::ClosesUnanswered, Owner::Ended, false},
        {"closed unanswered, a running process named", Port::ClosesUnanswered, Owner::Running, false},
        {"closed unanswered, no owner named", Port::ClosesUnanswered, Owner::Unnamed, false},
        {"another program answers, a running process named", Port::AnswersOtherwise, Owner::Running, false},
        {"held, nothing listens", Port::Nobody, Owner::Ended, true},
        {"held, closed unanswered", Port::ClosesUnanswered, Owner::Unnamed, true},
        {"held, another program answers", Port::AnswersOtherwise, Owner::Running, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto path = dir / "vantorel.lock";
        std::string error;
        auto other = platform::net::LoopbackListener::bind(0, error);
        ASSERT_TRUE(other) << error;
        const std::uint16_t port = other->port();
        if (c.port == Port::Nobody) other.reset();
        std::atomic<bool> stop{false};
        std::thread server;
        if (other)
            server = std::thread([&] {
                while (!stop) {
                    auto stream = other->accept();
                    if (stream && c.port == Port::AnswersOtherwise) stream->write_all("HTTP/1.0 400 Bad Request\r\n\r\n");
                }
            });
        std::string content = std::to_string(port) + "\n";
        if (c.owner == Owner::Ended) content += std::to_string(ended_process()) + "\n";
        if (c.owner == Owner::Running) content += std::to_string(::getpid()) + "\n";
        if (c.owner == Owner::First) content += "1\n";
        write_file(path, content);
        // A primary's advisory lock, as a live primary holds it on its lock file.
        platform::process::FileDescriptor holder;
        if (c.held) {
            holder = platform::process::FileDescriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
            ASSERT_EQ(::flock(holder.get(), LOCK_EX | LOCK_NB), 0);
        }

        AcquireOutcome outcome = single_instance_acquire(path, IpcCommand{}, quick_give_up());
        stop = true;
        if (server.joinable()) {
            (void)platform::net::connect_loopback(port, 10s);  // wakes the accept
            server.join();
        }
        EXPECT_EQ(std::holds_alternative<InstanceGuard>(outcome), !c.held);
        if (c.held) {
            EXPECT_TRUE(std::holds_alternative<InstanceUnreachable>(outcome));
            EXPECT_EQ(read_file(path), content);
        }
    }
}

// Anything at the lock's path that is no file fails the start's guard at once with a message naming it (the
// program then runs on its own), and is neither followed nor removed.
TEST(SingleInstance, AnEntryThatIsNoLockFileIsNamed) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> plant;
        const char* named;
    };
    const Case cases[] = {
        {"folder", [](const std::filesystem::path& path) { std::filesystem::create_directory(path); }, "폴더"},
        {"link to a lock elsewhere",
         [](const std::filesystem::path& path) { std::filesystem::create_symlink(path.parent_path() / "elsewhere", path); },
         "심볼릭 링크"},
        {"named pipe", [](const std::filesystem::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, "파일이 아님"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto path = dir / "vantorel.lock";
        c.plant(path);
        const auto before = std::filesystem::symlink_status(path).type();
        AcquireOutcome outcome = single_instance_acquire(path, IpcCommand{}, quick_give_up());
        ASSERT_TRUE(std::holds_alternative<InstanceFailed>(outcome));
        const std::string& message = std::get<InstanceFailed>(outcome).message;
        EXPECT_NE(message.find(c.named), std::string::npos) << message;
        EXPECT_NE(message.find(path.string()), std::string::npos) << message;
        EXPECT_EQ(std::filesystem::symlink_status(path).type(), before);
        EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere"));
    }
}

// The lock names the primary's process after its port, so a later start can tell whether it lives.
TEST(SingleInstance, LockNamesThePortAndTheOwner) {
    TempDir dir;
    const auto path = dir / "vantorel.lock";
    InstanceGuard guard = take_primary(path);
    const std::string content = read_file(path);
    const std::size_t lf = content.find('\n');
    ASSERT_NE(lf, std::string::npos);
    EXPECT_EQ(content.substr(lf + 1), std::to_string(::getpid()) + "\n");
}

// Starts released together after a primary was killed (its lock names a port nobody listens on and a process
// that has ended): exactly one becomes primary and every other hands its command to it, whether the starts are
// threads of one process or processes of their own.
constexpr const char* race_child_variable = "VANTOREL_TEST_INSTANCE_RACER";

// The timeouts of a racing start: patient, as a loaded machine may schedule a racer late.
InstanceTimeouts racing_timeouts() {
    InstanceTimeouts t = short_timeouts();
    t.unanswered_attempts = 45;
    t.unanswered_pause = 100ms;
    return t;
}

char outcome_letter(const AcquireOutcome& outcome) {
    if (std::holds_alternative<InstanceGuard>(outcome)) return 'P';
    if (std::holds_alternative<AnotherInstance>(outcome)) return 'A';
    if (std::holds_alternative<InstanceUnreachable>(outcome)) return 'U';
    return 'F';
}

// The racing process: "<lock path>:<command fd>:<result fd>" in the variable. For every 'g' on its command
// pipe it races once and writes its outcome's letter; for every 'e' it drops the guard it won, if any, and
// writes 'e'; at the pipe's end it exits. A child program (its suite ends in "Child"), not registered with ctest.
TEST(SingleInstanceRacerChild, RacesWhenStartedByTheRaceTest) {
    const char* setting = std::getenv(race_child_variable);
    if (setting == nullptr) GTEST_SKIP() << "runs only as a child of ManyStartsAfterACrashMakeExactlyOnePrimary";
    const std::string text = setting;
    const std::size_t first = text.rfind(':', text.rfind(':') - 1);
    const std::filesystem::path path = text.substr(0, first);
    const int commands = std::stoi(text.substr(first + 1));
    const int results = std::stoi(text.substr(text.rfind(':') + 1));
    std::optional<AcquireOutcome> won;
    char command = 0;
    while (::read(commands, &command, 1) == 1) {
        char answer = 'e';
        if (command == 'g') {
            AcquireOutcome outcome = single_instance_acquire(path, IpcCommand{}, racing_timeouts());
            answer = outcome_letter(outcome);
            if (answer == 'P') won.emplace(std::move(outcome));
        } else {
            won.reset();
        }
        ASSERT_EQ(::write(results, &answer, 1), 1);
    }
    ::_exit(0);
}

TEST(SingleInstance, ManyStartsAfterACrashMakeExactlyOnePrimary) {
    constexpr int thread_starts = 8;
    constexpr int process_starts = 8;
    constexpr int rounds = 50;
    TempDir dir;
    const auto path = dir / "vantorel.lock";
    std::string error;
    std::uint16_t dead_port = 0;
    {
        auto listener = platform::net::LoopbackListener::bind(0, error);
        ASSERT_TRUE(listener) << error;
        dead_port = listener->port();
    }
    const std::string crashed = std::to_string(dead_port) + "\n" + std::to_string(ended_process()) + "\n";

    // The racing processes: this test program again, running only the racer above.
    int results[2];
    ASSERT_EQ(::pipe(results), 0);
    std::vector<int> command_pipes;
    std::vector<pid_t> children;
    for (int i = 0; i < process_starts; ++i) {
        int commands[2];
        ASSERT_EQ(::pipe(commands), 0);
        ::fcntl(commands[1], F_SETFD, FD_CLOEXEC);
        const std::string setting = path.string() + ":" + std::to_string(commands[0]) + ":" + std::to_string(results[1]);
        const pid_t child = ::fork();
        if (child == 0) {
            ::setenv(race_child_variable, setting.c_str(), 1);
            ::execl("/proc/self/exe", "racer", "--gtest_filter=SingleInstanceRacerChild.*", nullptr);
            ::_exit(127);
        }
        ::close(commands[0]);
        command_pipes.push_back(commands[1]);
        children.push_back(child);
    }
    ::close(results[1]);
    auto send_all = [&](char command) {
        for (int fd : command_pipes) ASSERT_EQ(::write(fd, &command, 1), 1);
    };
    auto read_results = [&](std::string& letters) {
        for (int i = 0; i < process_starts; ++i) {
            char letter = 0;
            ASSERT_EQ(::read(results[0], &letter, 1), 1) << "a racing process ended";
            letters += letter;
        }
    };

    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        write_file(path, crashed);
        std::atomic<bool> go{false};
        std::vector<std::optional<AcquireOutcome>> outcomes(thread_starts);
        std::vector<std::thread> threads;
        for (int i = 0; i < thread_starts; ++i)
            threads.emplace_back([&, i] {
                while (!go.load()) std::this_thread::yield();
                outcomes[i].emplace(single_instance_acquire(path, IpcCommand{}, racing_timeouts()));
            });
        go = true;
        send_all('g');
        for (auto& thread : threads) thread.join();
        std::string letters;
        for (const auto& outcome : outcomes) letters += outcome_letter(*outcome);
        read_results(letters);
        EXPECT_EQ(std::count(letters.begin(), letters.end(), 'P'), 1) << letters;
        EXPECT_EQ(std::count(letters.begin(), letters.end(), 'A'), thread_starts + process_starts - 1) << letters;
        outcomes.clear();
        send_all('e');
        std::string ended;
        read_results(ended);
        if (::testing::Test::HasFailure()) break;
    }
    for (int fd : command_pipes) ::close(fd);
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
    }
    ::close(results[0]);
}

}  // namespace
}  // namespace vantorel_core
