// The window's key dispatcher. A key press goes through the stages below in their order; the first stage
// that takes the key ends the dispatch. A stage that acted on the key keeps its text from being typed into
// the focused field; a stage that only ends the dispatch (a letter in the palette, the editor, the composer)
// leaves the text to the text input.

#include "shell/key_dispatch.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "base/utf8.hpp"
#include "engine/prompt_submit.hpp"
#include "engine/slash_commands.hpp"
#include "handlers/editor_close.hpp"
#include "handlers/frame_handlers.hpp"
#include "handlers/terminal_panel.hpp"
#include "handlers/terminal_text.hpp"
#include "platform/ui/app.hpp"
#include "platform/ui/events.hpp"
#include "platform/ui/services.hpp"
#include "shell/open_windows.hpp"
#include "shell/rename_field.hpp"
#include "shell/selection_copies.hpp"
#include "shell/terminal_keys.hpp"
#include "shell/window_opening.hpp"
#include "state/root_view.hpp"
#include "timeline/timeline_copy.hpp"
#include "vantorel_core/text/text.hpp"
#include "widgets/update_button.hpp"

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

// --- Shared pieces -------------------------------------------------------------------------------------

bool runs_builtin_agent(const RootView& view) {
    return view.active_pane >= view.pane_agent.size() || view.pane_agent[view.active_pane] == PaneAgent::Builtin;
}

// The composer's Enter: a planner item in the workspace, a line break with Shift, else the prompt is sent.
void composer_enter(RootView& view, const Key& key) {
    if (!view.show_workbench)
        view.add_workspace_item();
    else if (key.shift)
        view.input_insert("\n");
    else
        engine::submit_prompt(view);
}

// The editing keys the editor and the composer share, with Shift extending the selection in every cursor
// movement. `Field` supplies the operations on its own text and `other_key` for the keys it alone knows; a
// key neither knows ends the dispatch, its text left to the text input.
template <class Field>
Outcome edit_text_field(Field& field, const Key& key) {
    const SelectionMode mode = key.selection();
    if (key.ctrl) {
        if (key.is("a"))
            field.select_all();
        else if (key.is("c"))
            field.copy();
        else if (key.is("v"))
            field.paste();
        else if (key.is("x"))
            field.cut();
        else if (key.is("z") && key.shift)
            field.redo();
        else if (key.is("z"))
            field.undo();
        else if (key.is("up"))
            field.set_cursor(0, mode);
        else if (key.is("down"))
            field.set_cursor(field.size(), mode);
        else if (key.is("left"))
            field.move_to_line_start(mode);
        else if (key.is("right"))
            field.move_to_line_end(mode);
        else if (key.is("backspace"))
            field.delete_to_start();
        else
            return field.other_key(key);
        return Outcome::Handled;
    }
    if (key.is("up"))
        field.move_up(mode);
    else if (key.is("down"))
        field.move_down(mode);
    else if (key.is("left") && key.alt)
        field.move_word_left(mode);
    else if (key.is("left"))
        field.move_left(mode);
    else if (key.is("right") && key.alt)
        field.move_word_right(mode);
    else if (key.is("right"))
        field.move_right(mode);
    else if (key.is("home"))
        field.move_to_line_start(mode);
    else if (key.is("end"))
        field.move_to_line_end(mode);
    else if (key.is("delete"))
        field.delete_forward();
    else if (key.is("backspace") && key.alt)
        field.delete_word_backward();
    else if (key.is("backspace"))
        field.delete_backward();
    else
        return field.other_key(key);
    return Outcome::Handled;
}

// The open file's buffer as the shared table edits it. Ctrl+Backspace deletes to the start of the line; Tab
// and Enter insert, and Ctrl+S saves.
struct EditorField {
    RootView& view;
    vantorel_core::EditBuffer& buffer;
    Window& window;
    Context<RootView>& cx;

    std::size_t size() const { return buffer.text.size(); }
    void select_all() {
        buffer.marked_range.reset();
        buffer.selection_start = 0;
        buffer.selection_end = buffer.text.size();
        buffer.cursor_at_start = false;
    }
    void copy() { copy_editor_selection(view, window); }
    void paste() { view.paste_into_editor(cx); }
    void cut() { view.cut_editor_selection(cx); }
    void undo() { buffer.undo(); }
    void redo() { buffer.redo(); }
    void set_cursor(std::size_t offset, SelectionMode mode) { buffer.set_cursor(offset, mode); }
    void move_up(SelectionMode mode) { buffer.move_up(mode); }
    void move_down(SelectionMode mode) { buffer.move_down(mode); }
    void move_left(SelectionMode mode) { buffer.move_left(mode); }
    void move_right(SelectionMode mode) { buffer.move_right(mode); }
    void move_word_left(SelectionMode mode) { buffer.move_word_left(mode); }
    void move_word_right(SelectionMode mode) { buffer.move_word_right(mode); }
    void move_to_line_start(SelectionMode mode) { buffer.move_to_line_start(mode); }
    void move_to_line_end(SelectionMode mode) { buffer.move_to_line_end(mode); }
    void delete_forward() { buffer.delete_forward(); }
    void delete_backward() { buffer.delete_backward(); }
    void delete_word_backward() { buffer.delete_word_backward(); }
    void delete_to_start() { buffer.delete_to_line_start(); }
    Outcome other_key(const Key& key) {
        if (key.ctrl && key.is("s"))
            view.save_editor_file(cx);
        else if (key.is("tab"))
            buffer.insert("    ");
        else if (key.is("enter"))
            buffer.insert("\n");
        else if (key.is("pageup") || key.is("pagedown"))
            move_by_page(key.is("pageup"), key.selection());
        else
            return Outcome::Ended;
        return Outcome::Handled;
    }
    // A page is the lines the editor's view showed in its last frame, less one kept for context.
    void move_by_page(bool up, SelectionMode mode) {
        const std::size_t shown = view.editor_list_state.rendered_item_count();
        const std::size_t lines = shown > 2 ? shown - 1 : 1;
        for (std::size_t i = 0; i < lines; ++i) {
            const std::size_t before = buffer.cursor();
            up ? buffer.move_up(mode) : buffer.move_down(mode);
            if (buffer.cursor() == before) break;
        }
    }
};

// The composer as the shared table edits it. Ctrl+C copies a timeline selection before the composer's own,
// Ctrl+Backspace deletes to the start of the text, and Enter is the composer's Enter action (Ctrl+Enter never
// gets here: the window keys send it).
struct ComposerField {
    RootView& view;
    Window& window;
    Context<RootView>& cx;

    std::size_t size() const { return view.input.size(); }
    void select_all() {
        view.input_marked_range.reset();
        view.input_selection_start = 0;
        view.input_selection_end = view.input.size();
        view.input_cursor_at_start = false;
    }
    void copy() {
        if (!conversation::copy_timeline_selection(view, window)) copy_input_selection(view, window);
    }
    void paste() { view.paste_into_input(cx); }
    void cut() { view.cut_input_selection(cx); }
    void undo() { view.input_undo(); }
    void redo() { view.input_redo(); }
    void set_cursor(std::size_t offset, SelectionMode mode) { view.input_set_cursor(offset, mode); }
    void move_up(SelectionMode mode) { view.input_move_up(mode); }
    void move_down(SelectionMode mode) { view.input_move_down(mode); }
    void move_left(SelectionMode mode) { view.input_move_left(mode); }
    void move_right(SelectionMode mode) { view.input_move_right(mode); }
    void move_word_left(SelectionMode mode) { view.input_move_word_left(mode); }
    void move_word_right(SelectionMode mode) { view.input_move_word_right(mode); }
    void move_to_line_start(SelectionMode mode) { view.input_move_to_line_start(mode); }
    void move_to_line_end(SelectionMode mode) { view.input_move_to_line_end(mode); }
    void delete_forward() { view.input_delete_forward(); }
    void delete_backward() { view.input_delete_backward(); }
    void delete_word_backward() { view.input_delete_word_backward(); }
    void delete_to_start() { view.input_delete_to_start(); }
    Outcome other_key(const Key& key) {
        if (key.ctrl || !key.is("enter")) return Outcome::Ended;
        composer_enter(view, key);
        return Outcome::Handled;
    }
};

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

// --- Escape: the topmost open layer closes first ---------------------------------------------------------

// Escape and Ctrl+W close one thing, the topmost open layer: the palette (which takes the keys even over
// the file picker), then the file picker, the pairing dialog, help, onboarding and the settings panel, the
// menus and the search bar; the dialogs that close only by their own buttons keep the key from all beneath.
// Only when none of them is open do they close the open file, and only where the editor is shown (the
// workbench): the file keeps unsaved edits unless the key comes again within a few seconds. False when
// nothing was open.
bool close_topmost_layer(RootView& view, Context<RootView>& cx) {
    if (view.palette_open) {
        view.palette_open = false;
        view.palette_marked_range.reset();
    } else if (view.file_picker_open) {
        view.file_picker_open = false;
        view.file_picker_marked_range.reset();
    } else if (view.pair_dialog_open) {
        handlers::close_pairing_dialog(view);
    } else if (view.help_open) {
        handlers::close_help(view);
    } else if (view.onboarding_open && view.signed_in) {
        view.dismiss_onboarding(cx);
    } else if (frame::update_dialog_shown(view)) {
        // As the dialog's cancel: a running download ends, the offer moves into the bar.
        handlers::defer_update(view);
    } else if (view.views_dialog_open || view.cli_login_needed < kNoLoginNeeded ||
               view.cli_install_prompt < kNoCliAgent) {
        // These dialogs close only by their own buttons; Escape still reaches nothing beneath them.
    } else if (view.settings_open) {
        view.settings_open = false;
    } else if (view.file_menu_path) {
        view.file_menu_path.reset();
    } else if (view.project_menu) {
        view.project_menu.reset();
    } else if (view.search_open) {
        view.search_open = false;
        view.search_marked_range.reset();
    } else if (view.open_file && view.show_workbench) {
        handlers::request_close_editor_file(view);
    } else {
        return false;
    }
    return true;
}

Outcome close_on_escape(RootView& view, const Key& key, Context<RootView>& cx) {
    return key.is("escape") && close_topmost_layer(view, cx) ? Outcome::Handled : Outcome::Pass;
}

// --- Stage 4: the fixed window keys -----------------------------------------------------------------------

Outcome run_window_key(RootView& view, const Key& key, Window& window, Context<RootView>& cx) {
    // The rows marked as an action's default give way to the user's own binding for that action.
    auto default_of = [&view](ShortcutAction action) { return !view.has_custom_binding(action); };
    if (key.ctrl) {
        if (key.is("q") && !key.shift) {
            quit_every_window(view, cx, QuitFrom::Window);
            return Outcome::Handled;
        }
        // Ctrl+S saves the unsaved document, this window's or the one a prompt named, whatever has the keys.
        if (key.is("s") && !key.shift && !key.alt && save_named_document(view, cx)) return Outcome::Handled;
        if (key.is("n") && key.shift) {
            platform::ui::App& app = window.app();
            app.defer([&app] { open_main_window(app); });
            return Outcome::Handled;
        }
        if (key.is("w") && !key.shift) {
            if (!close_topmost_layer(view, cx)) view.close_window(window, cx);
            return Outcome::Handled;
        }
        // Each of these rows does what its action does when a binding fires it.
        if (key.is("p") && key.shift && default_of(ShortcutAction::Palette)) {
            view.run_shortcut(ShortcutAction::Palette);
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
            view.send_now();
            return Outcome::Handled;
        }
        for (const auto& [name, action] : {std::pair{",", ShortcutAction::Settings},
                                           std::pair{"1", ShortcutAction::Workspace},
                                           std::pair{"2", ShortcutAction::Workbench}}) {
            if (key.is(name) && default_of(action)) {
                view.run_shortcut(action);
                return Outcome::Handled;
            }
        }
        if (key.is("grave") || key.is("`")) {
            handlers::toggle_terminal_panel(view);
            return Outcome::Handled;
        }
    }
    return Outcome::Pass;
}

// Whether a layer that takes every key is open: the palette, the file picker or a modal dialog. The mode
// and navigation keys then do nothing.
bool keys_held_by_layer(const RootView& view) {
    return view.palette_open || view.file_picker_open || view.settings_open || view.help_open ||
           (view.onboarding_open && view.signed_in) || view.pair_dialog_open || view.views_dialog_open ||
           view.cli_login_needed < kNoLoginNeeded || view.cli_install_prompt < kNoCliAgent || !view.signed_in;
}

// --- Stage 5: the editor ---------------------------------------------------------------------------------

Outcome edit_in_editor(RootView& view, const Key& key, Window& window, Context<RootView>& cx) {
    if (!editor_is_active(view)) return Outcome::Pass;
    EditorField field{view, view.open_file->buffer, window, cx};
    return edit_text_field(field, key);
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
    if (key.is("b") && key.ctrl && !key.shift) {
        const ShortcutAction action = key.alt ? ShortcutAction::RightPanel : ShortcutAction::LeftPanel;
        if (!view.has_custom_binding(action)) {
            view.run_shortcut(action);
            return Outcome::Handled;
        }
        return Outcome::Pass;
    }
    // Under the palette, the file picker or a modal dialog the mode and navigation keys do nothing: they
    // would act on the window beneath.
    const bool pane_arrow = key.ctrl && key.alt && !key.shift && arrow_direction(key);
    if ((key.is("tab") || pane_arrow) && keys_held_by_layer(view)) return Outcome::Handled;
    if (key.is("tab") && key.shift && !key.ctrl) {
        if (runs_builtin_agent(view))
            view.cycle_permission_mode(cx);
        else
            view.cycle_cli_permission_mode(cx);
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
    if (key.ctrl && key.alt && !key.shift) {
        if (!view.show_workbench && (key.is("right") || key.is("left"))) {
            step_workspace_tab(view, key.is("right") ? 1 : -1);
            return Outcome::Handled;
        }
        const std::optional<vantorel_core::PaneDirection> direction = arrow_direction(key);
        if (direction && view.split_layout.pane_count() > 1) {
            if (std::optional<std::size_t> next = view.split_layout.neighbor(view.active_pane, *direction))
                view.switch_pane(*next);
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
        view.run_palette_item(cx);
    else if (key.is("backspace"))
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
            view.step_terminal_search(step);
        } else {
            view.move_search_selection(step);
            view.show_search_hit();
        }
        return Outcome::Handled;
    }
    if (key.is("backspace")) {
        view.search_backspace();
        view.refresh_search_after_edit();
        return Outcome::Handled;
    }
    return Outcome::Ended;
}

Outcome edit_file_picker(RootView& view, const Key& key, Context<RootView>& cx) {
    if (!view.file_picker_open) return Outcome::Pass;
    if (key.is("up"))
        view.move_file_picker_selection(-1);
    else if (key.is("down"))
        view.move_file_picker_selection(1);
    else if (key.is("enter"))
        view.open_picked_file(cx);
    else if (key.is("backspace"))
        view.file_picker_backspace();
    else
        return Outcome::Ended;
    return Outcome::Handled;
}

// --- Stage 10: dialogs, the terminal, the composer's popovers and the composer -----------------------------

// The terminal takes the keys that no field or layer above took: neither the composer nor the editor has
// them and a shell session runs.
bool terminal_takes_keys(const RootView& view) {
    return !view.input_focused && !editor_is_active(view) && view.terminal;
}

// Ctrl+C copies the terminal's selected rows. A timeline selection is copied only while the terminal does
// not take the keys: there Ctrl+C without a terminal selection interrupts the shell's program.
Outcome copy_selection(RootView& view, const Key& key, Window& window) {
    if (!key.ctrl || !key.is("c")) return Outcome::Pass;
    if (view.copy_terminal_selection(window)) return Outcome::Handled;
    if (!terminal_takes_keys(view) && conversation::copy_timeline_selection(view, window)) return Outcome::Handled;
    return Outcome::Pass;
}

Outcome pass_to_terminal(RootView& view, KeyDownEvent& event, const Key& key, Window& window) {
    if (!terminal_takes_keys(view)) return Outcome::Pass;
    if (key.ctrl && key.is("v")) {
        handlers::paste_into_terminal(view, window.app().services());
    } else if (std::optional<std::string> bytes = key_to_terminal_bytes(
                   event, [&](terminal::TerminalKey terminal_key, terminal::KeyModifiers modifiers) {
                       return view.terminal->key_bytes(terminal_key, modifiers);
                   })) {
        view.terminal->scroll_to_bottom();
        view.terminal->write_input(*bytes);
    }
    return Outcome::Handled;
}

Outcome complete_mention(RootView& view, const Key& key) {
    const std::optional<std::string> query = view.mention_query();
    if (!query || !(key.is("tab") || key.is("enter"))) return Outcome::Pass;
    const std::optional<std::vector<std::string>> matches = view.project_file_matches(*query, kMentionMatchLimit);
    // While the whole project is searched the key is held for the answer: it neither sends the message
    // nor takes a match from part of the project.
    if (matches && matches->empty()) return Outcome::Pass;
    view.pick_mention();
    return Outcome::Handled;
}

Outcome run_slash_popovers(RootView& view, const Key& key, Window& window) {
    const bool accept = key.is("tab") || key.is("enter");
    const std::int32_t step = key.is("up") ? -1 : key.is("down") ? 1 : 0;
    if (!accept && step == 0) return Outcome::Pass;
    if (view.has_slash_candidates()) {
        if (accept)
            view.accept_slash_candidate();
        else
            view.move_slash_candidate(step);
        return Outcome::Handled;
    }
    if (view.slash_popup_open() && runs_builtin_agent(view)) {
        if (accept)
            engine::run_slash_command(view, window.app().clock().now());
        else
            view.move_slash_selection(step);
        return Outcome::Handled;
    }
    return Outcome::Pass;
}

Outcome edit_composer(RootView& view, const Key& key, Window& window, Context<RootView>& cx) {
    if (view.input_focused) {
        ComposerField field{view, window, cx};
        return edit_text_field(field, key);
    }
    if (key.is("backspace"))
        view.input_delete_backward();
    else if (key.is("enter"))
        composer_enter(view, key);
    else
        return Outcome::Ended;
    return Outcome::Handled;
}

Outcome dispatch(RootView& view, KeyDownEvent& event, Window& window, Context<RootView>& cx) {
    const auto& mods = event.modifiers();
    const Key key{event.key(), event.keystroke().text, mods.control, mods.alt, mods.shift};
    Outcome outcome = record_shortcut(view, key);
    if (outcome == Outcome::Pass) outcome = edit_rename_field(view, key, cx);
    if (outcome == Outcome::Pass) outcome = run_user_binding(view, key);
    if (outcome == Outcome::Pass) outcome = run_window_key(view, key, window, cx);
    if (outcome == Outcome::Pass) outcome = close_on_escape(view, key, cx);
    if (outcome == Outcome::Pass) outcome = edit_in_editor(view, key, window, cx);
    if (outcome == Outcome::Pass) outcome = run_navigation_key(view, key, cx);
    if (outcome == Outcome::Pass) outcome = edit_palette(view, key, cx);
    if (outcome == Outcome::Pass) outcome = edit_search_bar(view, key);
    if (outcome == Outcome::Pass) outcome = edit_file_picker(view, key, cx);
    if (outcome == Outcome::Pass) outcome = copy_selection(view, key, window);
    if (outcome == Outcome::Pass) outcome = pass_to_terminal(view, event, key, window);
    if (outcome == Outcome::Pass) outcome = complete_mention(view, key);
    if (outcome == Outcome::Pass) outcome = run_slash_popovers(view, key, window);
    if (outcome == Outcome::Pass) outcome = edit_composer(view, key, window, cx);
    return outcome;
}

}  // namespace

void handle_key_down(RootView& view, KeyDownEvent& event, Window& window, Context<RootView>& cx) {
    if (dispatch(view, event, window, cx) == Outcome::Handled) event.suppress_text();
}

}  // namespace vantorel::shell
