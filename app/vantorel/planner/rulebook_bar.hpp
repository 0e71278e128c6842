#pragma once
// The thin row under the workspace tabs that names the active tab's rulebook file in the project and offers
// to create it when it is missing or to open it when it exists.

#include <filesystem>

#include "platform/ui/element.hpp"
#include "platform/ui/entity.hpp"
#include "vantorel_core/planner/workspace_tab.hpp"

namespace vantorel::shell {
class RootView;
}

namespace vantorel::planner {

// Looks for the file on every call: a rulebook made or removed outside the program shows at the next frame.
platform::ui::Div rulebook_bar(const shell::RootView& view, vantorel_core::WorkspaceTab tab,
                               const std::filesystem::path& folder, platform::ui::Context<shell::RootView>& cx);

}  // namespace vantorel::planner
