#include "mcp/mcp_line_reader.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>

#include "base/stop_wait.hpp"
#include "base/utf8.hpp"
#include "vantorel_core/log/log.hpp"
#include "vantorel_core/protocol/json_rpc.hpp"
#include "vantorel_core/store/json_file.hpp"
#include "vantorel_core/store/json_top_level.hpp"
#include "vantorel_core/text/text.hpp"

namespace agent {

namespace {

// A line too deeply nested to read is dropped like a line that is not JSON, unless it is an error reply: that
// one fails its request at once (with a stand-in for the error's value) instead of leaving it to time out.
std::optional<Json> deep_error_reply(std::string_view text) {
    auto top = vantorel_core::outside_json_top_level(
        text, Json(fmt::format("(nested more than {} levels deep)", vantorel_core::json_max_nesting)));
    if (!top || !top->contains("error")) return std::nullopt;
    return top;
}

}  // namespace

MessageQueue::Push MessageQueue::push(Json message, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    if (abandoned_) return Push::Abandoned;
    const bool answer = is_answer_locked(message);
    if (!answer) {
        if (now - window_start_ >= std::chrono::seconds(1)) {
            window_start_ = now;
            in_window_ = 0;
        }
        if (++in_window_ > kFloodMessagesPerSecond) {
            flooded_ = true;
            return Push::Flooded;
        }
    }
    bool keep = answer || (expected_ && messages_.size() < kMaxQueuedMessages);
    if (answer && messages_.size() >= kMaxQueuedMessages) {
        // The answer is what the request waits for: the oldest message that is not one makes room.
        auto other = std::find_if(messages_.begin(), messages_.end(),
                                  [&](const Json& queued) { return !is_answer_locked(queued); });
        if (other != messages_.end()) messages_.erase(other);
        else keep = false;
    }
    if (!keep) {
        if (!dropping_)
            vantorel_core::log::warn("agent::mcp", "MCP '{}': 기다리는 요청이 쓰지 않는 메시지를 버림 (대기 중 {}개 상한)",
                                     server_, kMaxQueuedMessages);
        dropping_ = true;
        return Push::Dropped;
    }
    dropping_ = false;
    messages_.push_back(std::move(message));
    ready_.notify_one();
    return Push::Kept;
}

bool MessageQueue::is_answer_locked(const Json& message) const {
    return expected_ && vantorel_core::is_response_to(message, *expected_) && !message.contains("method");
}

void MessageQueue::expect(std::optional<std::uint64_t> id) {
    std::lock_guard lock(mutex_);
    expected_ = id;
    // What was kept for an earlier request is of no use to the next.
    messages_.clear();
}

void MessageQueue::close(std::optional<std::string> reason) {
    std::lock_guard lock(mutex_);
    closed_ = true;
    reason_ = std::move(reason);
    ready_.notify_all();
}

std::optional<std::string> MessageQueue::close_reason() {
    std::lock_guard lock(mutex_);
    return reason_;
}

bool MessageQueue::flooded() {
    std::lock_guard lock(mutex_);
    return flooded_;
}

void MessageQueue::abandon() {
    std::lock_guard lock(mutex_);
    abandoned_ = true;
    messages_.clear();
}

std::size_t MessageQueue::size() {
    std::lock_guard lock(mutex_);
    return messages_.size();
}

MessageQueue::Wait MessageQueue::pop_until(Clock::time_point deadline, Json& out, const std::function<bool()>& stop) {
    // The stop is asked before every message is taken, so a server that sends notifications without a
    // pause never hides it.
    std::unique_lock lock(mutex_);
    bool closed = false;
    const vantorel_core::WaitEnd end = vantorel_core::wait_in_slices(
        {deadline, [&] {
             if (!stop) return false;
             lock.unlock();
             const bool stopped = stop();
             lock.lock();
             return stopped;
         }},
        [&](std::chrono::milliseconds slice) {
            ready_.wait_for(lock, slice, [&] { return !messages_.empty() || closed_; });
            closed = messages_.empty() && closed_;
            return !messages_.empty() || closed_;
        });
    if (end == vantorel_core::WaitEnd::Stopped) return Wait::Stopped;
    if (end == vantorel_core::WaitEnd::TimedOut) return Wait::TimedOut;
    if (closed) return Wait::Closed;
    out = std::move(messages_.front());
    messages_.pop_front();
    return Wait::Message;
}

// Reads the server's output line by line into the queue until it ends, fails, breaks the protocol or floods.
void read_mcp_stdout_lines(platform::process::ReadPipe pipe, std::shared_ptr<MessageQueue> queue,
                           std::size_t max_line_bytes, std::function<void()> on_flood) {
    std::string line;
    char buffer[8192];
    std::optional<std::string> reason;
    // False once the reading is to end: the client is gone, or the server floods.
    auto deliver = [&]() {
        if (!vantorel_core::is_valid_utf8(line)) return false;
        std::string_view text = vantorel_core::trim(line);
        std::optional<Json> value = vantorel_core::parse_outside_json(text);
        if (!value) value = deep_error_reply(text);
        line.clear();
        if (!value) return true;
        switch (queue->push(std::move(*value))) {
            case MessageQueue::Push::Kept:
            case MessageQueue::Push::Dropped:
                return true;
            case MessageQueue::Push::Flooded:
                reason = fmt::format("MCP 서버가 메시지를 쏟아내 중지함 (초당 {}개 초과)", kFloodMessagesPerSecond);
                return false;
            case MessageQueue::Push::Abandoned:
                return false;
        }
        return false;
    };
    for (bool open = true; open;) {
        auto read = pipe.read_some(buffer, sizeof buffer);
        if (!read || *read == 0) {
            if (!line.empty()) deliver();
            break;
        }
        std::string_view chunk(buffer, *read);
        while (!chunk.empty()) {
            std::size_t lf = chunk.find('\n');
            line.append(chunk.substr(0, lf));
            // A line no real message reaches ends this server's output instead of exhausting memory.
            if (line.size() > max_line_bytes) {
                reason = fmt::format("MCP 응답 줄이 너무 김 ({} 바이트 초과)", max_line_bytes);
                open = false;
                break;
            }
            if (lf == std::string_view::npos) break;
            chunk.remove_prefix(lf + 1);
            if (!deliver()) {
                open = false;
                break;
            }
        }
    }
    const bool flooded = queue->flooded();
    if (flooded) vantorel_core::log::warn("agent::mcp", "{}", *reason);
    queue->close(std::move(reason));
    if (flooded && on_flood) on_flood();
}

}  // namespace agent
