/*
 * Implements the broadcast as one mutex-guarded ring shared by the sending handle and its
 * receivers. A send stores the event once under the next sequence number, and each receiver walks
 * the ring with a position of its own. poll_shared() decides what a receiver gets next; the
 * blocking, non-blocking and asynchronous reads all go through it. Waiters are collected under the
 * lock but completed after it is released, so a completion can call back into the bus. The end of
 * the code holds the process-wide handle.
 */
#include "relay/event_bus.hpp"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace relay {
namespace detail {

// Lives on the heap behind the receiver's unique_ptr, so its address in the channel's `waiting`
// list stays valid when the receiver is moved.
struct RelayReceiverState {
    std::uint64_t next = 0;                      // sequence number of the next event to read
    std::unique_ptr<RelayReceiveWaiter> waiter;  // a pending asynchronous wait
};

// A slot has a value exactly while `unread` is above zero, which is what retained_event_count()
// relies on.
struct RelaySlot {
    // Shared so a receiver copies the event after letting go of the lock.
    std::shared_ptr<const RelayEvent> value;
    std::size_t unread = 0;  // receivers present at the send that have not read it yet
};

struct RelayChannel {
    mutable std::mutex mutex;
    std::condition_variable readable;
    std::vector<RelaySlot> ring = std::vector<RelaySlot>(relay_event_capacity);
    std::uint64_t tail = 0;  // sequence number the next send gets
    std::atomic<std::uint64_t> tail_seen{0};  // mirrors `tail` for the short spin of a blocking receive
    std::size_t receivers = 0;
    std::atomic<std::size_t> receivers_seen{0};  // mirrors `receivers` for the lock-free check of publishers
    std::size_t blocked = 0;                     // threads inside a blocking receive
    std::vector<RelayReceiverState*> waiting;    // receivers with a pending asynchronous wait
    bool closed = false;

    // Sequences 6 and 1030 both land on index 6, so a send replaces the event sent 1024 sends
    // earlier.
    RelaySlot& slot(std::uint64_t sequence) { return ring[sequence % relay_event_capacity]; }

    // The comparison keeps the unsigned subtraction from wrapping while fewer than 1024 events
    // have been sent.
    std::uint64_t oldest_held() const { return tail > relay_event_capacity ? tail - relay_event_capacity : 0; }

    // The receiver's next receipt, if one is ready, with the event still shared: the caller copies it out
    // after unlocking. Called with the lock held.
    struct Polled {
        RelayReceipt receipt;
        std::shared_ptr<const RelayEvent> event;
        // Can run without the lock: `event` keeps the event alive even if its slot is overwritten
        // meanwhile.
        RelayReceipt finish() && {
            if (event) receipt.event = *event;
            return std::move(receipt);
        }
    };
    std::optional<Polled> poll_shared(RelayReceiverState& state) {
        if (state.next < tail) {
            // With `tail` at 1030 and `next` at 2, the oldest held sequence is 6: the receiver is
            // told it lost 4 and its following poll reads event 6.
            if (state.next < oldest_held()) {
                Polled notice{{RelayReceipt::Kind::Lagged, {}, oldest_held() - state.next}, nullptr};
                state.next = oldest_held();
                return notice;
            }
            RelaySlot& held = slot(state.next++);
            Polled polled{{RelayReceipt::Kind::Event, {}, 0}, held.value};
            // The last reader empties the slot; `polled` already has its own reference to the
            // event.
            if (--held.unread == 0) held.value.reset();
            return polled;
        }
        // Reached only once the receiver has caught up with `tail`, so held events are delivered
        // before the end. A default Polled carries Kind::Closed.
        if (closed) return Polled{};
        return std::nullopt;
    }

    std::optional<RelayReceipt> poll(RelayReceiverState& state) {
        auto polled = poll_shared(state);
        if (!polled) return std::nullopt;
        return std::move(*polled).finish();
    }

    void forget_waiter(RelayReceiverState& state) {
        waiting.erase(std::remove(waiting.begin(), waiting.end(), &state), waiting.end());
    }
};

}  // namespace detail

namespace {

// How many rounds of yielding a blocking receive makes before it sleeps on the condition variable.
constexpr int receive_spins = 1;

using Completion = std::pair<std::unique_ptr<RelayReceiveWaiter>, RelayReceipt>;

void run_completions(std::vector<Completion>& completions) {
    for (auto& [waiter, receipt] : completions) waiter->complete(std::move(receipt));
}

}  // namespace

RelayEventBus::RelayEventBus(std::shared_ptr<detail::RelayChannel> channel) : channel_(std::move(channel)) {}

// Receivers share the channel and can outlive the bus. A pending waiter has nothing left to read,
// so poll() gives it Closed; threads asleep in receive() are woken to find the same.
RelayEventBus::~RelayEventBus() {
    std::vector<Completion> completions;
    {
        std::lock_guard lock(channel_->mutex);
        channel_->closed = true;
        for (auto* state : channel_->waiting) {
            auto receipt = channel_->poll(*state);
            completions.emplace_back(std::move(state->waiter), std::move(receipt).value_or(RelayReceipt{}));
        }
        channel_->waiting.clear();
    }
    channel_->readable.notify_all();
    run_completions(completions);
}

bool RelayEventBus::send(RelayEvent event) {
    auto& channel = *channel_;
    std::shared_ptr<const RelayEvent> overwritten;
    // Allocated before the lock is taken, so receivers are not held up by it.
    auto shared = std::make_shared<const RelayEvent>(std::move(event));
    std::vector<Completion> completions;
    bool wake = false;
    {
        std::lock_guard lock(channel.mutex);
        // Decides for good, as the last receiver may have gone since a publisher asked
        // has_receivers(). Returning before `tail` moves means a dropped event uses no sequence
        // number.
        if (channel.receivers == 0) return false;
        auto& slot = channel.slot(channel.tail++);
        // The old event goes out of the lock with `overwritten`, so a receiver that lags costs the sender no
        // destruction under the lock.
        overwritten = std::exchange(slot.value, std::move(shared));
        // Each receiver counted here is at or before this sequence, so it will read the slot, skip
        // it as lagged or give it up in release().
        slot.unread = channel.receivers;
        channel.tail_seen.store(channel.tail, std::memory_order_release);
        if (!channel.waiting.empty()) {
            // A waiter is registered only when its receiver has caught up, so poll() finds exactly
            // the event just stored.
            for (auto* state : channel.waiting) {
                auto receipt = channel.poll(*state);
                completions.emplace_back(std::move(state->waiter), std::move(receipt).value_or(RelayReceipt{}));
            }
            channel.waiting.clear();
        }
        // A thread about to sleep raises `blocked` under the same lock, so skipping the
        // notification at zero loses no wake-up.
        wake = channel.blocked > 0;
    }
    if (wake) channel.readable.notify_all();
    run_completions(completions);
    return true;
}

bool RelayEventBus::has_receivers() const { return channel_->receivers_seen.load(std::memory_order_acquire) > 0; }

std::size_t RelayEventBus::retained_event_count() const {
    std::lock_guard lock(channel_->mutex);
    return static_cast<std::size_t>(std::count_if(channel_->ring.begin(), channel_->ring.end(),
                                                  [](const detail::RelaySlot& s) { return s.value != nullptr; }));
}

RelayEventReceiver::RelayEventReceiver(std::shared_ptr<detail::RelayChannel> channel,
                                       std::unique_ptr<detail::RelayReceiverState> state)
    : channel_(std::move(channel)), state_(std::move(state)) {}

RelayEventReceiver::RelayEventReceiver(RelayEventReceiver&& other) noexcept = default;

RelayEventReceiver& RelayEventReceiver::operator=(RelayEventReceiver&& other) noexcept {
    if (this != &other) {
        // The old subscription must be given up first, or its receiver count and unread marks
        // would stay in the channel.
        release();
        channel_ = std::move(other.channel_);
        state_ = std::move(other.state_);
    }
    return *this;
}

RelayEventReceiver::~RelayEventReceiver() { release(); }

void RelayEventReceiver::release() {
    // A moved-from receiver has null pointers and nothing to give up.
    if (!channel_ || !state_) return;
    auto& channel = *channel_;
    std::unique_ptr<RelayReceiveWaiter> pending;
    std::vector<std::shared_ptr<const RelayEvent>> released;
    {
        std::lock_guard lock(channel.mutex);
        // Has to happen before the state is freed, or a later send would follow a dangling
        // pointer. Taking the waiter under the same lock ensures that it completes once, here or
        // in a send.
        channel.forget_waiter(*state_);
        pending = std::move(state_->waiter);
        // Starts no earlier than the oldest held sequence, because slots before it have been
        // reused with newer counts. With `next` at 2 and `tail` at 1030 it visits 6 to 1029.
        for (auto sequence = std::max(state_->next, channel.oldest_held()); sequence < channel.tail; ++sequence) {
            auto& slot = channel.slot(sequence);
            if (--slot.unread == 0 && slot.value) released.push_back(std::move(slot.value));
        }
        --channel.receivers;
        channel.receivers_seen.store(channel.receivers, std::memory_order_release);
    }
    if (pending) pending->complete(RelayReceipt{});
    channel_.reset();
    state_.reset();
}

RelayReceipt RelayEventReceiver::receive() {
    auto& channel = *channel_;
    std::optional<detail::RelayChannel::Polled> polled;
    {
        std::unique_lock lock(channel.mutex);
        // Polls again after each spin or wake-up, so a spurious wake-up or an event already
        // skipped as lost does no harm.
        for (int spins = 0;; ++spins) {
            polled = channel.poll_shared(*state_);
            if (polled) break;
            if (spins < receive_spins) {
                // A busy publisher sends again within moments; looking for that briefly saves both sides the
                // sleep and the wake-up.
                const auto seen = state_->next;
                lock.unlock();
                // Gives up after 64 yields; the poll under the lock that follows also notices a
                // closed broadcast, which does not change `tail_seen`.
                for (int i = 0; i < 64 && channel.tail_seen.load(std::memory_order_acquire) <= seen; ++i)
                    std::this_thread::yield();
                lock.lock();
                continue;
            }
            ++channel.blocked;
            channel.readable.wait(lock);
            --channel.blocked;
        }
    }
    return std::move(*polled).finish();
}

std::optional<RelayReceipt> RelayEventReceiver::try_receive() {
    std::optional<detail::RelayChannel::Polled> polled;
    {
        std::lock_guard lock(channel_->mutex);
        polled = channel_->poll_shared(*state_);
    }
    if (!polled) return std::nullopt;
    return std::move(*polled).finish();
}

void RelayEventReceiver::await_next(std::unique_ptr<RelayReceiveWaiter> waiter) {
    std::optional<RelayReceipt> ready;
    {
        std::lock_guard lock(channel_->mutex);
        assert(!state_->waiter && "one wait at a time");
        // Polling and registering share one locked section, so an event sent in between cannot be
        // missed.
        ready = channel_->poll(*state_);
        if (!ready) {
            state_->waiter = std::move(waiter);
            channel_->waiting.push_back(state_.get());
        }
    }
    // The waiter was not handed over in this case, and it completes outside the lock so that it
    // can start the next wait.
    if (ready) waiter->complete(std::move(*ready));
}

std::shared_ptr<RelayEventBus> relay_event_bus() {
    return std::make_shared<RelayEventBus>(std::make_shared<detail::RelayChannel>());
}

RelayEventReceiver relay_subscribe(RelayEventBus& bus) {
    auto& channel = *bus.channel_;
    auto state = std::make_unique<detail::RelayReceiverState>();
    {
        std::lock_guard lock(channel.mutex);
        // Position and receiver count change together: earlier events did not count this receiver
        // as a reader, and later ones will.
        state->next = channel.tail;
        ++channel.receivers;
        channel.receivers_seen.store(channel.receivers, std::memory_order_release);
    }
    return RelayEventReceiver(bus.channel_, std::move(state));
}

void publish_relay_text(RelayEventBus& bus, std::string_view session_id, std::string_view text) {
    // Saves copying the texts when nobody listens; the answer may be out of date at once, so
    // send() checks again.
    if (!bus.has_receivers()) return;
    bus.send(RelayEvent{std::string(session_id), std::string(text), std::nullopt, relay_event_kind_output});
}

void publish_relay_permission(RelayEventBus& bus, std::string_view session_id, std::string_view permission_id,
                              std::string_view detail) {
    if (!bus.has_receivers()) return;
    bus.send(RelayEvent{std::string(session_id), std::string(),
                        RelayPermissionPrompt{std::string(permission_id), std::string(detail)},
                        relay_event_kind_output});
}

void publish_relay_turn_done(RelayEventBus& bus, std::string_view session_id) {
    if (!bus.has_receivers()) return;
    bus.send(RelayEvent{std::string(session_id), std::string(), std::nullopt, relay_event_kind_turn_done});
}

namespace {
// Filled once and never freed: the handle lives as long as the process.
std::atomic<std::shared_ptr<RelayEventBus>*> installed_bus{nullptr};
}  // namespace

std::shared_ptr<RelayEventBus> installed_relay_event_bus() {
    // Pairs with the exchange in install_relay_event_bus(), so a non-null pointer leads to a fully
    // built handle.
    auto* slot = installed_bus.load(std::memory_order_acquire);
    return slot == nullptr ? nullptr : *slot;
}

bool install_relay_event_bus(std::shared_ptr<RelayEventBus> bus) {
    auto holder = std::make_unique<std::shared_ptr<RelayEventBus>>(std::move(bus));
    std::shared_ptr<RelayEventBus>* expected = nullptr;
    // Only the first exchange from null succeeds; a later caller's holder is freed on return.
    if (!installed_bus.compare_exchange_strong(expected, holder.get(), std::memory_order_acq_rel)) return false;
    // The slot now owns the handle, so the holder must not delete it.
    holder.release();
    return true;
}

}  // namespace relay
