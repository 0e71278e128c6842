#pragma once
// What a paired phone reads: the session list (the program's own stored sessions and the command-line
// agents' sessions, newest first) and one session's messages. Everything is read afresh from disk on every
// call; nothing here fails, a problem only yields fewer rows or messages.

#include <cstddef>
#include <string_view>
#include <vector>

#include "relay/messages.hpp"
#include "vantorel_core/store/chat_records.hpp"

namespace vantorel {

inline constexpr std::size_t relay_session_list_limit = 100;
// The relay ids of the command-line agents' sessions: the prefix and the agent's own id.
inline constexpr std::string_view relay_claude_prefix = "claude:";
inline constexpr std::string_view relay_codex_prefix = "codex:";

// Whether a relay id names a command-line agent's session rather than one of the program's own.
bool names_cli_session(std::string_view id);

// Own sessions in index order, then the command-line sessions in scan order; sorted newest first (equal
// times by id in byte order) and cut to the first 100.
std::vector<relay::RelaySessionInfo> relay_session_list();
// The messages of the session with this id, or with the id it was renamed to while the program runs;
// "claude:…" and "codex:…" ids name command-line sessions.
// The id is only compared with ids read from the stores, never joined into a path.
std::vector<relay::RelayMessage> relay_history_for(std::string_view session_id);

// Whether the id names a stored session: an own session (also under an id it had before a retitle) or a
// command-line session found on disk.
bool relay_session_stored(std::string_view session_id);

relay::RelaySessionInfo relay_session_from_meta(const vantorel_core::SessionMeta& meta);
relay::RelayMessage relay_message_from_chat(std::size_t position, const vantorel_core::ChatMessage& message);

}  // namespace vantorel
