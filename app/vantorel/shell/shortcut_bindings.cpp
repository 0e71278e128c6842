// The window's eight rebindable shortcuts: which key each uses, what each does, and the user's overrides
// as the settings file lists them.

#include "handlers/side_panel_handlers.hpp"
#include "handlers/sidebar_handlers.hpp"
#include "shell/key_dispatch.hpp"
#include "state/root_view.hpp"

namespace vantorel::shell {

namespace {

using vantorel_core::ShortcutAction;

// Closing the search bar also drops what its query field was composing.
void close_search_bar(RootView& view) {
    view.search_open = false;
    view.search_marked_range.reset();
}

// Search opens the bar on the terminal or the conversation, or closes an open bar; false when neither
// applies (the workspace planner has nothing to search).
bool run_search_shortcut(RootView& view) {
    bool terminal_target = false;
    // With the terminal closed or the composer focused, the search is for the conversation, so it
    // needs the workbench. Otherwise the terminal is the target unless the editor is active, and
    // the workbench is not asked for.
    if (!view.terminal_open || view.input_focused) {
        if (!view.show_workbench) return false;
        if (view.search_open) {
            close_search_bar(view);
            return true;
        }
    } else {
        terminal_target = !editor_is_active(view);
        if (view.search_open) {
            close_search_bar(view);
            return true;
        }
    }
    // Each opening starts afresh: the query, caret and terminal hits of the last search are
    // dropped, so an old hit index cannot point into a new list.
    view.search_in_terminal = terminal_target;
    view.search_open = true;
    view.search_query.clear();
    view.search_marked_range.reset();
    view.search_caret = {};
    view.search_selection = 0;
    view.terminal_search_hits.clear();
    view.terminal_search_index = 0;
    return true;
}

}  // namespace

// The query is reset on closing as well as on opening, so the palette comes up empty each time.
void toggle_palette(RootView& view) {
    view.palette_open = !view.palette_open;
    view.palette_query.clear();
    view.palette_marked_range.reset();
    view.palette_caret = {};
    view.palette_selection = 0;
}

// True means the key was used. Search can answer false, and so does a value outside the eight
// actions, which falls past the switch.
bool RootView::run_shortcut(ShortcutAction action) {
    switch (action) {
        case ShortcutAction::Workspace:
            // Saved at once because the settings file records which of the two shells is active.
            show_workbench = false;
            save_ui_settings();
            return true;
        case ShortcutAction::Workbench:
            show_workbench = true;
            save_ui_settings();
            return true;
        case ShortcutAction::LeftPanel:
            handlers::toggle_left_panel(*this);
            return true;
        case ShortcutAction::RightPanel:
            handlers::toggle_side_panel(*this);
            return true;
        case ShortcutAction::Palette:
            toggle_palette(*this);
            return true;
        case ShortcutAction::Settings:
            // Set and not toggled: pressing the shortcut again leaves the settings open.
            settings_open = true;
            return true;
        case ShortcutAction::FilePicker:
            // The palette and the search bar are closed whichever way the picker is toggled.
            // close_search_bar leaves the terminal hits alone, so they are cleared separately
            // below.
            palette_open = false;
            palette_marked_range.reset();
            close_search_bar(*this);
            file_picker_open = !file_picker_open;
            file_picker_query.clear();
            file_picker_marked_range.reset();
            file_picker_caret = {};
            file_picker_selection = 0;
            terminal_search_hits.clear();
            terminal_search_index = 0;
            return true;
        case ShortcutAction::Search:
            return run_search_shortcut(*this);
    }
    return false;
}

vantorel_core::KeyBinding RootView::shortcut_binding(ShortcutAction action) const {
    if (std::optional<vantorel_core::KeyBinding> custom = has_custom_binding(action)) return *custom;
    return action.default_binding();
}

// Gives the user's binding itself, not a yes or no; none means that shortcut_binding uses the
// default.
std::optional<vantorel_core::KeyBinding> RootView::has_custom_binding(ShortcutAction action) const {
    auto found = key_bindings.find(action);
    if (found == key_bindings.end()) return std::nullopt;
    return found->second;
}

// Gives one override per call and moves the cursor past it, until none is left. With ids 0, 1, 2
// and an override for 1, the first call returns it with the cursor at 2; the second ends at 3 with
// none.
std::optional<std::pair<std::string, std::string>> custom_bindings_next(std::size_t& cursor,
                                                                        const std::vector<std::uint8_t>& action_ids,
                                                                        const RootView& view) {
    while (cursor < action_ids.size()) {
        const std::uint8_t id = action_ids[cursor++];
        // Checked before the cast, so a number that is no action does not become one.
        if (id >= ShortcutAction::kCount) continue;
        const auto action = static_cast<ShortcutAction::Value>(id);
        auto found = view.key_bindings.find(action);
        if (found == view.key_bindings.end()) continue;
        return std::pair{std::string(ShortcutAction(action).name()), found->second.to_text()};
    }
    return std::nullopt;
}

}  // namespace vantorel::shell
