// The program started as a child with its own folders, the test process playing the running instance.

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/net/loopback.hpp"
#include "program_child.hpp"
#include "testing/temp_dir.hpp"
#include "vantorel_core/protocol/single_instance.hpp"
#include "vantorel_core/store/window_store.hpp"

namespace {

using namespace std::chrono_literals;
using testing_support::read_file;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::write_file;

struct ProgramRun {
    int status = -1;
    std::string errors;
};

// Runs the program with `args` and waits for it. A windowed run goes on until it is asked to end: once its
// launch has logged the restore line it gets SIGTERM, as a session's end would send it.
ProgramRun run_program(const TempDir& dir, std::vector<std::string> args) {
    ProgramRun run;
    auto child = vantorel::testing::ProgramChild::start(std::move(args), dir / "stderr.txt");
    if (!child) return run;
    bool terminated = false;
    for (auto deadline = std::chrono::steady_clock::now() + 60s;;) {
        if (auto status = child->try_wait()) {
            run.status = *status;
            break;
        }
        if (!terminated && (child->errors().find("보조 창 복원 대상") != std::string::npos ||
                            std::chrono::steady_clock::now() > deadline)) {
            child->terminate();
            terminated = true;
        }
        std::this_thread::sleep_for(20ms);
    }
    run.errors = child->errors();
    return run;
}

class StartupTest : public ::testing::Test, protected vantorel::testing::ProgramFolders {
protected:
    ScopedEnv ui{"VANTOREL_UI", "headless"};
};

TEST_F(StartupTest, SecondStartHandsOverAndExits) {
    vantorel_core::create_instance_lock_folder(lock_path);
    auto outcome = vantorel_core::single_instance_acquire(lock_path, {});
    ASSERT_TRUE(std::holds_alternative<vantorel_core::InstanceGuard>(outcome));
    auto& guard = std::get<vantorel_core::InstanceGuard>(outcome);

    ProgramRun run = run_program(dir, {"--unknown"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.errors.find("이미 실행 중 — 새 창 요청 전송 후 종료"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("Vantorel 기동"), std::string::npos);
    EXPECT_EQ(guard.commands().receive_all(), std::vector<vantorel_core::IpcCommand>{vantorel_core::IpcCommand{}});
    // The log file lies in the data home, not the data directory.
    EXPECT_NE(read_file(dir / "share/vantorel/vantorel.log").find("이미 실행 중"), std::string::npos);
}

TEST_F(StartupTest, ASecondStartOpensAWindowInTheRunningProgram) {
    auto first = vantorel::testing::ProgramChild::start({}, dir / "first.txt");
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->wait_for_line("보조 창 복원 대상")) << first->errors();

    ProgramRun second = run_program(dir, {});
    EXPECT_EQ(second.status, 0);
    EXPECT_NE(second.errors.find("이미 실행 중 — 새 창 요청 전송 후 종료"), std::string::npos) << second.errors;
    EXPECT_TRUE(first->wait_for_line("IPC: 새 창 요청 수신(cwd=None) — 창 오픈")) << first->errors();
    // The new window is a secondary one: it registers itself in the window index.
    bool registered = false;
    for (auto deadline = std::chrono::steady_clock::now() + 30s; !registered;) {
        registered = vantorel_core::load_window_index().size() == 1;
        if (std::chrono::steady_clock::now() > deadline) break;
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(registered);
    first->terminate();
    EXPECT_EQ(first->wait(), 0) << first->errors();
}

TEST_F(StartupTest, StaleLocksAreTakenOver) {
    std::filesystem::create_directories(lock_path.parent_path());
    // A port nobody answers on.
    write_file(lock_path, "1\n");
    ProgramRun first = run_program(dir, {});
    EXPECT_EQ(first.status, 0);
    EXPECT_NE(first.errors.find("Vantorel 기동"), std::string::npos) << first.errors;
    EXPECT_NE(read_file(lock_path), "1\n");

    // A port held by an unrelated program that answers something else.
    std::string error;
    auto other = platform::net::LoopbackListener::bind(0, error);
    ASSERT_TRUE(other);
    std::thread server([&] {
        auto stream = other->accept();
        if (!stream) return;
        char buffer[256];
        stream->read_some(buffer, sizeof buffer);
        stream->write_all("HTTP/1.0 400 Bad Request\r\n\r\n");
    });
    write_file(lock_path, std::to_string(other->port()) + "\n");
    ProgramRun second = run_program(dir, {});
    server.join();
    EXPECT_EQ(second.status, 0);
    EXPECT_NE(second.errors.find("Vantorel 기동"), std::string::npos) << second.errors;
    EXPECT_NE(read_file(lock_path), std::to_string(other->port()) + "\n");
}

// A folder or a link where the lock file belongs turns the single-instance guard off: the start runs on its own,
// and says so as a warning, since a later start will not find it.
TEST_F(StartupTest, ALockPathThatIsNoFileIsAWarningAndTheStartRunsAlone) {
    struct Case {
        const char* name;
        void (*plant)(const std::filesystem::path& lock_path);
        const char* named;
    };
    const Case cases[] = {
        {"folder", [](const std::filesystem::path& path) { std::filesystem::create_directories(path); }, "폴더"},
        {"link",
         [](const std::filesystem::path& path) {
             std::filesystem::create_directories(path.parent_path());
             std::filesystem::create_symlink(path.parent_path() / "elsewhere.lock", path);
         },
         "심볼릭 링크"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(lock_path);
        c.plant(lock_path);
        ProgramRun run = run_program(dir, {});
        EXPECT_EQ(run.status, 0);
        EXPECT_NE(run.errors.find("Vantorel 기동"), std::string::npos) << run.errors;
        const std::size_t warned = run.errors.find("WARN  vantorel] single-instance 비활성(");
        ASSERT_NE(warned, std::string::npos) << run.errors;
        const std::string line = run.errors.substr(warned, run.errors.find('\n', warned) - warned);
        EXPECT_NE(line.find(c.named), std::string::npos) << line;
        EXPECT_NE(line.find(lock_path.string()), std::string::npos) << line;
    }
    EXPECT_FALSE(std::filesystem::exists(lock_path.parent_path() / "elsewhere.lock")) << "the link was followed";
}

TEST_F(StartupTest, SilentConnectionDoesNotBlockTheHandOff) {
    vantorel_core::create_instance_lock_folder(lock_path);
    auto outcome = vantorel_core::single_instance_acquire(lock_path, {});
    ASSERT_TRUE(std::holds_alternative<vantorel_core::InstanceGuard>(outcome));
    auto& guard = std::get<vantorel_core::InstanceGuard>(outcome);
    const auto port = static_cast<std::uint16_t>(std::stoi(read_file(lock_path)));
    // Connected means queued for the listener, which takes connections in the order they came: the silent one
    // is taken before the program's hand-off.
    auto silent = platform::net::connect_loopback(port, 10s);
    ASSERT_TRUE(silent);

    ProgramRun run = run_program(dir, {});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.errors.find("이미 실행 중"), std::string::npos) << run.errors;
    EXPECT_EQ(guard.commands().receive_all().size(), 1u);
}

TEST_F(StartupTest, UnwritableLockFolderRunsAlone) {
    write_file(dir / "data", "a file where the folder should be");
    ProgramRun run = run_program(dir, {});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.errors.find("single-instance 비활성("), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find(") — 단독 실행"), std::string::npos);
    EXPECT_NE(run.errors.find("Vantorel 기동"), std::string::npos);
}

TEST_F(StartupTest, HeadlessRunLogsInOrderAndEndsWithZeroOnSigterm) {
    ProgramRun run = run_program(dir, {});
    EXPECT_EQ(run.status, 0) << run.errors;
    const auto started = run.errors.find("Vantorel 기동");
    ASSERT_NE(started, std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("보조 창 복원 대상 0개: []", started), std::string::npos) << run.errors;
    // The guard is not released on the way out: the next start takes the lock over as stale.
    EXPECT_TRUE(std::filesystem::exists(lock_path));
    ProgramRun next = run_program(dir, {});
    EXPECT_EQ(next.status, 0);
    EXPECT_NE(next.errors.find("Vantorel 기동"), std::string::npos) << next.errors;
}

// Every signal that asks the program to end (a closed terminal, Ctrl+C, a session's end, Ctrl+\) takes the
// saving quit: the conversations are stored and the program ends with status 0. So does every other signal
// whose default would end the program on the spot: a user's signals, a processor-time limit, a power
// failure, a real-time signal.
TEST_F(StartupTest, EverySignalThatAsksTheProgramToEndSavesAndEndsWithZero) {
    for (const int signal : {SIGHUP, SIGINT, SIGTERM, SIGQUIT, SIGUSR1, SIGUSR2, SIGVTALRM, SIGXCPU, SIGPWR, SIGRTMIN + 4}) {
        SCOPED_TRACE(strsignal(signal));
        std::filesystem::remove(dir / "data/sessions.json");
        auto child = vantorel::testing::ProgramChild::start({}, dir / "stderr.txt");
        ASSERT_TRUE(child);
        ASSERT_TRUE(child->wait_for_line("보조 창 복원 대상")) << child->errors();
        child->send_signal(signal);
        EXPECT_EQ(child->wait(), 0) << child->errors();
        EXPECT_TRUE(std::filesystem::exists(dir / "data/sessions.json")) << child->errors();
    }
}

TEST_F(StartupTest, WithoutADisplayOrTheVariableTheProgramFails) {
    ScopedEnv sdl_ui{"VANTOREL_UI", "sdl"};
    ScopedEnv no_display{"DISPLAY", nullptr};
    ScopedEnv no_wayland{"WAYLAND_DISPLAY", nullptr};
    ScopedEnv no_driver{"SDL_VIDEODRIVER", nullptr};
    ProgramRun run = run_program(dir, {});
    EXPECT_NE(run.status, 0) << run.errors;
    EXPECT_NE(run.errors.find("Vantorel 기동"), std::string::npos) << run.errors;
}

TEST_F(StartupTest, McpServeModeTakesNoLock) {
    for (const char* word : {"--mcp-serve=1", "--MCP-SERVE", "-mcp-serve"}) {
        ProgramRun run = run_program(dir, {word});
        EXPECT_NE(run.errors.find("Vantorel 기동"), std::string::npos) << word;
        std::filesystem::remove(lock_path);
    }
    ProgramRun run = run_program(dir, {"first", "--mcp-serve"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_FALSE(std::filesystem::exists(lock_path));
}

}  // namespace
