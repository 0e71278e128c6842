#include "shell/root_view.hpp"

namespace vantorel::shell {

std::optional<std::pair<std::string, std::string>> custom_bindings_next(std::size_t& cursor,
                                                                        const std::vector<std::uint8_t>& action_ids,
                                                                        const RootView& view) {
    while (cursor < action_ids.size()) {
        const std::uint8_t id = action_ids[cursor++];
        if (id >= vantorel_core::ShortcutAction::kCount) continue;
        const auto action = static_cast<vantorel_core::ShortcutAction::Value>(id);
        auto found = view.key_bindings.find(action);
        if (found == view.key_bindings.end()) continue;
        return std::pair{std::string(vantorel_core::ShortcutAction(action).name()), found->second.to_text()};
    }
    return std::nullopt;
}

}  // namespace vantorel::shell
