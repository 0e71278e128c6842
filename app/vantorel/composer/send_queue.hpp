#pragma once
// The queue row of the composer: the active pane's one queued message, which goes out by itself when the
// pane's turn ends, with its actions (send at once, take back for editing, drop).

#include <optional>

#include "platform/ui/element.hpp"
#include "platform/ui/entity.hpp"

namespace vantorel::shell {
class RootView;
}

namespace vantorel::composer {

// The row while the active pane holds a queued message; none otherwise.
std::optional<platform::ui::Div> render_queue_row(const shell::RootView& view,
                                                  const platform::ui::Context<shell::RootView>& cx);

}  // namespace vantorel::composer
