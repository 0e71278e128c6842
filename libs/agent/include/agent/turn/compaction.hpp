#pragma once
// Compaction: the older part of a pane's conversation replaced by a summary the model writes, run on a
// thread of its own while the pane is busy.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "agent/gateway/gateway_client.hpp"
#include "agent/turn/jobs.hpp"
#include "agent/turn/turn_services.hpp"

namespace agent {

struct CompactionJob {
    std::string token;
    std::vector<AgentMessage> messages;  // a copy of the pane's conversation at the start
    SharedFlag cancel;
    std::shared_ptr<PaneOutput> output;
    std::shared_ptr<PaneHistory> pane_history;
    std::shared_ptr<std::atomic<std::uint64_t>> history_version;
    SharedFlag busy;
    std::size_t pane_index = 0;
    std::uint8_t language = 0;  // UI language index
};

// How the summary request ended. Only a completed summary replaces the older messages: one that was
// stopped, cut off or ran out of time is a part of a summary, and the conversation stays as it was.
enum class SummaryEnd : std::uint8_t { Completed, Stopped, CutOff, TimedOut };

struct CompactionResult {
    std::vector<AgentMessage> messages;
    std::string summary;        // empty when nothing was compacted
    std::size_t compacted = 0;  // older messages the summary replaces; 0 = nothing changed
    SummaryEnd end = SummaryEnd::Completed;
};

inline constexpr std::size_t kCompactionKeep = 4;

// The index where the recent part starts: a user message holding text, with at least `keep` messages
// from it on; 0 when there is nothing to compact.
std::size_t split_for_compaction(const std::vector<AgentMessage>& messages, std::size_t keep);
vantorel_core::Result<CompactionResult> compact_history(ChatModel& model,
                                                        const std::vector<AgentMessage>& messages,
                                                        std::size_t keep, const StopCheck& stop,
                                                        const TextSink& sink);
// The summary block, ended by a blank line so that the text after it starts apart, in front of the recent
// messages: inside their first user text, or as a user message of its own.
std::vector<AgentMessage> with_summary(std::string_view summary, std::vector<AgentMessage> recent);
std::string render_transcript(const std::vector<AgentMessage>& messages);

// Thread body; the live-worker count was raised by whoever started it.
void compact_in_background(CompactionJob job);
void compact_in_background(CompactionJob job, const TurnServices& services);

}  // namespace agent
