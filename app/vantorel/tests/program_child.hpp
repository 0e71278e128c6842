#pragma once
// The program started as a child of a test: its own data, configuration and runtime folders, its standard
// error captured to a file, the outside services it would reach at start pointed at a closed local port.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "testing/temp_dir.hpp"

extern char** environ;

namespace vantorel::testing {

// The folders and variables every started program of a test shares.
struct ProgramFolders {
    testing_support::TempDir dir;
    testing_support::ScopedEnv data{"VANTOREL_DATA_DIR", (dir / "data").c_str()};
    testing_support::ScopedEnv runtime{"XDG_RUNTIME_DIR", (dir / "runtime").c_str()};
    testing_support::ScopedEnv xdg_data{"XDG_DATA_HOME", (dir / "share").c_str()};
    testing_support::ScopedEnv config{"XDG_CONFIG_HOME", (dir / "config").c_str()};
    testing_support::ScopedEnv home{"HOME", (dir / "home").c_str()};
    testing_support::ScopedEnv conncheck{"VANTOREL_CONNCHECK", "http://127.0.0.1:9/generate_204"};
    testing_support::ScopedEnv billing{"VANTOREL_BILLING", "http://127.0.0.1:9"};
    std::filesystem::path lock_path = dir / "data/vantorel.lock";
};

// One started program; killed on destruction if it is still running.
class ProgramChild {
  public:
    // Starts the program with `args`, its standard error going to `errors_path`; none when it cannot start.
    static std::optional<ProgramChild> start(std::vector<std::string> args, std::filesystem::path errors_path) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, errors_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        args.insert(args.begin(), VANTOREL_EXECUTABLE);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        const int started = posix_spawn(&pid, VANTOREL_EXECUTABLE, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (started != 0) return std::nullopt;
        return ProgramChild(pid, std::move(errors_path));
    }
    ProgramChild(ProgramChild&& other) noexcept
        : pid_(std::exchange(other.pid_, 0)), status_(other.status_), errors_path_(std::move(other.errors_path_)) {}
    ProgramChild& operator=(ProgramChild&&) = delete;
    ~ProgramChild() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }

    std::string errors() const { return testing_support::read_file(errors_path_); }

    // True once the standard error holds `text`, looking for at most `limit`.
    bool wait_for_line(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(60)) const {
        for (auto deadline = std::chrono::steady_clock::now() + limit;;) {
            if (errors().find(text) != std::string::npos) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // The exit status once the program has ended (-1 when it did not exit normally), none while it runs.
    std::optional<int> try_wait() {
        if (pid_ <= 0) return status_;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) != pid_) return std::nullopt;
        pid_ = 0;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return status_;
    }

    // Waits for the program's end (at most `limit`, then it is killed): its exit status.
    int wait(std::chrono::milliseconds limit = std::chrono::seconds(60)) {
        for (auto deadline = std::chrono::steady_clock::now() + limit;;) {
            if (auto status = try_wait()) return *status;
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid_, SIGKILL);
                int status = 0;
                ::waitpid(pid_, &status, 0);
                pid_ = 0;
                return status_ = -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    void terminate() const { ::kill(pid_, SIGTERM); }
    void send_signal(int signal) const { ::kill(pid_, signal); }

  private:
    ProgramChild(pid_t pid, std::filesystem::path errors_path) : pid_(pid), errors_path_(std::move(errors_path)) {}
    pid_t pid_;
    int status_ = -1;
    std::filesystem::path errors_path_;
};

}  // namespace vantorel::testing
