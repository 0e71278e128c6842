#include "shell/root_view.hpp"

namespace vantorel::shell {

void RootView::save_state() {}
void RootView::save_ui_settings() {}
void persist_window_layout(const RootView&) {}

std::optional<std::pair<std::string, std::string>> custom_bindings_next(std::size_t& cursor,
                                                                        const std::vector<std::uint8_t>& action_ids,
                                                                        const RootView&) {
    cursor = action_ids.size();
    return std::nullopt;
}

}  // namespace vantorel::shell
