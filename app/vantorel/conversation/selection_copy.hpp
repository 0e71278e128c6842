#pragma once
// The text of the timeline selection, rebuilt from the messages the way the timeline displays them (parsed
// segments, styled texts, list texts, table grids, long-text windows) and cut at the stored offsets.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "conversation/selectable_text.hpp"
#include "vantorel_core/store/chat_records.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace vantorel::conversation {

// text[start, end) with both ends clamped to the text and moved forward onto character boundaries (a start
// of 0 or the length stays); empty when the end then lies before the start.
std::string_view slice_at_char_boundaries(std::string_view text, std::size_t start, std::size_t end);

// The message list of `pane`: the active pane's messages, another pane's entry, or nothing for a pane that
// no longer exists.
std::span<const vantorel_core::ChatMessage> pane_message_list(
    const std::vector<vantorel_core::ChatMessage>& active_messages,
    const std::vector<std::vector<vantorel_core::ChatMessage>>& pane_messages, std::uint64_t active_pane,
    std::uint64_t pane);

// The selected text of `messages` (the selection's pane), one piece per selected text, joined by line feeds,
// as a window in `language` shows it. Tool cards, tool output, alerts and thinking blocks take no part. Empty
// when nothing is selected.
std::string selected_timeline_text(std::span<const vantorel_core::ChatMessage> messages,
                                   const ExpandedTexts& expanded_texts, const TimelineSelection& selection,
                                   vantorel_core::Language language = vantorel_core::Language::English);

}  // namespace vantorel::conversation
