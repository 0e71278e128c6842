#pragma once
// The reading side of an MCP server's standard output: a thread reads it line by line, parses each line
// as JSON and hands the messages to the client's queue, which keeps only what a waiting request can use
// and only up to a bound, and tells a server that floods.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/process/pipe.hpp"
#include "vantorel_core/store/json_file.hpp"

namespace agent {

using Json = vantorel_core::Json;

// The most messages the queue holds. A waiting request needs only its answer, and the client passes over
// every notification and request of the server that arrives meanwhile; a few dozen cover any burst that
// comes with an answer, so a server that writes without end cannot make the program keep more.
inline constexpr std::size_t kMaxQueuedMessages = 64;
// More messages that answer nothing than this within one second is a flood: no server has that much to
// say (a tool's progress and log notifications come a few per second), so one that does is stuck in a
// loop or hostile, and it is stopped instead of being read for ever.
inline constexpr std::size_t kFloodMessagesPerSecond = 10'000;

// The queue between the reader thread and the client. The reader closes it at the end of the server's
// output; the client abandons it when dropped, which ends the reader at its next message.
class MessageQueue {
public:
    using Clock = std::chrono::steady_clock;

    // `server`: the server's name, for the log line when messages are dropped.
    explicit MessageQueue(std::string server = {}) : server_(std::move(server)) {}

    // What the reader does with the message it handed over.
    enum class Push { Kept, Dropped, Flooded, Abandoned };
    // Keeps the answer to the waiting request; keeps anything else only while a request waits and the
    // bound is not reached, an answer pushing out the oldest message that is not one. `now` is the
    // arrival time, by which a flood is told.
    Push push(Json message, Clock::time_point now = Clock::now());

    // The id of the request whose answer is waited for, none while no request waits.
    void expect(std::optional<std::uint64_t> id);

    // `reason`: why the output is no longer read, when it did not simply end.
    void close(std::optional<std::string> reason);
    std::optional<std::string> close_reason();
    // Whether the reading stopped because the server flooded.
    bool flooded();
    void abandon();

    enum class Wait { Message, TimedOut, Closed, Stopped };
    // Waits for the next message until the deadline, asking `stop` before each message and at least every
    // 100 ms.
    Wait pop_until(Clock::time_point deadline, Json& out, const std::function<bool()>& stop = {});

    std::size_t size();

private:
    bool is_answer_locked(const Json& message) const;

    std::string server_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Json> messages_;
    std::optional<std::uint64_t> expected_;
    bool closed_ = false;
    bool abandoned_ = false;
    bool flooded_ = false;
    bool dropping_ = false;  // within a run of dropped messages, which gets one log line
    Clock::time_point window_start_{};
    std::size_t in_window_ = 0;
    std::optional<std::string> reason_;
};

// Reads the server's output line by line into the queue until it ends, fails, breaks the protocol or
// floods; `on_flood` is called then (it stops the server).
void read_mcp_stdout_lines(platform::process::ReadPipe pipe, std::shared_ptr<MessageQueue> queue,
                           std::size_t max_line_bytes, std::function<void()> on_flood = {});

}  // namespace agent
