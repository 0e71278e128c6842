#pragma once
// What a window shares with its planner writer, the thread that writes the window's planner edits into
// "workspace.json" (shell/workspace_sync.cpp). The update step hands it the latest edits and takes back what
// reached the file; the writer waits for the file lock, so the window's step never does.
//
// The writer holds `mutex` from the moment it takes the edits until its result is in `written`: so whoever
// holds the mutex while no result waits knows that no write of the window's is under way, and that the file
// holds none the window has not taken back yet.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "vantorel_core/planner/workspace_merge.hpp"

namespace vantorel::shell {

// The window's edits: the store as the window last loaded or saved it, and the store it shows now. The
// edits are the difference, carried onto the file as it is when the lock is had.
struct PlannerEdits {
    vantorel_core::WorkspaceStore base;
    vantorel_core::WorkspaceStore mine;
    bool operator==(const PlannerEdits&) const = default;
};

// One finished hand-over: the edits it carried and what became of them.
struct PlannerWritten {
    PlannerEdits edits;
    // The file as the write left it, with the ids the cards the edits added were given there; none when
    // nothing was written.
    std::optional<vantorel_core::WorkspaceMerge> file;
    std::optional<std::filesystem::file_time_type> mtime;  // the file's time right after the write
    std::string error;                                      // why the write failed
    bool timed_out = false;  // the lock was not had before the bound (`deadline`): nothing was written
};

struct PlannerWriteSlot {
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<PlannerEdits> waiting;    // handed, not yet taken by the writer
    std::optional<PlannerWritten> written;  // finished, not yet taken back by the window
    // Set by a way out: a wait for the lock that goes past it gives up (the lock clock's time).
    std::optional<std::chrono::steady_clock::time_point> deadline;
    bool writer_started = false;
    bool stop = false;  // the window is gone: the writer ends
};

// One read of "workspace.json" on a worker, handed back to the window's update step.
struct PlannerRead {
    std::optional<vantorel_core::WorkspaceStore> store;   // none: missing, or not a planner store
    bool invalid = false;                                 // there, but not a planner store
    std::optional<std::filesystem::file_time_type> mtime;  // the file's time before it was read
    std::uint64_t writes_taken = 0;                       // the window's count when the read began
};

struct PlannerReadSlot {
    std::mutex mutex;
    bool running = false;
    std::optional<PlannerRead> done;
};

// The window's share of the slot: when the window goes, its writer is told to end.
class PlannerWriter {
  public:
    PlannerWriter() = default;
    PlannerWriter(const PlannerWriter&) = delete;
    PlannerWriter& operator=(const PlannerWriter&) = delete;
    ~PlannerWriter() {
        std::lock_guard lock(slot->mutex);
        slot->stop = true;
        slot->changed.notify_all();
    }

    std::shared_ptr<PlannerWriteSlot> slot = std::make_shared<PlannerWriteSlot>();
};

}  // namespace vantorel::shell
