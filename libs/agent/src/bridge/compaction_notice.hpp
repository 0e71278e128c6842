#pragma once
// The line shown in a pane when an agent has compacted its conversation.

#include <string>
#include <string_view>

#include "agent/bridge/cli_text.hpp"

namespace agent {

// `key` names how the compaction was started: "cli.compacted", "cli.compacted.manual" or "cli.compacted.auto".
inline std::string compaction_notice(std::string_view key) {
    return "\n\n" + composed_cli_text(key) + "\n\n";
}

}  // namespace agent
