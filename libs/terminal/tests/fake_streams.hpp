#pragma once
// Stand-ins for the terminal's two streams: a reader that hands out the chunks a test queues, exactly
// as queued, and a writer that records what it was given.

#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "platform/process/pipe.hpp"

namespace terminal::fakes {

struct ChunkQueue {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::string> chunks;
    bool closed = false;
    std::size_t reads_started = 0;  // calls of read_some so far, the one waiting now included

    void push(std::string chunk) {
        std::lock_guard lock(mutex);
        chunks.push_back(std::move(chunk));
        changed.notify_all();
    }
    void close() {
        std::lock_guard lock(mutex);
        closed = true;
        changed.notify_all();
    }
    // Waits until every queued chunk was taken and the reader asked for the next one: by then it has
    // finished with everything queued before.
    bool wait_until_drained(std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, limit, [&] { return chunks.empty() && waiting; });
    }

    bool waiting = false;
};

class QueueReader final : public platform::process::ByteReader {
  public:
    explicit QueueReader(std::shared_ptr<ChunkQueue> queue) : queue_(std::move(queue)) {}
    platform::process::Outcome<std::size_t> read_some(char* buffer, std::size_t size) override {
        std::unique_lock lock(queue_->mutex);
        ++queue_->reads_started;
        queue_->waiting = true;
        queue_->changed.notify_all();
        queue_->changed.wait(lock, [&] { return !queue_->chunks.empty() || queue_->closed; });
        queue_->waiting = false;
        if (queue_->chunks.empty())
            return std::size_t{0};
        std::string& front = queue_->chunks.front();
        const std::size_t n = std::min(size, front.size());
        std::memcpy(buffer, front.data(), n);
        front.erase(0, n);
        if (front.empty())
            queue_->chunks.pop_front();
        return n;
    }

  private:
    std::shared_ptr<ChunkQueue> queue_;
};

struct Recorded {
    std::mutex mutex;
    std::string bytes;
};

class RecordingWriter final : public platform::process::ByteWriter {
  public:
    explicit RecordingWriter(std::shared_ptr<Recorded> out) : out_(std::move(out)) {}
    platform::process::Outcome<void> write_all(std::string_view bytes) override {
        std::lock_guard lock(out_->mutex);
        out_->bytes += bytes;
        return {};
    }

  private:
    std::shared_ptr<Recorded> out_;
};

// A writer whose writes wait until the test opens it, as a write to a program that reads nothing waits
// on the full terminal; what it was given is recorded once it is open.
class GatedWriter final : public platform::process::ByteWriter {
  public:
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        bool open = false;
        bool waiting = false;
        std::string bytes;
    };

    explicit GatedWriter(std::shared_ptr<Gate> gate) : gate_(std::move(gate)) {}
    platform::process::Outcome<void> write_all(std::string_view bytes) override {
        std::unique_lock lock(gate_->mutex);
        gate_->waiting = true;
        gate_->changed.notify_all();
        gate_->changed.wait(lock, [&] { return gate_->open; });
        gate_->bytes += bytes;
        gate_->changed.notify_all();
        return {};
    }

  private:
    std::shared_ptr<Gate> gate_;
};

}  // namespace terminal::fakes
