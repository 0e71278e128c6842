#pragma once
// The text of a message as the timeline shows it. A conversation keeps every answer whole; an assistant
// text longer than the pane-message bound shows only its tail, behind the cut marker in the window's own
// language, until the user asks for the whole. The tail starts at a line, and a fence, table or span open
// there is reopened in front of it, so every shown line reads as it reads in the whole text. Messages cut
// to their tail by earlier versions start with the stored marker, which is shown in the window's language.
// A selection copies this text, as it copies what is seen; a message's copy button gives the message as
// stored.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vantorel_core/text/i18n.hpp"

namespace vantorel::conversation {

// Whether a long assistant text shows its tail (the pane's bound) or the whole text the user asked for.
enum class LongText : std::uint8_t { Tail, Whole };

// The shown tail of a long text: the text from `keep_from` on, behind the lines in `reopen`.
struct ShownCut {
    std::size_t keep_from = 0;
    std::string reopen;
};

// The line the shown tail of a text over the pane-message bound begins at, before anything open there is
// looked at (the reading of the whole text stays with shown_cut); none for a text shown whole. Cheap: for
// labels drawn every frame.
std::optional<std::size_t> shown_tail_line(std::string_view text);

// The cut of a text over the pane-message bound; none for a text shown whole.
std::optional<ShownCut> shown_cut(std::string_view text);

// `text` itself, or, for a cut text, the shown text written into `storage` (which then holds it).
std::string_view shown_message_text(vantorel_core::Language language, std::string_view text, LongText long_text,
                                    std::string& storage);

}  // namespace vantorel::conversation
