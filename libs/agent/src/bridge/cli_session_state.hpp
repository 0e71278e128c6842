#pragma once
// The fields of one command-line agent session, shared by the session's operations and the starts of
// its child processes.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "agent/bridge/cli_session.hpp"
#include "bridge/bridge_channel.hpp"
#include "platform/process/child.hpp"
#include "platform/process/pipe.hpp"

namespace agent {

// The last child started, behind the session's one lock. Kills happen with the lock held. The child's
// exit watch shares it until the child has ended.
struct CliChildSlot {
    std::mutex lock;
    std::shared_ptr<platform::process::Child> child;
};

class CliInputWriter;

struct CliSessionState {
    vantorel_core::CliKind kind = vantorel_core::CliKind::Claude;
    PermissionMode permission_mode = PermissionMode::Default;
    std::filesystem::path cwd;
    std::optional<std::string> model;
    std::optional<std::string> resume_id;
    std::optional<std::string> reported_model;
    std::shared_ptr<CliInputWriter> input;  // Claude's input; always none for Codex
    std::shared_ptr<CliChildSlot> child = std::make_shared<CliChildSlot>();

    std::shared_ptr<BridgeChannel> channel = std::make_shared<BridgeChannel>();
    BridgeReceiver events_rx{channel};
    // Numbers the children: each start takes the next one, and its readers stamp their events with it.
    std::uint64_t generation = 0;
    // The generation of the child whose turn is open; turn ends of older children never end it.
    std::uint64_t turn_generation = 0;

    std::vector<std::string> pending_images;  // Codex: the images of the turn being started
    std::shared_ptr<std::atomic<bool>> turn_open = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> conversation_missing = std::make_shared<std::atomic<bool>>(false);

    // Claude: the user turns written to the current child, and the turn ends of that child the session
    // has drained (never more than the turns written: an end the agent gives a stop that found no turn
    // running counts for none). Both start afresh with every child.
    std::uint64_t turns_sent = 0;
    std::uint64_t turns_ended = 0;

    // A stopped Claude turn: the session ends it at once (`stop_end_due`) and kills the child should the
    // agent not end it itself by the deadline (it does not read its input, or keeps printing). The
    // deadline belongs to the turns open at the stop: it goes once `turns_ended` reaches `stop_turns`,
    // whatever later turns do. `stop_end` keeps how the stop settled until the application takes it.
    bool stop_end_due = false;
    std::optional<std::chrono::steady_clock::time_point> stop_deadline;
    std::uint64_t stop_turns = 0;
    std::optional<CliSession::StopEnd> stop_end;
    std::function<std::chrono::steady_clock::time_point()> clock = [] { return std::chrono::steady_clock::now(); };

    // Claude: a model chosen while a turn ran. The child is replaced only once that turn has ended (and a
    // stop of it has settled), so the running turn is never lost and nothing queued behind it goes to a
    // child started in its middle.
    struct ModelChange {
        std::optional<std::string> model;
        std::optional<std::string> resume_id;
    };
    std::optional<ModelChange> model_change;

    // A sender for the current channel that speaks for the current child.
    BridgeSender events_tx() const { return BridgeSender(channel, generation); }
    // A new channel; what the old one still held is dropped and its senders fail from now on.
    void replace_channel() {
        channel = std::make_shared<BridgeChannel>();
        events_rx = BridgeReceiver(channel);
    }
};

}  // namespace agent
