/*
 * Shortens a conversation by having the model summarize its older part and putting that summary in
 * front of the recent messages. compact_history picks the split, sends the older part as plain
 * text and returns the new history, the old one unchanged, or an error. compact_in_background runs
 * this for a pane: it streams the summary into the pane's output, and only a completed summary
 * replaces the shared history and raises its version. The busy flag and the live worker count are
 * settled last, after a reported failure too.
 */
#include "agent/turn/compaction.hpp"

#include <mutex>
#include <optional>

#include <fmt/core.h>

#include "agent/tools/tool_labels.hpp"
#include "agent/turn/turn_output.hpp"
#include "base/utf8.hpp"
#include "vantorel_core/log/log.hpp"
#include "vantorel_core/text/i18n.hpp"
#include "vantorel_core/text/text.hpp"

namespace agent {
namespace {

constexpr std::string_view kCompactionPrompt =
    "You are a context-compaction assistant for a coding agent. Summarize the earlier portion of the "
    "conversation so the agent can continue WITHOUT the full transcript. Preserve: the user's goals and "
    "constraints, key decisions, files/paths created or edited, important facts learned, and any unfinished "
    "tasks. Be concise and factual — use short bullet points. Do not invent details. Output only the "
    "summary.";

bool holds_text(const AgentMessage& message) {
    for (const MessagePart& part : message.parts)
        if (std::holds_alternative<TextPart>(part))
            return true;
    return false;
}

bool holds_tool_result(const AgentMessage& message) {
    for (const MessagePart& part : message.parts)
        if (std::holds_alternative<ToolResultPart>(part))
            return true;
    return false;
}

}  // namespace

// Walks back from index n - keep to the nearest user message with text, so at least keep messages
// stay. With 10 messages and keep 4 it starts at 6; if 5 is a tool call, 6 its result and 4 a
// prompt, the split is 4. A message of tool results alone is passed over, since cutting there
// would part the results from their calls. 0 means there is nothing to compact.
std::size_t split_for_compaction(const std::vector<AgentMessage>& messages, std::size_t keep) {
    std::size_t n = messages.size();
    if (keep >= n)
        return 0;
    for (std::size_t i = n - keep + 1; i-- > 0;) {
        const AgentMessage& message = messages[i];
        if (message.role == MessageRole::User && holds_text(message))
            return i;
    }
    return 0;
}

// Puts the summary into the first recent message when that is a plain prompt, which avoids two
// user messages in a row. Otherwise, as with an empty list or a first message that also holds tool
// results, the summary becomes a user message of its own in front.
std::vector<AgentMessage> with_summary(std::string_view summary, std::vector<AgentMessage> recent) {
    std::string block = fmt::format("[Earlier conversation summary]\n{}\n\n", summary);
    if (!recent.empty() && recent.front().role == MessageRole::User && holds_text(recent.front()) &&
        !holds_tool_result(recent.front())) {
        auto& parts = recent.front().parts;
        parts.insert(parts.begin(), TextPart{std::move(block)});
        return recent;
    }
    recent.insert(recent.begin(), AgentMessage::user_text(std::move(block)));
    return recent;
}

// Flattens each message to one entry led by its role and ended by a line feed. Tool calls shrink
// to their label and results to 400 characters, which keeps the request short; other kinds of part
// add nothing.
std::string render_transcript(const std::vector<AgentMessage>& messages) {
    std::string out;
    for (const AgentMessage& message : messages) {
        out += role_name(message.role);
        out += ": ";
        for (const MessagePart& part : message.parts) {
            if (const auto* text = std::get_if<TextPart>(&part)) {
                out += text->text;
            } else if (const auto* use = std::get_if<ToolUsePart>(&part)) {
                out += fmt::format("[tool {}] ", tool_call_label(use->name, use->arguments));
            } else if (const auto* result = std::get_if<ToolResultPart>(&part)) {
                out += fmt::format("[{}] {} ", result->is_error ? "tool-error" : "tool-result",
                                   vantorel_core::first_chars(result->content, 400));
            }
        }
        out += '\n';
    }
    return out;
}

vantorel_core::Result<CompactionResult> compact_history(ChatModel& model,
                                                        const std::vector<AgentMessage>& messages,
                                                        std::size_t keep, const StopCheck& stop,
                                                        const TextSink& sink) {
    std::size_t split = split_for_compaction(messages, keep);
    CompactionResult unchanged{messages, "", 0};
    if (split == 0)
        return unchanged;
    std::vector<AgentMessage> older(messages.begin(), messages.begin() + static_cast<std::ptrdiff_t>(split));
    std::string request = fmt::format("Summarize this earlier conversation:\n\n{}", render_transcript(older));
    // The tool list is empty, so the summarizing model is offered none; the pieces go to the sink
    // as they arrive, even if the summary is later discarded.
    auto reply =
        model.chat_stream(kCompactionPrompt, {AgentMessage::user_text(std::move(request))}, {}, stop, sink);
    if (!reply)
        return reply.error();
    // A summary the gateway broke off with an error is no summary to replace the conversation with, nor is
    // one that was stopped, cut off or out of time: whatever part of it arrived stays unused.
    if (reply.value().failure)
        return vantorel_core::Error{*reply.value().failure};
    // Tested before the cut-off and the deadline, so a stop that also broke off the stream is
    // reported as a stop.
    if (stop && stop()) {
        unchanged.end = SummaryEnd::Stopped;
        return unchanged;
    }
    if (reply.value().cut_off || reply.value().timed_out) {
        unchanged.end = reply.value().cut_off ? SummaryEnd::CutOff : SummaryEnd::TimedOut;
        return unchanged;
    }
    std::string joined;
    for (const MessagePart& part : reply.value().content)
        if (const auto* text = std::get_if<TextPart>(&part))
            joined += text->text;
    std::string summary(vantorel_core::trim(joined));
    // A summary of white space alone would cost the older messages for nothing, so the history
    // stays and compacted remains 0.
    if (summary.empty())
        return unchanged;
    std::vector<AgentMessage> recent(messages.begin() + static_cast<std::ptrdiff_t>(split), messages.end());
    return CompactionResult{with_summary(summary, std::move(recent)), summary, split};
}

void compact_in_background(CompactionJob job) {
    compact_in_background(std::move(job), installed_turn_services());
}

void compact_in_background(CompactionJob job, const TurnServices& services) {
    auto append = [&](std::string_view text) {
        if (job.output)
            append_compaction_output(*job.output, text);
    };
    std::optional<std::string> failure;
    auto model = services.make_model("flow", job.token);
    if (!model) {
        failure = model.error().message;
    } else {
        // Stands in when the job has no cancel flag, so the stop check below has something to
        // read.
        std::atomic<bool> never{false};
        const std::atomic<bool>& cancel = job.cancel ? *job.cancel : never;
        auto result = compact_history(
            *model.value(), job.messages, kCompactionKeep, [&] { return cancel.load(); }, append);
        const auto language = vantorel_core::Language::from_index(job.language);
        if (!result) {
            failure = result.error().message;
        } else if (result.value().end == SummaryEnd::Stopped) {
            append("\n" + std::string(vantorel_core::i18n_lookup(language, "turn.stopped")) + "\n");
        } else if (result.value().end != SummaryEnd::Completed) {
            const bool cut_off = result.value().end == SummaryEnd::CutOff;
            append("\n" + std::string(vantorel_core::i18n_lookup(language, cut_off ? "compact.cut_off"
                                                                                   : "compact.timed_out")));
        } else if (result.value().compacted > 0) {
            // Left before the history changes hands, so the pane that stores the conversation finds it
            // with the turn's end.
            if (job.output) {
                std::lock_guard lock(job.output->mutex);
                job.output->compaction_summary = result.value().summary;
            }
            if (job.pane_history) {
                std::lock_guard lock(job.pane_history->mutex);
                job.pane_history->messages = std::move(result.value().messages);
            }
            // A turn submitted at the earlier version finds a different one in hand_back_history
            // and appends its new messages rather than restoring the uncompacted conversation.
            if (job.history_version)
                job.history_version->fetch_add(1);
        }
    }
    if (failure) {
        const auto language = vantorel_core::Language::from_index(job.language);
        append("\n" + vantorel_core::i18n_lookup_with(language, "compact.failed",
                                                      shown_gateway_error(*failure, language)));
    }
    // Cleared after the history and the notes are written, so a pane that sees it false finds both
    // in place.
    if (job.busy)
        job.busy->store(false);
    std::size_t left = lower_live_workers();
    vantorel_core::log::info("vantorel", "compact worker 종료 pane={} (살아있는 워커={})", job.pane_index,
                             left);
}

}  // namespace agent
