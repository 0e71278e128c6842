#include "conversation/shown_text.hpp"

#include <variant>

#include "agent/bridge/event_text.hpp"
#include "conversation/content_hash.hpp"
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

std::shared_ptr<const std::vector<Segment>> cached_message_segments(SegmentCache& cache,
                                                                    vantorel_core::Language language,
                                                                    std::string_view text, LongText long_text) {
    std::uint64_t key = text_hash(text);
    // A cut text shows its marker in the window's language, so its segments depend on that as well; the
    // whole of a long text is another list than its tail.
    const bool cut = text.starts_with(agent::kOutputCutMarker) ||
                     (long_text == LongText::Tail && text.size() > agent::kPaneMessageMaxBytes);
    if (cut) key ^= (language.index() + 1) * 0x9E3779B97F4A7C15ull;
    if (auto hit = cache.get(key)) return hit;
    std::string cut_storage;
    auto made = std::make_shared<const std::vector<Segment>>(
        parse_segments(shown_message_text(language, text, long_text, cut_storage)));
    cache.insert(key, made);
    return made;
}

std::optional<std::size_t> whole_segment_index(const std::vector<Segment>& shown, const std::vector<Segment>& whole,
                                               std::size_t index, std::string_view marker) {
    if (index >= shown.size()) return std::nullopt;
    const auto marker_alone = [&](const Segment& s) {
        const auto* text = std::get_if<segment::Text>(&s);
        return text != nullptr && text->text == marker;
    };
    std::size_t j = shown.size();
    std::size_t k = whole.size();
    while (j > 0 && k > 0) {
        const Segment& here = shown[j - 1];
        if (j == 1 && marker_alone(here)) return std::nullopt;
        if (here.index() == whole[k - 1].index()) {
            if (j - 1 == index) return k - 1;
            --j;
            --k;
            continue;
        }
        // An output whose card the tail left out stands alone in the tail; in the whole text the card has it.
        if (std::holds_alternative<segment::ToolOutputBlock>(here) || std::holds_alternative<segment::Alert>(here)) {
            if (j - 1 == index) return std::nullopt;
            --j;
            continue;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace vantorel::conversation
