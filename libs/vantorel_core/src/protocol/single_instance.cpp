#include "vantorel_core/protocol/single_instance.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include "base/env.hpp"
#include "base/utf8.hpp"
#include "platform/net/loopback.hpp"
#include "vantorel_core/log/log.hpp"
#include "vantorel_core/store/json_file.hpp"
#include "vantorel_core/text/text.hpp"

namespace vantorel_core {

std::string IpcCommand::to_line() const {
    Json object = Json::object();
    object["cmd"] = "open_window";
    object["cwd"] = cwd ? Json(*cwd) : Json(nullptr);
    return object.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::optional<IpcCommand> IpcCommand::parse_line(std::string_view line) {
    std::string_view text = trim(line);
    if (text.empty()) return std::nullopt;
    std::optional<Json> value = parse_json_strict(text);  // a repeated member makes the line invalid
    if (!value || !value->is_object()) return std::nullopt;
    auto cmd = value->find("cmd");
    if (cmd == value->end() || !cmd->is_string() || cmd->get<std::string>() != "open_window") return std::nullopt;
    IpcCommand command;
    auto cwd = value->find("cwd");
    if (cwd != value->end()) {
        if (cwd->is_string())
            command.cwd = cwd->get<std::string>();
        else if (!cwd->is_null())
            return std::nullopt;
    }
    return command;
}

bool CommandChannel::send(IpcCommand command) {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    queue_.push_back(std::move(command));
    return true;
}

std::vector<IpcCommand> CommandChannel::receive_all() {
    std::lock_guard lock(mutex_);
    std::vector<IpcCommand> out(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
    queue_.clear();
    return out;
}

void CommandChannel::close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    queue_.clear();
}

bool CommandChannel::is_closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

InstanceGuard::InstanceGuard(std::shared_ptr<CommandChannel> commands, std::filesystem::path lock_path,
                             LockFileIdentity identity, platform::process::FileDescriptor held_lock)
    : commands_(std::move(commands)),
      lock_path_(std::move(lock_path)),
      identity_(identity),
      held_lock_(std::move(held_lock)) {}

InstanceGuard& InstanceGuard::operator=(InstanceGuard&& other) noexcept {
    if (this != &other) {
        release();
        commands_ = std::move(other.commands_);
        lock_path_ = std::move(other.lock_path_);
        identity_ = other.identity_;
        held_lock_ = std::move(other.held_lock_);
    }
    return *this;
}

InstanceGuard::~InstanceGuard() { release(); }

void InstanceGuard::release() {
    if (!commands_) return;
    // Only our own lock file is deleted: a later start that judged it stale may have made its own.
    // Deleted while the advisory lock is still held, so no start can judge the file meanwhile.
    if (file_identity(lock_path_) == identity_) ::unlink(lock_path_.c_str());
    held_lock_.close();
    commands_->close();
    commands_.reset();
}

std::filesystem::path instance_lock_path() {
    std::filesystem::path dir;
    if (auto data = env_var("VANTOREL_DATA_DIR")) {
        dir = *data;
    } else if (auto runtime = env_var("XDG_RUNTIME_DIR")) {
        dir = std::filesystem::path(*runtime) / "vantorel";
    } else if (auto xdg = env_var("XDG_DATA_HOME")) {
        dir = std::filesystem::path(*xdg) / "vantorel";
    } else {
        auto home = env_var("HOME");
        if (!home) home = env_var("USERPROFILE");
        dir = std::filesystem::path(home.value_or(".")) / ".local" / "share" / "vantorel";
    }
    return dir / "vantorel.lock";
}

void create_instance_lock_folder(const std::filesystem::path& lock_path) {
    if (!lock_path.has_parent_path()) return;
    const std::filesystem::path folder = lock_path.parent_path();
    std::error_code error;
    if (std::filesystem::exists(folder, error)) return;
    std::filesystem::create_directories(folder, error);
    if (!error) ::chmod(folder.c_str(), 0700);
}

namespace {

constexpr const char* log_target = "vantorel";


// A line's decimal number after trimming, with an optional "+", at most `max`.
std::optional<unsigned long> read_number(std::string_view line, unsigned long max) {
    line = trim(line);
    if (!line.empty() && line.front() == '+') line.remove_prefix(1);
    if (line.empty()) return std::nullopt;
    unsigned long value = 0;
    for (char c : line) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned long>(c - '0');
        if (value > max) return std::nullopt;
    }
    return value;
}

// Bound on what is read of a lock file: its two lines are a few bytes.
constexpr std::size_t lock_file_max = 4096;

// The port the lock file open as `fd` names on its first line; none when unreadable or no port. The second
// line, the primary's process id, is for people: whether the primary lives is its advisory lock's to say.
std::optional<std::uint16_t> read_lock_port(int fd) {
    std::string text(lock_file_max, '\0');
    std::size_t size = 0;
    while (size < text.size()) {
        const ssize_t got = ::pread(fd, text.data() + size, text.size() - size, static_cast<off_t>(size));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        size += static_cast<std::size_t>(got);
    }
    text.resize(size);
    if (!is_valid_utf8(text)) return std::nullopt;
    std::string_view line = std::string_view(text).substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (auto port = read_number(line, 65535)) return static_cast<std::uint16_t>(*port);
    return std::nullopt;
}

enum class HandOff {
    Delivered,      // the listener acknowledged the command
    NobodyListens,  // no connection could be made
    WrongAnswer,    // something answered that is not our listener
    Unanswered,     // connected, but closed or timed out without a byte
};

HandOff hand_off(std::uint16_t port, const IpcCommand& command, const InstanceTimeouts& timeouts) {
    auto stream = platform::net::connect_loopback(port, timeouts.connect);
    if (!stream) return HandOff::NobodyListens;
    stream->set_write_timeout(timeouts.send);
    if (!stream->write_all(command.to_line())) return HandOff::Unanswered;
    stream->set_read_timeout(timeouts.answer);
    std::string answer;
    char buffer[256];
    while (answer.size() < ipc_acknowledgement.size()) {
        long n = stream->read_some(buffer, sizeof buffer);
        if (n <= 0) return answer.empty() ? HandOff::Unanswered : HandOff::WrongAnswer;
        answer.append(buffer, static_cast<std::size_t>(n));
        const std::size_t judged = std::min(answer.size(), ipc_acknowledgement.size());
        if (std::string_view(answer).substr(0, judged) != ipc_acknowledgement.substr(0, judged))
            return HandOff::WrongAnswer;
    }
    return HandOff::Delivered;
}

enum class LineOutcome { Continue, CloseConnection, StopListener };

LineOutcome take_line(std::string_view line, platform::net::LoopbackStream& stream, CommandChannel& channel) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!is_valid_utf8(line)) return LineOutcome::CloseConnection;
    auto command = IpcCommand::parse_line(line);
    if (!command) {
        log::debug(log_target, "single-instance: 잘못된 명령 줄 무시");
        return LineOutcome::Continue;
    }
    // A folder that does not exist is not passed on: the window opens on the receiver's own folder.
    if (command->cwd) {
        std::error_code error;
        if (!std::filesystem::is_directory(*command->cwd, error)) command->cwd.reset();
    }
    if (!channel.send(std::move(*command))) return LineOutcome::StopListener;
    stream.write_all(ipc_acknowledgement);
    return LineOutcome::Continue;
}

// Serves one connection: every valid line becomes a command. False when the listener should end.
bool serve_connection(platform::net::LoopbackStream& stream, CommandChannel& channel,
                      const InstanceTimeouts& timeouts) {
    // Only this user's own processes may ask for windows.
    auto peer = timeouts.peer_uid ? timeouts.peer_uid(stream) : platform::net::loopback_peer_uid(stream);
    if (!peer || *peer != platform::net::current_uid()) {
        log::debug(log_target, "single-instance: 다른 사용자의 연결 무시");
        return true;
    }
    // The connection as a whole has the read time-out: a peer that trickles a byte now and then is
    // dropped as surely as a silent one.
    const auto deadline = std::chrono::steady_clock::now() + timeouts.listener_read;
    std::string pending;
    bool oversized = false;
    char buffer[8192];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left <= std::chrono::milliseconds(0)) break;
        stream.set_read_timeout(std::max(left, std::chrono::milliseconds(1)));
        long n = stream.read_some(buffer, sizeof buffer);
        if (n <= 0) break;
        std::string_view chunk(buffer, static_cast<std::size_t>(n));
        for (;;) {
            std::size_t lf = chunk.find('\n');
            if (!oversized) {
                pending.append(chunk.substr(0, lf));
                if (pending.size() > ipc_max_line) {
                    oversized = true;
                    pending.clear();
                }
            }
            if (lf == std::string_view::npos) break;
            chunk.remove_prefix(lf + 1);
            if (oversized) {
                log::debug(log_target, "single-instance: 너무 긴 명령 줄 무시");
                oversized = false;
                continue;
            }
            LineOutcome outcome = take_line(pending, stream, channel);
            pending.clear();
            if (outcome == LineOutcome::StopListener) return false;
            if (outcome == LineOutcome::CloseConnection) return true;
        }
    }
    if (!pending.empty() && !oversized) return take_line(pending, stream, channel) != LineOutcome::StopListener;
    return true;
}

// Connections served at once; one more is closed unanswered (its sender then judges for itself).
constexpr int max_connections = 16;

void ipc_listener(platform::net::LoopbackListener listener, std::shared_ptr<CommandChannel> channel,
                  InstanceTimeouts timeouts) {
    auto serving = std::make_shared<std::atomic<int>>(0);
    for (;;) {
        auto stream = listener.accept();
        if (channel->is_closed()) return;
        if (!stream) continue;
        if (serving->fetch_add(1) >= max_connections) {
            serving->fetch_sub(1);
            continue;
        }
        // Each connection on a thread of its own, so a slow one never keeps the listener from the next.
        std::thread([stream = std::move(*stream), channel, timeouts, serving]() mutable {
            serve_connection(stream, *channel, timeouts);
            serving->fetch_sub(1);
        }).detach();
    }
}

LockFileIdentity identity_of(int fd) {
    struct stat status {};
    ::fstat(fd, &status);
    return LockFileIdentity{static_cast<unsigned long long>(status.st_dev),
                            static_cast<unsigned long long>(status.st_ino),
                            static_cast<long long>(status.st_ctim.tv_sec),
                            static_cast<long long>(status.st_ctim.tv_nsec)};
}

// No lock file at the path: one is written in full under a temporary name with its advisory lock held, then
// linked to the path, which fails when another start was first. A start that opens the path therefore never
// sees a lock file that is empty, half written or not yet held.
std::optional<AcquireOutcome> become_primary(const std::filesystem::path& lock_path, const InstanceTimeouts& timeouts) {
    std::string error;
    auto listener = platform::net::LoopbackListener::bind(0, error);
    if (!listener) return InstanceFailed{error};
    const std::filesystem::path temporary = counter_temp_path(lock_path, std::nullopt);
    platform::process::FileDescriptor file(::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!file.is_open()) return InstanceFailed{std::strerror(errno)};
    auto fail = [&](std::string message) -> AcquireOutcome {
        ::unlink(temporary.c_str());
        return InstanceFailed{std::move(message)};
    };
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) return fail(std::strerror(errno));
    std::string content = std::to_string(listener->port()) + "\n" + std::to_string(::getpid()) + "\n";
    std::size_t written = 0;
    while (written < content.size()) {
        ssize_t n = ::write(file.get(), content.data() + written, content.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail(n < 0 ? std::strerror(errno) : "wrote nothing");
        written += static_cast<std::size_t>(n);
    }
    ::fsync(file.get());
    const bool linked = ::link(temporary.c_str(), lock_path.c_str()) == 0;
    const int link_error = errno;
    ::unlink(temporary.c_str());
    if (!linked) {
        if (link_error == EEXIST) return std::nullopt;  // another start was first: judge its lock
        return InstanceFailed{std::strerror(link_error)};
    }
    // Taken after the link and the unlink, which both change the file's change time.
    const LockFileIdentity identity = identity_of(file.get());
    auto channel = std::make_shared<CommandChannel>();
    std::thread(ipc_listener, std::move(*listener), channel, timeouts).detach();
    return InstanceGuard(channel, lock_path, identity, std::move(file));
}

}  // namespace

AcquireOutcome single_instance_acquire(const std::filesystem::path& lock_path, const IpcCommand& command,
                                       const InstanceTimeouts& timeouts) {
    int unanswered = 0;
    for (int attempts = 0; attempts < 50; ++attempts) {
        // O_NONBLOCK: a FIFO planted at the path is refused below instead of blocking the start.
        platform::process::FileDescriptor file(
            ::open(lock_path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!file.is_open()) {
            const int error = errno;
            if (error == ELOOP) return InstanceFailed{"잠금 경로가 심볼릭 링크임: " + lock_path.string()};
            if (error != ENOENT) return InstanceFailed{std::strerror(error)};
            if (auto outcome = become_primary(lock_path, timeouts)) return std::move(*outcome);
            continue;
        }
        // A folder (or anything but a file) at the path can be neither judged nor replaced.
        struct stat entry {};
        if (::fstat(file.get(), &entry) != 0) return InstanceFailed{std::strerror(errno)};
        if (S_ISDIR(entry.st_mode)) return InstanceFailed{"잠금 경로가 폴더임: " + lock_path.string()};
        if (!S_ISREG(entry.st_mode)) return InstanceFailed{"잠금 경로가 파일이 아님: " + lock_path.string()};
        const std::optional<std::uint16_t> port = read_lock_port(file.get());
        const HandOff outcome = port ? hand_off(*port, command, timeouts) : HandOff::NobodyListens;
        if (outcome == HandOff::Delivered) return AnotherInstance{};
        // A held advisory lock is a primary alive (or another start judging the same file). Every primary
        // holds it for its whole life, so a lock file nobody holds is stale whatever process id it names: that
        // id may be a process that ended, or one that has nothing to do with us.
        const bool held = ::flock(file.get(), LOCK_EX | LOCK_NB) != 0;
        if (held) {
            if (++unanswered >= timeouts.unanswered_attempts)
                return InstanceUnreachable{"single-instance 응답 없음: 실행 중인 인스턴스가 새 창 요청을 받지 않음(" +
                                           lock_path.string() + ")"};
            std::this_thread::sleep_for(timeouts.unanswered_pause);
            continue;
        }
        // Deleted under the advisory lock, and only while the path still names the file judged: another start
        // may have replaced it since this one opened it.
        if (file_identity(lock_path) == identity_of(file.get())) ::unlink(lock_path.c_str());
    }
    return InstanceFailed{"single-instance 획득 경쟁 한도 초과"};
}

}  // namespace vantorel_core
