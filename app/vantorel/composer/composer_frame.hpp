#pragma once
// The composer of a main window: the input area under the panes that always serves the active pane. It is
// rebuilt from the root view's state in every frame and keeps nothing of its own.
//
// Its blocks, top-down, each present only under its condition: the built-in agent's approval dock, the
// command-line permission prompt, the question card, the status row of the other busy panes, the resume
// notice, the permission re-run notice, the quick replies, the toolbar row, the command-line update
// notices, the queued message, the suggestions, the file references, the input row, then the popovers
// (built-in slash commands, command-line slash commands, file mentions).

#include <optional>
#include <string>

#include "platform/ui/element.hpp"
#include "platform/ui/entity.hpp"

namespace platform::ui {
class Window;
}
namespace vantorel::shell {
class RootView;
}

namespace vantorel::composer {

// The composer root element of this frame. Building it changes nothing but the text input's layout cache.
platform::ui::Div render_composer(shell::RootView& view, platform::ui::Window& window,
                                  platform::ui::Context<shell::RootView>& cx);

// The status row's text naming the busy panes other than the active one, grouped by agent in the order of
// first appearance ("⟳ Claude responding ×2 · Vantorel responding" and the moving dots); none while no
// other pane is busy.
std::optional<std::string> composer_status_text(const shell::RootView& view);

// The notice of a request that waits for the user's answer outside the active pane (another pane, a turn
// that went on without its pane, another window), naming its session or pane; none while none waits.
std::optional<std::string> waiting_elsewhere_text(const shell::RootView& view);

}  // namespace vantorel::composer
