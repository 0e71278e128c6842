#pragma once
// The project memory (remember: one line appended to .vantorel/memory.md) and the semantic-recall
// service (recall: a POST to $ORVEX_SERVICE_URL/recall).

#include <chrono>
#include <filesystem>

#include "vantorel_core/protocol/tool_source.hpp"

namespace agent {

using Json = vantorel_core::Json;

vantorel_core::ToolOutput remember_tool(const std::filesystem::path& root, const Json& arguments);

struct RecallSettings {
    std::chrono::milliseconds timeout{20'000};
};
vantorel_core::ToolOutput recall_tool(const std::filesystem::path& root, const Json& arguments,
                                      const RecallSettings& settings = {});

}  // namespace agent
