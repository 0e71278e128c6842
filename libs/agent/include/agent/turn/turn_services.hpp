#pragma once
// What a built-in turn needs from the rest of the program: the gateway client of a role, a fresh access
// token from the account service, the clock, the crash record, the phone relay and the end-of-turn sound
// and tray notice. Each is a hook the application fills in at start-up; the defaults do the least that
// still keeps a turn correct (no account, no sound, the relay only once its node runs), so tests replace
// only what they look at.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "agent/gateway/gateway_client.hpp"
#include "base/result.hpp"

namespace relay {
struct RelayEventBus;
}

namespace agent {

enum class CrashKind : std::uint8_t { Panic = 0, ThreadPanic = 1 };

struct TurnServices {
    // The gateway client for a role ("flow", "logic", "architect") and token.
    std::function<vantorel_core::Result<std::unique_ptr<ChatModel>>(std::string_view role, std::string token)>
        make_model;
    // The stored access token, refreshed when it expires soon; none without an account, when the refresh
    // fails, or when `stop` ends the wait for it. Given the current time in milliseconds since the Unix epoch.
    std::function<std::optional<std::string>(std::int64_t now_millis, const std::function<bool()>& stop)>
        valid_access_token;
    // Wall-clock time in milliseconds since the Unix epoch.
    std::function<std::int64_t()> now_millis;
    // Keeps a crash for a later upload; its outcome is not looked at.
    std::function<void(CrashKind kind, std::string_view name, std::string_view message,
                       std::string_view stack)>
        record_crash;
    // Phone relay: a text event, and the end of a session's turn.
    std::function<void(relay::RelayEventBus& bus, std::string_view session, std::string_view text)>
        publish_relay_text;
    std::function<void(relay::RelayEventBus& bus, std::string_view session)> publish_relay_turn_done;
    // End-of-turn announcements, each started without waiting for it.
    std::function<void()> play_sound;
    std::function<void(std::string_view title, std::string_view text)> show_notice;
};

// Hosted gateway clients, no account, the system clock, crashes logged only, the relay's publishers, no sound
// or notice.
TurnServices default_turn_services();

// The process-wide services the worker threads use. Installed once at start-up, before the first turn.
void install_turn_services(TurnServices services);
const TurnServices& installed_turn_services();

// The process-wide count of live agent and compaction workers. Raised where a worker is started, lowered
// when it ends; each returns the new count (the count never goes below zero).
std::size_t raise_live_workers();
std::size_t lower_live_workers();
std::size_t live_workers();

}  // namespace agent
