#pragma once
// The unbounded event channel between an agent's reader threads and its session: any number of
// senders, one receiver. Sending never blocks and fails only once the receiver is gone. Every event
// carries the generation of the child whose reader sent it, so the session can tell a replaced child's
// events from the current one's.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "agent/bridge/bridge_event.hpp"

namespace agent {

struct ChannelEvent {
    std::uint64_t generation = 0;
    BridgeEvent event;
};

class BridgeChannel {
  public:
    bool push(ChannelEvent event) {
        std::lock_guard guard(mutex_);
        if (!receiver_open_)
            return false;
        queue_.push_back(std::move(event));
        return true;
    }
    std::vector<ChannelEvent> take_all() {
        std::lock_guard guard(mutex_);
        std::vector<ChannelEvent> events(std::make_move_iterator(queue_.begin()),
                                         std::make_move_iterator(queue_.end()));
        queue_.clear();
        return events;
    }
    void close_receiver() {
        std::lock_guard guard(mutex_);
        receiver_open_ = false;
        queue_.clear();
    }

  private:
    std::mutex mutex_;
    std::deque<ChannelEvent> queue_;
    bool receiver_open_ = true;
};

// A sending end, stamped with the generation of the child it speaks for.
class BridgeSender {
  public:
    BridgeSender(std::shared_ptr<BridgeChannel> channel, std::uint64_t generation)
        : channel_(std::move(channel)), generation_(generation) {}
    // False when the receiver has been dropped.
    bool send(BridgeEvent event) const { return channel_->push({generation_, std::move(event)}); }
    std::uint64_t generation() const { return generation_; }

  private:
    std::shared_ptr<BridgeChannel> channel_;
    std::uint64_t generation_;
};

// The receiving end; dropping it makes every later send fail and discards what was queued.
class BridgeReceiver {
  public:
    explicit BridgeReceiver(std::shared_ptr<BridgeChannel> channel) : channel_(std::move(channel)) {}
    BridgeReceiver(BridgeReceiver&&) = default;
    BridgeReceiver& operator=(BridgeReceiver&& other) noexcept {
        if (this != &other) {
            close();
            channel_ = std::move(other.channel_);
        }
        return *this;
    }
    ~BridgeReceiver() { close(); }
    std::vector<ChannelEvent> take_all() {
        return channel_ ? channel_->take_all() : std::vector<ChannelEvent>{};
    }
    const std::shared_ptr<BridgeChannel>& channel() const { return channel_; }

  private:
    void close() {
        if (channel_)
            channel_->close_receiver();
    }
    std::shared_ptr<BridgeChannel> channel_;
};

}  // namespace agent
