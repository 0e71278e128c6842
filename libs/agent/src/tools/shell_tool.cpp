#include "agent/tools/shell_tool.hpp"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <fmt/core.h>

#include "agent/tools/tool_arguments.hpp"
#include "base/env.hpp"
#include "base/utf8.hpp"
#include "platform/process/command.hpp"
#include "platform/process/self.hpp"
#include "tools/tool_handlers.hpp"

namespace agent {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kDefaultTimeoutMs = 120000;
constexpr std::uint64_t kMinTimeoutMs = 1000;
constexpr std::uint64_t kMaxTimeoutMs = 600000;
constexpr std::string_view kStoppedText = "⏹ 중단됨 — 사용자가 멈춰 명령을 종료했습니다.";
constexpr const char* kLostOutputNote =
    "\n(일부 출력 유실 — 백그라운드 자식이 파이프를 잡고 있습니다. 출력이 필요한 명령은 `&` 백그라운드로 돌리지 마세요.)";

bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

std::future<EndsOfText> start_reader(platform::process::ReadPipe pipe) {
    std::promise<EndsOfText> promise;
    std::future<EndsOfText> receiver = promise.get_future();
    std::thread([pipe = std::move(pipe), promise = std::move(promise)]() mutable {
        StreamCapture capture;
        std::string buffer(64 * 1024, '\0');
        for (;;) {
            auto got = pipe.read_some(buffer.data(), buffer.size());
            if (!got || *got == 0) break;  // a read error keeps what was read
            capture.feed(std::string_view(buffer.data(), *got));
        }
        pipe.close();
        promise.set_value(capture.finish());
    }).detach();
    return receiver;
}

char last_byte(const EndsOfText& text) { return text.tail.empty() ? text.head.back() : text.tail.back(); }

// The shell commands running now, so that the program's end can stop them all and wait for them:
// a command's process group would otherwise outlive the program and go on changing the project.
class RunningCommands {
  public:
    struct Entry {
        std::atomic<bool> ended{false};
    };

    std::shared_ptr<Entry> add() {
        auto entry = std::make_shared<Entry>();
        std::lock_guard lock(mutex_);
        entries_.push_back(entry);
        return entry;
    }
    void remove(const std::shared_ptr<Entry>& entry) {
        {
            std::lock_guard lock(mutex_);
            std::erase(entries_, entry);
        }
        changed_.notify_all();
    }
    bool end_all(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        for (const auto& entry : entries_) entry->ended.store(true);
        return changed_.wait_for(lock, limit, [this] { return entries_.empty(); });
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::shared_ptr<Entry>> entries_;
};

RunningCommands& running_commands() {
    static RunningCommands* commands = new RunningCommands;  // never destroyed: tool threads may outlive main
    return *commands;
}

// One command's place among the running ones, from before its start until its process group is gone.
class RunningCommand {
  public:
    RunningCommand() : entry_(running_commands().add()) {}
    ~RunningCommand() { running_commands().remove(entry_); }
    RunningCommand(const RunningCommand&) = delete;
    RunningCommand& operator=(const RunningCommand&) = delete;

    bool ended() const { return entry_->ended.load(); }

  private:
    std::shared_ptr<RunningCommands::Entry> entry_;
};

// Ends the command and everything it started, wherever it went (its group, the descendants that left
// it, the helpers that came back to this program): each is asked to end with SIGTERM and killed once
// `stop_grace` has passed; then waits up to `kill_grace` for the shell itself to be gone. The turn's
// stop, the time-out and the program's end all end a command this way.
void end_command(platform::process::Child& child, const ShellTimings& timings) {
    child.end_tree(timings.stop_grace, timings.kill_poll);
    for (const auto killed = Clock::now();;) {
        auto status = child.try_wait();
        if (!status || *status || Clock::now() - killed > timings.kill_grace) break;
        std::this_thread::sleep_for(timings.kill_poll);
    }
}

}  // namespace

void StreamCapture::emit(std::string_view decoded) {
    ends_.total += decoded.size();
    if (ends_.head.size() < kEndBytes) {
        const std::size_t take = std::min(kEndBytes - ends_.head.size(), decoded.size());
        ends_.head.append(decoded.substr(0, take));
        decoded.remove_prefix(take);
    }
    ends_.tail.append(decoded);
    if (ends_.tail.size() > 2 * kEndBytes) ends_.tail.erase(0, ends_.tail.size() - kEndBytes);
}

void StreamCapture::feed(std::string_view bytes) {
    if (swallowing_) {
        std::size_t skip = 0;
        while (skip < bytes.size() && is_continuation(bytes[skip])) ++skip;
        bytes.remove_prefix(skip);
        if (bytes.empty()) return;
        swallowing_ = false;
    }
    std::string data = std::move(carry_);
    carry_.clear();
    data.append(bytes);
    // Decoding before a byte that is no continuation byte gives the same as decoding the whole
    // stream would: no sequence or invalid run reaches across it.
    std::size_t split = data.size();
    while (split > 0 && is_continuation(data[split - 1])) --split;
    if (split == 0) {  // nothing but continuation bytes: one U+FFFD for the run, which may go on
        emit(vantorel_core::to_valid_utf8(data));
        swallowing_ = true;
        return;
    }
    --split;  // the last byte that starts something
    emit(vantorel_core::to_valid_utf8(std::string_view(data).substr(0, split)));
    std::string_view rest = std::string_view(data).substr(split);
    if (rest.size() > 4) {  // longer than any sequence: it ends in an invalid run of continuation bytes
        emit(vantorel_core::to_valid_utf8(rest));
        swallowing_ = true;
        return;
    }
    carry_.assign(rest);
}

EndsOfText StreamCapture::finish() {
    emit(vantorel_core::to_valid_utf8(carry_));
    carry_.clear();
    EndsOfText done = std::move(ends_);
    ends_ = EndsOfText{};
    return done;
}

ReaderOutput join_output_reader(std::future<EndsOfText> receiver, std::chrono::milliseconds wait) {
    std::future<EndsOfText> owned = std::move(receiver);
    if (owned.wait_for(wait) != std::future_status::ready) return {EndsOfText{}, true};
    try {
        return {owned.get(), false};
    } catch (const std::future_error&) {  // the reader went without sending
        return {EndsOfText{}, true};
    }
}

ShellProgram shell_program(const std::optional<std::string>& shell_variable) {
    std::string program = "/bin/sh";
    if (shell_variable && vantorel_core::is_valid_utf8(*shell_variable)) program = *shell_variable;
    std::string name = std::filesystem::path(program).filename().string();
    if (name.empty()) name = "sh";
    return {program, name == "sh" || name == "dash" ? "-c" : "-lc"};
}

std::chrono::milliseconds shell_timeout(const Json& arguments) {
    auto given = integer_argument(arguments, "timeout_ms");
    std::uint64_t ms = given ? std::clamp(*given, kMinTimeoutMs, kMaxTimeoutMs) : kDefaultTimeoutMs;
    return std::chrono::milliseconds(static_cast<std::int64_t>(ms));
}

bool end_shell_commands(std::chrono::milliseconds limit) { return running_commands().end_all(limit); }

ToolOutput run_shell_tool(const Json& arguments, const std::filesystem::path& root, const ShellTimings& timings,
                          const std::function<bool()>& stop) {
    const std::string* command = text_argument(arguments, "command");
    if (!command) return ToolOutput::failure("command 누락");
    const std::chrono::milliseconds timeout = shell_timeout(arguments);
    const ShellProgram shell = shell_program(vantorel_core::env_var("SHELL"));
    // Counted before the start, so that ending every command either waits for this one or finds it
    // asked to end before it began.
    RunningCommand running;
    const auto stopped = [&] { return running.ended() || (stop && stop()); };
    if (stopped()) return {std::string(kStoppedText), true, vantorel_core::ToolEnd::NotRun};

    // The time-out counts from before the start: the command may run (and be seen running) before
    // this thread is scheduled again after the spawn.
    const auto now = [&timings] { return timings.now ? timings.now() : Clock::now(); };
    const auto started = now();
    platform::process::Command start(shell.program);
    start.arg(shell.flag)
        .arg(*command)
        .working_dir(root)
        .standard_input(platform::process::Stdio::Null)
        .standard_output(platform::process::Stdio::Pipe)
        .standard_error(platform::process::Stdio::Pipe)
        .process_group(platform::process::ProcessGroup::Own);
    auto spawned = start.spawn();
    if (!spawned) return ToolOutput::failure(fmt::format("실행 실패: {}", spawned.error().message));
    platform::process::Child child = std::move(spawned.value());
    std::future<EndsOfText> out = start_reader(std::move(*child.take_stdout()));
    std::future<EndsOfText> err = start_reader(std::move(*child.take_stderr()));

    enum class Ending { Exited, TimedOut, Stopped, StatusFailed } ending = Ending::Exited;
    bool success = false;
    for (;;) {
        auto status = child.try_wait();
        if (!status) {
            ending = Ending::StatusFailed;
            break;
        }
        if (*status) {
            success = (*status)->success();
            break;
        }
        if (stopped()) {
            ending = Ending::Stopped;
            break;
        }
        if (now() - started > timeout) {
            ending = Ending::TimedOut;
            break;
        }
        std::this_thread::sleep_for(timings.poll);
    }
    if (ending == Ending::TimedOut || ending == Ending::Stopped) end_command(child, timings);

    ReaderOutput standard_output = join_output_reader(std::move(out), timings.reader_wait);
    ReaderOutput standard_error = join_output_reader(std::move(err), timings.reader_wait);
    // The helpers ended with the command, and those whose parent it was, came back to this program:
    // collected now, none of them waits as a zombie for the reaper's next look.
    platform::process::collect_orphans();
    std::vector<EndsOfText> pieces;
    pieces.push_back(std::move(standard_output.text));
    if (standard_error.text.total > 0) {
        if (pieces[0].total > 0 && last_byte(pieces[0]) != '\n') pieces.push_back(EndsOfText::whole("\n"));
        pieces.push_back(std::move(standard_error.text));
    }
    if (standard_output.incomplete || standard_error.incomplete) pieces.push_back(EndsOfText::whole(kLostOutputNote));
    std::string output = cut_head_tail(pieces);

    switch (ending) {
        case Ending::Exited:
            return ToolOutput{std::move(output), !success};
        case Ending::TimedOut:
            return {fmt::format(
                        "⏱ 타임아웃({}s) — 명령을 강제 종료했습니다. 오래 도는 명령(서버 기동 등)은 백그라운드(`cmd &`)로 "
                        "띄우거나 timeout_ms 를 올리거나 더 짧게 나누세요.\n{}",
                        timeout.count() / 1000, output),
                    true, vantorel_core::ToolEnd::TimedOut};
        case Ending::Stopped:
            return {fmt::format("{}\n{}", kStoppedText, output), true, vantorel_core::ToolEnd::Stopped};
        case Ending::StatusFailed:
            break;
    }
    return ToolOutput::failure(fmt::format("명령 상태 확인 실패\n{}", output));
}

ToolOutput handlers::bash(BuiltinTools& tools, const Json& arguments) {
    return run_shell_tool(arguments, tools.root(), ShellTimings{}, tools.stop_check());
}

}  // namespace agent
