#pragma once
// The text of a message as the timeline shows it. A message cut to its tail starts with the cut marker,
// which the conversation keeps as the agents and the phone read it; the window shows the marker in its
// own language. A selection copies this text, as it copies what is seen; a message's copy button gives
// the message as stored.

#include <string>
#include <string_view>

#include "vantorel_core/text/i18n.hpp"

namespace vantorel::conversation {

// `text` itself, or, for a cut message, the shown text written into `storage` (which then holds it).
std::string_view shown_message_text(vantorel_core::Language language, std::string_view text, std::string& storage);

}  // namespace vantorel::conversation
