#pragma once
// Text clean-up and classification for what the command-line agents write: the tag blocks they inject
// into tool output, the tool-call markers that leak into streamed text, model short names, and whether
// a tool's output reads as a failure; and the texts the bridge composes for the window.

#include <optional>
#include <string>
#include <string_view>

#include "vantorel_core/text/i18n.hpp"

namespace agent {

// Removes the agents' injected blocks ("<system-reminder>…</system-reminder>", "<turn_aborted>…") and
// the bare "*_error" / "*_status" wrapper tags (keeping the text inside), then trims white space.
// A text without '<' comes back unchanged, untrimmed.
std::string strip_cli_tags(std::string_view text);

// Removes the "<invoke>" and "<tool_calls>" markers (opening and closing) from a streamed text delta,
// keeping the text between them. A text without '<' comes back unchanged.
std::string strip_tool_call_markers(std::string_view text);

// "opus", "sonnet" or "haiku" when the model name contains that word in any letter case.
std::optional<std::string> claude_model_alias(std::string_view model);

// Whether a tool call's output reads as a failure: a non-zero "exit code:" in its first 400 characters,
// or one of a few failure phrases there.
bool output_indicates_failure(std::string_view output);

// A text the bridge composed for the window (a turn's failure, the compaction notice, the TLS warning): the
// Korean text of the key, its values in order. The bridge does not know the window's language; the window shows
// it through `shown_cli_text`.
std::string composed_cli_text(std::string_view key, std::string_view value = {});

// Whether a turn's error (as the bridge composed it) says that the user's message never reached the agent:
// its input was gone, or the agent could not be started.
bool is_unsent_message_error(std::string_view error);

// A text of `composed_cli_text` (its surrounding line breaks kept) made again in `language`, its values kept;
// any other text, the agents' own among them, comes back unchanged.
std::string shown_cli_text(std::string_view text, vantorel_core::Language language);

}  // namespace agent
