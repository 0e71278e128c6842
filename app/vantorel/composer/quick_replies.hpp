#pragma once
// The quick replies of a command-line pane: the numbered choices its last answer ends with, as chips that
// send the choice's number.

#include <optional>

#include "platform/ui/element.hpp"
#include "platform/ui/entity.hpp"

namespace vantorel::shell {
class RootView;
}

namespace vantorel::composer {

// The chip row of the active pane's choices (`RootView::composer_list_rows`); none when there are none.
// The composer shows it only while the pane is idle and no question card waits.
std::optional<platform::ui::Div> render_quick_replies(const shell::RootView& view,
                                                      const platform::ui::Context<shell::RootView>& cx);

}  // namespace vantorel::composer
