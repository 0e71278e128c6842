#pragma once
// The model's history of a stored conversation, as every load rebuilds it: the summary of the last completed
// compaction in front of the messages it kept and those written after it, without the window's notices
// (compaction progress, listings) and without the notes a turn's answer carries (stop, interrupted,
// cut-off, failure, an approval's decision), but for the stop of calls that never ran.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "agent/conversation/messages.hpp"
#include "vantorel_core/store/chat_records.hpp"

namespace agent {
struct PaneOutput;
}

namespace vantorel::engine {

// `text` without the lines the window adds to a turn's answer: the stop note, the interrupted note, the
// cut-off, step-limit and MCP notes, a compaction's failure note, an approval's decision line, and a failed
// turn's note with its hint, in any of the window's languages (the language may have changed since the turn).
// A stop note right behind a step's call line that has no outcome row stays, as "⏹ 중단됨": it is what tells
// the model those calls never ran. This is the one place notes are told from what was said.
std::string without_turn_notes(std::string_view text);

// The history of a conversation for the model (see the top of this file).
std::vector<agent::AgentMessage> model_history(std::span<const vantorel_core::ChatMessage> conversation);

// How many of the last messages of `conversation` a compaction keeps whose kept part of the model's history
// is `recent`: the stored messages from the user message that starts `recent` on.
std::uint64_t compaction_keeps(std::span<const vantorel_core::ChatMessage> conversation,
                               std::span<const agent::AgentMessage> recent);

// When a completed compaction left its summary in `output`: the summary goes onto the compaction notice that
// ends `target`, so the store keeps it with the conversation.
void take_compaction_summary(agent::PaneOutput& output, std::vector<vantorel_core::ChatMessage>& target);

}  // namespace vantorel::engine
