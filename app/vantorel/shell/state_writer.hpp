#pragma once
// The one background writer of the windows' conversation snapshots. Snapshots are written one at a time in
// the order they were taken; a newer snapshot of a window replaces that window's snapshot still waiting, so
// an older state never lands over a newer one and a burst of saves costs one write. Quitting can wait a
// bounded time for the writes still pending.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vantorel_core/store/chat_records.hpp"

namespace vantorel::shell {

// One pane's conversation as the save stores it: under (project, session label).
struct StoredConversation {
    std::string project;
    std::string label;
    std::vector<vantorel_core::ChatMessage> messages;
    bool operator==(const StoredConversation&) const = default;
};

// What a save of one window writes; taken on the UI thread, owned by the writer afterwards.
struct StateSnapshot {
    std::uint64_t window_key = 0;  // which window took it
    std::filesystem::path messages_path;
    std::filesystem::path panes_path;
    std::vector<vantorel_core::ChatMessage> messages;            // the active pane's messages
    std::vector<std::vector<vantorel_core::ChatMessage>> panes;  // every pane's list
    // Every built-in pane's conversation, each under its own session, each session once.
    std::vector<StoredConversation> sessions;
    // Stored sessions, as (project, label), deleted after the conversations are written: the old labels
    // of renamed sessions. One that `sessions` writes again stays.
    std::vector<std::pair<std::string, std::string>> retired;
    bool is_secondary = false;
};

// Writes one snapshot: the first window's two conversation files, then the stored sessions, then the
// retired ones are deleted. A write that fails does not stop the next one; each store writes a temporary
// file and renames it, so a failed write keeps the old file, and the window says the failure (every store
// write reports to one place). False when some write failed.
bool persist_workbench(const StateSnapshot& snapshot);

// A snapshot that could not be written whole stays with the writer and is written again ahead of the next
// snapshot of its window (unless that one writes all it holds) and when the program quits.
class StateWriter {
  public:
    using Write = std::function<bool(const StateSnapshot&)>;
    explicit StateWriter(Write write = persist_workbench);
    ~StateWriter();
    StateWriter(const StateWriter&) = delete;
    StateWriter& operator=(const StateWriter&) = delete;

    // Queues the snapshot and returns at once.
    void submit(StateSnapshot snapshot);
    // Queues again every snapshot that could not be written, then waits until every queued snapshot is
    // written, at most `limit`; false when some are still pending or could not be written.
    bool wait_until_written(std::chrono::milliseconds limit);

  private:
    struct Queue;
    void run();
    std::shared_ptr<Queue> queue_;
};

// The process's writer, which every window's save uses.
StateWriter& state_writer();
// For the quit paths: writes again what could not be written and waits at most `limit` for the saves
// still pending; false when some are pending or failed.
bool wait_for_pending_saves(std::chrono::milliseconds limit = std::chrono::seconds(3));

}  // namespace vantorel::shell
