#pragma once
// The project memory (remember: one line appended to .vantorel/memory.md) and the semantic-recall
// service (recall: a POST to $ORVEX_SERVICE_URL/recall).

#include <chrono>
#include <filesystem>

#include "vantorel_core/protocol/tool_source.hpp"
#include "vantorel_core/store/file_lock.hpp"

namespace agent {

using Json = vantorel_core::Json;

// The note is appended under the lock file .vantorel/memory.lock, waited on with `lock_clock` until `stop`
// says so (the answer is then kStoppedCallText); when the lock cannot be had, or something other than a
// lock file is at its path, nothing is written.
vantorel_core::ToolOutput remember_tool(const std::filesystem::path& root, const Json& arguments,
                                        const vantorel_core::LockClock& lock_clock = vantorel_core::system_lock_clock(),
                                        const vantorel_core::StopCheck& stop = {});

struct RecallSettings {
    std::chrono::milliseconds timeout{20'000};
};
// The request is given up once `stop` says so (the answer is then kStoppedCallText).
vantorel_core::ToolOutput recall_tool(const std::filesystem::path& root, const Json& arguments,
                                      const RecallSettings& settings = {}, const vantorel_core::StopCheck& stop = {});

}  // namespace agent
