#pragma once
// A command-line agent whose published version is newer than the installed one, as the window's version
// check reports it, and the window's list of them that the check replaces whole.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace agent {

struct CliUpdate {
    std::uint8_t kind = 0;  // 0 Claude, 1 Codex
    std::string installed;  // the installed version text as reported
    std::string latest;     // the published version text, trimmed
    bool operator==(const CliUpdate&) const = default;
};

// Shared between a window (reader, and its dismiss buttons) and the version-check thread (writer).
struct CliUpdates {
    std::mutex mutex;
    std::vector<CliUpdate> updates;
    // Counted by every writer after its change, read without the lock: a window looks at the list only
    // when it moved.
    std::atomic<std::uint64_t> changes{0};
};

}  // namespace agent
