#pragma once
// The event broadcast that carries the panes' output, permission prompts and turn ends to subscribed phones.
// A bounded ring of 1024 events: a send takes a short lock and never waits, an event sent while nobody
// listens is dropped at once, and a receiver that falls behind loses the oldest events and is told how many.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "relay/messages.hpp"

namespace relay {

namespace detail {
struct RelayChannel;
struct RelayReceiverState;
}  // namespace detail

class RelayEventReceiver;
struct RelayEventBus;
RelayEventReceiver relay_subscribe(RelayEventBus& bus);

inline constexpr std::size_t relay_event_capacity = 1024;

// What a receiver gets: the next event, a notice of how many events it lost, or the end of the broadcast
// (every sending handle is gone, or the receiver itself is being destroyed with a wait still pending).
struct RelayReceipt {
    enum class Kind { Event, Lagged, Closed };
    Kind kind = Kind::Closed;
    RelayEvent event;        // Kind::Event
    std::uint64_t lost = 0;  // Kind::Lagged
};

// The sending side. A handle is a std::shared_ptr<RelayEventBus>: copying the pointer duplicates it, and the
// broadcast closes when the last copy is gone.
struct RelayEventBus {
public:
    explicit RelayEventBus(std::shared_ptr<detail::RelayChannel> channel);
    ~RelayEventBus();
    RelayEventBus(const RelayEventBus&) = delete;
    RelayEventBus& operator=(const RelayEventBus&) = delete;

    // False when no receiver exists: the event is dropped and nothing is kept for later receivers.
    bool send(RelayEvent event);
    // Cheap check publishers make before building an event.
    bool has_receivers() const;

    // How many events are still held for at least one receiver.
    std::size_t retained_event_count() const;

private:
    friend class RelayEventReceiver;
    friend RelayEventReceiver relay_subscribe(RelayEventBus& bus);
    std::shared_ptr<detail::RelayChannel> channel_;
};

// One asynchronous wait's completion; run once, on the thread of the send that ended the wait (or at once,
// on the caller's, when something was already there). Keep it short: post the rest elsewhere.
class RelayReceiveWaiter {
public:
    virtual ~RelayReceiveWaiter() = default;
    virtual void complete(RelayReceipt receipt) = 0;
};

// One subscription's read position. Movable, not copyable; destroying it releases every event it had not
// read.
class RelayEventReceiver {
public:
    RelayEventReceiver(RelayEventReceiver&& other) noexcept;
    RelayEventReceiver& operator=(RelayEventReceiver&& other) noexcept;
    ~RelayEventReceiver();

    // Waits for the next receipt, holding the calling thread.
    RelayReceipt receive();
    // The next receipt if one is ready.
    std::optional<RelayReceipt> try_receive();
    // Waits without holding a thread: the waiter completes with the next receipt. At most one wait at a time.
    void await_next(std::unique_ptr<RelayReceiveWaiter> waiter);

private:
    friend RelayEventReceiver relay_subscribe(RelayEventBus& bus);
    RelayEventReceiver(std::shared_ptr<detail::RelayChannel> channel, std::unique_ptr<detail::RelayReceiverState> state);
    void release();

    std::shared_ptr<detail::RelayChannel> channel_;
    std::unique_ptr<detail::RelayReceiverState> state_;
};

// A new broadcast with no receiver yet.
std::shared_ptr<RelayEventBus> relay_event_bus();
// A receiver that sees only what is sent after this call.
RelayEventReceiver relay_subscribe(RelayEventBus& bus);

// The publishers: each copies its texts and never fails; with no receiver the event is dropped unbuilt.
void publish_relay_text(RelayEventBus& bus, std::string_view session_id, std::string_view text);
void publish_relay_permission(RelayEventBus& bus, std::string_view session_id, std::string_view permission_id,
                              std::string_view detail);
void publish_relay_turn_done(RelayEventBus& bus, std::string_view session_id);

// The process-wide sending handle: empty until the relay node starts, then set once and never cleared.
std::shared_ptr<RelayEventBus> installed_relay_event_bus();
// True for the call that filled the slot; later calls leave it as it is.
bool install_relay_event_bus(std::shared_ptr<RelayEventBus> bus);

}  // namespace relay
