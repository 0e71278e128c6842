// A relay node under a flood of handshakes that never finish, while its paired phone asks twenty times, each
// time on a new connection. The node runs in a child process of its own (the relay endpoint, the accept loop
// and its default bounds, one worker per core), so that its peak memory is its own. Targets: with 6,000 client
// Initial packets at about 7,000 a second from fifty addresses, none of the phone's requests fails; at about
// 20,000 a second from the phone's own address, at most two fail; the node's peak resident size stays under
// 100 MB in both. With RELAY_FLOOD_NODE and its companions set (see `running_node`) it floods a node that runs
// already, such as the program's own, instead.
#include <benchmark/benchmark.h>

#include <asio/io_context.hpp>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "relay/relay_endpoint.hpp"
#include "testing/handshake_flood.hpp"
#include "testing/relay_phone.hpp"

namespace {

using vantorel_core::Result;
using vantorel_core::Status;

class ListingHandler final : public relay::RelayHandler {
public:
    Result<std::vector<relay::RelaySessionInfo>> list_sessions() override {
        return std::vector<relay::RelaySessionInfo>{{"s1", "title", "/p", 1.0, 2.0}};
    }
    Result<std::vector<relay::RelayMessage>> session_history(std::string_view) override {
        return std::vector<relay::RelayMessage>{};
    }
    Status send_message(std::string_view, std::string_view) override { return Status::success(); }
    Status answer_permission(std::string_view, std::string_view, relay::PermissionDecision) override {
        return Status::success();
    }
};

class OnePhoneGate final : public relay::RelayPairingGate {
public:
    explicit OnePhoneGate(platform::p2p::NodeId phone) : phone_(phone) {}
    bool admit(const platform::p2p::NodeId& phone, const std::optional<std::string>&) override {
        return phone == phone_;
    }
    bool is_paired(const platform::p2p::NodeId& phone) override { return phone == phone_; }

private:
    platform::p2p::NodeId phone_;
};

struct Node {
    pid_t pid = -1;
    testing_support::RelayNodeAddress address;
};

constexpr const char* serve_switch = "--serve-relay-node";

std::string hex(const platform::p2p::NodeId& id) {
    std::string out;
    for (auto byte : id) {
        out += "0123456789abcdef"[byte >> 4];
        out += "0123456789abcdef"[byte & 15];
    }
    return out;
}

platform::p2p::NodeId from_hex(const std::string& text) {
    platform::p2p::NodeId id{};
    for (std::size_t i = 0; i < id.size() && 2 * i + 1 < text.size(); ++i)
        id[i] = static_cast<std::uint8_t>(std::stoi(text.substr(2 * i, 2), nullptr, 16));
    return id;
}

// The node's process: binds on 127.0.0.1, reports its port and id through `report`, serves until `stay` is
// closed.
[[noreturn]] void run_node(platform::p2p::NodeId phone, int report, int stay) {
    asio::io_context io;
    auto work = asio::make_work_guard(io);
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i)
        workers.emplace_back([&io] { io.run(); });
    ListingHandler handler;
    OnePhoneGate gate(phone);
    auto bound = relay::bind_relay_endpoint(io, platform::p2p::generate_secret_key(), {{{"127.0.0.1", 0}}});
    if (!bound) _exit(2);
    auto endpoint = bound.value();
    relay::accept_relay_connections(endpoint, {&io, relay::relay_event_bus(), &handler, &gate, {}});
    const std::uint16_t port = endpoint->local_addresses().at(0).port;
    const platform::p2p::NodeId id = endpoint->node_id();
    (void)!write(report, &port, sizeof port);
    (void)!write(report, id.data(), id.size());
    char byte;
    while (read(stay, &byte, 1) > 0) {
    }
    _exit(0);
}

// Peak resident size of a process, in MB.
double peak_rss_mb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return -1;
}

// A node of this program's own, in a fresh process, with `phone` paired; none when it did not start.
std::optional<Node> start_node(const platform::p2p::NodeId& phone, int& stay) {
    int report[2], keep[2];
    if (pipe(report) != 0 || pipe(keep) != 0) return std::nullopt;
    const std::string phone_id = hex(phone);
    const pid_t pid = fork();
    if (pid == 0) {
        // A fresh program image, so that the node's resident size is its own and nothing of this process's.
        dup2(keep[0], 0);
        dup2(report[1], 1);
        execl("/proc/self/exe", "relay_flood_bench", serve_switch, phone_id.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(report[1]);
    close(keep[0]);
    stay = keep[1];
    Node node;
    node.pid = pid;
    std::uint16_t port = 0;
    const bool started = read(report[0], &port, sizeof port) == sizeof port &&
                         read(report[0], node.address.node_id.data(), node.address.node_id.size()) ==
                             static_cast<ssize_t>(node.address.node_id.size());
    close(report[0]);
    if (!started) return std::nullopt;
    node.address.address = {"127.0.0.1", port};
    return node;
}

// A node that runs already, the program's own relay node for one: RELAY_FLOOD_NODE is "<ip>:<port>",
// RELAY_FLOOD_NODE_KEY the node's key file, RELAY_FLOOD_PEERS its paired-phones file (the phone is written
// into it) and RELAY_FLOOD_PID the process whose resident size is reported.
std::optional<Node> running_node(const platform::p2p::NodeId& phone) {
    const char* at = std::getenv("RELAY_FLOOD_NODE");
    const char* key_file = std::getenv("RELAY_FLOOD_NODE_KEY");
    const char* peers = std::getenv("RELAY_FLOOD_PEERS");
    const char* pid = std::getenv("RELAY_FLOOD_PID");
    if (!at || !key_file || !peers || !pid) return std::nullopt;
    const std::string address = at;
    const auto colon = address.rfind(':');
    std::ifstream key_in(key_file, std::ios::binary);
    platform::p2p::SecretKey key{};
    if (colon == std::string::npos || !key_in.read(reinterpret_cast<char*>(key.data()), key.size())) return std::nullopt;
    std::ofstream(peers) << "[\"" << platform::p2p::node_id_text(phone) << "\"]";
    Node node;
    node.pid = std::stoi(pid);
    node.address = {{address.substr(0, colon), static_cast<std::uint16_t>(std::stoi(address.substr(colon + 1)))},
                    platform::p2p::node_id_of(key)};
    return node;
}

void flood_while_the_phone_asks(benchmark::State& state, std::vector<std::string> from, unsigned per_second,
                                bool answer_retry = false) {
    for (auto _ : state) {
        const platform::p2p::SecretKey phone_key = platform::p2p::generate_secret_key();
        const platform::p2p::NodeId phone_id = platform::p2p::node_id_of(phone_key);
        const bool external = std::getenv("RELAY_FLOOD_NODE") != nullptr;
        int stay = -1;
        const std::optional<Node> node = external ? running_node(phone_id) : start_node(phone_id, stay);
        if (!node) return state.SkipWithError("no node");
        const double idle_mb = peak_rss_mb(node->pid);
        testing_support::FakePhone phone(phone_key);  // made after the fork: its threads run in this process only

        testing_support::HandshakeFlood flood({node->address.address, from, std::string(relay::relay_alpn), 4,
                                               per_second, answer_retry, 2 * per_second});
        const auto started = std::chrono::steady_clock::now();  // the prepared Initials go out from here
        flood.wait_sent(500);
        int failed = 0;
        for (int i = 0; i < 20; ++i) {
            const auto reply = phone.request(node->address, {relay::RelayRequest::List{}});
            const auto answer = reply.answer();
            if (!answer || !std::holds_alternative<relay::RelayResponse::Sessions>(answer->body)) ++failed;
        }
        const double asked_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        flood.wait_sent(6000);
        flood.stop();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        state.counters["phone_failed"] = failed;
        state.counters["initials_sent"] = static_cast<double>(flood.sent());
        state.counters["initials_per_s"] = static_cast<double>(flood.sent()) / seconds;
        state.counters["phone_asked_s"] = asked_s;
        state.counters["node_idle_mb"] = idle_mb;
        state.counters["node_peak_mb"] = peak_rss_mb(node->pid);
        if (!external) {
            close(stay);
            kill(node->pid, SIGKILL);
            waitpid(node->pid, nullptr, 0);
        }
    }
}

std::vector<std::string> fifty_addresses() {
    std::vector<std::string> from;
    for (int i = 0; i < 50; ++i) from.push_back("127.0.0." + std::to_string(2 + i));
    return from;
}

void BM_FloodFromFiftyAddresses(benchmark::State& state) {
    flood_while_the_phone_asks(state, fifty_addresses(), 7000);
}
BENCHMARK(BM_FloodFromFiftyAddresses)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FloodFromThePhonesAddress(benchmark::State& state) {
    flood_while_the_phone_asks(state, {"127.0.0.1"}, 20000);
}
BENCHMARK(BM_FloodFromThePhonesAddress)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same floods from a peer that answers each Retry once and then goes silent: every attempt passes address
// validation and holds a handshake, so the node's bound of handshakes in flight is what keeps it in check.
void BM_ValidatedFloodFromFiftyAddresses(benchmark::State& state) {
    flood_while_the_phone_asks(state, fifty_addresses(), 7000, true);
}
BENCHMARK(BM_ValidatedFloodFromFiftyAddresses)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ValidatedFloodFromThePhonesAddress(benchmark::State& state) {
    flood_while_the_phone_asks(state, {"127.0.0.1"}, 20000, true);
}
BENCHMARK(BM_ValidatedFloodFromThePhonesAddress)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], serve_switch) == 0) run_node(from_hex(argv[2]), 1, 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
