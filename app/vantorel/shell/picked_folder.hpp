#pragma once
// Making a folder the user chose in the folder dialog the project of one pane.

#include <cstddef>
#include <optional>
#include <string>

#include "platform/ui/entity.hpp"

namespace vantorel::shell {

class RootView;

// The dialog's answer for `pane` (none: cancelled). An empty or missing answer, or a window that is gone,
// changes nothing. Otherwise the pane becomes active on the folder: project tree, change list, sidebar
// project with its stored session labels, unused projects pruned; a folder other than the pane's own also
// starts a new session and a fresh command-line agent there. Saves the settings and the conversations.
void apply_picked_folder(const platform::ui::WeakEntity<RootView>& view, std::size_t pane,
                         std::optional<std::string> answer);

}  // namespace vantorel::shell
