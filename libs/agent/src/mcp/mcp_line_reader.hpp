#pragma once
// The reading side of an MCP server's standard output: a thread reads it line by line, parses each line
// as JSON and queues the messages for the client that waits on them.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/process/pipe.hpp"
#include "vantorel_core/store/json_file.hpp"

namespace agent {

using Json = vantorel_core::Json;

// The reader thread's queue of parsed messages. The reader closes it at the end of the server's output;
// the client abandons it when dropped, which ends the reader at its next message.
class MessageQueue {
public:
    // False once the receiving side is gone.
    bool push(Json message) {
        std::lock_guard lock(mutex_);
        if (abandoned_) return false;
        messages_.push_back(std::move(message));
        ready_.notify_one();
        return true;
    }
    // `reason`: why the output is no longer read, when it did not simply end.
    void close(std::optional<std::string> reason) {
        std::lock_guard lock(mutex_);
        closed_ = true;
        reason_ = std::move(reason);
        ready_.notify_all();
    }
    std::optional<std::string> close_reason() {
        std::lock_guard lock(mutex_);
        return reason_;
    }
    void abandon() {
        std::lock_guard lock(mutex_);
        abandoned_ = true;
        messages_.clear();
    }
    enum class Wait { Message, TimedOut, Closed };
    Wait pop_until(std::chrono::steady_clock::time_point deadline, Json& out) {
        std::unique_lock lock(mutex_);
        ready_.wait_until(lock, deadline, [&] { return !messages_.empty() || closed_; });
        if (!messages_.empty()) {
            out = std::move(messages_.front());
            messages_.pop_front();
            return Wait::Message;
        }
        return closed_ ? Wait::Closed : Wait::TimedOut;
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Json> messages_;
    bool closed_ = false;
    bool abandoned_ = false;
    std::optional<std::string> reason_;
};

// Reads the server's output line by line into the queue until it ends, fails, or breaks the protocol.
void read_mcp_stdout_lines(platform::process::ReadPipe pipe, std::shared_ptr<MessageQueue> queue,
                           std::size_t max_line_bytes);

}  // namespace agent
