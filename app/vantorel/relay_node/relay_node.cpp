/*
 * Runs the relay node on a detached thread that start_relay_node launches at most once per
 * process. The start checks the switch, fills the event bus and the inboxes, and hands the thread
 * a copy of the installed options. The thread fills in defaults, builds a runtime, loads the key,
 * binds the endpoint and publishes its node id. From then on the runtime's io_context carries the
 * connections, while the thread itself repeats the registration until `pause` returns false. One
 * mutex guards the start flag, another the installed options, so options count only when installed
 * before the start copies them.
 */
#include "relay_node/relay_node.hpp"

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/thread_pool.hpp>

#include <cstdlib>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>

#include "platform/files/private_file.hpp"
#include "platform/process/self.hpp"
#include "relay/relay_endpoint.hpp"
#include "relay_node/pairing_gate.hpp"
#include "relay_node/relay_handler.hpp"
#include "relay_node/relay_inbox.hpp"
#include "relay_node/relay_registration.hpp"
#include "vantorel_core/log/log.hpp"
#include "vantorel_core/store/settings.hpp"
#include "vantorel_core/store/whole_file.hpp"

namespace vantorel {
namespace {

std::mutex start_mutex;
bool start_spent = false;

std::mutex options_mutex;
RelayNodeOptions& installed_options() {
    static RelayNodeOptions* options = new RelayNodeOptions();
    return *options;
}

// The environment variable counts when it is present at all, even empty or not UTF-8.
bool relay_switched_on() {
    // Even VANTOREL_RELAY=0 switches the relay on, and no value switches it off; the settings file
    // is consulted only when the variable is absent.
    if (std::getenv("VANTOREL_RELAY") != nullptr) return true;
    return vantorel_core::settings_load(vantorel_core::settings_path()).remote_access;
}

AppRelayHandler& application_handler() {
    // Never deleted, so it outlives static destruction, during which the detached node thread may
    // still be running.
    static AppRelayHandler* handler = new AppRelayHandler();
    return *handler;
}

// Replaces only what the caller left unset. The three pointers are borrowed, so whatever they name
// must outlive the node.
void fill_defaults(RelayNodeOptions& options) {
    if (options.data_dir.empty()) options.data_dir = relay_data_dir();
    if (!options.register_node) options.register_node = [](const std::string& id) { register_relay_node(id); };
    if (!options.pause)
        options.pause = [](std::chrono::milliseconds pause) {
            std::this_thread::sleep_for(pause);
            // Always true, so with the default pause the registration loop does not end.
            return true;
        };
    if (options.handler == nullptr) options.handler = &application_handler();
    if (options.gate == nullptr) options.gate = &relay_pairing_gate();
    if (options.node_id == nullptr) options.node_id = &relay_node_id_slot();
}

// The node's runtime: an io_context run by worker threads (connection tasks that wait hold none of them)
// and a small pool for the blocking registration calls.
struct RelayRuntime {
    asio::io_context io;
    // Keeps io.run() from returning while nothing is queued; without it the workers could end
    // before the first connection task is posted.
    asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
    std::vector<std::thread> workers;
    std::unique_ptr<asio::thread_pool> blocking;

    explicit RelayRuntime(const RelayNodeOptions& options) {
        std::size_t count = options.worker_threads;
        // hardware_concurrency() may return 0 when the count is unknown; at least one worker is
        // started then.
        if (count == 0) count = std::max(1u, std::thread::hardware_concurrency());
        // With no thread in this pool a posted registration would never run, and register_once
        // would wait forever.
        blocking = std::make_unique<asio::thread_pool>(std::max<std::size_t>(1, options.blocking_threads));
        try {
            for (std::size_t i = 0; i < count; ++i) workers.emplace_back([this] { io.run(); });
        } catch (...) {
            // The destructor does not run for a constructor that throws, and destroying a joinable
            // std::thread ends the process, so the workers already started are joined here.
            shut_down();
            throw;
        }
    }
    ~RelayRuntime() { shut_down(); }

    // Only tests stop a node: what is still pending is given a moment to end before the rest is dropped.
    void shut_down() {
        // Without the guard, io.run() returns once pending work is done, which marks the context
        // stopped and ends the wait below early. After 10 seconds stop() abandons what is left, so
        // that the joins can finish.
        work.reset();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!io.stopped() && !workers.empty() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        io.stop();
        for (auto& worker : workers)
            if (worker.joinable()) worker.join();
        workers.clear();
        if (blocking) blocking->join();
    }
};

// Runs one registration on the blocking pool and waits for it; whatever happens inside is ignored.
void register_once(RelayRuntime& runtime, const RelayNodeOptions& options, const std::string& node_id) {
    std::promise<void> finished;
    auto done = finished.get_future();
    // The lambda borrows this frame's variables, which the wait below keeps alive while the
    // callback runs. set_value comes after the catch, so a callback that throws still releases the
    // waiting thread.
    asio::post(*runtime.blocking, [&] {
        try {
            options.register_node(node_id);
        } catch (...) {
        }
        finished.set_value();
    });
    done.wait();
}

// The node's main routine: identity, bind, then the accept loop beside the registration loop.
void run_relay_node(RelayRuntime& runtime, std::shared_ptr<relay::RelayEventBus> events,
                    const RelayNodeOptions& options) {
    const auto key = load_or_create_node_key(options.data_dir / relay_node_key_file_name);
    auto bound = relay::bind_relay_endpoint(runtime.io, key, {options.bind_addresses, options.idle_timeout});
    if (!bound) {
        vantorel_core::log::warn(relay_log_target, "relay 노드 bind 실패: {}", bound.error().message);
        return;
    }
    auto endpoint = bound.value();
    const std::string node_id = platform::p2p::node_id_text(endpoint->node_id());
    options.node_id->set(std::make_unique<std::string>(node_id));
    vantorel_core::log::info(relay_log_target, "relay 노드 기동 — node_id={}", node_id);
    if (options.bound) options.bound(endpoint->local_addresses());

    // No bounds given: the accept loop applies the default ones.
    relay::accept_relay_connections(endpoint, {&runtime.io, events, options.handler, options.gate, {}});
    // Drops this function's own reference to the bus, which it would otherwise hold for as long as
    // the loop below runs.
    events.reset();
    // Registers once before the first pause. The interval counts from the end of a registration:
    // with 30 seconds and a call that takes 5, the next one starts 35 seconds after the last.
    do {
        register_once(runtime, options, node_id);
    } while (options.pause(options.register_interval));
    endpoint->close();
}

}  // namespace

OnceSlot<std::string>& relay_node_id_slot() {
    static OnceSlot<std::string>* slot = new OnceSlot<std::string>();
    return *slot;
}

std::string relay_node_id() {
    const std::string* id = relay_node_id_slot().get();
    return id == nullptr ? std::string() : *id;
}

platform::p2p::SecretKey load_or_create_node_key(const std::filesystem::path& path) {
    const auto file = vantorel_core::read_file_bytes(path);
    platform::p2p::SecretKey key{};
    // A file of any other length counts as no key and is overwritten below.
    if (file.ok() && file.contents.size() == key.size()) {
        std::memcpy(key.data(), file.contents.data(), key.size());
        return key;
    }
    key = platform::p2p::generate_secret_key();
    // The result is ignored because a directory that could not be made shows up as a failed write,
    // which is logged.
    if (path.has_parent_path()) (void)platform::files::create_private_directories(path.parent_path());
    const std::string_view bytes(reinterpret_cast<const char*>(key.data()), key.size());
    // After a failed write the next start finds no usable file and generates a different key.
    if (!platform::files::replace_private_file(path, bytes))
        vantorel_core::log::warn(relay_log_target, "relay 노드 키 저장 실패({}) — 이번 부팅 임시키 사용", path.string());
    return key;
}

void relay_node_thread(std::shared_ptr<relay::RelayEventBus> events, RelayNodeOptions options) {
    fill_defaults(options);
    std::unique_ptr<RelayRuntime> runtime;
    try {
        runtime = std::make_unique<RelayRuntime>(options);
    } catch (const std::exception& error) {
        vantorel_core::log::warn(relay_log_target, "relay 런타임 생성 실패: {}", error.what());
        return;
    }
    // Named after the runtime's threads were made, so that they do not carry the name too.
    platform::process::name_current_thread("relay-node");
    run_relay_node(*runtime, std::move(events), options);
}

void install_relay_node_options(RelayNodeOptions options) {
    std::lock_guard lock(options_mutex);
    installed_options() = std::move(options);
}

bool relay_node_started() {
    std::lock_guard lock(start_mutex);
    return start_spent;
}

void start_relay_node() {
    // Checked before the flag is touched, so a call made while remote access is off does not use
    // up the one start.
    if (!relay_switched_on()) return;
    std::lock_guard lock(start_mutex);
    if (start_spent) return;
    start_spent = true;

    auto events = relay::relay_event_bus();
    // The bus and the inboxes are set up before the thread is launched, so no connection can
    // arrive ahead of them.
    relay::install_relay_event_bus(events);
    create_relay_inboxes();
    RelayNodeOptions options;
    {
        // Taken while start_mutex is held; no function here takes the two in the opposite order.
        std::lock_guard options_lock(options_mutex);
        options = installed_options();
    }
    try {
        std::thread(relay_node_thread, std::move(events), std::move(options)).detach();
    } catch (...) {
        // No node in this process; the flag stays spent and nothing is retried.
    }
}

}  // namespace vantorel
