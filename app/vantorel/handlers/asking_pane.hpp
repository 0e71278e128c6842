#pragma once
// Which pane's turn the window's waiting approval request comes from.

#include <cstddef>
#include <optional>

namespace vantorel::shell {
class RootView;
}

namespace vantorel::handlers {

// The pane whose turn asked for the request waiting in the window's gate; none when nothing waits or the
// asking turn belongs to no pane of this window.
std::optional<std::size_t> asking_pane(const shell::RootView& view);
// The turn of the window's detached turns (by index) whose request waits in the gate: a turn that went on for
// its session after its pane moved on; none when nothing waits or a pane's turn asks.
std::optional<std::size_t> asking_detached_turn(const shell::RootView& view);

}  // namespace vantorel::handlers
