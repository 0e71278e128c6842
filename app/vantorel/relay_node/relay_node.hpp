#pragma once
// The relay node: the program's own endpoint through which paired phones reach it. Started at most once per
// process when remote access is on, it runs on the thread "relay-node": it loads or makes its key
// ("relay_node.key" in the data directory), binds its QUIC endpoint, publishes its node id, registers with the
// account service every 30 seconds and serves every incoming connection as a task of its own.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/p2p/endpoint.hpp"
#include "relay/event_bus.hpp"
#include "relay/request_dispatch.hpp"
#include "relay_node/once_slot.hpp"

namespace vantorel {

class RelayPeerGate;

inline constexpr const char* relay_node_key_file_name = "relay_node.key";
inline constexpr std::chrono::seconds relay_register_interval{30};

// What the node is given; the defaults are the real ones, tests replace what they look at.
struct RelayNodeOptions {
    std::filesystem::path data_dir;                            // empty: relay_data_dir()
    std::vector<platform::p2p::SocketAddress> bind_addresses;  // empty: the endpoint's default addresses
    std::chrono::milliseconds idle_timeout{30'000};
    std::size_t worker_threads = 0;  // 0: one per logical processor
    std::size_t blocking_threads = 2;
    // Called on the blocking pool with the node id text; default register_relay_node.
    std::function<void(const std::string& node_id)> register_node;
    // The pause between registrations; false ends the node (only tests ever stop it). Default: sleeps.
    std::function<bool(std::chrono::milliseconds)> pause;
    std::chrono::milliseconds register_interval = relay_register_interval;
    relay::RelayHandler* handler = nullptr;      // default: the application's handler
    RelayPeerGate* gate = nullptr;               // default: relay_pairing_gate()
    OnceSlot<std::string>* node_id = nullptr;    // default: the process's RelayNodeId
    // Told the endpoint's addresses once it is bound (tests dial them).
    std::function<void(const std::vector<platform::p2p::SocketAddress>&)> bound;
};

// RelayNodeId: empty until the node has bound its endpoint, then its node id text for the rest of the process.
OnceSlot<std::string>& relay_node_id_slot();
std::string relay_node_id();

// Checks the switch (VANTOREL_RELAY present, whatever its value, or the settings file's remote_access read
// anew) and, the first time it is on, creates the event broadcast and the inboxes and starts the thread
// "relay-node". Returns at once; a caller arriving during the start waits for it and then returns.
void start_relay_node();
// Whether the start flag has been spent in this process.
bool relay_node_started();

// The options start_relay_node hands the node (tests of the start set them before they call it).
void install_relay_node_options(RelayNodeOptions options);

// The thread body: builds the runtime (a warning when that fails), then runs the node on it: its key, the
// bind, then the accept loop beside the registration loop. Returns after a failed bind, or when `pause` says
// stop (which only tests do).
void relay_node_thread(std::shared_ptr<relay::RelayEventBus> events, RelayNodeOptions options);

// The node's secret key from `path` when it holds exactly 32 bytes; otherwise a new one, written to `path`
// through a private temporary file (a warning naming the path when that fails: the key then serves this run).
platform::p2p::SecretKey load_or_create_node_key(const std::filesystem::path& path);

}  // namespace vantorel
