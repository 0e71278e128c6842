#pragma once
// The access token of a send or a compaction from the window. A token that serves is taken at once; one that
// is due is refreshed on a worker while the window goes on, the draft waiting in the composer. The update
// step takes the refresh's outcome: a token sends the draft, a service that did not answer says so and the
// window stays signed in, and only a refusal shows the sign-in screen.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "state/root_view.hpp"

namespace vantorel::engine {

// The token for `use` on `pane` (`text`: the draft being sent): the empty text without an account service;
// none when the window cannot send now (no stored account: the window is signed out; or a refresh was
// started or is still running).
std::optional<std::string> window_access_token(shell::RootView& view, shell::RootView::TokenRefresh::Use use,
                                               std::size_t pane, std::string_view text);

// Takes a refresh that has ended; true when the window changed.
bool take_token_refresh(shell::RootView& view);

}  // namespace vantorel::engine
