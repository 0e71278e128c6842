#include "engine/model_history.hpp"

#include <algorithm>
#include <array>
#include <mutex>
#include <optional>
#include <utility>

#include "agent/turn/compaction.hpp"
#include "agent/turn/jobs.hpp"
#include "conversation/transcript_text.hpp"
#include "vantorel_core/text/i18n.hpp"
#include "vantorel_core/text/text.hpp"

namespace vantorel::engine {

namespace {

// One line of a note's text: its literal pieces, split where a placeholder ("{v}", "{n}") stands.
struct LinePattern {
    std::vector<std::string> pieces;

    bool matches(std::string_view line) const {
        if (pieces.size() == 1) return line == pieces.front();
        // A line of nothing but a placeholder would match every line.
        if (std::all_of(pieces.begin(), pieces.end(), [](const std::string& piece) { return piece.empty(); }))
            return false;
        if (!line.starts_with(pieces.front()) || !line.ends_with(pieces.back())) return false;
        if (line.size() < pieces.front().size() + pieces.back().size()) return false;
        std::size_t at = pieces.front().size();
        const std::size_t end = line.size() - pieces.back().size();
        for (std::size_t i = 1; i + 1 < pieces.size(); ++i) {
            const std::size_t found = line.find(pieces[i], at);
            if (found == std::string_view::npos || found + pieces[i].size() > end) return false;
            at = found + pieces[i].size();
        }
        return true;
    }
};

LinePattern line_pattern(std::string_view line) {
    LinePattern pattern;
    std::string piece;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '{') {
            const std::size_t close = line.find('}', i);
            if (close != std::string_view::npos && close - i <= 3) {
                pattern.pieces.push_back(std::move(piece));
                piece.clear();
                i = close;
                continue;
            }
        }
        piece.push_back(line[i]);
    }
    pattern.pieces.push_back(std::move(piece));
    return pattern;
}

std::vector<std::string_view> text_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

// The notes in every language: a note of one line, and a failure's note whose detail may run over several
// lines up to its closing hint.
struct NotePatterns {
    std::vector<LinePattern> stops;
    std::vector<LinePattern> single;
    std::vector<LinePattern> failure_heads;
    std::vector<LinePattern> failure_tails;
};

const NotePatterns& note_patterns() {
    static const NotePatterns patterns = [] {
        // Every note the program writes into a conversation: a turn's end that was not its answer's (an
        // interrupted one among them, which a save while it ran wrote; the stop apart), the project servers'
        // waiting or refused start, a compaction that failed, and the decision line of an approval.
        static constexpr std::array<std::string_view, 11> kSingle = {
            "turn.cut_off",     "turn.step_limit",   "turn.mcp_flooded",  "turn.mcp_waiting",
            "turn.mcp_refused", "turn.interrupted",  "compact.failed",    "compact.cut_off",
            "compact.timed_out", "perm.note.approved", "perm.note.denied"};
        static constexpr std::array<std::string_view, 2> kFailures = {"err.no_response", "err.internal"};
        static constexpr std::array<std::string_view, 2> kHints = {"err.relogin", "err.network"};
        NotePatterns out;
        for (std::size_t index = 0; index < vantorel_core::Language::kCount; ++index) {
            const vantorel_core::Language language = vantorel_core::Language::from_index(index);
            out.stops.push_back(line_pattern(vantorel_core::i18n_lookup(language, "turn.stopped")));
            for (std::string_view key : kSingle)
                out.single.push_back(line_pattern(vantorel_core::i18n_lookup(language, key)));
            for (std::string_view key : kFailures) {
                const std::vector<std::string_view> lines = text_lines(vantorel_core::i18n_lookup(language, key));
                out.failure_heads.push_back(line_pattern(lines.front()));
                if (lines.size() > 1) out.failure_tails.push_back(line_pattern(lines.back()));
            }
            for (std::string_view key : kHints)
                out.failure_tails.push_back(line_pattern(vantorel_core::i18n_lookup(language, key)));
        }
        return out;
    }();
    return patterns;
}

bool matches_any(const std::vector<LinePattern>& patterns, std::string_view line) {
    for (const LinePattern& pattern : patterns)
        if (pattern.matches(line)) return true;
    return false;
}

// A failure's detail is the gateway's error, a few lines at most; a head without its hint that near is taken
// for a line of its own.
constexpr std::size_t kFailureDetailLines = 8;

// The line a stopped turn ends with, as the model is told it.
constexpr std::string_view kStopLine = "⏹ 중단됨";
// The line that names the calls of a step; their outcome row follows it once they ran.
constexpr std::string_view kCallsMark = "🔧 ";

bool holds_text(const agent::AgentMessage& message) {
    for (const agent::MessagePart& part : message.parts)
        if (std::holds_alternative<agent::TextPart>(part)) return true;
    return false;
}

}  // namespace

std::string without_turn_notes(std::string_view text) {
    const NotePatterns& patterns = note_patterns();
    const std::vector<std::string_view> lines = text_lines(text);
    std::string out;
    bool first = true;
    // Whether the last line kept that is not blank names calls that have no outcome yet.
    bool calls_without_outcome = false;
    const auto keep = [&](std::string_view line) {
        if (!first) out.push_back('\n');
        out.append(line);
        first = false;
        if (!vantorel_core::trim(line).empty()) calls_without_outcome = line.starts_with(kCallsMark);
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (matches_any(patterns.stops, line)) {
            // A stop right behind calls that never got an outcome is the only sign they did not run: without
            // it the model would take them for done.
            if (calls_without_outcome) keep(kStopLine);
            continue;
        }
        if (matches_any(patterns.single, line)) continue;
        if (matches_any(patterns.failure_heads, line)) {
            std::size_t tail = i + 1;
            while (tail < lines.size() && tail <= i + kFailureDetailLines &&
                   !matches_any(patterns.failure_tails, lines[tail]))
                ++tail;
            if (tail < lines.size() && tail <= i + kFailureDetailLines) i = tail;
            continue;
        }
        keep(line);
    }
    return out;
}

std::vector<agent::AgentMessage> model_history(std::span<const vantorel_core::ChatMessage> conversation) {
    // The last completed compaction: its summary stands for everything before the messages it kept.
    std::size_t from = 0;
    const std::string* summary = nullptr;
    for (std::size_t i = conversation.size(); i-- > 0;) {
        const vantorel_core::ChatMessage& message = conversation[i];
        if (message.kind == vantorel_core::MessageKind::Notice && message.summary) {
            summary = &*message.summary;
            from = message.summary_keeps >= i ? 0 : i - static_cast<std::size_t>(message.summary_keeps);
            break;
        }
    }
    std::vector<vantorel_core::ChatMessage> said;
    for (std::size_t i = from; i < conversation.size(); ++i) {
        const vantorel_core::ChatMessage& message = conversation[i];
        if (message.kind == vantorel_core::MessageKind::Notice) continue;
        said.push_back({message.role, message.role == vantorel_core::ChatRole::Assistant
                                          ? without_turn_notes(message.text)
                                          : message.text});
    }
    std::vector<agent::AgentMessage> history = conversation::strip_think_blocks(said);
    if (summary != nullptr) return agent::with_summary(*summary, std::move(history));
    return history;
}

std::uint64_t compaction_keeps(std::span<const vantorel_core::ChatMessage> conversation,
                               std::span<const agent::AgentMessage> recent) {
    std::size_t prompts = 0;
    for (const agent::AgentMessage& message : recent)
        if (message.role == agent::MessageRole::User && holds_text(message)) ++prompts;
    if (prompts == 0) return conversation.size();
    std::size_t seen = 0;
    for (std::size_t i = conversation.size(); i-- > 0;) {
        const vantorel_core::ChatMessage& message = conversation[i];
        if (message.role != vantorel_core::ChatRole::User || message.kind == vantorel_core::MessageKind::Notice)
            continue;
        if (++seen == prompts) return conversation.size() - i;
    }
    return conversation.size();
}

void take_compaction_summary(agent::PaneOutput& output, std::vector<vantorel_core::ChatMessage>& target) {
    std::lock_guard lock(output.mutex);
    if (!output.compaction_summary) return;
    if (!target.empty() && target.back().kind == vantorel_core::MessageKind::Notice)
        target.back().summary = std::move(*output.compaction_summary);
    output.compaction_summary.reset();
}

}  // namespace vantorel::engine
