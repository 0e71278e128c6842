#include "conversation/shown_text.hpp"

#include "agent/bridge/event_text.hpp"
#include "conversation/message_parser.hpp"
#include "base/utf8.hpp"

namespace vantorel::conversation {

std::optional<std::size_t> shown_tail_line(std::string_view text) {
    if (text.size() <= agent::kPaneMessageMaxBytes || text.starts_with(agent::kOutputCutMarker)) return std::nullopt;
    const std::size_t boundary =
        vantorel_core::ceil_char_boundary(text, text.size() - agent::kPaneMessageTailBytes);
    // The tail starts at a line; a text whose last line holds the whole tail starts at a character instead.
    const std::size_t line_feed = text.find('\n', boundary);
    return line_feed == std::string_view::npos || line_feed + 1 >= text.size() ? boundary : line_feed + 1;
}

std::optional<ShownCut> shown_cut(std::string_view text) {
    const std::optional<std::size_t> line = shown_tail_line(text);
    if (!line) return std::nullopt;
    TailStart start = message_tail_start(text, *line);
    return ShownCut{start.at, std::move(start.reopen)};
}

std::string_view shown_message_text(vantorel_core::Language language, std::string_view text, LongText long_text,
                                    std::string& storage) {
    if (text.starts_with(agent::kOutputCutMarker)) {
        storage.assign(vantorel_core::i18n_lookup(language, "timeline.cut_marker"));
        storage.push_back('\n');
        storage.append(text.substr(agent::kOutputCutMarker.size()));
        return storage;
    }
    if (long_text == LongText::Whole) return text;
    const std::optional<ShownCut> cut = shown_cut(text);
    if (!cut) return text;
    // The marker is a paragraph of its own, never joined to the tail's first line.
    storage.assign(vantorel_core::i18n_lookup(language, "timeline.cut_marker"));
    storage.append("\n\n");
    storage.append(cut->reopen);
    storage.append(text.substr(cut->keep_from));
    return storage;
}

}  // namespace vantorel::conversation
