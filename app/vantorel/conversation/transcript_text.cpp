/*
 * Reduces chat messages, plan steps and patches to plain text. For the model's history, assistant
 * texts pass through the thinking filter first and the suggestion reader second, while user texts
 * are taken as they are. Plan steps and patch lines are read leniently: a value of an unexpected
 * shape gives an empty text, a default mark or no line, not an error. The three conversions share
 * no state.
 */
#include "conversation/transcript_text.hpp"

#include <array>

#include "conversation/block_parser.hpp"
#include "vantorel_core/text/suggest.hpp"
#include "vantorel_core/text/text.hpp"

namespace vantorel::conversation {

namespace {

constexpr std::string_view kThinkOpen = "⟦think⟧";
constexpr std::string_view kThinkClose = "⟦/think⟧";

// Keeps what lies outside the thinking marks: "a⟦think⟧b⟦/think⟧c" gives "ac". The first closing
// mark ends a span, and an opening mark with no closing one drops the rest of the text.
std::string without_thinking(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (;;) {
        const std::size_t open = text.find(kThinkOpen);
        if (open == std::string_view::npos) {
            out.append(text);
            return out;
        }
        out.append(text.substr(0, open));
        const std::size_t close = text.find(kThinkClose, open + kThinkOpen.size());
        if (close == std::string_view::npos) return out;
        text.remove_prefix(close + kThinkClose.size());
    }
}

std::string step_text(const vantorel_core::Json& step) {
    if (step.is_object()) {
        for (const char* key : {"step", "content", "text", "title"}) {
            auto found = step.find(key);
            // The first key present decides. If its value is not a string the step has no text,
            // and the later keys are not tried.
            if (found != step.end()) return found->is_string() ? found->get<std::string>() : std::string();
        }
    }
    return step.is_string() ? step.get<std::string>() : std::string();
}

std::string_view step_glyph(const vantorel_core::Json& step) {
    if (step.is_object()) {
        auto status = step.find("status");
        if (status != step.end() && status->is_string()) {
            const std::string& s = status->get_ref<const std::string&>();
            if (s == "done" || s == "completed") return "☑";
            if (s == "active" || s == "running" || s == "in_progress") return "▸";
        }
    }
    return "☐";
}

}  // namespace

std::vector<agent::AgentMessage> strip_think_blocks(std::span<const vantorel_core::ChatMessage> messages) {
    std::vector<agent::AgentMessage> history;
    for (const vantorel_core::ChatMessage& message : messages) {
        const bool assistant = message.role == vantorel_core::ChatRole::Assistant;
        std::string text;
        if (assistant) {
            // The suggestion reader keeps what precedes the block as it stands; the trailing white space goes
            // here, with or without a block.
            text = std::string(vantorel_core::trim_end(
                vantorel_core::extract_suggestions(without_thinking(message.text)).text));
        } else {
            text = message.text;
        }
        // Only the test uses the trimmed text; a user message that is kept retains its outer white
        // space.
        if (vantorel_core::trim(text).empty()) continue;
        history.push_back(assistant ? agent::AgentMessage::assistant_text(std::move(text))
                                    : agent::AgentMessage::user_text(std::move(text)));
    }
    return history;
}

std::vector<std::string> plan_steps_text(const vantorel_core::Json& steps) {
    std::vector<std::string> lines;
    if (!steps.is_array()) return lines;
    for (const vantorel_core::Json& step : steps) {
        std::string text = step_text(step);
        // A step must stay on one line of the transcript, so its line feeds become spaces.
        for (char& c : text)
            if (c == '\n') c = ' ';
        std::string line(step_glyph(step));
        line.push_back(' ');
        line.append(text);
        // An open step without text is only its box and is dropped. A done or running step without
        // text still gives a line with its mark.
        if (vantorel_core::trim(line) == "☐") continue;
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<std::string> patch_file_list(std::string_view patch) {
    static constexpr std::array<std::string_view, 4> kFileLines = {
        "*** Update File: ", "*** Add File: ", "*** Delete File: ", "*** Move to: "};
    std::vector<std::string> names;
    for (std::string_view line : split_message_lines(patch)) {
        // Indented file lines count too, as the prefixes are compared after the leading white
        // space is gone.
        line = vantorel_core::trim_start(line);
        for (std::string_view prefix : kFileLines) {
            if (!line.starts_with(prefix)) continue;
            std::string_view rest = line.substr(prefix.size());
            // Only the part after the last slash is kept: "src/ui/view.cpp" gives "view.cpp", and
            // a name without a slash stays whole.
            const std::size_t slash = rest.rfind('/');
            if (slash != std::string_view::npos) rest.remove_prefix(slash + 1);
            names.emplace_back(vantorel_core::trim(rest));
            break;
        }
    }
    return names;
}

}  // namespace vantorel::conversation
