#pragma once
// One process per user owns the windows. The first start creates "vantorel.lock" holding the loopback port it
// listens on; a later start hands its request to that port as one IpcCommand line and ends.
//
// The hand-off is answered: the listener writes one fixed line back for every command it takes. The lock's
// second line names the primary's process id, for people reading it. The primary holds an advisory lock
// (flock) on the lock file for its whole life, taken before the file appears at its path, complete, under its
// name; the kernel lets it go however the primary ends. A lock is stale, and replaced, when no process holds
// it, whatever process id it names, unless its port hands the command to a listener of ours. The start that
// replaces it holds its advisory lock while it deletes it, and deletes it only while the path still names
// that file, so of any number of starts racing after a crash exactly one becomes primary. While the lock is
// held the start retries a few times and then gives up with InstanceUnreachable: a busy or stuck primary
// never makes a second one run beside it. A folder, a link or anything else that is no file at the lock's
// path gives InstanceFailed naming it, and the start runs on its own.

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/process/pipe.hpp"
#include "vantorel_core/store/file_lock.hpp"

namespace platform::net {
class LoopbackStream;
}

namespace vantorel_core {

// The command one start sends to the running one: {"cmd":"open_window","cwd":...}.
struct IpcCommand {
    std::optional<std::string> cwd;

    bool operator==(const IpcCommand&) const = default;

    // Compact JSON and a line feed.
    std::string to_line() const;
    static std::optional<IpcCommand> parse_line(std::string_view line);
};

// The answer the listener writes for every command it takes.
inline constexpr std::string_view ipc_acknowledgement = "{\"ok\":true}\n";

// An unbounded first-in-first-out channel with one sending and one receiving end.
class CommandChannel {
public:
    // False when the receiving end is closed (the command is dropped).
    bool send(IpcCommand command);
    // Takes everything queued, in arrival order, without blocking.
    std::vector<IpcCommand> receive_all();
    void close();
    bool is_closed() const;

private:
    mutable std::mutex mutex_;
    std::deque<IpcCommand> queue_;
    bool closed_ = false;
};

// Keeps this process primary while it lives; destroying it deletes the lock file and closes the channel.
class InstanceGuard {
public:
    InstanceGuard(std::shared_ptr<CommandChannel> commands, std::filesystem::path lock_path,
                  LockFileIdentity identity = {}, platform::process::FileDescriptor held_lock = {});
    InstanceGuard(InstanceGuard&& other) noexcept = default;
    InstanceGuard& operator=(InstanceGuard&& other) noexcept;
    InstanceGuard(const InstanceGuard&) = delete;
    InstanceGuard& operator=(const InstanceGuard&) = delete;
    ~InstanceGuard();

    CommandChannel& commands() { return *commands_; }
    const std::filesystem::path& lock_path() const { return lock_path_; }

private:
    void release();

    std::shared_ptr<CommandChannel> commands_;
    std::filesystem::path lock_path_;
    // The lock file this process created: release deletes the file only while it is still that one.
    LockFileIdentity identity_;
    // The lock file, open with its advisory lock held until release.
    platform::process::FileDescriptor held_lock_;
};

struct AnotherInstance {};
struct InstanceFailed {
    std::string message;
};
// A primary holds the lock but did not take the command: this start must not run.
struct InstanceUnreachable {
    std::string message;
};
using AcquireOutcome = std::variant<InstanceGuard, AnotherInstance, InstanceFailed, InstanceUnreachable>;

// The waits of the guard, shortened in tests.
struct InstanceTimeouts {
    std::chrono::milliseconds connect{500};
    std::chrono::milliseconds send{500};
    // How long the listener serves one connection in all, however it trickles; each connection is
    // served beside the others, so none keeps the listener from the next.
    std::chrono::milliseconds listener_read{2000};
    // How long a sender waits for the acknowledgement: longer than the listener's read time-out, because the
    // listener may be serving a silent connection first.
    std::chrono::milliseconds answer{5000};
    // Hand-offs to a live primary that does not answer: how many, and the pause before each retry.
    int unanswered_attempts = 4;
    std::chrono::milliseconds unanswered_pause{1000};
    // The user behind a connection; empty: the kernel's socket table. Replaced in tests.
    std::function<std::optional<unsigned>(const platform::net::LoopbackStream&)> peer_uid;
};

// Bound on one command line; a longer line is dropped.
inline constexpr std::size_t ipc_max_line = 64 * 1024;

// VANTOREL_DATA_DIR; else XDG_RUNTIME_DIR/vantorel; else XDG_DATA_HOME/vantorel; else
// ($HOME or $USERPROFILE or ".")/.local/share/vantorel; then "vantorel.lock".
std::filesystem::path instance_lock_path();
// Creates the lock file's folder (mode 0700), ignoring failures.
void create_instance_lock_folder(const std::filesystem::path& lock_path);

AcquireOutcome single_instance_acquire(const std::filesystem::path& lock_path, const IpcCommand& command,
                                       const InstanceTimeouts& timeouts = {});

}  // namespace vantorel_core
