#pragma once
// The relay ids of sessions that got a new label while the program runs, old id → new id, for the whole
// process: a phone that listed the sessions before a retitle (in any window) still reaches the session, for
// its history as for a send. Called from the windows' threads and the relay's workers.

#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

// The session with relay id `old_id` is now `new_id`. An id taken back later is its session's own id again.
void note_relay_session_renamed(const std::string& old_id, const std::string& new_id);

// `id` followed by the ids it was renamed to, oldest first, each rename followed at most once (a cycle of
// renames ends).
std::vector<std::string> relay_session_ids_along(std::string_view id);

// Forgets every rename (tests).
void clear_relay_session_renames();

}  // namespace vantorel
