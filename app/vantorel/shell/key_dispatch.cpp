// The window's key dispatcher. A key press goes through the stages below in their order; the first stage
// that takes the key ends the dispatch. A stage that acted on the key keeps its text from being typed into
// the focused field; a stage that only ends the dispatch (a letter in the palette, the editor, the composer)
// leaves the text to the text input.

#include "shell/key_dispatch.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "base/utf8.hpp"
#include "conversation/timeline_copy.hpp"
#include "engine/prompt_submit.hpp"
#include "engine/slash_commands.hpp"
#include "platform/ui/app.hpp"
#include "platform/ui/events.hpp"
#include "shell/rename_field.hpp"
#include "shell/root_view.hpp"
#include "shell/selection_copies.hpp"
#include "shell/terminal_keys.hpp"
#include "shell/window_opening.hpp"
#include "vantorel_core/text/text.hpp"

namespace vantorel::shell {

namespace {

using platform::ui::Context;
using platform::ui::KeyDownEvent;
using platform::ui::Window;
using vantorel_core::SelectionMode;
using vantorel_core::ShortcutAction;

// What a stage did with the key.
enum class Outcome : std::uint8_t {
    Pass,     // not this stage's: the next stage tries it
    Ended,    // the dispatch ends here; the key's text still reaches the focused field
    Handled,  // the stage acted on the key: the dispatch ends and the key types nothing
};

// The key press as the stages read it.
struct Key {
    const std::string& name;
    const std::string& text;
    bool ctrl;
    bool alt;
    bool shift;

    bool is(std::string_view other) const { return name == other; }
    SelectionMode selection() const { return shift ? SelectionMode::Extend : SelectionMode::Collapse; }
};

// --- Operations of other areas of the window --------------------------------------------------------------

void send_now(RootView& view) {
    // view.send_now();
    (void)view;
}
void cycle_permission_mode(RootView& view, Context<RootView>& cx) {
    // view.cycle_permission_mode(cx);
    (void)view, (void)cx;
}
void cycle_cli_permission_mode(RootView& view, Context<RootView>& cx) {
    // view.cycle_cli_permission_mode(cx);
    (void)view, (void)cx;
}
void switch_pane(RootView& view, std::size_t pane) {
    // view.switch_pane(pane);
    (void)view, (void)pane;
}
void save_editor_file(RootView& view, Context<RootView>& cx) {
    // view.save_editor_file(cx);
    (void)view, (void)cx;
}
void paste_into_editor(RootView& view, Context<RootView>& cx) {
    // view.paste_into_editor(cx);
    (void)view, (void)cx;
}
void cut_editor_selection(RootView& view, Context<RootView>& cx) {
    // view.cut_editor_selection(cx);
    (void)view, (void)cx;
}
void paste_into_input(RootView& view, Context<RootView>& cx) {
    // view.paste_into_input(cx);
    (void)view, (void)cx;
}
void cut_input_selection(RootView& view, Context<RootView>& cx) {
    // view.cut_input_selection(cx);
    (void)view, (void)cx;
}
void run_palette_item(RootView& view, Context<RootView>& cx) {
    // view.run_palette_item(cx);
    (void)view, (void)cx;
}
void move_file_picker_selection(RootView& view, std::int64_t step) {
    // view.move_file_picker_selection(step);
    (void)view, (void)step;
}
void open_picked_file(RootView& view, Context<RootView>& cx) {
    // view.open_picked_file(cx);
    (void)view, (void)cx;
}
void accept_slash_candidate(RootView& view) {
    // view.accept_slash_candidate();
    (void)view;
}
bool has_slash_candidates(const RootView& view) {
    // return view.has_slash_candidates();
    (void)view;
    return false;
}
void move_slash_candidate(RootView& view, std::int32_t step) {
    // view.move_slash_candidate(step);
    (void)view, (void)step;
}
void step_terminal_search(RootView& view, std::int32_t step) {
    // view.step_terminal_search(step);
    (void)view, (void)step;
}
void search_terminal(RootView& view) {
    // view.search_terminal(); view.show_terminal_match();
    (void)view;
}
bool copy_terminal_selection(RootView& view, Window& window) {
    // return view.copy_terminal_selection(window);
    (void)view, (void)window;
    return false;
}
void paste_into_terminal(RootView& view, Window& window) {
    // handlers::paste_into_terminal(view, window.app().services());
    (void)view, (void)window;
}
void add_workspace_item(RootView& view) { view.add_workspace_item(); }

// --- Shared pieces -------------------------------------------------------------------------------------

bool runs_builtin_agent(const RootView& view) {
    return view.active_pane >= view.pane_agent.size() || view.pane_agent[view.active_pane] == PaneAgent::Builtin;
}

void close_editor_file(RootView& view) {
    view.open_file.reset();
    view.input_focused = true;
    view.editor_focused = false;
}

// The composer's Enter: a planner item in the workspace, a line break with Shift, else the prompt is sent.
void composer_enter(RootView& view, const Key& key) {
    if (!view.show_workbench)
        add_workspace_item(view);
    else if (key.shift)
        view.input_insert("\n");
    else
        engine::submit_prompt(view);
}

// --- Stage 1: recording a shortcut -----------------------------------------------------------------------

constexpr std::array<std::string_view, 16> kModifierKeyNames = {
    "fn",  "cmd",    "alt",     "opt",     "win",     "ctrl",     "meta",     "shift",
    "super", "option", "command", "control", "windows", "function", "capslock", "platform",
};

Outcome record_shortcut(RootView& view, const Key& key) {
    if (view.recording_shortcut >= ShortcutAction::kCount) return Outcome::Pass;
    if (key.name.empty()) return Outcome::Handled;
    if (key.is("escape")) {
        view.recording_shortcut = kNotRecording;
        return Outcome::Handled;
    }
    if (std::find(kModifierKeyNames.begin(), kModifierKeyNames.end(), key.name) != kModifierKeyNames.end())
        return Outcome::Handled;
    // A binding needs Ctrl or Alt: a bare key would take a letter from every text field.
    if (!key.ctrl && !key.alt) return Outcome::Handled;
    const ShortcutAction action(static_cast<ShortcutAction::Value>(view.recording_shortcut));
    const vantorel_core::KeyBinding binding{vantorel_core::to_lower(key.name), key.ctrl, key.alt, key.shift};
    if (binding == action.default_binding())
        view.key_bindings.erase(action);
    else
        view.key_bindings[action] = binding;
    view.save_ui_settings();
    view.recording_shortcut = kNotRecording;
    return Outcome::Handled;
}

// --- Stage 2: the inline name field ----------------------------------------------------------------------

Outcome edit_rename_field(RootView& view, const Key& key, Context<RootView>& cx) {
    if (!view.rename) return Outcome::Pass;
    if (key.is("escape")) {
        view.rename.reset();
    } else if (key.is("backspace")) {
        std::string& name = view.rename->name;
        if (!name.empty()) name.erase(vantorel_core::prev_char_boundary(name, name.size()));
    } else if (key.is("enter")) {
        const RenameField field = std::move(*view.rename);
        view.rename.reset();
        commit_rename_field(view, field, cx);
    } else if (!key.ctrl && !key.alt && !key.text.empty() && is_allowed_in_file_name(key.text)) {
        view.rename->name += key.text;
    }
    return Outcome::Handled;
}

// --- Stage 3: the user's bindings ------------------------------------------------------------------------

Outcome run_user_binding(RootView& view, const Key& key) {
    const vantorel_core::KeyPress press{key.ctrl, key.alt, key.shift, false, key.name};
    for (const ShortcutAction action : ShortcutAction::all()) {
        const std::optional<vantorel_core::KeyBinding> binding = view.has_custom_binding(action);
        if (binding && binding->matches(press) && view.run_shortcut(action)) return Outcome::Handled;
    }
    return Outcome::Pass;
}

// --- Stage 4: the fixed window keys -----------------------------------------------------------------------

Outcome run_window_key(RootView& view, const Key& key, Window& window, Context<RootView>& cx) {
    // The rows marked as an action's default give way to the user's own binding for that action.
    auto default_of = [&view](ShortcutAction action) { return !view.has_custom_binding(action); };
    if (key.ctrl) {
        if (key.is("q") && !key.shift) {
            view.quit_saving(window.app());
            return Outcome::Handled;
        }
        if (key.is("n") && key.shift) {
            platform::ui::App& app = window.app();
            app.defer([&app] { open_main_window(app); });
            return Outcome::Handled;
        }
        if (key.is("w") && !key.shift) {
            if (view.open_file)
                close_editor_file(view);
            else
                view.close_window(window, cx);
            return Outcome::Handled;
        }
        if (key.is("p") && key.shift && default_of(ShortcutAction::Palette)) {
            toggle_palette(view);
            return Outcome::Handled;
        }
        if (key.is("f") && !key.shift && default_of(ShortcutAction::Search) && !editor_is_active(view) &&
            view.run_shortcut(ShortcutAction::Search))
            return Outcome::Handled;
        if (key.is("p") && !key.shift && default_of(ShortcutAction::FilePicker)) {
            view.run_shortcut(ShortcutAction::FilePicker);
            return Outcome::Handled;
        }
        if (key.is("enter") && view.input_focused) {
            send_now(view);
            return Outcome::Handled;
        }
        if (key.is(",") && default_of(ShortcutAction::Settings)) {
            view.settings_open = true;
            return Outcome::Handled;
        }
        if (key.is("1") && default_of(ShortcutAction::Workspace)) {
            view.show_workbench = false;
            view.save_ui_settings();
            return Outcome::Handled;
        }
        if (key.is("2") && default_of(ShortcutAction::Workbench)) {
            view.show_workbench = true;
            view.save_ui_settings();
            return Outcome::Handled;
        }
        if (key.is("grave") || key.is("`")) {
            view.terminal_open = !view.terminal_open;
            if (view.terminal_open) view.start_shell_terminal();
            return Outcome::Handled;
        }
    }
    if (key.is("escape") && view.open_file) {
        close_editor_file(view);
        return Outcome::Handled;
    }
    return Outcome::Pass;
}

// --- Stage 5: the editor ---------------------------------------------------------------------------------

Outcome edit_in_editor(RootView& view, const Key& key, Window& window, Context<RootView>& cx) {
    if (!editor_is_active(view)) return Outcome::Pass;
    vantorel_core::EditBuffer& buffer = view.open_file->buffer;
    const SelectionMode mode = key.selection();
    if (key.ctrl) {
        if (key.is("a")) {
            buffer.marked_range.reset();
            buffer.selection_start = 0;
            buffer.selection_end = buffer.text.size();
            buffer.cursor_at_start = false;
        } else if (key.is("c")) {
            copy_editor_selection(view.open_file, window);
        } else if (key.is("s")) {
            save_editor_file(view, cx);
        } else if (key.is("v")) {
            paste_into_editor(view, cx);
        } else if (key.is("x")) {
            cut_editor_selection(view, cx);
        } else if (key.is("z")) {
            if (key.shift)
                buffer.redo();
            else
                buffer.undo();
        } else if (key.is("up")) {
            buffer.set_cursor(0, mode);
        } else if (key.is("down")) {
            buffer.set_cursor(buffer.text.size(), mode);
        } else if (key.is("left")) {
            buffer.move_to_line_start(mode);
        } else if (key.is("right")) {
            buffer.move_to_line_end(mode);
        } else if (key.is("backspace")) {
            buffer.delete_to_line_start();
        } else if (key.is("tab")) {
            buffer.insert("    ");
        } else if (key.is("enter")) {
            buffer.insert("\n");
        } else {
            return Outcome::Ended;
        }
        return Outcome::Handled;
    }
    if (key.is("up")) {
        buffer.move_up(mode);
    } else if (key.is("down")) {
        buffer.move_down(mode);
    } else if (key.is("left")) {
        if (key.alt)
            buffer.move_word_left(mode);
        else
            buffer.move_left(mode);
    } else if (key.is("right")) {
        if (key.alt)
            buffer.move_word_right(mode);
        else
            buffer.move_right(mode);
    } else if (key.is("home")) {
        buffer.move_to_line_start(mode);
    } else if (key.is("end")) {
        buffer.move_to_line_end(mode);
    } else if (key.is("delete")) {
        buffer.delete_forward();
    } else if (key.is("backspace")) {
        if (key.alt)
            buffer.delete_word_backward();
        else
            buffer.delete_backward();
    } else if (key.is("tab")) {
        buffer.insert("    ");
    } else if (key.is("enter")) {
        buffer.insert("\n");
    } else {
        return Outcome::Ended;
    }
    return Outcome::Handled;
}

// --- Stage 6: modes and navigation -----------------------------------------------------------------------

// The next or previous shown planner tab after the current one, wrapping around.
void step_workspace_tab(RootView& view, int step) {
    const auto& tabs = view.workspace_tabs;
    if (tabs.empty()) return;
    const auto found = std::find(tabs.begin(), tabs.end(), view.workspace_tab);
    const std::size_t at = found == tabs.end() ? 0 : static_cast<std::size_t>(found - tabs.begin());
    const std::size_t n = tabs.size();
    view.workspace_tab = tabs[step > 0 ? (at + 1) % n : (at + n - 1) % n];
}

std::optional<vantorel_core::PaneDirection> arrow_direction(const Key& key) {
    if (key.is("up")) return vantorel_core::PaneDirection::Up;
    if (key.is("down")) return vantorel_core::PaneDirection::Down;
    if (key.is("left")) return vantorel_core::PaneDirection::Left;
    if (key.is("right")) return vantorel_core::PaneDirection::Right;
    return std::nullopt;
}

Outcome run_navigation_key(RootView& view, const Key& key, Context<RootView>& cx) {
    if (key.is("tab") && key.shift && !key.ctrl) {
        if (runs_builtin_agent(view))
            cycle_permission_mode(view, cx);
        else
            cycle_cli_permission_mode(view, cx);
        return Outcome::Handled;
    }
    if (key.is("tab") && !key.ctrl && !key.shift && !key.alt) {
        if (vantorel_core::trim(view.input).empty() && !view.suggestions.empty()) {
            view.set_input(view.suggestions.front());
            view.input_focused = true;
            view.editor_focused = false;
            return Outcome::Handled;
        }
        return Outcome::Pass;
    }
    if (key.is("b") && key.ctrl && !key.shift) {
        const ShortcutAction action = key.alt ? ShortcutAction::RightPanel : ShortcutAction::LeftPanel;
        if (!view.has_custom_binding(action)) {
            view.run_shortcut(action);
            return Outcome::Handled;
        }
        return Outcome::Pass;
    }
    if (key.ctrl && key.alt && !key.shift) {
        if (!view.show_workbench && (key.is("right") || key.is("left"))) {
            step_workspace_tab(view, key.is("right") ? 1 : -1);
            return Outcome::Handled;
        }
        const std::optional<vantorel_core::PaneDirection> direction = arrow_direction(key);
        if (direction && view.split_layout.pane_count() > 1) {
            if (std::optional<std::size_t> next = view.split_layout.neighbor(view.active_pane, *direction))
                switch_pane(view, *next);
            return Outcome::Handled;
        }
    }
    return Outcome::Pass;
}

// --- Stages 7 to 9: the palette, the search bar and the file picker ----------------------------------------

Outcome edit_palette(RootView& view, const Key& key, Context<RootView>& cx) {
    if (!view.palette_open) return Outcome::Pass;
    if (key.is("up"))
        view.move_palette_selection(-1);
    else if (key.is("down"))
        view.move_palette_selection(1);
    else if (key.is("enter"))
        run_palette_item(view, cx);
    else if (key.is("escape")) {
        view.palette_open = false;
        view.palette_marked_range.reset();
    } else if (key.is("backspace"))
        view.palette_backspace();
    else
        return Outcome::Ended;
    return Outcome::Handled;
}

Outcome edit_search_bar(RootView& view, const Key& key) {
    if (!view.search_open) return Outcome::Pass;
    std::int32_t step = 0;
    if (key.is("up"))
        step = -1;
    else if (key.is("down"))
        step = 1;
    else if (key.is("enter"))
        step = key.shift ? -1 : 1;
    if (step != 0) {
        if (view.search_in_terminal) {
            step_terminal_search(view, step);
        } else {
            view.move_search_selection(step);
            view.show_search_hit();
        }
        return Outcome::Handled;
    }
    if (key.is("escape")) {
        view.search_open = false;
        view.search_marked_range.reset();
        return Outcome::Handled;
    }
    if (key.is("backspace")) {
        view.search_backspace();
        if (view.search_in_terminal)
            search_terminal(view);
        else
            view.show_search_hit();
        return Outcome::Handled;
    }
    return Outcome::Ended;
}

Outcome edit_file_picker(RootView& view, const Key& key, Context<RootView>& cx) {
    if (!view.file_picker_open) return Outcome::Pass;
    if (key.is("up"))
        move_file_picker_selection(view, -1);
    else if (key.is("down"))
        move_file_picker_selection(view, 1);
    else if (key.is("enter"))
        open_picked_file(view, cx);
    else if (key.is("escape")) {
        view.file_picker_open = false;
        view.file_picker_marked_range.reset();
    } else if (key.is("backspace"))
        view.file_picker_backspace();
    else
        return Outcome::Ended;
    return Outcome::Handled;
}

// --- Stage 10: dialogs, the terminal, the composer's popovers and the composer -----------------------------

Outcome close_dialog(RootView& view, const Key& key, Context<RootView>& cx) {
    if (!key.is("escape")) return Outcome::Pass;
    if (view.pair_dialog_open)
        view.pair_dialog_open = false;
    else if (view.help_open)
        view.help_open = false;
    else if (view.onboarding_open && view.signed_in)
        view.dismiss_onboarding(cx);
    else if (view.settings_open)
        view.settings_open = false;
    else
        return Outcome::Pass;
    return Outcome::Handled;
}

Outcome copy_selection(RootView& view, const Key& key, Window& window) {
    if (!key.ctrl || !key.is("c")) return Outcome::Pass;
    if (copy_terminal_selection(view, window) || conversation::copy_timeline_selection(view, window))
        return Outcome::Handled;
    return Outcome::Pass;
}

Outcome pass_to_terminal(RootView& view, KeyDownEvent& event, const Key& key, Window& window) {
    if (view.input_focused || editor_is_active(view) || !view.terminal) return Outcome::Pass;
    if (key.ctrl && key.is("v")) {
        paste_into_terminal(view, window);
    } else if (std::optional<std::string> bytes = key_to_terminal_bytes(event)) {
        view.terminal->scroll_to_bottom();
        view.terminal->write_input(*bytes);
    }
    return Outcome::Handled;
}

constexpr std::size_t kMentionMatchLimit = 8;

Outcome complete_mention(RootView& view, const Key& key) {
    const std::optional<std::string> query = view.mention_query();
    if (!query || !(key.is("tab") || key.is("enter"))) return Outcome::Pass;
    const auto matches = file_tree::fuzzy_search_files(view.file_tree, *query, kMentionMatchLimit);
    if (matches.empty()) return Outcome::Pass;
    view.insert_file_mention(matches.front()->path);
    return Outcome::Handled;
}

Outcome run_slash_popovers(RootView& view, const Key& key) {
    const bool accept = key.is("tab") || key.is("enter");
    const std::int32_t step = key.is("up") ? -1 : key.is("down") ? 1 : 0;
    if (!accept && step == 0) return Outcome::Pass;
    if (has_slash_candidates(view)) {
        if (accept)
            accept_slash_candidate(view);
        else
            move_slash_candidate(view, step);
        return Outcome::Handled;
    }
    if (view.slash_popup_open() && runs_builtin_agent(view)) {
        if (accept)
            engine::run_slash_command(view);
        else
            view.move_slash_selection(step);
        return Outcome::Handled;
    }
    return Outcome::Pass;
}

Outcome edit_composer(RootView& view, const Key& key, Window& window, Context<RootView>& cx) {
    if (!view.input_focused) {
        if (key.is("backspace"))
            view.input_delete_backward();
        else if (key.is("enter"))
            composer_enter(view, key);
        else
            return Outcome::Ended;
        return Outcome::Handled;
    }
    const SelectionMode mode = key.selection();
    if (key.ctrl) {
        if (key.is("a")) {
            view.input_marked_range.reset();
            view.input_selection_start = 0;
            view.input_selection_end = view.input.size();
            view.input_cursor_at_start = false;
        } else if (key.is("c")) {
            if (!conversation::copy_timeline_selection(view, window)) copy_input_selection(view, window);
        } else if (key.is("v")) {
            paste_into_input(view, cx);
        } else if (key.is("x")) {
            cut_input_selection(view, cx);
        } else if (key.is("z")) {
            if (key.shift)
                view.input_redo();
            else
                view.input_undo();
        } else if (key.is("up")) {
            view.input_set_cursor(0, mode);
        } else if (key.is("down")) {
            view.input_set_cursor(view.input.size(), mode);
        } else if (key.is("left")) {
            view.input_move_to_line_start(mode);
        } else if (key.is("right")) {
            view.input_move_to_line_end(mode);
        } else if (key.is("backspace")) {
            view.input_delete_to_start();
        } else {
            return Outcome::Ended;
        }
        return Outcome::Handled;
    }
    if (key.is("up")) {
        view.input_move_up(mode);
    } else if (key.is("down")) {
        view.input_move_down(mode);
    } else if (key.is("left")) {
        if (key.alt)
            view.input_move_word_left(mode);
        else
            view.input_move_left(mode);
    } else if (key.is("right")) {
        if (key.alt)
            view.input_move_word_right(mode);
        else
            view.input_move_right(mode);
    } else if (key.is("home")) {
        view.input_move_to_line_start(mode);
    } else if (key.is("end")) {
        view.input_move_to_line_end(mode);
    } else if (key.is("delete")) {
        view.input_delete_forward();
    } else if (key.is("backspace")) {
        if (key.alt)
            view.input_delete_word_backward();
        else
            view.input_delete_backward();
    } else if (key.is("enter")) {
        composer_enter(view, key);
    } else {
        return Outcome::Ended;
    }
    return Outcome::Handled;
}

Outcome dispatch(RootView& view, KeyDownEvent& event, Window& window, Context<RootView>& cx) {
    const auto& mods = event.modifiers();
    const Key key{event.key(), event.keystroke().text, mods.control, mods.alt, mods.shift};
    Outcome outcome = record_shortcut(view, key);
    if (outcome == Outcome::Pass) outcome = edit_rename_field(view, key, cx);
    if (outcome == Outcome::Pass) outcome = run_user_binding(view, key);
    if (outcome == Outcome::Pass) outcome = run_window_key(view, key, window, cx);
    if (outcome == Outcome::Pass) outcome = edit_in_editor(view, key, window, cx);
    if (outcome == Outcome::Pass) outcome = run_navigation_key(view, key, cx);
    if (outcome == Outcome::Pass) outcome = edit_palette(view, key, cx);
    if (outcome == Outcome::Pass) outcome = edit_search_bar(view, key);
    if (outcome == Outcome::Pass) outcome = edit_file_picker(view, key, cx);
    if (outcome == Outcome::Pass) outcome = close_dialog(view, key, cx);
    if (outcome == Outcome::Pass) outcome = copy_selection(view, key, window);
    if (outcome == Outcome::Pass) outcome = pass_to_terminal(view, event, key, window);
    if (outcome == Outcome::Pass) outcome = complete_mention(view, key);
    if (outcome == Outcome::Pass) outcome = run_slash_popovers(view, key);
    if (outcome == Outcome::Pass) outcome = edit_composer(view, key, window, cx);
    return outcome;
}

}  // namespace

void handle_key_down(RootView& view, KeyDownEvent& event, Window& window, Context<RootView>& cx) {
    if (dispatch(view, event, window, cx) == Outcome::Handled) event.suppress_text();
}

}  // namespace vantorel::shell
